/*
 * These tests cover the single shared balloon hint that complain() shows beside a control. They
 * check that it sits below the control, or above it near the bottom of the screen, that it hides
 * on the next key or click, and that it hides by itself after a delay. Each test builds its own
 * shown Form and hides the balloon at the end, because the instance outlives every test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/app/balloon.h"
#include "gui_events.h"

namespace {

using rarove::gui::BalloonHint;
using rarove::gui::complain;

struct Form {
    QWidget window;
    QLineEdit* edit;
    QLineEdit* other;
    // Two line edits stacked in a 320 by 90 window at `at`. The window is shown and events are
    // processed so the geometry is real before mapToGlobal is used.
    explicit Form(QPoint at = QPoint(120, 100)) {
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.setGeometry(QRect(at, QSize(320, 90)));
        window.show();
        QApplication::processEvents();
    }
};

QRect globalRect(QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// A local event loop lets timers fire while waiting, which a plain sleep would block.
void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(Balloon, PointsAtTheControlWithTitleAndText) {
    Form form;
    complain("Nu aveti ce modifica!", form.other);
    BalloonHint& b = BalloonHint::instance();
    ASSERT_TRUE(b.isVisible());
    EXPECT_EQ(b.title(), "Problema !");
    EXPECT_EQ(b.text(), "Nu aveti ce modifica!");
    const QRect control = globalRect(form.other);
    EXPECT_GE(b.tip().x(), control.left());
    EXPECT_LE(b.tip().x(), control.right());
    // The tip lies within 3 pixels of the control's bottom edge, and the body sits below it.
    EXPECT_LE(std::abs(b.tip().y() - control.bottom()), 3);
    EXPECT_GE(b.geometry().top(), control.bottom() - 3);  // under the control
    b.hide();
}

TEST(Balloon, OpensAboveAControlAtTheBottomOfTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is placed 100 pixels above the bottom of the usable screen, leaving no room under
    // the control.
    Form form(QPoint(200, screen.bottom() - 100));
    complain("Capacitate incorecta!", form.other);
    BalloonHint& b = BalloonHint::instance();
    ASSERT_TRUE(b.isVisible());
    const QRect control = globalRect(form.other);
    EXPECT_LE(b.geometry().bottom(), control.top() + 3);
    EXPECT_LE(std::abs(b.tip().y() - control.top()), 3);
    EXPECT_LE(b.geometry().bottom(), screen.bottom());
    b.hide();
}

TEST(Balloon, GoesAwayOnTheNextKeyOrClick) {
    Form form;
    BalloonHint& b = BalloonHint::instance();
    complain("Nu aveti ce sterge!", form.edit);
    ASSERT_TRUE(b.isVisible());
    rarove::test::pressKey(form.edit, Qt::Key_A);
    EXPECT_FALSE(b.isVisible());

    complain("Nu aveti ce sterge!", form.edit);
    ASSERT_TRUE(b.isVisible());
    rarove::test::clickMouse(form.other);
    EXPECT_FALSE(b.isVisible());

    // Once hidden it no longer reacts to input, and a new complaint shows again.
    rarove::test::pressKey(form.edit, Qt::Key_B);
    complain("Alta problema", form.other);
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.text(), "Alta problema");
    b.hide();
}

TEST(Balloon, GoesAwayByItselfAfterTheHintDelay) {
    BalloonHint& b = BalloonHint::instance();
    // The default delay, restored at the end through kHintHideDelayMs, since the instance is
    // shared.
    EXPECT_EQ(b.hideDelay(), 5000);
    Form form;
    b.setHideDelay(200);
    complain("Numar incorect!", form.edit);
    EXPECT_TRUE(b.isVisible());
    // A 200 ms delay checked after 1500 ms leaves a wide margin for a slow event loop.
    waitMs(1500);
    EXPECT_FALSE(b.isVisible());
    b.setHideDelay(rarove::gui::kHintHideDelayMs);
}

}  // namespace
