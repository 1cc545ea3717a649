// "Cod clasificare": the entry dialog of one claim group: its name and
// the codes for natural and for legal persons. "Memoreaza" tidies and checks what was typed and
// closes the dialog when the values can be stored; the caller stores them.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "cash/classification_codes.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rarove::gui {

class ClassificationCodeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ClassificationCodeDialog(QWidget* parent = nullptr);

    // Empty edits, the name editable (adding).
    void clear();
    // The edits filled from a row, the name read-only (modifying).
    void fill(const cash::ClassificationCode& row);

    // Shows the dialog modally under `title` ("Adaugare creanta", "Modificare creanta");
    // `idCod` is the row being modified, none when adding. Returns true when the user
    // stored values that pass the checks of `codes`, false on "Renunt" or Escape.
    bool run(const cash::ClassificationCodes& codes, const QString& title,
             std::optional<std::int64_t> idCod = std::nullopt);

    // What the edits hold.
    cash::ClassificationEntry entry() const;

    QLineEdit* nameEdit() const { return Edit1_; }
    QLineEdit* naturalEdit() const { return Edit2_; }
    QLineEdit* legalEdit() const { return Edit3_; }

private:
    void onSaveClicked();
    void setNameReadOnly(bool readOnly);
    QLineEdit* editOf(cash::EntryField field) const;

    QLabel* title_;
    QLineEdit* Edit1_;  // "Denumirea creantei"
    QLineEdit* Edit2_;  // "Cont P.Fizica"
    QLineEdit* Edit3_;  // "Cont P.Juridica"
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
    const cash::ClassificationCodes* codes_ = nullptr;
    std::optional<std::int64_t> idCod_;
};

}  // namespace rarove::gui
