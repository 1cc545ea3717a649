/*
 * Builds the year-rollover choice dialog and turns its ticked boxes into a RolloverChoice;
 * select() shows it modally and returns the choice only when accepted.
 */
#include "gui/app/import_selection_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace rarove::gui {

ImportSelectionDialog::ImportSelectionDialog(std::chrono::year oldYear, QWidget* parent)
    : FormDialog(parent) {
    setObjectName(QStringLiteral("TImportSelect"));
    setWindowTitle(qs(collect::kRolloverTitle));
    setModal(true);
    setMinimumWidth(380);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(collect::rolloverChoiceHeading(oldYear)), this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 16, 20, 14);
    body->setSpacing(10);
    root->addLayout(body, 1);

    auto box = [this, body](std::string_view text, const char* name) {
        auto* b = new QCheckBox(qs(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(true);
        body->addWidget(b);
        return b;
    };
    CheckBox1_ = box(collect::kBoxRegister, "CheckBox1");
    CheckBox2_ = box(collect::kBoxArrears, "CheckBox2");
    CheckBox3_ = box(collect::kBoxFees, "CheckBox3");
    // The households and their pages are always taken over.
    CheckBox1_->setEnabled(false);

    body->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    AmAles_ = formButton(QStringLiteral("&Am ales"), "AmAles", this, 96);
    Renunt_ = formButton(QStringLiteral("&Renunt"), "Renunt", this, 96);
    buttons->addWidget(AmAles_);
    buttons->addWidget(Renunt_);
    body->addLayout(buttons);

    for (QCheckBox* b : {CheckBox2_, CheckBox3_})
        setEnterPresses(b, AmAles_);
    connect(AmAles_, &QPushButton::clicked, this, &QDialog::accept);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
    CheckBox2_->setFocus(Qt::OtherFocusReason);
}

collect::RolloverChoice ImportSelectionDialog::choice() const {
    collect::RolloverChoice c;
    // Only the two changeable boxes are read, because the register is always taken over; the rest
    // of c stays as default-constructed.
    c.carryArrears = CheckBox2_->isChecked();
    c.carryFees = CheckBox3_->isChecked();
    return c;
}

std::optional<collect::RolloverChoice> ImportSelectionDialog::select() {
    // Sizing before exec lets the dialog fit its contents, and focus goes back to the arrears box
    // each time it is shown.
    adjustSize();
    CheckBox2_->setFocus(Qt::OtherFocusReason);
    // "Renunt", Escape or closing the window all end without Accepted, giving no choice.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return choice();
}

}  // namespace rarove::gui
