// The household register: the households of Gospodar.dbf in the register's order, their
// filter and name search, and adding, changing and deleting a household with every check
// of the household dialog (HouseholdDialog). Each change is one unit of work.
//
// A household is identified to people by its village (SATUL) and its roll number (ROL),
// unique within the village, and to the program by IDGOS, allocated from the IDGOS
// counter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {
class Settings;
}

namespace rarove::reg {

inline constexpr std::string_view kPersonNatural = "FIZICA";
inline constexpr std::string_view kPersonLegal = "JURIDICA";

// One row of Gospodar.dbf.
struct Household {
    std::int64_t id = 0;                // IDGOS
    std::string village;                // SATUL
    std::string rol;                    // ROL
    std::string name;                   // NUMEP
    std::string cnp;                    // CNP (CNP or CUI)
    std::string address;                // ADRESA
    std::string type;                   // TIP: "FIZICA" or "JURIDICA"
    std::string remarks;                // OBS
    bool noIncreases = false;           // NOTAX "DA"
    bool exemptBuildings = false;       // SCCLAD "DA"
    bool exemptYard = false;            // SCCC "DA"
    bool exemptVehicles = false;        // SCAUTO "DA"
    bool exemptIntravilan = false;      // SCTI "DA"
    std::int64_t exemptExtravilan = 0;  // SCTE, lei

    bool legalPerson() const { return type == kPersonLegal; }
};

// The household dialog's values as typed. The reset dialog: nothing selected, "FIZICA",
// the four exemption boxes clear, the extravilan exemption "0", "Fara majorari" "NU".
struct HouseholdInput {
    std::string village;
    std::string rol;
    std::string name;
    std::string cnp;
    std::string address;
    std::string type = std::string(kPersonNatural);
    std::string remarks;  // the lines of the remarks box joined without separator
    bool noIncreases = false;
    bool exemptBuildings = false;
    bool exemptYard = false;
    bool exemptVehicles = false;
    bool exemptIntravilan = false;
    std::string exemptExtravilan = "0";

    // The dialog filled from a household (for "Modificare gospodarie").
    static HouseholdInput from(const Household& h);
};

// Filter of the household list: a village, and a roll number within it. Empty parts do
// not filter.
struct HouseholdFilter {
    std::string village;
    std::string rol;
};

// Dialog captions and texts.
inline constexpr std::string_view kAddCaption = "Adaugare gospodarie";
inline constexpr std::string_view kChangeCaption = "Modificare gospodarie";
inline constexpr std::string_view kMissingVillage = "Lipseste Localitatea!";
inline constexpr std::string_view kWrongRol = "Numar de ROL incorect!";
inline constexpr std::string_view kWrongCnp = "CNP / CUI incorect!";
inline constexpr std::string_view kMissingName = "Lipseste Capul de gospodarie!";
inline constexpr std::string_view kDuplicateRol =
    "Numarul de ROL exista deja in localitatea aleasa!";
inline constexpr std::string_view kNothingToChange = "Nu aveti ce modifica!";
inline constexpr std::string_view kNothingToDelete = "Nu aveti ce sterge!";

// The four questions asked before a deletion (title kDeleteTitle, Da/Nu), the answer to a
// refusal of the last one, and the progress text.
inline constexpr std::string_view kDeleteTitle = "Stergere gospodarie";
std::string deleteQuestion(const Household& h);  // confirmation style
inline constexpr std::string_view kDeleteWarning1 =
    "Stergem toata istoria omului din calculator ?!";
inline constexpr std::string_view kDeleteWarning2 =
    "Se sterg toate chitantele omului de-a lungul vremii !!!\rVa dati seama ca se modifica "
    "toate soldurile ?!";
inline constexpr std::string_view kDeleteWarning3 =
    "Deci va asumati riscul sa schimbati toate rapoartele de pana acum ?!";
inline constexpr std::string_view kDeleteDeclinedTitle = "Emotii mari";
inline constexpr std::string_view kDeleteDeclinedText =
    "Bine ati revenit cu picioarele pe pamant !";
inline constexpr std::string_view kDeleteProgress = "Sterg gospodaria...";

// Controls named by the refusals that do not point at a field.
inline constexpr std::string_view kGridControl = "Grid";

// Progress of a deletion, 10 to 85 of 100.
using DeleteProgressFn = std::function<void(int percent)>;

class HouseholdRegister {
public:
    // `villages` is the register's village list (the start-up's list); adding a household
    // in a new village appends to it.
    HouseholdRegister(db::Database& db, db::CounterFile& counters, const app::Settings& settings,
                      std::vector<std::string>& villages);

    // The households in the register's order (ORDER BY SATUL, NUMEP, ROL), filtered.
    std::vector<Household> list(const HouseholdFilter& filter = {}) const;
    std::optional<Household> find(std::int64_t id) const;
    std::optional<Household> find(std::string_view village, std::string_view rol) const;

    // The dialog's checks ("&Memoreaza"): returns the normalised household or throws the
    // Refusal of the first failing check. `ownId` is the household being changed (left out
    // of the uniqueness count); nothing when adding.
    Household check(const HouseholdInput& input, std::optional<std::int64_t> ownId) const;

    // Adds a household after the checks: the row with the next IDGOS, its seven empty
    // declaration page rows, all in one unit of work; a village not yet in the list is
    // appended and Sate.lst rewritten. Returns the new IDGOS.
    std::int64_t add(const HouseholdInput& input);

    // Changes the household `id` after the checks; its rows of Datorii.dbf and
    // SoldCalc.dbf carrying the old village and roll number get the new ones (receipts and
    // debits keep theirs). One unit of work. Refuses kNothingToChange for an unknown id.
    void change(std::int64_t id, const HouseholdInput& input);

    // Deletes the household `id`, its page rows and its rows of Datorii.dbf and
    // SoldCalc.dbf (by village and roll number), in one unit of work. `view` is the list of
    // keys in view; returns the key to position on after the deletion (see
    // positionAfterDelete). Refuses kNothingToDelete for an unknown id.
    std::optional<std::int64_t> remove(std::int64_t id, const std::vector<std::int64_t>& view,
                                       const DeleteProgressFn& progress = {});

    // The distinct non-blank addresses, alphabetically (the dialog's address chooser).
    std::vector<std::string> addresses() const;

    const std::vector<std::string>& villages() const { return villages_; }

private:
    db::Database& db_;
    db::CounterFile& counters_;
    const app::Settings& settings_;
    std::vector<std::string>& villages_;
};

// Index of the first household whose name begins with `prefix` (letters compared without
// regard to case); nothing when none does or the prefix is blank.
std::optional<std::size_t> findByNamePrefix(const std::vector<Household>& list,
                                            std::string_view prefix);

// Where the register stands after deleting `deleted` from `view`: the previous household
// in view, or the next one when the deleted one was first; nothing when it was alone.
std::optional<std::int64_t> positionAfterDelete(const std::vector<std::int64_t>& view,
                                                std::int64_t deleted);

// The village list saved in Sate.lst of the data folder (code page 1250, one name a
// line); nothing when the file does not exist.
std::optional<std::vector<std::string>> readVillageFile(const std::filesystem::path& dataFolder);

}  // namespace rarove::reg
