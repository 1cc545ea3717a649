/*
 * Builds the small input pieces the forms share. NumericEdit limits typing with a
 * regular-expression validator and turns a comma into the decimal point. WholeLeiGuard filters the
 * key presses of any control to reject decimal separators and the digits typed right after them.
 * FormDialog routes Enter through a control-to-button map, or else moves the focus on. The other
 * helpers make styled labels, buttons and header bands, and turn a refusal or exception thrown by
 * a form's work into a balloon or an error dialog.
 */
#include "gui/widgets/form_widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <exception>

#include "app/app_state.h"
#include "app/refusal.h"
#include "db/field.h"
#include "gui/app/balloon.h"
#include "gui/app/look.h"
#include "gui/app/message_dialog.h"

namespace rarove::gui {

NumericEdit::NumericEdit(int wholeDigits, int fractionDigits, QWidget* parent)
    : QLineEdit(parent), whole_(wholeDigits), fraction_(fractionDigits) {
    // Example: 5 whole and 2 fraction digits give \d{0,5}(\.\d{0,2})?, which accepts "", "123" and
    // "123.4" but not "123456" or "1.234".
    QString pattern = QStringLiteral("\\d{0,%1}").arg(wholeDigits);
    if (fractionDigits > 0) pattern += QStringLiteral("(\\.\\d{0,%1})?").arg(fractionDigits);
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int chars = wholeDigits + (fractionDigits > 0 ? fractionDigits + 1 : 0);
    setMaxLength(chars);
    // The width fits the longest value plus a margin, counts at least 4 digits and is never under
    // 84 pixels. Example: 8 characters at a 7-pixel digit give 74, which is raised to 84.
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('0')) * std::max(chars, 4) + 18;
    setFixedWidth(std::max(width, 84));
}

namespace {

// The last refused separator or subdivision digit: digits that follow it closely in the same
// control belong to the refused amount.
QElapsedTimer& lastRefusal() {
    static QElapsedTimer timer;
    return timer;
}
QPointer<QWidget>& lastRefused() {
    static QPointer<QWidget> control;
    return control;
}

// What one amount is typed into: a grid and the editors of its cells are one.
QWidget* amountOwner(QWidget* control) {
    // Walks up from a cell editor to its grid, so the editor and the grid count as one amount.
    // Outside any grid, the control itself is the owner.
    for (QWidget* w = control; w; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView*>(w)) return w;
    return control;
}
constexpr qint64 kSubdivisionPauseMs = 1000;

bool isSeparator(const QString& typed) {
    return typed == QLatin1String(",") || typed == QLatin1String(".");
}

class WholeLeiGuard : public QObject {
public:
    WholeLeiGuard(QWidget* control, std::function<void()> onRefused)
        : QObject(control), control_(control), onRefused_(std::move(onRefused)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_ || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys held with Ctrl, Alt or Meta pass through unfiltered, so shortcuts are never
        // refused.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
        const QString typed = key->text();
        QElapsedTimer& last = lastRefusal();
        QWidget* owner = amountOwner(control_);
        // A digit is refused only within a second of the last refusal and in the same owner. With
        // "12,50" typed quickly, the comma starts the timer, and "5" and "0" each restart it, so
        // both are dropped. A pause or another owner ends the run.
        const bool subdivision = !typed.isEmpty() && typed.at(0).isDigit() && last.isValid() &&
                                 last.elapsed() < kSubdivisionPauseMs && lastRefused() == owner;
        // Any other key ends a run of refused digits, so a digit typed after it is accepted even
        // within the second.
        if (!isSeparator(typed) && !subdivision) {
            last.invalidate();
            return false;
        }
        last.start();
        lastRefused() = owner;
        if (isSeparator(typed) && onRefused_) onRefused_();
        // A cell editor closed by the refusal leaves the balloon to its grid.
        complain(kWholeLeiHint, control_->isVisible() ? control_ : owner);
        // Returning true swallows the key, so neither the separator nor the refused digit reaches
        // the control.
        return true;
    }

private:
    QWidget* control_;
    std::function<void()> onRefused_;
};

}  // namespace

void takeWholeLeiOnly(QWidget* control, std::function<void()> onRefused) {
    // The guard is parented to the control and lives as long as it does.
    new WholeLeiGuard(control, std::move(onRefused));
}

