// The assessment buttons of the household register, pressed with the mouse and the keyboard
// over a fresh data folder: the checks before assessing the current household, its due
// rows and message, the question and the counts of the whole village, the progress window
// staying live between households, and a household failing in the middle of a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <memory>
#include <set>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/progress_window.h"
#include "gui/register/household_register_window.h"
#include "gui_events.h"
#include "register/households.h"
#include "register/pages.h"
#include "shell_support.h"
#include "support/temp_dir.h"

namespace {

using namespace rarove;
using gui::HouseholdRegisterWindow;
using gui::MessageDialog;
using gui::ProgressWindow;
using test::clickMouse;
using test::MessageAnswerer;
using test::pressKey;

// What the progress window showed while a piece of work ran.
class ProgressWatcher {
public:
    // A 0 ms timer samples the progress window at every event-loop pass, so it only records values
    // if the work lets events run. Captions and positions are gathered as sets, while maximum
    // keeps the last value seen.
    ProgressWatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            ProgressWindow& c = ProgressWindow::instance();
            if (!c.isVisible()) return;
            captions.insert(c.caption());
            positions.insert(c.position());
            maximum = c.maximum();
        });
        timer_.start(0);
    }
    std::set<QString> captions;
    std::set<int> positions;
    int maximum = -1;

private:
    QTimer timer_;
};

// Each test starts from a fresh program folder set up by startup, with a household register over
// its database and counters. The form is built only when openForm is called.
class AssessmentButtonsTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    std::unique_ptr<reg::HouseholdRegister> reg;
    std::unique_ptr<HouseholdRegisterWindow> form;

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        reg = std::make_unique<reg::HouseholdRegister>(*database, *counters, settings,
                                                       state.villages);
        // PAS1 is 20 here; together with LIN1 at 2 on page 6, this is the setup under which the
        // tests expect a pasture due of 40.
        settings.set("PAS1", "20");
    }
    // The balloon is shared between tests, so it is hidden after each one. The form is hidden
    // before it is destroyed.
    void TearDown() override {
        gui::BalloonHint::instance().hide();
        if (form) {
            form->hide();
            form.reset();
        }
    }

    // A household grazing two cows: its pasture due is 40 lei.
    std::int64_t add(const std::string& village, const std::string& rol, const std::string& name) {
        reg::HouseholdInput in;
        in.village = village;
        // An empty rol is first stored as 1. Its ROL is then blanked by a direct UPDATE, which
        // gives a household with no roll number.
        in.rol = rol.empty() ? "1" : rol;
        in.name = name;
        const std::int64_t id = reg->add(in);
        // Page 6 gets LIN1 set to 2, the input behind the 40 expected later.
        reg::savePage(*database, settings, id, 6, {{"LIN1", "2"}});
        if (rol.empty()) database->execute("UPDATE Gospodar SET ROL = '' WHERE IDGOS = ?", {id});
        return id;
    }

    void openForm() {
        // prepare runs before show, and processEvents then lets the form lay out and fill before a
        // test acts on it.
        form = std::make_unique<HouseholdRegisterWindow>(state, settings, *database, *counters);
        form->prepare();
        form->show();
        QApplication::processEvents();
    }

    template <class T>
    T* child(const char* name) {
        auto* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void selectVillage(const char* village) {
        auto* combo = child<QComboBox>("SatCombo");
        // findText returns -1 for a missing village, which leaves the combo with no village
        // chosen.
        combo->setCurrentIndex(combo->findText(QString::fromLatin1(village)));
        QApplication::processEvents();
    }

    std::int64_t dueRows(std::int64_t id) {
        const auto rs = database->query("SELECT COUNT(*) FROM Datorii WHERE IDGOS = ?", {id});
        return std::get<std::int64_t>(rs.rows.front().front());
    }
    std::string pastureDue(std::int64_t id) {
        const auto rs = database->query(
            "SELECT SUMA FROM Datorii WHERE IDGOS = ? AND GRUPA = 'Taxa pe pasune'", {id});
        // A missing row returns <no row> so that it cannot be mistaken for any stored amount.
        return rs.empty() ? "<no row>" : db::toText(rs.rows.front().front());
    }
    std::int64_t allDueRows() {
        const auto rs = database->query("SELECT COUNT(*) FROM Datorii");
        return std::get<std::int64_t>(rs.rows.front().front());
    }
};

