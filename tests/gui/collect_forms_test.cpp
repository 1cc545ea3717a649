// The cashier's screen driven by the keyboard: one taxpayer served from choosing the
// household to the receipt rows in Chitante.dbf, the amounts typed going through the
// account's caps, a refused confirmation that stays open, and a commit refused over
// balances changed meanwhile.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <memory>

#include "collect/collect_fixture.h"
#include "gui/app/balloon.h"
#include "gui/collect/account_grid.h"
#include "gui/collect/cashier_window.h"
#include "gui/collect/debit_details_window.h"
#include "gui/collect/fee_dialog.h"
#include "gui/collect/posting_confirmation_dialog.h"
#include "gui/collect/receipt_history_window.h"
#include "gui/widgets/vehicle_details_window.h"
#include "gui_events.h"
#include "screen_fit.h"
#include "shell_support.h"

namespace {

using namespace rarove;
using collect::Grid;
using gui::AccountGridView;
using gui::CashierWindow;
using test::MessageAnswerer;
using test::pressKey;

// Fixture on top of PaymentFolderTest, whose database, counters, state and settings it uses. It
// adds a second household and opens the cashier window on the resulting data before each test.
class CollectFormsTest : public collect::test::PaymentFolderTest {
protected:
    // Kept behind a pointer so TearDown can reject and destroy the window itself. It stays null
    // when SetUp returns early, and TearDown checks for that.
    std::unique_ptr<CashierWindow> form;
    // Receipt ids handed to the printer hook, in call order. Tests compare them with the IDCHIT
    // written to Chitante.
    std::vector<std::int64_t> printed;

    void SetUp() override {
        // POP ION of DEAL, roll 7, owes the building tax, a guard fee and a purchase debit;
        // ALBU ANA of the same village owes nothing and comes first by name.
        PaymentFolderTest::SetUp();
        // A fatal failure in the base SetUp means there is no usable database, so nothing further
        // is built.
        if (HasFatalFailure()) return;
        // ALBU ANA owes nothing and sorts before POP ION by name, so she is the household a fresh
        // prepare() chooses (id 2).
        database->execute(
            "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX) VALUES "
            "(2, 'DEAL', '3', 'ALBU ANA', '2800101221144', 'Str. 2', 'FIZICA', 'NU')");
        // The window is built from `state` on the next line, so the village and the user are set
        // first.
        state.villages = {"DEAL"};
        state.user = collect::test::cashier();

        // The window works on the fixture's database and counters, so its writes are what the
        // tests query afterwards.
        form = std::make_unique<CashierWindow>(state, settings, *database, *counters);
        // Printing is replaced by recording the id, so a test can check which receipt would have
        // been printed.
        form->setReceiptPrinter([this](std::int64_t id) { printed.push_back(id); });
        // Fills the choosers from the database. Tests that insert households call it again so the
        // new rows are seen.
        form->prepare();
        form->show();
        // Lets showing, layout and the first focus settle before any key is sent.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The balloon is a single shared instance that outlives the window. It is hidden so a
        // later test's visibility check starts from hidden.
        gui::BalloonHint::instance().hide();
        if (form) form->reject();
        form.reset();
    }

