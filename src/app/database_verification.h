// Database verification: the administrator's raw view of the dues (Datorii.dbf) and of the
// balances (SoldCalc.dbf), every field of every row with its record number, optionally
// narrowed to one ROL; corrections and deletions of single rows; and the ROLs that carry
// an assessment written twice.
//
// Other workstations may be working on the same tables. A correction writes only the
// fields changed, and a correction or a deletion is made only when the row still holds
// the values the administrator was shown, in one unit of work: otherwise it is refused
// (kStaleRow) and nothing is written, so an edit never undoes a payment committed
// meanwhile. A value the field cannot hold is refused with the engine's message
// (db::ValueError), nothing written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/field.h"
#include "db/value.h"

namespace rarove::db {
class Database;
}

namespace rarove::app {

enum class VerifiedTable { Dues, Balances };

// "Datorii.dbf" or "SoldCalc.dbf".
std::string_view verifiedTableFile(VerifiedTable table);
// The table of a name: "Datorii" or "SoldCalc" (any case, with or without ".dbf"); nothing
// for any other.
std::optional<VerifiedTable> verifiedTableNamed(std::string_view name);

struct VerificationRows {
    std::vector<db::FieldDef> fields;          // every field of the table, in file order
    std::vector<std::int64_t> recordNumbers;   // the record number (rowid) of each row
    std::vector<std::vector<db::Value>> rows;  // the values of each row, one per field
};

// Every row of the table, or the rows whose ROL equals `rol` when it is not empty.
VerificationRows readVerificationRows(db::Database& db, VerifiedTable table,
                                      std::string_view rol = {});

// The row as it stands now; nothing when the record number holds no live row.
std::optional<std::vector<db::Value>> readVerificationRow(db::Database& db, VerifiedTable table,
                                                          std::int64_t recordNumber);

// The value typed for a field, as the table takes it: a number for numeric fields (empty:
// blank), an ISO date for date fields ("dd.MM.yyyy" or "yyyy-mm-dd"; empty: blank), the
// text for the others. Text that reads as no number or date is passed on as typed, for the
// engine to refuse.
db::Value typedValue(const db::FieldDef& field, std::string_view text);

// Writes the changed fields of the row, when it still holds `shown` (all its fields, as
// read). Refuses with kStaleRow when it does not (or is gone), with a hint at the field
// for a field the table lacks; db::ValueError for a value the field cannot hold.
void changeVerificationRow(db::Database& db, VerifiedTable table, std::int64_t recordNumber,
                           const std::vector<db::Value>& shown,
                           const std::vector<std::pair<std::string, db::Value>>& changes);

// Deletes the row, when it still holds `shown`; refuses with kStaleRow otherwise.
void deleteVerificationRow(db::Database& db, VerifiedTable table, std::int64_t recordNumber,
                           const std::vector<db::Value>& shown);

struct DuplicateRol {
    std::string ROL;
    std::int64_t NR = 0;
    bool operator==(const DuplicateRol&) const = default;
};

// "Dubluri Datorii": the ROLs whose dues hold the item "Vapoare" other than once;
// "Dubluri Solduri": those with other than one "Impozit pe cladiri" balance row. Grouped by
// ROL alone (households of two villages with one ROL are counted together), in ROL order.
std::vector<DuplicateRol> duplicateRols(db::Database& db, VerifiedTable table);

// Texts of the form.
inline constexpr std::string_view kVerificationTitle = "Verificari";
inline constexpr std::string_view kDuesExplanation = "Baza de date cu datoriile ...";
inline constexpr std::string_view kBalancesExplanation = "Baza de date cu soldurile ...";
inline constexpr std::string_view kStaleRow =
    "Randul a fost modificat sau sters de alt utilizator intre timp. Datele au fost "
    "reincarcate.";

}  // namespace rarove::app
