// The receipt history forms driven by the keyboard and the mouse: the documents of a
// household with their lines, cancelling and correcting a document under the role rules,
// and the list of cancelled documents with its column sorts and its summary.
#include "gui/collect/cancelled_receipts_window.h"
#include "gui/collect/receipt_history_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <memory>

#include "collect/receipt_fixture.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/widgets/grid_keys.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

using namespace rarove;
using app::Role;
using collect::test::Posting;
using gui::CancelledReceiptsWindow;
using gui::MessageDialog;
using gui::ReceiptHistoryWindow;
using test::clearByKeys;
using test::clickMouse;
using test::MessageAnswerer;
using test::pressKey;
using test::typeText;

// Texts of one column from top to bottom; every row must hold an item in that column.
QStringList column(QTableWidget* grid, int c) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, c)->text();
    return out;
}

QStringList headings(QTableWidget* grid) {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << grid->horizontalHeaderItem(c)->text();
    return out;
}

// A left click on the title of a grid's column.
void clickColumnTitle(QTableWidget* grid, int column) {
    // The point is the middle of the column's section, in the header viewport's coordinates. Press
    // and release go straight to that viewport, where a header view takes its mouse events, so no
    // real pointer is needed. The release carries NoButton because no button is held after it.
    QHeaderView* header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QWidget* vp = header->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
}

// Each test gets a fresh temporary folder with the receipt tables, two households and three
// receipts; TearDown hides the shared balloon so one test's complaint is not read by the next.
class HistoryFormsTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::unique_ptr<db::Database> database;

    void SetUp() override {
        // The data folder is created before the database is opened on it, with a separate work
        // folder beside it.
        std::filesystem::create_directories(dir / "data");
        database = std::make_unique<db::Database>(dir / "data", dir / "work");
        collect::test::createReceiptTables(*database);
        collect::test::writeHousehold(*database, 1, "DEALU", "12", "POPESCU ION");
        collect::test::writeHousehold(*database, 2, "VALEA", "7", "IONESCU ANA");
        // Household 1: two receipts; household 2: one.
        post(1, 101, 1, "2010-03-15",
             {{"Impozit pe cladiri", 10, 2, 0, 30, 1, 3, 40},
              {"Apa potabila", 0, 0, 5, 15, 0, 0, 20}});
        post(1, 102, 2, "2010-04-02", {{"Amenzi", 0, 0, 0, 100, 0, 0, 100}});
        post(2, 103, 3, "2010-04-03", {{"Impozit pe teren", 0, 0, 0, 7, 0, 0, 7}});
    }
    void TearDown() override { gui::BalloonHint::instance().hide(); }

    void post(std::int64_t idgos, std::int64_t idanul, std::int64_t idchit, std::string date,
              std::vector<collect::test::PostedLine> lines) {
        // The receipt number is 50 plus idchit, so receipts 1, 2 and 3 appear as nr.51, 52 and 53.
        // Village, rol, names and cashier are those of household 1, or of household 2 for any
        // other idgos.
        Posting p;
        p.idgos = idgos;
        p.idanul = idanul;
        p.idchit = idchit;
        p.number = 50 + idchit;
        p.date = std::move(date);
        p.village = idgos == 1 ? "DEALU" : "VALEA";
        p.rol = idgos == 1 ? "12" : "7";
        p.holder = p.payer = idgos == 1 ? "POPESCU ION" : "IONESCU ANA";
        p.cashier = idgos == 1 ? "CASIER1" : "ANA";
        p.lines = std::move(lines);
        collect::test::post(*database, p);
    }

    // Opens the history of one household, shown and focused on the documents grid with events
    // processed, so the keyboard tests start from the grid.
    std::unique_ptr<ReceiptHistoryWindow> openHistory(Role role, std::int64_t idgos = 1) {
        auto form = std::make_unique<ReceiptHistoryWindow>(
            *database, role, collect::HistoryScope::ofHousehold(idgos), "Istoric chitante");
        form->show();
        form->activateWindow();
        form->documents()->setFocus();
        QApplication::processEvents();
        return form;
    }

    QPushButton* button(QWidget* form, const char* name) {
        return form->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // The table names contain a dot, hence the double quotes. The count is read with std::get as a
    // 64-bit integer, so any other value type would throw.
    std::int64_t rowsOf(std::int64_t idchit, const char* table) {
        return std::get<std::int64_t>(
            database
                ->query(std::string("SELECT COUNT(*) FROM \"") + table + "\" WHERE IDCHIT=?",
                        {idchit})
                .rows.at(0)
                .at(0));
    }
};

