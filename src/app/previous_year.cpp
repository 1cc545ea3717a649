/*
 * Decides whether to offer importing the previous year's data, and builds the offer's texts from
 * the year before kWorkingYear. The folder comes from the previous edition's registry value. The
 * offer also needs the household-table flag recorded at the upgrade and a role allowed to import.
 */
#include "app/previous_year.h"

#include <system_error>

#include "app/registry.h"

namespace rarove::app {

namespace {
std::string previousYearText() {
    return std::to_string(static_cast<int>(kWorkingYear) - 1);
}
}  // namespace

std::optional<std::filesystem::path> previousYearDataFolder(const Registry& previousEdition) {
    const std::string folder = previousEdition.get(kRegPreviousProgramFolder);
    // An unset value means no previous installation is known.
    if (folder.empty()) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path data = std::filesystem::path(folder) / kLocalDataFolderName;
    // The program folder and its data sub-folder must both be directories; an error while checking
    // counts as missing.
    if (!std::filesystem::is_directory(folder, ec) || !std::filesystem::is_directory(data, ec))
        return std::nullopt;
    return data;
}

std::optional<std::filesystem::path> previousYearImportOffer(const AppState& state,
                                                             const Registry& previousEdition) {
    // Both conditions are checked before the registry is read at all.
    if (!state.householdTableEmptyAtUpgrade || !canImportPreviousYear(state.user.role))
        return std::nullopt;
    return previousYearDataFolder(previousEdition);
}

std::string previousYearImportTitle() {
    return "Import date " + previousYearText();
}

std::string previousYearImportQuestion() {
    return "Doriti importarea datelor din anul " + previousYearText() + "?";
}

}  // namespace rarove::app
