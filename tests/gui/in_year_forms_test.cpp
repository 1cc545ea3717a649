// The register's in-year page (navigator entry 13) driven by the keyboard: a debit added
// with Enter through the tax item dialog, changed by a double click and deleted; a fee; the
// fee added to a whole village, answered "NU" then "DA". With RAROVE_SCREENSHOT_DIR set, the
// page and the five details pages of "Impozite" are saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <memory>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "collect/fee_entry.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/register/household_register_window.h"
#include "gui/register/in_year_page.h"
#include "gui/register/tax_item_dialog.h"
#include "gui_events.h"
#include "register/debits.h"
#include "register/households.h"
#include "screen_fit.h"
#include "shell_support.h"
#include "support/temp_dir.h"

// The shortcut delivery of Qt's own test library (exported by Qt GUI): a key press goes
// through the application's shortcut map, as a key typed on the keyboard does.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace {

using namespace rarove;
using gui::HouseholdRegisterWindow;
using gui::MessageDialog;
using test::MessageAnswerer;
using test::pressKey;
using test::typeText;
using test::whileModal;

// The fixture runs the real startup with an in-memory registry and opens the register window on
// POP ION. Two households in DEAL and one in VALE give the village fee test its expected count of
// 2.
class InYearFormsTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    std::unique_ptr<reg::HouseholdRegister> reg;
    std::unique_ptr<HouseholdRegisterWindow> form;
    std::int64_t pop = 0;

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        // Any outcome other than Ready stops the test, with the startup's error text printed.
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        reg = std::make_unique<reg::HouseholdRegister>(*database, *counters, settings,
                                                       state.villages);
        pop = add("DEAL", "7", "POP ION");
        add("DEAL", "8", "ANA MARIA");
        add("VALE", "1", "DAN VASILE");
        form = std::make_unique<HouseholdRegisterWindow>(state, settings, *database, *counters);
        form->prepare();
        form->show();
        QApplication::processEvents();
        // The form must stand on POP ION, because every test reads and writes debits and fees
        // under pop's id.
        ASSERT_TRUE(form->positionOn(pop));
    }
    // The form is hidden and destroyed here, while the database and counters it was built on still
    // exist.
    void TearDown() override {
        gui::BalloonHint::instance().hide();
        if (form) {
            form->hide();
            form.reset();
        }
    }

    std::int64_t add(const std::string& village, const std::string& rol, const std::string& name) {
        reg::HouseholdInput in;
        in.village = village;
        in.rol = rol;
        in.name = name;
        return reg->add(in);
    }

    // Looks a child of the form up by object name. A missing child is reported with its name as a
    // non-fatal failure, and null is returned.
    template <class T>
    T* child(const char* name) {
        auto* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Steps the navigator down with Down keys to entry 13. The 20-press cap ends the loop if the
    // row is never reached, so the assertion fails instead of the test hanging.
    void openInYearPage() {
        auto* list = child<QListWidget>("ListView1");
        list->setFocus();
        for (int guard = 0; guard < 20 && list->currentRow() != 13; ++guard)
            pressKey(form.get(), Qt::Key_Down);
        ASSERT_EQ(form->shownPage(), HouseholdRegisterWindow::kInYearPage);
    }

    // Presses a button of the form with the keyboard: focus, then Enter.
    void press(const char* name) {
        auto* b = child<QPushButton>(name);
        b->setFocus();
        pressKey(form.get(), Qt::Key_Return);
    }

    // Enter until the focus is on the control named `name` (at most 30 presses).
    static void enterTo(QDialog& d, const char* name) {
        // Stops at the named control, after 30 presses, or when nothing has focus.
        for (int i = 0; i < 30 && d.focusWidget() && d.focusWidget()->objectName() != name; ++i)
            pressKey(&d, Qt::Key_Return);
        ASSERT_EQ(d.focusWidget()->objectName(), name);
    }

    // Clears and types with key events, so the focused edit receives the same input a user's keys
    // would give it.
    static void retype(QDialog& d, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(d.focusWidget());
        ASSERT_NE(edit, nullptr);
        test::clearByKeys(edit);
        typeText(edit, text);
    }
};

