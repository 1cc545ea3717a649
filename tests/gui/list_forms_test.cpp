// The registers and lists driven by the keyboard, with the file opener replaced: the roll
// selection ("Listare") with its complaint and its check box, the list-to-collect dialog
// with its complaints, the roll register printed directly (on a PDF printer) and exported,
// the account's "Pagina de &ROL" previewed and saved as a PDF file, and every report from
// F2 on the main strip through to the opener. Set RAROVE_SCREENSHOT_DIR to a folder to
// also save pictures of both dialogs and of the ROL page's preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "collect/rol_page.h"
#include "db/counters.h"
#include "dialog_helpers.h"
#include "docs/docs_fixture.h"
#include "gui/app/balloon.h"
#include "gui/app/main_window.h"
#include "gui/app/progress_window.h"
#include "gui/app/startup_window.h"
#include "gui/collect/cashier_window.h"
#include "gui/docs/collect_list_dialog.h"
#include "gui/docs/list_commands.h"
#include "gui/docs/roll_selection_dialog.h"
#include "gui/widgets/rol_page_preview.h"
#include "gui_events.h"
#include "shell_support.h"

// QtGui's entry for a key press that may be a shortcut (the one QTest uses): true when a
// shortcut took it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace {

using namespace rarove;
using test::enter;
using test::focusName;
using test::items;
using test::pressKey;
using test::retype;
using test::WatchingOpener;

// A key press as the keyboard gives it: a shortcut first (Alt + a button's letter), else
// the focused widget.
void pressShortcut(QWidget* window, int key, Qt::KeyboardModifiers mods) {
    // The shortcut override goes to the focused widget when there is one, else to the window
    // itself, so the shortcut lookup starts from where a real key press would land. Returning at
    // once when the override was taken keeps the same press from also reaching the widget as an
    // ordinary key.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    if (qt_sendShortcutOverrideEvent(target, 0, key, mods)) return;
    pressKey(window, key, mods);
}

// Checks that the single shared balloon shows exactly this text and that focus went back to the
// control that caused it. The text is streamed into the failure messages so a failing check names
// its complaint, and the balloon is hidden afterwards so the next check starts from a hidden
// balloon.
void expectComplaint(QWidget* control, const QString& text) {
    auto& balloon = gui::BalloonHint::instance();
    EXPECT_TRUE(balloon.isVisible()) << text.toStdString();
    EXPECT_EQ(balloon.text(), text);
    EXPECT_TRUE(control->hasFocus()) << text.toStdString();
    balloon.hide();
}

