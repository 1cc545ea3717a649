// The cash register driven from the keyboard and the mouse: a cashier adds a payment with
// Enter from the grid and is refused a change; the administrator changes a payment into a
// receipt, deletes it and prints the day, read back from the workbook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "app/file_opener.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "cash/cash_register.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/cash/cash_entry_dialog.h"
#include "gui/cash/cash_register_window.h"
#include "gui/cash/period_dialog.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/recording_opener.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

namespace fs = std::filesystem;
using namespace rarove;
using namespace std::chrono;
using gui::BalloonHint;
using gui::CashEntryDialog;
using gui::CashRegisterWindow;
using gui::PeriodDialog;
using test::clearByKeys;
using test::clickMouse;
using test::MessageAnswerer;
using test::pressKey;
using test::typeText;
using test::whileModal;

// The fixture's register day, which the forms and dialogs open on.
constexpr cash::Date kJan25{year{2010}, January, day{25}};

// Counts may come back as integer or double; any other value, such as text or null, gives -1.
std::int64_t num(const db::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    return -1;
}

using rarove::test::RecordingOpener;

// 25.01.2010: CASIER1 took 500, CASIER2 300; the administrator paid 150 into the bank
// (a manual row). 24.01.2010: CASIER1 took 40 (the balance brought forward).
class CashRegisterWindowTest : public ::testing::Test {
protected:
    test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    // Passed by reference to each form, which writes the chosen day and operator back into it.
    cash::RegisterChoice choice{kJan25, ""};
    // The tests read printed workbook paths from `opened`, in order of printing.
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    app::ScopedFileOpener scopedOpener{opener};

    void SetUp() override {
        // The whole test stops unless startup reports Ready. The database is then taken over from
        // the result.
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        int id = 1;
        // Adds a receipt total with ids 1, 2 and 3 in call order.
        auto line = [&](const char* date, const char* who, int total) {
            database->execute(
                "INSERT INTO Chitante (IDCHIT, DATAI, INCANUME, TIP, TOTAL) VALUES (?,?,?,?,?)",
                {std::int64_t{id++}, std::string(date), std::string(who), std::string("C"),
                 std::int64_t{total}});
        };
        // The 40 taken on the 24th is what each view of the 25th shows as the previous balance.
        line("2010-01-24", "CASIER1", 40);
        line("2010-01-25", "CASIER1", 500);
        line("2010-01-25", "CASIER2", 300);
        database->execute(
            "INSERT INTO RegCasa (IDRC, DATAI, DOCJUS, PLATIT, INCASAT, INCANUME) "
            "VALUES (1, '2010-01-25', 'DEPUNERE BANCA', 150, 0, 'ADMIN')");
        // Keeps the IDRC counter in step with the manual row inserted above.
        counters->set("Server", "IDRC", "1");
    }
    // The balloon is a single instance, so a balloon left visible would mislead the next test.
    void TearDown() override { BalloonHint::instance().hide(); }

    // The user is set before the form is built. The form must open modeless, and events are
    // processed before returning.
    std::unique_ptr<CashRegisterWindow> open(app::CurrentUser user) {
        state.user = std::move(user);
        auto form =
            std::make_unique<CashRegisterWindow>(state, settings, *database, *counters, choice);
        EXPECT_TRUE(form->openModeless());
        QApplication::processEvents();
        return form;
    }
    static QString totals(const CashRegisterWindow& f) {
        return f.previousBalanceLabel()->text() + " | " + f.receivedLabel()->text() + " | " +
               f.paidLabel()->text() + " | " + f.carriedForwardLabel()->text();
    }
    static QString cell(const CashRegisterWindow& f, int row, int column) {
        return f.grid()->model()->index(row, column).data().toString();
    }
    // The tip, mapped into the control's coordinates, must fall inside the control grown by 3
    // pixels on each side. The balloon is hidden afterwards.
    static void expectBalloonAt(const QString& text, QWidget* control) {
        auto& balloon = BalloonHint::instance();
        EXPECT_TRUE(balloon.isVisible());
        EXPECT_EQ(balloon.text(), text);
        EXPECT_TRUE(
            control->rect().adjusted(-3, -3, 3, 3).contains(control->mapFromGlobal(balloon.tip())));
        balloon.hide();
    }
};

