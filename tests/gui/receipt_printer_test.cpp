// The printed receipt: the page written as PDF and read back as text, the preview, the
// printer and its failure.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "collect/receipt.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/schema.h"
#include "gui/collect/receipt_page.h"
#include "gui/collect/receipt_printer.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

using rarove::collect::ReceiptData;
using rarove::collect::ReceiptLine;

// Builds one receipt line whose total is curente + restante + majorari - bonificatie; the fifth
// amount is set to 0 here and then overwritten. For example, (110, 70, 8, 0) gives 188 and (40, 0,
// 0, 4) gives 36, which are the totals the row patterns below expect.
ReceiptLine line(const std::string& name, const std::string& code, std::int64_t curente,
                 std::int64_t restante, std::int64_t majorari, std::int64_t bonificatie) {
    ReceiptLine l{name, code, {curente, restante, majorari, bonificatie, 0}};
    l.amounts.total = curente + restante + majorari - bonificatie;
    return l;
}

// A receipt of a natural person with `lines`, totals summed.
ReceiptData receipt(const std::vector<ReceiptLine>& lines, bool note = true) {
    // The identification fields are fixed literals so that the PDF tests can search for each of
    // them verbatim. The totals are summed field by field over `lines`, and the grand total uses
    // the same formula as line(). For threeLines() the curente are 110+40+30=180, restante 70,
    // majorari 8, bonificatie 0+4+4=8, and the total is 180+70+8-8=250.
    ReceiptData r;
    r.county = "Judetul Vaslui";
    r.issuer = "Primaria comunei Dealu Mare";
    r.fiscalCode = "4539812";
    r.locality = "DEALU MARE";
    r.series = "CAS";
    r.number = "4711";
    r.date = "15.03.2010";
    r.rol = "0042";
    r.taxpayer = "POPESCU ION";
    r.address = "Str. Morii 3";
    r.payer = "POPESCU ANA";
    r.personKind = "PF";
    r.personalCode = "1700101226789";
    r.registrationCode = " - ";
    r.collector = "IONESCU MARIA";
    r.collectorId = "L 77";
    r.lines = lines;
    for (const auto& l : lines) {
        r.totals.curente += l.amounts.curente;
        r.totals.restante += l.amounts.restante;
        r.totals.majorari += l.amounts.majorari;
        r.totals.bonificatie += l.amounts.bonificatie;
    }
    r.totals.total =
        r.totals.curente + r.totals.restante + r.totals.majorari - r.totals.bonificatie;
    r.validityNote = note;
    return r;
}

// Three lines fit easily on one page, so the rest of the line slots stay empty. `note` is passed
// through to validityNote.
ReceiptData threeLines(bool note = true) {
    return receipt({line("Impozit pe cladiri - Impozit cladiri", "07.02.01.01", 110, 70, 8, 0),
                    line("Impozit pe teren intravilan - Teren", "07.02.02.01", 40, 0, 0, 4),
                    line("Taxa pe pasune - Pasunat", "36.02.50", 30, 0, 0, 4)},
                   note);
}

