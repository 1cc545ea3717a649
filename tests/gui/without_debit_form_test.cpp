// "Operatiuni fara debit" driven by the keyboard: a receipt for a person from outside the
// commune typed field by field, lines added with Enter, refusals shown as balloons at their
// fields, then the commit; a payment order through the entry function with its message;
// and a picture of the window when RAROVE_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <memory>

#include "collect/collect_fixture.h"
#include "gui/app/balloon.h"
#include "gui/collect/without_debit_window.h"
#include "gui_events.h"
#include "shell_support.h"

namespace {

using namespace rarove;
using gui::WithoutDebitWindow;
using test::MessageAnswerer;
using test::pressKey;

class WithoutDebitFormTest : public collect::test::PaymentFolderTest {
protected:
    void SetUp() override {
        // Cashier CASIER1: series AB, next receipt 57; "Paza" has code 36.02.50.
        PaymentFolderTest::SetUp();
        // Returning after a fatal failure in the base SetUp keeps the updates below from running
        // against a folder that was not prepared.
        if (HasFatalFailure()) return;
        // Gives "Apa potabila" the codes 33.02.01 and 33.02.02; the receipt test later expects
        // 33.02.01 in CODCLAS for a person of type F.
        database->execute(
            "UPDATE CODCL SET CODCLF = ?, CODCLJ = ? WHERE GRUPA = ?",
            {std::string("33.02.01"), std::string("33.02.02"), std::string("Apa potabila")});
        // Sets the SERVER/OP counter to 12, which the payment order test expects as the shown
        // number and then as "13" after the commit.
        counters->set("SERVER", "OP", "12");
    }
    // The balloon is one shared instance, so hiding it here keeps a balloon left by one test from
    // being read by balloon() in the next.
    void TearDown() override { gui::BalloonHint::instance().hide(); }