    // Looks a child up by object name. EXPECT rather than ASSERT is used because ASSERT_* cannot
    // sit in a function that returns a value.
    template <class T>
    T* child(QWidget* in, const char* name) {
        auto* w = in->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString label(const char* name) { return child<QLabel>(form.get(), name)->text(); }

    // Chooses POP ION by typing the first letter of his name in the name chooser and Enter,
    // then sets the calculation date to 31 March 2010.
    void choosePopIon() {
        auto* name = child<QComboBox>(form.get(), "NumeCombo");
        name->setFocus();
        // Typing "P" narrows the name chooser to POP ION, and Enter then takes him.
        test::typeText(name, "P");
        pressKey(form.get(), Qt::Key_Return);
        // The offscreen platform makes the name list an active window of its own.
        form->activateWindow();
        QApplication::processEvents();
        // The name chooser shows the name, two spaces, "rol:" and the roll. Choosing by name also
        // sets the roll chooser.
        ASSERT_EQ(name->currentText(), "POP ION  rol: 7");
        ASSERT_EQ(child<QComboBox>(form.get(), "RolCombo")->currentText(), "7");
        child<QDateEdit>(form.get(), "DataCalc")->setDate(QDate(2010, 3, 31));
        // Checks that the choice reached the form's household and not only the combo text.
        ASSERT_TRUE(form->household());
        ASSERT_EQ(form->household()->id, 1);
    }

    // Types `text` where the focus is, key by key, as the keyboard would.
    void typeAtFocus(QWidget* window, const QString& text) {
        for (const QChar c : text) {
            // Focus is read again for every key, and the window gets the key when nothing has
            // focus.
            QWidget* target = window->focusWidget() ? window->focusWidget() : window;
            // Only digits and '-' are mapped. A digit's key code is Qt::Key_0 plus its offset from
            // '0', so '7' gives Qt::Key_0 + 7 = Qt::Key_7, which matches Qt's ASCII-based codes.
            const int key = c == QLatin1Char('-') ? Qt::Key_Minus : Qt::Key_0 + (c.unicode() - '0');
            // The event also carries the character as text, since editors insert what the text
            // says.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
    void enter(QWidget* window) {
        pressKey(window, Qt::Key_Return);
        QApplication::processEvents();  // the grid stores an entry once the key is handled
    }

    std::string value(const std::string& sql) {
        // Returns the first column of the first row, or "<no row>", which cannot be mistaken for a
        // count or an amount.
        const auto rs = database->query(sql);
        return rs.empty() ? "<no row>" : db::toText(rs.rows[0][0]);
    }
};

TEST_F(CollectFormsTest, ServesOneTaxpayerFromTheKeyboard) {
    EXPECT_EQ(form->windowTitle(), "Operatiuni");
    choosePopIon();
    const auto& account = *form->account();
    // 1929 is the building tax due at the chosen date. After the 1000 paid below, the recomputed
    // balance is 1929 - 1000 = 929.
    ASSERT_EQ(account.taxes.at(0).DEPLATA, 1929);
    EXPECT_EQ(label("TotalDatorie"), QString::number(account.totalDue()));
    // Nothing has been entered yet, so the collected total starts at zero.
    EXPECT_EQ(label("ValoareaIncasata"), "0");

    // From the date, Enter leads into " IMPOZITE" on "ACHITA" of its first row.
    child<QDateEdit>(form.get(), "DataCalc")->setFocus();
    // Enter on the date moves focus into the tax grid, at the column that takes the amount.
    enter(form.get());
    auto* taxes = form->grid(Grid::Taxes);
    ASSERT_EQ(form->focusWidget(), taxes);
    EXPECT_EQ(taxes->currentIndex().row(), 0);
    EXPECT_EQ(taxes->currentIndex().column(), taxes->accountModel()->enteredColumn());

    // The four keys 1,0,0,0 go to the grid's cell editor, and Enter stores them.
    typeAtFocus(form.get(), "1000");
    enter(form.get());
    // The stored amount reaches the account, the collected label, and moves the cursor down a row.
    EXPECT_EQ(form->account()->taxes[0].ACHITAT, 1000);
    EXPECT_EQ(label("ValoareaIncasata"), "1000");
    EXPECT_EQ(taxes->currentIndex().row(), 1);  // moved on to the next row

    // Enter on through the last rows of the three grids reaches "&OPEREAZA".
    for (int i = 0; i < 3 && form->focusWidget()->objectName() != "BOpereaza"; ++i)
        enter(form.get());
    ASSERT_EQ(form->focusWidget()->objectName(), "BOpereaza");

    // Records any message box shown while it lives. The successful path below must show none.
    MessageAnswerer answers;
    // whileModal runs the first lambda on the dialog while it is modal. The second lambda opens
    // the dialog, here by Enter on "&OPEREAZA".
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Operare");
            auto* kind = child<QComboBox>(&d, "Kind");
            EXPECT_EQ(kind->currentText(), "CHITANTA");
            // The kind chooser holds exactly two kinds, so one Down and one Up move between them.
            EXPECT_EQ(kind->count(), 2);
            auto* nr = child<QLineEdit>(&d, "Nr");
            // The receipt number 57 comes from the CASIER1/CHIT counter. It is read-only for a
            // CHITANTA and becomes 58 after the commit.
            EXPECT_EQ(nr->text(), "57");
            EXPECT_TRUE(nr->isReadOnly());
            EXPECT_EQ(child<QLineEdit>(&d, "Seria")->text(), "AB");
            auto* payer = child<QLineEdit>(&d, "Platitor");
            EXPECT_EQ(payer->text(), "POP ION");
            EXPECT_EQ(child<QLabel>(&d, "Total")->text(), "1000");
            ASSERT_EQ(d.focusWidget(), kind);

            // "VIRAMENT" opens the number; "CHITANTA" again puts back the stored one.
            pressKey(&d, Qt::Key_Down);
            EXPECT_EQ(kind->currentText(), "VIRAMENT");
            EXPECT_FALSE(nr->isReadOnly());
            nr->setText("9");
            pressKey(&d, Qt::Key_Up);
            EXPECT_TRUE(nr->isReadOnly());
            // Going back to CHITANTA drops the typed 9 and restores 57.
            EXPECT_EQ(nr->text(), "57");

            // Enter moves to the payer; emptied, the confirmation is refused at it.
            enter(&d);
            ASSERT_EQ(d.focusWidget(), payer);
            // Emptied by keystrokes so the editor's own key handling runs, as it would for a user.
            test::clearByKeys(payer);
            enter(&d);  // to the date
            enter(&d);  // to "&OPEREAZA"
            ASSERT_EQ(d.focusWidget()->objectName(), "BOpereaza");
            // With the payer empty the dialog stays open, a balloon gives the reason, and focus
            // returns to the payer.
            enter(&d);
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(gui::BalloonHint::instance().isVisible());
            EXPECT_EQ(gui::BalloonHint::instance().text(), "Nu ati scris Platitorul!");
            EXPECT_EQ(d.focusWidget(), payer);

            test::typeText(payer, "  ion   pop ");
            // Letters are upper-cased as they are typed, but the spaces stay until storing. The
            // stored PLATNUME is "ION POP", trimmed and collapsed.
            EXPECT_EQ(payer->text(), "  ION   POP ");
            // Three presses: payer to date, date to "&OPEREAZA", then the commit itself.
            enter(&d);
            enter(&d);
            enter(&d);
        },
        [&] { enter(form.get()); });
    EXPECT_TRUE(answers.shown.empty());

    // IDCHIT is assigned at commit, so it is read back and compared with itself and with the
    // printed id.
    const auto rs = database->query(
        "SELECT SERIA, NR, GRUPA, PLATNUME, INCANUME, TOTAL, TIP, IDGOS, IDCHIT FROM Chitante");
    ASSERT_EQ(rs.rows.size(), 1u);
    std::vector<std::string> row;
    for (const auto& v : rs.rows[0])
        row.push_back(db::toText(v));
    // INCANUME is the cashier's user, TIP "C" marks a receipt, and GRUPA is the group of the tax
    // paid.
    EXPECT_EQ(row, (std::vector<std::string>{"AB", "57", "Impozit pe cladiri", "ION POP", "CASIER1",
                                             "1000", "C", "1", row[8]}));
    // The counter moved on by one, to the number the next receipt will take.
    EXPECT_EQ(counters->peek("CASIER1", "CHIT"), "58");
    EXPECT_EQ(printed, (std::vector<std::int64_t>{std::stoll(row[8])}));
    // The account was computed again on the new balances.
    EXPECT_EQ(form->account()->taxes[0].DEPLATA, 929);
    EXPECT_EQ(label("ValoareaIncasata"), "0");
}

TEST_F(CollectFormsTest, FitsASmallScreen) {
    // Hiding and showing again runs whatever the window does on show a second time before the size
    // check.
    form->hide();
    form->show();
    QApplication::processEvents();
    test::expectFitsScreen(form.get());
}

TEST_F(CollectFormsTest, RollAndNameChoosersFindWhatIsTyped) {
    // All three rolls start with "1". Their text order would be 10, 102, 11, which tells it apart
    // from numeric order.
    database->execute(
        "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX) VALUES "
        "(3, 'DEAL', '102', 'POPESCU MARIN', '', 'Str. 3', 'FIZICA', 'NU'), "
        "(4, 'DEAL', '10', 'POPESCU MIHAI', '', 'Str. 4', 'FIZICA', 'NU'), "
        "(5, 'DEAL', '11', 'POPESCU ANA', '', 'Str. 5', 'FIZICA', 'NU')");
    // Reloaded so the choosers hold the new households.
    form->prepare();
    ASSERT_EQ(form->household()->id, 2);  // ALBU ANA, first by name
    // Reads the completer's completion model, which is what the popup offers at that moment.
    auto listed = [](QComboBox* box) {
        QStringList rows;
        auto* model = box->completer()->completionModel();
        for (int r = 0; r < model->rowCount(); ++r)
            rows << model->index(r, 0).data().toString();
        return rows;
    };

    // The roll box lists the rolls starting with what is typed, as numbers; the text stays as
    // typed and Enter takes exactly the roll typed.
    auto* rol = child<QComboBox>(form.get(), "RolCombo");
    rol->setFocus();
    test::typeText(rol, "1");
    EXPECT_EQ(rol->currentText(), "1");
    EXPECT_TRUE(rol->completer()->popup()->isVisible());
    // Ordered as numbers, 10, 11, 102, and not as text.
    EXPECT_EQ(listed(rol), (QStringList{"10", "11", "102"}));
    test::typeText(rol, "0");
    // After "1" then "0" the text is exactly "10", and 11 drops out of the list.
    EXPECT_EQ(rol->currentText(), "10");
    EXPECT_EQ(listed(rol), (QStringList{"10", "102"}));
    EXPECT_EQ(form->household()->id, 2);  // nothing chosen while typing
    // Enter takes the roll typed exactly, 10 (POPESCU MIHAI, id 4), not 102, which also starts
    // with it.
    pressKey(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->household()->id, 4);
    EXPECT_EQ(rol->currentText(), "10");
    EXPECT_EQ(child<QComboBox>(form.get(), "NumeCombo")->currentText(), "POPESCU MIHAI  rol: 10");

    // A roll that does not exist brings back the roll chosen.
    rol->setFocus();
    test::clearByKeys(rol);
    test::typeText(rol, "99");
    // Roll 99 does not exist, so Enter keeps household 4 and puts its roll back in the box.
    pressKey(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->household()->id, 4);
    EXPECT_EQ(rol->currentText(), "10");

    // A name with a space narrows the list; Enter takes its first household.
    auto* name = child<QComboBox>(form.get(), "NumeCombo");
    name->setFocus();
    test::clearByKeys(name);
    // Typed in lower case and kept as typed, while the list matches regardless of case. The two
    // "POPESCU M" households are listed by name, MARIN before MIHAI.
    test::typeText(name, "popescu m");
    EXPECT_EQ(name->currentText(), "popescu m");
    EXPECT_EQ(listed(name), (QStringList{"POPESCU MARIN  rol: 102", "POPESCU MIHAI  rol: 10"}));
    // Enter takes the first listed, MARIN (id 3), and the roll chooser follows with 102.
    pressKey(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->household()->id, 3);
    EXPECT_EQ(name->currentText(), "POPESCU MARIN  rol: 102");
    EXPECT_EQ(rol->currentText(), "102");
}

TEST_F(CollectFormsTest, ASeparatorInAchitaIsRefusedAndTheCellKeepsItsAmount) {
    choosePopIon();
    auto* taxes = form->grid(Grid::Taxes);
    taxes->setFocus();
    // A stored 300 is put in first, so the test can show that refused input leaves it unchanged.
    typeAtFocus(form.get(), "300");
    enter(form.get());
    ASSERT_EQ(form->account()->taxes[0].ACHITAT, 300);
    // Enter moved the cursor down a row, so it is set back on row 0's amount column.
    taxes->setCurrentIndex(taxes->model()->index(0, taxes->accountModel()->enteredColumn()));

    // "1,5" then Enter: the comma is refused at once, the 5 that follows goes with it.
    for (const QString& separator : {QStringLiteral(","), QStringLiteral(".")}) {
        SCOPED_TRACE(separator.toStdString());
        taxes->setFocus();
        for (const QString& typed : {QStringLiteral("1"), separator, QStringLiteral("5")}) {
            QWidget* target = form->focusWidget();
            // Only the text is set, with an unknown key code, so the grid must judge the character
            // by its text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(target, &press);
            // Events are processed after each key so the balloon can appear between keys.
            QApplication::processEvents();
        }
        EXPECT_TRUE(gui::BalloonHint::instance().isVisible());
        EXPECT_EQ(gui::BalloonHint::instance().text(),
                  "Sumele se introduc in lei, fara subdiviziuni!");
        enter(form.get());
        // Still 300 after Enter, so neither the 1 before the separator nor the 5 after it was
        // stored.
        EXPECT_EQ(form->account()->taxes[0].ACHITAT, 300);
        EXPECT_EQ(label("ValoareaIncasata"), "300");
        // The cursor and the balloon are reset so the second separator starts the same way as the
        // first.
        taxes->setCurrentIndex(taxes->model()->index(0, taxes->accountModel()->enteredColumn()));
        gui::BalloonHint::instance().hide();
    }
}

TEST_F(CollectFormsTest, TypedAndDoubleClickedAmountsGoThroughTheAccount) {
    choosePopIon();
    struct Case {
        Grid grid;
        const char* typed;  // nothing: a double-click
        std::int64_t stored;
    };
    const Case cases[] = {
        {Grid::Fees, "500", 30},       // a fee is capped at what it owes
        {Grid::Taxes, nullptr, 1929},  // a double-click sets the full amount
        {Grid::Taxes, nullptr, 0},     // and again takes it back
        {Grid::Debits, "2000", 2000},  // a surplus on a debit stays (it goes on account)
        {Grid::Taxes, "-500", 1929},   // a negative amount below "Total de plata" becomes it
        {Grid::Fees, "-10", -10},      // a negative amount within what the fee owes stays
    };
    // The cases run in order on one account, so each starts from what the previous one left. The
    // second double-click undoes the first: 1929 then 0.
    for (const auto& c : cases) {
        AccountGridView* g = form->grid(c.grid);
        g->setFocus();
        // Row 0 of the grid under test, at its amount column.
        g->setCurrentIndex(g->accountModel()->index(0, g->accountModel()->enteredColumn()));
        if (c.typed) {
            typeAtFocus(form.get(), c.typed);
            enter(form.get());
        } else {
            // Press, release, double-click, release: as the mouse delivers them.
            const QPoint at = g->visualRect(g->currentIndex()).center();
            const QPoint global = g->viewport()->mapToGlobal(at);
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                // A release reports no button held, while press and double-click report the left
                // button.
                const auto buttons =
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
                QMouseEvent e(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
                QApplication::sendEvent(g->viewport(), &e);
            }
        }
        const auto& a = *form->account();
        // Reads row 0's ACHITAT from the part of the account that matches the grid.
        const std::int64_t stored = c.grid == Grid::Taxes  ? a.taxes[0].ACHITAT
                                    : c.grid == Grid::Fees ? a.fees[0].ACHITAT
                                                           : a.debits[0].ACHITAT;
        EXPECT_EQ(stored, c.stored) << (c.typed ? c.typed : "double-click");
        // After every case the collected label equals the account's totalEntered().
        EXPECT_EQ(label("ValoareaIncasata"), QString::number(a.totalEntered()));
    }
    // Another household discards the typed amounts.
    child<QComboBox>(form.get(), "RolCombo")->setCurrentIndex(0);
    EXPECT_EQ(form->household()->name, "ALBU ANA");
    EXPECT_EQ(child<QComboBox>(form.get(), "NumeCombo")->currentText(), "ALBU ANA  rol: 3");
    EXPECT_EQ(label("ValoareaIncasata"), "0");
    EXPECT_FALSE(form->grid(Grid::Taxes)->isEnabled());  // nothing owed: empty grids
}

TEST_F(CollectFormsTest, BalancesChangedMeanwhileAreRecalculatedAndNothingIsWritten) {
    choosePopIon();
    form->grid(Grid::Fees)->setFocus();
    // 30 is the fee's full amount due, the cap the fee case above stops at.
    typeAtFocus(form.get(), "30");
    enter(form.get());
    MessageAnswerer answers;
    test::whileModal(
        [&](QDialog& d) {
            // Another workstation takes part of the fee meanwhile.
            database->execute("UPDATE Datorii SET SUMA = 20 WHERE IDDAT = 1");
            child<QPushButton>(&d, "BOpereaza")->setFocus();
            enter(&d);
            // The commit is refused and the confirmation dialog closes.
            EXPECT_FALSE(d.isVisible());
        },
        [&] { child<QPushButton>(form.get(), "BOpereaza")->click(); });
    // One message, titled "Operare" with kStaleAccount's text, no receipt and no print. The
    // account is recomputed (fee due 20) and the entered amounts are cleared.
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].title, "Operare");
    EXPECT_EQ(answers.shown[0].text.toStdString(), collect::kStaleAccount);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Chitante"), "0");
    EXPECT_EQ(form->account()->fees.at(0).DEPLATA, 20);
    EXPECT_EQ(label("ValoareaIncasata"), "0");
    EXPECT_TRUE(printed.empty());
}

