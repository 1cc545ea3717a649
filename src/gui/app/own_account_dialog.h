// "Utilizator": the logged-in user changes the password and the identity
// document of the own account.
#pragma once

#include <QDialog>
#include <filesystem>

#include "app/accounts.h"

class QLineEdit;
class QPushButton;

namespace rarove::gui {

class OwnAccountDialog : public QDialog {
    Q_OBJECT
public:
    explicit OwnAccountDialog(QWidget* parent = nullptr);

    // Shows the form for `user`, whose record lives in the accounts file of `dataFolder`;
    // on "Memoreaza" the record and `user` are updated. Returns when the form closes.
    void editAccount(const std::filesystem::path& dataFolder, app::CurrentUser& user);

private:
    void onSaveClicked();

    QLineEdit* Edit1_;  // "Parola noua"
    QLineEdit* Edit2_;  // "Verifica parola"
    QLineEdit* Edit3_;  // "Legitimatia"
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
    std::filesystem::path dataFolder_;
    app::CurrentUser* user_ = nullptr;
};

}  // namespace rarove::gui