    // Looks a widget up by object name; when none is found it records a non-fatal failure that
    // carries the name and returns null.
    template <class T>
    static T* child(QWidget* in, const char* name) {
        auto* w = in->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Processing events after Return lets focus moves and balloons settle before the caller checks
    // them.
    static void enter(QWidget* window) {
        pressKey(window, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Gives an empty string when no widget has focus, so a comparison fails instead of
    // dereferencing null.
    static QString focused(QWidget* window) {
        return window->focusWidget() ? window->focusWidget()->objectName() : QString();
    }
    // Types into whatever widget has focus, so the tests follow the focus chain the form itself
    // sets up.
    static void typeAtFocus(QWidget* window, const QString& text) {
        test::typeText(window->focusWidget(), text);
    }
    // Gives the balloon's text only while it is visible; an empty string means no refusal is
    // showing.
    static QString balloon() {
        auto& b = gui::BalloonHint::instance();
        return b.isVisible() ? b.text() : QString();
    }
    // Reads the named columns of every Chitante row as text, ordered by GRUPA, so "Apa potabila"
    // comes before "Paza" in the expected tables.
    std::vector<std::vector<std::string>> written(const std::string& columns) {
        const auto rs = database->query("SELECT " + columns + " FROM Chitante ORDER BY GRUPA");
        std::vector<std::vector<std::string>> out;
        for (const auto& r : rs.rows) {
            out.emplace_back();
            for (const auto& v : r)
                out.back().push_back(db::toText(v));
        }
        return out;
    }
};

TEST_F(WithoutDebitFormTest, AReceiptTypedFromTheKeyboard) {
    // The date passed here is the one expected later in DATAI as 2010-04-02.
    WithoutDebitWindow form(*database, *counters, collect::test::cashier(), QDate(2010, 4, 2));
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "Operatiuni fara debit");
    EXPECT_EQ(child<QLabel>(&form, "Titlu")->text(), "Operatiuni fara debit");
    EXPECT_EQ(child<QLabel>(&form, "SeriaLabel")->text(), "Chitanta seria");
    EXPECT_EQ(child<QLabel>(&form, "Seria")->text(), "AB");
    EXPECT_EQ(child<QLabel>(&form, "Numar")->text(), "57");
    EXPECT_EQ(child<QLabel>(&form, "Total")->text(), "0");
    EXPECT_EQ(child<QComboBox>(&form, "Contul")->count(), 8);

    // Kind, date, then the person; typing the holder fills the payer.
    ASSERT_EQ(focused(&form), "TipOperatiune");
    // Each ASSERT on focus stops the test, because every later keystroke goes to the focused
    // widget.
    enter(&form);
    ASSERT_EQ(focused(&form), "DinData");
    enter(&form);
    ASSERT_EQ(focused(&form), "Titular");
    // Lower-case typing is expected back upper-case in both Titular and Platitor.
    typeAtFocus(&form, "popa vasile");
    EXPECT_EQ(child<QLineEdit>(&form, "Titular")->text(), "POPA VASILE");
    EXPECT_EQ(child<QLineEdit>(&form, "Platitor")->text(), "POPA VASILE");
    enter(&form);
    ASSERT_EQ(focused(&form), "Cnp");
    // The form takes this code without a balloon; it is refused only at "&Opereaza", further down.
    typeAtFocus(&form, "1800101221145");  // a wrong control digit
    enter(&form);
    ASSERT_EQ(focused(&form), "Fizica");
    enter(&form);
    ASSERT_EQ(focused(&form), "Adresa");
    typeAtFocus(&form, "str mare 3 brasov");
    enter(&form);
    ASSERT_EQ(focused(&form), "Platitor");
    enter(&form);
    ASSERT_EQ(focused(&form), "Contul");

    // A line: the claim kind completed from its first letters, details, the sum; Enter in
    // "SUMA" adds it and comes back to "Contul".
    typeAtFocus(&form, "Apa");
    // Enter after "Apa" is expected to complete the kind to "Apa potabila", as grid row 0 then
    // shows.
    enter(&form);
    ASSERT_EQ(focused(&form), "Detalii");
    typeAtFocus(&form, "apa aprilie");
    enter(&form);
    ASSERT_EQ(focused(&form), "Suma");
    // With Suma empty the line is refused and focus stays in "Suma".
    enter(&form);  // no sum yet
    EXPECT_EQ(balloon(), "Nu ati trecut suma!");
    EXPECT_EQ(focused(&form), "Suma");
    typeAtFocus(&form, "40");
    enter(&form);
    EXPECT_EQ(focused(&form), "Contul");
    EXPECT_EQ(child<QLabel>(&form, "Total")->text(), "40");

    // "Paza", then Enter through an empty "Detalii", gives the second line an empty DENUM.
    typeAtFocus(&form, "Paza");
    enter(&form);
    enter(&form);
    typeAtFocus(&form, "30");
    enter(&form);
    // 40 + 30 = 70.
    EXPECT_EQ(child<QLabel>(&form, "Total")->text(), "70");
    auto* grid = child<QTableWidget>(&form, "Grid");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "Apa potabila");
    EXPECT_EQ(grid->item(0, 1)->text(), "apa aprilie");
    EXPECT_EQ(grid->item(1, 2)->text(), "30");

    // The same claim kind again is refused at "Contul".
    typeAtFocus(&form, "Apa");
    // The repeated kind is refused only when the sum is entered; the grid keeps its two rows.
    enter(&form);
    enter(&form);
    typeAtFocus(&form, "5");
    enter(&form);
    EXPECT_EQ(balloon(), "Ati adaugat deja operatiunea pe chitanta!");
    EXPECT_EQ(focused(&form), "Contul");
    EXPECT_EQ(grid->rowCount(), 2);

    // "&Opereaza" finds the wrong code; mended, the document is written.
    auto* opereaza = child<QPushButton>(&form, "BOpereaza");
    // Focusing the button and pressing Return drives it from the keyboard rather than by click.
    opereaza->setFocus();
    enter(&form);
    // A refused commit leaves the form open and moves focus to the field at fault.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(balloon(), "C.N.P. incorect!");
    ASSERT_EQ(focused(&form), "Cnp");
    // Empties the field by key presses before the corrected code, which differs only in its last
    // digit.
    test::clearByKeys(form.focusWidget());
    typeAtFocus(&form, "1800101221144");
    opereaza->setFocus();
    enter(&form);
    // A successful commit hides the form, and committed() then holds the result.
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(form.committed());
    EXPECT_EQ(form.committed()->kind, collect::WithoutDebitKind::Incasare);

    // Both lines of the receipt carry the same IDCHIT, so one id serves both expected rows.
    const std::string id = std::to_string(form.committed()->IDCHIT);
    EXPECT_EQ(
        written("IDCHIT, IDGOS, IDANUL, SERIA, NR, DATAI, GRUPA, DENUM, CODCLAS, NUMEP, "
                "CNP, ADRESA, TIPF, PLATNUME, INCANUME, TOTAL, TIP"),
        (std::vector<std::vector<std::string>>{
            {id, "-1", "-1", "AB", "57", "2010-04-02", "Apa potabila", "apa aprilie", "33.02.01",
             "POPA VASILE", "1800101221144", "STR MARE 3 BRASOV", "F", "POPA VASILE", "CASIER1",
             "40", "C"},
            {id, "-1", "-1", "AB", "57", "2010-04-02", "Paza", "", "36.02.50", "POPA VASILE",
             "1800101221144", "STR MARE 3 BRASOV", "F", "POPA VASILE", "CASIER1", "30", "C"}}));
    // The cashier's receipt counter moves from 57 to 58 after the commit.
    EXPECT_EQ(counters->peek("CASIER1", "CHIT"), "58");
}

TEST_F(WithoutDebitFormTest, APaymentOrderThroughTheEntryFunction) {
    // Stays empty unless openWithoutDebit returns a result.
    std::optional<collect::WithoutDebitResult> result;
    // The first lambda works on the dialog d, which the second lambda opens through
    // openWithoutDebit.
    test::whileModal(
        [&](QDialog& d) {
            // Down on the kind chooses "PLATA": no series, the next payment order.
            pressKey(&d, Qt::Key_Down);
            // For "PLATA" the series is empty and the number, 12, comes from the SERVER/OP counter
            // set in SetUp.
            EXPECT_EQ(child<QLabel>(&d, "SeriaLabel")->text(), "O.P. seria");
            EXPECT_EQ(child<QLabel>(&d, "Seria")->text(), "");
            EXPECT_EQ(child<QLabel>(&d, "Numar")->text(), "12");

            // Delete with no lines in the grid is refused with a balloon.
            child<QPushButton>(&d, "BSterge")->click();
            EXPECT_EQ(balloon(), "Nu aveti ce sterge!");

            auto* contul = child<QComboBox>(&d, "Contul");
            auto* suma = child<QLineEdit>(&d, "Suma");
            // Each kind is set as edit text instead of being completed; Enter in "Suma" then adds
            // the line.
            for (const char* group : {"Paza", "Cumparare teren"}) {
                contul->setFocus();
                contul->setEditText(QString::fromLatin1(group));
                suma->setFocus();
                test::typeText(suma, "100");
                enter(&d);
            }
            auto* grid = child<QTableWidget>(&d, "Grid");
            ASSERT_EQ(grid->rowCount(), 2);
            // Deleting the selected row 0 removes "Paza", leaving "Cumparare teren" and a total of
            // 100.
            grid->setCurrentCell(0, 0);
            child<QPushButton>(&d, "BSterge")->click();
            ASSERT_EQ(grid->rowCount(), 1);
            EXPECT_EQ(grid->item(0, 0)->text(), "Cumparare teren");
            EXPECT_EQ(child<QLabel>(&d, "Total")->text(), "100");

            // A legal person without a fiscal code.
            child<QRadioButton>(&d, "Juridica")->setChecked(true);
            test::typeText(child<QLineEdit>(&d, "Titular"), "sc alfa srl");
            test::typeText(child<QLineEdit>(&d, "Adresa"), "str lunga 1");
            child<QPushButton>(&d, "BOpereaza")->click();
        },
        [&] {
            result = gui::openWithoutDebit(*database, *counters, collect::test::cashier(),
                                           QDate(2010, 4, 2));
        });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, collect::WithoutDebitKind::Plata);
    EXPECT_EQ(written("SERIA, NR, GRUPA, NUMEP, CNP, TIPF, CODCLAS, TOTAL, TIP"),
              (std::vector<std::vector<std::string>>{
                  {"", "12", "Cumparare teren", "SC ALFA SRL", "", "J", "39.02.01", "100", "O"}}));
    // The payment order takes its number from SERVER/OP, 12 to 13, while the receipt counter stays
    // at 57.
    EXPECT_EQ(counters->peek("SERVER", "OP"), "13");
    EXPECT_EQ(counters->peek("CASIER1", "CHIT"), "57");

