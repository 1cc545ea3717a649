// "Utilizatori": a user account with its rank and receipt series. The dialog gathers the
// fields, hands them to the administration service on "Memoreaza" and shows the service's
// complaint as a balloon; it closes only when the service took them.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/administration.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rarove::gui {

class UserDialog : public QDialog {
    Q_OBJECT
public:
    using Store = std::function<app::EditOutcome(const app::UserInput&)>;

    explicit UserDialog(QWidget* parent = nullptr);

    // "Adaugare Utilizator" (new user; name editable) or "Modificare utilizator" (the
    // name read-only). Returns true when "Memoreaza" stored the user.
    bool edit(const QString& title, const app::UserInput& start, bool nameReadOnly,
              const Store& store);

private:
    void onSaveClicked();

    QLabel* title_;
    QLineEdit* Nume_;   // "Nume utilizator"
    QComboBox* Rang_;   // "Rang"
    QLineEdit* Legit_;  // "Legitimatia"
    QLineEdit* Seria_;  // "Seria"
    QLineEdit* Numar_;  // "De la nr."
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
    Store store_;
};

}  // namespace rarove::gui
