/*
 * Imports an agricultural register archive into the open database in two steps under the shared
 * progress window. The chooser gives the archive path; empty means nothing happens. prepare()
 * checks the file and returns the number of households waiting, which the confirmation question
 * shows; "no" discards the prepared import. run() imports; a refusal is shown and gives false,
 * while any other exception is shown but still counts as imported. Afterwards the village list
 * written by the import replaces the application state's list.
 */
#include "gui/register/agricultural_import_command.h"

#include <QFileDialog>

#include "app/app_state.h"
#include "app/settings.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/app/startup_window.h"
#include "gui/widgets/form_widgets.h"
#include "register/agricultural_import.h"
#include "register/households.h"

namespace rarove::gui {

QString askAgriculturalArchive(QWidget* parent) {
    QFileDialog d(parent, QStringLiteral("Incarcare din Registrul Agricol"));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setNameFilter(QStringLiteral("Salvare Registru Agricol (*.ra)"));
    if (d.exec() != QDialog::Accepted) return {};
    // A cancelled dialog, or one that returns no file, gives an empty string, which the import
    // reads as nothing chosen.
    return d.selectedFiles().value(0);
}

bool importAgriculturalRegister(app::AppState& state, db::Database& db,
                                const app::Settings& settings, QWidget* owner,
                                const AgriPathChooser& chooser) {
    // The chooser is supplied by the caller, so the path need not come from the file dialog.
    const QString chosen = chooser(owner);
    if (chosen.isEmpty()) return false;
    const std::filesystem::path file(chosen.toStdString());
    db::CounterFile counters(db.dataFolder());
    ProgressWindow& progress = ProgressWindow::instance();
    // The caption and the rows of the step under way; the bar runs over each step's rows.
    const auto follow = [&progress](std::string_view caption, std::int64_t done,
                                    std::int64_t total) {
        // The count is appended only once rows are done; e.g. done 0 shows the step caption alone,
        // done 37 shows the caption followed by " 37". The caption is set only when it differs,
        // and total and done are narrowed to int for the bar.
        const QString text = qs(caption) + (done > 0 ? QStringLiteral(" %1").arg(done) : QString());
        if (progress.caption() != text) progress.setCaption(text);
        progress.setMaximum(static_cast<int>(total));
        progress.setPosition(static_cast<int>(done));
    };
    reg::AgriculturalImport import(state, db, counters, settings, follow);
    const auto refused = [owner](const app::Refusal& r) {
        MessageDialog::errorMessage(qs(r.title()), qs(r.what()), owner);
        return false;
    };
    std::int64_t waiting = 0;
    try {
        // Each step gets its own ProgressScope; this one ends before the confirmation question is
        // asked.
        ProgressScope scope(owner, qs(reg::kAgriStepCheck), 0, progress);
        waiting = import.prepare(file);
    } catch (const app::Refusal& r) {
        return refused(r);
    }
    // The question carries the count returned by prepare().
    if (!MessageDialog::confirmationQuestion(qs(reg::kAgriTitle),
                                             qs(reg::agriQuestionText(waiting)), owner)) {
        import.discard();
        return false;
    }
    try {
        ProgressScope scope(owner, qs(reg::kAgriStepHouseholds), 0, progress);
        import.run();
    } catch (const app::Refusal& r) {
        return refused(r);
    } catch (const std::exception& e) {
        // The village list written after the commit: the households are imported.
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromStdString(e.what()),
                                    owner);
    }
    // The register's village chooser takes the list the import wrote.
    if (auto listed = reg::readVillageFile(db.dataFolder())) state.villages = std::move(*listed);
    MessageDialog::informationMessage(qs(reg::kAgriTitle), qs(reg::kAgriDone), owner);
    return true;
}

std::function<void()> agriculturalImportCommand(StartupWindow& startup, QWidget* owner,
                                                AgriPathChooser chooser) {
    // The startup window is captured by reference and must outlive the command; without an open
    // database the command does nothing.
    return [&startup, owner, chooser = std::move(chooser)] {
        if (auto* db = startup.database())
            importAgriculturalRegister(startup.state(), *db, startup.settings(), owner, chooser);
    };
}

}  // namespace rarove::gui
