// The new year built at login from the previous year's data folder: the choice of what to
// take over, the window that follows the work, the end of the program after success, and a
// failure or a cancel that leave the data folder as it was and go on to the menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "app/accounts.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/database.h"
#include "gui/app/import_progress_window.h"
#include "gui/app/import_selection_dialog.h"
#include "gui/app/main_window.h"
#include "gui/app/previous_year_import_command.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/folder_bytes.h"
#include "support/temp_dir.h"

namespace rarove::gui {
namespace {

namespace fs = std::filesystem;
using test::MessageAnswerer;
using test::pressKey;

// A program folder whose data folder the start-up sequence created; its state.
app::AppState startedState(const fs::path& program) {
    auto state = app::AppState::forProgramFolder(program);
    app::MemoryRegistry registry;
    app::Settings settings;
    const auto result = app::runStartup(state, settings, registry);
    EXPECT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
    return state;
}

std::int64_t lei(const db::Value& v) {
    if (db::isNull(v)) return 0;
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    return std::stoll(std::get<std::string>(v));
}

std::int64_t count(db::Database& db, const std::string& table) {
    return lei(db.query("SELECT COUNT(*) FROM " + table).rows.at(0).at(0));
}

// Acts once on the modal window named `name` as soon as it is shown.
class OnModal {
public:
    OnModal(const char* name, std::function<void(QWidget&)> act)
        : name_(QString::fromLatin1(name)), act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (done_ || !w || w->objectName() != name_) return;
            done_ = true;
            act_(*w);
        });
        timer_.start(10);
    }
    bool done() const { return done_; }

private:
    QString name_;
    std::function<void(QWidget&)> act_;
    bool done_ = false;
    QTimer timer_;
};

// Records the flags and the caption line of the window named `name` when it is shown.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(const char* name) : name_(QString::fromLatin1(name)) {
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    bool shown = false;
    Qt::WindowFlags flags;
    QString caption;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == name_) {
            auto* w = static_cast<QWidget*>(watched);
            shown = true;
            flags = w->windowFlags();
            if (auto* l = w->findChild<QLabel*>("Descr")) caption = l->text();
        }
        return false;
    }

private:
    QString name_;
};

// Last year's installation with one household, its page 8 row, an unpaid buildings tax
// and an unpaid fine; this year's, just initialised, with its administrator; the previous
// edition's key naming last year's program folder; and the main form of this year's
// program, with its own engine open on the data folder as the running program has.
struct NewYearAtLogin {
    test::TempDir registry, oldHome, newHome;
    app::AppState state;
    std::unique_ptr<db::Database> running;
    std::unique_ptr<MainWindow> form;

    NewYearAtLogin() {
        setenv("RAROVE_REGISTRY", registry.path().c_str(), 1);
        const auto old = startedState(oldHome.path());
        {
            db::Database db(old.dataFolder, oldHome.path());
            db.transaction([&] {
                db.execute(
                    "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, TIP, NOTAX) VALUES (7, "
                    "'DEAL', '12', 'POPA ION', 'FIZICA', 'NU')");
                db.execute("INSERT INTO Pag8 (IDGOS) VALUES (7)");
                db.execute(
                    "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, "
                    "SCUTIRE, DATOR, DEPOZ, MAJOR, TIP) VALUES (1, 7, 'DEAL', '12', 'Impozit pe "
                    "cladiri', 100, 100, 0, 0, 0, 0, 0, 'I')");
                db.execute(
                    "INSERT INTO Datorii (IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, SUMA, "
                    "REST, REDUC, TIP) VALUES (1, 7, '2009-05-10', 'DEAL', '12', 'Amenzi', "
                    "'Amenda', 50, 50, 0, 'M')");
            });
        }
        app::IniRegistry(app::registryFile(app::kPreviousEditionKey, registry.path()),
                         std::string(app::kPreviousEditionKey))
            .set("Cale", oldHome.path().string());

        state = startedState(newHome.path());
        EXPECT_TRUE(state.householdTableEmptyAtUpgrade);
        app::writeAccounts(
            state.dataFolder,
            {{"ADMIN", app::StoredPassword::fromClearText("123"), app::Role::Admin, {}}});
        running = std::make_unique<db::Database>(state.dataFolder, newHome.path());
        form = std::make_unique<MainWindow>(state);
        form->setPreviousYearImport(previousYearImportCommand(state, form.get()));
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }
    ~NewYearAtLogin() {
        form.reset();
        running.reset();
        unsetenv("RAROVE_REGISTRY");
    }

    void login() {
        auto* name = form->findChild<QLineEdit*>("EditNume");
        auto* password = form->findChild<QLineEdit*>("EditParola");
        name->setFocus();
        test::clearByKeys(name);
        test::typeText(name, "ADMIN");
        pressKey(form.get(), Qt::Key_Return);
        test::clearByKeys(password);
        test::typeText(password, "123");
        pressKey(form.get(), Qt::Key_Return);
        QApplication::processEvents();
    }
    bool menuShown() { return form->findChild<QWidget*>("PanelMeniu")->isVisible(); }
};

