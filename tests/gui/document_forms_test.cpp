// The document forms driven by the keyboard, with the file opener replaced: the notice
// selection ("Rapoarte") with its complaints, the generation's refusals, the household
// chooser ("Alegeti un ROL") with its complaints, and the desktop opener's message when
// nothing can open a file. Set RAROVE_SCREENSHOT_DIR to a folder to also save pictures of
// both dialogs and of the first page of a generated notice (LibreOffice and pdftoppm).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>

#include "dialog_helpers.h"
#include "docs/docs_fixture.h"
#include "gui/app/balloon.h"
#include "gui/app/desktop_file_opener.h"
#include "gui/app/main_window.h"
#include "gui/app/progress_window.h"
#include "gui/app/startup_window.h"
#include "gui/docs/document_commands.h"
#include "gui/docs/household_chooser_dialog.h"
#include "gui/docs/notice_selection_dialog.h"
#include "gui_events.h"
#include "shell_support.h"

namespace {

using namespace rarove;
using test::enter;
using test::focusName;
using test::items;
using test::pressKey;
using test::retype;
using test::WatchingOpener;

// The balloon shows `text` and points into `control`.
void expectComplaint(QWidget* control, const QString& text) {
    // The balloon is one shared instance, so this reads the last hint shown; hiding it at the end
    // means the next call sees only a complaint raised after it.
    auto& balloon = gui::BalloonHint::instance();
    EXPECT_TRUE(balloon.isVisible()) << text.toStdString();
    EXPECT_EQ(balloon.text(), text);
    // The balloon's tip is in global coordinates, so it is mapped into the control's own
    // coordinates and must land inside its rect, i.e. the hint points into this field and not a
    // neighbour.
    EXPECT_TRUE(control->rect().contains(control->mapFromGlobal(balloon.tip())))
        << text.toStdString();
    // A complaint also moves the focus to the faulty field, which the tests rely on when they
    // retype right after one.
    EXPECT_TRUE(control->hasFocus()) << text.toStdString();
    balloon.hide();
}

// The fixture builds on DocsFolder, whose state, settings, db(), opener, household and balance are
// used by every test below.
class DocumentForms : public docs::test::DocsFolder {
protected:
    void SetUp() override {
        DocsFolder::SetUp();
        // When the base set-up failed fatally there is no folder to write the village list into.
        if (HasFatalFailure()) return;
        // Two villages by default, with CRLF line ends; tests that need another list call
        // villageList again.
        villageList("DEAL\r\nVALE\r\n");
    }
    // Hides a complaint left up by a failing test so it cannot satisfy the next test's balloon
    // checks.
    void TearDown() override { gui::BalloonHint::instance().hide(); }

