/*
 * Paints the program's custom look: a vertical gradient band with an optional border, a bevelled
 * button whose face follows hover and press, and a ready-made percentage bar.
 */
#include "gui/app/look.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>

namespace rarove::gui {

GradientBand::GradientBand(QWidget* parent) : QWidget(parent) {
    // paintEvent fills every pixel, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientBand::setColors(const QColor& from, const QColor& to) {
    from_ = from;
    to_ = to;
    update();
}

void GradientBand::setBorder(const QColor& color) {
    border_ = color;
    update();
}

void GradientBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, from_);
    g.setColorAt(1, to_);
    p.fillRect(rect(), g);
    // A default QColor is invalid, so no border is drawn until setBorder is called; the rect is
    // shrunk by one so the right and bottom lines fall inside.
    if (border_.isValid()) {
        p.setPen(border_);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

StyledButton::StyledButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setAttribute(Qt::WA_Hover);
}

void StyledButton::setColors(const ButtonColors& colors) {
    colors_ = colors;
    update();
}

void StyledButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QPushButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void StyledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool down = isDown();
    // Pressed wins over hover, and hover over the plain face.
    const QColor fill = down ? colors_.pressed : hot_ ? colors_.hot : colors_.face;
    const QRect r = rect();
    p.fillRect(r, fill);

    // The bevel: light above and left, shadow below and right; reversed while pressed.
    const QColor topLeft = down ? colors_.shadow : colors_.light;
    const QColor bottomRight = down ? colors_.light : colors_.shadow;
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    // qGray weighs red, green and blue as 11, 16 and 5 of 32: a navy fill of (0, 0, 128) gives 20,
    // so the text is white.
    const QColor ink = qGray(fill.rgb()) < 150 ? QColor(Qt::white) : QColor(Qt::black);
    if (isDefault()) {
        // A second frame marks the button that Enter presses.
        p.setPen(ink);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    if (hasFocus()) {
        QPen pen(ink, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
    p.setPen(ink);
    p.setFont(font());
    // The text moves down and right by one pixel while pressed, to go with the reversed bevel.
    p.drawText(down ? r.translated(1, 1) : r, Qt::AlignCenter, text());
}

QProgressBar* percentBar(QWidget* parent, int height) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("Bar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    // The text shows the value as a percentage, matching the 0 to 100 range.
    bar->setFormat(QStringLiteral("%p%"));
    bar->setAlignment(Qt::AlignCenter);
    bar->setFixedHeight(height);
    return bar;
}

}  // namespace rarove::gui
