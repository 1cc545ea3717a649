// The budget classification nomenclature `CODCL.dbf`: one row per claim group with the
// code booked for natural persons (`CODCLF`) and for legal persons (`CODCLJ`).
//
// A code is any text; one that begins with "RO" is a treasury account in IBAN form and must
// pass the account check. Group names are unique without regard to case, and a group keeps
// its name for good: only its two codes can be changed. The rows with identifiers up to 12
// (the four local taxes, the seeded fees and the first group an office adds) cannot be
// deleted. Groups added by the user are always of kind "T".
//
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/errors.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::cash {

inline constexpr std::string_view kClassificationTable = "CODCL.dbf";
// Identifiers up to this one cannot be deleted.
inline constexpr std::int64_t kHighestProtectedClassificationId = 12;
// Limits of the fields.
inline constexpr std::size_t kGroupNameChars = 60;
inline constexpr std::size_t kClassificationCodeChars = 24;

// Texts of the nomenclature and its entry dialog.
inline constexpr std::string_view kNomenclatureCaption = "Nomenclator Coduri clasificare bugetara";
inline constexpr std::string_view kEntryCaption = "Cod clasificare";
inline constexpr std::string_view kAddTitle = "Adaugare creanta";
inline constexpr std::string_view kModifyTitle = "Modificare creanta";
inline constexpr std::string_view kDeleteTitle = "Stergere creanta";
inline constexpr std::string_view kMissingGroupName = "Lipseste denumirea creantei!";
inline constexpr std::string_view kMissingCode = "Lipseste contul!";
inline constexpr std::string_view kWrongAccount = "Cont incorect!";
inline constexpr std::string_view kDuplicateGroup = "Exista deja creanta in lista!!";
inline constexpr std::string_view kNothingToModify = "Nu aveti ce modifica!";
inline constexpr std::string_view kNothingToDelete = "Nu aveti ce sterge!";
inline constexpr std::string_view kDeleteForbidden = "Nu aveti voie sa stergeti aceasta creanta!";
inline constexpr std::string_view kDeleteQuestion = "Sunteti sigur ca vreti sa stergeti creanta?!";

// One row of CODCL.dbf.
struct ClassificationCode {
    std::int64_t idCod = 0;
    std::string grupa;
    std::string codClF;
    std::string codClJ;
    std::string tip;  // "I" for the four local taxes, "T" for every other group

    bool operator==(const ClassificationCode&) const = default;
};

// The orders the nomenclature is listed in: kind then name (the order it opens in), or
// one column (a click on its title). Rows that tie keep the order of their identifiers.
enum class ClassificationOrder { TipGrupa, Grupa, CodClF, CodClJ };

// What the entry dialog holds.
struct ClassificationEntry {
    std::string grupa;
    std::string codClF;
    std::string codClJ;
};

enum class EntryField { Grupa, CodClF, CodClJ };

// An entry that cannot be stored: the field to point at and the message to show there.
struct EntryProblem {
    EntryField field = EntryField::Grupa;
    std::string message;

    bool operator==(const EntryProblem&) const = default;
};

// Thrown by add() and modify() for an entry that check() refuses; what() is the message.
class ClassificationEntryError : public db::Error {
public:
    explicit ClassificationEntryError(EntryProblem problem)
        : db::Error(problem.message), problem_(std::move(problem)) {}
    const EntryProblem& problem() const { return problem_; }

private:
    EntryProblem problem_;
};

// Thrown by remove() for a protected row; what() is kDeleteForbidden.
class ClassificationDeleteRefused : public db::Error {
public:
    ClassificationDeleteRefused() : db::Error(std::string(kDeleteForbidden)) {}
};

// Creates CODCL.dbf with its seed rows (identifiers one by one from the IDCOD counter)
// when the data folder has no such table. Returns the number of rows inserted: 0 when the
// table existed, which is then left untouched.
std::size_t ensureClassificationTable(db::Database& db, db::CounterFile& counters);

class ClassificationCodes {
public:
    // `counters` is the counter file of the data folder of `db`.
    ClassificationCodes(db::Database& db, db::CounterFile& counters)
        : db_(db), counters_(counters) {}

    std::vector<ClassificationCode> list(
        ClassificationOrder order = ClassificationOrder::TipGrupa) const;
    std::optional<ClassificationCode> find(std::int64_t idCod) const;

    // Prepares an entry for storing and checks it, as "Memoreaza" does: the three texts are
    // tidied (trimmed, no double spaces) and the codes upper-cased, in place; then, the
    // first failing check wins: a missing name, a missing natural-person code, a missing
    // legal-person code, a natural-person then a legal-person code that begins with "RO"
    // and fails the account check, a name already used by another row (ignoring case;
    // `modifying` is the row being modified, excluded from the comparison).
    std::optional<EntryProblem> check(ClassificationEntry& entry,
                                      std::optional<std::int64_t> modifying = {}) const;

    // Stores a new group of kind "T" under a fresh identifier from the IDCOD counter and
    // returns the row as stored. Throws ClassificationEntryError when check() refuses it.
    ClassificationCode add(ClassificationEntry entry);

    // Changes the two codes of a row; its name stays. Returns the row as stored. Throws
    // ClassificationEntryError when check() refuses the codes, or with kNothingToModify at
    // the name when the row does not exist.
    ClassificationCode modify(std::int64_t idCod, std::string codClF, std::string codClJ);

    // Whether a row of that identifier may be deleted.
    static bool deletable(std::int64_t idCod) { return idCod > kHighestProtectedClassificationId; }

    // Deletes a row. Throws ClassificationDeleteRefused for identifiers up to 12. Returns
    // whether a row was deleted.
    bool remove(std::int64_t idCod);

private:
    db::Database& db_;
    db::CounterFile& counters_;
};

// The classification code of a claim group: CODCLF for a natural person, CODCLJ
// otherwise, from the first CODCL.dbf row whose GRUPA equals the group exactly; "" when
// there is none. Posting books every line under it.
std::string classificationCode(db::Database& db, std::string_view group, bool naturalPerson);

}  // namespace rarove::cash
