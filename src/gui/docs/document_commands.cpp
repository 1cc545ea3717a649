/*
 * Binds the main window's document commands to their runs over the database the start-up window
 * has open. Each command closure returns early when no database is open, builds its dialog on
 * first use, and keeps it in a shared holder so later calls reuse it and its fields. runNotices
 * and runTaxpayerDocument share one shape: read the choices inside guarded, show the dialog, then
 * generate inside guarded again, so a failure at any step ends with no result. The confirmations
 * window is rebuilt whenever the open database changes. Template commands are bound by matching
 * each action's text to the core's template entries.
 */
#include "gui/docs/document_commands.h"

#include <QAction>
#include <memory>

#include "app/file_opener.h"
#include "db/counters.h"
#include "db/database.h"
#include "docs/default_templates.h"
#include "gui/app/main_window.h"
#include "gui/app/progress_window.h"
#include "gui/app/startup_window.h"
#include "gui/docs/confirmations_window.h"
#include "gui/docs/household_chooser_dialog.h"
#include "gui/docs/notice_selection_dialog.h"
#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

// Villages are read before the dialog is shown; a failed read or a cancelled dialog returns
// nothing, and no generation is attempted.
std::optional<docs::NoticeRun> runNotices(NoticeSelectionDialog& dialog, db::Database& db,
                                          const app::Settings& settings,
                                          const std::filesystem::path& outputFolder,
                                          docs::NoticeKind kind, QWidget* parent) {
    std::vector<std::string> villages;
    if (!guarded(parent, [&] { villages = docs::noticeVillages(db); })) return std::nullopt;
    if (!dialog.run(kind, villages)) return std::nullopt;

    docs::NoticeRequest request;
    request.kind = kind;
    request.selection = dialog.selection();
    request.outputFolder = outputFolder;
    std::optional<docs::NoticeRun> result;
    // result is assigned only when generateNotices returns normally inside guarded; a thrown
    // refusal or failure leaves it empty, so no file is opened below.
    guarded(parent, [&] {
        // The progress window comes up with the first household: a refusal before it
        // (a missing template, an empty selection) shows only its message.
        std::optional<ProgressScope> progress;
        result = docs::generateNotices(
            db, settings, request,
            [&](std::size_t done, std::size_t total) {
                // Created on the first callback with a maximum of 0. Because the maximum is set
                // again from `total` on every call, done 4 of total 12 shows 4 of 12.
                if (!progress) progress.emplace(parent, qs(docs::kNoticeProgress), 0);
                auto& window = progress->progressWindow();
                window.setMaximum(static_cast<int>(total));
                window.setPosition(static_cast<int>(done));  // pumps pending events
            },
            /*open=*/false);
    });
    // Opened once the progress window is gone and the form usable again.
    if (result) app::openFile(result->file);
    return result;
}

std::optional<docs::TaxpayerDocumentResult> runTaxpayerDocument(
    HouseholdChooserDialog& dialog, db::Database& db, const app::Settings& settings,
    const std::filesystem::path& outputFolder, docs::TaxpayerDocument document, QWidget* parent) {
    std::optional<docs::HouseholdChooser> chooser;
    // `*chooser` is used only when guarded passed, and the load fills it in that case. The
    // optional outlives dialog.run, which holds a pointer to it only for the length of that call.
    if (!guarded(parent, [&] { chooser = docs::HouseholdChooser::load(db); })) return std::nullopt;
    if (!dialog.run(*chooser, qs(docs::taxpayerDocumentInfo(document).chooserCaption)))
        return std::nullopt;
    std::optional<docs::TaxpayerDocumentResult> result;
    guarded(parent, [&] {
        // dialog.chosen() is the household kept by "Am ales". It is filled only when the dialog's
        // check passed, and run() returning true guarantees that.
        result =
            docs::generateTaxpayerDocument(db, settings, document, dialog.chosen(), outputFolder);
    });
    return result;
}

bool editTemplateFile(const std::filesystem::path& dataFolder, std::string_view name,
                      QWidget* parent) {
    // Returns guarded's verdict as is: false when editTemplate threw.
    return guarded(parent, [&] { docs::editTemplate(dataFolder, name); });
}

