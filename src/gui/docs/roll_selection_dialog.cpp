/*
 * Builds the roll "Listare" form once and turns its fields into a checked docs::RollSelection plus
 * the state of an optional check box. The constructor creates the controls with both roll boxes at
 * "0" and fixes the Tab order. run() sets the heading, refills the villages with the "all
 * villages" line first, and shows, captions or hides the check box before showing the form
 * modally. "Listeaza" parses the range, writes it back, checks it with docs::checkRollRange
 * through guarded, and only on success stores the selection and the box state and accepts.
 */
#include "gui/docs/roll_selection_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/docs/selection_fields.h"

namespace rarove::gui {

namespace {

// Width given to both roll-number edits.
constexpr int kRollDigits = 6;

}  // namespace

RollSelectionDialog::RollSelectionDialog(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TFAlegeROL"));
    setWindowTitle(QStringLiteral("Listare"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(QString(), this, &Titlu_));
    Titlu_->setObjectName(QStringLiteral("Titlu"));

    // Only the from-roll box takes its object name from a docs constant; the other controls use
    // fixed names.
    Village_ = villageChooser(QStringLiteral("Village"), 240, this);
    FromRol_ = new NumericEdit(kRollDigits, 0, this);
    FromRol_->setObjectName(qs(docs::kFromRolControlName));
    ToRol_ = new NumericEdit(kRollDigits, 0, this);
    ToRol_->setObjectName(QStringLiteral("ToRol"));
    FromRol_->setText(QStringLiteral("0"));
    ToRol_->setText(QStringLiteral("0"));
    Box_ = new QCheckBox(this);
    Box_->setObjectName(QStringLiteral("Box"));

    auto* fields = fieldGrid();
    addField(fields, 0, QStringLiteral("Localitatea"), Village_, 2);
    addField(fields, 1, QStringLiteral("incepand cu numarul de ROL"), FromRol_);
    addField(fields, 2, QStringLiteral("pana la numarul de ROL"), ToRol_);
    // The check box spans all three columns under the fields; its caption comes from each run.
    fields->addWidget(Box_, 3, 0, 1, 3);
    fields->setColumnStretch(2, 1);
    root->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 12, 18, 16);
    buttons->setSpacing(10);
    Listeaza_ = formButton(QStringLiteral("&Listeaza"), "Listeaza", this);
    Renunt_ = formButton(QStringLiteral("R&enunt"), "Renunt", this);
    buttons->addStretch(1);
    buttons->addWidget(Listeaza_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);

    setTabOrder(Village_, FromRol_);
    setTabOrder(FromRol_, ToRol_);
    setTabOrder(ToRol_, Box_);
    setTabOrder(Box_, Listeaza_);
    setTabOrder(Listeaza_, Renunt_);

    setEnterPresses(Box_, Listeaza_);
    connect(Listeaza_, &QPushButton::clicked, this, &RollSelectionDialog::onListClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

bool RollSelectionDialog::run(const QString& heading, const std::vector<std::string>& villages,
                              const QString& boxCaption) {
    Titlu_->setText(heading);
    // The "all villages" line is always index 0, which onListClicked reads as no village.
    fillVillages(Village_, villages, qs(docs::kAllVillages));
    Box_->setText(boxCaption);
    // A run without a caption hides the box and clears it, so a later run that shows the box again
    // starts unticked.
    Box_->setVisible(!boxCaption.isEmpty());
    if (boxCaption.isEmpty()) Box_->setChecked(false);
    adjustSize();
    Village_->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

void RollSelectionDialog::onListClicked() {
    docs::RollSelection s;
    // Index 0 is the "all villages" line and -1 means nothing chosen; both give an empty village,
    // which selection() documents as all villages.
    s.village = Village_->currentIndex() <= 0 ? std::string() : ss(Village_->currentText());
    // A box that rollNumberOf cannot parse counts as 0, and the value written back shows the
    // number used.
    s.fromRol = docs::rollNumberOf(ss(FromRol_->text())).value_or(0);
    s.toRol = docs::rollNumberOf(ss(ToRol_->text())).value_or(0);
    FromRol_->setText(QString::number(s.fromRol));
    ToRol_->setText(QString::number(s.toRol));
    const bool passed = guarded(
        this, [&] { docs::checkRollRange(s); },
        [this](const std::string&) -> QWidget* { return FromRol_; });
    if (!passed) return;
    selection_ = s;
    // A hidden box counts as unticked whatever its checked state.
    boxChecked_ = Box_->isVisible() && Box_->isChecked();
    accept();
}

}  // namespace rarove::gui