TEST_F(HistoryFormsTest, ShowsTheHouseholdsDocumentsAndTheLinesOfTheSelectedOne) {
    auto form = openHistory(Role::Casier);
    auto* docs = form->documents();
    auto* lines = form->lines();
    EXPECT_EQ(headings(docs), (QStringList{"Document justificativ", "Suma", "Platitor", "Casier"}));
    EXPECT_EQ(headings(lines), (QStringList{"Grupa", "Rest.", "Penal. rest.", "Avans", "Curent",
                                            "Penalit.", "Reducere", "Suma"}));
    QStringList captions;
    for (auto* l : form->findChildren<QLabel*>())
        captions << l->text();
    for (const char* c : {"  Chitante taiate", "  Continut chitanta", "RESTANTE", "CURENTE"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(c))) << c;

    // Only household 1's documents, each with the total of its lines.
    EXPECT_EQ(column(docs, 0), (QStringList{"CHIT. seria AB nr.51 / 15.03.2010",
                                            "CHIT. seria AB nr.52 / 02.04.2010"}));
    // Receipt 51 totals its two lines, 40 + 20 = 60; receipt 52 has the single fine of 100.
    EXPECT_EQ(column(docs, 1), (QStringList{"60", "100"}));
    EXPECT_EQ(column(docs, 2), (QStringList{"POPESCU ION", "POPESCU ION"}));
    EXPECT_EQ(column(docs, 3), (QStringList{"CASIER1", "CASIER1"}));

    // On opening, the first document is selected and its lines fill the lower grid;
    // selectedDocument gives the receipt id.
    EXPECT_EQ(form->selectedDocument(), 1);
    EXPECT_EQ(column(lines, 0), (QStringList{"Impozit pe cladiri", "Apa potabila"}));
    QStringList first;
    for (int c = 1; c < lines->columnCount(); ++c)
        first << lines->item(0, c)->text();
    // The line's values come back in the order they were posted, without the group name.
    EXPECT_EQ(first, (QStringList{"10", "2", "0", "30", "1", "3", "40"}));

    // Down goes to the focused documents grid, moves to receipt 2 and reloads the lines.
    pressKey(form.get(), Qt::Key_Down);
    EXPECT_EQ(form->selectedDocument(), 2);
    EXPECT_EQ(column(lines, 0), QStringList{"Amenzi"});
    EXPECT_EQ(column(lines, 7), QStringList{"100"});
}