TEST_F(CollectFormsTest, LineDetailsMoveAnAmountBetweenPartsAndKeepTheTotal) {
    choosePopIon();
    form->grid(Grid::Taxes)->setFocus();
    // 1000 on the building tax, which the details window then splits among parts.
    typeAtFocus(form.get(), "1000");
    enter(form.get());
    MessageAnswerer answers;
    test::whileModal(
        [&](QDialog& d) {
            auto* grid = child<QWidget>(&d, "Grid");
            grid->setFocus();
            // Enter on the grid opens the details of the line under the cursor.
            test::whileModal(
                [&](QDialog& w) {
                    EXPECT_EQ(w.windowTitle(), "Detalii / Modificari");
                    auto* save = child<QPushButton>(&w, "BMemoreaza");
                    // "BMemoreaza" stays disabled until a field changes.
                    EXPECT_FALSE(save->isEnabled());
                    auto* curent = child<QLineEdit>(&w, "CURENT");
                    // CURENT holds 871 of the 1000. Typing 881 makes 1000 - 871 + 881 = 1010, 10
                    // too many, so the save is refused with that message.
                    ASSERT_EQ(curent->text(), "871");
                    curent->setFocus();
                    test::clearByKeys(curent);
                    test::typeText(curent, "881");
                    EXPECT_TRUE(save->isEnabled());
                    save->click();  // 10 too many: refused, the window stays
                    EXPECT_TRUE(w.isVisible());
                    ASSERT_EQ(answers.shown.size(), 1u);
                    EXPECT_EQ(answers.shown[0].text,
                              "Suma totala incasata trebuie sa fie 1000!\n"
                              "Acum aveti suma 1010. Mai studiati problema...");
                    test::clearByKeys(curent);
                    // With 861 in CURENT and 10 in DEPOZIT the sum is 1000 - 871 + 861 + 10 =
                    // 1000, so the save is taken and the window closes.
                    test::typeText(curent, "861");
                    auto* sold = child<QLineEdit>(&w, "DEPOZIT");
                    test::clearByKeys(sold);
                    test::typeText(sold, "10");
                    save->click();
                    EXPECT_FALSE(w.isVisible());
                },
                [&] { enter(&d); });
            // Column 6 of the confirmation grid now shows the changed CURENT.
            EXPECT_EQ(d.findChild<QTableView*>("Grid")->model()->index(0, 6).data().toString(),
                      "861");
            child<QPushButton>(&d, "BOpereaza")->click();
        },
        [&] { child<QPushButton>(form.get(), "BOpereaza")->click(); });
    // The stored receipt keeps the split parts and the unchanged total.
    EXPECT_EQ(value("SELECT CURENT || '/' || DEPOZIT || '/' || TOTAL FROM Chitante"),
              "861/10/1000");
}