// Runs pdftotext in layout mode with "-" as the output, so the text arrives on standard output,
// and waits at most 30 seconds. If the tool is missing or stalls, whatever was read is returned,
// possibly empty, and the callers' contains checks then fail. Pages are separated by form feeds,
// which the tests split on.
QString pdfText(const std::filesystem::path& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Points the caller's printer at a PDF file and hands back the same printer, so it can be passed
// inline. The printer must outlive the printing call. A file in a folder that does not exist is
// how the tests get a printer that fails.
QPrinter* pdfPrinter(QPrinter& printer, const std::filesystem::path& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    return &printer;
}

// Adds to the docs folder a two-village list, four households and one building-tax balance each,
// which the register and list tests below read.
class ListForms : public docs::test::DocsFolder {
protected:
    void SetUp() override {
        DocsFolder::SetUp();
        // When the base setup already failed fatally, nothing more is written.
        if (HasFatalFailure()) return;
        // The village file holds CRLF-ended lines, and its order gives the order of the village
        // combo boxes after the "all" entry.
        std::ofstream(state.dataFolder / "Sate.lst", std::ios::binary) << "DEAL\r\nVALE\r\n";
        // DEAL: rolls 5 (arrears), 9 (nothing owed at the start of the year), 12; VALE: 1.
        household(1, "DEAL", "5", "Pop Ana", "2800101221144");
        household(2, "DEAL", "9", "Ion Dan");
        household(3, "DEAL", "12", "Vasile Lup");
        household(4, "VALE", "1", "Ion Vale");
        // The trailing 40 and 10 on households 1 and 3 are what the arrears list later adds up to
        // 50. Households 2 and 4 get no such figure.
        balance(1, 1, "Impozit pe cladiri", 100, 100, 0, 40);
        balance(2, 2, "Impozit pe cladiri", 100, 100, 0);
        balance(3, 3, "Impozit pe cladiri", 100, 100, 0, 10);
        balance(4, 4, "Impozit pe cladiri", 100, 100, 0);
        // Copies DATOR into DATORI on every SoldCalc row, so both columns hold the same figure for
        // each balance.
        db().execute("UPDATE SoldCalc SET DATORI = DATOR");
    }
    // The balloon is a process-wide singleton, so one left visible would carry over into the next
    // test.
    void TearDown() override { gui::BalloonHint::instance().hide(); }
};

TEST_F(ListForms, ArrearsListSelectedFromTheKeyboard) {
    // The watching opener records each file handed to it and whether the progress window was
    // visible at that moment. The scoped opener installs it until the end of the test.
    auto watching = std::make_shared<WatchingOpener>();
    app::ScopedFileOpener scoped(watching);
    gui::RollSelectionDialog dialog;
    std::optional<docs::ListResult> result;
    // The first lambda drives the dialog while it is modal, and the second runs the call that
    // opens it.
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TFAlegeROL");
            EXPECT_EQ(d.windowTitle(), "Listare");
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Lista cu Ramasite");
            auto* village = d.findChild<QComboBox*>("Village");
            // " * toate *" comes first, then the villages in the order of Sate.lst.
            EXPECT_EQ(items(village), (QStringList{" * toate *", "DEAL", "VALE"}));
            EXPECT_EQ(village->currentText(), " * toate *");
            auto* from = d.findChild<QLineEdit*>("FromRol");
            EXPECT_EQ(from->text(), "0");
            EXPECT_EQ(d.findChild<QLineEdit*>("ToRol")->text(), "0");
            auto* box = d.findChild<QCheckBox*>("Box");
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->text(), "Excludem ROL-urile fara Ramasite");

            // DEAL, 9 to 5: the complaint at the start.
            ASSERT_EQ(focusName(d), "Village");
            // Down moves the combo from the "all" entry to the first village.
            pressKey(village, Qt::Key_Down);
            EXPECT_EQ(village->currentText(), "DEAL");
            // Enter moves the focus to the next control instead of accepting, as the focus checks
            // after each press show.
            enter(d);
            ASSERT_EQ(focusName(d), "FromRol");
            retype(d, "9");
            enter(d);
            ASSERT_EQ(focusName(d), "ToRol");
            retype(d, "5");
            enter(d);
            ASSERT_EQ(focusName(d), "Box");
            // Enter on the last control with the reversed range 9 to 5 raises the complaint: focus
            // returns to FromRol and the dialog stays open.
            enter(d);
            expectComplaint(from, "Interval incorect!");
            EXPECT_TRUE(d.isVisible());
            // 5 to 12, without the households that owe nothing: Space ticks the box.
            retype(d, "5");
            enter(d);
            retype(d, "12");
            enter(d);
            pressKey(box, Qt::Key_Space);
            EXPECT_TRUE(box->isChecked());
            // With the box ticked, Enter on it now accepts the dialog.
            enter(d);
        },
        [&] {
            result = gui::runBalanceList(dialog, db(), settings, state.outputFolder,
                                         docs::BalanceListKind::Arrears, nullptr);
            return 0;
        });
    // Trace: DEAL limits the list to rolls 5, 9 and 12, and the ticked box drops roll 9, which
    // owes nothing. That leaves 5 and 12, with 40 + 10 = 50.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->file, state.outputFolder / "Ramas0.xlsx");
    ASSERT_EQ(result->rows.size(), 2u);
    EXPECT_EQ(result->rows[0].household.rol, "5");
    EXPECT_EQ(result->rows[1].household.rol, "12");
    EXPECT_EQ(result->total, 50);
    // Opened once the progress window, which showed the list's caption, is gone.
    EXPECT_EQ(watching->opened, std::vector<std::filesystem::path>{result->file});
    // A single false entry means the file was opened once, after the progress window had already
    // been hidden.
    EXPECT_EQ(watching->progressShown, std::vector<bool>{false});
    EXPECT_EQ(gui::ProgressWindow::instance().caption(), "Calculez Lista cu ramasite...");

    // The roll register hides the box; the fields keep what was used.
    std::optional<docs::ReportResult> exported;
    // The same dialog object is run again, so the village and the range from the last run are
    // still filled in.
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Registrul de ROL");
            EXPECT_FALSE(d.findChild<QCheckBox*>("Box")->isVisible());
            EXPECT_EQ(d.findChild<QComboBox*>("Village")->currentText(), "DEAL");
            EXPECT_EQ(d.findChild<QLineEdit*>("ToRol")->text(), "12");
            // Three Enters go from Village to FromRol, then ToRol, then Listeaza. The hidden box
            // is skipped, and the fourth Enter presses the button.
            enter(d);
            enter(d);
            ASSERT_EQ(focusName(d), "ToRol");
            enter(d);
            ASSERT_EQ(focusName(d), "Listeaza");
            enter(d);
        },
        [&] {
            exported = gui::runRollRegisterExport(dialog, db(), state.outputFolder, nullptr);
            return 0;
        });
    ASSERT_TRUE(exported.has_value());
    // All three DEAL rolls in 5..12 are counted, including 9, because the register has no
    // exclusion box.
    EXPECT_EQ(exported->households, 3u);
    EXPECT_EQ(exported->file, state.outputFolder / "ROL0.xlsx");
    EXPECT_EQ(watching->opened.back(), exported->file);
    EXPECT_EQ(gui::ProgressWindow::instance().caption(), "Listare ROL-uri...");

    // Escape cancels.
    test::whileModal([&](QDialog& d) { pressKey(&d, Qt::Key_Escape); },
                     [&] {
                         result = gui::runBalanceList(dialog, db(), settings, state.outputFolder,
                                                      docs::BalanceListKind::Credits, nullptr);
                         return 0;
                     });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(watching->opened.size(), 2u);
}

