/*
 * Builds the modal form for one cash operation and moves its values in and out as a
 * cash::CashEntry. run() fills the fields and keeps the caller's Store callback only for the
 * length of the modal run, then returns whether the dialog was accepted. onSaveClicked reads the
 * fields back through entry(), checks them and calls the store; it accepts only when neither step
 * threw. control() maps the RegisterControl names that refusals carry to the widgets, so guarded()
 * can point at the field at fault.
 */
#include "gui/cash/cash_entry_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app/form_keys.h"
#include "gui/collect/collect_dates.h"

namespace rarove::gui {

CashEntryDialog::CashEntryDialog(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TFAddOper"));
    setWindowTitle(qs(cash::kOperationCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(cash::kAddOperationTitle), this, &title_));

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(18, 16, 18, 10);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    DocJus_ = new QComboBox(body);
    DocJus_->setObjectName(qs(cash::RegisterControl::Document));
    DocJus_->setEditable(true);
    DocJus_->setInsertPolicy(QComboBox::NoInsert);
    // The box is made wide enough for forty 'W' characters, so long document texts stay visible.
    DocJus_->setMinimumWidth(
        DocJus_->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('W'))));
    // The editable part of the box is limited to kDocumentChars characters, the length of the
    // stored document.
    setupUpperCaseEdit(DocJus_->lineEdit(), static_cast<int>(cash::kDocumentChars));
    DinData_ = new QDateEdit(body);
    DinData_->setObjectName(qs(cash::RegisterControl::Date));
    DinData_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DinData_->setCalendarPopup(true);
    TipOperatiune_ = new QComboBox(body);
    TipOperatiune_->setObjectName(qs(cash::RegisterControl::Kind));
    // Index 0 is a receipt and index 1 is a payment. fill() and entry() both rely on this order.
    TipOperatiune_->addItem(qs(cash::entryKindName(cash::EntryKind::Incasare)));
    TipOperatiune_->addItem(qs(cash::entryKindName(cash::EntryKind::Plata)));
    Suma_ = new NumericEdit(6, 0, body);
    Suma_->setObjectName(qs(cash::RegisterControl::Amount));
    // The amount edit is sized for eight digits plus 16 pixels of frame and margin.
    Suma_->setFixedWidth(Suma_->fontMetrics().horizontalAdvance(QStringLiteral("99999999")) + 16);
    for (QWidget* w : {static_cast<QWidget*>(DinData_), static_cast<QWidget*>(TipOperatiune_)})
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form->addRow(QStringLiteral("Document justificativ"), DocJus_);
    form->addRow(QStringLiteral("din data"), DinData_);
    form->addRow(QStringLiteral("Tipul operatiunii"), TipOperatiune_);
    form->addRow(QStringLiteral("Suma (lei)"), Suma_);
    root->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 6, 18, 16);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Memoreaza_ = formButton(QStringLiteral("&Memoreaza"), "Memoreaza", this, 96);
    Renunt_ = formButton(QStringLiteral("&Renunt"), "Renunt", this, 96);
    buttons->addWidget(Memoreaza_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);
    // The dialog is fixed at the size its layout asks for, so it cannot be resized.
    setFixedSize(sizeHint());

    // Enter moves on from field to field; in the amount it stores.
    // The box or its edit holds the focus, depending on how it was reached.
    setEnterMoves(DocJus_);
    // Both the combo box and its line edit get the move-on handler, because either one can hold
    // the focus.
    setEnterMoves(DocJus_->lineEdit());
    // Enter in the amount field clicks "Memoreaza", so it goes through the same checks as a mouse
    // click.
    setEnterPresses(Suma_, Memoreaza_);
    connect(Memoreaza_, &QPushButton::clicked, this, &CashEntryDialog::onSaveClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

QString CashEntryDialog::title() const {
    // title_ is filled in by headerBand(). If it were null, the title would read as empty.
    return title_ ? title_->text() : QString();
}

void CashEntryDialog::fill(const cash::CashEntry& values,
                           const std::vector<std::string>& suggestions) {
    // The previous run's suggestions are removed first. setEditText() comes after the items are
    // added, so the box shows the value's document rather than the first suggestion.
    DocJus_->clear();
    for (const auto& s : suggestions)
        DocJus_->addItem(qs(s));
    DocJus_->setEditText(qs(values.document));
    DinData_->setDate(toQDate(values.date));
    // Any kind other than Plata shows as a receipt.
    TipOperatiune_->setCurrentIndex(values.kind == cash::EntryKind::Plata ? 1 : 0);
    // The amount is shown as a plain integer with no separators.
    Suma_->setText(QString::number(values.amount));
}

bool CashEntryDialog::run(const QString& title, const cash::CashEntry& values,
                          const std::vector<std::string>& suggestions, Store store) {
    title_->setText(title);
    fill(values, suggestions);
    // The store is kept only for this run and is emptied once exec() returns. A callback that
    // captures the caller's locals is therefore never called after run() has ended.
    store_ = std::move(store);
    DocJus_->setFocus(Qt::OtherFocusReason);
    DocJus_->lineEdit()->selectAll();
    // Centres the dialog on the parent's top-level window before the modal run.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    const bool stored = exec() == QDialog::Accepted;
    store_ = {};
    return stored;
}

cash::CashEntry CashEntryDialog::entry() const {
    cash::CashEntry e;
    e.date = fromQDate(DinData_->date());
    e.document = ss(DocJus_->currentText());
    e.kind =
        TipOperatiune_->currentIndex() == 1 ? cash::EntryKind::Plata : cash::EntryKind::Incasare;
    // toLongLong() gives 0 for text that does not parse, so an empty amount reads as 0.
    e.amount = Suma_->text().toLongLong();
    return e;
}

QWidget* CashEntryDialog::control(const std::string& name) {
    if (name == cash::RegisterControl::Document) return DocJus_;
    if (name == cash::RegisterControl::Date) return DinData_;
    if (name == cash::RegisterControl::Kind) return TipOperatiune_;
    if (name == cash::RegisterControl::Amount) return Suma_;
    // For an unknown name the dialog itself is returned, so a refusal still has a place to be
    // shown.
    return this;
}

void CashEntryDialog::onSaveClicked() {
    // Outside run() no store is set, so a click does nothing.
    if (!store_) return;
    const cash::CashEntry e = entry();
    const bool stored = guarded(
        this,
        [&] {
            // The tidied document goes back into the box, as it is stored.
            DocJus_->setEditText(qs(cash::checkEntry(e).document));
            // store_ receives the entry exactly as read from the fields by entry().
            store_(e);
        },
        [this](const std::string& name) { return control(name); });
    // The dialog is accepted only when guarded() reports success. A refusal leaves it open with
    // the typed values, and run() then keeps waiting.
    if (stored) accept();
}

}  // namespace rarove::gui
