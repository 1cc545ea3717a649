// "Salvare - Restaurare": saving the local data folder through the form, replacing an
// archive, restoring (ADMIN only, a bad archive changes nothing, a good one replaces the
// folder and ends the program), the file dialogs, and the automatic backup offered when
// the main form closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/app_state.h"
#include "app/registry.h"
#include "db/backup.h"
#include "gui/app/backup_window.h"
#include "gui/app/main_window.h"
#include "gui/app/progress_window.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using rarove::app::Role;
using rarove::gui::BackupWindow;
using rarove::gui::MainWindow;
using rarove::gui::MessageDialog;
using rarove::gui::ProgressWindow;
using rarove::test::clickMouse;
using rarove::test::MessageAnswerer;
using PathDialog = BackupWindow::PathDialog;

// Reads the whole file as raw bytes into a string; a file that cannot be opened gives an empty
// string, because the stream fails and the iterators meet at once.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file and writes the bytes verbatim in binary mode; the parent folder
// must already exist.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The files of a folder with their bytes, leaving out the lock file the engine keeps there.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
    // The map is ordered by file name, so two folders compare equal regardless of listing order.
    // Only the top level is read, and subfolders are skipped.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != "Rarove.lck")
            files[e.path().filename().string()] = readBytes(e.path());
    return files;
}

// An empty dBase III table with one text field of the given name, so that a restore, which
// checks that every table of the archive opens, accepts it.
std::string emptyTable(const std::string& field) {
    // Thirty-two zero bytes of header, of which only the positions set below are non-zero.
    std::string b(32, '\0');
    b[0] = 0x03;
    b[1] = 110;  // last update 2010-01-01
    b[2] = 1;
    b[3] = 1;
    b[8] = 65;   // header: 32 + one descriptor of 32 + terminator
    b[10] = 11;  // record: deletion flag + 10 characters
    std::string d(32, '\0');
    // The field name goes at the start of the descriptor and the rest stays zero-padded, so the
    // name must fit in the descriptor.
    d.replace(0, field.size(), field);
    d[11] = 'C';
    d[16] = 10;
    // Thirty-two header bytes, one 32-byte descriptor and two trailing bytes make 66 in all. The
    // save test expects this size for Ini.dbf in the archive.
    return b + d + "\x0d\x1a";
}

