/*
 * Runs the import of the previous year from the login. importPreviousYear asks which data to take
 * over, then rolls the old data folder into the local data folder of the working year while a
 * progress window reports the steps. Any failure is caught and turned into one error message that
 * ends with the note that the data stayed unchanged. previousYearImportCommand wraps the call in a
 * function that takes only the old folder.
 */
#include "gui/app/previous_year_import_command.h"

#include "app/app_state.h"
#include "app/previous_year.h"
#include "app/refusal.h"
#include "collect/year_rollover.h"
#include "gui/app/import_progress_window.h"
#include "gui/app/import_selection_dialog.h"
#include "gui/app/message_dialog.h"
#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

namespace {

constexpr std::string_view kNothingImported = "Datele programului au ramas neschimbate.";

}  // namespace

bool importPreviousYear(app::AppState& state, const std::filesystem::path& oldDataFolder,
                        QWidget* owner) {
    // The year being imported is the working year minus one calendar year.
    const auto oldYear = app::kWorkingYear - std::chrono::years{1};
    ImportSelectionDialog selection(oldYear, owner);
    const auto choice = selection.select();
    // An empty choice means the selection was cancelled, and nothing has been touched yet.
    if (!choice) return false;

    const auto newDataFolder = state.localDataFolder();
    const auto workFolder = state.programFolder;
    ImportProgressWindow progress(owner);
    QString error;
    QString title = QString::fromStdString(app::previousYearImportTitle());
    try {
        progress.run([&](const collect::RolloverProgress& report) {
            collect::rollOver(oldDataFolder, newDataFolder, workFolder, app::kWorkingYear, *choice,
                              report);
        });
    } catch (const app::Refusal& r) {
        // A refusal may bring its own title; an empty one keeps the import's title.
        if (!r.title().empty()) title = qs(r.title());
        error = qs(r.what());
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    // An empty error text is the only sign of success.
    if (error.isEmpty()) return true;
    // Nothing of the new year is kept after a failure: the import is offered again.
    MessageDialog::errorMessage(title, error + qs(app::kLineBreak) + qs(kNothingImported), owner);
    return false;
}

std::function<bool(const std::filesystem::path&)> previousYearImportCommand(app::AppState& state,
                                                                            QWidget* owner) {
    // `state` is captured by reference, so the AppState must outlive the returned function.
    return [&state, owner](const std::filesystem::path& oldDataFolder) {
        return importPreviousYear(state, oldDataFolder, owner);
    };
}

}  // namespace rarove::gui
