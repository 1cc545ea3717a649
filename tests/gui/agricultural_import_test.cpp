// "Preluare date din Reg.Agricol" from the main form's "Utilitare" menu, driven from the
// keyboard: the question answered "NU" changes nothing, "DA" imports; the progress window
// and the question are saved as pictures when RAROVE_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/accounts.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/database.h"
#include "gui/app/main_window.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/register/agricultural_import_command.h"
#include "gui_events.h"
#include "register/agri_archive.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using rarove::app::Role;
using rarove::gui::MainWindow;
using rarove::gui::MessageDialog;
using rarove::gui::ProgressWindow;
using rarove::test::pressKey;
using rarove::test::Shown;
using Command = MainWindow::Command;

// Answers every message dialog from the keyboard: Enter takes the first button ("DA" of a
// question, "OK" of a message), Tab then Enter the second ("NU").
class KeyboardAnswerer {
public:
    // A 10 ms timer polls for the active modal MessageDialog, because such a dialog blocks the
    // code that opened it until it is answered. The answered property marks a dialog, so one still
    // on screen at the next tick is not answered twice.
    explicit KeyboardAnswerer(bool yes) : yes_(yes) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
            if (!d || d->property("answered").toBool()) return;
            d->setProperty("answered", true);
            shown.push_back(rarove::test::readMessage(*d));
            // onQuestion sees only the first dialog this answerer records, and it runs before the
            // key press that answers it.
            if (onQuestion && shown.size() == 1) onQuestion(*d);
            // For NU, Tab moves to the second button, but only while BE2 is visible. A one-button
            // message is always taken with Return.
            if (!yes_ && d->findChild<QPushButton*>(QStringLiteral("BE2"))->isVisible())
                pressKey(d, Qt::Key_Tab);
            pressKey(d, Qt::Key_Return);
        });
        timer_.start(10);
    }
    std::vector<Shown> shown;
    std::function<void(QDialog&)> onQuestion;

private:
    bool yes_;
    QTimer timer_;
};

