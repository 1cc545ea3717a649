// The fee and fine dialog driven by the keyboard from the household account's entry: Enter
// walks the fields, Enter in "Reducere" stores, two amounts are refused at "Reducere" and
// the dialog stays, Escape adds nothing. Set RAROVE_SCREENSHOT_DIR to a folder to also
// save pictures of the dialog and of the debit details.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "collect/collect_fixture.h"
#include "collect/debit_details.h"
#include "gui/app/balloon.h"
#include "gui/collect/debit_details_window.h"
#include "gui/collect/fee_dialog.h"
#include "gui_events.h"
#include "shell_support.h"

namespace {

using namespace rarove;
using test::pressKey;

class FeeFormsTest : public collect::test::PaymentFolderTest {
protected:
    void SetUp() override {
        PaymentFolderTest::SetUp();
        if (HasFatalFailure()) return;
        // Setting the IDDAT counter to 100 puts the fee this test stores at IDDAT 100, which the
        // later query reads directly, and it lets addedRows tell the test's own rows apart from
        // the fixture's.
        counters->set("Server", "IDDAT", "100");
        // Adds the claim group "Amenzi circulatie" of type 'T', which the dialog later shows as
        // its first and preselected claim.
        database->execute(
            "INSERT INTO CODCL (IDCOD, GRUPA, CODCLF, CODCLJ, TIP) "
            "VALUES (30, 'Amenzi circulatie', '', '', 'T')");
    }
    // The balloon is one shared instance, so a hint left showing by one test would still be
    // visible when the next test checks it.
    void TearDown() override { gui::BalloonHint::instance().hide(); }

    // Counts the Datorii rows from the seeded counter upward, so only rows added during the test
    // count. std::get throws if the database returns the count as another variant type.
    std::int64_t addedRows() {
        return std::get<std::int64_t>(
            database->query("SELECT COUNT(*) FROM Datorii WHERE IDDAT >= 100").rows.at(0).at(0));
    }
};

// Gives an empty name when nothing in the dialog has focus, so the focus assertions fail with a
// value instead of following a null pointer.
QString focusName(QDialog& d) {
    return d.focusWidget() ? d.focusWidget()->objectName() : QString();
}

// Processing events after Enter lets the focus move and any queued slots run before the caller
// checks where the focus went.
void enter(QDialog& d) {
    pressKey(&d, Qt::Key_Return);
    QApplication::processEvents();
}

void typeAtFocus(QDialog& d, const QString& text) {
    test::typeText(d.focusWidget(), text);
}

TEST_F(FeeFormsTest, WaterFeeTypedFromTheKeyboard) {
    const reg::Household h = collect::test::fixtureHousehold(*database);
    const bool added = test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Taxe / Amenzi");
            EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Adaugare Taxa / Amenda");
            auto* claim = d.findChild<QComboBox*>("Creanta");
            // ASSERT rather than EXPECT because the Key_Down below needs a second entry to move
            // to.
            ASSERT_EQ(claim->count(), 2);  // the account's mode: fines and the water fee
            EXPECT_EQ(claim->currentText(), "Amenzi circulatie");
            EXPECT_EQ(d.findChild<QDateEdit*>("DinData")->date(), QDate::currentDate());

            ASSERT_EQ(focusName(d), "DinData");
            enter(d);
            ASSERT_EQ(focusName(d), "Creanta");
            pressKey(&d, Qt::Key_Down);
            EXPECT_EQ(claim->currentText(), "Apa potabila");
            enter(d);
            ASSERT_EQ(focusName(d), "Numarul");
            typeAtFocus(d, "12");
            enter(d);
            ASSERT_EQ(focusName(d), "Explicatii");
            // The extra inner and outer spaces are deliberate. After storing, the field is
            // expected to read "Apa martie", collapsed and trimmed.
            typeAtFocus(d, "  Apa   martie ");
            enter(d);
            ASSERT_EQ(focusName(d), "SumaCurenta");
            typeAtFocus(d, "40");
            enter(d);
            ASSERT_EQ(focusName(d), "Restanta");
            typeAtFocus(d, "50");
            enter(d);
            ASSERT_EQ(focusName(d), "Reducere");

            // Two amounts: refused at "Reducere", the dialog stays open.
            enter(d);
            // With both "SumaCurenta" (40) and "Restanta" (50) filled, Enter in "Reducere" must
            // show this message instead of storing.
            auto& balloon = gui::BalloonHint::instance();
            EXPECT_TRUE(balloon.isVisible());
            EXPECT_EQ(balloon.text(), "Nu puteti avea mai mult de-o operatie simultan!");
            auto* reduction = d.findChild<QLineEdit*>("Reducere");
            // The balloon's tip point is global, so it is mapped into the field's own coordinates;
            // it must fall inside "Reducere" for the hint to point at the field it refuses.
            EXPECT_TRUE(reduction->rect().contains(reduction->mapFromGlobal(balloon.tip())));
            EXPECT_TRUE(d.isVisible());

            // Clearing "Restanta" with real keys leaves a single amount (40), so the next Enter in
            // "Reducere" stores.
            auto* arrears = d.findChild<QLineEdit*>("Restanta");
            arrears->setFocus();
            test::clearByKeys(arrears);
            reduction->setFocus();
            enter(d);  // Enter in "Reducere" stores
            EXPECT_EQ(d.findChild<QLineEdit*>("Explicatii")->text(), "Apa martie");
        },
        [&] { return gui::addFeeFromAccount(*database, *counters, h); });
    // addFeeFromAccount reports true only when the dialog stored a fee.
    EXPECT_TRUE(added);

    const auto rs = database->query(
        "SELECT GRUPA, NR, DOCJUS, SUMA, REST, REDUC FROM Datorii WHERE IDDAT = 100");
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(db::toText(rs.rows[0][0]), "Apa potabila");
    EXPECT_EQ(db::toText(rs.rows[0][1]), "12");
    EXPECT_EQ(db::toText(rs.rows[0][2]), "Apa martie");
    EXPECT_EQ(db::toText(rs.rows[0][3]), "40");
    // REST is 0 because "Restanta" was emptied before storing, and REDUC is 0 because "Reducere"
    // was never typed into.
    EXPECT_EQ(db::toText(rs.rows[0][4]), "0");
    EXPECT_EQ(db::toText(rs.rows[0][5]), "0");

    // Escape cancels: nothing more is added.
    const bool again =
        test::whileModal([&](QDialog& d) { pressKey(&d, Qt::Key_Escape); },
                         [&] { return gui::addFeeFromAccount(*database, *counters, h); });
    // Escape makes addFeeFromAccount return false, and the count still holds only the single fee
    // stored above.
    EXPECT_FALSE(again);
    EXPECT_EQ(addedRows(), 1);
}

