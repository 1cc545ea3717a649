// The classification-code nomenclature and its entry dialog, driven with real key and
// mouse events over a data folder holding the seed rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <filesystem>

#include "cash/classification_codes.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/cash/classification_code_dialog.h"
#include "gui/cash/classification_codes_window.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

namespace cash = rarove::cash;
using rarove::gui::BalloonHint;
using rarove::gui::ClassificationCodesWindow;
using rarove::test::clickMouse;
using rarove::test::MessageAnswerer;
using rarove::test::pressKey;
using rarove::test::typeText;
using rarove::test::whileModal;

// Builds a mouse event at a widget-local point, with its global position mapped from that point,
// and delivers it synchronously with sendEvent. The button is always the left one. The buttons
// argument is the held state: LeftButton on press, NoButton on release.
void mouseAt(QWidget* w, QPoint at, QEvent::Type type, Qt::MouseButtons buttons) {
    const QPointF local(at);
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void clickAt(QWidget* w, QPoint at) {
    mouseAt(w, at, QEvent::MouseButtonPress, Qt::LeftButton);
    mouseAt(w, at, QEvent::MouseButtonRelease, Qt::NoButton);
}

// Follows Qt's order for a double click: press, release, double-click, release. The widget
// therefore sees a complete first click before MouseButtonDblClick.
void doubleClickAt(QWidget* w, QPoint at) {
    clickAt(w, at);
    mouseAt(w, at, QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouseAt(w, at, QEvent::MouseButtonRelease, Qt::NoButton);
}

// Returns the object name of the focused line edit, or an empty string when focus is elsewhere or
// nowhere. Tests use it to follow focus through Denumire, ContF and ContJ.
QString focusedText(QDialog& d) {
    auto* edit = qobject_cast<QLineEdit*>(d.focusWidget());
    return edit ? edit->objectName() : QString();
}

class ClassificationForms : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    // The lambda runs during member initialisation and creates the Data folder. db and counters
    // are declared after it, so the folder already exists when they are constructed.
    std::filesystem::path data = [this] {
        std::filesystem::create_directories(dir / "Data");
        return dir / "Data";
    }();
    rarove::db::Database db{data, dir / "work"};
    rarove::db::CounterFile counters{data};
    // Built on db and counters, so it must stay declared after both.
    cash::ClassificationCodes codes{db, counters};
    ClassificationCodesWindow form;

    // The table is ensured before the grid loads; the first test checks the 11 seed rows this
    // gives.
    void SetUp() override {
        cash::ensureClassificationTable(db, counters);
        form.load(codes);
        form.show();
        QApplication::processEvents();
    }
    // Hides the shared balloon so one test's hint does not carry into the next.
    void TearDown() override { BalloonHint::instance().hide(); }

    QTableView* grid() { return form.grid(); }
    int rows() { return grid()->model()->rowCount(); }
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
    QString currentName() { return cell(grid()->currentIndex().row(), 0); }
    QPushButton* button(const char* name) {
        return form.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Linear scan returning -1 when the name is absent. Tests look rows up by name because sorting
    // and reloads move them.
    int rowOf(const QString& name) {
        for (int r = 0; r < rows(); ++r)
            if (cell(r, 0) == name) return r;
        return -1;
    }
    // visualRect is in viewport coordinates, so the point must be sent to grid()->viewport(), as
    // the double-click test does.
    QPoint cellCentre(int row, int column) {
        return grid()->visualRect(grid()->model()->index(row, column)).center();
    }
};

TEST_F(ClassificationForms, GridShowsTheSeedTaxesFirstUnderItsHeadings) {
    EXPECT_EQ(form.windowTitle(), "Nomenclator Coduri clasificare bugetara");
    const QAbstractItemModel* m = grid()->model();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Denumirea creantei");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Cod persoane fizice");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Cod persoane juridice");
    ASSERT_EQ(rows(), 11);
    EXPECT_EQ(cell(0, 0), "Impozit pe cladiri");
    EXPECT_EQ(cell(4, 0), "Apa potabila");
    // The cursor starts on the first row.
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    for (const char* b : {"Adauga", "Modifica", "Sterge", "Inchide"})
        EXPECT_NE(button(b), nullptr) << b;
}

TEST_F(ClassificationForms, AddsAGroupWithTheKeyboard) {
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Cod clasificare");
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Adaugare creanta");
            EXPECT_EQ(focusedText(d), "Denumire");
            // The double and trailing spaces are typed on purpose. The stored name is "Taxa de
            // salubrizare", collapsed and trimmed.
            typeText(d.focusWidget(), "Taxa  de salubrizare ");
            pressKey(&d, Qt::Key_Return);
            ASSERT_EQ(focusedText(d), "ContF");
            // Lower-case input is stored in upper case. ContJ fills in from ContF as the user
            // types.
            typeText(d.focusWidget(), "ro49aaaa1b31007593840000");
            // One entry serves both kinds of person.
            EXPECT_EQ(d.findChild<QLineEdit*>("ContJ")->text(), "RO49AAAA1B31007593840000");
            pressKey(&d, Qt::Key_Return);
            ASSERT_EQ(focusedText(d), "ContJ");
            pressKey(&d, Qt::Key_Return);  // Enter in the last code stores
            EXPECT_FALSE(d.isVisible());
        },
        [&] { clickMouse(button("Adauga")); });

    // The new row gets id 12, the same number the IDCOD counter shows in the duplicate test. Its
    // last field is "T".
    ASSERT_EQ(rows(), 12);
    EXPECT_EQ(currentName(), "Taxa de salubrizare");  // the cursor is on the new row
    const auto stored = codes.find(12);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored,
              (cash::ClassificationCode{12, "Taxa de salubrizare", "RO49AAAA1B31007593840000",
                                        "RO49AAAA1B31007593840000", "T"}));
}

