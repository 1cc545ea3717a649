// The initialisation window: the start-up sequence runs once on show, its progress is
// shown, errors go through the message dialog, and the main form follows unless the
// sequence stopped. Also the single running copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QUuid>
#include <filesystem>
#include <fstream>

#include "app/registry.h"
#include "gui/app/single_instance.h"
#include "gui/app/startup_window.h"
#include "gui_events.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

using rarove::gui::StartupWindow;
using rarove::test::MessageAnswerer;
using rarove::test::waitUntil;

// Holds everything one startup-window test needs: a temporary home folder, a plain QWidget given
// to the window as its main form, and `ending`, which counts the programEnding signals.
struct StartupRun {
    rarove::test::TempDir home;
    QWidget mainForm;
    std::unique_ptr<StartupWindow> form;
    int ending = 0;

    // By default the registry is an empty in-memory one and the runner is empty; with an empty
    // runner the window runs its own sequence, as the first test shows by the table it creates.
    explicit StartupRun(std::unique_ptr<rarove::app::Registry> registry =
                            std::make_unique<rarove::app::MemoryRegistry>(),
                        StartupWindow::StartupRunner runner = {}) {
        form = std::make_unique<StartupWindow>(home.path(), std::move(registry), std::move(runner));
        form->setMainForm(&mainForm);
        // Counting signals instead of recording a flag lets a test confirm that the end of the
        // program is announced exactly once.
        QObject::connect(form.get(), &StartupWindow::programEnding, [this] { ++ending; });
    }
    // Shows the window and waits for the sequence to end.
    void start() {
        form->show();
        // Waits up to the 20-second default for the sequence to finish; ASSERT_TRUE returns early
        // from this void helper if it does not.
        ASSERT_TRUE(waitUntil([&] { return form->finished(); }));
        // One more pass of events lets the hiding of the window and the showing of the main form
        // take effect before the checks.
        QApplication::processEvents();
    }
    // These read the status label and bar by object name, which is how the window exposes them.
    QString status() { return form->findChild<QLabel*>("Stare")->text(); }
    int bar() { return form->findChild<QProgressBar*>("Bar")->value(); }
};

TEST(StartupWindow, ShowsTitlesAndRunsTheSequenceOnceThenTheMainForm) {
    StartupRun run;
    // The start-up window has no frame and stays above other windows.
    EXPECT_TRUE(run.form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(run.form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(run.form->findChild<QLabel*>("Label1")->text(), "Rarove 2010 ver.2.13");
    EXPECT_EQ(run.form->findChild<QLabel*>("Label2")->text(), "Rarove 2010 ver.2.13");
    EXPECT_EQ(run.form->findChild<QLabel*>("Label3")->text(),
              "Evidenta taxelor si impozitelor locale.");
    EXPECT_EQ(run.status(), "Incarcare date");
    EXPECT_EQ(run.form->findChild<QProgressBar*>("Bar")->maximum(), 100);

    // The answerer must exist before start(), because it answers any message dialog the sequence
    // opens; without it a modal dialog would block the wait.
    MessageAnswerer answers;
    run.start();
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(run.status(), "Incarcare ...");
    EXPECT_EQ(run.bar(), 100);
    EXPECT_FALSE(run.form->isVisible());
    EXPECT_TRUE(run.mainForm.isVisible());
    EXPECT_EQ(run.mainForm.windowTitle(), "Rarove 2010 ver.2.13");
    // A first launch made the data folder and its tables.
    EXPECT_TRUE(std::filesystem::exists(run.home.path() / "Data" / "Gospodar.dbf"));
    ASSERT_NE(run.form->database(), nullptr);

    // Showing it again does not run the sequence again.
    std::filesystem::remove(run.home.path() / "Data" / "Gospodar.dbf");
    // After the table is deleted, showing the window again and waiting 200 ms (the condition never
    // holds) must not recreate the table, which proves the sequence ran only once.
    run.form->show();
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(std::filesystem::exists(run.home.path() / "Data" / "Gospodar.dbf"));
}

TEST(StartupWindow, UnusableServerFolderIsToldAndTheRunGoesOnLocally) {
    // With one table missing, the server folder counts as unusable.
    rarove::test::TempDir server;  // holds every required table but SoldCalc.dbf
    for (auto name : rarove::app::requiredServerFiles())
        if (name != "SoldCalc.dbf") std::ofstream(server.path() / std::string(name)) << "x";
    auto registry = std::make_unique<rarove::app::MemoryRegistry>();
    // Setting kRegServer in the registry makes startup try this folder as the server database.
    registry->set(rarove::app::kRegServer, server.path().string());
    StartupRun run(std::move(registry));

    MessageAnswerer answers;
    run.start();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].title, "Conectare server");
    EXPECT_EQ(answers.shown[0].caption, "Eroare");
    // readMessage joins the dialog's lines with "\n", so the message's three lines are compared as
    // one string.
    EXPECT_EQ(answers.shown[0].text,
              QString::fromStdString("Baza de date " + server.path().string() +
                                     "\nNU este accesibila sau este incompleta!"
                                     "\nVerificati conexiunea si baza si reporniti programul!"));
    EXPECT_TRUE(run.mainForm.isVisible());
    // After the server is refused, the data folder falls back to Data under the home folder.
    EXPECT_EQ(run.form->state().dataFolder, run.home.path() / "Data");
}