TEST_F(AssessmentButtonsTest, CurrentHouseholdIsAssessedUnderTheProgressWindow) {
    add("LUNCA", "12", "POPA ION");
    const auto id = add("LUNCA", "13", "STAN VASILE");
    openForm();
    selectVillage("LUNCA");
    auto* grid = child<QTableWidget>("Grid");
    grid->setFocus();
    // Down from the grid moves to the second LUNCA household, STAN VASILE, which then becomes
    // current.
    pressKey(form.get(), Qt::Key_Down);
    ASSERT_NE(form->current(), nullptr);
    ASSERT_EQ(form->current()->id, id);

    MessageAnswerer answers;
    ProgressWatcher progress;
    // One click assesses only the current household. There is one message naming its roll number
    // 13, a pasture due of 40, and every due row in the table belongs to it.
    clickMouse(child<QPushButton>("BPlataGospodarie"));

    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].caption, "Informatie");
    EXPECT_EQ(answers.shown[0].title, "Adaugare la plata");
    EXPECT_EQ(answers.shown[0].text, "13 a fost adaugat la plata.");
    EXPECT_EQ(pastureDue(id), "40");
    EXPECT_EQ(allDueRows(), dueRows(id));  // the other household is left alone
    EXPECT_EQ(progress.captions, std::set<QString>{"Transfer la datorii..."});
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    EXPECT_TRUE(form->isEnabled());

    // Alt+D is the button's accelerator; the keyboard reaches it through Space as well.
    EXPECT_EQ(child<QPushButton>("BPlataGospodarie")->text(), "A&dauga Gospodaria la plata");
    // Space on the focused button runs the assessment again and shows the same message.
    child<QPushButton>("BPlataGospodarie")->setFocus();
    pressKey(form.get(), Qt::Key_Space);
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[1].text, "13 a fost adaugat la plata.");
    EXPECT_EQ(pastureDue(id), "40");  // re-assessing replaces, it does not add
}

TEST_F(AssessmentButtonsTest, CurrentHouseholdChecksHintAtTheirControls) {
    struct Case {
        const char* what;
        bool withHousehold, withRol, withVillage;
        const char* hint;
        const char* control;
    };
    const Case cases[] = {
        {"empty register", false, true, true, "Nu ati ales nici o persoana!", "CapGosp"},
        {"no roll number", true, false, true,
         "IONESCU ANA nu are Numar de ROL! Apasa Modifica si pune-i!", "ROLEd"},
        {"no village chosen", true, true, false, "Nu ati ales Localitatea!", "SatCombo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        database->execute("DELETE FROM Gospodar");
        // Without withRol, the household is added with its ROL blank.
        if (c.withHousehold) add("LUNCA", c.withRol ? "5" : "", "IONESCU ANA");
        openForm();
        if (c.withVillage) selectVillage("LUNCA");
        ASSERT_EQ(form->current() != nullptr, c.withHousehold);

        // The control goes to the middle of the screen, where the screen's edge does not
        // push the balloon's tail aside.
        auto* control = child<QWidget>(c.control);
        const QPoint middle = form->screen()->availableGeometry().center();
        // Moves the whole form by the offset from the control's centre to the screen's available
        // centre, so the control ends up in the middle of the screen.
        form->move(form->pos() + middle - control->mapToGlobal(control->rect().center()));
        QApplication::processEvents();

        MessageAnswerer answers;
        clickMouse(child<QPushButton>("BPlataGospodarie"));
        QApplication::processEvents();

        auto& balloon = gui::BalloonHint::instance();
        EXPECT_TRUE(balloon.isVisible());
        EXPECT_EQ(balloon.text(), c.hint);
        // tip is the point the balloon points at, and it must fall inside the control named for
        // the case.
        EXPECT_TRUE(control->rect().contains(control->mapFromGlobal(balloon.tip())));
        // Failing a check shows no message and writes no due rows.
        EXPECT_TRUE(answers.shown.empty());
        EXPECT_EQ(allDueRows(), 0);
        balloon.hide();
        form.reset();
    }
}

TEST_F(AssessmentButtonsTest, VillageAnsweredNoChangesNothing) {
    add("LUNCA", "12", "POPA ION");
    openForm();
    selectVillage("LUNCA");
    // Both NU and Renunt leave the table with no due rows. Each answer gets its own
    // MessageAnswerer, which answers with that result.
    for (int answer : {MessageDialog::ResultNu, MessageDialog::ResultRenunt}) {
        SCOPED_TRACE(answer);
        MessageAnswerer answers(answer);
        clickMouse(child<QPushButton>("BPlataLocalitate"));
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].caption, "Confirmare");
        EXPECT_EQ(answers.shown[0].title, "Adaugare localitate la plata");
        EXPECT_EQ(answers.shown[0].text,
                  "Doriti sa adaugati toate pozitiile din loc.LUNCA la plata?");
        EXPECT_EQ(allDueRows(), 0);
    }
}

