// rarove: the desktop program of the local-tax office.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <optional>

#include "app/app_state.h"
#include "app/registry.h"
#include "db/counters.h"
#include "gui/app/hints.h"
#include "gui/app/single_instance.h"
#include "gui/app/tform1.h"
#include "gui/app/tform21.h"
#include "gui/app/tform3.h"
#include "gui/app/tform4.h"
#include "gui/cash/tfclasificare.h"
#include "gui/collect/collect_command.h"
#include "gui/collect/history_forms.h"
#include "gui/collect/receipt_printer.h"
#include "gui/register/register_command.h"

namespace {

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
    const QCommandLineOption homeOption(
        QStringLiteral("home"),
        QStringLiteral("Program folder (its Data sub-folder is the local data folder); "
                       "else RAROVE_HOME, else the per-user data folder."),
        QStringLiteral("DIR"));
    parser.addOption(homeOption);
    parser.process(app);

    // One running copy per user: a second start brings the first one forward and exits.
    rarove::gui::SingleInstance instance;
    if (!instance.claim()) return 0;

    rarove::gui::installHints(app);

    std::optional<std::filesystem::path> home;
    if (parser.isSet(homeOption))
        home = std::filesystem::path(parser.value(homeOption).toStdString());
    const auto programFolder = rarove::app::resolveProgramFolder(home);

    rarove::gui::TForm1 form1(programFolder, rarove::app::openRegistry());
    rarove::gui::TForm3 form3(form1.state());
    form1.setMainForm(&form3);
    rarove::gui::TForm4 form4(form1.state(), form1.settings(), form1.registry());
    form3.setCommand(rarove::gui::TForm3::Command::Administrare, [&] {
        if (auto* db = form1.database()) form4.open(*db);
    });
    form4.setClassificationCodesHook([&] {
        if (auto* db = form1.database())
            rarove::gui::openClassificationCodes(*db, form1.state().dataFolder, &form4);
    });

    auto* form21 = new rarove::gui::TForm21(form1.state(), &form3);
    form21->setProgramEnd([&] {
        // Straight out, without the automatic backup of a closing main form.
        form3.hide();
        QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
    });
    form3.setCommand(rarove::gui::TForm3::Command::SalvareRestaurare, [form21] { form21->exec(); });
    form3.setCommand(rarove::gui::TForm3::Command::ChitanteAnulate, [&] {
        if (auto* db = form1.database())
            rarove::gui::TFChitAnul::open(
                *db, rarove::gui::qs(form1.settings().text("PrimariaLab")), &form3);
    });
    form3.setCommand(rarove::gui::TForm3::Command::Gospodarii,
                     rarove::gui::householdRegisterCommand(form1, &form3));
    form3.setCommand(rarove::gui::TForm3::Command::Incasari,
                     rarove::gui::collectCommand(form1, &form3, [&](std::int64_t idchit) {
                         // The receipt of a committed payment; a printer failure is told and
                         // the receipt can be listed again from the history.
                         auto* db = form1.database();
                         if (!db) return;
                         rarove::db::CounterFile counters(db->dataFolder());
                         rarove::gui::printReceipt(*db, counters, form1.settings(), idchit, &form3);
                     }));

    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&form1, &rarove::gui::TForm1::programEnding, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&form3, &rarove::gui::TForm3::programEnding, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&instance, &rarove::gui::SingleInstance::activationRequested, [&] {
        bringForward(form3.isVisible() ? static_cast<QWidget*>(&form3) : &form1);
    });

    form1.show();
    return app.exec();
}