TEST(StartupWindow, ProgressIsShownAndAFailureInPackingStillOpensTheMainForm) {
    // The runner dereferences `form`, which is only assigned after the window is built; this works
    // because the runner is called from start(), not from the constructor.
    StartupWindow* form = nullptr;
    QString statusSeen;
    int barSeen = -1;
    // The runner reports one progress step (status text, bar at 40), reads the label and bar
    // during the callback, then reports ReadyWithError, which must still let the main form open.
    StartupRun run(std::make_unique<rarove::app::MemoryRegistry>(),
                   [&](rarove::app::AppState&, rarove::app::Settings&, rarove::app::Registry&,
                       const rarove::app::StartupProgressFn& progress) {
                       progress({10, "", "Incarcare ...", 40});
                       statusSeen = form->findChild<QLabel*>("Stare")->text();
                       barSeen = form->findChild<QProgressBar*>("Bar")->value();
                       rarove::app::StartupResult r;
                       r.outcome = rarove::app::StartupOutcome::ReadyWithError;
                       r.error = "Tabela Pag1.dbf este deschisa de alt program";
                       r.failedStep = 11;
                       return r;
                   });
    form = run.form.get();
    MessageAnswerer answers;
    run.start();
    // The label and bar were already updated while the progress callback was running, not only
    // after the runner returned.
    EXPECT_EQ(statusSeen, "Incarcare ...");
    EXPECT_EQ(barSeen, 40);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].caption, "Eroare");
    EXPECT_EQ(answers.shown[0].text, "Tabela Pag1.dbf este deschisa de alt program");
    EXPECT_TRUE(run.mainForm.isVisible());
    EXPECT_FALSE(run.form->isVisible());
}

TEST(StartupWindow, AFailureBeforePackingKeepsTheWindowAndClosingItEndsTheProgram) {
    StartupRun run;
    // The local data folder cannot be created: a file stands in its place.
    std::ofstream(run.home.path() / "Data") << "x";
    MessageAnswerer answers;
    run.start();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].caption, "Eroare");
    EXPECT_FALSE(answers.shown[0].text.isEmpty());
    // On this early failure the window stays up, the main form is not shown, and programEnding has
    // not been sent yet.
    EXPECT_TRUE(run.form->isVisible());
    EXPECT_FALSE(run.mainForm.isVisible());
    EXPECT_EQ(run.ending, 0);

    // Escape closes the window, and closing it here sends programEnding exactly once.
    rarove::test::pressKey(run.form.get(), Qt::Key_Escape);
    EXPECT_FALSE(run.form->isVisible());
    EXPECT_EQ(run.ending, 1);
    EXPECT_FALSE(run.mainForm.isVisible());
}

TEST(SingleInstance, ASecondCopyAsksTheFirstToComeForwardAndGivesWay) {
    // A fresh UUID in the key keeps this test's instance apart from any other copy that uses a
    // fixed key.
    const QString key = QStringLiteral("rarove-test-") + QUuid::createUuid().toString(QUuid::Id128);
    auto first = std::make_unique<rarove::gui::SingleInstance>(key);
    int raised = 0;
    QObject::connect(first.get(), &rarove::gui::SingleInstance::activationRequested,
                     [&] { ++raised; });
    // The first copy to claim the key becomes the running copy.
    ASSERT_TRUE(first->claim());
    {
        rarove::gui::SingleInstance second(key);
        // A second claim on the same key fails; the first copy's activationRequested signal
        // arrives through the event loop, so it is waited for below rather than checked right
        // away.
        EXPECT_FALSE(second.claim());
    }
    EXPECT_TRUE(waitUntil([&] { return raised == 1; }, 5000));

    // Once the first copy has ended, the next one runs.
    first.reset();
    rarove::gui::SingleInstance third(key);
    // After the first copy is destroyed, the key is free and a new copy can claim it.
    EXPECT_TRUE(third.claim());
}

}  // namespace
