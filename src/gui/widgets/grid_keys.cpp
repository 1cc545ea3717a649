/*
 * Gives item views a focus frame and plain Tab behaviour. An application-wide filter sets up each
 * view that is neither a header nor inside a popup, when it is polished or shown. Setup turns off
 * Tab navigation between cells and adds a FocusFrame child to the viewport. The frame is a
 * transparent overlay over the whole viewport; it paints a border around the current cell only
 * while the view has the focus. A FrameFollower lays it out and repaints it again on focus,
 * resize, show, scrolling, current-cell and model changes. The frame's object name marks a view as
 * set up, so repeated events add no second frame.
 */
#include "gui/widgets/grid_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace rarove::gui {

namespace {

constexpr const char* kFrameName = "GridFocusFrame";

// Drawn over the grid's cells: a frame around the current cell while the grid has the focus.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QAbstractItemView* view) : QWidget(view->viewport()), view_(view) {
        setObjectName(QLatin1String(kFrameName));
        // Clicks pass through the overlay to the cells below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        follow();
    }

    // Where the frame is drawn (empty when none is).
    QRect frameRect() const {
        if (!view_ || !view_->hasFocus() || !view_->currentIndex().isValid()) return {};
        const QRect cell = view_->visualRect(view_->currentIndex());
        // Shrinking the rectangle here, with the one-pixel offset at paint time, keeps the 2-pixel
        // pen inside the cell's rectangle.
        return cell.isValid() ? cell.adjusted(0, 0, -1, -1) : QRect();
    }

    void follow() {
        // Covers the whole viewport so any cell can be framed. raise keeps the frame above sibling
        // widgets such as cell editors.
        setGeometry(QRect(QPoint(0, 0), parentWidget()->size()));
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect r = frameRect();
        if (r.isEmpty()) return;
        QPainter p(this);
        QPen pen(gridFocusColor(), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, 0, 0));
    }

private:
    QPointer<QAbstractItemView> view_;
};

class FrameFollower : public QObject {
public:
    FrameFollower(QAbstractItemView* view, FocusFrame* frame) : QObject(view), frame_(frame) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        auto refresh = [frame] { frame->follow(); };
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, frame, refresh);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, frame, refresh);
        watchModel(view);
    }

    void watchModel(QAbstractItemView* view) {
        // Connects only when the view has a different selection model than last time, so repeated
        // focus or show events add no duplicate connections.
        if (!view->selectionModel() || view->selectionModel() == watched_) return;
        watched_ = view->selectionModel();
        connect(watched_, &QItemSelectionModel::currentChanged, frame_,
                [frame = frame_] { frame->follow(); });
        if (auto* model = view->model()) {
            const auto follow = [frame = frame_] { frame->follow(); };
            connect(model, &QAbstractItemModel::modelReset, frame_, follow);
            connect(model, &QAbstractItemModel::layoutChanged, frame_, follow);
            connect(model, &QAbstractItemModel::rowsInserted, frame_, follow);
            connect(model, &QAbstractItemModel::rowsRemoved, frame_, follow);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Resize:
            case QEvent::Show:
                // Viewport events fail the cast and only move the frame. Events from the view also
                // pick up a selection model set after setup.
                if (auto* view = qobject_cast<QAbstractItemView*>(watched)) watchModel(view);
                frame_->follow();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FocusFrame* frame_;
    QPointer<QItemSelectionModel> watched_;
};

bool isPopupList(const QWidget* w) {
    // A view inside a popup or tooltip window, such as the list of a combo box or completer, keeps
    // its own keys and gets no frame.
    for (; w; w = w->parentWidget())
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return true;
    return false;
}

class GridSetter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched);
                view && !qobject_cast<QHeaderView*>(view) && !isPopupList(view))
                setUpGrid(view);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QColor gridFocusColor() {
    return QColor(0x1a, 0x4f, 0xc4);
}

void setUpGrid(QAbstractItemView* view) {
    // Tab navigation is turned off on every call, even for a view that already has its frame.
    view->setTabKeyNavigation(false);
    if (view->viewport()->findChild<FocusFrame*>(QLatin1String(kFrameName),
                                                 Qt::FindDirectChildrenOnly))
        return;
    auto* frame = new FocusFrame(view);
    new FrameFollower(view, frame);
}

void setUpEveryGrid(QApplication& app) {
    app.installEventFilter(new GridSetter(&app));
}

}  // namespace rarove::gui
