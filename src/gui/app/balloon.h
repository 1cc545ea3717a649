// The balloon complaint: a light hint pointing at one control, for input mistakes.
// It needs no answer and goes away on the next key or click, or after the hint delay.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace rarove::gui {

// How long a hint stays up, in milliseconds.
inline constexpr int kHintHideDelayMs = 5000;

class BalloonHint : public QWidget {
    Q_OBJECT
public:
    explicit BalloonHint(QWidget* parent = nullptr);
    ~BalloonHint() override;

    // The program's one balloon.
    static BalloonHint& instance();

    // Shows `text` under the title "Problema !", the tail pointing at `control` (at the
    // mouse pointer when it is null). Replaces whatever the balloon showed before.
    void showAt(const QString& text, QWidget* control);

    QString title() const;
    QString text() const;
    // The point of the tail, in global coordinates.
    QPoint tip() const { return mapToGlobal(tipLocal_); }

    void setHideDelay(int ms) { hideDelay_ = ms; }
    int hideDelay() const { return hideDelay_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPainterPath outline() const;

    QLabel* title_;
    QLabel* text_;
    QTimer timer_;
    int hideDelay_ = kHintHideDelayMs;
    bool below_ = true;  // balloon under the control, tail on its top edge
    int tailX_ = 0;
    QPoint tipLocal_;
    bool filtering_ = false;
};

// Shows the balloon complaint at `control`.
void complain(const QString& text, QWidget* control);

}  // namespace rarove::gui