// Paths are compared with dialog results and message texts as QString, so every path passes
// through here the same way.
QString text(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// A program folder whose local data folder holds a few files, and the form over it with
// the file dialogs answered by `chosen` and the end of the program counted.
struct BackupForm {
    // The program folder. The state derives the local data folder from it.
    rarove::test::TempDir home;
    // The folder where the tests write their archives.
    rarove::test::TempDir out;
    rarove::app::AppState state;
    BackupWindow form;
    // The path the fake file dialog returns. Clearing it makes the chooser return an empty string,
    // which the form treats as a cancelled dialog.
    fs::path chosen;
    // Each dialog kind the form asked for, in order, so a test can check that only Save or only
    // Open was requested, or that none was.
    std::vector<PathDialog> asked;
    // Counts calls to the program-end hook, so a restore that would end the program can be
    // observed instead.
    int ended = 0;

    explicit BackupForm(Role role = Role::Admin)
        : state(rarove::app::AppState::forProgramFolder(home.path())), form(state) {
        // The local data folder must exist before the three files below can be written into it.
        fs::create_directories(state.localDataFolder());
        // Three files are written: a valid empty table, 100 bytes of data and a 16-byte ini. This
        // is why a fresh save holds exactly three entries.
        writeBytes(state.localDataFolder() / "Ini.dbf", emptyTable("PRIMARIA"));
        writeBytes(state.localDataFolder() / "s.mpg", std::string(100, 'a'));
        writeBytes(state.localDataFolder() / "Rarove.ini", "[CHITANTE]\nNR=7\n");
        // The user is set after the form is built. The restore test shows that the role is only
        // read when the form opens.
        state.user.name = "ADMIN";
        state.user.role = role;
        // No real QFileDialog opens. Each request is recorded in `asked` and answered with
        // `chosen`.
        form.setPathChooser([this](QWidget*, PathDialog d) {
            asked.push_back(d);
            return text(chosen);
        });
        form.setProgramEnd([this] { ++ended; });
    }
    // processEvents lets the show-time handling run before any button state or text is checked.
    void open() {
        form.show();
        QApplication::processEvents();
    }
    // Both buttons are looked up by object name, so renaming them in the form breaks these
    // helpers.
    QPushButton* save() { return form.findChild<QPushButton*>("Button1"); }
    QPushButton* restore() { return form.findChild<QPushButton*>("Button2"); }
};

TEST(BackupWindow, SaveWritesTheArchiveAndAnExistingOneIsReplacedOnlyOnDa) {
    BackupForm f;
    f.open();
    EXPECT_EQ(f.form.windowTitle(), "Salvare - Restaurare");
    EXPECT_EQ(f.save()->text(), "Salveaza baza de date");
    EXPECT_EQ(f.restore()->text(), "Restaureaza baza de date");
    EXPECT_EQ(f.form.findChild<QLabel*>("Stare")->text(), "ESC - Iesire");

    // The archive goes into `out`, apart from the folder being saved, so it does not end up inside
    // its own backup.
    f.chosen = f.out / "salvare.v10";
    {
        MessageAnswerer answers;
        clickMouse(f.save());
        // A plain save with no archive present shows exactly one message, the success notice.
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].title, "Informatie");
        EXPECT_EQ(answers.shown[0].text, "Salvare incheiata cu succes !");
    }
    EXPECT_EQ(f.asked, std::vector<PathDialog>{PathDialog::Save});
    // A successful save closes the form, so later parts of the test reopen it.
    EXPECT_FALSE(f.form.isVisible());
    const auto entries = rarove::db::inspectBackup(f.chosen);
    std::map<std::string, std::uint64_t> stored;
    for (const auto& e : entries)
        stored[e.fileName] = e.size;
    // Rarove.ini is 16 bytes: the 11-byte section line with its newline plus the 5-byte "NR=7\n".
    // Ini.dbf is the 66-byte empty table.
    EXPECT_EQ(stored,
              (std::map<std::string, std::uint64_t>{
                  {"Ini.dbf", emptyTable("PRIMARIA").size()}, {"Rarove.ini", 16}, {"s.mpg", 100}}));
    // The progress window is a single instance. Its caption and maximum stay readable after it
    // hides, and the maximum of 3 matches the three files saved.
    EXPECT_EQ(ProgressWindow::instance().caption(), "Salvez datele actuale...");
    EXPECT_EQ(ProgressWindow::instance().maximum(), 3);
    EXPECT_FALSE(ProgressWindow::instance().isVisible());

    // The folder changes; saving again over the same archive asks first.
    writeBytes(f.state.localDataFolder() / "Nou.dbf", "nou");
    const std::string before = readBytes(f.chosen);
    // The confirmation names the full path of the archive being replaced.
    const QString question = "Vreti sa inlocuiti salvarea " + text(f.chosen) + "?";
    // Reopened because the successful save above hid the form.
    f.open();
    {
        // Answering NU leaves the archive byte for byte as it was and keeps the form open.
        MessageAnswerer answers(MessageDialog::ResultNu);
        clickMouse(f.save());
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].title, "Atentionare");
        EXPECT_EQ(answers.shown[0].text, question);
        EXPECT_EQ(answers.shown[0].caption, "Atentie !");
    }
    EXPECT_EQ(readBytes(f.chosen), before);
    EXPECT_TRUE(f.form.isVisible());  // nothing happened

    {
        // With DA, two messages follow in order: the replace question, then the success notice.
        MessageAnswerer answers(MessageDialog::ResultDa);
        clickMouse(f.save());
        ASSERT_EQ(answers.shown.size(), 2u);
        EXPECT_EQ(answers.shown[0].text, question);
        EXPECT_EQ(answers.shown[1].text, "Salvare incheiata cu succes !");
    }
    // Four entries: the three fixture files plus Nou.dbf, which proves the archive was rewritten.
    EXPECT_EQ(rarove::db::inspectBackup(f.chosen).size(), 4u);

    // Cancelling the dialog does nothing.
    f.open();
    // An empty path stands for a cancelled dialog. No message appears and the form stays visible.
    f.chosen.clear();
    MessageAnswerer none;
    clickMouse(f.save());
    EXPECT_TRUE(none.shown.empty());
    EXPECT_TRUE(f.form.isVisible());
}

