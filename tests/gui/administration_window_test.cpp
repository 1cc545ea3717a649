// The administration form: a rate saved or discarded through the form, a locality added
// with the keyboard through its dialog, a duplicate refused with the balloon, a user
// added through its dialog, the shared folder change, and pictures of every page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/accounts.h"
#include "app/app_state.h"
#include "app/file_opener.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/administration_window.h"
#include "gui/app/balloon.h"
#include "gui/app/locality_dialog.h"
#include "gui/app/user_dialog.h"
#include "gui_events.h"
#include "screen_fit.h"
#include "shell_support.h"
#include "support/recording_opener.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using rarove::app::Role;
using rarove::gui::AdministrationWindow;
using rarove::gui::BalloonHint;
using rarove::test::clearByKeys;
using rarove::test::MessageAnswerer;
using rarove::test::pressKey;
using rarove::test::typeText;
using rarove::test::whileModal;

// A data folder with every table, ADMIN logged in, and the form over it.
struct AdminForm {
    // Temporary folder that serves as the program folder. It is declared first because state, on
    // the next line, builds its data folder from it, and members are initialised in declaration
    // order.
    rarove::test::TempDir home;
    rarove::app::AppState state = rarove::app::AppState::forProgramFolder(home.path());
    rarove::app::Settings settings;
    rarove::app::MemoryRegistry registry;
    // The database, the counter file and the form are held by unique_ptr so that the constructor
    // can build them in its body, after create_directories has made the data folder they take.
    std::unique_ptr<rarove::db::Database> db;
    std::unique_ptr<rarove::db::CounterFile> counters;
    std::unique_ptr<AdministrationWindow> form;
    // Counts calls of the program-end callback that the constructor installs. The server folder
    // test expects 0 after a folder is refused and 1 after one is accepted.
    int programEnded = 0;