TEST_F(InYearFormsTest, DebitAddedChangedByDoubleClickAndDeleted) {
    openInYearPage();
    auto* page = form->inYearPage();
    // POP ION starts with no debits, so the single row found later is the one added here.
    EXPECT_EQ(page->debitGrid()->rowCount(), 0);

    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TAddImpozit");
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Adaugare Debit");
            enterTo(d, "Explicatii");
            // The double space is deliberate. It is expected back as "Contract 12", collapsed to a
            // single space.
            typeText(d.focusWidget(), "Contract  12");
            enterTo(d, "Suprafata");
            retype(d, "80.5");
            enterTo(d, "Valoare");
            retype(d, "150");
            pressKey(&d, Qt::Key_Return);  // Enter in the value stores
        },
        [&] { press("BAdaugaDebit"); });
    auto debits = reg::listDebits(*database, pop);
    ASSERT_EQ(debits.size(), 1u);
    EXPECT_EQ(debits[0].DOCJUS, "Contract 12");
    // CAMP and VAL are read as pairs: the first field code is "C1S" and its value is the 80.5
    // typed into "Suprafata".
    EXPECT_EQ(debits[0].CAMP[0], "C1S");
    EXPECT_EQ(debits[0].VAL[0], "80.5");
    EXPECT_EQ(debits[0].VAL[1], "2010");  // the tax year of the reset dialog
    EXPECT_EQ(debits[0].SUMAINI, 150);
    ASSERT_EQ(page->debitGrid()->rowCount(), 1);
    // Column 4 of the debit grid shows the sum typed into "Valoare".
    EXPECT_EQ(page->debitGrid()->item(0, 4)->text(), "150");

    // A double click on the row opens it for a change.
    auto* grid = page->debitGrid();
    // The cell's rect is in viewport coordinates, which is where the mouse events below are
    // delivered.
    const QRect cell = grid->visualItemRect(grid->item(0, 2));
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Modifica debit");
            EXPECT_EQ(d.findChild<QLineEdit*>("Valoare")->text(), "150");
            EXPECT_EQ(d.findChild<QLineEdit*>("Suprafata")->text(), "80.5");
            enterTo(d, "Valoare");
            retype(d, "175");
            pressKey(&d, Qt::Key_Return);
        },
        [&] {
            const QPointF at(cell.center());
            const QPointF global = grid->viewport()->mapToGlobal(at);
            // A press, a release, then the double click, as a mouse gives them.
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                // Presses and the double click carry LeftButton in the buttons state, while each
                // release carries NoButton, as a real mouse reports them.
                QMouseEvent e(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
                QApplication::sendEvent(grid->viewport(), &e);
            }
        });
    debits = reg::listDebits(*database, pop);
    ASSERT_EQ(debits.size(), 1u);
    EXPECT_EQ(debits[0].SUMAINI, 175);
    // Changing the value updates both SUMAINI and SUMAC to 175.
    EXPECT_EQ(debits[0].SUMAC, 175);

    // Deleted after "DA".
    MessageAnswerer answers(MessageDialog::ResultDa);
    // Row 0 is made current so the delete button acts on the debit added above.
    grid->setCurrentCell(0, 0);
    press("BStergeDebit");
    // Polls for up to 3000 ms instead of checking once, so the deletion has time to reach the
    // database.
    ASSERT_TRUE(test::waitUntil([&] { return reg::listDebits(*database, pop).empty(); }, 3000));
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, "Doriti sa stergem debitul selectat?");
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(InYearFormsTest, FeeAddedThroughTheFeeDialog) {
    openInYearPage();
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TFTaxe");
            // Only "SumaCurenta" is filled, so there is one amount and Enter in "Reducere" is
            // accepted.
            enterTo(d, "SumaCurenta");
            retype(d, "40");
            enterTo(d, "Reducere");
            pressKey(&d, Qt::Key_Return);  // Enter in "Reducere" stores
        },
        [&] { press("BAdaugaTaxa"); });
    const auto fees = collect::listFeeItems(*database, pop);
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(fees[0].SUMA, 40);
    // SUMA and SUMA2 both carry the 40 typed.
    EXPECT_EQ(fees[0].SUMA2, 40);
    EXPECT_EQ(form->inYearPage()->feeGrid()->rowCount(), 1);
    // The fee grid shows the new fee at once, with its sum in column 4.
    EXPECT_EQ(form->inYearPage()->feeGrid()->item(0, 4)->text(), "40");
}