TEST_F(CashRegisterWindowTest, CashierAddsAPaymentFromTheGridAndIsRefusedAChange) {
    auto form = open({"CASIER1", "", app::Role::Casier, ""});
    // His own entries only, his name locked in "Operator"; the day's summary of 500.
    EXPECT_FALSE(form->operatorBox()->isEnabled());
    EXPECT_EQ(form->operatorBox()->currentText(), "CASIER1");
    // The form opens on the fixture's register day. The previous balance of 40, plus 500, minus 0
    // paid, gives 540 to carry forward.
    EXPECT_EQ(form->dayEdit()->date(), QDate(2010, 1, 25));
    ASSERT_EQ(form->grid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(*form, 0, 0), "Centralizator zilnic");
    EXPECT_EQ(totals(*form),
              "Sold precedent : 40 | Total incasat : 500 | Total platit : 0 | De reportat : 540");
    // The view count is recorded so the test can check that storing an entry refreshes the view
    // exactly once.
    const int views = form->viewCount();

    form->grid()->setFocus();
    bool stored = false;
    whileModal(
        [&](QDialog& d) {
            auto& entry = dynamic_cast<CashEntryDialog&>(d);
            // Opens cleared on the day the program started.
            EXPECT_EQ(entry.title(), "Adaugare Operatiune");
            EXPECT_EQ(entry.windowTitle(), "Taxe si Impozite");
            EXPECT_EQ(entry.documentBox()->currentText(), "");
            EXPECT_EQ(entry.dateEdit()->date(), QDate(2010, 1, 25));
            EXPECT_EQ(entry.kindBox()->currentText(), "INCASARE");
            EXPECT_EQ(entry.amountEdit()->text(), "0");
            // Typed with a double inner space and a trailing space. It is stored as "PLATA
            // CHIRIE", uppercased and with the spaces tidied.
            typeText(d.focusWidget(), "plata  chirie ");
            pressKey(&d, Qt::Key_Return);  // to "din data"
            EXPECT_EQ(d.focusWidget(), entry.dateEdit());
            pressKey(&d, Qt::Key_Return);  // to "Tipul operatiunii"
            EXPECT_EQ(d.focusWidget(), entry.kindBox());
            pressKey(&d, Qt::Key_Down);
            EXPECT_EQ(entry.kindBox()->currentText(), "PLATA");
            pressKey(&d, Qt::Key_Return);  // to "Suma (lei)"
            ASSERT_EQ(d.focusWidget(), entry.amountEdit());
            // A zero amount is refused with a balloon on the amount, and the dialog stays open.
            pressKey(&d, Qt::Key_Return);  // amount 0: refused, the dialog stays
            expectBalloonAt("Lipseste Suma!", entry.amountEdit());
            EXPECT_TRUE(d.isVisible());
            clearByKeys(entry.amountEdit());
            typeText(entry.amountEdit(), "120");
            pressKey(&d, Qt::Key_Return);  // stores and closes
            stored = !d.isVisible();
        },
        [&] { pressKey(form.get(), Qt::Key_Return); });
    EXPECT_TRUE(stored);
    EXPECT_EQ(form->viewCount(), views + 1);
    // 40 + 500 - 120 gives 420 to carry forward.
    EXPECT_EQ(totals(*form),
              "Sold precedent : 40 | Total incasat : 500 | Total platit : 120 | De reportat : 420");
    ASSERT_EQ(form->grid()->model()->rowCount(), 2);
    const auto selected = form->selectedRow();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->DOCJUS, "PLATA CHIRIE");  // the new row is the current one
    // The manual bank row is left out, so the only row is the cashier's new payment.
    const auto rows = database->query(
        "SELECT IDRC, DOCJUS, PLATIT, INCASAT, INCANUME FROM RegCasa WHERE DOCJUS <> 'DEPUNERE "
        "BANCA'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toText(rows.rows[0][1]), "PLATA CHIRIE");
    EXPECT_EQ(num(rows.rows[0][2]), 120);
    EXPECT_EQ(num(rows.rows[0][3]), 0);
    EXPECT_EQ(db::toText(rows.rows[0][4]), "CASIER1");

    // A cashier changes nothing: not by button, not by double click, not by deleting.
    auto* modify = form->findChild<QPushButton*>("Modifica");
    clickMouse(modify);
    expectBalloonAt("Nu aveti ce cauta aici!", modify);
    form->grid()->setFocus();
    // The Delete key is refused too, with the balloon pointing at the Sterge button.
    pressKey(form.get(), Qt::Key_Delete);
    expectBalloonAt("Nu aveti ce cauta aici!", form->findChild<QPushButton*>("Sterge"));
    // Two rows remain: the bank deposit and the new payment.
    EXPECT_EQ(num(database->query("SELECT COUNT(*) FROM RegCasa").rows[0][0]), 2);

    // The five centralizers are there, for a cashier too.
    const auto reports = form->centralizers()->findChildren<QPushButton*>();
    EXPECT_EQ(reports.size(), 5);
    for (auto* b : reports)
        EXPECT_TRUE(b->isEnabled());
    form->close();
}