TEST(NewYearAtLogin, ChosenFromTheKeyboardBuildsTheNewYearAndEndsTheProgram) {
    NewYearAtLogin y;
    auto& form = y.form;
    int ending = 0;
    QObject::connect(form.get(), &MainWindow::programEnding, [&] { ++ending; });
    QString heading;
    bool boxesAsOpened = false;
    OnModal choose("TImportSelect", [&](QWidget& w) {
        auto& d = dynamic_cast<ImportSelectionDialog&>(w);
        for (auto* l : d.findChildren<QLabel*>())
            if (l->text().startsWith("Alegeti")) heading = l->text();
        boxesAsOpened = d.registerBox()->isChecked() && !d.registerBox()->isEnabled() &&
                        d.arrearsBox()->isChecked() && d.feesBox()->isChecked() &&
                        d.arrearsBox()->hasFocus();
        // Tab to the fees' box, Space unticks it, Enter confirms.
        pressKey(&d, Qt::Key_Tab);
        EXPECT_TRUE(d.feesBox()->hasFocus());
        pressKey(&d, Qt::Key_Space);
        pressKey(&d, Qt::Key_Return);
    });
    ShowWatcher progress("TImportExec");

    MessageAnswerer answers(MessageDialog::ResultDa);
    y.login();
    ASSERT_TRUE(test::waitUntil([&] { return ending > 0; })) << "the program did not end";

    EXPECT_EQ(heading, "Alegeti datele de preluat din 2009");
    EXPECT_TRUE(boxesAsOpened);
    ASSERT_TRUE(progress.shown);
    EXPECT_TRUE(progress.flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(progress.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(progress.caption, "Initializare...");
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[0].text, "Doriti importarea datelor din anul 2009?");
    EXPECT_EQ(answers.shown[1].title, "Import date 2009");
    EXPECT_EQ(answers.shown[1].text,
              "Importul s-a incheiat cu succes!\nPorniti programul din nou!");
    EXPECT_FALSE(y.menuShown());

    // The running program's engine closes after the swap; the new year stays whole.
    y.running.reset();
    db::Database db(y.state.dataFolder, y.newHome.path());
    EXPECT_EQ(count(db, "Gospodar"), 1);
    // 100 left of 100 on the buildings tax: 100 arrears, 19 of increases (13.75 and 4.6).
    const auto pag8 = db.query("SELECT LIN2, PEN2 FROM Pag8 WHERE IDGOS = 7");
    ASSERT_EQ(pag8.size(), 1u);
    EXPECT_EQ(lei(pag8.rows[0][0]), 100);
    EXPECT_EQ(lei(pag8.rows[0][1]), 19);
    // The fees' box was unticked: the fine stays behind.
    EXPECT_EQ(count(db, "Datorii"), 0);
}

TEST(NewYearAtLogin, ACancelOrAFailureLeavesTheFolderAndGoesOnToTheMenu) {
    struct Case {
        const char* name;
        bool cancel;  // Escape in the selection form; else last year lacks PAG8.dbf
    };
    for (const Case c : {Case{"cancelled", true}, Case{"last year lacks its page 8", false}}) {
        SCOPED_TRACE(c.name);
        NewYearAtLogin y;
        auto& form = y.form;
        if (!c.cancel) {
            ASSERT_TRUE(fs::remove(y.oldHome.path() / "Data" / "Pag8.dbf"));
        }
        const auto before = test::folderBytes(y.state.dataFolder);
        int ending = 0;
        QObject::connect(form.get(), &MainWindow::programEnding, [&] { ++ending; });
        OnModal choose("TImportSelect", [&](QWidget& d) {
            pressKey(&d, c.cancel ? Qt::Key_Escape : Qt::Key_Return);
        });
        MessageAnswerer answers(MessageDialog::ResultDa);
        y.login();
        ASSERT_TRUE(test::waitUntil([&] { return y.menuShown(); }));
        EXPECT_TRUE(choose.done());
        EXPECT_EQ(ending, 0);
        EXPECT_EQ(test::folderBytes(y.state.dataFolder), before);
        if (c.cancel) {
            EXPECT_EQ(answers.shown.size(), 1u);
        } else {
            ASSERT_EQ(answers.shown.size(), 2u);
            EXPECT_EQ(answers.shown[1].caption, "Eroare");
            EXPECT_TRUE(answers.shown[1].text.contains("Pag8", Qt::CaseInsensitive))
                << answers.shown[1].text.toStdString();
            EXPECT_TRUE(answers.shown[1].text.endsWith("Datele programului au ramas neschimbate."));
        }
    }
}

// The window follows the work's steps while it runs on its own thread, Escape does not
// close it meanwhile, and a failure of the work reaches the caller.
TEST(ImportProgressWindow, FollowsTheWorkAndPassesOnItsFailure) {
    ImportProgressWindow window;
    std::atomic<bool> seen{false};
    QString stepShown;
    int percentShown = -1;
    bool stayedOpen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (seen || window.step() != "Preiau setarile...") return;
        stepShown = window.step();
        percentShown = window.percent();
        pressKey(&window, Qt::Key_Escape);
        stayedOpen = window.isVisible();
        seen = true;
    });
    look.start(5);
    EXPECT_THROW(window.run([&](const collect::RolloverProgress& report) {
        report("Preiau setarile...", 3, 6);
        // The work waits until the window, answering on its own thread, has shown the step.
        while (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        throw std::runtime_error("disc plin");
    }),
                 std::runtime_error);
    EXPECT_EQ(stepShown, "Preiau setarile...");
    EXPECT_EQ(percentShown, 50);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.running());
}

}  // namespace
}  // namespace rarove::gui
