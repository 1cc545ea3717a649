// The main form: login through the keyboard, roles on the menu row and the menus, keys,
// logout, the own account and the import of the previous year offered at login.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "app/accounts.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "gui/app/balloon.h"
#include "gui/app/main_window.h"
#include "gui/app/own_account_dialog.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

using rarove::app::Account;
using rarove::app::Role;
using rarove::app::StoredPassword;
using rarove::gui::BalloonHint;
using rarove::gui::MainWindow;
using rarove::gui::MessageDialog;
using rarove::test::clickMouse;
using rarove::test::MessageAnswerer;
using rarove::test::pressKey;
using rarove::test::typeText;
using Command = MainWindow::Command;

// Title prefix once someone is logged in, with the user's name following after two spaces and
// ">>". Before any login the title is "Taxe si Impozite", and after a logout it is this text
// alone.
const QString kVersion = QStringLiteral("Rarove 2010 ver.2.13");

// Builds an account whose password goes through StoredPassword::fromClearText, with the last
// member left at its default, so tests can write accounts files from plain names and passwords.
Account account(const std::string& name, const std::string& password, Role role) {
    return {name, StoredPassword::fromClearText(password), role, {}};
}

// A program folder with its data folder, the registry in a folder of its own, and the
// main form shown over them.
struct MainForm {
    // Members are built in declaration order: both folders exist before state is made from home,
    // and form is built last from state. Reordering these fields would hand the form a state that
    // is not built yet.
    rarove::test::TempDir home;
    rarove::test::TempDir registry;
    rarove::app::AppState state;
    MainWindow form;

    explicit MainForm(const std::vector<Account>& accounts = {})
        : state(rarove::app::AppState::forProgramFolder(home.path())), form(state) {
        // Points RAROVE_REGISTRY at this fixture's registry folder, overwriting any earlier value;
        // the destructor unsets it so one form's folder does not leak into the next.
        setenv("RAROVE_REGISTRY", registry.path().c_str(), 1);
        std::filesystem::create_directories(state.dataFolder);
        // An empty list writes nothing and leaves the data folder empty, which is the first-run
        // case the first test relies on.
        if (!accounts.empty()) rarove::app::writeAccounts(state.dataFolder, accounts);
        // Showing, activating and flushing events before returning lets tests check visibility and
        // focus and send keys to a live window.
        form.show();
        form.activateWindow();
        QApplication::processEvents();
    }
    ~MainForm() { unsetenv("RAROVE_REGISTRY"); }

