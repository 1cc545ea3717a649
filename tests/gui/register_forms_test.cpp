// The household register's forms driven by the keyboard over a fresh data folder: adding a
// household through the dialog, the name search, the unsaved-changes question when leaving
// a declaration page, saving a page and reading it back, the vehicle dialog's capacity rule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/register/declaration_page.h"
#include "gui/register/household_register_window.h"
#include "gui_events.h"
#include "register/households.h"
#include "register/pages.h"
#include "screen_fit.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

using namespace rarove;
using gui::HouseholdRegisterWindow;
using gui::MessageDialog;
using test::clearByKeys;
using test::MessageAnswerer;
using test::pressKey;
using test::typeText;
using test::whileModal;

class RegisterFormsTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    // Each test gets a fresh program folder inside its own temporary directory, together with an
    // in-memory registry.
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    std::unique_ptr<reg::HouseholdRegister> reg;
    std::unique_ptr<HouseholdRegisterWindow> form;

    // Startup must end Ready, and the database it opened is taken over by the fixture. The counter
    // file and the register are built over the same data folder and use the state's village list.
    // The form is created only by openForm(), after a test has added its households.
    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        reg = std::make_unique<reg::HouseholdRegister>(*database, *counters, settings,
                                                       state.villages);
    }
    void TearDown() override {
        // The balloon is a shared instance whose text later tests read, so it is hidden between
        // tests. The form is hidden and destroyed before the database and folders it works on go
        // away.
        gui::BalloonHint::instance().hide();
        if (form) {
            form->hide();
            form.reset();
        }
    }

    std::int64_t add(const std::string& village, const std::string& rol, const std::string& name,
                     const std::string& type = "FIZICA") {
        reg::HouseholdInput in;
        in.village = village;
        in.rol = rol;
        in.name = name;
        in.type = type;
        return reg->add(in);
    }

    void openForm() {
        // prepare() runs before show(), and processing events lets the window finish showing
        // before keys are sent to it.
        form = std::make_unique<HouseholdRegisterWindow>(state, settings, *database, *counters);
        form->prepare();
        form->show();
        QApplication::processEvents();
    }

    template <class T>
    T* child(const char* name) {
        // A missing child is reported with its name, and null is returned to the caller.
        auto* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Moves the navigator with the arrow keys to `entry`.
    void navigateTo(int entry) {
        // Navigation uses arrow keys, not a direct row change, so it goes through the same key
        // handling a user triggers. The guard of 20 presses stops the loop if `entry` is never
        // reached. Entry 0 is the identification page, entry 1 is a heading, and entry n from 2
        // upward shows declaration page n-1.
        auto* list = child<QListWidget>("ListView1");
        list->setFocus();
        int guard = 20;
        while (list->currentRow() != entry && guard-- > 0)
            pressKey(form.get(), list->currentRow() < entry ? Qt::Key_Down : Qt::Key_Up);
    }

    std::string stored(const std::string& table, const std::string& field, std::int64_t id) {
        // Reads one field of the row whose IDGOS equals `id`, as text, and returns "<no row>" when
        // no such row exists, so that a missing row shows up in the mismatch message.
        const auto rs =
            database->query("SELECT " + field + " FROM \"" + table + "\" WHERE IDGOS = ?", {id});
        return rs.empty() ? "<no row>" : db::toText(rs.rows.front().front());
    }
};

