// The state the program keeps for the whole run: its folders, the mode it works in, the
// edition's fixed texts and year, the switches read at start-up, the village list and the
// logged-in user. One object is filled by the start-up sequence and read by everything
// after it.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/accounts.h"

namespace rarove::app {

// The application's title, which also names the running copy.
inline constexpr std::string_view kApplicationTitle = "Rarove 2010";
// Caption of the main form and of the initialisation form's title labels.
inline constexpr std::string_view kVersionTitle = "Rarove 2010 ver.2.13";
// The tax year the data folder holds. Every date of the year (1 January, 31 March,
// 30 September) and the previous year of the roll-over derive from this one constant.
inline constexpr std::chrono::year kWorkingYear{2010};
// "2010".
std::string workingYearText();
// Line break used when composing multi-line message texts.
inline constexpr std::string_view kLineBreak = "\r\n";

// Name of the local data folder inside the program folder.
inline constexpr std::string_view kLocalDataFolderName = "Data";

// The program folder (home): `homeOption` when given and not empty (--home DIR), else the
// environment variable RAROVE_HOME, else the per-user data location: $XDG_DATA_HOME/rarove,
// or ~/.local/share/rarove. The CLI and the GUI both call this. The result is absolute.
std::filesystem::path resolveProgramFolder(std::optional<std::filesystem::path> homeOption = {});

// The per-user folder for generated documents and temporary spreadsheets: the environment
// variable RAROVE_OUTPUT when set, else <program folder>/Output.
std::filesystem::path resolveOutputFolder(const std::filesystem::path& programFolder);

struct AppState {
    std::filesystem::path programFolder;
    // The folder every table reference points into: the local data folder, or the shared
    // folder named by the registry value SERVER.
    std::filesystem::path dataFolder;
    // Generated documents and temporary spreadsheets.
    std::filesystem::path outputFolder;

    // Set by the schema upgrade when Gospodar.dbf has no rows; read by the login to offer
    // the import of the previous year.
    bool householdTableEmptyAtUpgrade = false;
    // The setting FARAMAJORARI is "DA": the household forms show the "Fara majorari" mark.
    bool withoutIncreases = false;
    // The items of the village chooser (see the start-up sequence).
    std::vector<std::string> villages;
    // The logged-in user; role NECUNOSCUT while nobody is logged in.
    CurrentUser user;

    // A state for this program folder: data folder = local data folder, output folder
    // from resolveOutputFolder().
    static AppState forProgramFolder(const std::filesystem::path& programFolder);

    std::filesystem::path localDataFolder() const { return programFolder / kLocalDataFolderName; }
    // Network mode: the data folder is not the local data folder.
    bool networkMode() const;
    bool localMode() const { return !networkMode(); }
};

}  // namespace rarove::app
