/*
 * Shows a small frameless, always-on-top window with a caption and a percentage bar while long
 * work runs. showOver disables the given form, saves its focus and cursor, and centres the window
 * over it; hideFrom undoes this from the saved values. The position is clamped to the maximum and
 * pumps events on each change. ProgressScope pairs showOver with hideFrom so the form comes back
 * even when the work throws.
 */
#include "gui/app/progress_window.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "gui/app/look.h"

namespace rarove::gui {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TContor"));
    // The window appears without taking activation, so the form's window keeps being the active
    // one.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::WaitCursor);
    setFixedSize(380, 86);

    auto* band = new GradientBand(this);
    band->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    band->setBorder(QColor(0x1c, 0x33, 0x5a));
    band->setGeometry(rect());

    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(10);

    descr_ = new QLabel(band);
    descr_->setObjectName(QStringLiteral("Descr"));
    descr_->setTextFormat(Qt::PlainText);
    QFont f = descr_->font();
    f.setBold(true);
    descr_->setFont(f);
    QPalette pal = descr_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    descr_->setPalette(pal);
    layout->addWidget(descr_);

    bar_ = percentBar(band, 22);
    layout->addWidget(bar_);

    refresh();
}

ProgressWindow& ProgressWindow::instance() {
    static QPointer<ProgressWindow> shared;
    // The QPointer turns null if the shared window is deleted, and a new one is then made on the
    // next call.
    if (!shared) shared = new ProgressWindow;
    return *shared;
}

void ProgressWindow::showOver(QWidget* form) {
    // Cleared first, so nothing remembered for an earlier form can be restored onto this one.
    saved_ = {};
    QRect over;
    if (form) {
        saved_.form = form;
        saved_.focus = form->window()->focusWidget();
        // Records whether the form had a cursor of its own, so hideFrom knows to restore that
        // cursor or to unset it and inherit again.
        saved_.hadCursor = form->testAttribute(Qt::WA_SetCursor);
        saved_.cursor = form->cursor();
        form->setEnabled(false);
        form->setCursor(Qt::WaitCursor);
        over = form->window()->frameGeometry();
    }
    if (!over.isValid()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) over = screen->availableGeometry();
    }
    if (over.isValid()) move(over.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    // Lets the window paint before the caller's work blocks the event loop.
    QCoreApplication::processEvents();
}

void ProgressWindow::hideFrom(QWidget* form) {
    hide();
    if (!form) return;
    form->setEnabled(true);
    if (saved_.form == form && saved_.hadCursor)
        form->setCursor(saved_.cursor);
    else
        form->unsetCursor();
    // A form that stays disabled, for example because its parent is disabled, neither gets
    // activated nor gets the focus.
    if (form->isVisible() && form->isEnabled()) {
        form->window()->activateWindow();
        QWidget* focus = saved_.form == form ? saved_.focus.data() : nullptr;
        if (focus && focus->isVisible() && focus->isEnabled())
            focus->setFocus(Qt::OtherFocusReason);
        else
            form->setFocus(Qt::OtherFocusReason);
    }
    saved_ = {};
}

void ProgressWindow::setCaption(const QString& text) {
    descr_->setText(text);
}

QString ProgressWindow::caption() const {
    return descr_->text();
}

void ProgressWindow::setMaximum(int maximum) {
    maximum_ = maximum;
    // The upper bound is never below 0, so a negative maximum gives the range 0 to 0 rather than a
    // lower bound above the upper one.
    position_ = std::clamp(position_, 0, std::max(maximum_, 0));
    refresh();
}

void ProgressWindow::setPosition(int position) {
    position_ = std::clamp(position, 0, std::max(maximum_, 0));
    refresh();
    QCoreApplication::processEvents();
}

int ProgressWindow::percent() const {
    if (maximum_ < 1) return 0;
    // 64-bit arithmetic keeps position times 100 from overflowing int; for example, position 3 of
    // 8 gives 300 / 8 = 37.
    return static_cast<int>(static_cast<qint64>(position_) * 100 / maximum_);
}

void ProgressWindow::refresh() {
    // The bar never gets an empty range, which it would draw as a busy indicator.
    bar_->setRange(0, std::max(maximum_, 1));
    // With a maximum below 1, the range 0 to 1 at value 0 shows an empty bar.
    bar_->setValue(maximum_ < 1 ? 0 : position_);
}

ProgressScope::ProgressScope(QWidget* form, const QString& caption, int maximum,
                             ProgressWindow& progress)
    : progress_(progress), form_(form) {
    progress_.setCaption(caption);
    progress_.setMaximum(maximum);
    // The values are set before showOver, so the window first appears with the new caption at 0%.
    progress_.setPosition(0);
    progress_.showOver(form);
}

ProgressScope::~ProgressScope() {
    // If the form was destroyed meanwhile, the QPointer gives null and only the window is hidden.
    progress_.hideFrom(form_.data());
}

}  // namespace rarove::gui