TEST_F(ClassificationForms, DuplicateNameGivesTheBalloonAndNoRow) {
    whileModal(
        [&](QDialog& d) {
            // A lower-case spelling of the seed name "Apa potabila" is still rejected as a
            // duplicate.
            typeText(d.focusWidget(), "apa potabila");
            pressKey(&d, Qt::Key_Return);
            typeText(d.focusWidget(), "21.02.50");
            pressKey(&d, Qt::Key_Return);
            // The third Return tries to store. The dialog stays open because of the duplicate
            // name.
            pressKey(&d, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible());
            BalloonHint& b = BalloonHint::instance();
            EXPECT_TRUE(b.isVisible());
            EXPECT_EQ(b.text(), "Exista deja creanta in lista!!");
            auto* name = d.findChild<QLineEdit*>("Denumire");
            const QRect at(name->mapToGlobal(QPoint(0, 0)), name->size());
            // The balloon's tip must fall within the name edit's rectangle, extended 4 pixels
            // downward, so the hint points at the offending edit.
            EXPECT_TRUE(at.adjusted(0, 0, 0, 4).contains(b.tip()));
            // A wrong account is told at its own edit.
            auto* legal = d.findChild<QLineEdit*>("ContJ");
            legal->setFocus();
            rarove::test::clearByKeys(legal);
            typeText(legal, "RO48AAAA1B31007593840000");
            pressKey(&d, Qt::Key_Return);
            EXPECT_EQ(b.text(), "Cont incorect!");
            EXPECT_EQ(d.focusWidget(), legal);
            pressKey(&d, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
        },
        [&] { clickMouse(button("Adauga")); });
    // Nothing was added: the grid and the table keep 11 rows, and the IDCOD counter still reads
    // 12.
    EXPECT_EQ(rows(), 11);
    EXPECT_EQ(codes.list().size(), 11u);
    EXPECT_EQ(counters.peek("SERVER", "IDCOD"), "12");
}

TEST_F(ClassificationForms, DoubleClickModifiesTheCodesOnly) {
    // Paza (id 9) is given codes A and B directly, and the form is reloaded so the grid shows them
    // before the double-click.
    codes.modify(9, "A", "B");  // Paza
    form.load(codes);
    const int paza = rowOf("Paza");
    ASSERT_GE(paza, 0);
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Modificare creanta");
            auto* name = d.findChild<QLineEdit*>("Denumire");
            auto* legal = d.findChild<QLineEdit*>("ContJ");
            EXPECT_EQ(name->text(), "Paza");
            EXPECT_TRUE(name->isReadOnly());
            EXPECT_EQ(legal->text(), "B");  // filled from the row, not copied
            ASSERT_EQ(focusedText(d), "ContF");
            typeText(d.focusWidget(), "07.02.01");  // replaces the selected "A"
            EXPECT_EQ(legal->text(), "07.02.01");   // typing overwrites the legal code
            // Return moves focus to ContJ. It is cleared by keys and given its own code, and
            // Return there stores.
            pressKey(&d, Qt::Key_Return);
            rarove::test::clearByKeys(legal);
            typeText(legal, "07.02.02");
            pressKey(&d, Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
        },
        [&] { doubleClickAt(grid()->viewport(), cellCentre(paza, 1)); });
    EXPECT_EQ(currentName(), "Paza");
    EXPECT_EQ(cell(grid()->currentIndex().row(), 1), "07.02.01");
    // The name stays Paza and the last field stays "T". Only the two codes change.
    EXPECT_EQ(*codes.find(9), (cash::ClassificationCode{9, "Paza", "07.02.01", "07.02.02", "T"}));
}