    void villageList(const std::string& lines) {
        // Binary mode keeps the given line ends as written; each call replaces the whole file, and
        // an empty string leaves an empty list.
        std::ofstream(state.dataFolder / "Sate.lst", std::ios::binary) << lines;
    }
    // Households of DEAL with rolls 5, 9, 10 and 20, each owing its tax; one of VALE.
    void commune() {
        // The fifth argument is given only for this household; the others are added without it.
        household(1, "DEAL", "5", "Pop Ana", "2800101221144");
        household(2, "DEAL", "9", "Ion Dan");
        household(3, "DEAL", "10", "Vasile Lup");
        household(4, "DEAL", "20", "Maria Cerb");
        household(5, "VALE", "1", "Ion Vale");
        // Each of the five households gets one line of the same tax with the same amounts.
        for (std::int64_t id = 1; id <= 5; ++id)
            balance(id, id, "Impozit pe cladiri", 100, 100, 0);
    }
};

TEST_F(DocumentForms, NoticesSelectedFromTheKeyboardWithTheirComplaints) {
    commune();
    // The opener also records whether the progress window was visible at each open, so the test
    // can tell when the notice was opened.
    auto watching = std::make_shared<WatchingOpener>();
    // From here the generated notice is opened through `watching`, as the checks on
    // watching->opened below rely on.
    app::ScopedFileOpener scoped(watching);
    // The date given here is shown in both date fields (checked just below).
    gui::NoticeSelectionDialog dialog(QDate(2010, 3, 15));
    std::optional<docs::NoticeRun> run;
    // whileModal runs the first lambda on the dialog once it is modal, while the second lambda
    // runs the code that shows it; whileModal returns what the second returns.
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TPerSelect");
            EXPECT_EQ(d.windowTitle(), "Rapoarte");
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Somatie de plata");
            auto* village = d.findChild<QComboBox*>("Village");
            // The combo lists the villages in the order of Sate.lst.
            EXPECT_EQ(items(village), (QStringList{"DEAL", "VALE"}));
            EXPECT_EQ(village->currentText(), "DEAL");
            auto* from = d.findChild<QLineEdit*>("FromRol");
            auto* to = d.findChild<QLineEdit*>("ToRol");
            EXPECT_EQ(d.findChild<QDateEdit*>("CalcDate")->date(), QDate(2010, 3, 15));
            EXPECT_EQ(d.findChild<QDateEdit*>("RegDate")->date(), QDate(2010, 3, 15));

            // Enter walks the fields; Enter in "din data" reports.
            ASSERT_EQ(focusName(d), "Village");
            // Enter moves the focus from one field to the next, as Tab would.
            enter(d);
            ASSERT_EQ(focusName(d), "FromRol");
            // A reversed range, from 20 down to 5, to draw the range complaint.
            retype(d, "20");
            enter(d);
            ASSERT_EQ(focusName(d), "ToRol");
            retype(d, "5");
            enter(d);
            ASSERT_EQ(focusName(d), "CalcDate");
            enter(d);
            ASSERT_EQ(focusName(d), "FirstNumber");
            retype(d, "7");
            enter(d);
            ASSERT_EQ(focusName(d), "RegDate");
            // Enter in the last field reports: 20 to 5 is refused at FromRol and the dialog stays
            // open.
            enter(d);
            expectComplaint(from, "Interval incorect!");
            EXPECT_TRUE(d.isVisible());

            // An end left blank is 0.
            retype(d, "0");
            enter(d);
            test::clearByKeys(to);
            // Three Enters walk ToRol, CalcDate and FirstNumber to reach RegDate.
            for (int i = 0; i < 3; ++i)
                enter(d);
            ASSERT_EQ(focusName(d), "RegDate");
            // With 0 to blank the complaint is at ToRol, and the blank field is shown as "0"
            // afterwards.
            enter(d);
            expectComplaint(to, "Nu ati ales intervalul!");
            EXPECT_EQ(to->text(), "0");

            // The focus is on ToRol after its complaint; Backtab goes back to FromRol, and four
            // Enters then walk to RegDate for a report of 5 to 10.
            retype(d, "10");
            pressKey(&d, Qt::Key_Backtab);
            ASSERT_EQ(focusName(d), "FromRol");
            retype(d, "5");
            for (int i = 0; i < 4; ++i)
                enter(d);
            ASSERT_EQ(focusName(d), "RegDate");
            enter(d);
        },
        [&] {
            // The run's result is kept in `run` because the second lambda must return an int for
            // whileModal.
            run = gui::runNotices(dialog, db(), settings, state.outputFolder,
                                  docs::NoticeKind::Summons, nullptr);
            return 0;
        });

    // Rolls 5 to 10 in the order of their text, numbered from 7.
    ASSERT_TRUE(run.has_value());
    // Summons are written as Somatie0.rtf in the output folder.
    EXPECT_EQ(run->file, state.outputFolder / "Somatie0.rtf");
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> pages;
    for (const auto& e : run->entries)
        pages.emplace_back(e.household.rol, e.number);
    // Of DEAL's rolls 5, 9, 10 and 20 only 20 is outside 5 to 10; as text "10" sorts before "5"
    // before "9", so the numbers 7, 8 and 9 go in that order.
    EXPECT_EQ(pages, (std::vector<std::pair<std::string, std::optional<std::int64_t>>>{
                         {"10", 7}, {"5", 8}, {"9", 9}}));
    // Opened once the progress window is gone.
    EXPECT_EQ(watching->opened, std::vector<std::filesystem::path>{run->file});
    // A single false: the file was opened once, after the progress window had been hidden.
    EXPECT_EQ(watching->progressShown, std::vector<bool>{false});
    const auto doc = docs::test::readBytes(run->file);
    // Roll 9 got number 9, which appears once with the dialog's date.
    EXPECT_EQ(docs::test::occurrences(doc, "Nr. 9 / 15.03.2010"), 1);
    // The progress window was shown for the run and is gone.
    auto& progress = gui::ProgressWindow::instance();
    EXPECT_EQ(progress.caption(), "Generare Formulare...");
    // The position ends at 3, one per generated entry.
    EXPECT_EQ(progress.position(), 3);
    EXPECT_FALSE(progress.isVisible());

    // Opened again, the fields keep what was used; Escape cancels.
    test::whileModal(
        [&](QDialog& d) {
            // The same dialog shown again for another kind changes its title but keeps the range
            // and first number last used.
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Instiintari de plata");
            EXPECT_EQ(d.findChild<QLineEdit*>("FromRol")->text(), "5");
            EXPECT_EQ(d.findChild<QLineEdit*>("ToRol")->text(), "10");
            EXPECT_EQ(d.findChild<QLineEdit*>("FirstNumber")->text(), "7");
            // Escape cancels, so runNotices gives no run and nothing more is opened.
            pressKey(&d, Qt::Key_Escape);
        },
        [&] {
            run = gui::runNotices(dialog, db(), settings, state.outputFolder,
                                  docs::NoticeKind::Notice, nullptr);
            return 0;
        });
    EXPECT_FALSE(run.has_value());
    EXPECT_EQ(watching->opened.size(), 1u);
}