TEST(BackupWindow, RestoreIsForAdminOnlyDecidedEachTimeTheFormOpens) {
    BackupForm f;
    // The loop ends on Admin again after two other roles, which shows that the restore button is
    // re-enabled on the next open rather than fixed when the form was built.
    for (Role role : {Role::Admin, Role::OperatorDeRol, Role::Casier, Role::Admin}) {
        SCOPED_TRACE(std::string(rarove::app::roleName(role)));
        f.state.user.role = role;
        f.open();
        EXPECT_EQ(f.restore()->isEnabled(), role == Role::Admin);
        EXPECT_TRUE(f.save()->isEnabled());
        // Hidden so that the next open() shows the form again and re-evaluates the role.
        f.form.hide();
    }
}

TEST(BackupWindow, RestoreThatStopsLeavesTheFolderAsItWas) {
    rarove::test::TempDir archives;
    // This form only serves to fill a folder with the three fixture files for a valid archive.
    BackupForm source;
    rarove::db::writeBackup(source.state.localDataFolder(), archives / "bun.v10");
    const std::string good = readBytes(archives / "bun.v10");
    // The good archive minus its last 20 bytes.
    writeBytes(archives / "trunchiat.v10", good.substr(0, good.size() - 20));
    writeBytes(archives / "gunoi.v10", "nu este o arhiva");

    // One restore attempt that must stop before touching the folder, together with the messages it
    // should produce.
    struct Case {
        const char* name;
        int answer;  // to the question "Restaurare date"
        fs::path archive;
        bool dialog;
        QString title;    // of the second message, empty when none
        QString message;  // the start of its text
    };
    // This path is never created.
    const fs::path missing = archives / "lipsa.v10";
    // "answered NU" stops before the file dialog, and "dialog cancelled" uses an empty path, so
    // neither shows a second message.
    const Case cases[] = {
        {"answered NU", MessageDialog::ResultNu, archives / "bun.v10", false, "", ""},
        {"dialog cancelled", MessageDialog::ResultDa, {}, true, "", ""},
        {"missing archive", MessageDialog::ResultDa, missing, true, "Eroare",
         "Salvarea " + text(missing) + " nu exista !"},
        {"truncated archive", MessageDialog::ResultDa, archives / "trunchiat.v10", true,
         "Rarove 2010", "Arhiva "},
        {"not an archive", MessageDialog::ResultDa, archives / "gunoi.v10", true, "Rarove 2010",
         "Arhiva "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form per case keeps each folder and its `asked` list separate.
        BackupForm f;
        // This file exists only here. A restore that went through would replace the folder and
        // drop it, which the comparison below would catch.
        writeBytes(f.state.localDataFolder() / "Doar.dbf", "doar aici");
        const auto before = filesOf(f.state.localDataFolder());
        f.chosen = c.archive;
        f.open();
        // Every message in the case gets the same answer, including the error shown after the
        // question.
        MessageAnswerer answers(c.answer);
        clickMouse(f.restore());
        // The first message is always the restore confirmation, whatever follows.
        ASSERT_FALSE(answers.shown.empty());
        EXPECT_EQ(answers.shown[0].title, "Restaurare date");
        EXPECT_EQ(answers.shown[0].text,
                  "ATENTIE!\nPrin restaurare se pierd datele existente! Continuam?");
        EXPECT_EQ(answers.shown[0].caption, "Atentie !");
        // The file dialog opens only after DA.
        EXPECT_EQ(f.asked.size(), c.dialog ? 1u : 0u);
        if (c.title.isEmpty()) {
            EXPECT_EQ(answers.shown.size(), 1u);
        } else {
            ASSERT_EQ(answers.shown.size(), 2u);
            EXPECT_EQ(answers.shown[1].title, c.title);
            EXPECT_EQ(answers.shown[1].caption, "Eroare");
            // Only the start of the error text is fixed by the case; the rest varies with the
            // archive's fault and is printed on failure.
            EXPECT_TRUE(answers.shown[1].text.startsWith(c.message))
                << answers.shown[1].text.toStdString();
        }
        // The folder, lock file aside, is unchanged, and the program-end hook was not called.
        EXPECT_EQ(filesOf(f.state.localDataFolder()), before);
        EXPECT_EQ(f.ended, 0);
    }
}

TEST(BackupWindow, RestoreQuestionHasItsFirstLineInBold) {
    BackupForm f;
    f.open();
    QString html;
    // whileModal runs the first callback while the dialog opened by the second is modal. Here it
    // reads the label and closes the dialog through the BE2 button.
    rarove::test::whileModal(
        [&](QDialog& d) {
            html = d.findChild<QLabel*>("Mesaj")->text();
            d.findChild<QPushButton*>("BE2")->click();
        },
        [&] { clickMouse(f.restore()); });
    // Only the first line of the question is wrapped in bold; the next line starts outside the
    // tag.
    EXPECT_TRUE(html.contains("<b>ATENTIE!</b>")) << html.toStdString();
    EXPECT_FALSE(html.contains("<b>Prin")) << html.toStdString();
}

TEST(BackupWindow, RestoreReplacesTheLocalFolderAndEndsTheProgram) {
    // An archive made on another workstation, with its own accounts and counters.
    BackupForm other;
    // The other folder differs from the fixture in every file and adds Gospodar.dbf. Gospodar.dbf
    // is a valid empty table so that the restore's check on every table passes.
    writeBytes(other.state.localDataFolder() / "s.mpg", std::string(200, 'b'));
    writeBytes(other.state.localDataFolder() / "Rarove.ini", "[CHITANTE]\nNR=99\n");
    writeBytes(other.state.localDataFolder() / "Gospodar.dbf", emptyTable("NUMEP"));
    rarove::test::TempDir archives;
    rarove::db::writeBackup(other.state.localDataFolder(), archives / "alta.v10");

    BackupForm f;
    // This file must disappear. The restore replaces the folder rather than merging into it, which
    // the exact equality below checks.
    writeBytes(f.state.localDataFolder() / "Doar.dbf", "doar aici");
    // Network mode: the shared folder in use is not touched.
    rarove::test::TempDir shared;
    writeBytes(shared / "Ini.dbf", "comun");
    // Setting a shared data folder puts the state in network mode. The restore still targets the
    // local folder and must leave this one alone.
    f.state.dataFolder = shared.path();
    f.chosen = archives / "alta.v10";
    f.open();
    // DA answers both the confirmation and the final notice.
    MessageAnswerer answers(MessageDialog::ResultDa);
    clickMouse(f.restore());

    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[1].title, "Informatie");
    EXPECT_EQ(answers.shown[1].text,
              "Restaurare incheiata cu succes !\nVa rog sa porniti programul din nou !");
    EXPECT_EQ(f.asked, std::vector<PathDialog>{PathDialog::Open});
    EXPECT_EQ(filesOf(f.state.localDataFolder()), filesOf(other.state.localDataFolder()));
    EXPECT_EQ(filesOf(shared.path()), (std::map<std::string, std::string>{{"Ini.dbf", "comun"}}));
    // The end hook is called exactly once and the form hides.
    EXPECT_EQ(f.ended, 1);
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_EQ(ProgressWindow::instance().caption(), "Restaurez baza de date...");
    // The maximum of 4 matches the four files in the restored archive.
    EXPECT_EQ(ProgressWindow::instance().maximum(), 4);
}

