/*
 * Gives line edits upper-case input, an optional "*" mask and Enter acting as Tab, each set up by
 * a free function that attaches a helper object owned by the edit.
 */
#include "gui/app/form_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace rarove::gui {

namespace {

class EnterToTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Only a bare Enter or Return, the keypad one included, becomes Tab; with Shift, Ctrl or
        // Alt the key passes on unchanged.
        if (key->modifiers() & ~(Qt::KeypadModifier)) return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(watched, &tab);
        // The edit never receives the Enter itself, so its own handling of that key does not run.
        return true;
    }
};

}  // namespace

QValidator::State UpperCaseValidator::validate(QString& input, int&) const {
    input = input.toUpper();
    return Acceptable;
}

void UpperCaseValidator::fixup(QString& input) const {
    input = input.toUpper();
}

void setupUpperCaseEdit(QLineEdit* edit, int maxLength, bool masked) {
    edit->setValidator(new UpperCaseValidator(edit));
    edit->setMaxLength(maxLength);
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        // The mask character is "*" whatever the style prefers.
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
}

void enterMovesFocus(QLineEdit* edit) {
    edit->installEventFilter(new EnterToTab(edit));
}

}  // namespace rarove::gui