TEST_F(CollectFormsTest, RefusedConfirmationsStayOpenAndWriteNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Grid grid;
        const char* amount;
        const char* kind;     // the chooser's first item
        // With `at` set the refusal is a balloon with focus on that widget. Otherwise it is a
        // message box titled "Memorare chitanta".
        const char* message;  // a balloon when `at` is set, else an error message
        const char* at;
    };
    const Case cases[] = {
        {"payment order without a number", [] {}, Grid::Fees, "-10", "Ordin de plata",
         "Numar incorect!", "Nr"},
        {"group without a classification code",
         [this] { database->execute("UPDATE CODCL SET CODCLF = '' WHERE GRUPA = 'Paza'"); },
         Grid::Fees, "30", "CHITANTA", "Nu aveti Contul la Paza!", "Grid"},
        {"closed year", [this] { counters->set("VARIABILE", "ANINCHIS", "2010"); }, Grid::Taxes,
         "100", "CHITANTA", "Anul 2010 este inchis!\nNu mai puteti lucra in el! Adios...", nullptr},
    };
    // The arrangements add up, in the order of the checks: each case fails at its own.
    choosePopIon();
    // Each case keeps the arrangements of the cases before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Recalculated so the account sees the changed code or closed year before the amount is
        // typed.
        form->recalculate();
        form->grid(c.grid)->setFocus();
        typeAtFocus(form.get(), c.amount);
        enter(form.get());
        MessageAnswerer answers;
        test::whileModal(
            [&](QDialog& d) {
                EXPECT_EQ(child<QComboBox>(&d, "Kind")->currentText(), c.kind);
                child<QPushButton>(&d, "BOpereaza")->click();
                EXPECT_TRUE(d.isVisible());
                auto& balloon = gui::BalloonHint::instance();
                if (c.at) {
                    EXPECT_TRUE(balloon.isVisible());
                    EXPECT_TRUE(balloon.text().startsWith(c.message))
                        << balloon.text().toStdString();
                    EXPECT_EQ(d.focusWidget()->objectName(), c.at);
                } else {
                    ASSERT_EQ(answers.shown.size(), 1u);
                    EXPECT_EQ(answers.shown[0].title, "Memorare chitanta");
                    EXPECT_EQ(answers.shown[0].text, c.message);
                }
                balloon.hide();
                // Escape backs out of the confirmation dialog without writing anything.
                pressKey(&d, Qt::Key_Escape);
            },
            [&] { child<QPushButton>(form.get(), "BOpereaza")->click(); });
        EXPECT_EQ(value("SELECT COUNT(*) FROM Chitante"), "0");
        // No receipt number was taken: the counter is still 57.
        EXPECT_EQ(counters->peek("CASIER1", "CHIT"), "57");
        // Backing out keeps what was typed.
        EXPECT_NE(form->account()->totalEntered(), 0);
    }
}

