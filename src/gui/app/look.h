// Small painted controls shared by the program's own windows: gradient bands and
// buttons with their own face, pressed, hot-track, light and shadow colours.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QWidget>

class QProgressBar;

namespace rarove::gui {

// A colour given as a Windows colour value 0x00BBGGRR (red in the lowest byte).
constexpr QRgb rgbFromWindows(quint32 value) {
    return qRgb(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                static_cast<int>((value >> 16) & 0xFFu));
}
inline QColor colorFromWindows(quint32 value) {
    return QColor(rgbFromWindows(value));
}

// A band filled with a linear gradient, from the top edge to the bottom edge.
class GradientBand : public QWidget {
    Q_OBJECT
public:
    explicit GradientBand(QWidget* parent = nullptr);

    void setColors(const QColor& from, const QColor& to);
    QColor fromColor() const { return from_; }
    QColor toColor() const { return to_; }
    // A one-pixel frame around the band; none when the colour is invalid.
    void setBorder(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor from_ = Qt::white;
    QColor to_ = Qt::gray;
    QColor border_;
};

struct ButtonColors {
    QColor face;
    QColor pressed;
    QColor hot;     // under the mouse
    QColor light;   // top and left edge
    QColor shadow;  // bottom and right edge
};

// A push button drawn flat with a one-pixel bevel in its own colours; the caption is
// bold, white on dark faces and black on light ones.
class StyledButton : public QPushButton {
    Q_OBJECT
public:
    explicit StyledButton(const QString& text, QWidget* parent = nullptr);

    void setColors(const ButtonColors& colors);
    const ButtonColors& colors() const { return colors_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ButtonColors colors_;
    bool hot_ = false;
};

// The bar of the progress windows ("Bar"): 0 to 100, the percentage written in its middle,
// `height` pixels high.
QProgressBar* percentBar(QWidget* parent, int height);

}  // namespace rarove::gui