TEST_F(CashRegisterWindowTest, AdministratorChangesDeletesAndPrints) {
    auto form = open({"ADMIN", "", app::Role::Admin, ""});
    EXPECT_TRUE(form->operatorBox()->isEnabled());
    EXPECT_EQ(form->operatorBox()->currentText(), " * indiferent *");
    // ADMIN's manual payment, then the summaries of CASIER1 and CASIER2.
    ASSERT_EQ(form->grid()->model()->rowCount(), 3);
    EXPECT_EQ(cell(*form, 0, 0), "DEPUNERE BANCA");
    EXPECT_EQ(cell(*form, 0, 1), "150");
    // 40 + 800 received - 150 paid = 690.
    EXPECT_EQ(totals(*form),
              "Sold precedent : 40 | Total incasat : 800 | Total platit : 150 | De reportat : 690");

    // A daily summary cannot be changed.
    form->grid()->setCurrentIndex(form->grid()->model()->index(1, 0));
    auto* modify = form->findChild<QPushButton*>("Modifica");
    clickMouse(modify);
    expectBalloonAt("Nu puteti modifica decat operatiunile introduse manual!", modify);

    // The payment of 150 becomes a receipt of 150 (double click on its row).
    form->grid()->setCurrentIndex(form->grid()->model()->index(0, 0));
    whileModal(
        [&](QDialog& d) {
            auto& entry = dynamic_cast<CashEntryDialog&>(d);
            EXPECT_EQ(entry.title(), "Modificare Operatiune");
            EXPECT_EQ(entry.documentBox()->currentText(), "DEPUNERE BANCA");
            EXPECT_EQ(entry.kindBox()->currentText(), "PLATA");
            EXPECT_EQ(entry.amountEdit()->text(), "150");
            pressKey(&d, Qt::Key_Return);  // to "din data"
            EXPECT_EQ(d.focusWidget(), entry.dateEdit())
                << d.focusWidget()->objectName().toStdString();
            pressKey(&d, Qt::Key_Return);  // to "Tipul operatiunii"
            ASSERT_EQ(d.focusWidget(), entry.kindBox())
                << d.focusWidget()->objectName().toStdString();
            // Up from PLATA selects INCASARE.
            pressKey(&d, Qt::Key_Up);
            EXPECT_EQ(entry.kindBox()->currentText(), "INCASARE");
            pressKey(&d, Qt::Key_Return);
            pressKey(&d, Qt::Key_Return);  // Enter in the amount stores
            EXPECT_FALSE(d.isVisible());
        },
        [&] { form->grid()->doubleClicked(form->grid()->currentIndex()); });
    // The 150 moves from paid to received: 40 + 950 - 0 = 990.
    EXPECT_EQ(totals(*form),
              "Sold precedent : 40 | Total incasat : 950 | Total platit : 0 | De reportat : 990");
    auto stored = database->query("SELECT PLATIT, INCASAT, INCANUME FROM RegCasa WHERE IDRC = 1");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(num(stored.rows[0][0]), 0);
    EXPECT_EQ(num(stored.rows[0][1]), 150);
    EXPECT_EQ(db::toText(stored.rows[0][2]), "ADMIN");

    // Deleting asks first; "NU" keeps the row, "DA" removes it.
    form->grid()->setFocus();
    form->grid()->setCurrentIndex(form->grid()->model()->index(0, 0));
    {
        // NU keeps the row, and the question names the row's document.
        MessageAnswerer no(gui::MessageDialog::ResultNu);
        pressKey(form.get(), Qt::Key_Delete);
        ASSERT_EQ(no.shown.size(), 1u);
        EXPECT_EQ(no.shown[0].title, "Stergere Operatiune");
        EXPECT_EQ(no.shown[0].text, "Stergem operatiunea DEPUNERE BANCA ?");
    }
    EXPECT_EQ(form->grid()->model()->rowCount(), 3);
    {
        MessageAnswerer yes(gui::MessageDialog::ResultDa);
        // Deleting through the button asks the same single question.
        clickMouse(form->findChild<QPushButton*>("Sterge"));
        EXPECT_EQ(yes.shown.size(), 1u);
    }
    EXPECT_EQ(form->grid()->model()->rowCount(), 2);
    // The only RegCasa row is gone; the two summaries come from Chitante and remain in the grid.
    EXPECT_EQ(num(database->query("SELECT COUNT(*) FROM RegCasa").rows[0][0]), 0);
    EXPECT_EQ(totals(*form),
              "Sold precedent : 40 | Total incasat : 800 | Total platit : 0 | De reportat : 840");

    // The day's register goes to the opener; the workbook holds the two summaries.
    clickMouse(form->findChild<QPushButton*>("Listeaza"));
    ASSERT_EQ(opener->opened.size(), 1u);
    const fs::path printed = opener->opened[0];
    EXPECT_EQ(printed.parent_path(), state.outputFolder);
    const auto book = test::readWorkbook(printed);
    const auto& c = book["cells"];
    EXPECT_EQ(c["C4"]["v"], "la data de 25.01.2010");
    EXPECT_EQ(c["C6"]["v"], 40);
    EXPECT_EQ(c["B9"]["v"], "Centralizator zilnic");
    EXPECT_EQ(c["C9"]["v"], "CASIER1");
    EXPECT_EQ(c["D9"]["v"], 500);
    EXPECT_EQ(c["C10"]["v"], "CASIER2");
    EXPECT_EQ(c["D10"]["v"], 300);
    // The total sums rows 8 to 10, the summaries of CASIER1 and CASIER2.
    EXPECT_EQ(c["D11"]["v"], "=SUM(D8:D10)");
    EXPECT_EQ(c["B15"]["v"], " ");  // " * indiferent *": no cashier named
    form->close();
}

