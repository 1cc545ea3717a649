// The import of the previous year offered at login ("Import date 2009"): the choice of what
// to take over ("Initializare An Nou"), then the new year built from the previous year's data
// folder while "Initializare..." shows its steps. A failure is told with its reason, and the
// data folder is left as it was, so the import is offered again at the next login.
#pragma once

#include <filesystem>
#include <functional>

class QWidget;

namespace rarove::app {
struct AppState;
}

namespace rarove::gui {

// Asks for the boxes and builds the new year in the local data folder from `oldDataFolder`.
// Returns true when the new year was built (the program must then start again).
bool importPreviousYear(app::AppState& state, const std::filesystem::path& oldDataFolder,
                        QWidget* owner);

// The login's import, for MainWindow::setPreviousYearImport.
std::function<bool(const std::filesystem::path&)> previousYearImportCommand(app::AppState& state,
                                                                            QWidget* owner);

}  // namespace rarove::gui