    template <class T = QWidget>
    T* child(const char* name) {
        // Looks the widget up by object name among the form's descendants; a miss is reported with
        // the name but does not stop the test, and nullptr comes back.
        auto* w = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* name() { return child<QLineEdit>("EditNume"); }
    QLineEdit* password() { return child<QLineEdit>("EditParola"); }
    QWidget* loginPanel() { return child("PanelLogin"); }
    QWidget* menuRow() { return child("PanelMeniu"); }
    QPushButton* button(const char* n) { return child<QPushButton>(n); }

    // Types the name and password and presses Enter in each, as a user does.
    void login(const QString& typedName, const QString& typedPassword) {
        // Reactivates the form so the key presses below reach it even after an earlier dialog or
        // menu took activation.
        form.activateWindow();
        QApplication::processEvents();
        name()->setFocus();
        // Clears by key presses, so the pre-filled ADMIN or a name left from an earlier login is
        // not kept in front of the typed text.
        rarove::test::clearByKeys(name());
        typeText(name(), typedName);
        // Enter in the name edit must move focus to the password edit, which the check below
        // enforces; the second Enter submits the login.
        pressKey(&form, Qt::Key_Return);
        EXPECT_TRUE(password()->hasFocus());
        rarove::test::clearByKeys(password());
        typeText(password(), typedPassword);
        pressKey(&form, Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST(MainWindow, FirstRunLoginCreatesTheAdminAccountAndOpensTheMenuRow) {
    MainForm m;
    // Before any account exists, the name edit is pre-filled with ADMIN and the status line offers
    // only ESC.
    EXPECT_EQ(m.name()->text(), "ADMIN");
    EXPECT_EQ(m.password()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(m.loginPanel()->isVisible());
    EXPECT_FALSE(m.menuRow()->isVisible());
    EXPECT_EQ(m.child<QLabel>("Stare")->text(), "ESC - Iesire din program");

    // Created before the login so it records the first-run message raised during it.
    MessageAnswerer answers;
    // Any name and password log in on the first run, as ADMIN.
    m.login("ion", "abc");
    EXPECT_EQ(m.password()->text(), "ABC");  // typed in lower case, held in upper case
    // Exactly one message: the first-run notice, naming the ADMIN account and the password 123.
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].title, "PRIMA PORNIRE");
    EXPECT_TRUE(answers.shown[0].text.contains("ADMIN"));
    EXPECT_TRUE(answers.shown[0].text.contains("123"));
    EXPECT_TRUE(
        answers.shown[0].text.endsWith("Puteti modifica parola de la Utilitare > Contul meu"));

    // Whatever name was typed, the user becomes ADMIN with Role::Admin, and the window title gains
    // the name.
    EXPECT_TRUE(m.form.loggedIn());
    EXPECT_EQ(m.state.user.name, "ADMIN");
    EXPECT_EQ(m.state.user.role, Role::Admin);
    EXPECT_FALSE(m.loginPanel()->isVisible());
    EXPECT_TRUE(m.menuRow()->isVisible());
    EXPECT_EQ(m.form.windowTitle(), kVersion + "  >> ADMIN");
    // The first login leaves s.mpg in the data folder at exactly 100 bytes.
    const auto file = m.state.dataFolder / "s.mpg";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 100u);
}

TEST(MainWindow, WrongPasswordIsSilentAndTheTidiedNameLogsIn) {
    MainForm m({account("ADMIN", "123", Role::Admin), account("ION POP", "X1", Role::Casier)});
    MessageAnswerer answers;

    // Trace: "  ion  pop" loses its leading spaces, its double inner space becomes one and it
    // turns upper case, giving "ION POP". The password "x2" is held as X2 and does not match X1.
    m.login("  ion  pop", "x2");
    // A wrong password raises no message at all and leaves the login panel up.
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_FALSE(m.form.loggedIn());
    EXPECT_TRUE(m.loginPanel()->isVisible());
    EXPECT_EQ(m.name()->text(), "ION POP");  // the tidied name replaces what was typed
    EXPECT_EQ(m.form.windowTitle(), "Taxe si Impozite");

    // The same untidy name with the right password, typed in lower case, logs in as the Casier
    // account.
    m.login("  ion  pop", "x1");
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_TRUE(m.form.loggedIn());
    EXPECT_EQ(m.state.user.role, Role::Casier);
    EXPECT_EQ(m.form.windowTitle(), kVersion + "  >> ION POP");
}

TEST(MainWindow, CasierGetsTheBalloonOnAdministrareAndNoFormOpens) {
    MainForm m({account("ADMIN", "123", Role::Admin), account("CASA", "1", Role::Casier)});
    int opened = 0;
    // Counts runs of the Administrare command, to show that the Casier click never reaches it.
    m.form.setCommand(Command::Administrare, [&] { ++opened; });

    m.login("CASA", "1");
    ASSERT_TRUE(m.form.loggedIn());
    QPushButton* admin = m.button("BAdministrare");
    // The button stays enabled for Casier: the refusal comes on click, as a balloon, rather than
    // by disabling the button.
    ASSERT_TRUE(admin->isEnabled());
    clickMouse(admin);
    BalloonHint& balloon = BalloonHint::instance();
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_EQ(balloon.text(), "Nu aveti treaba aici.");
    // The balloon's tip must point at the button: the button's rectangle in global coordinates,
    // widened 3 pixels above and below, must hold the tip point.
    const QRect at(admin->mapToGlobal(QPoint(0, 0)), admin->size());
    EXPECT_TRUE(at.adjusted(0, -3, 0, 3).contains(balloon.tip()));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // BalloonHint is one shared instance, so it is hidden by hand before the next steps.
    balloon.hide();

    // Logout, then ADMIN opens the form.
    clickMouse(m.button("BIesire"));
    // Logout resets the role to Necunoscut, clears the password edit and brings the login panel
    // back. The title falls back to the version text alone, not to the start-up title.
    EXPECT_FALSE(m.form.loggedIn());
    EXPECT_EQ(m.state.user.role, Role::Necunoscut);
    EXPECT_TRUE(m.loginPanel()->isVisible());
    EXPECT_FALSE(m.menuRow()->isVisible());
    EXPECT_TRUE(m.password()->text().isEmpty());
    EXPECT_EQ(m.form.windowTitle(), kVersion);

    m.login("ADMIN", "123");
    clickMouse(m.button("BAdministrare"));
    EXPECT_EQ(opened, 1);
    // An allowed click runs the command once and shows no balloon.
    EXPECT_FALSE(balloon.isVisible());
}

TEST(MainWindow, AdminOnlyUtilitiesAreDecidedEachTimeTheMenuOpens) {
    MainForm m({account("ADMIN", "123", Role::Admin), account("OP", "1", Role::OperatorDeRol)});
    // Only these three commands get a handler here; ModelSomatie gets none.
    m.form.setCommand(Command::PreluareRegAgricol, [] {});
    m.form.setCommand(Command::VerificareBaze, [] {});
    m.form.setCommand(Command::SalvareRestaurare, [] {});
    QMenu* menu = m.form.utilitiesMenu();
    auto openMenu = [&] {
        clickMouse(m.button("BUtilitare"));
        EXPECT_TRUE(menu->isVisible());
    };
    struct Case {
        const char* name;
        const char* password;
        bool adminItems;
    };
    // OP, then ADMIN, then OP again: the third pass shows that items enabled for ADMIN are turned
    // off again at the next opening rather than left as they were.
    for (const Case& c :
         {Case{"OP", "1", false}, Case{"ADMIN", "123", true}, Case{"OP", "1", false}}) {
        SCOPED_TRACE(c.name);
        m.login(c.name, c.password);
        ASSERT_TRUE(m.form.loggedIn());
        openMenu();
        // PreluareRegAgricol and VerificareBaze follow the role, while SalvareRestaurare is
        // enabled for both roles.
        EXPECT_EQ(m.form.action(Command::PreluareRegAgricol)->isEnabled(), c.adminItems);
        EXPECT_EQ(m.form.action(Command::VerificareBaze)->isEnabled(), c.adminItems);
        EXPECT_TRUE(m.form.action(Command::SalvareRestaurare)->isEnabled());
        // A function that is not there yet stays disabled for everybody.
        EXPECT_FALSE(m.form.action(Command::ModelSomatie)->isEnabled());
        // The menu is hidden before logout so that the next click opens it anew and its items are
        // decided again.
        menu->hide();
        clickMouse(m.button("BIesire"));
    }
}

TEST(MainWindow, MenusHoldEveryItemWithDashSeparators) {
    MainForm m;
    // Flattens a menu into its item texts, each submenu item following its parent and prefixed by
    // two spaces; only one level of submenus is walked.
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) {
            out << a->text();
            if (a->menu())
                for (QAction* s : a->menu()->actions())
                    out << "  " + s->text();
        }
        return out;
    };
    const QStringList utilities = texts(m.form.utilitiesMenu());
    // Each item is checked with contains, so neither order nor extra items are part of what is
    // tested.
    for (const char* item :
         {"Salvare - Restaurare Baza de date", "Preluare date din Reg.Agricol",
          "Modele listare - Retusare", "  Model Instiintare de plata", "  Model Somatii de plata",
          "  Model Titlu executoriu", "  Model Certificat Fiscal",
          "  Model Adresa de infiintare poprire", "  Model Aferent Adresa de infiintare poprire",
          "  Model Confirmarea de primire a debitelor", "Contul meu", "Verificare baze"})
        EXPECT_TRUE(utilities.contains(QString::fromLatin1(item))) << item;
    const QStringList lists = texts(m.form.listsMenu());
    for (const char* item : {"Instiintari de plata",
                             "Somatii de plata",
                             "Titluri executorii",
                             "Certificat Fiscal",
                             "Infiintare Poprire",
                             "  Adresa de infiintare poprire",
                             "  Aferent adresei de infiintare poprire",
                             "Confirmare de primire debite",
                             "Registrul de ROL",
                             "  Listare directa",
                             "  Export in Excel",
                             "Registrul Matricol",
                             "  Terenuri",
                             "  Locuinte - Anexe",
                             "  Mijloace de transport",
                             "  Cumulat",
                             "Lista cu Ramasite / Plusuri",
                             "  Lista cu Ramasite",
                             "  Lista cu Plusuri",
                             "Lista de incasat",
                             "Borderouri Debite",
                             "  Borderou detaliat",
                             "  Centralizator Borderouri",
                             "Centralizator compensari",
                             "Chitante anulate"})
        EXPECT_TRUE(lists.contains(QString::fromLatin1(item))) << item;
    // Separator rows are ordinary actions whose text starts with "---". Each must be disabled and
    // made only of dashes; for example, "-----" counts five dashes in a five-character text.
    int separators = 0;
    for (QMenu* menu : {m.form.utilitiesMenu(), m.form.listsMenu()}) {
        for (QAction* a : menu->actions()) {
            if (!a->text().startsWith("---")) continue;
            ++separators;
            EXPECT_FALSE(a->isEnabled());
            EXPECT_EQ(a->text().count('-'), a->text().size());
        }
    }
    // Keeps the loop above from passing with no separators at all.
    EXPECT_GT(separators, 0);
}

