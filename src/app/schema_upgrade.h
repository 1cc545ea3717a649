// The schema upgrade: brings a data folder written by an older version to the current
// layout of its tables, converting the data on the way, in a fixed sequence of 18 steps.
//
// Each step finds out by itself whether it is needed (a field present or absent in the
// table's header, a row present), so the sequence runs on a folder of any older level and
// on a partly upgraded one. Every step can run twice with the same result: per table,
// fields are added only when missing and dropped only when present; a conversion assigns
// from source fields that are still there, or fills only rows still blank; the data
// changes of a step are one unit of work between its additions and its drops. A run
// interrupted anywhere (an error, a fault of the disk, a killed process) and run again
// therefore leaves the folder as one uninterrupted run would.
//
// The level marker (the settings row NUME "EC11ZE") is written last, in the unit that
// inserts the missing EC<n>ZE rows, after PAG1.dbf has its zone E fields: a folder never
// claims the current level while it is not. A folder that holds the marker is left alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rarove::db {
class Database;
}

namespace rarove::app {

struct StartupContext;

struct UpgradeCallbacks {
    // A step done, for the log ("3: Pag2.dbf: adaugat INV1, INV2 ...").
    std::function<void(std::string_view)> action;
    // The text of the initialisation form's status label.
    std::function<void(std::string_view)> status;
};

struct UpgradeResult {
    bool householdTableEmpty = false;  // Gospodar.dbf held no rows
    bool wasCurrent = false;           // the marker was there: nothing else was done
    std::vector<std::string> steps;    // the steps done, as reported
};

// Whether Gospodar.dbf has no rows (true when it does not exist).
bool householdTableEmpty(db::Database& db);

// Runs the upgrade on the data folder of db.
UpgradeResult upgradeSchema(db::Database& db, const UpgradeCallbacks& callbacks = {});

// The start-up hook: sets state.householdTableEmptyAtUpgrade from Gospodar.dbf (at every
// local start-up, also on a current folder), then runs the upgrade, reporting its steps
// and its status texts through the context.
void schemaUpgradeHook(StartupContext& ctx);

// Status texts.
inline constexpr std::string_view kStatusTractors = "UpGrade 1.39 Tractoare...";
inline constexpr std::string_view kStatusBuses = "UpGrade 1.39 Autobuze...";
inline constexpr std::string_view kStatusFormat = "Schimbare format baza de date...";
inline constexpr std::string_view kStatusWait = "Asteptati cateva minute...";
// The settings row that marks a folder at the current level.
inline constexpr std::string_view kLevelMarker = "EC11ZE";

}  // namespace rarove::app