TEST_F(DocumentForms, NoticeRefusalsAreToldAndNothingIsOpened) {
    commune();
    // No village at all: the complaint at "Localitatea".
    villageList("");
    gui::NoticeSelectionDialog dialog(QDate(2010, 3, 15));
    test::whileModal(
        [&](QDialog& d) {
            auto* village = d.findChild<QComboBox*>("Village");
            EXPECT_EQ(village->count(), 0);
            // Reporting straight from RegDate checks the village before anything else and
            // complains at the empty combo.
            d.findChild<QWidget*>("RegDate")->setFocus();
            enter(d);
            expectComplaint(village, "Nu aveti nici o localitate selectata!");
            pressKey(&d, Qt::Key_Escape);
        },
        [&] {
            // The result is discarded; this part only checks the complaint.
            return gui::runNotices(dialog, db(), settings, state.outputFolder,
                                   docs::NoticeKind::Notice, nullptr);
        });

    // An empty range, then a missing template: error messages, nothing written.
    villageList("DEAL\r\n");
    // The answerer records the title and text of each message box shown while it lives.
    test::MessageAnswerer answerer;
    // Each report sets the range directly and clicks the button rather than using the keyboard,
    // then returns runNotices' result.
    const auto report = [&](const char* from, const char* to) {
        return test::whileModal(
            [&](QDialog& d) {
                d.findChild<QLineEdit*>("FromRol")->setText(from);
                d.findChild<QLineEdit*>("ToRol")->setText(to);
                d.findChild<QPushButton*>("Raporteaza")->click();
            },
            [&] {
                return gui::runNotices(dialog, db(), settings, state.outputFolder,
                                       docs::NoticeKind::Title, nullptr);
            });
    };
    // No roll of DEAL lies in 200 to 300, which gives the first recorded message.
    EXPECT_FALSE(report("200", "300").has_value());
    // With the template file removed, the second run reports the missing file with its full path.
    std::filesystem::remove(state.dataFolder / "Executoriu.rtf");
    EXPECT_FALSE(report("0", "1").has_value());
    ASSERT_EQ(answerer.shown.size(), 2u);
    EXPECT_EQ(answerer.shown[0].title, "Listare Formular");
    EXPECT_EQ(answerer.shown[0].text, "Nu exista nici un ROL in conditiile alese!");
    EXPECT_EQ(answerer.shown[1].title, "Listare");
    EXPECT_EQ(answerer.shown[1].text,
              QString::fromStdString("Va lipseste fisierul " +
                                     (state.dataFolder / "Executoriu.rtf").string() +
                                     " !\nActualizati programul!"));
    // Neither refusal opened a file, wrote the output or left the progress window up.
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_FALSE(std::filesystem::exists(state.outputFolder / "Executoriu0.rtf"));
    EXPECT_FALSE(gui::ProgressWindow::instance().isVisible());
}