TEST(MainWindow, FunctionKeysAndEscape) {
    MainForm m({account("ADMIN", "123", Role::Admin)});
    int payments = 0;
    m.form.setCommand(Command::Incasari, [&] { ++payments; });
    int ending = 0;
    // Counts how often the form announces that the program is ending.
    QObject::connect(&m.form, &MainWindow::programEnding, [&] { ++ending; });

    // Nothing opens from the keys before login.
    m.password()->setFocus();
    // F1 and F2 before login open nothing, even with focus on the password edit.
    pressKey(&m.form, Qt::Key_F1);
    pressKey(&m.form, Qt::Key_F2);
    EXPECT_EQ(payments, 0);
    EXPECT_FALSE(m.form.listsMenu()->isVisible());

    m.login("ADMIN", "123");
    ASSERT_TRUE(m.form.loggedIn());
    // After login, F1 runs Incasari and F2 drops down the lists menu.
    pressKey(&m.form, Qt::Key_F1);
    EXPECT_EQ(payments, 1);
    pressKey(&m.form, Qt::Key_F2);
    EXPECT_TRUE(m.form.listsMenu()->isVisible());
    m.form.listsMenu()->hide();
    EXPECT_EQ(ending, 0);

    // Escape from the login edits closes the form too; F12 as well.
    clickMouse(m.button("BIesire"));
    // Logout leaves focus on the password edit, so the Escape below comes from a login edit.
    ASSERT_TRUE(m.password()->hasFocus());
    pressKey(&m.form, Qt::Key_Escape);
    // Escape hides the form and emits programEnding once.
    EXPECT_FALSE(m.form.isVisible());
    EXPECT_EQ(ending, 1);
    // Shown again to check F12 the same way, bringing the count to 2.
    m.form.show();
    QApplication::processEvents();
    pressKey(&m.form, Qt::Key_F12);
    EXPECT_FALSE(m.form.isVisible());
    EXPECT_EQ(ending, 2);
}