void installDocumentCommands(MainWindow& main, StartupWindow& startup, const QDate& today) {
    using Command = MainWindow::Command;
    QWidget* parent = &main;

    // One selection dialog for the three kinds, kept so its fields keep the values last
    // used; one chooser for the three single-taxpayer documents.
    auto selection = std::make_shared<std::unique_ptr<NoticeSelectionDialog>>();
    // Each entry yields its own closure. `kind = kind` copies the structured binding because a
    // lambda cannot capture a binding directly under C++17.
    const std::pair<Command, docs::NoticeKind> notices[] = {
        {Command::InstiintariDePlata, docs::NoticeKind::Notice},
        {Command::SomatiiDePlata, docs::NoticeKind::Summons},
        {Command::TitluriExecutorii, docs::NoticeKind::Title}};
    for (const auto& [command, kind] : notices) {
        // startup is captured by reference, so it must outlive the main window's commands. All
        // three closures share the one `selection` holder.
        main.setCommand(command, [&startup, parent, selection, today, kind = kind] {
            db::Database* db = startup.database();
            if (!db) return;
            // Built once and kept, with `today` fixed at install time.
            if (!*selection) *selection = std::make_unique<NoticeSelectionDialog>(today, parent);
            runNotices(**selection, *db, startup.settings(), startup.state().outputFolder, kind,
                       parent);
        });
    }

    auto chooser = std::make_shared<std::unique_ptr<HouseholdChooserDialog>>();
    const std::pair<Command, docs::TaxpayerDocument> documents[] = {
        {Command::CertificatFiscal, docs::TaxpayerDocument::Certificate},
        {Command::AdresaPoprire, docs::TaxpayerDocument::Address},
        {Command::AferentPoprire, docs::TaxpayerDocument::Annex}};
    for (const auto& [command, document] : documents) {
        // The same pattern as above: one chooser dialog shared by the certificate, the address and
        // the annex.
        main.setCommand(command, [&startup, parent, chooser, document = document] {
            db::Database* db = startup.database();
            if (!db) return;
            if (!*chooser) *chooser = std::make_unique<HouseholdChooserDialog>(parent);
            runTaxpayerDocument(**chooser, *db, startup.settings(), startup.state().outputFolder,
                                document, parent);
        });
    }

    // "Confirmare de primire debite": the register of debit confirmations. The chooser's
    // dates and bordereau number stay as last used within the run: the window is kept.
    struct Confirmations {
        db::Database* db = nullptr;  // the data folder the window was made for
        std::unique_ptr<db::CounterFile> counters;
        std::unique_ptr<ConfirmationsWindow> window;
    };
    auto confirmations = std::make_shared<Confirmations>();
    main.setCommand(Command::ConfirmarePrimireDebite, [&startup, parent, confirmations] {
        db::Database* db = startup.database();
        if (!db) return;
        // The window is reused only while the open database is the one it was made for. Opening
        // another data folder rebuilds the window together with its counter file.
        if (!confirmations->window || confirmations->db != db) {
            // The window is destroyed first because it holds a reference to the counter file that
            // the next lines replace.
            confirmations->window.reset();
            confirmations->db = db;
            confirmations->counters = std::make_unique<db::CounterFile>(startup.state().dataFolder);
            confirmations->window = std::make_unique<ConfirmationsWindow>(
                startup.settings(), *db, *confirmations->counters, startup.state().outputFolder,
                parent);
        }
        confirmations->window->exec();
    });

    // The templates: each "Modele listare - Retusare" entry edits the template the core
    // names for it. The debit confirmation's template is edited here too.
    const Command models[] = {Command::ModelInstiintare,     Command::ModelSomatie,
                              Command::ModelTitluExecutoriu, Command::ModelCertificatFiscal,
                              Command::ModelAdresaPoprire,   Command::ModelAferentPoprire,
                              Command::ModelConfirmareDebite};
    // Each model command is bound to the template entry whose menu text equals its action's text.
    // A command with no action, or with no matching entry, stays unbound here.
    for (const Command command : models) {
        const QAction* action = main.action(command);
        for (const auto& entry : docs::templateEntries()) {
            if (!action || action->text() != qs(entry.menuEntry)) continue;
            const std::string_view file = entry.file;
            // `file` is captured by value as a view into the entry returned by templateEntries.
            main.setCommand(command, [&startup, parent, file] {
                editTemplateFile(startup.state().dataFolder, file, parent);
            });
        }
    }
}

}  // namespace rarove::gui
