// Keyboard and input conventions shared by the forms: Enter moves the focus to the next
// control, and the edits of names and passwords take upper case only.
#pragma once

#include <QObject>
#include <QValidator>

class QLineEdit;
class QWidget;

namespace rarove::gui {

// Turns every typed letter into upper case; accepts anything else as typed.
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// An edit for the account texts: upper case only, at most `maxLength` characters, the
// characters hidden behind "*" when `masked`.
void setupUpperCaseEdit(QLineEdit* edit, int maxLength, bool masked = false);

// Enter or Return in `edit` moves the focus on to the next control of its window, as Tab.
void enterMovesFocus(QLineEdit* edit);

}  // namespace rarove::gui
