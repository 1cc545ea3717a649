/*
 * Drives the fee and fine dialog. open() resets the fields and fills the claim list for a mode,
 * fill() can then load an existing entry, and run() shows the dialog modally. "&Memoreaza" passes
 * the typed texts to collect::checkFeeEntry and accepts only when the check passes, keeping the
 * checked entry. addFeeFromAccount chains these steps for the household account and writes the
 * accepted entry as a row. "Coduri clasificare" opens the classification nomenclature over the
 * counter file's folder and then refills the claim list.
 */
#include "gui/collect/fee_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/counters.h"
#include "db/database.h"
#include "gui/cash/classification_codes_window.h"
#include "gui/collect/collect_dates.h"
#include "register/households.h"

namespace rarove::gui {

namespace {

// Amount edits take two digits after the decimal point; the document number takes none.
constexpr int kAmountFractionDigits = 2;

// The buddy links the caption to its control, so activating the caption moves focus to that
// control.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A row of a two-column grid: the caption right-aligned in the first column, the control
// in the second, across it when `fill`, else at its own width.
void addFieldRow(QGridLayout* grid, int row, const QString& text, QWidget* control, bool fill) {
    // The caption gets the control's own parent, so captions inside the "Doc. justificativ" group
    // belong to the group.
    grid->addWidget(fieldLabel(text, control, control->parentWidget()), row, 0,
                    Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(control, row, 1, fill ? Qt::Alignment() : Qt::AlignLeft | Qt::AlignVCenter);
    // Column 1 takes the spare width, so controls placed with `fill` stretch and the others stay
    // at their own width.
    grid->setColumnStretch(1, 1);
}

}  // namespace

FeeDialog::FeeDialog(db::Database& db, db::CounterFile& counters, QWidget* parent)
    : FormDialog(parent), db_(db), counters_(counters) {
    setObjectName(QStringLiteral("TFTaxe"));

    setWindowTitle(qs(collect::kFeeCaption));
    // Kept above other windows while it is open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(QString(), this, &Titlu_));
    Titlu_->setObjectName(QStringLiteral("Titlu"));

    // The controls are made in the order Enter walks through them.
    DinData_ = new QDateEdit(this);
    DinData_->setObjectName(QStringLiteral("DinData"));
    DinData_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DinData_->setCalendarPopup(true);
    Creanta_ = new QComboBox(this);
    Creanta_->setObjectName(QStringLiteral("Creanta"));
    Creanta_->setMinimumWidth(340);
    Creanta_->setMaxVisibleItems(20);
    auto* doc = new QGroupBox(QStringLiteral("Doc. justificativ"), this);
    doc->setObjectName(QStringLiteral("DocJustificativ"));
    // The number edit is a child of the group box, so its row is laid out inside it.
    Numarul_ = new NumericEdit(collect::kFeeNumberDigits, 0, doc);
    Numarul_->setObjectName(QStringLiteral("Numarul"));
    Explicatii_ = new QLineEdit(doc);
    Explicatii_->setObjectName(QStringLiteral("Explicatii"));
    // The explanation's maximum length comes from the core constant, so the edit cannot take more
    // than the check accepts.
    Explicatii_->setMaxLength(static_cast<int>(collect::kFeeExplanationChars));
    SumaCurenta_ = new NumericEdit(collect::kFeeAmountDigits, kAmountFractionDigits, this);
    SumaCurenta_->setObjectName(QStringLiteral("SumaCurenta"));
    Restanta_ = new NumericEdit(collect::kFeeAmountDigits, kAmountFractionDigits, this);
    Restanta_->setObjectName(QStringLiteral("Restanta"));
    Reducere_ = new NumericEdit(collect::kFeeAmountDigits, kAmountFractionDigits, this);
    Reducere_->setObjectName(QStringLiteral("Reducere"));

    auto* fields = new QGridLayout;
    fields->setContentsMargins(18, 14, 18, 6);
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(10);
    addFieldRow(fields, 0, QStringLiteral("Din data de"), DinData_, false);
    addFieldRow(fields, 1, QStringLiteral("Denumirea creantei"), Creanta_, true);
    root->addLayout(fields);

    auto* docLayout = new QGridLayout(doc);
    docLayout->setContentsMargins(12, 8, 12, 10);
    docLayout->setHorizontalSpacing(12);
    docLayout->setVerticalSpacing(8);
    addFieldRow(docLayout, 0, QStringLiteral("Numarul"), Numarul_, false);
    addFieldRow(docLayout, 1, QStringLiteral("Explicatii"), Explicatii_, true);
    auto* docHost = new QVBoxLayout;
    docHost->setContentsMargins(18, 4, 18, 6);
    docHost->addWidget(doc);
    root->addLayout(docHost);

    auto* amounts = new QGridLayout;
    amounts->setContentsMargins(18, 6, 18, 6);
    amounts->setHorizontalSpacing(16);
    amounts->setVerticalSpacing(4);
    const std::pair<const char*, QLineEdit*> amountFields[] = {
        {"Suma curenta", SumaCurenta_}, {"Restanta", Restanta_}, {"Reducere", Reducere_}};
    // Each amount gets its own column, with its caption above the edit.
    int column = 0;
    for (const auto& [text, edit] : amountFields) {
        amounts->addWidget(fieldLabel(QString::fromLatin1(text), edit, this), 0, column,
                           Qt::AlignLeft | Qt::AlignBottom);
        amounts->addWidget(edit, 1, column);
        ++column;
    }
    // An empty stretching column after the three amounts keeps them packed to the left.
    amounts->setColumnStretch(column, 1);
    root->addLayout(amounts);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 12, 18, 16);
    buttons->setSpacing(10);
    Coduri_ = formButton(QStringLiteral("Coduri clasificare"), "CoduriClasificare", this);
    Memoreaza_ = formButton(QStringLiteral("&Memoreaza"), "Memoreaza", this);
    Renunt_ = formButton(QStringLiteral("&Renunt"), "Renunt", this);
    buttons->addWidget(Coduri_);
    buttons->addStretch(1);
    buttons->addWidget(Memoreaza_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);