NumericEdit* NumericEdit::wholeLei(int digits, QWidget* parent) {
    auto* edit = new NumericEdit(digits, 0, parent);
    takeWholeLeiOnly(edit);
    return edit;
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
    // Either separator types the decimal point.
    if (fraction_ > 0 && event->text() == QLatin1String(",") &&
        !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        // Retypes the comma as a period key with the same modifiers, so the validator, whose
        // pattern knows only ".", accepts it. The original event then takes the copy's acceptance.
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, event->modifiers(), QStringLiteral("."),
                        event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&point);
        event->setAccepted(point.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

NumericEdit* NumericEdit::forField(const db::FieldDef& field, QWidget* parent) {
    // Example: DECIMAL(10,2) gives 7 whole digits and 2 after the point, 10 characters in all;
    // DECIMAL(6,0) gives 6 whole digits.
    const int whole = field.decimals > 0 ? field.length - field.decimals - 1 : field.length;
    return new NumericEdit(whole, field.decimals, parent);
}

void FormDialog::setEnterPresses(QWidget* control, QAbstractButton* button) {
    presses_[control] = button;
    control->installEventFilter(this);
}

void FormDialog::setEnterMoves(QWidget* control) {
    moves_[control] = true;
    control->installEventFilter(this);
}

// The choices come in this order: a mapped button, then a grid, then a focused push button, else
// the next control. It returns false only when there is no focus widget, which keyPressEvent turns
// into an ignored key.
bool FormDialog::handleEnter(QWidget* focus) {
    if (!focus) return false;
    if (const auto it = presses_.find(focus); it != presses_.end()) {
        it->second->click();
        return true;
    }
    // A grid answers Enter itself (its activation) and keeps the focus.
    if (qobject_cast<QAbstractItemView*>(focus)) return true;
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        button->click();
        return true;
    }
    focusNextChild();
    return true;
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
    // Controls that take Enter themselves (a remarks box) still press their button.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only plain or keypad Enter counts here. Shift+Enter and other combinations reach the
        // control, so a remarks box can still take them.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            // The filter runs before the control itself consumes Enter. Controls in neither map
            // pass on to QDialog's filter.
            if (auto* w = qobject_cast<QWidget*>(watched);
                w && (presses_.count(w) || moves_.count(w)))
                return handleEnter(w);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
    // Enter that reaches the dialog itself is handled here, so it never goes to QDialog. Escape
    // and all other keys still do.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (handleEnter(focusWidget())) return;
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QPushButton* formButton(const QString& text, const char* name, QWidget* parent, int minWidth) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(minWidth, 30);
    // Without auto-default, QDialog never presses a focused form button on Enter;
    // FormDialog::handleEnter presses it instead.
    b->setAutoDefault(false);
    return b;
}

QWidget* headerBand(const QString& title, QWidget* parent, QLabel** titleLabel) {
    auto* band = new GradientBand(parent);
    band->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    band->setFixedHeight(34);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(14, 0, 14, 0);
    auto* label = new QLabel(title, band);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    layout->addWidget(label);
    layout->addStretch(1);
    if (titleLabel) *titleLabel = label;
    return band;
}

void showRefusal(const app::Refusal& refusal, QWidget* control, QWidget* form) {
    if (refusal.kind() == app::RefusalKind::Hint) {
        QWidget* at = control ? control : form;
        // The focus moves only to a visible widget; the balloon is shown either way.
        if (at && at->isVisible()) at->setFocus(Qt::OtherFocusReason);
        complain(qs(refusal.what()), at);
    } else {
        MessageDialog::errorMessage(qs(refusal.title()), qs(refusal.what()), form);
    }
}

bool guarded(QWidget* form, const std::function<void()>& work,
             const std::function<QWidget*(const std::string&)>& controlOf) {
    try {
        work();
        return true;
    } catch (const app::Refusal& r) {
        // controlOf maps the refusal's control name to a widget. Without it, the balloon falls
        // back to the form.
        showRefusal(r, controlOf ? controlOf(r.control()) : nullptr, form);
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromUtf8(e.what()), form);
    }
    // Reached only after a caught exception. Exceptions that do not derive from std::exception are
    // not caught here.
    return false;
}

}  // namespace rarove::gui
