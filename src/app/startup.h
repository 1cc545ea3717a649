// The start-up sequence: choose the data folder (local, or the shared folder of the
// registry value SERVER), create the missing tables and files, upgrade and pack the
// tables, load the settings, build the village list and reset the identifier counters,
// reporting progress as it goes. The forms only show what it reports.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/settings.h"
#include "db/database.h"
#include "db/value.h"

namespace rarove::db {
class CounterFile;
}

namespace rarove::app {

class Registry;

// The files a shared data folder must hold to be used.
const std::vector<std::string_view>& requiredServerFiles();

// A message for the message dialog: its title and its lines (error kind, OK button).
struct StartupMessage {
    std::string title;
    std::vector<std::string> lines;
};

// One report of the sequence: the step (1 to 13) and what was just done, the text of the
// initialisation form's status label and the position of its progress bar (0 to 100).
struct StartupProgress {
    int step = 0;
    std::string action;
    std::string status;
    int percent = 0;
};
using StartupProgressFn = std::function<void(const StartupProgress&)>;

// What a hook works with.
struct StartupContext {
    AppState& state;
    db::Database& db;
    db::CounterFile& counters;
    Settings& settings;
    // Reports an action of the current step.
    std::function<void(std::string_view action)> report;
    // Sets the text of the initialisation form's status label (a long step's "wait").
    std::function<void(std::string_view status)> status = {};
};
using StartupHook = std::function<void(StartupContext&)>;

// Work that other modules add to the sequence, run in local mode only.
struct StartupHooks {
    // After CODCL.dbf and before the other tables: files of the data folder written when
    // missing (spreadsheet and document templates). Must never alter an existing file.
    std::vector<StartupHook> createFiles;
    // The schema upgrade, after creation and the pack of Datorii.dbf. May set
    // state.householdTableEmptyAtUpgrade.
    std::vector<StartupHook> upgrade;
};

// The hooks the program runs with; modules that add creation or upgrade work register it
// here.
StartupHooks standardStartupHooks();

enum class StartupOutcome {
    Ready,           // show the main form
    ReadyWithError,  // packing or counting failed: show `error`, then the main form
    Stopped,         // steps 1 to 10 failed: show `error`; the main form is not shown
};

struct StartupResult {
    StartupOutcome outcome = StartupOutcome::Stopped;
    // The shared folder could not be used ("Conectare server"); the run went on locally.
    std::optional<StartupMessage> serverError;
    // The failure's text (the engine's message) and the step it happened in; empty and 0
    // when nothing failed.
    std::string error;
    int failedStep = 0;
    // The open data folder; null when the sequence stopped before opening it.
    std::unique_ptr<db::Database> database;

    bool showMainForm() const { return outcome != StartupOutcome::Stopped; }
};

// Runs the start-up sequence once for `state` (its program folder set; see
// AppState::forProgramFolder). Fills the state's data folder, village list and switches
// and the settings store. Never throws: failures are in the result.
StartupResult runStartup(AppState& state, Settings& settings, Registry& registry,
                         const StartupHooks& hooks = standardStartupHooks(),
                         const StartupProgressFn& progress = {});

// Steps 2 and 3 alone: creates the local data folder when missing and sets the state's
// data folder to the shared folder of SERVER when that holds every required file, else to
// the local data folder. Returns the "Conectare server" message when SERVER names a
// folder that cannot be used, nothing otherwise.
std::optional<StartupMessage> chooseDataFolder(AppState& state, const Registry& registry);

// The shared folder of SERVER when it holds every required file; the "Conectare server"
// message when SERVER names a folder that cannot be used; neither when SERVER is empty.
// Creates nothing.
struct ServerCheck {
    std::optional<std::filesystem::path> folder;
    std::optional<StartupMessage> error;
};
ServerCheck checkServerFolder(const Registry& registry);

// ---- pieces of the sequence, usable on their own ----

// Creates every missing permanent table of the data folder in creation order: Ini.dbf
// with its rows from `settings`, CODCL.dbf with its seed rows (identifiers from the IDCOD
// counter), the createFiles hooks, then the other tables. An existing file is never
// touched. Reports each table created.
void createMissingTables(StartupContext& ctx, const StartupHooks& hooks);

// Distinct non-blank SATUL of Gospodar.dbf in ascending order, then every LOCALIT of
// DefZone.dbf in ascending order that is not already listed (compared without regard to
// case).
std::vector<std::string> buildVillageList(db::Database& db);

// Writes Sate.lst in the data folder anew: removed, then, when the list is not empty, one
// name per line with CR LF line ends (code page 1250).
void writeVillageFile(const std::filesystem::path& dataFolder,
                      const std::vector<std::string>& villages);

// Deletes from Chitante.dbf, Datorii.dbf and SoldCalc.dbf every row with a non-empty
// village and ROL whose village is not on the list. Returns the rows deleted per table.
std::vector<std::int64_t> deleteOrphanRows(db::Database& db,
                                           const std::vector<std::string>& villages);

// Raises each counter of db::counterResets() to one more than the largest identifier of
// its table (1 for an empty table); a counter already higher keeps its value. One unit of
// work, so it never interleaves with another process's. Returns (key, value) as they
// stand afterwards.
std::vector<std::pair<std::string, std::int64_t>> resetCounters(db::Database& db,
                                                                db::CounterFile& counters);

// Texts of the sequence.
inline constexpr std::string_view kServerErrorTitle = "Conectare server";
inline constexpr std::string_view kStatusLoadingData = "Incarcare date";
inline constexpr std::string_view kStatusLoading = "Incarcare ...";
inline constexpr std::string_view kVillageFileName = "Sate.lst";

}  // namespace rarove::app
