// The import from the agricultural register: a saved copy of that register (an archive in
// the backup format, extension ".ra") creates or updates the households of the tax
// register and writes their declaration pages 1, 2, 4, 6 and 7 from its chapters.
//
// The archive comes from another program and may be damaged or hostile: it is verified
// whole before anything is written, its files go only into the working folder RA\DATA
// under the program folder, and that folder is removed on every way out. Its tables are
// read through the engine's read-only opening, types not relied upon: numbers are read
// exactly from numeric or character fields ("," or "." for decimals, blank is 0), texts
// trimmed. Everything the import writes is one unit of work: the register ends fully
// imported or exactly as it was.
//
// Use: prepare() (the file's checks, the unpacking, the reading and the count of
// households waiting), then, once the user agrees, run(); a caller that stops after
// prepare() calls discard() (the destructor does it too).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {
struct AppState;
class Settings;
}  // namespace rarove::app

namespace rarove::reg {

inline constexpr std::string_view kAgriTitle = "Preluare date";
inline constexpr std::string_view kAgriFailedTitle = "Preluare date RA";
inline constexpr std::string_view kAgriFailed = "Preluare esuata !";
inline constexpr std::string_view kAgriDuplicatesTitle = "Problema in baza RA";
inline constexpr std::string_view kAgriEmpty =
    "Baza de date specificata este goala\rsau nu are trecut numarul unic de ROL!";
inline constexpr std::string_view kAgriDone = "Preluarea s-a incheiat cu succes !";
inline constexpr std::string_view kAgriWorkingFolder = "RA";
inline constexpr std::string_view kAgriExtension = ".ra";

// Captions of the steps, in order.
inline constexpr std::string_view kAgriStepCheck = "Verificare baza de date...";
inline constexpr std::string_view kAgriStepPrepare = "Prelucrare baza...";
inline constexpr std::string_view kAgriStepHouseholds = "Identificare ...";
inline constexpr std::string_view kAgriStepPage1 = "Import extravilan...";
inline constexpr std::string_view kAgriStepPage2 = "Transfer Cladiri..";
inline constexpr std::string_view kAgriStepPage4 = "Transfer teren intravilan..";
inline constexpr std::string_view kAgriStepPage6 = "Transfer animalele domestice..";
inline constexpr std::string_view kAgriStepPage7 = "Transfer vehicule lente..";
inline constexpr std::string_view kAgriStepInit = "Initializare ...";

// "Fisierul <file> nu este salvare a Registrului Agricol!"
std::string agriWrongFileText(std::string_view file);
// "<count> gospodarii asteapta sa fie preluate.\rPreluam datele din Registrul Agricol?"
std::string agriQuestionText(std::int64_t count);

struct AgriStepCount {
    std::string caption;
    std::int64_t rows = 0;
};

struct AgriImportResult {
    std::int64_t created = 0;      // households created
    std::int64_t updated = 0;      // households of the register updated
    std::int64_t withoutHead = 0;  // households of the archive without a head (COD = 1)
    // Page rows written (created or rewritten) per page: 1, 2, 4, 6, 7; and the empty rows
    // of pages 5, 7 and 11 created for the households that lacked them.
    std::map<int, std::int64_t> pageRows;
    std::int64_t initialised = 0;
    // Every step's caption with the rows it handled, in order.
    std::vector<AgriStepCount> steps;
};

// Reports the step under way: its caption and the rows done of total (total 0: unknown).
using AgriProgress =
    std::function<void(std::string_view caption, std::int64_t done, std::int64_t total)>;

class AgriculturalImport {
public:
    AgriculturalImport(const app::AppState& state, db::Database& db, db::CounterFile& counters,
                       const app::Settings& settings, AgriProgress progress = {});
    ~AgriculturalImport();
    AgriculturalImport(const AgriculturalImport&) = delete;
    AgriculturalImport& operator=(const AgriculturalImport&) = delete;

    // Checks the file, unpacks it into the working folder, reads the tables and returns
    // the number of households waiting. Refusals (app::Refusal, error kind): a missing
    // file or one whose extension is not ".ra"; a damaged or hostile archive, or one that
    // does not fit the disk ("Preluare esuata !"); a needed table or field missing or
    // unreadable, or a number that is not one ("Preluare esuata !" and a line naming
    // table and field); nothing of the working year with a ROL. The working folder is gone
    // after a refusal.
    std::int64_t prepare(const std::filesystem::path& file);

    // After prepare() and the user's yes: refuses duplicated village and ROL pairs, then
    // writes households and pages as one unit of work, rewrites Sate.lst and removes the
    // working folder. Any failure leaves the register exactly as it was and is refused as
    // "Preluare esuata !" with the reason on a second line.
    AgriImportResult run();

    // Removes the working folder (nothing happens when there is none).
    void discard();

    // <program folder>/RA.
    std::filesystem::path workingFolder() const;

    struct Archive;

private:
    const app::AppState& state_;
    db::Database& db_;
    db::CounterFile& counters_;
    const app::Settings& settings_;
    AgriProgress progress_;
    std::unique_ptr<Archive> archive_;
    std::vector<AgriStepCount> steps_;
};

}  // namespace rarove::reg