TEST_F(CollectFormsTest, HistoryAndVehicleButtonsOpenOnTheChosenHousehold) {
    // Receipt 900 belongs to POP ION (household 1). Receipt 901 has IDGOS -1, that is no
    // household.
    database->execute(
        "INSERT INTO Chitante (IDCHIT, IDGOS, IDANUL, SERIA, NR, DATAI, SATUL, ROL, GRUPA, "
        "TOTAL, TIP) VALUES (900, 1, 5, 'AB', 57, '2010-03-31', 'DEAL', '7', "
        "'Impozit pe cladiri', 100, 'C'), (901, -1, -1, 'AB', 58, '2010-03-31', '', '', "
        "'Paza', 40, 'C')");
    // Vehicles for households 1 and 2, so the viewer must filter on the chosen one.
    database->execute(
        "INSERT INTO AutoDet (IDGOS, IDDETA, TIPAUTO, MARCA, CAPACIT) VALUES "
        "(1, 1, 'Autoturism', 'DACIA', 1400), (2, 2, 'Autoturism', 'FORD', 1600)");
    choosePopIon();

    // The household's documents, titled with the name chooser's text; "Listeaza" prints
    // through the counter's receipt printer.
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "POP ION  rol: 7 - Istoric chitante.");
            auto& history = dynamic_cast<gui::ReceiptHistoryWindow&>(d);
            EXPECT_EQ(history.documents()->rowCount(), 1);
            EXPECT_EQ(history.selectedDocument(), 900);
            // "Listeaza" prints through the window's printer hook, which records 900.
            child<QPushButton>(&d, "Listeaza")->click();
            d.reject();
        },
        [&] { child<QPushButton>(form.get(), "BIstoric")->click(); });
    EXPECT_EQ(printed, (std::vector<std::int64_t>{900}));

    test::whileModal(
        [&](QDialog& d) {
            // "BIstoricFaraDebit" lists the documents of no household, and 901 is selected.
            EXPECT_EQ(d.windowTitle(), "FARA DEBIT - Istoric chitante.");
            auto& history = dynamic_cast<gui::ReceiptHistoryWindow&>(d);
            EXPECT_EQ(history.selectedDocument(), 901);
            d.reject();
        },
        [&] { child<QPushButton>(form.get(), "BIstoricFaraDebit")->click(); });

    // Only the chosen household's vehicles.
    test::whileModal(
        [&](QDialog& d) {
            auto& viewer = dynamic_cast<gui::VehicleDetailsWindow&>(d);
            // Only household 1's vehicle, the DACIA.
            ASSERT_EQ(viewer.grid()->rowCount(), 1);
            EXPECT_EQ(viewer.grid()->item(0, 1)->text(), "DACIA");
            d.reject();
        },
        [&] { child<QPushButton>(form.get(), "BDetaliiAuto")->click(); });
}