TEST_F(DocumentForms, HouseholdChosenFromTheKeyboardWithItsComplaints) {
    // DEAL gets rolls 7 and 12, VALE roll 3.
    household(1, "DEAL", "7", "Pop Ana", "2800101221144");
    household(2, "DEAL", "12", "Ana Maria");
    household(3, "VALE", "3", "Ion Vale");
    gui::HouseholdChooserDialog dialog;
    std::optional<docs::TaxpayerDocumentResult> result;
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TAlegeROLF");
            EXPECT_EQ(d.windowTitle(), "Adresa infiintare poprire");
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Alegeti un ROL");
            auto* village = d.findChild<QComboBox*>("Village");
            auto* holder = d.findChild<QComboBox*>("Holder");
            EXPECT_EQ(items(village), (QStringList{"DEAL", "VALE"}));
            EXPECT_EQ(village->currentText(), "DEAL");
            // Holders are listed as "name rol.N" sorted by name, so "Ana Maria" comes before "Pop
            // Ana", and none is chosen at first.
            EXPECT_EQ(items(holder), (QStringList{"Ana Maria rol.12", "Pop Ana rol.7"}));
            EXPECT_EQ(holder->currentText(), "");

            // Another village lists its holders; the form is usable again at once.
            ASSERT_EQ(focusName(d), "Village");
            // Down on the focused village combo selects VALE and refills the holder list with
            // VALE's one holder, while the form stays enabled and keeps the focus.
            pressKey(&d, Qt::Key_Down);
            EXPECT_EQ(village->currentText(), "VALE");
            EXPECT_EQ(items(holder), (QStringList{"Ion Vale rol.3"}));
            EXPECT_TRUE(d.isEnabled());
            EXPECT_EQ(focusName(d), "Village");
            pressKey(&d, Qt::Key_Up);
            EXPECT_EQ(village->currentText(), "DEAL");

            // Enter in "Localitatea" chooses: no holder yet.
            enter(d);
            expectComplaint(holder, "Nu ati ales Titularul!");
            // A holder of another village.
            test::typeText(holder, "Ion Vale rol.3");
            enter(d);
            ASSERT_EQ(focusName(d), "AmAles");
            enter(d);
            expectComplaint(holder, "Nu exista Titularul in satul ales!");
            EXPECT_TRUE(d.isVisible());
            // Typed in part, completed from the list.
            retype(d, "Pop");
            EXPECT_EQ(holder->currentText(), "Pop Ana rol.7");
            enter(d);
            enter(d);
        },
        [&] {
            // The Address kind writes Cert0.rtf in the output folder.
            result = gui::runTaxpayerDocument(dialog, db(), settings, state.outputFolder,
                                              docs::TaxpayerDocument::Address, nullptr);
            return 0;
        });
    ASSERT_TRUE(result.has_value());
    // chosen() still gives the household after the dialog closed; 1 is the id of Pop Ana.
    EXPECT_EQ(dialog.chosen().IDGOS, 1);
    EXPECT_EQ(result->file, state.outputFolder / "Cert0.rtf");
    EXPECT_EQ(opener->opened, std::vector<std::filesystem::path>{result->file});
    // The templates may print the name and the form of address in capitals.
    const QString doc = QString::fromStdString(docs::test::readBytes(result->file)).toUpper();
    EXPECT_TRUE(doc.contains("POP ANA"));
    EXPECT_TRUE(doc.contains("DOAMNA"));

    // Escape cancels; nothing more is opened.
    test::whileModal([&](QDialog& d) { pressKey(&d, Qt::Key_Escape); },
                     [&] {
                         // Escape cancels, leaving `result` empty and the opener at one file.
                         result =
                             gui::runTaxpayerDocument(dialog, db(), settings, state.outputFolder,
                                                      docs::TaxpayerDocument::Certificate, nullptr);
                         return 0;
                     });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(opener->opened.size(), 1u);
}