    // Back in the account: a payment order is announced, not printed.
    MessageAnswerer answers;
    std::vector<std::int64_t> printed;
    // For Plata one message is shown and the print callback is not called.
    gui::announceWithoutDebit(*result, [&](std::int64_t id) { printed.push_back(id); });
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].title, "Ordin de plata");
    EXPECT_EQ(answers.shown[0].text, "Ordinul de plata a fost memorat!");
    EXPECT_TRUE(printed.empty());
    // A receipt result built by hand with IDCHIT 7 reaches the callback as 7 and adds no message.
    collect::WithoutDebitResult receipt{7, collect::WithoutDebitKind::Incasare, {}};
    gui::announceWithoutDebit(receipt, [&](std::int64_t id) { printed.push_back(id); });
    EXPECT_EQ(printed, std::vector<std::int64_t>{7});
    EXPECT_EQ(answers.shown.size(), 1u);
}

TEST_F(WithoutDebitFormTest, Screenshot) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    // The picture is made only when the variable names a folder; otherwise the test is skipped.
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    // mkpath(".") creates the folder and any missing parents; failing to do so stops the test.
    ASSERT_TRUE(out.mkpath("."));
    WithoutDebitWindow form(*database, *counters, collect::test::cashier(), QDate(2010, 4, 2));
    form.show();
    test::typeText(child<QLineEdit>(&form, "Titular"), "popa vasile");
    test::typeText(child<QLineEdit>(&form, "Cnp"), "1800101221144");
    test::typeText(child<QLineEdit>(&form, "Adresa"), "str mare 3, brasov");
    auto* contul = child<QComboBox>(&form, "Contul");
    auto* detalii = child<QLineEdit>(&form, "Detalii");
    auto* suma = child<QLineEdit>(&form, "Suma");
    // Fields are set directly and lines are added with a click on "BAdauga", bypassing the
    // keyboard chain.
    for (const auto& [group, details, sum] :
         {std::tuple{"Apa potabila", "apa aprilie", "40"}, std::tuple{"Paza", "", "30"}}) {
        contul->setEditText(QString::fromLatin1(group));
        detalii->setText(QString::fromLatin1(details));
        suma->setText(QString::fromLatin1(sum));
        child<QPushButton>(&form, "BAdauga")->click();
    }
    // Flushing events lets the added lines appear in the grid before it is grabbed.
    QApplication::processEvents();
    // grab renders the form into a pixmap; save returns false if the file cannot be written.
    EXPECT_TRUE(form.grab().save(out.filePath("collect_tffaradebit.png")));
}

}  // namespace