TEST_F(AssessmentButtonsTest, VillageAnsweredYesAssessesEveryHouseholdInViewAndCounts) {
    const auto a = add("LUNCA", "12", "ALBU ION");
    const auto b = add("LUNCA", "", "BARBU ANA");
    const auto c = add("LUNCA", "14", "CHIRIAC DAN");
    const auto d = add("LUNCA", "15", "DOBRE ELENA");
    const auto other = add("PODENI", "1", "LUPU DAN");
    openForm();
    selectVillage("LUNCA");
    // Only the four LUNCA households are in view; the PODENI one is outside the chosen village.
    ASSERT_EQ(form->households().size(), 4u);

    MessageAnswerer answers(MessageDialog::ResultDa);
    ProgressWatcher progress;
    clickMouse(child<QPushButton>("BPlataLocalitate"));

    // Three messages arrive in turn: the question, a warning that BARBU ANA was refused for
    // lacking a ROL, and a summary of 3 added and 1 refused.
    ASSERT_EQ(answers.shown.size(), 3u);
    EXPECT_EQ(answers.shown[1].caption, "Atentie !");
    EXPECT_EQ(answers.shown[1].title, "Adaugare la plata");
    EXPECT_EQ(answers.shown[1].text, "BARBU ANA nu are trecut ROL-ul si a fost respins.");
    EXPECT_EQ(answers.shown[2].caption, "Informatie");
    EXPECT_EQ(answers.shown[2].text, "Au fost adaugate la plata 3 ROL-uri si respinse 1 ROL-uri.");
    for (auto id : {a, c, d})
        EXPECT_EQ(pastureDue(id), "40") << id;
    EXPECT_EQ(dueRows(b), 0);
    EXPECT_EQ(dueRows(other), 0);
    // The window was repainted between households, not only at the end.
    EXPECT_EQ(progress.captions, std::set<QString>{"Transfer la datorii..."});
    // The maximum is 4, one step per household in view. Seeing positions 1, 2 and 3 shows the
    // window was updated during the run and not only at its end.
    EXPECT_EQ(progress.maximum, 4);
    EXPECT_TRUE(progress.positions.count(1) && progress.positions.count(2) &&
                progress.positions.count(3))
        << progress.positions.size();
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(AssessmentButtonsTest, VillageWithNothingInViewIsAnError) {
    add("LUNCA", "12", "ALBU ION");
    openForm();
    auto* rol = child<QLineEdit>("ROLEd");
    rol->setFocus();
    test::clearByKeys(rol);
    // Typing 999 into ROLEd leaves no household in view, so a Da answer still ends in the error
    // below with no due rows.
    test::typeText(rol, "999");
    ASSERT_TRUE(form->households().empty());

    MessageAnswerer answers(MessageDialog::ResultDa);
    clickMouse(child<QPushButton>("BPlataLocalitate"));
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].caption, "Eroare");
    EXPECT_EQ(answers.shown[0].title, "Adaugare localitate la plata");
    EXPECT_EQ(answers.shown[0].text, "Nu aveti ce adauga la plata!");
    EXPECT_EQ(allDueRows(), 0);
}

TEST_F(AssessmentButtonsTest, AFailingHouseholdStopsTheRunAndKeepsThoseBefore) {
    const auto a = add("LUNCA", "12", "ALBU ION");
    const auto b = add("LUNCA", "13", "BARBU ANA");
    const auto c = add("LUNCA", "14", "CHIRIAC DAN");
    openForm();
    selectVillage("LUNCA");
    ASSERT_EQ(form->households().size(), 3u);
    // Deleted elsewhere after the list was read.
    database->execute("DELETE FROM Gospodar WHERE IDGOS = ?", {b});

    MessageAnswerer answers(MessageDialog::ResultDa);
    clickMouse(child<QPushButton>("BPlataLocalitate"));

    ASSERT_EQ(answers.shown.size(), 2u);  // the question, the error; no summary
    EXPECT_EQ(answers.shown[1].caption, "Eroare");
    // The error names the missing IDGOS. Household a, before it, keeps its 40, while b and c get
    // no rows, and the window and the form are restored.
    EXPECT_EQ(answers.shown[1].text, "Gospodaria " + QString::number(b) + " nu exista.");
    EXPECT_EQ(pastureDue(a), "40");
    EXPECT_EQ(dueRows(b), 0);
    EXPECT_EQ(dueRows(c), 0);
    EXPECT_FALSE(ProgressWindow::instance().isVisible());
    EXPECT_TRUE(form->isEnabled());
}

}  // namespace
