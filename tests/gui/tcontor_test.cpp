/*
 * Checks TContor, the progress window shown over a form during long work. showOver disables the
 * form, puts a wait cursor on both windows and centres itself over the form; hideFrom gives back
 * the form's enabled state, cursor and focus. setMaximum and setPosition clamp the position and
 * show it as a percentage on the bar named "Bar", and step processes pending events. ProgressScope
 * shows the window over a form for the life of a scope and gives the form back even when the work
 * throws.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "gui/app/tcontor.h"

namespace {

using rarove::gui::ProgressScope;
using rarove::gui::TContor;

// A shown form with a box that has the focus.
struct Form {
    // A shown, active window whose focus is on the button, so the test can check that hideFrom
    // puts the focus back there.
    QWidget window;
    QLineEdit* edit;
    QPushButton* button;
    Form() {
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        button = new QPushButton("Calculeaza", &window);
        layout->addWidget(edit);
        layout->addWidget(button);
        window.setGeometry(100, 80, 500, 300);
        window.show();
        window.activateWindow();
        button->setFocus();
        // Processing events here makes the show, activation and focus take effect before any test
        // step.
        QApplication::processEvents();
    }
};

TEST(TContor, TakesTheFormWhileShownAndGivesItBack) {
    // Runs once with the default cursor and once with a cursor set on the form, so the test checks
    // that hideFrom puts back whichever cursor was there before.
    for (bool ownCursor : {false, true}) {
        SCOPED_TRACE(ownCursor ? "form with its own cursor" : "form with the default cursor");
        Form form;
        if (ownCursor) form.window.setCursor(Qt::PointingHandCursor);
        TContor contor;

        contor.showOver(&form.window);
        EXPECT_TRUE(contor.isVisible());
        EXPECT_FALSE(form.window.isEnabled());
        EXPECT_EQ(form.window.cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(contor.cursor().shape(), Qt::WaitCursor);
        // The progress window's centre must lie within 2 pixels (Manhattan distance) of the centre
        // of the form's frame.
        const QPoint offset = contor.geometry().center() - form.window.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2);

        contor.hideFrom(&form.window);
        EXPECT_FALSE(contor.isVisible());
        EXPECT_TRUE(form.window.isEnabled());
        EXPECT_EQ(form.window.cursor().shape(),
                  ownCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(form.window.focusWidget(), form.button);
    }
}

TEST(TContor, BarShowsThePositionAsAPercentageOfTheMaximum) {
    // Worked cases: 50 of 200 gives 25%; 1 of 3 shows 33%; 15 of 10 is clamped to 10 and shows
    // 100%; -3 is clamped to 0; with a maximum of 0, position 5 is kept as 0 and shows 0% rather
    // than dividing by zero.
    struct Case {
        int maximum;
        int position;
        int kept;  // the position after clamping
        const char* shown;
    };
    const Case cases[] = {
        {200, 50, 50, "25%"}, {3, 1, 1, "33%"},  {10, 10, 10, "100%"},
        {10, 15, 10, "100%"}, {10, -3, 0, "0%"}, {0, 5, 0, "0%"},
    };
    TContor contor;
    contor.setCaption("Calcul impozite");
    contor.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " of " << c.maximum);
        // The maximum is set before the position so that clamping uses the new maximum.
        contor.setMaximum(c.maximum);
        contor.setPosition(c.position);
        EXPECT_EQ(contor.position(), c.kept);
        EXPECT_EQ(contor.findChild<QProgressBar*>("Bar")->text(), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(contor.caption(), "Calcul impozite");
}

TEST(TContor, EachStepLetsPendingEventsRun) {
    TContor contor;
    contor.setMaximum(3);
    int ran = 0;
    // A zero-delay single shot is only queued; it runs only if something processes events.
    QTimer::singleShot(0, [&] { ++ran; });
    contor.step();
    // step() alone ran the queued call before returning, and it moved the position from 0 to 1.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(contor.position(), 1);
}

TEST(TContor, ScopeGivesTheFormBackWhenTheWorkThrows) {
    Form form;
    TContor contor;
    try {
        // The scope shows the window with its caption and maximum over the form and disables the
        // form until the scope ends.
        ProgressScope scope(&form.window, "Verificare", 10, contor);
        EXPECT_EQ(contor.caption(), "Verificare");
        EXPECT_EQ(contor.maximum(), 10);
        EXPECT_TRUE(contor.isVisible());
        EXPECT_FALSE(form.window.isEnabled());
        scope.contor().step(4);
        throw std::runtime_error("eroare in baza de date");
    } catch (const std::runtime_error&) {
    }
    // Leaving the scope through the exception still hides the window, re-enables the form and sets
    // its cursor back to the default arrow.
    EXPECT_FALSE(contor.isVisible());
    EXPECT_TRUE(form.window.isEnabled());
    EXPECT_EQ(form.window.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