TEST_F(ListForms, RollRegisterPrintedDirectly) {
    gui::RollSelectionDialog dialog;
    // Each call picks DEAL (index 1), moves focus to Listeaza and presses Enter. It returns what
    // runRollRegisterListing returned, with a fresh printer aimed at the given PDF.
    const auto listed = [&](const std::filesystem::path& pdf) {
        QPrinter printer(QPrinter::HighResolution);
        return test::whileModal(
            [&](QDialog& d) {
                d.findChild<QComboBox*>("Village")->setCurrentIndex(1);
                d.findChild<QPushButton*>("Listeaza")->setFocus();
                enter(d);
            },
            [&] {
                return gui::runRollRegisterListing(dialog, db(), nullptr, pdfPrinter(printer, pdf));
            });
    };
    {
        // "NU" stops before anything is printed.
        test::MessageAnswerer answerer(gui::MessageDialog::ResultNu);
        EXPECT_FALSE(listed(dir / "no.pdf"));
        ASSERT_EQ(answerer.shown.size(), 1u);
        EXPECT_EQ(answerer.shown[0].title, "Listare ROL-uri");
        EXPECT_EQ(answerer.shown[0].text,
                  "Am pregatit pentru listare 3 ROL-uri.\nDoriti sa le trimit la imprimanta ?");
        // Declining leaves no PDF file behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "no.pdf"));
    }
    {
        test::MessageAnswerer answerer(gui::MessageDialog::ResultDa);
        EXPECT_TRUE(listed(dir / "rol.pdf"));
        EXPECT_EQ(answerer.shown.size(), 1u);
        // One job, each household from a new page, in roll order.
        const QStringList pages =
            pdfText(dir / "rol.pdf").split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // Three pages, one for each DEAL household.
        ASSERT_EQ(pages.size(), 3);
        EXPECT_TRUE(pages[0].contains("Pop Ana"));
        EXPECT_TRUE(pages[1].contains("Ion Dan"));
        EXPECT_TRUE(pages[2].contains("Vasile Lup"));
        EXPECT_TRUE(pages[0].contains("Localitatea : DEAL"));
        EXPECT_TRUE(pages[0].contains("IMPOZIT PE CLADIRI"));
        EXPECT_TRUE(pages[0].contains("MAJORARI"));
        EXPECT_EQ(gui::ProgressWindow::instance().caption(), "Listare ROL-uri...");
    }
    {
        // A printer that fails.
        test::MessageAnswerer answerer(gui::MessageDialog::ResultDa);
        // The folder "nowhere" does not exist, so the PDF cannot be written. The confirmation is
        // answered Da, and the printer error follows as the second message.
        EXPECT_FALSE(listed(dir / "nowhere" / "x.pdf"));
        ASSERT_EQ(answerer.shown.size(), 2u);
        EXPECT_EQ(answerer.shown[1].title, "Listare ROL-uri");
        EXPECT_EQ(answerer.shown[1].text, "Imprimanta nu este pregatita sau nu este instalata!");
    }
}