TEST_F(InYearFormsTest, AClaimNoLongerOfferedIsKeptWhenAcceptedUnchanged) {
    // Inserts a type 'M' fee for POP ION in the group "Taxa veche" with a sum of 30. The test
    // expects the dialog to show that group and keep it unchanged through Enter in "Reducere".
    database->execute(
        "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, ROL, GRUPA, DENUM, DINDATA, SUMA, SUMA2, REST, "
        "RESTINI, REDUC, TIP) VALUES (90, ?, 'DEAL', '7', 'Taxa veche', 'Taxa veche', "
        "'2010-02-01', 30, 30, 0, 0, 0, 'M')",
        {pop});
    openInYearPage();
    auto* grid = form->inYearPage()->feeGrid();
    ASSERT_EQ(grid->rowCount(), 1);
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Modifcare Taxa / Amenda");
            EXPECT_EQ(d.findChild<QComboBox*>("Creanta")->currentText(), "Taxa veche");
            enterTo(d, "Reducere");
            pressKey(&d, Qt::Key_Return);
        },
        [&] { press("BModificaTaxa"); });
    // Still one fee, with its group, name and sum as inserted, so accepting without changes did
    // not replace the claim.
    const auto fees = collect::listFeeItems(*database, pop);
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(fees[0].GRUPA, "Taxa veche");
    EXPECT_EQ(fees[0].DENUM, "Taxa veche");
    EXPECT_EQ(fees[0].SUMA, 30);
}

TEST_F(InYearFormsTest, VillageFeeAnsweredNoThenYes) {
    openInYearPage();
    // Counts the type 'M' rows of every household, not only POP ION's.
    auto count = [&] {
        return std::get<std::int64_t>(
            database->query("SELECT COUNT(*) FROM Datorii WHERE TIP = 'M'").rows[0][0]);
    };
    // Opens the "to all" dialog, types 25 into "Valoare" and presses Enter on "Adauga". What is
    // stored depends on the MessageAnswerer in scope.
    auto run = [&] {
        whileModal(
            [&](QDialog& d) {
                EXPECT_EQ(d.windowTitle(), "Adauga taxa la toti");
                d.findChild<QLineEdit*>("Valoare")->setFocus();
                retype(d, "25");
                d.findChild<QPushButton*>("Adauga")->setFocus();
                pressKey(&d, Qt::Key_Return);
            },
            [&] { press("BTaxaToti"); });
    };
    {
        // This answerer lives only inside the block, so the "DA" answerer created later is the
        // only one left for the second run.
        MessageAnswerer answers(MessageDialog::ResultNu);
        run();
        // Waits up to 3000 ms for the question, since it may come after the dialog has closed.
        ASSERT_TRUE(test::waitUntil([&] { return !answers.shown.empty(); }, 3000));
        EXPECT_EQ(answers.shown[0].title, "Adaugare taxa la toti");
    }
    // Answering NU to the question adds no fee anywhere.
    EXPECT_EQ(count(), 0);
    MessageAnswerer answers(MessageDialog::ResultDa);
    run();
    // Two messages are awaited: the question, and then the report that the fee was added.
    ASSERT_TRUE(test::waitUntil([&] { return answers.shown.size() >= 2; }, 5000));
    EXPECT_EQ(count(), 2);  // the two households of DEAL
    EXPECT_EQ(answers.shown[1].title, "Adaugare taxa la toti");
    EXPECT_NE(answers.shown[1].text.indexOf("a fost adaugata la toata localitatea DEAL."), -1)
        << answers.shown[1].text.toStdString();
    // The grid lists only POP ION's fees, so it shows one of the two rows added to DEAL.
    EXPECT_EQ(form->inYearPage()->feeGrid()->rowCount(), 1);
}