TEST_F(HistoryFormsTest, TabLeavesTheGridForTheButtonsAndTheCurrentCellIsFramed) {
    auto form = openHistory(Role::Casier);
    // A printer is set so that Listeaza is enabled and takes its place in the Tab order.
    form->setReceiptPrinter([](std::int64_t) {});
    auto* docs = form->documents();
    ASSERT_EQ(form->focusWidget(), docs);
    // Grabs the grid's viewport and compares one pixel just inside the left edge of the current
    // cell with the grid's focus colour.
    auto frameAt = [docs] {
        const QImage shot = docs->viewport()->grab().toImage();
        const QRect cell = docs->visualRect(docs->currentIndex());
        return shot.pixelColor(cell.left() + 1, cell.center().y()) == gui::gridFocusColor();
    };
    EXPECT_TRUE(frameAt());

    QStringList reached;
    // Four Tabs reach the four buttons in this order; four Shift+Tabs lead back to the grid.
    for (int i = 0; i < 4; ++i) {
        pressKey(form.get(), Qt::Key_Tab);
        reached << form->focusWidget()->objectName();
    }
    EXPECT_EQ(reached, (QStringList{"Modifica", "Listeaza", "Anuleaza", "Inchide"}));
    EXPECT_FALSE(frameAt());  // only the focused grid marks its cell

    for (int i = 0; i < 4; ++i)
        pressKey(form.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(form->focusWidget(), docs);
    // The arrows still move between the rows.
    pressKey(form.get(), Qt::Key_Down);
    EXPECT_EQ(form->selectedDocument(), 2);
    EXPECT_TRUE(frameAt());
}

TEST_F(HistoryFormsTest, ListeazaPrintsTheSelectedDocumentOnlyWithAPrinter) {
    auto form = openHistory(Role::Casier);
    auto* listeaza = button(form.get(), "Listeaza");
    // Without a printer the button stays disabled.
    EXPECT_FALSE(listeaza->isEnabled());

    std::vector<std::int64_t> printed;
    form->setReceiptPrinter([&](std::int64_t id) { printed.push_back(id); });
    ASSERT_TRUE(listeaza->isEnabled());
    pressKey(form.get(), Qt::Key_Down);
    clickMouse(listeaza);
    EXPECT_EQ(printed, std::vector<std::int64_t>{2});

    // A household without documents: nothing to list.
    database->execute("DELETE FROM \"Chitante.dbf\"");
    form->reload();
    // After the reload no document is left, so the printer is not called and only the balloon
    // answers.
    clickMouse(listeaza);
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_TRUE(gui::BalloonHint::instance().isVisible());
    EXPECT_EQ(gui::BalloonHint::instance().text(), "Nu aveti ce lista!");
}

TEST_F(HistoryFormsTest, AdminCancelsOnlyTheLastDocumentAndOnlyOnDa) {
    auto form = openHistory(Role::Admin);
    auto* anuleaza = button(form.get(), "Anuleaza");

    {  // The older document: refused after the question.
        MessageAnswerer answer(MessageDialog::ResultDa);
        clickMouse(anuleaza);
        // Two messages: the question, answered Da, then the refusal, because receipt 51 is not the
        // last of the household.
        ASSERT_EQ(answer.shown.size(), 2u);
        EXPECT_EQ(answer.shown[0].title, "Anulare chitanta");
        EXPECT_EQ(answer.shown[0].text, "Stergem chitanta CHIT. seria AB nr.51 / 15.03.2010 ?");
        EXPECT_EQ(answer.shown[1].title, "Anulare");
        EXPECT_EQ(answer.shown[1].text, "Nu puteti anula decat ultima chitanta!");
    }
    EXPECT_EQ(form->documents()->rowCount(), 2);
    // The refused cancel leaves no copy of receipt 1 in ChitAnul.
    EXPECT_EQ(rowsOf(1, "ChitAnul.dbf"), 0);

    pressKey(form.get(), Qt::Key_Down);
    {  // "NU" leaves it.
        MessageAnswerer answer(MessageDialog::ResultNu);
        clickMouse(anuleaza);
        ASSERT_EQ(answer.shown.size(), 1u);
    }
    EXPECT_EQ(form->documents()->rowCount(), 2);
    EXPECT_FALSE(form->cancelledAny());

    {  // "DA" on the last one cancels it.
        MessageAnswerer answer(MessageDialog::ResultDa);
        clickMouse(anuleaza);
        ASSERT_EQ(answer.shown.size(), 2u);
        EXPECT_EQ(answer.shown[0].text, "Stergem chitanta CHIT. seria AB nr.52 / 02.04.2010 ?");
        EXPECT_EQ(answer.shown[1].title, "Anulare operatiune");
        EXPECT_EQ(answer.shown[1].text, "Operatiunea a fost anulata!");
    }
    // The cancelled receipt leaves Chitante for one row in ChitAnul, and the selection falls back
    // to the remaining document.
    EXPECT_TRUE(form->cancelledAny());
    EXPECT_EQ(column(form->documents(), 0), QStringList{"CHIT. seria AB nr.51 / 15.03.2010"});
    EXPECT_EQ(form->selectedDocument(), 1);
    EXPECT_EQ(rowsOf(2, "Chitante.dbf"), 0);
    EXPECT_EQ(rowsOf(2, "ChitAnul.dbf"), 1);

    // Now the remaining one is the last; after it, nothing is left to cancel.
    {
        MessageAnswerer answer(MessageDialog::ResultDa);
        // The first click cancels receipt 51 and gives messages 0 and 1. The second finds no
        // documents and says so as message 2, without asking first.
        clickMouse(anuleaza);
        clickMouse(anuleaza);
        ASSERT_EQ(answer.shown.size(), 3u);
        EXPECT_EQ(answer.shown[2].title, "Anulare chitanta");
        EXPECT_EQ(answer.shown[2].text, "Nu aveti ce sterge!");
    }
    EXPECT_EQ(form->documents()->rowCount(), 0);
    EXPECT_EQ(form->lines()->rowCount(), 0);
}

TEST_F(HistoryFormsTest, RolesThatMayNotActAreToldAtTheButton) {
    struct Case {
        Role role;
        const char* button;
        const char* complaint;
    };
    // Casier and OperatorDeRol may not cancel and Casier may not correct; the Modifica test below
    // shows OperatorDeRol may correct.
    const Case cases[] = {{Role::Casier, "Anuleaza", "Nu-i voie aici!"},
                          {Role::OperatorDeRol, "Anuleaza", "Nu-i voie aici!"},
                          {Role::Casier, "Modifica", "Nu aveti voie aici!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " as " + std::string(app::roleName(c.role)));
        auto form = openHistory(c.role);
        MessageAnswerer answer(MessageDialog::ResultDa);
        // Receipt 2 is selected so a permitted action would have touched it. The checks expect no
        // message box, the complaint in the balloon and no change in the data.
        pressKey(form.get(), Qt::Key_Down);
        clickMouse(button(form.get(), c.button));
        QApplication::processEvents();
        EXPECT_TRUE(answer.shown.empty());
        EXPECT_EQ(gui::BalloonHint::instance().text(), c.complaint);
        EXPECT_EQ(form->documents()->rowCount(), 2);
        EXPECT_EQ(rowsOf(2, "Chitante.dbf"), 1);
        EXPECT_FALSE(form->cancelledAny());
        // Hidden so that the next case reads its own complaint.
        gui::BalloonHint::instance().hide();
    }
}

TEST_F(HistoryFormsTest, ModificaCorrectsSeriesAndNumberAndRefusesNumberZero) {
    auto form = openHistory(Role::OperatorDeRol);
    pressKey(form.get(), Qt::Key_Down);
    bool refusedZero = false;
    // The first function acts on the modal dialog while it is shown; the second opens it.
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Modificare");
            auto* seria = d.findChild<QLineEdit*>("Seria");
            auto* numarul = d.findChild<QLineEdit*>("Numarul");
            // The dialog opens with the selected receipt's series and number.
            EXPECT_EQ(seria->text(), "AB");
            EXPECT_EQ(numarul->text(), "52");
            seria->setFocus();
            clearByKeys(seria);
            // Typed in lower case; the list shows the series as XY afterwards.
            typeText(seria, "xy");
            numarul->setFocus();
            clearByKeys(numarul);
            typeText(numarul, "0");
            // Number 0 is refused: the dialog stays open and the balloon names the fault.
            pressKey(&d, Qt::Key_Return);
            refusedZero = d.isVisible() &&
                          gui::BalloonHint::instance().text() == QStringLiteral("Numar incorect!");
            clearByKeys(numarul);
            typeText(numarul, "777");
            pressKey(&d, Qt::Key_Return);
        },
        [&] { clickMouse(button(form.get(), "Modifica")); });
    EXPECT_TRUE(refusedZero);
    EXPECT_EQ(column(form->documents(), 0), (QStringList{"CHIT. seria AB nr.51 / 15.03.2010",
                                                         "CHIT. seria XY nr.777 / 02.04.2010"}));
    // After the correction the selection stays on the corrected document.
    EXPECT_EQ(form->selectedDocument(), 2);

    // Escape abandons.
    test::whileModal(
        [&](QDialog& d) {
            auto* numarul = d.findChild<QLineEdit*>("Numarul");
            numarul->setFocus();
            typeText(numarul, "9");
            // Escape closes the dialog without keeping the 9 typed after 777.
            pressKey(&d, Qt::Key_Escape);
        },
        [&] { clickMouse(button(form.get(), "Modifica")); });
    EXPECT_EQ(form->documents()->item(1, 0)->text(), "CHIT. seria XY nr.777 / 02.04.2010");
}