TEST(BackupWindow, FileDialogsAskForV10Archives) {
    struct Case {
        PathDialog dialog;
        const char* title;
        QFileDialog::AcceptMode mode;
    };
    for (const Case& c :
         {Case{PathDialog::Save, "Unde salvam arhiva ?", QFileDialog::AcceptSave},
          Case{PathDialog::Open, "Indicati salvarea precedenta Taxa si Impozite 2010",
               QFileDialog::AcceptOpen}}) {
        SCOPED_TRACE(c.title);
        QWidget owner;
        const QString chosen = rarove::test::whileModal(
            [&](QDialog& d) {
                // The modal dialog must be a real QFileDialog. A failed ASSERT here only returns
                // from the callback.
                auto* fd = qobject_cast<QFileDialog*>(&d);
                ASSERT_NE(fd, nullptr);
                EXPECT_EQ(fd->windowTitle(), c.title);
                EXPECT_EQ(fd->acceptMode(), c.mode);
                EXPECT_EQ(fd->nameFilters(), QStringList{"Arhiva taxe si impozite 2010 (*.v10)"});
                EXPECT_EQ(fd->defaultSuffix(), "v10");
                // Rejecting the dialog makes askArchivePath return an empty string.
                d.reject();
            },
            [&] { return BackupWindow::askArchivePath(&owner, c.dialog); });
        EXPECT_TRUE(chosen.isEmpty());
    }
}