// Shows the widget and processes events so it is laid out and painted before grab() copies it. It
// is hidden again afterwards, and a failed PNG write is recorded as a test failure.
void save(QWidget& w, const QDir& out, const char* name) {
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(out.filePath(QString::fromLatin1(name))));
    w.hide();
}

TEST_F(FeeFormsTest, Screenshots) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    // Without the variable the pictures have nowhere to go, so the test is skipped rather than
    // failed.
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    // mkpath(".") creates the chosen folder itself, with any missing parents.
    ASSERT_TRUE(out.mkpath("."));

    gui::FeeDialog fee(*database, *counters);
    // Opened in General mode and filled by setters instead of keys, because only the look of the
    // dialog is saved here.
    fee.open(collect::FeeClaimMode::General);
    fee.header()->setText("Adaugare Taxa / Amenda");
    fee.date()->setDate(QDate(2010, 3, 15));
    fee.claim()->setCurrentText("Apa potabila");
    fee.number()->setText("12");
    fee.explanation()->setText("Consum apa martie 2010");
    fee.current()->setText("40");
    save(fee, out, "fees_tftaxe.png");

    // Inserts a debit for household 1 with a quantity of 2.5 'mc', so the details window has a row
    // with a quantity and unit to show.
    database->execute(
        "INSERT INTO Datorii (IDDAT, IDGOS, DINDATA, GRUPA, DENUM, DOCJUS, NR, SUMA, REST, "
        "SUMA2, RESTINI, CANT, UM) VALUES (2, 1, '2010-03-15', 'Apa potabila', 'Apa potabila', "
        "'Consum apa martie 2010', 12, 40, 0, 40, 0, 2.5, 'mc')");
    gui::DebitDetailsWindow details;
    // The details are gathered for household 1 in 2010, the year of the row inserted above.
    details.load("POP ION - detalii debite",
                 collect::debitDetails(*database, 1, std::chrono::year{2010}));
    save(details, out, "fees_tfdetaliidebite.png");
}

}  // namespace