// Sends Alt+T three times through the application's shortcut map. The first press must focus one
// of the two buttons, the second the other, and the third the first again.
TEST_F(InYearFormsTest, AltTMovesBetweenTheTwoButtonsAndPressesNeither) {
    openInYearPage();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    auto* toAll = child<QPushButton>("BTaxaToti");
    auto* deleteDebit = child<QPushButton>("BStergeDebit");
    std::vector<QString> focused;
    MessageAnswerer answers(MessageDialog::ResultNu);
    for (int i = 0; i < 3; ++i) {
        // The call returns true when the application handled the key as a shortcut.
        EXPECT_TRUE(qt_sendShortcutOverrideEvent(form.get(), 0, Qt::Key_T, Qt::AltModifier,
                                                 QStringLiteral("t"), false, 1));
        QApplication::processEvents();
        focused.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                      : QString());
    }
    EXPECT_TRUE(focused[0] == toAll->objectName() || focused[0] == deleteDebit->objectName());
    EXPECT_NE(focused[0], focused[1]);
    EXPECT_EQ(focused[0], focused[2]);
    EXPECT_EQ(QApplication::activeModalWidget(), form.get());  // nothing was pressed
    // No question or message came up, which confirms Alt+T only moved the focus.
    EXPECT_TRUE(answers.shown.empty());
}

TEST_F(InYearFormsTest, FitsTheSmallScreenAndScreenshots) {
    openInYearPage();
    test::expectFitsScreen(form.get());
    auto* dialog = form->inYearPage()->taxItemDialog();
    reg::DebitFields f;
    // Fills the debit fields with a 2010 date and year, so each details page has values to
    // display.
    reg::resetDebitFields(
        f, reg::DebitDate{std::chrono::year{2010}, std::chrono::March, std::chrono::day{14}},
        std::chrono::year{2010}, "A", "IV");
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    QDir out(folder);
    if (!folder.isEmpty()) {
        ASSERT_TRUE(out.mkpath("."));
        EXPECT_TRUE(form->grab().save(out.filePath("in_year_page.png")));
    }
    // Names the saved pictures of the five "Impozite" pages, in page order.
    const char* names[5] = {"cladiri_pf", "cladiri_pj", "intravilan", "extravilan", "auto"};
    for (int p = 0; p < 5; ++p) {
        // p maps to a tax as 0→0, 1→0, 2→1, 3→2, 4→3. Pages 0 and 1 share tax 0 and differ only in
        // setFields' second argument, which is false only for p 1.
        f.tax = p == 0 ? 0 : p - 1;
        // Category 34 is kept for every page. Category 35, set below, is the one expected to
        // switch the dialog to "total tdw".
        f.vehicleCategory = 34;
        dialog->setFields(f, p != 1);
        dialog->show();
        QApplication::processEvents();
        // Each combination must land on its own stacked page, numbered p.
        EXPECT_EQ(dialog->pages()->currentIndex(), p);
        test::expectFitsScreen(dialog);
        if (!folder.isEmpty()) {
            EXPECT_TRUE(
                dialog->grab().save(out.filePath(QString("impozite_%1.png").arg(names[p]))));
        }
        dialog->hide();
    }
    // "Vapoare": the capacity in "total tdw", no count.
    f.tax = 3;
    f.vehicleCategory = 35;
    dialog->setFields(f, true);
    EXPECT_EQ(dialog->capacityUnit()->text(), "total tdw");
    // isVisibleTo(dialog) checks the field against the dialog itself, so it works while the dialog
    // is hidden.
    EXPECT_FALSE(dialog->findChild<QLineEdit*>("Bucati")->isVisibleTo(dialog));
}

}  // namespace
