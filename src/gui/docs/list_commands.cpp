/*
 * Binds the main window's register and list commands to runs over the open database: the roll
 * register printed or exported, the arrears and credits lists, the four matricol registers and the
 * collect list. Every roll-based command shares one selection dialog, whose villages are read
 * through rollVillages. Each run copies the dialog's fields into a request and passes it to a core
 * writer through withProgress, which shows progress and then opens the written file. The printed
 * roll register instead builds its pages here under a fixed-length progress window and sends them
 * to the printer. Refusals and failures go through guarded and end the run with no result.
 */
#include "gui/docs/list_commands.h"

#include <memory>

#include "app/file_opener.h"
#include "collect/rol_page.h"
#include "db/database.h"
#include "gui/app/main_window.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/app/startup_window.h"
#include "gui/docs/collect_list_dialog.h"
#include "gui/docs/roll_selection_dialog.h"
#include "gui/widgets/form_widgets.h"
#include "gui/widgets/rol_page_preview.h"

namespace rarove::gui {

namespace {

// Runs a report with the progress window showing `caption` from its first household (a
// refusal before that shows only its message), then opens its file once the window is
// gone.
template <class Result, class Run>
std::optional<Result> withProgress(QWidget* parent, const QString& caption, Run&& run) {
    // result is set only when `run` returns normally; a throw leaves it empty, so no file is
    // opened.
    std::optional<Result> result;
    guarded(parent, [&] {
        // The scope lives inside guarded's lambda, so the progress window is gone before openFile
        // is called.
        std::optional<ProgressScope> progress;
        result = run([&](std::size_t done, std::size_t total) {
            // Created on the first callback with a maximum of 0; each call then sets the maximum
            // from `total`, so done 3 of total 10 shows 3 of 10.
            if (!progress) progress.emplace(parent, caption, 0);
            auto& window = progress->progressWindow();
            window.setMaximum(static_cast<int>(total));
            window.setPosition(static_cast<int>(done));
        });
    });
    // Every Result type used here has a `file` member.
    if (result) app::openFile(result->file);
    return result;
}

docs::ReportOutput outputIn(const std::filesystem::path& folder) {
    // The writers never open the file themselves (open is false); withProgress opens it after the
    // progress window closes.
    return docs::ReportOutput{folder, std::nullopt, /*open=*/false};
}

// False when the villages could not be read (the failure has been shown) or when the dialog was
// cancelled.
bool askSelection(RollSelectionDialog& dialog, db::Database& db, const QString& heading,
                  const QString& box, QWidget* parent) {
    std::vector<std::string> villages;
    if (!guarded(parent, [&] { villages = docs::rollVillages(db); })) return false;
    return dialog.run(heading, villages, box);
}

}  // namespace

std::optional<docs::ReportResult> runRollRegisterExport(RollSelectionDialog& dialog,
                                                        db::Database& db,
                                                        const std::filesystem::path& outputFolder,
                                                        QWidget* parent) {
    if (!askSelection(dialog, db, qs(docs::kRollRegisterTitle), {}, parent)) return std::nullopt;
    // The selection is taken once, before the run; the writer lambda uses it by reference.
    const auto selection = dialog.selection();
    return withProgress<docs::ReportResult>(
        parent, qs(docs::kRollListingProgress), [&](const docs::ReportProgress& progress) {
            return docs::exportRollRegister(db, selection, outputIn(outputFolder), progress);
        });
}

bool runRollRegisterListing(RollSelectionDialog& dialog, db::Database& db, QWidget* parent,
                            QPrinter* printer) {
    if (!askSelection(dialog, db, qs(docs::kRollRegisterTitle), {}, parent)) return false;
    // The households are loaded before the question so that it can state how many will be printed.
    std::vector<reg::Household> households;
    if (!guarded(parent,
                 [&] { households = docs::rollRegisterHouseholds(db, dialog.selection()); }))
        return false;
    // Declining the question prints nothing and returns false without the printer message.
    if (!MessageDialog::confirmationQuestion(
            qs(docs::kRollListingTitle), qs(docs::rollListingQuestion(households.size())), parent))
        return false;
    bool printed = false;
    guarded(parent, [&] {
        // The maximum is the number of households. The position is set to i before each page and
        // to the count after the last one, so three households show 0, 1, 2, then 3.
        ProgressScope progress(parent, qs(docs::kRollListingProgress),
                               static_cast<int>(households.size()));
        std::vector<collect::RolPage> pages;
        pages.reserve(households.size());
        for (std::size_t i = 0; i < households.size(); ++i) {
            progress.progressWindow().setPosition(static_cast<int>(i));
            pages.push_back(collect::rolPage(db, households[i]));
        }
        progress.progressWindow().setPosition(static_cast<int>(households.size()));
        // printed stays false when printRolPages returns false or when any step inside guarded
        // throws. In either case the message below is shown.
        printed = printRolPages(pages, printer);
    });
    if (!printed)
        MessageDialog::errorMessage(qs(docs::kRollListingTitle), qs(docs::kPrinterNotReady),
                                    parent);
    return printed;
}

std::optional<docs::ListResult> runBalanceList(RollSelectionDialog& dialog, db::Database& db,
                                               const app::Settings& settings,
                                               const std::filesystem::path& outputFolder,
                                               docs::BalanceListKind kind, QWidget* parent) {
    if (!askSelection(dialog, db, qs(docs::balanceListHeading(kind)),
                      qs(docs::balanceListExclusionCaption(kind)), parent))
        return std::nullopt;
    docs::BalanceListRequest request;
    request.kind = kind;
    request.selection = dialog.selection();
    // The dialog's box, captioned by balanceListExclusionCaption, becomes excludeWithout.
    request.excludeWithout = dialog.boxChecked();
    return withProgress<docs::ListResult>(
        parent, qs(docs::balanceListProgress(kind)), [&](const docs::ReportProgress& progress) {
            return docs::writeBalanceList(db, settings, request, outputIn(outputFolder), progress);
        });
}

std::optional<docs::ListResult> runCollectList(CollectListDialog& dialog, db::Database& db,
                                               const app::Settings& settings,
                                               const std::filesystem::path& outputFolder,
                                               QWidget* parent) {
    std::vector<std::string> villages;
    // The collect list uses its own dialog but reads the same village list as the registers.
    if (!guarded(parent, [&] { villages = docs::rollVillages(db); })) return std::nullopt;
    if (!dialog.run(villages)) return std::nullopt;
    const auto request = dialog.request();
    return withProgress<docs::ListResult>(
        parent, qs(docs::kCollectListProgress), [&](const docs::ReportProgress& progress) {
            return docs::writeCollectList(db, settings, request, outputIn(outputFolder), progress);
        });
}

std::optional<docs::MatricolResult> runMatricol(RollSelectionDialog& dialog, db::Database& db,
                                                const app::Settings& settings,
                                                const std::filesystem::path& outputFolder,
                                                docs::MatricolKind kind, QWidget* parent) {
    if (!askSelection(dialog, db, qs(docs::kMatricolHeading), qs(docs::kMatricolBoxCaption),
                      parent))
        return std::nullopt;
    docs::MatricolRequest request;
    request.kind = kind;
    request.selection = dialog.selection();
    // Here the box, captioned kMatricolBoxCaption, becomes withoutPatrimony.
    request.withoutPatrimony = dialog.boxChecked();
    return withProgress<docs::MatricolResult>(
        parent, qs(docs::matricolInfo(kind).progress), [&](const docs::ReportProgress& progress) {
            return docs::writeMatricol(db, settings, request, outputIn(outputFolder), progress);
        });
}

void installListCommands(MainWindow& main, StartupWindow& startup, const QDate& today) {
    using Command = MainWindow::Command;
    QWidget* parent = &main;
    // One selection dialog for every register and list, kept so its fields keep the values
    // last used.
    auto selection = std::make_shared<std::unique_ptr<RollSelectionDialog>>();
    // Creates the shared dialog on first use. Each closure holds a copy of this lambda and
    // therefore the shared holder, so the returned reference stays valid.
    auto dialog = [selection, parent]() -> RollSelectionDialog& {
        if (!*selection) *selection = std::make_unique<RollSelectionDialog>(parent);
        return **selection;
    };
    main.setCommand(Command::RegistruRolDirect, [&startup, parent, dialog] {
        // The command does nothing when no database is open.
        if (db::Database* db = startup.database()) runRollRegisterListing(dialog(), *db, parent);
    });
    main.setCommand(Command::RegistruRolExcel, [&startup, parent, dialog] {
        if (db::Database* db = startup.database())
            runRollRegisterExport(dialog(), *db, startup.state().outputFolder, parent);
    });
    const std::pair<Command, docs::BalanceListKind> lists[] = {
        {Command::ListaRamasite, docs::BalanceListKind::Arrears},
        {Command::ListaPlusuri, docs::BalanceListKind::Credits}};
    for (const auto& [command, kind] : lists) {
        // `kind = kind` copies the structured binding, which a lambda cannot capture directly
        // under C++17.
        main.setCommand(command, [&startup, parent, dialog, kind = kind] {
            if (db::Database* db = startup.database())
                runBalanceList(dialog(), *db, startup.settings(), startup.state().outputFolder,
                               kind, parent);
        });
    }
    const std::pair<Command, docs::MatricolKind> registers[] = {
        {Command::MatricolTerenuri, docs::MatricolKind::Land},
        {Command::MatricolLocuinte, docs::MatricolKind::Buildings},
        {Command::MatricolTransport, docs::MatricolKind::Vehicles},
        {Command::MatricolCumulat, docs::MatricolKind::Cumulative}};
    for (const auto& [command, kind] : registers) {
        main.setCommand(command, [&startup, parent, dialog, kind = kind] {
            if (db::Database* db = startup.database())
                runMatricol(dialog(), *db, startup.settings(), startup.state().outputFolder, kind,
                            parent);
        });
    }
    auto collectDialog = std::make_shared<std::unique_ptr<CollectListDialog>>();
    main.setCommand(Command::ListaDeIncasat, [&startup, parent, collectDialog, today] {
        db::Database* db = startup.database();
        if (!db) return;
        // Built once with `today` fixed at install time and kept, so its fields keep the values
        // last used.
        if (!*collectDialog) *collectDialog = std::make_unique<CollectListDialog>(today, parent);
        runCollectList(**collectDialog, *db, startup.settings(), startup.state().outputFolder,
                       parent);
    });
}

}  // namespace rarove::gui
