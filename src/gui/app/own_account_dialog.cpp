/*
 * Lets the logged-in user change the own account's password and identity document in a fixed-size
 * modal form. The constructor builds a gradient heading, three upper-case edits and two buttons.
 * editAccount fills the edits from the given user, remembers the data folder and user for the
 * save, and blocks in exec(). onSaveClicked checks the new password, closes the form, then writes
 * the account and reports the outcome over the parent window.
 */
#include "gui/app/own_account_dialog.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

#include "app/app_state.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/look.h"
#include "gui/app/message_dialog.h"

namespace rarove::gui {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Every edit is built the same way, with the account text length limit and Enter moving focus on;
// `masked` hides the typed characters of the two password edits.
QLineEdit* accountEdit(QWidget* parent, const char* name, bool masked) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    setupUpperCaseEdit(edit, static_cast<int>(app::kAccountTextChars), masked);
    edit->setMinimumWidth(240);
    enterMovesFocus(edit);
    return edit;
}

}  // namespace

OwnAccountDialog::OwnAccountDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Utilizator"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* head = new GradientBand(this);
    head->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    head->setFixedHeight(38);
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(14, 0, 14, 0);
    auto* headTitle = new QLabel(QStringLiteral("Utilizator"), head);
    QFont headFont = headTitle->font();
    headFont.setBold(true);
    headFont.setPointSizeF(headFont.pointSizeF() * 1.15);
    headTitle->setFont(headFont);
    QPalette headPalette = headTitle->palette();
    headPalette.setColor(QPalette::WindowText, Qt::white);
    headTitle->setPalette(headPalette);
    headLayout->addWidget(headTitle);
    root->addWidget(head);

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(18, 16, 18, 10);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit1_ = accountEdit(body, "Edit1", true);
    Edit2_ = accountEdit(body, "Edit2", true);
    Edit3_ = accountEdit(body, "Edit3", false);
    form->addRow(QStringLiteral("Parola noua"), Edit1_);
    form->addRow(QStringLiteral("Verifica parola"), Edit2_);
    form->addRow(QStringLiteral("Legitimatia"), Edit3_);
    root->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 6, 18, 16);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Memoreaza_ = new QPushButton(QStringLiteral("Memoreaza"), this);
    Memoreaza_->setObjectName(QStringLiteral("Memoreaza"));
    Renunt_ = new QPushButton(QStringLiteral("Renunt"), this);
    Renunt_->setObjectName(QStringLiteral("Renunt"));
    for (QPushButton* b : {Memoreaza_, Renunt_}) {
        b->setMinimumSize(96, 28);
        b->setAutoDefault(true);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    // Fixes the form at the size its layout asks for, so it cannot be resized.
    setFixedSize(sizeHint());

    connect(Memoreaza_, &QPushButton::clicked, this, &OwnAccountDialog::onSaveClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

void OwnAccountDialog::editAccount(const std::filesystem::path& dataFolder,
                                   app::CurrentUser& user) {
    // Both are kept only for onSaveClicked, which runs inside the exec() below.
    dataFolder_ = dataFolder;
    user_ = &user;
    // Both password edits start with the current password, so they hold the same text until the
    // user edits one of them.
    Edit1_->setText(QString::fromStdString(user.password));
    Edit2_->setText(QString::fromStdString(user.password));
    Edit3_->setText(QString::fromStdString(user.identityDocument));
    Edit1_->setFocus(Qt::OtherFocusReason);
    Edit1_->selectAll();
    // Centred on the screen: the main form is only a strip at its top.
    QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // rect() is already final here because the constructor fixed the size, so subtracting its
    // centre puts the form's middle on the middle of the screen.
    if (s) move(s->availableGeometry().center() - rect().center());
    exec();
    // Cleared once the form has closed, so a late Memoreaza click finds no user and does nothing.
    user_ = nullptr;
}

void OwnAccountDialog::onSaveClicked() {
    if (!user_) return;
    const std::string password = Edit1_->text().toStdString();
    // A non-empty answer is the reason the pair is refused; the form then stays open and nothing
    // is written.
    if (const auto complaint = app::checkNewPassword(password, Edit2_->text().toStdString())) {
        complain(qs(*complaint), Edit1_);
        return;
    }
    // The form is closed before saving, so the result messages below are placed over the parent
    // and not over this hidden form.
    accept();
    const QString title = qs(app::kOwnAccountTitle);
    try {
        // A false result and a thrown exception are reported differently: the first under the
        // form's title, the second under the program's title with the exception's own text.
        if (app::updateOwnAccount(dataFolder_, *user_, password, Edit3_->text().toStdString()))
            MessageDialog::informationMessage(title, qs(app::kOwnAccountSaved), parentWidget());
        else
            MessageDialog::errorMessage(title, qs(app::kOwnAccountNotSaved), parentWidget());
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromStdString(e.what()),
                                    parentWidget());
    }
}

}  // namespace rarove::gui