TEST_F(DocumentForms, ChooserWithoutVillagesAndAMissingModel) {
    // No household exists yet; Enter at once complains at the Village combo.
    gui::HouseholdChooserDialog dialog;
    test::whileModal(
        [&](QDialog& d) {
            // The title follows the document kind: here Certificate, earlier Address.
            EXPECT_EQ(d.windowTitle(), "Certificat Fiscal");
            enter(d);
            expectComplaint(d.findChild<QComboBox*>("Village"), "Nu ati ales Localitatea!");
            pressKey(&d, Qt::Key_Escape);
        },
        [&] {
            return gui::runTaxpayerDocument(dialog, db(), settings, state.outputFolder,
                                            docs::TaxpayerDocument::Certificate, nullptr);
        });

    // Between the two runs one household is added and the Annex model removed.
    household(1, "DEAL", "7", "Pop Ana");
    std::filesystem::remove(state.dataFolder / "Aferent.rtf");
    test::MessageAnswerer answerer;
    const auto result = test::whileModal(
        [&](QDialog& d) {
            // Chooses the first holder by index and clicks the button instead of using the
            // keyboard.
            d.findChild<QComboBox*>("Holder")->setCurrentIndex(0);
            d.findChild<QPushButton*>("AmAles")->click();
        },
        [&] {
            return gui::runTaxpayerDocument(dialog, db(), settings, state.outputFolder,
                                            docs::TaxpayerDocument::Annex, nullptr);
        });
    // A missing model gives no result, one "Fisier lipsa" message with the model's full path, and
    // nothing opened.
    EXPECT_FALSE(result.has_value());
    ASSERT_EQ(answerer.shown.size(), 1u);
    EXPECT_EQ(answerer.shown[0].title, "Fisier lipsa");
    EXPECT_EQ(answerer.shown[0].text,
              QString::fromStdString("Modelul " + (state.dataFolder / "Aferent.rtf").string() +
                                     " nu exista!\nActualizati programul!"));
    EXPECT_TRUE(opener->opened.empty());
}

// editTemplateFile writes the template when it is missing, opens it and returns true.
TEST_F(DocumentForms, TemplateEditedFromTheMenuIsWrittenWhenMissing) {
    const auto file = state.dataFolder / "CFisc.rtf";
    std::filesystem::remove(file);
    // No parent widget is given.
    EXPECT_TRUE(gui::editTemplateFile(state.dataFolder, "CFisc.rtf", nullptr));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(opener->opened, std::vector<std::filesystem::path>{file});
}