// Waits up to 30 seconds for the process to finish. A timeout or a non-zero exit is recorded as a
// non-fatal expectation, so the test goes on with whatever standard output was read, possibly an
// empty string.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of the PDF, laid out as on the page; pages end with a form feed.
QString pdfText(const std::filesystem::path& pdf) {
    // "-layout" keeps each printed row on one text line with its columns in order, which row() and
    // totalsRow() depend on. "-" sends the text to standard output, where run() collects it.
    return run(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
}

// Counts literal occurrences of `what`. Since the sheet carries two copies of the receipt, most
// expectations below are 2.
int count(const QString& text, const QString& what) {
    return static_cast<int>(text.count(what));
}
int countMatches(const QString& text, const QString& pattern) {
    int n = 0;
    // MultilineOption makes ^ and $ match at every line break, so each anchored row pattern counts
    // whole text lines rather than one match over the entire document.
    auto it = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// A line slot of the text: the cells in order, separated by blanks only.
QString row(const QStringList& cells) {
    QStringList escaped;
    for (const QString& c : cells)
        escaped << QRegularExpression::escape(c);
    return QStringLiteral("^\\s*") + escaped.join(QStringLiteral("\\s+")) + QStringLiteral("\\s*$");
}
// The totals row; the letters of "T O T A L " stand so close that a text reader may join them.
QString totalsRow(const QStringList& amounts) {
    // The amounts are joined unescaped, which works because they are plain digits. "T ?O ?T ?A ?L"
    // matches both "TOTAL" and "T O T A L".
    return QStringLiteral("^\\s*T ?O ?T ?A ?L\\s+") + amounts.join(QStringLiteral("\\s+")) +
           QStringLiteral("\\s*$");
}
// Seven dashes, one for each column (name, code, four amounts, total), mark a line slot with no
// receipt line in it.
const QString kEmptySlot = QStringLiteral("^\\s*-(\\s+-){6}\\s*$");

TEST(ReceiptPdf, BothCopiesShowEveryElementAndTheLinesInTheirColumns) {
    rarove::test::TempDir dir;
    const auto pdf = dir / "chitanta.pdf";
    rarove::gui::saveReceiptPdf(threeLines(), pdf);
    const QString text = pdfText(pdf);
    // pdftotext ends every page with a form feed, so exactly one form feed means exactly one page.
    ASSERT_EQ(count(text, QStringLiteral("\f")), 1) << "one page";

    // Each heading, label and value must occur once per copy, which makes two occurrences in
    // total.
    for (const char* s : {"Judetul Vaslui",
                          "Primaria comunei Dealu Mare",
                          "Cod inregistrare fiscala (C.U.I.): 4539812",
                          "DEALU MARE",
                          "CHITANTA",
                          "PENTRU CREANTE ALE BUGETELOR LOCALE",
                          "Seria",
                          "4711",
                          "ELEMENTE DE IDENTIFICARE A PLATITORULUI",
                          "CONTRIBUABIL:",
                          "POPESCU ION",
                          "Str. Morii 3",
                          "PLATITOR:",
                          "POPESCU ANA",
                          "NR.DE ROL NOMINAL UNIC",
                          "0042",
                          "Cod numeric personal",
                          "1700101226789",
                          "Cod unic de inregistrare",
                          "DENUMIREA CREANTEI",
                          "CODUL",
                          "din clasificatia bugetara",
                          "BUGETULUI LOCAL",
                          "SUMELE INCASATE",
                          "- lei -",
                          "Curente",
                          "Restante",
                          "Majorari",
                          "Bonificatie",
                          "LEGITIMATIA",
                          "NR.:",
                          "L 77",
                          "NUMELE SI PRENUMELE",
                          "IONESCU MARIA",
                          "SEMNATURA,",
                          "DATA INCASARII :",
                          "15.03.2010",
                          "Chitantele sunt valabile numai daca au aplicat pe verso",
                          "sigiliul autoritatii administratiei publice locale."})
        EXPECT_EQ(count(text, QString::fromLatin1(s)), 2) << s;

    // The word boundaries count "PF" and "CAS" only as whole words, not where these letters sit
    // inside a longer word.
    EXPECT_EQ(countMatches(text, QStringLiteral("\\bPF\\b")), 2);
    EXPECT_EQ(countMatches(text, QStringLiteral("\\bCAS\\b")), 2);
    EXPECT_EQ(countMatches(text, QStringLiteral("A INCASATORULUI\\s+==>")), 2);
    EXPECT_EQ(countMatches(text, row({"Impozit pe cladiri - Impozit cladiri", "07.02.01.01", "110",
                                      "70", "8", "0", "188"})),
              2);
    EXPECT_EQ(countMatches(text, row({"Impozit pe teren intravilan - Teren", "07.02.02.01", "40",
                                      "0", "0", "4", "36"})),
              2);
    EXPECT_EQ(countMatches(
                  text, row({"Taxa pe pasune - Pasunat", "36.02.50", "30", "0", "0", "4", "26"})),
              2);
    // Three filled lines leave five empty slots in each copy, so a copy has eight slots in all.
    // The same count explains the page break in the ten-line test.
    EXPECT_EQ(countMatches(text, kEmptySlot), 2 * 5);
    // These are the sums worked out in receipt(): 180 curente, 70 restante, 8 majorari, 8
    // bonificatie, 250 in total.
    EXPECT_EQ(countMatches(text, totalsRow({"180", "70", "8", "8", "250"})), 2);
}

TEST(ReceiptPdf, ValidityNoteOnlyWhenSwitchedOn) {
    rarove::test::TempDir dir;
    for (const bool note : {true, false}) {
        // In both runs the collection date serves as a control, showing that only the note itself
        // disappears.
        SCOPED_TRACE(note ? "PE_VERSO DA" : "PE_VERSO NU");
        const auto pdf = dir / (note ? "da.pdf" : "nu.pdf");
        rarove::gui::saveReceiptPdf(threeLines(note), pdf);
        const QString text = pdfText(pdf);
        EXPECT_EQ(count(text, QStringLiteral("aplicat pe verso")), note ? 2 : 0);
        EXPECT_EQ(count(text, QStringLiteral("sigiliul autoritatii")), note ? 2 : 0);
        EXPECT_EQ(count(text, QStringLiteral("DATA INCASARII :")), 2);
    }
}

TEST(ReceiptPdf, CopiesFillOneHalfOfTheSheetEach) {
    rarove::test::TempDir dir;
    const auto pdf = dir / "chitanta.pdf";
    rarove::gui::saveReceiptPdf(threeLines(), pdf);
    // "-bbox" writes the page size and the box of every word, in points, with y growing down the
    // page; the checks on the two halves below rely on that direction.
    const QString html =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
    const auto page =
        QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""))
            .match(html);
    ASSERT_TRUE(page.hasMatch());
    const double width = page.captured(1).toDouble();
    const double height = page.captured(2).toDouble();
    // A4 portrait in points is 595.3 by 841.9, so the middle of the sheet lies at about 420.95.
    EXPECT_NEAR(width, 595.3, 1.0);  // A4 portrait, in points
    EXPECT_NEAR(height, 841.9, 1.0);

    // Every word lies on the sheet; each copy's first and last words lie in its own half.
    std::vector<double> titles, notes;
    auto words =
        QRegularExpression(QStringLiteral("<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" "
                                          "xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"))
            .globalMatch(html);
    int n = 0;
    while (words.hasNext()) {
        const auto w = words.next();
        ++n;
        EXPECT_GE(w.captured(1).toDouble(), 0.0);
        EXPECT_GE(w.captured(2).toDouble(), 0.0);
        EXPECT_LE(w.captured(3).toDouble(), width);
        EXPECT_LE(w.captured(4).toDouble(), height);
        // The top of each "CHITANTA" title marks where a copy starts, and the bottom of "sigiliul"
        // in the validity note marks where it ends.
        if (w.captured(5) == QLatin1String("CHITANTA")) titles.push_back(w.captured(2).toDouble());
        if (w.captured(5) == QLatin1String("sigiliul")) notes.push_back(w.captured(4).toDouble());
    }
    // Requiring more than 100 words guards against the word pattern matching nothing, which would
    // make the bounds checks in the loop pass vacuously.
    EXPECT_GT(n, 100);
    ASSERT_EQ(titles.size(), 2u);
    ASSERT_EQ(notes.size(), 2u);
    // The first copy must end above the middle and the second must start below it, so neither copy
    // crosses into the other half.
    EXPECT_LT(notes[0], height / 2);
    EXPECT_GT(titles[1], height / 2);
    EXPECT_LT(notes[1], height);
}