TEST_F(RegisterFormsTest, AddsAHouseholdThroughTheDialogWithTheKeyboard) {
    add("RAROVE", "12", "POPESCU ION");
    openForm();
    const int villagesBefore = child<QComboBox>("SatCombo")->count();

    std::vector<QString> balloons;
    // The second callback opens the dialog; the first drives it with keys while it is modal.
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Adaugare gospodarie");
            // The roll number of another household of the same village is refused.
            typeText(d.focusWidget(), "RAROVE");
            pressKey(&d, Qt::Key_Return);
            typeText(d.focusWidget(), "12");
            pressKey(&d, Qt::Key_Return);
            typeText(d.focusWidget(), "ionescu  maria");
            for (int i = 0; i < 12 && d.focusWidget()->objectName() != "SCTE"; ++i)
                pressKey(&d, Qt::Key_Return);
            EXPECT_EQ(d.focusWidget()->objectName(), "SCTE");
            pressKey(&d, Qt::Key_Return);
            balloons.push_back(gui::BalloonHint::instance().text());
            EXPECT_TRUE(d.isVisible());
            // In a new village the same roll number is accepted.
            auto* village = d.findChild<QComboBox*>("SATUL");
            village->setFocus();
            clearByKeys(village->lineEdit());
            typeText(village->lineEdit(), "VALEA NOUA");
            d.findChild<QLineEdit*>("SCTE")->setFocus();
            pressKey(&d, Qt::Key_Return);
        },
        [&] { child<QPushButton>("BAdauga")->click(); });

    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0], "Numarul de ROL exista deja in localitatea aleasa!");
    const auto added = reg->find("VALEA NOUA", "12");
    ASSERT_TRUE(added.has_value());
    // The lowercase name typed with a double space is stored uppercased, with a single space.
    EXPECT_EQ(added->name, "IONESCU MARIA");
    // The register shows the new village, filters on it and stands on the new household.
    auto* village = child<QComboBox>("SatCombo");
    // The new village is added to the selector, and below it is also written to the village file.
    EXPECT_EQ(village->count(), villagesBefore + 1);
    EXPECT_EQ(village->currentText(), "VALEA NOUA");
    ASSERT_NE(form->current(), nullptr);
    EXPECT_EQ(form->current()->id, added->id);
    EXPECT_EQ(child<QLabel>("Total")->text(), "1");
    const auto file = reg::readVillageFile(state.dataFolder);
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(std::find(file->begin(), file->end(), "VALEA NOUA"), file->end());
}