TEST(MainWindow, EnterOnAButtonPressesIt) {
    MainForm m({account("ADMIN", "123", Role::Admin)});
    int payments = 0;
    m.form.setCommand(Command::Incasari, [&] { ++payments; });
    m.login("ADMIN", "123");
    ASSERT_TRUE(m.form.loggedIn());
    // Return, keypad Enter and Space each press the focused button, so Incasari runs three times.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        m.button("BIncasari")->setFocus();
        pressKey(&m.form, key);
    }
    EXPECT_EQ(payments, 3);
    // Enter on "Utilitare" opens its menu as a click does.
    m.button("BUtilitare")->setFocus();
    pressKey(&m.form, Qt::Key_Return);
    EXPECT_TRUE(m.form.utilitiesMenu()->isVisible());
    m.form.utilitiesMenu()->hide();
}

TEST(MainWindow, OwnAccountComplainsThenSavesTwiceInOneLogin) {
    MainForm m({account("ADMIN", "123", Role::Admin), account("ANA", "1", Role::Casier)});
    m.login("ANA", "1");
    ASSERT_TRUE(m.form.loggedIn());
    // The Contul meu action is found by object name inside the utilities menu, without opening the
    // menu.
    QAction* own = m.form.utilitiesMenu()->findChild<QAction*>("ContulMeu");
    ASSERT_NE(own, nullptr);

    // Opens the own-account dialog through whileModal: the second lambda triggers the action, and
    // the first runs while the dialog is modal. It fills the three edits, presses Memoreaza and
    // reports whether a balloon complained and which messages followed the save.
    auto change = [&](const QString& pass, const QString& repeat, const QString& document,
                      std::vector<rarove::test::Shown>& shownAfterSave, bool& complained) {
        rarove::test::whileModal(
            [&](QDialog& d) {
                auto* e1 = d.findChild<QLineEdit*>("Edit1");
                auto* e2 = d.findChild<QLineEdit*>("Edit2");
                auto* e3 = d.findChild<QLineEdit*>("Edit3");
                ASSERT_TRUE(e1 && e2 && e3);
                EXPECT_EQ(d.windowTitle(), "Utilizator");
                // Pre-filled with the current password and identity document.
                EXPECT_EQ(e1->text().toStdString(), m.state.user.password);
                EXPECT_EQ(e2->text().toStdString(), m.state.user.password);
                EXPECT_EQ(e3->text().toStdString(), m.state.user.identityDocument);
                EXPECT_EQ(e1->echoMode(), QLineEdit::Password);
                for (auto [edit, text] : {std::pair{e1, pass}, {e2, repeat}, {e3, document}}) {
                    edit->setFocus();
                    rarove::test::clearByKeys(edit);
                    typeText(edit, text);
                }
                auto* save = d.findChild<QPushButton*>("Memoreaza");
                BalloonHint::instance().hide();
                // Scoped to the save, so only messages raised by pressing Memoreaza are recorded.
                MessageAnswerer answers;
                clickMouse(save);
                // A balloon visible right after the click is the complaint, and its tip must sit
                // at Edit1.
                complained = BalloonHint::instance().isVisible();
                if (complained) {
                    EXPECT_EQ(BalloonHint::instance().text(),
                              "Parola nesetata sau nu este identica in cele doua casute!");
                    const QRect at(e1->mapToGlobal(QPoint(0, 0)), e1->size());
                    EXPECT_TRUE(at.adjusted(0, -3, 0, 3).contains(BalloonHint::instance().tip()));
                    EXPECT_TRUE(d.isVisible());
                    BalloonHint::instance().hide();
                    // The dialog stays open after a complaint, so it is rejected here to end the
                    // modal loop.
                    d.reject();
                }
                // Lets a message raised by the save appear before the list is copied out.
                QApplication::processEvents();
                shownAfterSave = answers.shown;
            },
            [&] { own->trigger(); });
    };

    struct Case {
        QString pass, repeat, document;
        bool complains;
    };
    // The cases run in order within one login, so each starts from what the last saved case left:
    // the fourth starts with ABC and must end with XYZ.
    const Case cases[] = {
        {"abc", "abd", "", true},           // differ
        {"", "", "", true},                 // empty
        {"abc", "abc", "ci ab123", false},  // saved
        {"xyz", "xyz", "ci ab123", false},  // and again in the same login
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass.toStdString() + "/" + c.repeat.toStdString());
        // Copy of the user before the attempt, so the password can be compared afterwards.
        const auto before = m.state.user;
        std::vector<rarove::test::Shown> shown;
        bool complained = false;
        change(c.pass, c.repeat, c.document, shown, complained);
        EXPECT_EQ(complained, c.complains);
        if (c.complains) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(m.state.user.password, before.password);
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Schimbare cont");
        EXPECT_EQ(shown[0].text, "Modificarile au fost memorate cu succes!");
        EXPECT_EQ(shown[0].caption, "Informatie");
        // Saved values are upper-cased: "abc" becomes ABC and "ci ab123" becomes CI AB123.
        EXPECT_EQ(m.state.user.password, c.pass.toUpper().toStdString());
        EXPECT_EQ(m.state.user.identityDocument, c.document.toUpper().toStdString());
        // The file holds the new password: a fresh login with it works, the old one fails.
        const auto ok = rarove::app::login(m.state.dataFolder, "ANA", m.state.user.password);
        EXPECT_TRUE(ok.ok);
        EXPECT_EQ(ok.user.identityDocument, c.document.toUpper().toStdString());
        EXPECT_FALSE(rarove::app::login(m.state.dataFolder, "ANA", before.password).ok);
    }
}