TEST(ReceiptPdf, MoreThanEightLinesContinueOnASecondPage) {
    std::vector<ReceiptLine> lines;
    // Line i carries curente i and total i, so the whole receipt totals 1+2+...+10 = 55.
    for (int i = 1; i <= 10; ++i)
        lines.push_back(line("Taxa " + std::to_string(i) + " - Denumire", "COD" + std::to_string(i),
                             i, 0, 0, 0));
    rarove::test::TempDir dir;
    const auto pdf = dir / "chitanta.pdf";
    rarove::gui::saveReceiptPdf(receipt(lines), pdf);
    // The text ends with a form feed; SkipEmptyParts drops the empty piece after it.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(countMatches(pages[0], row({"Taxa 8 - Denumire", "COD8", "8", "0", "0", "0", "8"})),
              2);
    EXPECT_EQ(countMatches(pages[0], kEmptySlot), 0);
    EXPECT_EQ(countMatches(pages[1], row({"Taxa 9 - Denumire", "COD9", "9", "0", "0", "0", "9"})),
              2);
    EXPECT_EQ(
        countMatches(pages[1], row({"Taxa 10 - Denumire", "COD10", "10", "0", "0", "0", "10"})), 2);
    EXPECT_EQ(countMatches(pages[1], kEmptySlot), 2 * 6);
    EXPECT_EQ(count(pages[0], QStringLiteral("Pagina 1 din 2")), 2);
    EXPECT_EQ(count(pages[1], QStringLiteral("Pagina 2 din 2")), 2);
    // The receipt's total is on both pages.
    for (const QString& page : pages.mid(0, 2))
        EXPECT_EQ(countMatches(page, totalsRow({"55", "0", "0", "0", "55"})), 2);
}