TEST_F(RegisterFormsTest, TypingANamePrefixSelectsTheFirstMatchingHousehold) {
    add("ALUNIS", "1", "POP MARIA");
    add("ALUNIS", "2", "IONESCU BOGDAN");
    add("ALUNIS", "3", "IONESCU ANA");
    add("ALUNIS", "4", "ALBU ION");
    add("BRAZI", "1", "IONAS VASILE");
    add("BRAZI", "2", "ZAMFIR DAN");
    openForm();
    struct Case {
        const char* village;  // "" leaves the selector empty
        const char* typed;
        const char* expected;
        const char* rol;
    };
    // With the selector empty, all villages are searched in village, name, roll order. In ALUNIS
    // the order is ALBU, IONESCU ANA, IONESCU BOGDAN, POP, so "ION" finds IONESCU ANA, roll 3. The
    // cases run in order: the third selects BRAZI and the fourth keeps it.
    const Case cases[] = {
        {"", "ION", "IONESCU ANA", "3"},  // first in village, name, roll order
        {"", "ionescu b", "IONESCU BOGDAN", "2"},
        {"BRAZI", "ION", "IONAS VASILE", "1"},  // within the village filter
        {"BRAZI", "Z", "ZAMFIR DAN", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* village = child<QComboBox>("SatCombo");
        if (*c.village) village->setCurrentIndex(village->findText(c.village));
        auto* name = child<QLineEdit>("CapGosp");
        name->setFocus();
        clearByKeys(name);
        typeText(name, c.typed);
        ASSERT_NE(form->current(), nullptr);
        EXPECT_EQ(form->current()->name, c.expected);
        EXPECT_EQ(child<QLineEdit>("ROLEd")->text(), c.rol);
        // The name box shows the typed text in uppercase.
        EXPECT_EQ(name->text(), QString(c.typed).toUpper());
    }
    // A prefix nobody has leaves the register where it stood.
    auto* name = child<QLineEdit>("CapGosp");
    // Appended to "Z", this makes "ZQQ", which matches no one.
    typeText(name, "QQ");
    EXPECT_EQ(form->current()->name, "ZAMFIR DAN");
}

TEST_F(RegisterFormsTest, FitsASmallScreenOnEveryPage) {
    add("ALUNIS", "1", "POPA ANDREI");
    openForm();
    // Every entry is visited except 1, the heading.
    for (int entry : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE(entry);
        navigateTo(entry);
        QApplication::processEvents();
        test::expectFitsScreen(form.get());
    }
}

TEST_F(RegisterFormsTest, TypingFastInTheNameBoxEndsWithExactlyTheTypedText) {
    add("ALUNIS", "1", "POPA ANDREI");
    add("ALUNIS", "2", "POPESCU ION");
    add("BRAZI", "3", "POPOVICI DAN");
    add("BRAZI", "4", "POP VASILE");
    openForm();
    form->activateWindow();
    auto* village = child<QComboBox>("SatCombo");
    ASSERT_EQ(village->currentIndex(), -1);
    auto* name = child<QLineEdit>("CapGosp");
    name->setFocus();
    // Every key and whatever it sets going is handled before the next one comes.
    for (const QChar c : QStringLiteral("POPOVICI DAN")) {
        typeText(name, QString(c));
        QApplication::processEvents();
        QApplication::processEvents();
    }
    EXPECT_EQ(name->text(), "POPOVICI DAN");
    EXPECT_EQ(village->currentIndex(), -1);
    ASSERT_NE(form->current(), nullptr);
    EXPECT_EQ(form->current()->name, "POPOVICI DAN");
    // POPOVICI DAN lives in BRAZI with roll 3 and is found while no village is selected.
    EXPECT_EQ(child<QLineEdit>("ROLEd")->text(), "3");
}

TEST_F(RegisterFormsTest, LeavingAnEditedPageAsksAndEachAnswerIsHonoured) {
    const auto id = add("RAROVE", "7", "DUMITRU ANA");
    openForm();
    auto* page = form->declarationPage(1);
    auto* box = page->findChild<QLineEdit*>("EC1ZA");
    ASSERT_NE(box, nullptr);
    auto* modi = page->findChild<QFrame*>("Modi1");

    struct Case {
        int answer;
        bool leaves;
        const char* stored;
    };
    // The cases run in order, and each one re-enters page 1, which shows the stored 0 until the
    // "DA" case saves 12.5. The Modi1 frame is visible exactly while the page holds unsaved edits.
    const Case cases[] = {
        {MessageDialog::ResultRenunt, false,
         "0"},                                 // Escape on the question keeps the edit on the page
        {MessageDialog::ResultNu, true, "0"},  // "NU" drops it
        {MessageDialog::ResultDa, true, "12.5"},  // "DA" stores it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        navigateTo(2);
        ASSERT_EQ(form->shownPage(), 1);
        EXPECT_FALSE(modi->isVisible());
        box->setFocus();
        clearByKeys(box);
        typeText(box, "12.5");
        EXPECT_TRUE(modi->isVisible());

        MessageAnswerer answerer(c.answer);
        auto* list = child<QListWidget>("ListView1");
        list->setFocus();
        pressKey(form.get(), Qt::Key_Up);  // over the heading to the identification entry
        // The question may appear only after the key press has been handled, so the test waits up
        // to 2 seconds for it.
        test::waitUntil([&] { return !answerer.shown.empty(); }, 2000);
        ASSERT_EQ(answerer.shown.size(), 1u);
        EXPECT_EQ(answerer.shown[0].title, "Date nememorate");
        EXPECT_EQ(answerer.shown[0].text,
                  "Ati facut modificari in pagina si nu le-ati memorat!\nDoriti sa le memorati?");
        EXPECT_EQ(form->shownPage(), c.leaves ? 0 : 1);
        EXPECT_EQ(stored("PAG1.dbf", "L1A", id), c.stored);
        if (!c.leaves) {
            EXPECT_EQ(box->text(), "12.5");
            EXPECT_TRUE(page->modified());
            // After "Renunt" the edit is still on the page; discarding it restores 0 and clears
            // the modified state, so the next navigation leaves without asking.
            page->discardButton()->click();
            EXPECT_FALSE(modi->isVisible());
            EXPECT_EQ(box->text(), "0");
            navigateTo(0);
            EXPECT_EQ(form->shownPage(), 0);
        }
    }
    // Coming back shows the stored value.
    navigateTo(2);
    EXPECT_EQ(box->text(), "12.5");
}

TEST_F(RegisterFormsTest, ClosingWithAnEditedPageAsks) {
    const auto id = add("RAROVE", "7", "DUMITRU ANA");
    openForm();
    navigateTo(7);  // page 6
    auto* box = form->declarationPage(6)->findChild<QLineEdit*>("PAS2");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    clearByKeys(box);
    typeText(box, "3");
    MessageAnswerer answerer(MessageDialog::ResultDa);
    // Escape closes the form; because of the unsaved edit it asks first, and "DA" stores 3 in LIN2
    // before the window hides.
    pressKey(form.get(), Qt::Key_Escape);
    test::waitUntil([&] { return !form->isVisible(); }, 2000);
    ASSERT_EQ(answerer.shown.size(), 1u);
    EXPECT_EQ(answerer.shown[0].title, "Date nememorate");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored("PAG6.dbf", "LIN2", id), "3");
}