    // Order matters here: make the data folder, open the database and counters on it, create the
    // tables, then load the settings over those same objects. Only after that are ADMIN's account
    // written and the form built for that user.
    AdminForm() {
        fs::create_directories(state.dataFolder);
        db = std::make_unique<rarove::db::Database>(state.dataFolder, state.programFolder);
        counters = std::make_unique<rarove::db::CounterFile>(state.dataFolder);
        // The string_view callback has an empty body, so whatever createMissingTables reports
        // through the context is dropped.
        rarove::app::StartupContext ctx{state, *db, *counters, settings, [](std::string_view) {}};
        rarove::app::createMissingTables(ctx, {});
        settings.load(*db, *counters, registry);
        // Stores a single account, ADMIN, with password 123 turned into its stored form, role
        // Admin and an empty last field. state.user below mirrors it, so the form opens as that
        // logged-in user.
        rarove::app::writeAccounts(
            state.dataFolder,
            {{"ADMIN", rarove::app::StoredPassword::fromClearText("123"), Role::Admin, ""}});
        state.user = {"ADMIN", "123", Role::Admin, ""};
        form = std::make_unique<AdministrationWindow>(state, settings, registry);
        form->setProgramEnd([this] { ++programEnded; });
    }
    // Shows the form without blocking and gives it focus. processEvents lets the show and the
    // activation take effect before any key is sent to it.
    void open() {
        form->openModeless(*db);
        form->activateWindow();
        QApplication::processEvents();
    }
    // Picks the page item whose text ends with the given text. The assertion demands exactly one
    // match, so text shared by two items fails here and names that text.
    void showPage(const QString& text) {
        const auto items = form->pageList()->findItems(text, Qt::MatchEndsWith);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        form->pageList()->setCurrentItem(items[0]);
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that
    // returns a value. A missing name is still reported with the name.
    QPushButton* button(const char* name) {
        auto* b = form->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Types a new value into a rate as the keyboard does.
    void typeRate(QLineEdit* edit, const QString& text) {
        // Focus comes first so the key events reach this edit. The old value is then cleared and
        // the new one typed as key events, so the edit's own key filtering applies.
        edit->setFocus();
        clearByKeys(edit);
        typeText(edit, text);
    }
};

// Three rounds on the same edit. Renunt brings back the stored 40. Salveaza stores 46 and 300 and
// keeps 46 shown. Escape brings back the last saved 46.
TEST(AdministrationWindow, RateIsSavedBySalveazaAndDiscardedByRenuntOrEscape) {
    AdminForm f;
    f.open();
    // settingEdit takes a form name and a setting key. In the freshly created tables, EC1ZA shows
    // 40.
    QLineEdit* rate = f.form->settingEdit("FORM4", "EC1ZA");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->text(), "40");
    // The heading of the page list selects nothing.
    EXPECT_EQ(f.form->pageList()->item(2)->flags(), Qt::NoItemFlags);

    f.showPage("Teren extravilan");
    EXPECT_TRUE(rate->isVisible());
    f.typeRate(rate, "4x5");  // the numeric edit takes digits only
    EXPECT_EQ(rate->text(), "45");
    // Renunt hides the form and puts the edit back to 40, while the settings object still holds
    // 40.
    f.button("Renunt")->click();
    EXPECT_FALSE(f.form->isVisible());
    EXPECT_EQ(rate->text(), "40");
    EXPECT_EQ(f.settings.text("EC1ZA"), "40");

    f.open();
    f.typeRate(rate, "46");
    QLineEdit* lorry = f.form->settingEdit("FR12", "G1A");
    ASSERT_NE(lorry, nullptr);
    f.typeRate(lorry, "300");
    f.button("Salveaza")->click();
    EXPECT_FALSE(f.form->isVisible());
    // A second Settings, loaded from the same database, counters and registry, shows that Salveaza
    // wrote the values through to storage. Storing them only in the open form's settings would not
    // pass this.
    rarove::app::Settings stored;
    stored.load(*f.db, *f.counters, f.registry);
    EXPECT_EQ(stored.text("EC1ZA"), "46");
    EXPECT_EQ(stored.text("FR12", "G1A"), "300");
    EXPECT_EQ(rate->text(), "46");

    f.open();
    f.typeRate(rate, "47");
    // Escape closes the form the same way Renunt does: the typed 47 is dropped and the edit shows
    // 46 again.
    pressKey(f.form.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.form->isVisible());
    EXPECT_EQ(rate->text(), "46");
    EXPECT_EQ(f.settings.text("EC1ZA"), "46");
}

TEST(AdministrationWindow, LocalityIsAddedWithTheKeyboardAndADuplicateGetsTheBalloon) {
    AdminForm f;
    f.open();
    f.showPage("Zone si localitati");
    // Rank II is chosen on the page, and the dialog is then expected to open with that rank and
    // with zone A.
    f.form->settingCombo("ComboBox3")->setCurrentText("II");

    // One keyboard pass through the add-locality dialog. expectClosed tells whether the final
    // Return should accept and close the dialog, or leave it open.
    auto typeLocality = [&](const QString& name, bool expectClosed) {
        // The first lambda handles the modal dialog that the Adauga click in the second lambda
        // opens.
        whileModal(
            [&](QDialog& d) {
                EXPECT_EQ(d.windowTitle(), "Adaugare zona");
                auto* zone = d.findChild<QComboBox*>("Zona");
                auto* rank = d.findChild<QComboBox*>("Rang");
                EXPECT_EQ(zone->currentText(), "A");
                EXPECT_EQ(rank->currentText(), "II");
                // The name field has focus when the dialog opens. Return moves to the zone combo,
                // Down changes A to B, and Return moves on to the rank.
                typeText(d.focusWidget(), name);
                pressKey(&d, Qt::Key_Return);
                EXPECT_EQ(d.focusWidget(), zone);
                pressKey(&d, Qt::Key_Down);  // zone B
                pressKey(&d, Qt::Key_Return);
                EXPECT_EQ(d.focusWidget(), rank);
                pressKey(&d, Qt::Key_Return);  // Enter on the last field: "Memoreaza"
                QApplication::processEvents();
                EXPECT_EQ(d.isVisible(), !expectClosed);
                // A dialog left open after a refused entry is rejected here, so that the modal
                // loop ends and the test can go on.
                if (d.isVisible()) d.reject();
            },
            [&] { f.button("Adauga")->click(); });
    };

    // Lower-case bradu is stored as BRADU, with zone B and the page's rank II, and the new row
    // becomes the grid's current row.
    typeLocality("bradu", true);
    const QTableView* grid = f.form->localitiesGrid();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "BRADU");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "B");
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "II");
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // Exactly one row in DefZone.dbf, matching the single grid row.
    const auto rows = f.db->query("SELECT LOCALIT, ZONA, RANG FROM \"DefZone.dbf\"");
    ASSERT_EQ(rows.size(), 1u);

    // The same name with spaces around it is refused: the dialog stays open, the balloon shows its
    // message and the table keeps one row. Spaces and letter case therefore do not make a new
    // locality.
    typeLocality(" bradu ", false);
    EXPECT_TRUE(BalloonHint::instance().isVisible());
    EXPECT_EQ(BalloonHint::instance().text(), "Localitatea specificat exista deja!");
    EXPECT_EQ(f.db->query("SELECT LOCALIT FROM \"DefZone.dbf\"").size(), 1u);
    // BalloonHint is one shared instance, so it is hidden here to keep it from carrying into later
    // tests.
    BalloonHint::instance().hide();
}

