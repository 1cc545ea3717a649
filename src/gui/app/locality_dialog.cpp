/*
 * Edits one locality: edit() fills the fields, keeps the Store callback for the length of the
 * modal run and returns whether onSaveClicked accepted. The dialog is accepted only after Store
 * reports success; otherwise the complaint shows as a balloon and the dialog stays open.
 */
#include "gui/app/locality_dialog.h"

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

LocalityDialog::LocalityDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAddZonaF"));
    setWindowTitle(QStringLiteral("Constante de calcul"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    title_ = addHead(this, root);

    auto* body = new QWidget(this);
    auto* form = bodyForm(body);
    Localitate_ = new QLineEdit(body);
    Localitate_->setObjectName(QStringLiteral("Localitate"));
    setupUpperCaseEdit(Localitate_, static_cast<int>(app::kLocalityChars));
    Localitate_->setMinimumWidth(260);
    Zona_ = itemsCombo(body, "Zona", app::zoneItems());
    Rang_ = itemsCombo(body, "Rang", app::rankItems());
    form->addRow(QStringLiteral("Localitatea"), Localitate_);
    form->addRow(QStringLiteral("Zona"), Zona_);
    form->addRow(QStringLiteral("Rangul"), Rang_);
    root->addWidget(body);
    addButtons(this, root, Memoreaza_, Renunt_);
    moveOnEnter(this, {Localitate_, Zona_, Rang_}, Memoreaza_);
    connect(Memoreaza_, &QPushButton::clicked, this, &LocalityDialog::onSaveClicked);
    // The size is fixed to what the layout asks for once all controls are in place.
    setFixedSize(sizeHint());
}

bool LocalityDialog::edit(const QString& title, const app::Locality& start, const Store& store) {
    setWindowTitle(title);
    title_->setText(title);
    Localitate_->setText(QString::fromStdString(start.name));
    selectItem(Zona_, start.zone);
    selectItem(Rang_, start.rank);
    store_ = store;
    Localitate_->setFocus(Qt::OtherFocusReason);
    Localitate_->selectAll();
    const bool stored = exec() == QDialog::Accepted;
    // The callback is dropped after the run, so a later click outside edit() stores nothing.
    store_ = nullptr;
    return stored;
}

void LocalityDialog::onSaveClicked() {
    if (!store_) return;
    const app::EditOutcome outcome =
        store_(Localitate_->text().toStdString(), Zona_->currentText().toStdString(),
               Rang_->currentText().toStdString());
    if (!outcome.ok()) {
        // Whichever field the complaint concerns, the balloon points at the locality edit and
        // focus returns there.
        complain(qs(outcome.complaint), Localitate_);
        Localitate_->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

}  // namespace rarove::gui