TEST(MainWindow, OwnAccountNotFoundAndEscapeLeavesItUnchanged) {
    MainForm m({account("ADMIN", "123", Role::Admin)});
    m.login("ADMIN", "123");
    ASSERT_TRUE(m.form.loggedIn());
    QAction* own = m.form.utilitiesMenu()->findChild<QAction*>("ContulMeu");

    // Escape: nothing is saved.
    rarove::test::whileModal(
        [&](QDialog& d) {
            auto* e1 = d.findChild<QLineEdit*>("Edit1");
            e1->setFocus();
            typeText(e1, "9");
            // Escape after typing "9" into Edit1 closes the dialog and saves nothing, so the file
            // still accepts 123.
            pressKey(&d, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
        },
        [&] { own->trigger(); });
    EXPECT_EQ(m.state.user.password, "123");
    EXPECT_TRUE(rarove::app::login(m.state.dataFolder, "ADMIN", "123").ok);

    // The record changed behind our back (another workstation): not found.
    rarove::app::writeAccounts(m.state.dataFolder, {account("ADMIN", "456", Role::Admin)});
    std::vector<rarove::test::Shown> shown;
    rarove::test::whileModal(
        [&](QDialog& d) {
            MessageAnswerer answers;
            // Saves the pre-filled values untouched, so the failure comes from the file, not from
            // the edits.
            clickMouse(d.findChild<QPushButton*>("Memoreaza"));
            QApplication::processEvents();
            shown = answers.shown;
        },
        [&] { own->trigger(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Schimbare cont");
    EXPECT_EQ(shown[0].text, "Modificarile nu pot fi memorate!");
    EXPECT_EQ(shown[0].caption, "Eroare");
}

TEST(MainWindow, PreviousYearImportIsOfferedToAdminOnAnEmptyFolder) {
    struct Case {
        const char* name;
        bool emptyAtUpgrade;
        const char* user;
        int answer;
        bool imports;  // the import form confirms
        bool asked;
        bool ends;
    };
    // Only ADMIN with an empty household table at upgrade is asked. DA calls the import hook, and
    // only an import the hook confirms ends the program.
    const Case cases[] = {
        {"NU", true, "ADMIN", MessageDialog::ResultNu, true, true, false},
        {"DA, import confirmed", true, "ADMIN", MessageDialog::ResultDa, true, true, true},
        {"DA, import form cancelled", true, "ADMIN", MessageDialog::ResultDa, false, true, false},
        {"households present", false, "ADMIN", MessageDialog::ResultDa, true, false, false},
        {"not ADMIN", true, "OP", MessageDialog::ResultDa, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each case, so no login or answer carries over.
        MainForm m({account("ADMIN", "123", Role::Admin), account("OP", "1", Role::OperatorDeRol)});
        rarove::test::TempDir previous;
        // The previous edition's folder holds a Data folder, which is the folder the hook must
        // receive.
        std::filesystem::create_directory(previous.path() / "Data");
        // Writes the key "Cale" under kPreviousEditionKey in the fixture's registry folder,
        // pointing at the previous edition's folder.
        rarove::app::IniRegistry(
            rarove::app::registryFile(rarove::app::kPreviousEditionKey, m.registry.path()),
            std::string(rarove::app::kPreviousEditionKey))
            .set("Cale", previous.path().string());
        m.state.householdTableEmptyAtUpgrade = c.emptyAtUpgrade;
        std::filesystem::path importedFrom;
        // Import hook: records the folder it was given and returns c.imports as whether the import
        // form was confirmed.
        m.form.setPreviousYearImport([&](const std::filesystem::path& folder) {
            importedFrom = folder;
            return c.imports;
        });
        int ending = 0;
        QObject::connect(&m.form, &MainWindow::programEnding, [&] { ++ending; });

        // The question is answered with c.answer.
        MessageAnswerer answers(c.answer);
        // OP logs in with "1" and everyone else with "123".
        m.login(c.user, c.user == std::string("OP") ? "1" : "123");
        // When not asked, no message appears at all and the menu row opens as usual.
        if (!c.asked) {
            EXPECT_TRUE(answers.shown.empty());
            EXPECT_TRUE(m.menuRow()->isVisible());
            continue;
        }
        ASSERT_FALSE(answers.shown.empty());
        EXPECT_EQ(answers.shown[0].title, "Import date 2009");
        EXPECT_EQ(answers.shown[0].text, "Doriti importarea datelor din anul 2009?");
        EXPECT_EQ(answers.shown[0].caption, "Confirmare");
        if (c.answer == MessageDialog::ResultDa)
            EXPECT_EQ(importedFrom, previous.path() / "Data");
        else
            EXPECT_TRUE(importedFrom.empty());
        // A confirmed import adds a success message, ends the program once and keeps the menu row
        // hidden; otherwise the login goes on to the menu row.
        if (c.ends) {
            ASSERT_EQ(answers.shown.size(), 2u);
            EXPECT_EQ(answers.shown[1].title, "Import date 2009");
            EXPECT_EQ(answers.shown[1].text,
                      "Importul s-a incheiat cu succes!\nPorniti programul din nou!");
            EXPECT_EQ(ending, 1);
            EXPECT_FALSE(m.menuRow()->isVisible());
        } else {
            EXPECT_EQ(answers.shown.size(), 1u);
            EXPECT_EQ(ending, 0);
            EXPECT_TRUE(m.menuRow()->isVisible());
        }
    }
}

}  // namespace