// The new user shows in the grid at once. The accounts on disk keep only ADMIN until Salveaza is
// clicked.
TEST(AdministrationWindow, UserAddedThroughTheDialogReachesTheAccountsOnlyWhenSaved) {
    AdminForm f;
    f.open();
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Adaugare Utilizator");
            // ion goes into the first field, and three Returns move focus to Seria. Then TX is
            // typed, the next field is cleared, and 7a is typed there. The grid later shows 7, so
            // that field keeps digits only. The last Return closes the dialog with the entry.
            typeText(d.focusWidget(), "ion");
            for (int i = 0; i < 3; ++i)
                pressKey(&d, Qt::Key_Return);  // to "Seria"
            typeText(d.focusWidget(), "TX");
            pressKey(&d, Qt::Key_Return);
            clearByKeys(d.focusWidget());
            typeText(d.focusWidget(), "7a");
            pressKey(&d, Qt::Key_Return);
        },
        [&] { f.button("Adaugare")->click(); });
    const auto* model = f.form->usersGrid()->model();
    ASSERT_EQ(model->rowCount(), 1);
    QStringList shown;
    for (int c = 0; c < model->columnCount(); ++c)
        shown << model->index(0, c).data().toString();
    // The name is upper-cased, the role column shows OPERATOR DE ROL, the third column is empty,
    // and the last two columns hold TX and 7.
    EXPECT_EQ(shown, (QStringList{"ION", "OPERATOR DE ROL", "", "TX", "7"}));
    EXPECT_EQ(rarove::app::readAccounts(f.state.dataFolder).size(), 1u);

    f.button("Salveaza")->click();
    // After saving, ION logs in with an empty password, and the 7 typed in the dialog is found as
    // ION's CHIT value in the counter file.
    EXPECT_TRUE(rarove::app::login(f.state.dataFolder, "ION", "").ok);
    EXPECT_EQ(f.counters->get("ION", "CHIT"), "7");
}

TEST(AdministrationWindow, ServerFolderChangeEndsTheProgramOnlyWhenTheFolderIsComplete) {
    AdminForm f;
    const fs::path server = f.home / "server";
    fs::create_directories(server);
    // The chooser is replaced, so no real folder dialog opens. It checks the title it is given and
    // returns the prepared server folder every time.
    f.form->setFolderChooser([&](const QString& title) -> std::optional<fs::path> {
        EXPECT_EQ(title, "Indicati baza de date din retea");
        return server;
    });
    f.open();
    MessageAnswerer answers;
    // The server folder is still empty, so the single message is Conectare server. SERVER stays
    // unset, the program does not end and the form stays open.
    f.button("ModServer")->click();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].title, "Conectare server");
    EXPECT_EQ(f.registry.get("SERVER"), "");
    EXPECT_EQ(f.programEnded, 0);
    EXPECT_TRUE(f.form->isVisible());

    // Writes a file for each name that requiredServerFiles lists, each with the content x.
    for (auto file : rarove::app::requiredServerFiles())
        std::ofstream(server / std::string(file)) << "x";
    // With every listed file present, the change goes through: SERVER holds the folder's path, the
    // program-end callback runs once and the form closes.
    f.button("ModServer")->click();
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[1].title, "Conectat la server");
    EXPECT_EQ(f.registry.get("SERVER"), server.string());
    EXPECT_EQ(f.programEnded, 1);
    EXPECT_FALSE(f.form->isVisible());
}