TEST_F(CollectFormsTest, FeeAndDebitDetailButtonsWorkOnTheChosenHousehold) {
    choosePopIon();
    const auto feesBefore = form->account()->fees.size();

    // A water fee of 40 added from the account shows at once in " TAXE / AMENZI".
    test::whileModal(
        [&](QDialog& d) {
            auto& fee = dynamic_cast<gui::FeeDialog&>(d);
            EXPECT_EQ(fee.header()->text(), "Adaugare Taxa / Amenda");
            // The claim is chosen by its text. The ASSERT catches a missing "Apa potabila", for
            // which findText returns -1.
            fee.claim()->setCurrentIndex(fee.claim()->findText("Apa potabila"));
            ASSERT_EQ(fee.claim()->currentText(), "Apa potabila");
            fee.current()->setText("40");
            fee.storeButton()->click();
        },
        [&] { child<QPushButton>(form.get(), "BAmenda")->click(); });
    ASSERT_TRUE(form->account());
    const auto& fees = form->account()->fees;
    // Storing reloads the account with one more fee, and the fee grid's rows follow it.
    ASSERT_EQ(fees.size(), feesBefore + 1);
    const auto water = std::find_if(fees.begin(), fees.end(),
                                    [](const auto& f) { return f.GRUPA == "Apa potabila"; });
    ASSERT_NE(water, fees.end());
    EXPECT_EQ(water->CUR1, 40);
    EXPECT_EQ(form->grid(Grid::Fees)->model()->rowCount(), static_cast<int>(fees.size()));

    // The debit details are the chosen household's, titled with its name.
    test::whileModal(
        [&](QDialog& d) {
            auto& details = dynamic_cast<gui::DebitDetailsWindow&>(d);
            EXPECT_EQ(details.windowTitle(), "POP ION - detalii debite");
            bool hasWater = false;
            // Every cell is searched, since the test does not fix which column holds the group.
            for (int r = 0; r < details.grid()->rowCount(); ++r)
                for (int c = 0; c < details.grid()->columnCount(); ++c)
                    if (auto* item = details.grid()->item(r, c);
                        item && item->text() == "Apa potabila")
                        hasWater = true;
            EXPECT_TRUE(hasWater);
            d.reject();
        },
        [&] { child<QPushButton>(form.get(), "BDetaliiDebite")->click(); });
}

