/*
 * Shows one shared warning balloon beside a control. instance() makes it on first use, and
 * showAt() fills the text, sizes the balloon, places it under or over the control and shows it.
 * outline() gives the body-plus-tail shape that both the window mask and paintEvent use, reading
 * below_, tailX_ and tipLocal_ as showAt left them. While the balloon is up, an application-wide
 * filter hides it on any key or click, and a single-shot timer hides it after hideDelay_;
 * hideEvent stops both.
 */
#include "gui/app/balloon.h"

#include <algorithm>

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace rarove::gui {

namespace {
constexpr int kTail = 12;       // height of the tail
constexpr int kTailBase = 14;   // width of the tail where it meets the body
constexpr int kTailInset = 26;  // distance of the tail from the balloon's near edge
// Corner radius of the body; the tail's base is kept at least this far from the ends of its edge
// so it never sits on a corner.
constexpr int kRadius = 6;
constexpr int kMaxTextWidth = 300;
}  // namespace

BalloonHint::BalloonHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Balon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    head->addWidget(icon);
    title_ = new QLabel(QStringLiteral("Problema !"), this);
    title_->setObjectName(QStringLiteral("Titlu"));
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    head->addWidget(title_, 1);
    layout->addLayout(head);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("Text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setMaximumWidth(kMaxTextWidth);
    layout->addWidget(text_);

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
}

BalloonHint::~BalloonHint() {
    if (filtering_ && qApp) qApp->removeEventFilter(this);
}

BalloonHint& BalloonHint::instance() {
    static QPointer<BalloonHint> shared;
    // A QPointer is used so that if the parentless balloon is ever deleted, the next call builds a
    // new one instead of returning a dangling reference.
    if (!shared) shared = new BalloonHint;
    return *shared;
}

QString BalloonHint::title() const {
    return title_->text();
}

QString BalloonHint::text() const {
    return text_->text();
}

void BalloonHint::showAt(const QString& text, QWidget* control) {
    // Hiding first stops the old timer and filter through hideEvent, so each call starts fresh.
    hide();
    text_->setText(text);
    const QFontMetrics fm(text_->font());
    int natural = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        natural = std::max(natural, fm.horizontalAdvance(line));
    // The longest line plus 2 pixels, capped at kMaxTextWidth, becomes the least width: lines of
    // 120 and 80 pixels give 122, so a short text stays on one line while a long one wraps at 300.
    text_->setMinimumWidth(std::min(natural + 2, kMaxTextWidth));

    QPoint target = QCursor::pos();
    QRect controlRect(target, QSize(1, 1));
    if (control) {
        controlRect = QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
        target = QPoint(controlRect.center().x(), controlRect.bottom() - 2);
    }
    QScreen* screen = control ? control->screen() : QGuiApplication::screenAt(target);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);

    // Lay the balloon out under the control; above it when there is no room below.
    auto fit = [this](bool below) {
        below_ = below;
        // The margin on the tail's side is kTail bigger to leave room for the tail: below gives
        // top 21 and bottom 10, above gives top 9 and bottom 22.
        layout()->setContentsMargins(12, (below ? kTail : 0) + 9, 14, (below ? 0 : kTail) + 10);
        layout()->invalidate();
        // At least 66 pixels wide so the tail fits between its insets; the height follows the
        // width because wrapped text grows taller when narrower.
        const int w = std::max(layout()->sizeHint().width(), 2 * kTailInset + kTailBase);
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w)
                                                    : layout()->sizeHint().height();
        resize(w, h);
    };
    fit(true);
    // Only the fit below is tested; when it runs past the screen's bottom, the balloon goes above,
    // its tip 2 pixels inside the control's top edge.
    if (target.y() + height() > area.bottom() + 1) {
        target = QPoint(controlRect.center().x(), controlRect.top() + 2);
        fit(false);
    }

    int left = target.x() - kTailInset;
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() - width() + 1));
    tailX_ =
        std::clamp(target.x() - left, kRadius + kTailBase / 2, width() - kRadius - kTailBase / 2);
    const int top = below_ ? target.y() : target.y() - height();
    tipLocal_ = QPoint(tailX_, below_ ? 0 : height() - 1);
    move(left, top);

    // The mask cuts away the corners and the space beside the tail, so only the outline shows and
    // takes clicks.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
    show();
    raise();
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    timer_.start(hideDelay_);
}

QPainterPath BalloonHint::outline() const {
    const QRectF body = below_ ? QRectF(0, kTail, width() - 1, height() - kTail - 1)
                               : QRectF(0, 0, width() - 1, height() - kTail - 1);
    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    QPainterPath tail;
    // The base lies 1 pixel inside the body so the union joins them with no gap and one border
    // runs round both.
    const qreal edge = below_ ? body.top() + 1 : body.bottom() - 1;
    tail.moveTo(tailX_ - kTailBase / 2.0, edge);
    tail.lineTo(tipLocal_);
    tail.lineTo(tailX_ + kTailBase / 2.0, edge);
    tail.closeSubpath();
    return path.united(tail);
}

void BalloonHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(QPen(QColor(0x76, 0x76, 0x76), 1));
    p.setBrush(palette().color(QPalette::Window));
    p.drawPath(outline().translated(0.5, 0.5));
}

void BalloonHint::hideEvent(QHideEvent* event) {
    timer_.stop();
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    QWidget::hideEvent(event);
}

bool BalloonHint::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            hide();
            break;
        default:
            break;
    }
    // The event is passed on, so the key or click that hid the balloon still reaches its target.
    return QWidget::eventFilter(watched, event);
}

void complain(const QString& text, QWidget* control) {
    BalloonHint::instance().showAt(text, control);
}

}  // namespace rarove::gui
