/*
 * Builds and runs the modal vehicle-description dialog: a header band, a form of kind and make
 * lists, a capacity box and three text boxes, and save and cancel buttons. fill() and input() move
 * a reg::VehicleInput into and out of the boxes, and run() sets the header and blocks in exec().
 * Save passes input() through reg::checkVehicle and only on success writes the checked values back
 * and accepts, so after run() returns true input() yields the checked values.
 */
#include "gui/register/vehicle_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/app/form_keys.h"

namespace rarove::gui {

namespace {

// Upper-case boxes hand their length limit to setupUpperCaseEdit, the others take it through
// setMaxLength; every box is at least 300 pixels wide.
QLineEdit* textEdit(QWidget* parent, const char* name, int maxLength, bool upper) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (upper)
        setupUpperCaseEdit(edit, maxLength);
    else
        edit->setMaxLength(maxLength);
    edit->setMinimumWidth(300);
    return edit;
}

}  // namespace

VehicleDialog::VehicleDialog(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TDetaliiAutoF"));
    setWindowTitle(qs(reg::kDetailsCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(reg::kAddDetailsHeader), this, &Header_));
    Header_->setObjectName(QStringLiteral("Header"));

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(18, 14, 18, 8);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TipAuto_ = new QComboBox(body);
    TipAuto_->setObjectName(QStringLiteral("TipAuto"));
    // Both lists are filled before reset() runs at the end of the constructor, because fill()
    // selects by text and a text not yet listed would select nothing.
    for (auto k : reg::kVehicleKinds)
        TipAuto_->addItem(qs(k));
    Marca_ = new QComboBox(body);
    Marca_->setObjectName(QStringLiteral("Marca"));
    Marca_->setMaxVisibleItems(20);
    for (auto m : reg::kVehicleMakes)
        Marca_->addItem(qs(m));
    Capacit_ = new NumericEdit(6, 0, body);
    Capacit_->setObjectName(QStringLiteral("Capacit"));
    Serie_ = textEdit(body, "Serie", 24, true);
    SerieM_ = textEdit(body, "SerieM", 24, true);
    Obs_ = textEdit(body, "Obs", 100, false);
    auto* capacity = new QHBoxLayout;
    capacity->setSpacing(8);
    capacity->addWidget(Capacit_);
    capacity->addWidget(new QLabel(QStringLiteral("cmc"), body));
    capacity->addStretch(1);
    form->addRow(QStringLiteral("Tip Auto"), TipAuto_);
    form->addRow(QStringLiteral("Marca"), Marca_);
    form->addRow(QStringLiteral("Capacitate"), capacity);
    form->addRow(QStringLiteral("Serie Caroserie"), Serie_);
    form->addRow(QStringLiteral("Serie Motor"), SerieM_);
    form->addRow(QStringLiteral("Observatii"), Obs_);
    root->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 8, 18, 16);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Memoreaza_ = formButton(QStringLiteral("Memoreaza"), "Memoreaza", this);
    Renunt_ = formButton(QStringLiteral("Renunt"), "Renunt", this);
    buttons->addWidget(Memoreaza_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);

    setEnterPresses(Obs_, Memoreaza_);
    connect(Memoreaza_, &QPushButton::clicked, this, &VehicleDialog::onSaveClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
    // Starts the boxes from a default-constructed VehicleInput, the same state reset() restores.
    reset();
}

void VehicleDialog::reset() {
    fill(reg::VehicleInput{});
}

void VehicleDialog::fill(const reg::VehicleInput& in) {
    // findText returns -1 for a text missing from the list, and index -1 clears the selection, so
    // currentText() and with it the field read by input() become empty.
    TipAuto_->setCurrentIndex(TipAuto_->findText(qs(in.kind)));
    Marca_->setCurrentIndex(Marca_->findText(qs(in.make)));
    Capacit_->setText(qs(in.capacity));
    Serie_->setText(qs(in.serial));
    SerieM_->setText(qs(in.engineSerial));
    Obs_->setText(qs(in.remarks));
}

reg::VehicleInput VehicleDialog::input() const {
    reg::VehicleInput in;
    in.kind = ss(TipAuto_->currentText());
    in.make = ss(Marca_->currentText());
    in.capacity = ss(Capacit_->text());
    in.serial = ss(Serie_->text());
    in.engineSerial = ss(SerieM_->text());
    in.remarks = ss(Obs_->text());
    return in;
}

bool VehicleDialog::run(const QString& header) {
    Header_->setText(header);
    // Focus goes back to the kind list each time the dialog is shown, even after an earlier run.
    TipAuto_->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

void VehicleDialog::onSaveClicked() {
    reg::VehicleDetail d;
    // The second callback ties every error text from checkVehicle to the capacity box, whatever
    // the message names; on failure the dialog stays open with the typed values untouched.
    const bool passed = guarded(
        this, [&] { d = reg::checkVehicle(input()); },
        [this](const std::string&) -> QWidget* { return Capacit_; });
    if (!passed) return;
    // The checked values replace the typing, so input() after acceptance returns them; capacity is
    // rewritten from the number, so 1600 shows as "1600". Kind and make are not rewritten and stay
    // as chosen.
    Capacit_->setText(QString::number(d.capacity));
    Serie_->setText(qs(d.serial));
    SerieM_->setText(qs(d.engineSerial));
    Obs_->setText(qs(d.remarks));
    accept();
}

}  // namespace rarove::gui