TEST_F(CollectFormsTest, AReceiptWithoutDebitIsPrintedFromTheAccount) {
    EXPECT_EQ(child<QPushButton>(form.get(), "BFaraDebit")->toolTip(),
              "Incasari / Plati de la persoane din afara comunei.");
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(child<QLabel>(&d, "SeriaLabel")->text(), "Chitanta seria");
            // Account "Paza", sum 25, added as a line, then the holder and address are typed and
            // the receipt is committed.
            child<QComboBox>(&d, "Contul")->setEditText("Paza");
            child<QLineEdit>(&d, "Suma")->setText("25");
            child<QPushButton>(&d, "BAdauga")->click();
            test::typeText(child<QLineEdit>(&d, "Titular"), "ionescu dan");
            test::typeText(child<QLineEdit>(&d, "Adresa"), "str noua 2");
            child<QPushButton>(&d, "BOpereaza")->click();
        },
        [&] { child<QPushButton>(form.get(), "BFaraDebit")->click(); });

    // One document of no household, printed through the counter's receipt printer.
    ASSERT_EQ(printed.size(), 1u);
    // Stored with IDGOS and IDANUL -1 and the holder upper-cased, under the printed id.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Chitante WHERE IDCHIT = " + std::to_string(printed[0]) +
                    " AND IDGOS = -1 AND IDANUL = -1 AND NUMEP = 'IONESCU DAN' AND TOTAL = 25"),
              "1");
    // It takes its number from the same CASIER1/CHIT counter as the receipts for households.
    EXPECT_EQ(counters->peek("CASIER1", "CHIT"), "58");
}

TEST_F(CollectFormsTest, Screenshots) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    ASSERT_TRUE(out.mkpath("."));
    choosePopIon();
    form->grid(Grid::Taxes)->setFocus();
    typeAtFocus(form.get(), "1000");
    enter(form.get());
    // A fixed size, so the pictures do not depend on the screen.
    form->resize(1100, 700);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(out.filePath("operatiuni.png")));
    test::whileModal(
        [&](QDialog& d) {
            QApplication::processEvents();
            EXPECT_TRUE(d.grab().save(out.filePath("operare.png")));
            // "BDetalii" in the confirmation dialog opens the details window, which is saved
            // before both are closed.
            test::whileModal(
                [&](QDialog& w) {
                    QApplication::processEvents();
                    EXPECT_TRUE(w.grab().save(out.filePath("detalii_modificari.png")));
                    w.reject();
                },
                [&] { child<QPushButton>(&d, "BDetalii")->click(); });
            d.reject();
        },
        [&] { child<QPushButton>(form.get(), "BOpereaza")->click(); });
}

}  // namespace