TEST_F(RegisterFormsTest, SavedPageReadsBackAndARefusedSaveKeepsTheEdits) {
    const auto id = add("RAROVE", "9", "SC AGRO SRL", "JURIDICA");
    openForm();

    // Page 2 of a legal person shows the value panel; its boxes are saved and read back.
    navigateTo(3);
    auto* page2 = form->declarationPage(2);
    // A legal person (JURIDICA) gets the value panel rather than the one for natural persons.
    EXPECT_TRUE(page2->findChild<QWidget*>("PanelJuridica")->isVisible());
    EXPECT_FALSE(page2->findChild<QWidget*>("PanelFizica")->isVisible());
    auto* value = page2->findChild<QLineEdit*>("CladJur2");
    value->setFocus();
    clearByKeys(value);
    typeText(value, "123456789");  // eight digits at most
    EXPECT_EQ(value->text(), "12345678");
    page2->findChild<QCheckBox*>("Neeval2")->click();
    page2->saveButton()->click();
    EXPECT_FALSE(page2->modified());
    EXPECT_EQ(stored("PAG2.dbf", "V2", id), "12345678");
    // The checked Neeval2 box is stored as "DA".
    EXPECT_EQ(stored("PAG2.dbf", "INV2", id), "DA");

    // Page 11: a credit and arrears on one line is refused, nothing is written.
    navigateTo(12);
    // The boxes of page 11 are stored in PAG8.dbf. A non-zero Sold2 together with a non-zero Pen13
    // on the same line is refused.
    auto* page11 = form->declarationPage(11);
    auto* plus = page11->findChild<QLineEdit*>("Sold2");
    auto* increases = page11->findChild<QLineEdit*>("Pen13");
    plus->setFocus();
    clearByKeys(plus);
    typeText(plus, "10");
    pressKey(form.get(), Qt::Key_Return);  // Enter moves on along the line
    // Enter moves from Sold2 to NumericEdit13 and then to Pen13.
    EXPECT_EQ(form->focusWidget()->objectName(), "NumericEdit13");
    pressKey(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), increases);
    clearByKeys(increases);
    typeText(increases, "1");
    page11->saveButton()->click();
    EXPECT_EQ(gui::BalloonHint::instance().text(), "Nu puteti avea si sold si restanta!");
    EXPECT_TRUE(page11->modified());
    // After the refused save the page still counts as modified, and SOLD2 in the table keeps its
    // old 0.
    EXPECT_EQ(stored("PAG8.dbf", "SOLD2", id), "0");
    increases->setFocus();
    clearByKeys(increases);
    typeText(increases, "0");
    page11->saveButton()->click();
    EXPECT_FALSE(page11->modified());
    EXPECT_EQ(stored("PAG8.dbf", "SOLD2", id), "10");

    // Back on page 2 the stored values are shown.
    navigateTo(3);
    EXPECT_EQ(value->text(), "12345678");
    EXPECT_TRUE(page2->findChild<QCheckBox*>("Neeval2")->isChecked());
}