// Saves a picture of the window into RAROVE_SCREENSHOT_DIR when it is set, for looking at
// it; the window is rendered either way.
void saveShot(QWidget& w, const QString& name) {
    const QPixmap picture = w.grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    // mkpath on "." creates the screenshot folder itself when it does not exist yet.
    QDir(folder).mkpath(QStringLiteral("."));
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

// A program folder under a temporary directory, started through the normal startup, with ADMIN/123
// as the only account and an archive file built from a standard register.
struct ImportHome {
    rarove::test::TempDir dir;
    rarove::test::TempDir registryFolder;
    rarove::app::AppState state = rarove::app::AppState::forProgramFolder(dir.path() / "prog");
    rarove::app::Settings settings;
    rarove::app::MemoryRegistry registry;
    std::unique_ptr<rarove::db::Database> db;
    fs::path archive;

    ImportHome() {
        // RAROVE_REGISTRY points at a temporary folder, overwriting any earlier value, and the
        // destructor removes it, so it lasts only as long as this object.
        setenv("RAROVE_REGISTRY", registryFolder.path().c_str(), 1);
        auto result = rarove::app::runStartup(state, settings, registry);
        // EXPECT is used because gtest's ASSERT cannot be used in a constructor. A failed startup
        // is reported with its error text.
        EXPECT_TRUE(result.database) << result.error;
        db = std::move(result.database);
        rarove::app::writeAccounts(
            state.dataFolder,
            {{"ADMIN", rarove::app::StoredPassword::fromClearText("123"), Role::Admin, {}}});
        archive = dir.path() / "registru.ra";
        rarove::reg::test::writeFile(
            archive, rarove::reg::test::archiveBytes(rarove::reg::test::registerFiles(
                         rarove::reg::test::standardRegister(rarove::reg::test::Types::Numeric),
                         dir.path() / "tables")));
    }
    ~ImportHome() { unsetenv("RAROVE_REGISTRY"); }

    std::int64_t households() {
        // The count comes back in the first cell of the first row and is read as int64.
        return std::get<std::int64_t>(db->query("SELECT COUNT(*) FROM Gospodar").rows[0][0]);
    }
};

// Logs ADMIN in from the keyboard and opens "Utilitare" > "Preluare date din Reg.Agricol"
// with the arrow keys and Enter.
void importFromMenu(MainWindow& form) {
    form.activateWindow();
    QApplication::processEvents();
    auto* name = form.findChild<QLineEdit*>(QStringLiteral("EditNume"));
    auto* password = form.findChild<QLineEdit*>(QStringLiteral("EditParola"));
    name->setFocus();
    rarove::test::clearByKeys(name);
    rarove::test::typeText(name, QStringLiteral("ADMIN"));
    // Return in the name field moves focus on to the password field, and Return there logs in.
    pressKey(&form, Qt::Key_Return);
    rarove::test::clearByKeys(password);
    rarove::test::typeText(password, QStringLiteral("123"));
    pressKey(&form, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(form.loggedIn());

    auto* utilities = form.findChild<QPushButton*>(QStringLiteral("BUtilitare"));
    utilities->setFocus();
    // Space presses the focused Utilitare button, and the menu then gets up to 2000 ms to appear.
    pressKey(&form, Qt::Key_Space);
    QMenu* menu = form.utilitiesMenu();
    ASSERT_TRUE(rarove::test::waitUntil([&] { return menu->isVisible(); }, 2000));
    QAction* wanted = form.action(Command::PreluareRegAgricol);
    ASSERT_TRUE(wanted->isEnabled());
    // Down is pressed up to 20 times until the import action is active, so the action can sit
    // anywhere among the first entries.
    for (int i = 0; i < 20 && menu->activeAction() != wanted; ++i)
        pressKey(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), wanted);
    pressKey(menu, Qt::Key_Return);
    QApplication::processEvents();
}

TEST(AgriculturalImportCommand, FromTheMenuAnsweredNuThenDa) {
    ImportHome home;
    MainWindow form(home.state);
    int asked = 0;
    // The command runs the import with a chooser that counts its calls and always returns the
    // prepared archive path.
    form.setCommand(Command::PreluareRegAgricol, [&] {
        rarove::gui::importAgriculturalRegister(
            home.state, *home.db, home.settings, &form, [&](QWidget*) {
                ++asked;
                return QString::fromStdString(home.archive.string());
            });
    });
    form.show();
    const auto before = home.households();

    {
        // This answerer exists only inside the block, so its timer is gone before the DA pass
        // starts its own.
        KeyboardAnswerer no(false);
        no.onQuestion = [](QDialog& d) { saveShot(d, QStringLiteral("agri-intrebare")); };
        importFromMenu(form);
        ASSERT_TRUE(rarove::test::waitUntil([&] { return !no.shown.empty(); }, 5000));
        EXPECT_EQ(no.shown[0].title, "Preluare date");
        EXPECT_EQ(no.shown[0].text,
                  "3 gospodarii asteapta sa fie preluate.\nPreluam datele din Registrul Agricol?");
        // One more event pass, then a check that nothing followed the question.
        QApplication::processEvents();
        EXPECT_EQ(no.shown.size(), 1u);
    }
    // The file was chosen once, before the question, yet after NU the household count is unchanged
    // and no RA folder exists under the program folder.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(home.households(), before);
    EXPECT_FALSE(fs::exists(home.state.programFolder / "RA"));

    // The progress window as it shows the first step.
    struct ShowFilter : QObject {
        bool shot = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && !shot) {
                saveShot(*static_cast<QWidget*>(o), QStringLiteral("agri-progres"));
                shot = true;
            }
            return false;
        }
    } filter;
    ProgressWindow::instance().installEventFilter(&filter);
    {
        KeyboardAnswerer yes(true);
        importFromMenu(form);
        // Allows up to 20 seconds for both the question and the closing message to appear.
        ASSERT_TRUE(rarove::test::waitUntil([&] { return yes.shown.size() >= 2; }, 20000));
        EXPECT_EQ(yes.shown[1].title, "Preluare date");
        EXPECT_EQ(yes.shown[1].text, "Preluarea s-a incheiat cu succes !");
    }
    ProgressWindow::instance().removeEventFilter(&filter);
    EXPECT_TRUE(filter.shot);
    // After DA the households grow by two, the progress window is hidden again, and the state's
    // village list is replaced.
    EXPECT_EQ(home.households(), before + 2);
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    // The register's village chooser takes the new list.
    EXPECT_EQ(home.state.villages, (std::vector<std::string>{"DEAL", "VALE"}));
}

}  // namespace
