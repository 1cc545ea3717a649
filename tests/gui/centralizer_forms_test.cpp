// The centralizers and the bordereaux driven from the keyboard: a button of the cash
// register reached with Tab, the period dialog, then "Borderouri" with the arrows and
// Enter; the opener receives each file. With RAROVE_SCREENSHOT_DIR set, the dialogs are
// saved there as pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app_state.h"
#include "app/file_opener.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "cash/bordereaux.h"
#include "cash/cash_register.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/progress_window.h"
#include "gui/cash/bordereau_select_dialog.h"
#include "gui/cash/cash_register_window.h"
#include "gui/cash/period_dialog.h"
#include "gui/cash/report_runner.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/recording_opener.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

namespace fs = std::filesystem;
using namespace rarove;
using namespace std::chrono;
using gui::BordereauSelectDialog;
using gui::CashRegisterWindow;
using gui::PeriodDialog;
using test::MessageAnswerer;
using test::pressKey;
using test::whileModal;

constexpr cash::Date kMar02{year{2010}, March, day{2}};

using rarove::test::RecordingOpener;

// Does nothing unless RAROVE_SCREENSHOT_DIR is set and non-empty, so ordinary runs write no
// pictures. mkpath(".") creates the folder and any missing parents. The ASSERT inside this void
// helper returns only from the helper, not from the calling test.
void screenshot(QWidget& w, const QString& name) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir dir(folder);
    ASSERT_TRUE(dir.mkpath("."));
    // grab() renders the widget as it now looks into a pixmap, which is saved as <name>.png in
    // that folder.
    EXPECT_TRUE(w.grab().save(dir.filePath(name + ".png")));
}

// Receipts of two cashiers in March 2010, one a transfer; three bordereaux.
class CentralizerFormsTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dir must come before state, which is built
    // from dir / "prog".
    test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    // The register is opened on kMar02. The period dialog takes this day as its default start,
    // which the first test checks.
    cash::RegisterChoice choice{kMar02, ""};
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    // Holds the recording opener for the fixture's lifetime, so every file the reports open can be
    // read back from opener->opened.
    app::ScopedFileOpener scopedOpener{opener};

    // Startup must report Ready, or the test stops with its error text. The database, counters and
    // output folder all come from its result and from state.
    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        // Tests expect report files in this folder, for example CentrZ0.xlsx.
        state.outputFolder = dir / "out";
        fs::create_directories(state.outputFolder);
        // Receipts of class PZF: CASIER1 50 on 1 March, CASIER2 30 on 2 March, and a 'V' row of 7
        // on 2 March with series ' - ', which is the transfer. All three together make 50 + 30 + 7
        // = 87.
        database->execute(
            "INSERT INTO Chitante (IDCHIT, SERIA, NR, DATAI, INCANUME, TIP, GRUPA, CODCLAS, "
            "TIPF, CURENT, TOTAL) VALUES "
            "(1, 'AB', 10, '2010-03-01', 'CASIER1', 'C', 'Paza', 'PZF', 'F', 50, 50),"
            "(2, 'AB', 11, '2010-03-02', 'CASIER2', 'C', 'Paza', 'PZF', 'F', 30, 30),"
            "(3, ' - ', 4, '2010-03-02', 'CASIER2', 'V', 'Paza', 'PZF', 'F', 7, 7)");
        // Two householders. ALBU ANA has id 2, whose Debit row becomes bordereau 4.
        database->execute(
            "INSERT INTO Gospodar (IDGOS, ROL, NUMEP) VALUES (1, '5', 'POPESCU ION'), "
            "(2, '7', 'ALBU ANA')");
        // Three Debit rows become the three bordereaux: number 3 (20), number 4 (Amenzi, 15) and
        // number 5 (-6). The select dialog lists the -6 row as BS with value 6.
        database->execute(
            "INSERT INTO Debit (IDDEB, IDGOS, NR, DINDATA, GRUPA, SUMAINI) VALUES "
            "(1, 1, 3, '2010-02-01', 'Paza', 20), (2, 2, 4, '2010-02-10', 'Amenzi', 15),"
            "(3, 1, 5, '2010-02-20', 'Paza', -6)");
    }
    // The balloon is a shared instance, so it is hidden here to keep a hint from one test out of
    // the next.
    void TearDown() override { gui::BalloonHint::instance().hide(); }

    // The user is stored in state before the window is built, because the window is constructed
    // from state. processEvents lets the modeless window finish showing before keys are sent.
    std::unique_ptr<CashRegisterWindow> openRegister(app::CurrentUser user) {
        state.user = std::move(user);
        auto form =
            std::make_unique<CashRegisterWindow>(state, settings, *database, *counters, choice);
        EXPECT_TRUE(form->openModeless());
        QApplication::processEvents();
        return form;
    }
};

// Tab from the grid until the focus is on the named button; false when it never gets there.
bool tabTo(QWidget& form, const QString& name) {
    // Focus is checked before each press, so this returns true at once if the button already has
    // focus. After 30 presses without a match it gives up.
    for (int i = 0; i < 30; ++i) {
        if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name)
            return true;
        pressKey(&form, Qt::Key_Tab);
    }
    return false;
}

