// "Confirmare Debite" driven by the keyboard: a confirmation added through the chooser in
// confirmation mode (a refusal first, which takes no number), printed and deleted; only the
// last one can be deleted. With RAROVE_SCREENSHOT_DIR set, the register and the chooser are
// saved there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "app/app_state.h"
#include "app/file_opener.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "docs/confirmations.h"
#include "gui/app/balloon.h"
#include "gui/docs/confirmations_window.h"
#include "gui/docs/household_chooser_dialog.h"
#include "gui_events.h"
#include "screen_fit.h"
#include "shell_support.h"
#include "support/recording_opener.h"
#include "support/temp_dir.h"

namespace {

using namespace rarove;
using gui::MessageDialog;
using test::MessageAnswerer;
using test::pressKey;
using test::typeText;
using test::whileModal;

// Runs the real startup over a temporary program folder, then opens the confirmations window over
// its database.
class ConfirmationFormsTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    // The program folder is under the fixture's temporary folder, so startup creates its data
    // there.
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    // Records the files the program asks to open instead of opening them. `scoped` installs it for
    // the fixture's lifetime; it is declared after `opened`, so it is built from a pointer that is
    // already set.
    std::shared_ptr<rarove::test::RecordingOpener> opened =
        std::make_shared<rarove::test::RecordingOpener>();
    app::ScopedFileOpener scoped{opened};
    std::unique_ptr<gui::ConfirmationsWindow> form;

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        // Anything other than Ready stops the test with the startup's error.
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        database->execute(
            "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, ADRESA) VALUES "
            "(1, 'DEAL', '7', 'POP ION', 'Str. Mare 1'), (2, 'DEAL', '8', 'ANA MARIA', '')");
        // Set to 41 so the first confirmation added takes 41 and leaves the counter at 42.
        counters->set("Server", "CONFNR", "41");
        // Printed confirmations are written into this folder.
        std::filesystem::create_directories(dir / "out");
        form =
            std::make_unique<gui::ConfirmationsWindow>(settings, *database, *counters, dir / "out");
        form->prepare();
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The balloon is shared and outlives the window, so it is hidden here.
        gui::BalloonHint::instance().hide();
        form.reset();
    }

    // Fills the chooser's fields by keyboard; `amount` last, then Enter in it ("Am ales").
    void fill(QDialog& d, const QString& holder, const QString& amount) {
        auto* h = d.findChild<QComboBox*>("Holder");
        h->setFocus();
        // The holder goes into the combo's line edit. An empty `holder` types nothing and keeps
        // the earlier choice.
        typeText(h->lineEdit(), holder);
        // Each field is cleared first, so a second fill replaces what the first one typed.
        auto type = [&](const char* name, const QString& text) {
            auto* edit = d.findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr) << name;
            edit->setFocus();
            test::clearByKeys(edit);
            typeText(edit, text);
        };
        type("Bordereau", "14");
        type("AddressNumber", "3021");
        type("Recipient", "ipj olt");
        type("Amount", amount);
        pressKey(&d, Qt::Key_Return);
    }
};