// Before each test receipt 2 of household 1 and receipt 3 of household 2 are cancelled as Admin.
// Each is the last of its household, so the list holds two documents from different households
// while receipt 1 stays in the history.
class CancelledListTest : public HistoryFormsTest {
protected:
    void SetUp() override {
        HistoryFormsTest::SetUp();
        collect::cancelDocument(*database, Role::Admin, collect::HistoryScope::ofHousehold(1), 2);
        collect::cancelDocument(*database, Role::Admin, collect::HistoryScope::ofHousehold(2), 3);
    }
};

TEST_F(CancelledListTest, ShowsTheCancelledDocumentsAndSortsOnAColumnTitleClick) {
    CancelledReceiptsWindow form(*database, "VALEA MARE");
    form.show();
    QApplication::processEvents();
    auto* docs = form.documents();
    EXPECT_EQ(headings(docs), (QStringList{"Document justificativ", "Localitatea", "ROL", "Suma",
                                           "Titular", "Casier"}));
    EXPECT_EQ(headings(form.lines()), (QStringList{"Grupa", "Rest.", "Majorari", "Avans", "Curent",
                                                   "Majorari", "Reducere", "Suma"}));
    // The cancelled list labels its documents differently from the history form.
    EXPECT_EQ(column(docs, 0),
              (QStringList{"Chit.AB nr.52 / 02.04.2010", "Chit.AB nr.53 / 03.04.2010"}));
    EXPECT_EQ(column(docs, 4), (QStringList{"POPESCU ION", "IONESCU ANA"}));
    EXPECT_EQ(column(form.lines(), 0), QStringList{"Amenzi"});

    // Clicking Titular sorts the rows by holder name, ascending.
    clickColumnTitle(docs, 4);  // "Titular"
    EXPECT_EQ(column(docs, 4), (QStringList{"IONESCU ANA", "POPESCU ION"}));
    EXPECT_EQ(form.selectedDocument(), 2);  // the selection stays on its document
    EXPECT_EQ(column(form.lines(), 0), QStringList{"Amenzi"});

    // The sums sort as numbers: 7 comes before 100, where a text sort would put "100" first.
    clickColumnTitle(docs, 3);  // "Suma"
    EXPECT_EQ(column(docs, 3), (QStringList{"7", "100"}));
    // Up moves to the top row, now receipt 3 with its sum of 7, and its lines replace the fine.
    pressKey(&form, Qt::Key_Up);
    EXPECT_EQ(form.selectedDocument(), 3);
    EXPECT_EQ(column(form.lines(), 0), QStringList{"Impozit pe teren"});
}