TEST(ReceiptPdf, UnwritableFileThrows) {
    rarove::test::TempDir dir;
    // The "missing" folder is never created, so the file cannot be opened and saveReceiptPdf must
    // throw.
    EXPECT_THROW(rarove::gui::saveReceiptPdf(threeLines(), dir / "missing" / "x.pdf"),
                 std::runtime_error);
}

// ---- listing: printer, preview, failures ----

QPrinter* pdfPrinter(QPrinter& printer, const std::filesystem::path& file) {
    // Redirects the printer to a PDF file, so that what is "printed" can be read back with
    // pdftotext. The printer must outlive the printReceipt call that receives the returned
    // pointer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    return &printer;
}

const QString kPrinterFailure = QStringLiteral(
    "Imprimanta nu este pregatita sau nu este instalata!\n"
    "Intrati la istoric chitante si listati din nou!");

TEST(ReceiptListing, PrintsOnThePrinterOrComplainsWhenItFails) {
    rarove::test::TempDir dir;
    {
        // Each block has its own answerer, so its shown list holds only the messages raised in
        // that block. The second argument false asks for no preview; the preview test below passes
        // true.
        rarove::test::MessageAnswerer answerer;
        QPrinter printer(QPrinter::HighResolution);
        EXPECT_TRUE(rarove::gui::printReceipt(threeLines(), false, nullptr,
                                              pdfPrinter(printer, dir / "printed.pdf")));
        EXPECT_TRUE(answerer.shown.empty());
        EXPECT_EQ(
            countMatches(pdfText(dir / "printed.pdf"), totalsRow({"180", "70", "8", "8", "250"})),
            2);
    }
    {
        rarove::test::MessageAnswerer answerer;
        QPrinter printer(QPrinter::HighResolution);
        // The "nowhere" folder does not exist, so output fails and exactly one message with the
        // printer-failure text must appear.
        EXPECT_FALSE(rarove::gui::printReceipt(threeLines(), false, nullptr,
                                               pdfPrinter(printer, dir / "nowhere" / "x.pdf")));
        ASSERT_EQ(answerer.shown.size(), 1u);
        EXPECT_EQ(answerer.shown[0].title, QStringLiteral("Listare chitanta"));
        EXPECT_EQ(answerer.shown[0].text, kPrinterFailure);
    }
}

TEST(ReceiptListing, WithoutAnInstalledPrinterTheDefaultPrinterFails) {
    // The test is skipped when any printer is installed, so that nothing is sent to a real device;
    // without one, the default printer must fail with the same message.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here; nothing is printed on it";
    rarove::test::MessageAnswerer answerer;
    EXPECT_FALSE(rarove::gui::printReceipt(threeLines(), false));
    ASSERT_EQ(answerer.shown.size(), 1u);
    EXPECT_EQ(answerer.shown[0].text, kPrinterFailure);
}

class ReceiptListingDb : public ::testing::Test {
protected:
    // The test needs a Data folder holding an empty Chitante table built from the schema's field
    // list, and a counter file in the same folder.
    rarove::test::TempDir dir;
    std::unique_ptr<rarove::db::Database> database;
    std::unique_ptr<rarove::db::CounterFile> counters;
    rarove::app::Settings settings;

    void SetUp() override {
        std::filesystem::create_directory(dir / "Data");
        database = std::make_unique<rarove::db::Database>(dir / "Data", dir / "Work");
        database->createTable(rarove::db::Folder::Data, "Chitante.dbf",
                              rarove::db::findTable("Chitante.dbf")->fields);
        counters = std::make_unique<rarove::db::CounterFile>(dir / "Data");
    }
    void addRow(std::int64_t idchit, const std::string& tip, const std::string& grupa) {
        // Every row belongs to document `idchit`, with a fixed series, number, date and a current
        // amount of 5; only the group and the type vary. The tests below show that rows of type C
        // are listed and a document with only type N rows is refused.
        database->execute(
            "INSERT INTO Chitante (IDCHIT, SERIA, NR, DATAI, GRUPA, DENUM, TIPF, CURENT, TIP) "
            "VALUES (?, 'CAS', 12, '2010-03-15', ?, 'Denumire', 'F', 5, ?)",
            {idchit, grupa, tip});
    }
};