    // Tab follows the field order through the amounts, then "&Memoreaza", "&Renunt" and finally
    // "Coduri clasificare".
    setTabOrder(DinData_, Creanta_);
    setTabOrder(Creanta_, Numarul_);
    setTabOrder(Numarul_, Explicatii_);
    setTabOrder(Explicatii_, SumaCurenta_);
    setTabOrder(SumaCurenta_, Restanta_);
    setTabOrder(Restanta_, Reducere_);
    setTabOrder(Reducere_, Memoreaza_);
    setTabOrder(Memoreaza_, Renunt_);
    setTabOrder(Renunt_, Coduri_);

    // The last amount hands Enter on to "&Memoreaza".
    setEnterPresses(Reducere_, Memoreaza_);
    connect(Coduri_, &QPushButton::clicked, this, &FeeDialog::onClassificationCodesClicked);
    connect(Memoreaza_, &QPushButton::clicked, this, &FeeDialog::onSaveClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

void FeeDialog::open(collect::FeeClaimMode mode) {
    // Forgets any entry accepted earlier, so entry() never carries a previous run's values.
    entry_ = collect::FeeEntry{};
    DinData_->setDate(QDate::currentDate());
    // The number and the three amounts start at "0".
    Numarul_->setText(QStringLiteral("0"));
    Explicatii_->clear();
    for (auto* amount : {SumaCurenta_, Restanta_, Reducere_})
        amount->setText(QStringLiteral("0"));
    // The combo box still holds its earlier choice, so fillClaims keeps that claim when the new
    // list offers it.
    fillClaims(mode);
}

void FeeDialog::fillClaims(collect::FeeClaimMode mode) {
    // Read before clear(), which would drop it.
    const QString chosen = Creanta_->currentText();
    Creanta_->clear();
    for (const auto& name : collect::feeClaimNames(db_, mode))
        Creanta_->addItem(qs(name));
    // A refill after the nomenclature keeps the claim chosen when it is still offered.
    const int again = chosen.isEmpty() ? -1 : Creanta_->findText(chosen);
    // For example, a chosen claim found at index 3 is chosen again. A claim that is gone falls
    // back to the first entry, and an empty list leaves nothing chosen (-1).
    Creanta_->setCurrentIndex(again >= 0 ? again : (Creanta_->count() > 0 ? 0 : -1));
}

void FeeDialog::fill(const collect::FeeEntryInput& in) {
    DinData_->setDate(toQDate(in.date));
    // A claim the list no longer offers is appended, so the findText below finds it and saving
    // unchanged keeps the row's claim.
    if (!in.claim.empty() && Creanta_->findText(qs(in.claim)) < 0) Creanta_->addItem(qs(in.claim));
    Creanta_->setCurrentIndex(Creanta_->findText(qs(in.claim)));
    Numarul_->setText(qs(in.number));
    Explicatii_->setText(qs(in.explanation));
    SumaCurenta_->setText(qs(in.current));
    Restanta_->setText(qs(in.arrears));
    Reducere_->setText(qs(in.reduction));
}

bool FeeDialog::run(const QString& title) {
    Titlu_->setText(title);
    DinData_->setFocus(Qt::OtherFocusReason);
    // Only "&Memoreaza" calls accept(), so true means the entry passed the check.
    return exec() == QDialog::Accepted;
}

void FeeDialog::onClassificationCodesClicked() {
    guarded(this, [this] {
        // After the nomenclature window closes, the claims are refilled in General mode, whatever
        // mode open() used; the current claim stays chosen if it is still offered.
        openClassificationCodes(db_, counters_.folder(), this);
        fillClaims(collect::FeeClaimMode::General);
    });
}

void FeeDialog::onSaveClicked() {
    collect::FeeEntryInput in;
    // Only raw texts are gathered here; parsing and checking belong to the core.
    in.date = fromQDate(DinData_->date());
    in.claim = ss(Creanta_->currentText());
    in.number = ss(Numarul_->text());
    in.explanation = ss(Explicatii_->text());
    in.current = ss(SumaCurenta_->text());
    in.arrears = ss(Restanta_->text());
    in.reduction = ss(Reducere_->text());
    collect::FeeEntry checked;
    // The second callback turns the control named by a failed check into a widget; only the
    // reduction has one, and any other name gives no widget.
    const bool passed = guarded(
        this, [&] { checked = collect::checkFeeEntry(in); },
        [this](const std::string& control) -> QWidget* {
            return control == collect::kFeeReductionControl ? Reducere_ : nullptr;
        });
    // A failed check leaves the dialog open with the typed values intact.
    if (!passed) return;
    // The number and explanation are written back in the form the check produced.
    Numarul_->setText(QString::number(checked.number));
    Explicatii_->setText(qs(checked.explanation));
    // entry_ changes only after a passed check, just before accepting.
    entry_ = checked;
    accept();
}

bool addFeeFromAccount(db::Database& db, db::CounterFile& counters, const reg::Household& household,
                       QWidget* parent) {
    FeeDialog dialog(db, counters, parent);
    // The account offers only the claims of the Restricted mode.
    bool opened = guarded(parent, [&] { dialog.open(collect::FeeClaimMode::Restricted); });
    // A failed preparation or a cancelled dialog returns false before anything is written.
    if (!opened || !dialog.run(qs(collect::kAddFeeFromAccountTitle))) return false;
    // The result is whether the row was written, so the caller recalculates only on true.
    return guarded(parent, [&] { collect::addFeeRow(db, counters, household, dialog.entry()); });
}

}  // namespace rarove::gui