TEST_F(CentralizerFormsTest, AButtonThePeriodAndTheTransfersBoxFromTheKeyboard) {
    // Admin user, so the full register with its centralizer buttons is available.
    auto form = openRegister({"ADMIN", "", app::Role::Admin, ""});
    form->activateWindow();
    // Tabbing starts from the grid, as tabTo expects.
    form->grid()->setFocus();
    ASSERT_TRUE(tabTo(*form, "CentrNumar"));

    // The dialog handler sets this flag; without it, a dialog that never opened would silently
    // skip every check inside the handler.
    bool periodSeen = false;
    // The first lambda runs against the modal dialog once it is up. The second lambda opens it:
    // Space presses the button that tabTo focused.
    whileModal(
        [&](QDialog& d) {
            auto& period = dynamic_cast<PeriodDialog&>(d);
            periodSeen = true;
            EXPECT_EQ(period.objectName(), "TFAlegePerioada");
            EXPECT_TRUE(period.transfersBox()->isVisible());
            EXPECT_FALSE(period.transfersBox()->isChecked());
            EXPECT_EQ(period.fromEdit()->date(), QDate(2010, 3, 2));  // the day it started
            screenshot(period, "tfalegeperioada");
            // Starting on 1 March brings in CASIER1's 50. Checking the box with Space adds the
            // transfer of 7, giving 87.
            period.fromEdit()->setDate(QDate(2010, 3, 1));
            period.transfersBox()->setFocus();
            pressKey(&period, Qt::Key_Space);
            EXPECT_TRUE(period.transfersBox()->isChecked());
            period.toEdit()->setFocus();
            // Return with focus on the end-date edit accepts the dialog.
            pressKey(&period, Qt::Key_Return);  // "Am ales"
        },
        [&] { pressKey(form.get(), Qt::Key_Space); });
    EXPECT_TRUE(periodSeen);
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0], state.outputFolder / "CentrZ0.xlsx");
    const auto book = test::readWorkbook(opener->opened[0]);
    ASSERT_FALSE(book.is_null());
    // PZF: 50 + 30 and the transfer of 7, on the row after the headings and three documents.
    EXPECT_EQ(book["cells"]["E12"]["v"], 87);
    EXPECT_EQ(book["cells"]["D5"]["v"], "CENTRALIZATOR DE INCASARI SI PLATI PE NUMAR DE CONT");
    // The progress window must be hidden once the report has been built and handed to the opener.
    EXPECT_FALSE(gui::ProgressWindow::instance().isVisible());

    // "Conturi - Incasatori total": no transfers box, both dates on the register's day.
    form->dayEdit()->setDate(QDate(2010, 3, 1));
    // The register day was moved to 1 March first, so the dialog's default dates follow the
    // register's day rather than kMar02.
    whileModal(
        [&](QDialog& d) {
            auto& period = dynamic_cast<PeriodDialog&>(d);
            EXPECT_FALSE(period.transfersBox()->isVisible());
            EXPECT_EQ(period.fromEdit()->date(), QDate(2010, 3, 1));
            EXPECT_EQ(period.toEdit()->date(), QDate(2010, 3, 1));
            period.reject();  // "Renunt": nothing is built
        },
        [&] { form->findChild<QPushButton*>("CentrIncasatori")->click(); });
    // Still one file: the rejected dialog built and opened nothing.
    EXPECT_EQ(opener->opened.size(), 1u);
}

TEST_F(CentralizerFormsTest, ACashierNamingNobodyElseGetsHisOwnReceiptsList) {
    // A Casier-role user, who gets only his own receipts.
    auto form = openRegister({"CASIER2", "", app::Role::Casier, ""});
    whileModal(
        [&](QDialog& d) {
            auto& period = dynamic_cast<PeriodDialog&>(d);
            period.fromEdit()->setDate(QDate(2010, 3, 1));
            period.toEdit()->setDate(QDate(2010, 3, 31));
            // Clicking the choose button accepts, the same as Return in the first test.
            period.chooseButton()->click();
        },
        [&] { form->findChild<QPushButton*>("CentrIncasator")->click(); });
    ASSERT_EQ(opener->opened.size(), 1u);
    const auto book = test::readWorkbook(opener->opened[0]);
    ASSERT_FALSE(book.is_null());
    // CASIER2's name appears in the heading cell and in the single data row 8. No row 9 exists.
    EXPECT_EQ(book["cells"]["B2"]["v"], "CASIER2");
    EXPECT_EQ(book["cells"]["E8"]["v"], "CASIER2");
    EXPECT_FALSE(book["cells"].contains("A9"));  // CASIER1's receipt is not his
}