TEST_F(ReceiptListingDb, PreviewShowsEveryPageWhenSwitchedOn) {
    // Ten rows of type C give ten receipt lines, which at eight slots per page makes two pages.
    for (int i = 0; i < 10; ++i)
        addRow(1, "C", "Grupa " + std::to_string(i));
    settings.setPreviewReceipts(true);
    QPrinter printer(QPrinter::HighResolution);
    QString title;
    int pages = -1;
    QTimer poll;
    // printReceipt blocks inside the modal preview, so this timer watches from within that
    // dialog's event loop. It waits until pages are rendered before recording the title and the
    // page count, then rejects the dialog; a rejected preview prints nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        if (!preview || preview->pageCount() == 0) return;
        title = dialog->windowTitle();
        pages = preview->pageCount();
        dialog->reject();
    });
    poll.start(20);
    EXPECT_TRUE(rarove::gui::printReceipt(*database, *counters, settings, 1, nullptr,
                                          pdfPrinter(printer, dir / "preview.pdf")));
    EXPECT_EQ(title, QStringLiteral("Listare chitanta"));
    EXPECT_EQ(pages, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "preview.pdf")) << "a preview prints nothing";
}

TEST_F(ReceiptListingDb, DocumentWithoutReceiptRowsIsNotListed) {
    // Only a type N row exists for document 2, so there is nothing to list.
    addRow(2, "N", "Impozit pe cladiri");
    rarove::test::MessageAnswerer answerer;
    QPrinter printer(QPrinter::HighResolution);
    EXPECT_FALSE(rarove::gui::printReceipt(*database, *counters, settings, 2, nullptr,
                                           pdfPrinter(printer, dir / "none.pdf")));
    ASSERT_EQ(answerer.shown.size(), 1u);
    EXPECT_EQ(answerer.shown[0].title, QStringLiteral("Listare chitanta"));
    EXPECT_EQ(answerer.shown[0].text, QStringLiteral("Chitanta nu contine nimic!"));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.pdf"));
}

// The preview's "Salveaza PDF": the file chosen in the file dialog receives the receipt,
// both copies; the preview stays open and prints nothing on its printer.
TEST(ReceiptListing, PreviewSavesThePdfChosenInTheFileDialog) {
    rarove::test::TempDir dir;
    const std::filesystem::path chosen = dir / "saved.pdf";
    QPrinter printer(QPrinter::HighResolution);
    QString proposed;
    bool triggered = false;
    bool savedWhileOpen = false;
    std::filesystem::path accepted;
    // Two timers: Qt does not fire a timer again while its handler still runs, and the
    // file dialog opens inside the preview's handler.
    QTimer answerFiles;
    QObject::connect(&answerFiles, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // While the file dialog is closing it can still be the active modal widget on a later
        // tick; the "answered" property keeps it from being answered twice.
        if (!files || files->property("answered").toBool()) return;
        files->setProperty("answered", true);
        // Records the name proposed by the dialog, which must be a PDF file name.
        proposed = files->selectedFiles().value(0);
        files->selectFile(QString::fromStdString(chosen.string()));
        // The dialog may still put the proposed name back while it reads the folder:
        // what it answers is what must be written.
        accepted = files->selectedFiles().value(0).toStdString();
        static_cast<QDialog*>(files)->accept();  // as "Save" does
    });
    answerFiles.start(20);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview || triggered) return;
        // The save action is looked up by object name; `triggered` makes it fire at most once,
        // even though the preview stays modal across later ticks.
        auto* save = preview->findChild<QAction*>(QStringLiteral("SavePdf"));
        if (!save) return;
        triggered = true;
        EXPECT_EQ(save->text(), QStringLiteral("Salveaza PDF"));
        save->trigger();  // returns once the file dialog has closed
        // The file must already exist when trigger() returns, while the preview is still open.
        savedWhileOpen = !accepted.empty() && std::filesystem::exists(accepted);
        preview->reject();
    });
    poll.start(20);
    // The second argument true opens the preview; neither the poll nor the save should ever let
    // the preview print to its printer file.
    EXPECT_TRUE(rarove::gui::printReceipt(threeLines(), true, nullptr,
                                          pdfPrinter(printer, dir / "printer.pdf")));
    // Stopping the timers keeps them from acting on any later modal dialog.
    poll.stop();
    answerFiles.stop();
    ASSERT_TRUE(triggered);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".pdf"))) << proposed.toStdString();
    EXPECT_TRUE(savedWhileOpen);
    // Only the folder is compared, because the dialog may change the name it finally accepts; the
    // file it accepted is the one that must hold the receipt.
    EXPECT_EQ(accepted.parent_path(), chosen.parent_path());
    ASSERT_TRUE(std::filesystem::exists(accepted));
    EXPECT_EQ(countMatches(pdfText(accepted), totalsRow({"180", "70", "8", "8", "250"})), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "printer.pdf")) << "saving prints nothing";
}

}  // namespace
