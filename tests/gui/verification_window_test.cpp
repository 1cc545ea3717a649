// "Verificari" driven from the keyboard over a data folder: the rows narrowed to the ROL typed
// (also for a table opened later, and kept between openings), a cell corrected in place and
// written, values the field cannot hold refused with nothing written, a stale row refused and
// read again, Delete, and the duplicate assessments. With RAROVE_SCREENSHOT_DIR set, the
// window is saved there.
#include "gui/app/verification_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/database.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

using namespace rarove;
using test::MessageAnswerer;
using test::pressKey;

class VerificationWindowTest : public ::testing::Test {
protected:
    test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<gui::VerificationWindow> form;

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        database->transaction([&] {
            // ROL 12 in two villages, assessed twice in DEAL.
            database->execute(
                "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, ROL, GRUPA, DENUM, SUMA, REST, "
                "DINDATA) VALUES "
                "(1, 1, 'DEAL', '12', 'Impozit pe mijloace de transport', 'Vapoare', 100, 100, "
                "'2010-01-01'), "
                "(2, 1, 'DEAL', '12', 'Impozit pe mijloace de transport', 'Vapoare', 100, 100, "
                "'2010-01-01'), "
                "(3, 2, 'VALE', '12', 'Impozit pe mijloace de transport', 'Vapoare', 50, 50, "
                "'2010-01-01'), "
                "(4, 3, 'DEAL', '13', 'Impozit pe mijloace de transport', 'Vapoare', 70, 70, "
                "'2010-01-01'), "
                "(5, 3, 'DEAL', '13', 'Paza', 'Paza', 30, 30, '2010-02-01')");
            database->execute(
                "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST) VALUES "
                "(1, 1, 'DEAL', '12', 'Impozit pe cladiri', 200, 200), "
                "(2, 3, 'DEAL', '13', 'Impozit pe cladiri', 10, 10), "
                "(3, 3, 'DEAL', '13', 'Impozit pe teren intravilan', 10, 10), "
                "(4, 4, 'VALE', '14', 'Impozit pe cladiri', 10, 10), "
                "(5, 5, 'DEAL', '14', 'Impozit pe cladiri', 10, 10)");
        });
        form = std::make_unique<gui::VerificationWindow>();
        form->load(*database);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override { form.reset(); }