// The main form closing: the automatic backup is offered in local mode only, into the
// registry's backup folder when it is writable, under today's first free name.
TEST(BackupWindow, AutomaticBackupWhenTheMainFormCloses) {
    // Archive names start with today's date in this format.
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    struct Case {
        const char* name;
        bool network;
        bool folderSet;
        int answer;
        bool asked;
        bool made;  // a new archive in the backup folder
    };
    const Case cases[] = {
        {"network mode", true, true, MessageDialog::ResultDa, false, false},
        {"no backup folder", false, false, MessageDialog::ResultDa, false, false},
        {"answered NU", false, true, MessageDialog::ResultNu, true, false},
        {"answered DA", false, true, MessageDialog::ResultDa, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own registry and backup folders, so a backup folder set in one case
        // never leaks into the next.
        rarove::test::TempDir registry;
        rarove::test::TempDir backups;
        // Set before the fixture and the main form are built, and cleared right after close, so
        // only this case's registry folder is seen.
        setenv("RAROVE_REGISTRY", registry.path().c_str(), 1);
        BackupForm f;
        rarove::test::TempDir shared;
        if (c.network) f.state.dataFolder = shared.path();
        // Writes the backup folder key into this case's registry file.
        if (c.folderSet)
            rarove::app::IniRegistry(
                rarove::app::registryFile(rarove::app::kRegistryKey, registry.path()),
                std::string(rarove::app::kRegistryKey))
                .set(rarove::app::kRegBackupFolder, backups.path().string());
        // A backup made earlier today keeps its name.
        writeBytes(backups / (today.toStdString() + "_0.v10"), "de dimineata");

        MainWindow main(f.state);
        int ending = 0;
        // Counts the end signal, which fires once per close in every case, whether or not a backup
        // was offered.
        QObject::connect(&main, &MainWindow::programEnding, [&] { ++ending; });
        main.show();
        QApplication::processEvents();
        // The answerer is created before close() so that the question asked while closing gets
        // this case's answer.
        MessageAnswerer answers(c.answer);
        main.close();
        unsetenv("RAROVE_REGISTRY");

        EXPECT_EQ(ending, 1);
        if (!c.asked) {
            EXPECT_TRUE(answers.shown.empty());
        } else {
            ASSERT_FALSE(answers.shown.empty());
            EXPECT_EQ(answers.shown[0].title, "Salvare Automata");
            EXPECT_EQ(answers.shown[0].text, "Doriti sa facem o copie la datele de azi?");
            EXPECT_EQ(answers.shown[0].caption, "Confirmare");
        }
        EXPECT_EQ(readBytes(backups / (today.toStdString() + "_0.v10")), "de dimineata");
        const fs::path made = backups / (today.toStdString() + "_1.v10");
        EXPECT_EQ(fs::exists(made), c.made);
        if (fs::exists(made)) {
            // Three entries, the files the fixture wrote, followed by the success notice as the
            // second message.
            EXPECT_EQ(rarove::db::inspectBackup(made).size(), 3u);
            ASSERT_EQ(answers.shown.size(), 2u);
            EXPECT_EQ(answers.shown[1].text, "Salvare incheiata cu succes !");
        }
        // In every case, no Test.txt is left behind in the backup folder.
        EXPECT_FALSE(fs::exists(backups / "Test.txt"));
    }
}

TEST(BackupWindow, Screenshots) {
    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    // Pictures are only taken when a folder is named; otherwise the test is skipped.
    if (folder.isEmpty()) GTEST_SKIP() << "RAROVE_SCREENSHOT_DIR is not set";
    QDir dir(folder);
    ASSERT_TRUE(dir.mkpath("."));
    // Admin and Casier show the restore button enabled and disabled.
    for (Role role : {Role::Admin, Role::Casier}) {
        BackupForm f(role);
        f.open();
        const QString name = role == Role::Admin ? "backup_admin" : "backup_casier";
        EXPECT_TRUE(f.form.grab().save(dir.filePath(name + ".png")));
    }
    // A standalone progress window at 17 of 42, just to picture a partly filled bar.
    ProgressWindow progress;
    progress.setCaption("Salvez datele actuale...");
    progress.setMaximum(42);
    progress.setPosition(17);
    progress.show();
    EXPECT_TRUE(progress.grab().save(dir.filePath("backup_progress.png")));
}

}  // namespace
