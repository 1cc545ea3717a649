// The import of the previous year's data offered at login: when it is offered, where the
// previous year's data folder is, and the texts of the question and of the end message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/app_state.h"

namespace rarove::app {

class Registry;

// The previous year's data folder: the Data sub-folder of the folder named by the value
// "Cale" of the previous edition's key, when that folder and its Data sub-folder exist.
std::optional<std::filesystem::path> previousYearDataFolder(const Registry& previousEdition);

// The folder to offer the import from, right after a successful login: only when the
// household table was empty at the upgrade, the user is `ADMIN`, and the previous year's
// data folder is found.
std::optional<std::filesystem::path> previousYearImportOffer(const AppState& state,
                                                             const Registry& previousEdition);

// "Import date 2009".
std::string previousYearImportTitle();
// "Doriti importarea datelor din anul 2009?"
std::string previousYearImportQuestion();
// The two lines shown once the import has run; the program ends after them.
inline constexpr std::string_view kPreviousYearImportDone =
    "Importul s-a incheiat cu succes!\r\nPorniti programul din nou!";

}  // namespace rarove::app
