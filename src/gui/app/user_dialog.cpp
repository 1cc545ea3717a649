/*
 * Builds a fixed-size modal form for one user account (name, rank, identity document, receipt
 * series and first receipt number) and runs it through edit(). edit() fills the fields from a
 * UserInput, keeps the caller's Store callback in store_ for as long as exec() runs, then clears
 * it. Pressing Memoreaza gathers the fields into a new UserInput and passes it to that callback.
 * The dialog is accepted only when the returned outcome is ok. Otherwise the complaint is shown
 * next to the name field, and the dialog stays open for another try.
 */
#include "gui/app/user_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "gui/app/admin_dialog_parts.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/look.h"
#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

UserDialog::UserDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFAddUser"));
    setWindowTitle(QStringLiteral("Utilizatori"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    title_ = addHead(this, root);

    auto* body = new QWidget(this);
    auto* form = bodyForm(body);
    Nume_ = new QLineEdit(body);
    Nume_->setObjectName(QStringLiteral("Nume"));
    setupUpperCaseEdit(Nume_, static_cast<int>(app::kUserNameChars));
    Nume_->setMinimumWidth(260);
    Rang_ = new QComboBox(body);
    Rang_->setObjectName(QStringLiteral("Rang"));
    // Each item carries its role's integer as data. edit() finds the starting role with findData,
    // and onSaveClicked casts currentData back to app::Role. Only these two roles can be chosen
    // here.
    Rang_->addItem(qs(app::roleName(app::Role::OperatorDeRol)),
                   static_cast<int>(app::Role::OperatorDeRol));
    Rang_->addItem(qs(app::roleName(app::Role::Casier)), static_cast<int>(app::Role::Casier));
    Legit_ = new QLineEdit(body);
    Legit_->setObjectName(QStringLiteral("Legit"));
    Legit_->setMaxLength(static_cast<int>(app::kIdentityDocumentChars));
    form->addRow(QStringLiteral("Nume utilizator"), Nume_);
    form->addRow(QStringLiteral("Rang"), Rang_);
    form->addRow(QStringLiteral("Legitimatia"), Legit_);

    // The receipt numbering, under its own heading, aligned with the fields above.
    auto* receipts = new QLabel(QStringLiteral("Chitante"), body);
    QFont bold = receipts->font();
    bold.setBold(true);
    receipts->setFont(bold);
    form->addRow(receipts);
    Seria_ = new QLineEdit(body);
    Seria_->setObjectName(QStringLiteral("Seria"));
    Seria_->setMaxLength(static_cast<int>(app::kSeriesChars));
    Numar_ = new QLineEdit(body);
    Numar_->setObjectName(QStringLiteral("Numar"));
    // Accepts digits only, from none up to kReceiptNumberDigits of them. If that constant were 6,
    // the pattern would be \d{0,6}, and "12a" or a seventh digit would be refused as they are
    // typed.
    Numar_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(app::kReceiptNumberDigits)), Numar_));
    Numar_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Seria"), Seria_);
    form->addRow(QStringLiteral("De la nr."), Numar_);
    root->addWidget(body);
    addButtons(this, root, Memoreaza_, Renunt_);
    moveOnEnter(this, {Nume_, Rang_, Legit_, Seria_, Numar_}, Memoreaza_);
    connect(Memoreaza_, &QPushButton::clicked, this, &UserDialog::onSaveClicked);
    // Must come after every row and the buttons are added, since the fixed size is taken from the
    // finished layout's hint.
    setFixedSize(sizeHint());
}

bool UserDialog::edit(const QString& title, const app::UserInput& start, bool nameReadOnly,
                      const Store& store) {
    setWindowTitle(title);
    title_->setText(title);
    Nume_->setText(QString::fromStdString(start.name));
    Nume_->setReadOnly(nameReadOnly);
    const int role = Rang_->findData(static_cast<int>(start.role));
    // A role missing from the combo makes findData return -1, and the first item (OperatorDeRol)
    // is selected instead.
    Rang_->setCurrentIndex(role >= 0 ? role : 0);
    Legit_->setText(QString::fromStdString(start.identityDocument));
    Seria_->setText(QString::fromStdString(start.series));
    Numar_->setText(QString::fromStdString(start.nextNumber));
    store_ = store;
    // When the name cannot be changed, focus starts on the rank, the first field the user can
    // edit.
    QWidget* first = nameReadOnly ? static_cast<QWidget*>(Rang_) : Nume_;
    first->setFocus(Qt::OtherFocusReason);
    // exec() blocks until the dialog closes. store_ is set only for this span and is reset
    // afterwards, so the callback and anything it captured are not kept between runs.
    const bool stored = exec() == QDialog::Accepted;
    store_ = nullptr;
    return stored;
}

void UserDialog::onSaveClicked() {
    // Without a callback (outside edit()), the button does nothing and the dialog stays open.
    if (!store_) return;
    app::UserInput input;
    input.name = Nume_->text().toStdString();
    input.role = static_cast<app::Role>(Rang_->currentData().toInt());
    input.identityDocument = Legit_->text().toStdString();
    input.series = Seria_->text().toStdString();
    input.nextNumber = Numar_->text().toStdString();
    // The callback alone decides whether the input is valid and stored; the dialog checks none of
    // the fields itself.
    const app::EditOutcome outcome = store_(input);
    if (!outcome.ok()) {
        complain(qs(outcome.complaint), Nume_);
        Nume_->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

}  // namespace rarove::gui
