/*
 * Keeps dialogs on the screen of a registered main window. A function-local pointer remembers that
 * window, and screenFor picks a screen from it, else from the window's parent, else from the
 * window, else the primary screen. fitToScreen shrinks the window to that screen's available area
 * and centres it there. fitEveryWindow installs an application-wide filter that runs fitToScreen
 * on each top-level dialog as it is shown. scrollingBody wraps tall content in a scroll area whose
 * minimum height is small, so a fitted window can shrink below its content's height.
 */
#include "gui/widgets/fit_to_screen.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace rarove::gui {

namespace {

// Kept in a function-local static so it exists on first use. The QPointer turns null when the
// window is destroyed, and screenFor then falls through to its other choices.
QPointer<QWidget>& mainStrip() {
    static QPointer<QWidget> strip;
    return strip;
}

// A scrolling area whose height hint is what its content needs, but which may be made as
// short as a few lines.
class ScrollingBody : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The width is the content's minimum width plus a vertical scroll bar and both frame edges.
    // The fixed height of 120 is what lets layouts shrink the area well below its content.
    QSize minimumSizeHint() const override {
        const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
        const int bar = verticalScrollBar()->sizeHint().width();
        return {content.width() + bar + 2 * frameWidth(), 120};
    }
    QSize sizeHint() const override {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        const int bar = verticalScrollBar()->sizeHint().width();
        return {content.width() + bar + 2 * frameWidth(), content.height() + 2 * frameWidth()};
    }
};

class WindowFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Only top-level dialogs are fitted, and the main strip is left to place itself.
            if (w->isWindow() && w != mainStrip() && qobject_cast<QDialog*>(w)) fitToScreen(w);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void setMainStrip(QWidget* window) {
    mainStrip() = window;
}

QScreen* screenFor(const QWidget* window) {
    if (QWidget* strip = mainStrip(); strip && strip != window && strip->screen())
        return strip->screen();
    if (window && window->parentWidget() && window->parentWidget()->screen())
        return window->parentWidget()->screen();
    if (window && window->screen()) return window->screen();
    return QGuiApplication::primaryScreen();
}

void fitToScreen(QWidget* window) {
    QScreen* screen = screenFor(window);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds: title bar and borders.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const int extraW = std::max(0, frame.width() - inner.width());
    const int extraH = std::max(0, frame.height() - inner.height());
    // Room for the client area. Example: a 1920x1040 available area and a frame 4 pixels wider and
    // 34 taller than the window leave 1916x1006.
    const QSize room(area.width() - extraW, area.height() - extraH);
    // The minimum size wins over the room. A window that cannot shrink enough stays larger than
    // the area, and the max(0, ...) below then places it at the area's top-left.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size()) window->resize(size);
    const QSize outer(size.width() + extraW, size.height() + extraH);
    const int x = area.left() + std::max(0, (area.width() - outer.width()) / 2);
    const int y = area.top() + std::max(0, (area.height() - outer.height()) / 2);
    window->move(x, y);
}

void fitEveryWindow(QApplication& app) {
    app.installEventFilter(new WindowFitter(&app));
}

QScrollArea* scrollingBody(QWidget* content, QWidget* parent) {
    auto* area = new ScrollingBody(parent);
    area->setObjectName(QStringLiteral("ScrollingBody"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(content);
    return area;
}

}  // namespace rarove::gui
