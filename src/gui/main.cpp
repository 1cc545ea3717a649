// rarove: the desktop program of the local-tax office.
#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/app_state.h"
#include "app/registry.h"
#include "db/counters.h"
#include "gui/app/administration_window.h"
#include "gui/app/backup_window.h"
#include "gui/app/desktop_file_opener.h"
#include "gui/app/hints.h"
#include "gui/app/main_window.h"
#include "gui/app/previous_year_import_command.h"
#include "gui/app/single_instance.h"
#include "gui/app/startup_window.h"
#include "gui/app/verification_window.h"
#include "gui/cash/bordereau_commands.h"
#include "gui/cash/cash_register_command.h"
#include "gui/cash/classification_codes_window.h"
#include "gui/collect/cancelled_receipts_window.h"
#include "gui/collect/collect_command.h"
#include "gui/collect/collect_dates.h"
#include "gui/collect/receipt_printer.h"
#include "gui/docs/document_commands.h"
#include "gui/docs/list_commands.h"
#include "gui/register/agricultural_import_command.h"
#include "gui/register/register_command.h"
#include "gui/widgets/fit_to_screen.h"
#include "gui/widgets/window_habits.h"

namespace {

// A minimized window is restored first, since raising and activating alone would leave it
// minimized.
void bringForward(QWidget* w) {
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString title = QString::fromUtf8(rarove::app::kApplicationTitle.data(),
                                            rarove::app::kApplicationTitle.size());
    QApplication::setApplicationName(title);

    QCommandLineParser parser;
    parser.setApplicationDescription(title);
    parser.addHelpOption();
    // The value is read only when the option is given; otherwise resolveProgramFolder gets no
    // path.
    const QCommandLineOption homeOption(
        QStringLiteral("home"),
        QStringLiteral("Program folder (its Data sub-folder is the local data folder); "
                       "else RAROVE_HOME, else the per-user data folder."),
        QStringLiteral("DIR"));
    parser.addOption(homeOption);
    parser.process(app);

    // One running copy per user: a second start brings the first one forward and exits.
    rarove::gui::SingleInstance instance;
    // A refused claim ends this copy before any window is created.
    if (!instance.claim()) return 0;

    rarove::gui::installHints(app);
    rarove::gui::installWindowHabits(app);
    // Generated documents, spreadsheets and templates open in the desktop's applications.
    rarove::app::setFileOpener(std::make_shared<rarove::gui::DesktopFileOpener>());
    // Taken once, so every document and list command sees the same start day even if the program
    // runs past midnight.
    const QDate started = QDate::currentDate();

    std::optional<std::filesystem::path> home;
    if (parser.isSet(homeOption))
        home = std::filesystem::path(parser.value(homeOption).toStdString());
    const auto programFolder = rarove::app::resolveProgramFolder(home);

    rarove::gui::StartupWindow startup(programFolder, rarove::app::openRegistry());
    // The main window works on the same application state the start-up window owns, and start-up
    // is told which form is the main one.
    rarove::gui::MainWindow mainWindow(startup.state());
    rarove::gui::setMainStrip(&mainWindow);
    startup.setMainForm(&mainWindow);
    mainWindow.setPreviousYearImport(
        rarove::gui::previousYearImportCommand(startup.state(), &mainWindow));
    rarove::gui::AdministrationWindow administration(startup.state(), startup.settings(),
                                                     startup.registry());
    // This and the commands below do nothing while no database is open; the lambdas capture locals
    // of main by reference, which outlive app.exec().
    mainWindow.setCommand(rarove::gui::MainWindow::Command::Administrare, [&] {
        if (auto* db = startup.database()) administration.open(*db);
    });
    administration.setClassificationCodesHook([&] {
        if (auto* db = startup.database())
            rarove::gui::openClassificationCodes(*db, startup.state().dataFolder, &administration);
    });

    // Parented to the main window, which owns and deletes it.
    auto* backupWindow = new rarove::gui::BackupWindow(startup.state(), &mainWindow);
    backupWindow->setProgramEnd([&] {
        // Straight out, without the automatic backup of a closing main form.
        mainWindow.hide();
        // Queued so the quit runs after the current handler returns, with the main window already
        // hidden.
        QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
    });
    mainWindow.setCommand(rarove::gui::MainWindow::Command::SalvareRestaurare,
                          [backupWindow] { backupWindow->exec(); });
    // The ROL typed last stays while the program runs.
    auto* verificationWindow = new rarove::gui::VerificationWindow(&mainWindow);
    mainWindow.setCommand(rarove::gui::MainWindow::Command::VerificareBaze,
                          [&, verificationWindow] {
                              if (auto* db = startup.database()) verificationWindow->openOn(*db);
                          });
    mainWindow.setCommand(rarove::gui::MainWindow::Command::ChitanteAnulate, [&] {
        if (auto* db = startup.database())
            rarove::gui::CancelledReceiptsWindow::open(
                *db, rarove::gui::qs(startup.settings().text("PrimariaLab")), &mainWindow);
    });
    mainWindow.setCommand(rarove::gui::MainWindow::Command::Gospodarii,
                          rarove::gui::householdRegisterCommand(startup, &mainWindow));
    mainWindow.setCommand(rarove::gui::MainWindow::Command::PreluareRegAgricol,
                          rarove::gui::agriculturalImportCommand(startup, &mainWindow));
    mainWindow.setCommand(
        rarove::gui::MainWindow::Command::Incasari,
        rarove::gui::collectCommand(startup, &mainWindow, [&](std::int64_t idchit) {
            // The receipt of a committed payment; a printer failure is told and
            // the receipt can be listed again from the history.
            auto* db = startup.database();
            if (!db) return;
            // A counter file is opened on the database's data folder for each receipt printed.
            rarove::db::CounterFile counters(db->dataFolder());
            rarove::gui::printReceipt(*db, counters, startup.settings(), idchit, &mainWindow);
        }));
    // Both installers get the start day captured above as their `today`.
    rarove::gui::installDocumentCommands(mainWindow, startup, started);
    rarove::gui::installListCommands(mainWindow, startup, started);

    // The cash register's day and operator, kept for the whole run: the register starts on
    // the day the program started, then on the last day chosen.
    rarove::cash::RegisterChoice cashChoice{rarove::gui::fromQDate(QDate::currentDate()), ""};
    mainWindow.setCommand(rarove::gui::MainWindow::Command::RegistruDeCasa,
                          rarove::gui::cashRegisterCommand(startup, &mainWindow, cashChoice));
    rarove::gui::installBordereauCommands(mainWindow, startup, cashChoice);

    // Hiding or closing windows while switching between start-up and the main form must not end
    // the run; the program quits only on a programEnding signal, queued so the sender's handler
    // finishes first.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&startup, &rarove::gui::StartupWindow::programEnding, &app,
                     &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&mainWindow, &rarove::gui::MainWindow::programEnding, &app,
                     &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &rarove::gui::SingleInstance::activationRequested, [&] {
        // The main window is brought forward when it is showing, else the start-up window.
        bringForward(mainWindow.isVisible() ? static_cast<QWidget*>(&mainWindow) : &startup);
    });

    startup.show();
    return app.exec();
}