TEST_F(ListForms, LongPageContinuesUnderTheColumnHeaders) {
    // Forty fee groups: more lines than one sheet holds.
    for (int n = 0; n < 40; ++n)
        db().execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DENUM, SUMA2, DINDATA, NR) VALUES "
            "(?, 1, ?, 'Taxa', 10, '2010-02-01', 3)",
            {std::int64_t{100 + n}, "Taxa " + std::to_string(100 + n)});
    // The page is built straight from the database for household 1, without any dialog.
    reg::Household h;
    h.id = 1;
    h.village = "DEAL";
    h.rol = "5";
    h.name = "Pop Ana";
    // Before this, the loop added forty Datorii rows for household 1, IDDAT 100 to 139, grouped
    // "Taxa 100" to "Taxa 139".
    const auto page = collect::rolPage(db(), h);
    const auto pdf = dir / "long.pdf";
    QPrinter printer(QPrinter::HighResolution);
    // printRolPages takes a list of pages, here just one, and the printer.
    ASSERT_TRUE(gui::printRolPages({page}, pdfPrinter(printer, pdf)));
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    // Every sheet repeats the column-header sentence, the continuation sheets included.
    for (const auto& p : pages)
        EXPECT_TRUE(p.contains("se face debitarea sau incasarea"));
    EXPECT_TRUE(pages[1].contains("Nr.ROL 5 - Pop Ana (pagina 2 din"));
    // The last group inserted, "Taxa 139", shows up uppercased on the final sheet.
    EXPECT_TRUE(pages.back().contains("TAXA 139"));
}

TEST_F(ListForms, CollectListWithItsComplaints) {
    auto watching = std::make_shared<WatchingOpener>();
    app::ScopedFileOpener scoped(watching);
    // The date given to the dialog is its starting date and the bound for the past-date complaint.
    gui::CollectListDialog dialog(QDate(2010, 3, 15));
    std::optional<docs::ListResult> result;
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TAddListDeInc");
            EXPECT_EQ(d.windowTitle(), "Lista de incasat");
            auto* village = d.findChild<QComboBox*>("Village");
            EXPECT_EQ(items(village), (QStringList{" * indiferent *", "DEAL", "VALE"}));
            EXPECT_EQ(village->currentText(), " * indiferent *");
            auto* date = d.findChild<QDateEdit*>("Date");
            EXPECT_EQ(date->date(), QDate(2010, 3, 15));
            EXPECT_FALSE(d.findChild<QCheckBox*>("Plusuri")->isChecked());
            EXPECT_EQ(d.findChild<QCheckBox*>("Plusuri")->text(), "Include si plusurile");
            EXPECT_EQ(d.findChild<QCheckBox*>("FaraDebite")->text(),
                      "Include si gospodariile fara debite");

            ASSERT_EQ(focusName(d), "Village");
            enter(d);
            ASSERT_EQ(focusName(d), "Date");
            // March 14 is one day before the dialog's date, which triggers the complaint once
            // Enter passes the last control.
            date->setDate(QDate(2010, 3, 14));
            enter(d);
            ASSERT_EQ(focusName(d), "Plusuri");
            enter(d);
            ASSERT_EQ(focusName(d), "FaraDebite");
            enter(d);
            expectComplaint(date, "Data aleasa nu poate fi din trecut!");
            // March 16 is after the bound. Two Enters then go from Date through Plusuri to
            // FaraDebite.
            date->setDate(QDate(2010, 3, 16));
            enter(d);
            enter(d);
            pressKey(d.focusWidget(), Qt::Key_Space);  // "Include si gospodariile fara debite"
            enter(d);
        },
        [&] {
            result = gui::runCollectList(dialog, db(), settings, state.outputFolder, nullptr);
            return 0;
        });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->file, state.outputFolder / "DeIncasat0.xlsx");
    // All four households are listed, because every village was kept and the ticked box also
    // includes households without debts.
    EXPECT_EQ(result->households, 4u);
    EXPECT_EQ(watching->opened, std::vector<std::filesystem::path>{result->file});
    EXPECT_EQ(watching->progressShown, std::vector<bool>{false});
    EXPECT_EQ(gui::ProgressWindow::instance().caption(), "Calculez Lista de incasat...");
}