// Pictures of every page and of the two dialogs, for looking at them: set
// RAROVE_SCREENSHOT_DIR to a folder. Without it the test is skipped.
TEST(AdministrationWindow, FitsASmallScreenOnEveryPage) {
    // Shows each item whose Qt::UserRole value is not negative and checks the form against the
    // screen with that page showing. SCOPED_TRACE names the page when a check fails.
    AdminForm f;
    f.open();
    QListWidget* list = f.form->pageList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toInt() < 0) continue;
        SCOPED_TRACE(list->item(i)->text().toStdString());
        list->setCurrentRow(i);
        QApplication::processEvents();
        rarove::test::expectFitsScreen(f.form.get());
    }
}

TEST(AdministrationWindow, Screenshots) {
    // qEnvironmentVariable returns an empty string for a variable that is unset as well as for one
    // that is empty, so both cases skip the test.
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir dir(folder);
    ASSERT_TRUE(dir.mkpath("."));
    AdminForm f;
    // Replaces the accounts with ADMIN plus two more users so the users page has rows. ION POPESCU
    // also gets SERIA and CHIT values in the counter file.
    rarove::app::writeAccounts(
        f.state.dataFolder,
        {{"ADMIN", rarove::app::StoredPassword::fromClearText("123"), Role::Admin, ""},
         {"ION POPESCU", {}, Role::Casier, "CI 123456"},
         {"MARIA ENESCU", {}, Role::OperatorDeRol, "CI 654321"}});
    f.counters->set("ION POPESCU", "SERIA", "TX");
    f.counters->set("ION POPESCU", "CHIT", "1520");
    f.settings.set("PrimariaLab", "Primaria comunei Valea Mare");
    f.settings.set("JudetulLab", "Arges");
    {
        // The Administration object lives only inside this block, so it is gone before the form
        // opens. It adds four localities, all with zone B and rank IV, for the localities page.
        rarove::app::Administration a(f.state, f.settings, *f.db, *f.counters, f.registry);
        for (const char* name : {"VALEA MARE", "BRADU", "CORNU", "IZVORU"})
            a.addLocality(name, "B", "IV");
    }
    f.open();
    // With this data loaded, the form must fit within 1280 by 1024.
    EXPECT_LE(f.form->width(), 1280);
    EXPECT_LE(f.form->height(), 1024);
    QListWidget* list = f.form->pageList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toInt() < 0) continue;
        list->setCurrentRow(i);
        QApplication::processEvents();
        // Files are named after the list row as two digits padded with zero; row 3, for example,
        // gives administration_03.png.
        const QString name =
            QStringLiteral("administration_%1.png").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(f.form->grab().save(dir.filePath(name)));
    }
    f.showPage("Zone si localitati");
    whileModal(
        [&](QDialog& d) {
            EXPECT_TRUE(d.grab().save(dir.filePath("taddzonaf.png")));
            d.reject();
        },
        [&] { f.button("Adauga")->click(); });
    whileModal(
        [&](QDialog& d) {
            EXPECT_TRUE(d.grab().save(dir.filePath("tfadduser.png")));
            d.reject();
        },
        [&] { f.button("Adaugare")->click(); });
    // The modeless form is still open at this point, so it is rejected to close it.
    f.form->reject();
}

}  // namespace

namespace {

using rarove::test::RecordingOpener;

// "Modele de listare" opens the printouts' templates of the data folder; a missing one is
// named in an error.
TEST(AdministrationWindow, TemplatesOpenThroughTheOpener) {
    AdminForm f;
    auto opener = std::make_shared<RecordingOpener>();
    // While scoped is alive, the recording opener stands in for file opening, so each path a
    // template action opens lands in opener->opened.
    rarove::app::ScopedFileOpener scoped(opener);
    f.open();
    EXPECT_TRUE(f.button("Modele")->isEnabled());
    QMenu* menu = f.form->templatesMenu();
    ASSERT_NE(menu, nullptr);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Model Lista Plati - Registru de casa");
    EXPECT_EQ(actions[1]->text(), "Model Registru de casa");
    // Only RegCasa.xlsx is created. The second action therefore opens it, and the first, whose
    // ListPlat.xlsx is absent, shows an error with that full path and opens nothing.
    std::ofstream(f.state.dataFolder / "RegCasa.xlsx") << "x";
    actions[1]->trigger();
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0], f.state.dataFolder / "RegCasa.xlsx");
    MessageAnswerer answers;
    actions[0]->trigger();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text,
              QString::fromStdString("Va lipseste fisierul " +
                                     (f.state.dataFolder / "ListPlat.xlsx").string() + " !"));
    EXPECT_EQ(opener->opened.size(), 1u);
    f.form->close();
}

}  // namespace