TEST(DesktopFileOpener, TellsWhenNothingCanOpenTheFile) {
    std::vector<QUrl> asked;
    bool opens = true;
    // The callable stands in for the desktop's URL opening: it records each URL asked and returns
    // `opens` as the outcome.
    gui::DesktopFileOpener opener([&](const QUrl& url) {
        asked.push_back(url);
        return opens;
    });
    test::MessageAnswerer answerer;
    // The first open succeeds and raises no message; the second fails.
    opener.open("/tmp/out/Cert0.rtf");
    opens = false;
    opener.open("/tmp/out/Cert1.rtf");
    // Both files were passed on as local-file URLs.
    EXPECT_EQ(asked, (std::vector<QUrl>{QUrl::fromLocalFile("/tmp/out/Cert0.rtf"),
                                        QUrl::fromLocalFile("/tmp/out/Cert1.rtf")}));
    // The message may show only after events are processed, so the test waits for it (bound 2000)
    // and then checks that only the failed file was reported.
    ASSERT_TRUE(test::waitUntil([&] { return !answerer.shown.empty(); }, 2000));
    ASSERT_EQ(answerer.shown.size(), 1u);
    EXPECT_TRUE(answerer.shown[0].text.contains("/tmp/out/Cert1.rtf"))
        << answerer.shown[0].text.toStdString();
}

// The main strip after start-up and login: every document entry is usable but the debit
// confirmation, and each opens its form or its template.
TEST(DocumentCommands, MainStripEntriesOpenTheDocumentForms) {
    // Both folders are temporary; the registry one is handed over through RAROVE_REGISTRY and the
    // variable is removed at the end.
    rarove::test::TempDir home;
    rarove::test::TempDir registry;
    setenv("RAROVE_REGISTRY", registry.path().c_str(), 1);
    auto opener = std::make_shared<docs::test::RecordingOpener>();
    app::ScopedFileOpener scoped(opener);
    // The start-up window works on the temporary home with an in-memory registry.
    gui::StartupWindow startup(home.path(), std::make_unique<app::MemoryRegistry>());
    gui::MainWindow main(startup.state());
    startup.setMainForm(&main);
    // Hooks the document entries into the main window; the date is fixed so the forms start from
    // 15 March 2010.
    gui::installDocumentCommands(main, startup, QDate(2010, 3, 15));
    startup.show();
    // Start-up must finish before the main window is used; processEvents then runs whatever it
    // queued.
    ASSERT_TRUE(test::waitUntil([&] { return startup.finished(); }));
    QApplication::processEvents();

    // The first login makes the administrator (and says so).
    test::MessageAnswerer firstRun;
    // Name, Enter, password, Enter, as a user logs in from the keyboard.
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

    using Command = gui::MainWindow::Command;
    // Emitting aboutToShow runs whatever the menus do before they show, as opening them would,
    // before the actions' enabled state is read.
    emit main.listsMenu()->aboutToShow();
    emit main.utilitiesMenu()->aboutToShow();
    for (const Command c :
         {Command::InstiintariDePlata, Command::SomatiiDePlata, Command::TitluriExecutorii,
          Command::CertificatFiscal, Command::AdresaPoprire, Command::AferentPoprire,
          Command::ModelInstiintare, Command::ModelSomatie, Command::ModelTitluExecutoriu,
          Command::ModelCertificatFiscal, Command::ModelAdresaPoprire, Command::ModelAferentPoprire,
          Command::ModelConfirmareDebite, Command::ConfirmarePrimireDebite})
        EXPECT_TRUE(main.action(c)->isEnabled()) << main.action(c)->text().toStdString();
    // The debit confirmation opens its own dialog, which is dismissed with reject.
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TConfDeb");
            EXPECT_EQ(d.windowTitle(), "Confirmare Debite");
            d.reject();
        },
        [&] { main.action(Command::ConfirmarePrimireDebite)->trigger(); });

    // The executory-title entry opens the notice selection with that title; Escape closes it.
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TPerSelect");
            EXPECT_EQ(d.findChild<QLabel*>("Titlu")->text(), "Titlu executoriu");
            pressKey(&d, Qt::Key_Escape);
        },
        [&] {
            main.action(Command::TitluriExecutorii)->trigger();
            return 0;
        });
    // The annex entry opens the household chooser with its own title.
    test::whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TAlegeROLF");
            EXPECT_EQ(d.windowTitle(), "Aferent adresa infiintare poprire");
            pressKey(&d, Qt::Key_Escape);
        },
        [&] {
            main.action(Command::AferentPoprire)->trigger();
            return 0;
        });
    // The model entries open their template files from the data folder directly, with no dialog,
    // in the order triggered.
    main.action(Command::ModelAdresaPoprire)->trigger();
    main.action(Command::ModelConfirmareDebite)->trigger();
    EXPECT_EQ(opener->opened,
              (std::vector<std::filesystem::path>{startup.state().dataFolder / "AIP.rtf",
                                                  startup.state().dataFolder / "ConfirmareD.rtf"}));
    // Hidden before the registry variable is removed.
    main.hide();
    unsetenv("RAROVE_REGISTRY");
}