TEST_F(ClassificationForms, EnterOnTheGridModifiesAndEscapeLeavesTheRowAlone) {
    grid()->setFocus();
    // The grid has focus with row 2 current, so Return on the form opens the modify dialog for
    // that row.
    grid()->setCurrentIndex(grid()->model()->index(2, 0));
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLineEdit*>("Denumire")->text(), cell(2, 0));
            typeText(d.focusWidget(), "X");
            pressKey(&d, Qt::Key_Escape);
        },
        [&] { pressKey(&form, Qt::Key_Return); });
    // Escape discarded the edit, and the row's code stays at its seed value, empty.
    EXPECT_EQ(codes.list()[2].codClF, "");
    EXPECT_TRUE(form.isVisible());
    pressKey(&form, Qt::Key_Escape);  // Escape on the grid closes the form
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ClassificationForms, TitleClickSortsAndKeepsTheCurrentRow) {
    grid()->setCurrentIndex(grid()->model()->index(rowOf("Paza"), 0));
    QHeaderView* header = grid()->horizontalHeader();
    // The click lands 10 pixels inside the first header section and sorts by name. Apa potabila
    // comes first, Vehicule lente last, and the cursor stays on Paza's row.
    clickAt(header->viewport(), QPoint(header->sectionViewportPosition(0) + 10, 5));
    EXPECT_EQ(cell(0, 0), "Apa potabila");
    EXPECT_EQ(cell(10, 0), "Vehicule lente");
    EXPECT_EQ(currentName(), "Paza");
    // The order holds across changes until the form opens again.
    codes.modify(11, "0", "0");  // Vehicule lente: the smallest code
    // The second click is on the physical-code column, after Vehicule lente's codes were changed
    // directly.
    clickAt(header->viewport(), QPoint(header->sectionViewportPosition(1) + 10, 5));
    EXPECT_EQ(cell(10, 0), "Vehicule lente");
    EXPECT_EQ(currentName(), "Paza");
}

TEST_F(ClassificationForms, DeleteProtectsTheFirstTwelveAndAsksForTheOthers) {
    // Two added rows, ids 12 and 13, so the table has 13 rows.
    codes.add({"Taxa 12", "1", "1"});
    codes.add({"Taxa 13", "1", "1"});
    form.load(codes);
    // Every message box is answered Da. The refusal for Taxa 12 is still recorded as the first of
    // the two shown.
    MessageAnswerer answers(rarove::gui::MessageDialog::ResultDa);
    grid()->setCurrentIndex(grid()->model()->index(rowOf("Taxa 12"), 0));
    clickMouse(button("Sterge"));
    grid()->setCurrentIndex(grid()->model()->index(rowOf("Taxa 13"), 0));
    clickMouse(button("Sterge"));
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[0].title, "Stergere creanta");
    EXPECT_EQ(answers.shown[0].text, "Nu aveti voie sa stergeti aceasta creanta!");
    EXPECT_EQ(answers.shown[0].caption, "Eroare");
    EXPECT_EQ(answers.shown[1].title, "Stergere creanta");
    EXPECT_EQ(answers.shown[1].text, "Sunteti sigur ca vreti sa stergeti creanta?!");
    EXPECT_EQ(answers.shown[1].caption, "Atentie !");
    // 13 rows less Taxa 13 leaves 12. Taxa 12 was refused and remains.
    EXPECT_EQ(rows(), 12);
    EXPECT_EQ(rowOf("Taxa 13"), -1);
    EXPECT_FALSE(codes.find(13).has_value());
}

TEST_F(ClassificationForms, EmptyGridComplains) {
    // The table name contains a dot, so it is quoted.
    db.execute("DELETE FROM \"CODCL.dbf\"");
    form.load(codes);
    // On an empty grid, Modifica and Sterge each show a balloon instead of a dialog.
    clickMouse(button("Modifica"));
    EXPECT_EQ(BalloonHint::instance().text(), "Nu aveti ce modifica!");
    clickMouse(button("Sterge"));
    EXPECT_EQ(BalloonHint::instance().text(), "Nu aveti ce sterge!");
    EXPECT_TRUE(BalloonHint::instance().isVisible());
}

}  // namespace

namespace {

// openClassificationCodes shows the window modally, so the handler reaches it as the modal dialog.
// ASSERT_NE returns only from the lambda.
TEST(ClassificationCodesEntry, OpensModallyOverTheDataFolderAndClosesOnEscape) {
    rarove::test::TempDir dir;
    std::filesystem::create_directories(dir / "Data");
    rarove::db::Database db(dir / "Data", dir / "work");
    rarove::db::CounterFile counters(dir / "Data");
    cash::ensureClassificationTable(db, counters);
    // -1 shows that the handler never ran, and the final check then fails.
    int rowsShown = -1;
    whileModal(
        [&](QDialog& d) {
            auto* form = qobject_cast<ClassificationCodesWindow*>(&d);
            ASSERT_NE(form, nullptr);
            rowsShown = form->grid()->model()->rowCount();
            pressKey(&d, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
        },
        [&] { rarove::gui::openClassificationCodes(db, dir / "Data"); });
    EXPECT_EQ(rowsShown, 11);
}

}  // namespace
