/*
 * Tests of ProgressWindow and ProgressScope. Shown over a form, the window disables the form and
 * gives it and itself the wait cursor; hiding it brings back the form's enabled state, its own
 * cursor and its focus. The bar text is the position as a whole percentage of the maximum, with
 * the position clamped into range. Each step runs the pending events, and the scope hands the form
 * back even when the work inside it throws.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "gui/app/progress_window.h"

namespace {

using rarove::gui::ProgressScope;
using rarove::gui::ProgressWindow;

// A shown form with a box that has the focus.
struct Form {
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
        // The button takes the focus rather than the first box, so the focus restored after
        // hideFrom can be told apart from the form's first widget.
        button->setFocus();
        QApplication::processEvents();
    }
};

TEST(ProgressWindow, TakesTheFormWhileShownAndGivesItBack) {
    // Run once with the default cursor and once with a cursor of the form's own, so hideFrom must
    // put back what the form had, not a fixed arrow.
    for (bool ownCursor : {false, true}) {
        SCOPED_TRACE(ownCursor ? "form with its own cursor" : "form with the default cursor");
        Form form;
        if (ownCursor) form.window.setCursor(Qt::PointingHandCursor);
        ProgressWindow progress;

        progress.showOver(&form.window);
        EXPECT_TRUE(progress.isVisible());
        EXPECT_FALSE(form.window.isEnabled());
        EXPECT_EQ(form.window.cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(progress.cursor().shape(), Qt::WaitCursor);
        // The progress window sits centred on the form's frame; two pixels of the summed offsets
        // are allowed for rounding.
        const QPoint offset = progress.geometry().center() - form.window.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2);

        progress.hideFrom(&form.window);
        EXPECT_FALSE(progress.isVisible());
        EXPECT_TRUE(form.window.isEnabled());
        EXPECT_EQ(form.window.cursor().shape(),
                  ownCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(form.window.focusWidget(), form.button);
    }
}

TEST(ProgressWindow, BarShowsThePositionAsAPercentageOfTheMaximum) {
    struct Case {
        int maximum;
        int position;
        int kept;  // the position after clamping
        const char* shown;
    };
    // For example, 50 of 200 shows 25% and 1 of 3 shows 33%. A position of 15 with a maximum of 10
    // is kept at 10 and -3 is kept at 0. A maximum of 0 keeps the position at 0 and shows 0%.
    const Case cases[] = {
        {200, 50, 50, "25%"}, {3, 1, 1, "33%"},  {10, 10, 10, "100%"},
        {10, 15, 10, "100%"}, {10, -3, 0, "0%"}, {0, 5, 0, "0%"},
    };
    ProgressWindow progress;
    progress.setCaption("Calcul impozite");
    progress.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " of " << c.maximum);
        progress.setMaximum(c.maximum);
        progress.setPosition(c.position);
        EXPECT_EQ(progress.position(), c.kept);
        EXPECT_EQ(progress.findChild<QProgressBar*>("Bar")->text(), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(progress.caption(), "Calcul impozite");
}

TEST(ProgressWindow, EachStepLetsPendingEventsRun) {
    ProgressWindow progress;
    progress.setMaximum(3);
    int ran = 0;
    // A zero timer fires only when events are processed, so ran being 1 right after step() shows
    // that step() processed the pending events.
    QTimer::singleShot(0, [&] { ++ran; });
    progress.step();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(progress.position(), 1);
}

TEST(ProgressWindow, ScopeGivesTheFormBackWhenTheWorkThrows) {
    Form form;
    ProgressWindow progress;
    try {
        // The scope sets the caption and maximum and shows the window over the form; its
        // destructor, run while the throw unwinds, hides the window and re-enables the form.
        ProgressScope scope(&form.window, "Verificare", 10, progress);
        EXPECT_EQ(progress.caption(), "Verificare");
        EXPECT_EQ(progress.maximum(), 10);
        EXPECT_TRUE(progress.isVisible());
        EXPECT_FALSE(form.window.isEnabled());
        scope.progressWindow().step(4);
        throw std::runtime_error("eroare in baza de date");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(form.window.isEnabled());
    // The form had the default cursor, so it shows the arrow again once the scope ends.
    EXPECT_EQ(form.window.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