TEST_F(CancelledListTest, ListeazaPreviewsTheSummary) {
    CancelledReceiptsWindow form(*database, "VALEA MARE");
    form.show();
    QApplication::processEvents();
    bool previewed = false;
    // Listeaza opens a print preview, which is rejected here to close it.
    test::whileModal(
        [&](QDialog& d) {
            previewed = qobject_cast<QPrintPreviewDialog*>(&d) != nullptr;
            d.reject();
        },
        [&] { clickMouse(form.findChild<QPushButton*>("Listeaza")); });
    EXPECT_TRUE(previewed);

    // The summary draws something on its page.
    QImage page(1123, 794, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        CancelledReceiptsWindow::paintSummary(painter, page.rect(),
                                              collect::cancelledSummary(form.list(), "VALEA MARE"));
    }
    // Every second pixel in each direction is sampled; more than 100 dark samples count as
    // something drawn on the page.
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
}

TEST_F(HistoryFormsTest, NoCancelledDocumentsIsToldAndNothingOpens) {
    // The base fixture has cancelled nothing, so open() answers with a single message.
    MessageAnswerer answer;
    CancelledReceiptsWindow::open(*database, "VALEA MARE");
    ASSERT_EQ(answer.shown.size(), 1u);
    EXPECT_EQ(answer.shown[0].title, "Chitante anulate");
    EXPECT_EQ(answer.shown[0].text, "Nu exista chitante anulate!");
}

}  // namespace