TEST_F(ListForms, RolPageFromTheAccountSavedAsPdf) {
    // The first village has no household: none is on the screen.
    state.villages = {"LUNCA", "DEAL", "VALE"};
    // The first village in the state has no household, so the cashier window starts with none
    // selected.
    state.user = {"CASIER1", "", app::Role::Casier, "BV 1"};
    db::CounterFile counters(state.dataFolder);
    gui::CashierWindow form(state, settings, db(), counters);
    form.prepare();
    form.show();
    form.activateWindow();
    QApplication::processEvents();

    // Without a household: the error.
    ASSERT_FALSE(form.household());
    {
        test::MessageAnswerer answerer;
        // Alt+R fires the account's "Pagina de &ROL". With no household chosen, it shows the error
        // message instead of a preview.
        pressShortcut(&form, Qt::Key_R, Qt::AltModifier);
        QApplication::processEvents();
        // The message may come after this event round, so the test waits up to two seconds for it.
        ASSERT_TRUE(test::waitUntil([&] { return !answerer.shown.empty(); }, 2000));
        EXPECT_EQ(answerer.shown[0].title, "Afisare ROL");
        EXPECT_EQ(answerer.shown[0].text, "Alegeti mai intai un contribuabil!");
    }

    auto* village = form.findChild<QComboBox*>("SatCombo");
    village->setFocus();
    // Down moves the village combo from LUNCA to DEAL.
    pressKey(village, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(village->currentText(), "DEAL");
    auto* name = form.findChild<QComboBox*>("NumeCombo");
    name->setFocus();
    // "Ion Dan" comes first by name; the next one is "Pop Ana".
    pressKey(name, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_TRUE(form.household());
    ASSERT_EQ(form.household()->id, 1);

    const std::filesystem::path chosen = dir / "rol.pdf";
    QString title;
    std::filesystem::path accepted;
    bool triggered = false;
    // Every 20 ms, looks for a modal file dialog. The "answered" property keeps the timer from
    // answering the same dialog twice while it stays open. The path is recorded as the dialog
    // reports it, before accepting.
    QTimer answerFiles;
    QObject::connect(&answerFiles, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files || files->property("answered").toBool()) return;
        files->setProperty("answered", true);
        files->selectFile(QString::fromStdString(chosen.string()));
        accepted = files->selectedFiles().value(0).toStdString();
        static_cast<QDialog*>(files)->accept();
    });
    answerFiles.start(20);
    QTimer poll;
    // Waits until the preview has rendered at least one page and has its SavePdf action.
    // Triggering that action opens the file dialog, which the other timer answers. The title is
    // captured before the preview is rejected, and the triggered flag makes this happen only once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview || triggered) return;
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        auto* save = preview->findChild<QAction*>(QStringLiteral("SavePdf"));
        if (!save || !widget || widget->pageCount() == 0) return;
        triggered = true;
        title = preview->windowTitle();
        save->trigger();
        preview->reject();
    });
    poll.start(20);
    // The message dialog took the activation away from the screen: give it back.
    form.activateWindow();
    QApplication::processEvents();
    pressShortcut(&form, Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(test::waitUntil([&] { return triggered; }, 5000));
    poll.stop();
    answerFiles.stop();
    EXPECT_EQ(title, "Afisare ROL");
    ASSERT_TRUE(std::filesystem::exists(accepted));
    const QString text = pdfText(accepted);
    EXPECT_TRUE(text.contains("Pop Ana"));
    EXPECT_TRUE(text.contains("L.R. / L.P."));
    // Either wording counts as the balance section.
    EXPECT_TRUE(text.contains("Debit 2010") || text.contains("IMPOZIT PE CLADIRI"));
    EXPECT_TRUE(text.contains("AMENZI"));
    form.reject();
}