TEST_F(RegisterFormsTest, TheLockedSettingsRevertAPageSave) {
    const auto id = add("RAROVE", "9", "POP ION");
    // Setting ADMINBLOCAT to DA in the Server section and reloading the settings locks editing.
    counters->set("Server", "ADMINBLOCAT", "DA");
    settings.load(*database, *counters, registry);
    ASSERT_TRUE(settings.adminBlocked());
    openForm();
    navigateTo(7);
    auto* box = form->declarationPage(6)->findChild<QLineEdit*>("PAS1");
    box->setFocus();
    clearByKeys(box);
    typeText(box, "4");
    MessageAnswerer answerer(MessageDialog::ResultOk);
    form->declarationPage(6)->saveButton()->click();
    ASSERT_EQ(answerer.shown.size(), 1u);
    EXPECT_EQ(answerer.shown[0].title, "Modificare matricola");
    // With the lock on, saving shows the "Modificare matricola" message, reverts the box to 0,
    // clears the modified state and writes nothing.
    EXPECT_EQ(box->text(), "0");
    EXPECT_FALSE(form->declarationPage(6)->modified());
    EXPECT_EQ(stored("PAG6.dbf", "LIN1", id), "0");
}

TEST_F(RegisterFormsTest, VehicleDialogRefusesACapacityBelowTen) {
    const auto id = add("RAROVE", "5", "MARIN GELU");
    openForm();
    navigateTo(6);  // page 5
    ASSERT_EQ(form->shownPage(), 5);
    std::vector<QString> balloons;
    whileModal(
        [&](QDialog& d) {
            auto* capacity = d.findChild<QLineEdit*>("Capacit");
            capacity->setFocus();
            clearByKeys(capacity);
            // A capacity of 9 is below ten, so saving is refused with a balloon and the dialog
            // stays open.
            typeText(capacity, "9");
            d.findChild<QPushButton*>("Memoreaza")->click();
            balloons.push_back(gui::BalloonHint::instance().text());
            EXPECT_TRUE(d.isVisible());
            capacity->setFocus();
            clearByKeys(capacity);
            // After 1390 is entered, Return walks through the remaining boxes, and Return on the
            // last one saves.
            typeText(capacity, "1390");
            pressKey(&d, Qt::Key_Return);  // Serie Caroserie
            typeText(d.focusWidget(), "wvw  123");
            pressKey(&d, Qt::Key_Return);  // Serie Motor
            pressKey(&d, Qt::Key_Return);  // Observatii
            pressKey(&d, Qt::Key_Return);  // presses "Memoreaza"
        },
        [&] { child<QPushButton>("AutoAdauga")->click(); });
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0], "Capacitate incorecta!");
    auto* grid = child<QTableWidget>("AutoGrid");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), "Autoturisme");
    EXPECT_EQ(grid->item(0, 2)->text(), "1390");
    // The serial typed lowercase with a double space is shown uppercased with a single space.
    // Column 0 holds the vehicle type, column 2 the capacity and column 3 the serial.
    EXPECT_EQ(grid->item(0, 3)->text(), "WVW 123");
    EXPECT_EQ(stored("AutoDet.dbf", "CAPACIT", id), "1390");
}

}  // namespace
