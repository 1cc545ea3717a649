#include "gui/widgets/form_widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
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
    QString pattern = QStringLiteral("\\d{0,%1}").arg(wholeDigits);
    if (fractionDigits > 0) pattern += QStringLiteral("(\\.\\d{0,%1})?").arg(fractionDigits);
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int chars = wholeDigits + (fractionDigits > 0 ? fractionDigits + 1 : 0);
    setMaxLength(chars);
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('0')) * std::max(chars, 4) + 18;
    setFixedWidth(std::max(width, 84));
}

NumericEdit* NumericEdit::forField(const db::FieldDef& field, QWidget* parent) {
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
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            if (auto* w = qobject_cast<QWidget*>(watched);
                w && (presses_.count(w) || moves_.count(w)))
                return handleEnter(w);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormDialog::keyPressEvent(QKeyEvent* event) {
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
        showRefusal(r, controlOf ? controlOf(r.control()) : nullptr, form);
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromUtf8(e.what()), form);
    }
    return false;
}

}  // namespace rarove::gui