// The main strip after start-up and login: F2 opens "Liste si Formulare", and each
// register and list goes from its entry through its dialog to the opener.
TEST(ListCommands, EveryReportFromTheMainStripToTheOpener) {
    // A temporary home folder, plus a registry folder given through RAROVE_REGISTRY, keep start-up
    // and login away from any real installation.
    rarove::test::TempDir home;
    rarove::test::TempDir registry;
    setenv("RAROVE_REGISTRY", registry.path().c_str(), 1);
    auto opener = std::make_shared<WatchingOpener>();
    app::ScopedFileOpener scoped(opener);
    gui::StartupWindow startup(home.path(), std::make_unique<app::MemoryRegistry>());
    gui::MainWindow main(startup.state());
    startup.setMainForm(&main);
    const QDate today = QDate::currentDate();
    gui::installListCommands(main, startup, today);
    startup.show();
    // The startup window finishes on its own, and only then is the database there to be filled.
    ASSERT_TRUE(test::waitUntil([&] { return startup.finished(); }));
    QApplication::processEvents();
    auto& db = *startup.database();
    // One household with a balance, two Datorii rows and a Pag2 row give the registers and lists
    // data from several tables.
    db.execute(
        "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, CNP, TIP, NOTAX) VALUES "
        "(1, 'DEAL', '4', 'Pop Ana', '2800101221144', 'FIZICA', 'NU')");
    db.execute(
        "INSERT INTO SoldCalc (IDRES, IDGOS, GRUPA, SUMA, REST, DATOR, DEPOZ, DATORI, DEPOZI, "
        "MAJORI) VALUES (1, 1, 'Impozit pe cladiri', 100, 100, 30, 20, 30, 20, 0)");
    db.execute(
        "INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DENUM, DOCJUS, CANT) VALUES "
        "(1, 1, 'Impozit pe teren intravilan', 'Curti-constructii', '', 300), "
        "(2, 1, 'Impozit pe mijloace de transport', 'Autoturisme', '', 1)");
    db.execute("INSERT INTO Pag2 (IDGOS, C1S, C1A, C1C) VALUES (1, 60, 1990, 0)");

    {
        // The first-run answerer takes any message the first login raises. Return moves from the
        // name to the password, and a second Return logs in.
        test::MessageAnswerer firstRun;
        main.activateWindow();
        auto* name = main.findChild<QLineEdit*>("EditNume");
        auto* password = main.findChild<QLineEdit*>("EditParola");
        name->setFocus();
        test::clearByKeys(name);
        test::typeText(name, "ion");
        pressKey(&main, Qt::Key_Return);
        test::typeText(password, "abc");
        pressKey(&main, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(main.loggedIn());
    }

    pressKey(&main, Qt::Key_F2);
    // F2 opens the lists menu, which is then hidden. The commands below are fired through their
    // actions.
    EXPECT_TRUE(main.listsMenu()->isVisible());
    main.listsMenu()->hide();

    using Command = gui::MainWindow::Command;
    // Some commands share a file name, so each command is checked by the opened count growing by
    // one, not by a new name.
    const std::vector<std::pair<Command, std::string>> reports = {
        {Command::RegistruRolExcel, "ROL0.xlsx"},     {Command::ListaRamasite, "Ramas0.xlsx"},
        {Command::ListaPlusuri, "Ramas0.xlsx"},       {Command::MatricolTerenuri, "MatT0.xlsx"},
        {Command::MatricolLocuinte, "MatricT0.xlsx"}, {Command::MatricolTransport, "MijT0.xlsx"},
        {Command::MatricolCumulat, "MatricT0.xlsx"},  {Command::ListaDeIncasat, "DeIncasat0.xlsx"},
    };
    for (const auto& [command, file] : reports) {
        SCOPED_TRACE(file);
        QAction* action = main.action(command);
        ASSERT_TRUE(action->isEnabled());
        const auto before = opener->opened.size();
        test::whileModal(
            [&](QDialog& d) {
                // Enter walks every control to the listing button, which it presses.
                for (int i = 0; i < 6 && d.isVisible(); ++i)
                    enter(d);
            },
            [&] {
                action->trigger();
                return 0;
            });
        ASSERT_EQ(opener->opened.size(), before + 1);
        EXPECT_EQ(opener->opened.back(), startup.state().outputFolder / file);
        // The progress window is hidden by the time each file is opened.
        EXPECT_FALSE(opener->progressShown.back());
    }

    // The direct listing: no printer here, which is told.
    test::MessageAnswerer answerer(gui::MessageDialog::ResultDa);
    // The listing button is clicked directly. The answerer says Da to the confirmation, and the
    // printer error then arrives as the second message.
    test::whileModal([&](QDialog& d) { d.findChild<QPushButton*>("Listeaza")->click(); },
                     [&] {
                         main.action(Command::RegistruRolDirect)->trigger();
                         return 0;
                     });
    // The error may come after the modal dialog has closed, so the test waits for both messages.
    ASSERT_TRUE(test::waitUntil([&] { return answerer.shown.size() >= 2; }, 5000));
    EXPECT_EQ(answerer.shown[0].title, "Listare ROL-uri");
    EXPECT_EQ(answerer.shown[1].text, "Imprimanta nu este pregatita sau nu este instalata!");
    main.hide();
    // Removed so that later tests in the same process do not read the temporary registry.
    unsetenv("RAROVE_REGISTRY");
}

// Renders the widget into a PNG inside the screenshot folder and expects the save to succeed.
void save(QWidget& w, const QDir& out, const char* name) {
    EXPECT_TRUE(w.grab().save(out.filePath(QString::fromLatin1(name))));
}

TEST_F(ListForms, Screenshots) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    // Without the variable, the test is skipped before anything is drawn.
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    // Creates the folder, and any missing parents, when needed.
    ASSERT_TRUE(out.mkpath("."));

    gui::RollSelectionDialog selection;
    test::whileModal(
        [&](QDialog& d) {
            QApplication::processEvents();
            save(d, out, "TFAlegeROL.png");
            d.reject();
        },
        [&] {
            // The dialog is run with its title, the village list and the box text passed directly.
            // Reject closes it after the picture.
            return selection.run(QStringLiteral("Lista cu Ramasite"), {"DEAL", "VALE"},
                                 QStringLiteral("Excludem ROL-urile fara Ramasite"));
        });
    gui::CollectListDialog collect(QDate(2010, 3, 15));
    test::whileModal(
        [&](QDialog& d) {
            QApplication::processEvents();
            save(d, out, "TAddListDeInc.png");
            d.reject();
        },
        [&] {
            return collect.run({"DEAL", "VALE"});
        });

    // One building-tax debit, one guard fee and one receipt give the previewed page rows of debit
    // and payment.
    db().execute(
        "INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DENUM, DOCJUS, SUMA2, CANT, UM) VALUES "
        "(1, 1, 'Impozit pe cladiri', 'Cladiri', '', 100, 80, 'mp'), "
        "(2, 1, 'Paza', 'Paza', 'HCL 3', 40, 0, '')");
    db().execute(
        "INSERT INTO Chitante (IDCHIT, IDGOS, GRUPA, TIP, NR, DATAI, TOTAL, MAJOR) VALUES "
        "(1, 1, 'Impozit pe cladiri', 'C', 12, '2010-03-10', 84, 4)");
    reg::Household h;
    h.id = 1;
    h.village = "DEAL";
    h.rol = "5";
    h.name = "Pop Ana";
    h.address = "Str. Mare 1";
    const auto page = collect::rolPage(db(), h);
    bool shot = false;
    QTimer poll;
    // Every 50 ms, looks for the modal preview. Once at least one page has rendered, the preview
    // is saved as a picture a single time and then rejected, which ends previewRolPage.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview || shot) return;
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        if (!widget || widget->pageCount() == 0) return;
        shot = true;
        QApplication::processEvents();
        save(*preview, out, "RolPagePreview.png");
        preview->reject();
    });
    poll.start(50);
    QPrinter printer(QPrinter::HighResolution);
    // The PDF printer only sets the page format. The preview is closed without printing, so
    // nothing is expected in that file.
    gui::previewRolPage(page, nullptr, pdfPrinter(printer, dir / "unused.pdf"));
    // True only if the preview appeared, rendered a page and was captured before previewRolPage
    // returned.
    EXPECT_TRUE(shot);
}

}  // namespace