TEST_F(CentralizerFormsTest, BordereauChosenWithTheArrowsAndEnter) {
    // select() shows this dialog modally and returns whether a bordereau was chosen; choice() then
    // gives the key.
    BordereauSelectDialog select(*database);
    bool seen = false;
    const bool chosen = whileModal(
        [&](QDialog& d) {
            auto& s = dynamic_cast<BordereauSelectDialog&>(d);
            seen = true;
            EXPECT_EQ(s.objectName(), "TBordSelect");
            EXPECT_EQ(s.windowTitle(), "Borderouri");
            EXPECT_EQ(s.statusLabel()->text(),
                      "ESC - Iesire;   Click pe capul de coloana pentru ordonare");
            auto* model = s.grid()->model();
            // One row per Debit row inserted in SetUp.
            ASSERT_EQ(model->rowCount(), 3);
            EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Nr.");
            EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Valoare");
            // BD 3, BD 4, BS 5; the last line is selected.
            EXPECT_EQ(s.grid()->currentIndex().row(), 2);
            EXPECT_EQ(model->index(2, 0).data().toString(), "BS");
            // BS 5 shows the absolute value 6 of its -6 sum.
            EXPECT_EQ(model->index(2, 3).data().toString(), "6");
            EXPECT_EQ(model->index(2, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter,
                      Qt::AlignHCenter);
            // A click on "Valoare" orders by value: 6, 15, 20.
            s.grid()->horizontalHeader()->sectionClicked(3);
            EXPECT_EQ(model->index(0, 3).data().toString(), "6");
            EXPECT_EQ(model->index(2, 3).data().toString(), "20");
            EXPECT_EQ(s.grid()->currentIndex().row(), 2);
            screenshot(s, "tbordselect");
            s.grid()->setFocus();
            pressKey(&s, Qt::Key_Up);  // BD 4 / 10.02.2010, 15
            pressKey(&s, Qt::Key_Return);
        },
        [&] { return select.select(); });
    EXPECT_TRUE(seen);
    ASSERT_TRUE(chosen);
    // Kind Debits, number 4, dated 10 February 2010, which is the DINDATA of the second Debit row.
    const cash::BordereauKey expected{cash::BordereauKind::Debits, 4,
                                      cash::Date{year{2010}, February, day{10}}};
    EXPECT_EQ(select.choice(), expected);

    // With a null parent the workbook is still written and handed to the opener. The returned path
    // must be the only file opened.
    const auto file = gui::makeBordereau(nullptr, state, settings, *database, select.choice());
    ASSERT_EQ(opener->opened, std::vector<fs::path>{file});
    const auto book = test::readWorkbook(file);
    ASSERT_FALSE(book.is_null());
    EXPECT_EQ(book["cells"]["B4"]["v"], "Nr.4 din 10.02.2010");
    EXPECT_EQ(book["cells"]["B8"]["v"], "ALBU ANA");
    EXPECT_EQ(book["cells"]["C7"]["v"], "Amenzi");
    EXPECT_EQ(book["cells"]["C8"]["v"], 15);
}

TEST_F(CentralizerFormsTest, NothingToChooseAndNoBordereauEntered) {
    // With every Debit row deleted, the select list is empty.
    database->execute("DELETE FROM Debit");
    BordereauSelectDialog select(*database);
    // openModeless succeeds even with no rows.
    ASSERT_TRUE(select.openModeless());  // an empty list opens
    select.grid()->setFocus();
    // Return on an empty grid shows the balloon and leaves the dialog open.
    pressKey(&select, Qt::Key_Return);
    auto& balloon = gui::BalloonHint::instance();
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_EQ(balloon.text(), "Nu aveti ce alege!");
    EXPECT_TRUE(select.isVisible());
    select.reject();

    // With only a row numbered 0, select() reports that no bordereau has been entered and returns
    // false without leaving the dialog visible.
    database->execute(
        "INSERT INTO Debit (IDDEB, IDGOS, NR, DINDATA, GRUPA, SUMAINI) VALUES "
        "(9, 1, 0, '2010-01-01', 'Amenzi', 12)");
    // Records every message box shown while it lives, in order. The test reads title and text from
    // shown[n].
    MessageAnswerer answerer;
    EXPECT_FALSE(select.select());
    ASSERT_EQ(answerer.shown.size(), 1u);
    EXPECT_EQ(answerer.shown[0].title, "Alegere Borderou");
    EXPECT_EQ(answerer.shown[0].text, "Nu aveti nici un Borderou introdus!");
    EXPECT_FALSE(select.isVisible());

    // A report that cannot be saved shows the engine's error and opens nothing.
    std::ofstream(dir / "blocat") << "x";  // a file where the output folder should be
    state.outputFolder = dir / "blocat";
    // An unwritable output folder makes the centralizer return an empty path. It also shows the
    // write error, opens nothing and still hides the progress window.
    const auto file =
        gui::makeBordereauCentralizer(nullptr, state, settings, *database,
                                      {year{2010}, March, day{1}}, {year{2010}, March, day{31}});
    EXPECT_TRUE(file.empty());
    ASSERT_EQ(answerer.shown.size(), 2u);
    // On failure the whole message is streamed so the actual text can be seen.
    EXPECT_TRUE(answerer.shown[1].text.contains("Nu pot scrie fisierul"))
        << answerer.shown[1].text.toStdString();
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_FALSE(gui::ProgressWindow::instance().isVisible());
}

}  // namespace
