// The check of the small-screen rule: a window lies inside the available area of its screen
// (1366x728 in the GUI tests, a 1366x768 screen less its taskbar) and so does every button
// shown on it; buttons in a scrolling body are reached by scrolling and are not counted.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

namespace rarove::test {

inline void expectFitsScreen(QWidget* window) {
    ASSERT_NE(window->screen(), nullptr);
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->objectName().toStdString() << " at " << window->frameGeometry().x() << ","
        << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
        << window->frameGeometry().height();
    for (auto* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->window() != window) continue;
        bool scrolled = false;
        for (QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QScrollArea*>(p)) scrolled = true;
        if (scrolled) continue;
        const QRect inWindow(b->mapTo(window, QPoint(0, 0)), b->size());
        EXPECT_TRUE(window->rect().contains(inWindow))
            << b->objectName().toStdString() << " / " << b->text().toStdString();
    }
}

}  // namespace rarove::test