// Choosing an operator or a day shows its view once; the choice outlives the form.
TEST_F(CashRegisterWindowTest, DayAndOperatorFollowTheChoice) {
    auto form = open({"ADMIN", "", app::Role::Admin, ""});
    const int views = form->viewCount();
    // Each change of operator or day refreshes the view exactly once. CASIER2 had nothing on the
    // 24th, so the previous balance is 0.
    form->operatorBox()->setCurrentText("CASIER2");
    EXPECT_EQ(form->viewCount(), views + 1);
    EXPECT_EQ(totals(*form),
              "Sold precedent : 0 | Total incasat : 300 | Total platit : 0 | De reportat : 300");
    form->dayEdit()->setDate(QDate(2010, 1, 24));
    EXPECT_EQ(form->viewCount(), views + 2);
    EXPECT_EQ(form->grid()->model()->rowCount(), 0);
    // Both choices are written back into the fixture's RegisterChoice.
    EXPECT_EQ(choice.day, (cash::Date{year{2010}, January, day{24}}));
    EXPECT_EQ(choice.operatorName, "CASIER2");
    form->close();
}

// "Lista plati": a period ending before it starts is refused at the start date; the list of
// the manual payments goes to the opener.
TEST_F(CashRegisterWindowTest, PaymentsListAsksForAPeriod) {
    auto form = open({"ADMIN", "", app::Role::Admin, ""});
    bool chosen = false;
    whileModal(
        [&](QDialog& d) {
            auto& period = dynamic_cast<PeriodDialog&>(d);
            EXPECT_EQ(period.windowTitle(), "Alegeti perioada");
            EXPECT_FALSE(period.transfersBox()->isVisible());
            EXPECT_EQ(period.fromEdit()->date(), QDate(2010, 1, 25));
            EXPECT_EQ(period.toEdit()->date(), QDate(2010, 1, 25));
            ASSERT_EQ(d.focusWidget(), period.fromEdit());
            // One step up puts the start after the end date of the 25th.
            pressKey(&d, Qt::Key_Up);  // 26.01.2010, after the end
            EXPECT_EQ(period.fromEdit()->date(), QDate(2010, 1, 26));
            pressKey(&d, Qt::Key_Return);
            ASSERT_EQ(d.focusWidget(), period.toEdit());
            // The refusal returns focus to the start date and leaves the dialog open.
            pressKey(&d, Qt::Key_Return);  // "Am ales"
            expectBalloonAt("Perioada incorecta!", period.fromEdit());
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(d.focusWidget(), period.fromEdit());
            // Back to the 25th, then Return moves to the end date and a second Return accepts.
            pressKey(&d, Qt::Key_Down);
            pressKey(&d, Qt::Key_Return);
            pressKey(&d, Qt::Key_Return);
            chosen = !d.isVisible();
        },
        [&] { clickMouse(form->findChild<QPushButton*>("ListaPlati")); });
    EXPECT_TRUE(chosen);
    ASSERT_EQ(opener->opened.size(), 1u);
    const auto c = test::readWorkbook(opener->opened[0])["cells"];
    EXPECT_EQ(c["D4"]["v"], "25.01.2010 - 25.01.2010");
    EXPECT_EQ(c["D8"]["v"], "DEPUNERE BANCA");
    EXPECT_EQ(c["E8"]["v"], 150);
    // The total covers rows 7 to 8, with the single manual payment on row 8.
    EXPECT_EQ(c["E9"]["v"], "=SUM(E7:E8)");
    form->close();
}

// Pictures of the register and its dialogs for looking at them: set RAROVE_SCREENSHOT_DIR
// to a folder. Without it the test is skipped.
TEST_F(CashRegisterWindowTest, Screenshots) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir dir(folder);
    ASSERT_TRUE(dir.mkpath("."));
    // Saves a widget's picture as name.png in the chosen folder.
    auto save = [&](QWidget& w, const char* name) {
        EXPECT_TRUE(w.grab().save(dir.filePath(QString::fromLatin1(name) + ".png")));
    };
    auto form = open({"ADMIN", "", app::Role::Admin, ""});
    save(*form, "tfregcasa");
    whileModal(
        [&](QDialog& d) {
            // Events are processed before grabbing so the dialog is laid out and painted.
            // Rejecting closes it without storing anything.
            QApplication::processEvents();
            save(d, "tfaddoper");
            d.reject();
        },
        [&] { clickMouse(form->findChild<QPushButton*>("Adauga")); });
    whileModal(
        [&](QDialog& d) {
            QApplication::processEvents();
            save(d, "tfalegeperioada");
            d.reject();
        },
        [&] { clickMouse(form->findChild<QPushButton*>("ListaPlati")); });
    form->close();
}

}  // namespace