// Grabs the widget as it is drawn and saves it under `name` in `out`, the format following the
// file's extension.
void save(QWidget& w, const QDir& out, const char* name) {
    EXPECT_TRUE(w.grab().save(out.filePath(QString::fromLatin1(name))));
}

TEST_F(DocumentForms, Screenshots) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    // Screenshots are made only when a folder is set.
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir out(folder);
    // mkpath(".") creates the folder itself when it does not exist.
    ASSERT_TRUE(out.mkpath("."));
    commune();
    settings.set("PrimariaLab", "Primaria Comunei Deal");

    gui::NoticeSelectionDialog selection(QDate(2010, 3, 15));
    test::whileModal(
        [&](QDialog& d) {
            // 5 to 20 takes in all four DEAL rolls; the picture is taken before the click that
            // reports.
            d.findChild<QLineEdit*>("FromRol")->setText("5");
            d.findChild<QLineEdit*>("ToRol")->setText("20");
            save(d, out, "docs_tperselect.png");
            d.findChild<QPushButton*>("Raporteaza")->click();
        },
        [&] {
            return gui::runNotices(selection, db(), settings, state.outputFolder,
                                   docs::NoticeKind::Notice, nullptr);
        });

    gui::HouseholdChooserDialog chooser;
    test::whileModal(
        [&](QDialog& d) {
            // A holder is picked only for the picture; reject then closes the chooser without a
            // document.
            d.findChild<QComboBox*>("Holder")->setCurrentIndex(2);
            save(d, out, "docs_talegerolf.png");
            d.reject();
        },
        [&] {
            return gui::runTaxpayerDocument(chooser, db(), settings, state.outputFolder,
                                            docs::TaxpayerDocument::Certificate, nullptr);
        });

    // The first page of the notices as the word processor prints it.
    ASSERT_FALSE(opener->opened.empty());
    const QString rtf = QString::fromStdString(opener->opened.back().string());
    if (!QFile::exists("/usr/bin/soffice")) GTEST_SKIP() << "LibreOffice is missing";
    // A temporary profile keeps the headless conversion apart from any user profile; the PDF is
    // written in the same folder.
    QTemporaryDir profile;
    ASSERT_EQ(QProcess::execute("/usr/bin/soffice",
                                {"--headless", "-env:UserInstallation=file://" + profile.path(),
                                 "--convert-to", "pdf", "--outdir", profile.path(), rtf}),
              0);
    // Only the first page, at 80 dpi, is saved to a single PNG whose name starts with
    // docs_instiintare_page.
    ASSERT_EQ(
        QProcess::execute("/usr/bin/pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1",
                                                "-singlefile", profile.filePath("Instiintare0.pdf"),
                                                out.filePath("docs_instiintare_page")}),
        0);
}

}  // namespace