    QTableView* grid() { return form->rowsGrid(); }
    QLineEdit* rol() { return form->rolEdit(); }
    QPushButton* button(const char* name) {
        return form->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString explanation() { return form->findChild<QLabel*>("Explicatie")->text(); }

    // Focuses `control` as Tab would and presses it with Space.
    void press(const char* name) {
        QPushButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        b->setFocus(Qt::TabFocusReason);
        pressKey(form.get(), Qt::Key_Space);
        QApplication::processEvents();
    }
    void typeRol(const QString& text) {
        rol()->setFocus(Qt::TabFocusReason);
        test::clearByKeys(rol());
        test::typeText(rol(), text);
        QApplication::processEvents();
    }
    // Each key to whatever has the focus: the first one opens the cell's editor.
    void typeKeys(const QString& text) {
        for (const QChar c : text)
            test::typeText(form->focusWidget(), QString(c));
    }

    // The record numbers the grid shows, from its row headings.
    std::vector<int> recordNumbers() {
        std::vector<int> out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out.push_back(grid()->model()->headerData(r, Qt::Vertical).toInt());
        return out;
    }
    int column(const char* field) {
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            if (grid()->model()->headerData(c, Qt::Horizontal).toString() == field) return c;
        ADD_FAILURE() << field;
        return 0;
    }
    QString cell(int row, const char* field) {
        return grid()->model()->index(row, column(field)).data().toString();
    }
    // Puts the cursor on the cell with the arrow keys, from the grid's first cell.
    void goTo(int row, const char* field) {
        grid()->setFocus(Qt::TabFocusReason);
        grid()->setCurrentIndex(grid()->model()->index(0, 0));
        for (int r = 0; r < row; ++r)
            pressKey(form.get(), Qt::Key_Down);
        for (int c = column(field); c > 0; --c)
            pressKey(form.get(), Qt::Key_Right);
        ASSERT_EQ(grid()->currentIndex().row(), row);
        ASSERT_EQ(grid()->currentIndex().column(), column(field));
    }
    // Types `text` over the current cell and leaves it with Enter.
    void retypeCell(const QString& text) {
        typeKeys(text);
        pressKey(form.get(), Qt::Key_Return);
        QApplication::processEvents();
    }

    std::string stored(const std::string& sql) {
        const auto rs = database->query(sql);
        return rs.rows.empty() ? std::string("<none>") : db::toText(rs.rows.at(0).at(0));
    }
};

TEST_F(VerificationWindowTest, RowsFollowTheRolTypedAlsoForATableOpenedLater) {
    EXPECT_EQ(form->windowTitle(), "Taxe si Impozite");
    EXPECT_EQ(form->objectName(), "TFVerificari");
    EXPECT_EQ(form->findChild<QLabel*>("StatusBar")->text(), "ESC - Iesire; Delete - stergere");
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(explanation(), "");
    EXPECT_EQ(form->focusWidget(), rol());

    // Upper case, nine characters at most.
    typeRol("ab1234567890");
    EXPECT_EQ(rol()->text(), "AB1234567");
    typeRol("12");
    press("BazaDatorii");
    EXPECT_EQ(explanation(), "Baza de date cu datoriile ...");
    EXPECT_EQ(recordNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cell(2, "SATUL"), "VALE");
    EXPECT_EQ(cell(0, "DINDATA"), "01.01.2010");
    EXPECT_EQ(grid()->model()->columnCount(), 19);

    // Every change of the edit narrows the rows again; empty shows them all.
    typeRol("");
    EXPECT_EQ(recordNumbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    typeRol("13");
    EXPECT_EQ(recordNumbers(), (std::vector<int>{4, 5}));
    typeRol("99");
    EXPECT_TRUE(recordNumbers().empty());

    typeRol("14");
    press("BazaSolduri");
    EXPECT_EQ(explanation(), "Baza de date cu soldurile ...");
    EXPECT_EQ(recordNumbers(), (std::vector<int>{4, 5}));
    EXPECT_EQ(cell(0, "GRUPA"), "Impozit pe cladiri");

    // Escape closes; the next opening keeps the ROL and starts with empty grids.
    grid()->setFocus(Qt::TabFocusReason);
    pressKey(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    form->load(*database);
    form->show();
    EXPECT_EQ(rol()->text(), "14");
    EXPECT_EQ(explanation(), "");
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    press("BazaDatorii");
    EXPECT_TRUE(recordNumbers().empty());
    press("BazaSolduri");
    EXPECT_EQ(recordNumbers(), (std::vector<int>{4, 5}));
}

TEST_F(VerificationWindowTest, ACellCorrectedInPlaceIsWritten) {
    MessageAnswerer answers;
    typeRol("13");
    press("BazaDatorii");
    ASSERT_EQ(recordNumbers(), (std::vector<int>{4, 5}));

    goTo(1, "REST");
    retypeCell("25");
    EXPECT_EQ(stored("SELECT REST FROM Datorii WHERE IDDAT = 5"), "25");
    EXPECT_EQ(stored("SELECT SUMA FROM Datorii WHERE IDDAT = 5"), "30");
    EXPECT_EQ(cell(1, "REST"), "25");

    // A second field of the same row, over the values written just before.
    goTo(1, "DINDATA");
    retypeCell("15.03.2010");
    EXPECT_EQ(stored("SELECT DINDATA FROM Datorii WHERE IDDAT = 5"), "2010-03-15");
    EXPECT_EQ(cell(1, "DINDATA"), "15.03.2010");

    // Enter opens the editor, which starts with the value; a text field.
    goTo(1, "DENUM");
    pressKey(form.get(), Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(form->focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Paza");
    editor->end(false);
    test::typeText(editor, " noua");
    pressKey(form.get(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(stored("SELECT DENUM FROM Datorii WHERE IDDAT = 5"), "Paza noua");

    // The editors take only what the field can hold: digits (and a sign) for a number, the
    // field's width for a text.
    goTo(0, "SUMA");
    retypeCell("7a5");
    EXPECT_EQ(stored("SELECT SUMA FROM Datorii WHERE IDDAT = 4"), "75");
    goTo(0, "TIP");
    retypeCell("MX");
    EXPECT_EQ(stored("SELECT TIP FROM Datorii WHERE IDDAT = 4"), "M");
    goTo(0, "CANT");
    retypeCell("2,5");
    EXPECT_EQ(stored("SELECT CANT FROM Datorii WHERE IDDAT = 4"), "2.5");
    EXPECT_EQ(cell(0, "CANT"), "2.5000");

    // The same value typed again writes nothing and says nothing.
    goTo(0, "SUMA");
    retypeCell("75");
    EXPECT_TRUE(answers.shown.empty());
    // The other rows of the table are untouched.
    EXPECT_EQ(stored("SELECT REST FROM Datorii WHERE IDDAT = 3"), "50");
}

TEST_F(VerificationWindowTest, AValueTheFieldCannotHoldIsRefusedWithNothingWritten) {
    MessageAnswerer answers;
    typeRol("13");
    press("BazaDatorii");

    struct Case {
        const char* field;
        QString typed;
        const char* sql;
        const char* kept;
        const char* shown;
    };
    const Case cases[] = {
        // Seven characters in a six-wide number.
        {"REST", "-123456", "SELECT REST FROM Datorii WHERE IDDAT = 5", "30", "30"},
        {"DINDATA", "31.02.2010", "SELECT DINDATA FROM Datorii WHERE IDDAT = 5", "2010-02-01",
         "01.02.2010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        answers.shown.clear();
        goTo(1, c.field);
        retypeCell(c.typed);
        ASSERT_TRUE(test::waitUntil([&] { return !answers.shown.empty(); }, 2000));
        EXPECT_EQ(answers.shown.size(), 1u);
        // The engine's words, naming the field.
        EXPECT_TRUE(answers.shown.at(0).text.contains(QStringLiteral("campul ") + c.field))
            << answers.shown.at(0).text.toStdString();
        EXPECT_EQ(answers.shown.at(0).title, "Verificari");
        EXPECT_EQ(stored(c.sql), c.kept);
        // Read again: the cell shows what the table holds.
        EXPECT_EQ(cell(1, c.field), c.shown);
    }
}

TEST_F(VerificationWindowTest, AnEditOverARowChangedMeanwhileIsRefusedAndReadAgain) {
    MessageAnswerer answers;
    typeRol("13");
    press("BazaDatorii");
    goTo(1, "REST");
    {
        // Another workstation posts a payment while the row is shown.
        db::Database other(state.dataFolder, dir / "other-work");
        other.execute("UPDATE Datorii SET SUMA = 0, REST = 0 WHERE IDDAT = 5");
    }
    retypeCell("25");
    ASSERT_TRUE(test::waitUntil([&] { return !answers.shown.empty(); }, 2000));
    EXPECT_EQ(answers.shown.at(0).text.toStdString(), std::string(app::kStaleRow));
    EXPECT_EQ(stored("SELECT REST FROM Datorii WHERE IDDAT = 5"), "0");
    EXPECT_EQ(cell(1, "SUMA"), "0");
    EXPECT_EQ(cell(1, "REST"), "0");
    // The cursor stays on the cell refused.
    EXPECT_EQ(grid()->currentIndex().row(), 1);
    EXPECT_EQ(grid()->currentIndex().column(), column("REST"));

    // Now over the row as it stands.
    answers.shown.clear();
    goTo(1, "REST");
    retypeCell("5");
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(stored("SELECT REST FROM Datorii WHERE IDDAT = 5"), "5");
}

TEST_F(VerificationWindowTest, DeleteRemovesTheCurrentRowAtOnce) {
    MessageAnswerer answers;
    // No table shown: nothing.
    grid()->setFocus(Qt::TabFocusReason);
    pressKey(form.get(), Qt::Key_Delete);

    typeRol("12");
    press("BazaDatorii");
    goTo(1, "ROL");
    pressKey(form.get(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(recordNumbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM Datorii WHERE IDDAT = 2"), "0");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM Datorii"), "4");
    // The cursor is on the row that followed.
    EXPECT_EQ(grid()->currentIndex().row(), 1);

    // A row changed meanwhile is kept, and told.
    {
        db::Database other(state.dataFolder, dir / "other-work");
        other.execute("UPDATE Datorii SET REST = 0 WHERE IDDAT = 3");
    }
    pressKey(form.get(), Qt::Key_Delete);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown.at(0).text.toStdString(), std::string(app::kStaleRow));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM Datorii"), "4");
    EXPECT_EQ(cell(1, "REST"), "0");

    // An empty grid: nothing.
    answers.shown.clear();
    typeRol("99");
    grid()->setFocus(Qt::TabFocusReason);
    pressKey(form.get(), Qt::Key_Delete);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM Datorii"), "4");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM SoldCalc"), "5");
}

TEST_F(VerificationWindowTest, SwitchingTablesWritesAnOpenEditOrTellsAndDropsIt) {
    MessageAnswerer answers;
    typeRol("13");
    press("BazaDatorii");
    goTo(1, "REST");
    typeKeys("26");
    // The editor is still open when the other table is chosen.
    button("BazaSolduri")->click();
    QApplication::processEvents();
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(stored("SELECT REST FROM Datorii WHERE IDDAT = 5"), "26");
    EXPECT_EQ(form->shownTable(), app::VerifiedTable::Balances);

    goTo(0, "REST");
    typeKeys("-123456");
    button("BazaDatorii")->click();
    QApplication::processEvents();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(stored("SELECT REST FROM SoldCalc WHERE IDRES = 2"), "10");
    EXPECT_EQ(form->shownTable(), app::VerifiedTable::Dues);
    EXPECT_EQ(recordNumbers(), (std::vector<int>{4, 5}));
    // Told once: nothing comes after.
    QApplication::processEvents();
    EXPECT_EQ(answers.shown.size(), 1u);
}

TEST_F(VerificationWindowTest, DuplicateChecksByRolAloneEachReplacingThePrevious) {
    QTableWidget* dup = form->duplicatesGrid();
    EXPECT_EQ(dup->horizontalHeaderItem(0)->text(), "ROL");
    EXPECT_EQ(dup->horizontalHeaderItem(1)->text(), "NR");
    const auto rowsOf = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        for (int r = 0; r < dup->rowCount(); ++r)
            out.emplace_back(dup->item(r, 0)->text().toStdString(),
                             dup->item(r, 1)->text().toStdString());
        return out;
    };
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // ROL 12: two in DEAL and one in VALE counted together; ROL 13 holds "Vapoare" once.
    press("DubluriDatorii");
    EXPECT_EQ(rowsOf(), (Rows{{"12", "3"}}));
    // ROL 14: one buildings row in VALE and one in DEAL.
    press("DubluriSolduri");
    EXPECT_EQ(rowsOf(), (Rows{{"14", "2"}}));
    // The ROL typed does not narrow them.
    typeRol("13");
    press("DubluriDatorii");
    EXPECT_EQ(rowsOf(), (Rows{{"12", "3"}}));
}

TEST_F(VerificationWindowTest, TabLeavesTheGrid) {
    press("BazaDatorii");
    grid()->setFocus(Qt::TabFocusReason);
    pressKey(form.get(), Qt::Key_Tab);
    EXPECT_NE(form->focusWidget(), grid());
}

TEST_F(VerificationWindowTest, Screenshot) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    ASSERT_TRUE(out.mkpath("."));
    press("BazaDatorii");
    press("DubluriDatorii");
    grid()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QString path = out.filePath("tfverificari.png");
    EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
}

}  // namespace