TEST_F(ConfirmationFormsTest, AddedPrintedAndDeletedByKeyboard) {
    EXPECT_EQ(form->grid()->rowCount(), 0);
    std::vector<QString> balloons;
    whileModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Adaugare Confirmare de primire debit");
            EXPECT_EQ(d.findChild<QLabel*>("ConfirmareNr")->text(), "41");
            // Amount 0 is refused with a balloon and the dialog stays open, so the same dialog is
            // filled again.
            fill(d, "POP ION rol.7", "0");
            balloons.push_back(gui::BalloonHint::instance().text());
            EXPECT_TRUE(d.isVisible());
            fill(d, "", "1250");
        },
        [&] {
            form->findChild<QPushButton*>("AdaugaConfirmare")->setFocus();
            pressKey(form.get(), Qt::Key_Return);
        });
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0], "Mai trebuie si-o suma pe aici...");
    auto rows = docs::listConfirmations(*database);
    ASSERT_EQ(rows.size(), 1u);
    // NRCONF 41 and the counter at 42: the refused try used no number.
    EXPECT_EQ(rows[0].NRCONF, 41);  // the refused try took no number
    EXPECT_EQ(rows[0].NUMEP, "POP ION");
    // The recipient typed as "ipj olt" is stored upper-cased.
    EXPECT_EQ(rows[0].NUMEDEST, "IPJ OLT");
    EXPECT_EQ(rows[0].SUMA, 1250);
    EXPECT_EQ(counters->peek("Server", "CONFNR"), "42");
    ASSERT_EQ(form->grid()->rowCount(), 1);
    EXPECT_EQ(form->grid()->item(0, 0)->text(), "41");

    const QString folder = qEnvironmentVariable("RAROVE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir out(folder);
        ASSERT_TRUE(out.mkpath("."));
        EXPECT_TRUE(form->grab().save(out.filePath("confirmare_debite.png")));
    }
    test::expectFitsScreen(form.get());

    form->findChild<QPushButton*>("ListeazaConfirmare")->setFocus();
    pressKey(form.get(), Qt::Key_Return);
    ASSERT_EQ(opened->opened.size(), 1u);
    // Listing writes Confirm0.rtf into the output folder and asks for it to be opened.
    EXPECT_EQ(opened->opened[0], dir / "out" / "Confirm0.rtf");

    // Answers "Da" to the delete question.
    MessageAnswerer answers(MessageDialog::ResultDa);
    form->findChild<QPushButton*>("StergeConfirmare")->setFocus();
    pressKey(form.get(), Qt::Key_Return);
    // Polled for up to 3000 ms, since the deletion is waited for and not assumed finished when the
    // key returns.
    ASSERT_TRUE(test::waitUntil([&] { return docs::listConfirmations(*database).empty(); }, 3000));
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text.left(36), "Doriti sa stergeti Confirmarea nr.41");
    EXPECT_EQ(form->grid()->rowCount(), 0);
    // Deleting does not give the number back: the counter stays at 42.
    EXPECT_EQ(counters->peek("Server", "CONFNR"), "42");
}

TEST_F(ConfirmationFormsTest, OnlyTheLastIsDeletedAndTheSearchFilters) {
    docs::ConfirmationInput in;
    in.village = "DEAL";
    in.holder = "POP ION rol.7";
    in.date = collect::Date{std::chrono::year{2010}, std::chrono::May, std::chrono::day{10}};
    in.bordereauDate = in.addressDate = in.date;
    in.bordereau = in.addressNumber = "1";
    in.recipient = "IPJ";
    in.amount = "10";
    const auto chooser = docs::HouseholdChooser::load(*database);
    // Two confirmations added through the document layer; prepare() reloads them and puts the
    // cursor on the last.
    docs::addConfirmation(*database, *counters, chooser, in);
    in.holder = "ANA MARIA rol.8";
    docs::addConfirmation(*database, *counters, chooser, in);
    form->prepare();
    EXPECT_EQ(form->grid()->currentRow(), 1);  // on the last row

    MessageAnswerer answers(MessageDialog::ResultOk);
    // The first row is not the last, so deleting it is refused and both rows remain.
    form->grid()->setCurrentCell(0, 0);
    form->findChild<QPushButton*>("StergeConfirmare")->setFocus();
    pressKey(form.get(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !answers.shown.empty(); }, 3000));
    EXPECT_EQ(answers.shown[0].title, "Stergere Confirmare");
    EXPECT_EQ(answers.shown[0].text, "Nu puteti sterge decat ultima Confirmare !");
    EXPECT_EQ(docs::listConfirmations(*database).size(), 2u);

    auto* name = form->findChild<QLineEdit*>("CautaNume");
    name->setFocus();
    // Typing into "CautaNume" filters the grid. "ana" leaves only ANA MARIA, whose name is in
    // column 6.
    typeText(name, "ana");
    ASSERT_EQ(form->grid()->rowCount(), 1);
    EXPECT_EQ(form->grid()->item(0, 6)->text(), "ANA MARIA");

    if (!qEnvironmentVariable("RAROVE_SCREENSHOT_DIR").isEmpty()) {
        QDir out(qEnvironmentVariable("RAROVE_SCREENSHOT_DIR"));
        auto* chooserDialog = form->chooser();
        whileModal(
            [&](QDialog& d) {
                QApplication::processEvents();
                EXPECT_TRUE(d.grab().save(out.filePath("alege_rol_confirmare.png")));
                test::expectFitsScreen(&d);
                d.reject();
            },
            [&] { form->findChild<QPushButton*>("AdaugaConfirmare")->click(); });
        (void)chooserDialog;
    }
}

}  // namespace
