/*
 * Shows the in-year fees and debits of one household in two read-only grids, and adds, changes and
 * deletes them through the fee dialog and the tax item dialog. showHousehold stores a copy of the
 * household and refills both grids. Each later write goes to the core and is followed by a reload
 * that puts the grid back on the row it touched. fees_ and debits_ hold one entry per grid row in
 * the same order, so a grid's current row indexes them directly. addFeeToVillage is called from
 * outside with the register window's village selector and shows its messages over the given form.
 */
#include "gui/register/in_year_page.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/settings.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/collect/collect_dates.h"
#include "gui/collect/fee_dialog.h"
#include "gui/register/fixed_quantity_dialog.h"
#include "gui/register/tax_item_dialog.h"
#include "register/pages.h"

namespace rarove::gui {

namespace {

// Each list grid is read-only with single whole-row selection, so currentRow() names exactly one
// fee or debit. Tab leaves the grid instead of walking its cells.
QTableWidget* listGrid(const QStringList& headers, const char* name, QWidget* parent) {
    auto* grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->setTabKeyNavigation(false);
    return grid;
}

// Each call makes a new item. setItem replaces and deletes any item already in that cell, so a
// refill leaves no stale cells. Numeric columns are right-aligned.
void setCell(QTableWidget* grid, int row, int column, const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, column, item);
}

// An absent date shows as an empty cell.
QString dateText(const std::optional<collect::Date>& d) {
    return d ? qs(collect::displayDate(*d)) : QString();
}

QWidget* listTitle(const QString& text, QWidget* parent) {
    auto* label = boldLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { color: #1f3a5a; }"));
    return label;
}

// The row of the grid holding `id` in `ids`, else the first.
template <typename Rows, typename Id>
void positionGrid(QTableWidget* grid, const Rows& rows, std::optional<std::int64_t> id, Id idOf) {
    // An empty list leaves the grid with no current row.
    if (rows.empty()) return;
    int at = 0;
    // The row chosen is the last one whose id equals `id`, else row 0. For ids 4, 7, 9 and id 7
    // this selects row 1; with id 8 or no id it selects row 0.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (id && idOf(rows[i]) == *id) at = static_cast<int>(i);
    grid->setCurrentCell(at, 0);
    grid->selectRow(at);
}

}  // namespace

// Builds the fee dialog and the tax item dialog as Qt children of the page. The fixed-quantity
// dialog comes from the caller and is used only by addFeeToVillage. The tax item dialog is bound
// to app::kWorkingYear for its checks.
InYearPage::InYearPage(app::Settings& settings, db::Database& db, db::CounterFile& counters,
                       FixedQuantityDialog* fixedFeeDialog, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      db_(db),
      counters_(counters),
      FAddTaxaFixa_(fixedFeeDialog) {
    setObjectName(QStringLiteral("PaginaInTimpulAnului"));
    FTaxe_ = new FeeDialog(db, counters, this);
    AddImpozit_ = new TaxItemDialog(db, counters, app::kWorkingYear, this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(6);
    root->addWidget(headerBand(QStringLiteral("Operatiuni in timpul anului"), this));

    root->addWidget(listTitle(QStringLiteral(" > Amenzi si taxe"), this));
    // The seven headers must stay in the column order that reloadFees fills: category, date,
    // number, explanation, then the three sums.
    FeeGrid_ =
        listGrid({QStringLiteral("Categoria"), QStringLiteral("Din data"), QStringLiteral("Nr."),
                  QStringLiteral("Explicatii"), QStringLiteral("Curent"), QStringLiteral("Restant"),
                  QStringLiteral("Reduc.")},
                 "FeeGrid", this);
    FeeGrid_->setColumnWidth(0, 220);
    FeeGrid_->setColumnWidth(3, 240);
    root->addWidget(FeeGrid_, 1);
    auto* feeButtons = new QHBoxLayout;
    BAddFee_ = formButton(QStringLiteral("&Adauga"), "BAdaugaTaxa", this);
    BModFee_ = formButton(QStringLiteral("&Modifica"), "BModificaTaxa", this);
    BDelFee_ = formButton(QStringLiteral("&Sterge"), "BStergeTaxa", this);
    for (auto* b : {BAddFee_, BModFee_, BDelFee_})
        feeButtons->addWidget(b);
    feeButtons->addStretch(1);
    root->addLayout(feeButtons);

    root->addWidget(listTitle(QStringLiteral(" > Debite in timpul anului"), this));
    DebitGrid_ =
        listGrid({QStringLiteral("Nr."), QStringLiteral("Din data"), QStringLiteral("Grupa"),
                  QStringLiteral("Tip"), QStringLiteral("Suma"), QStringLiteral("Explicatii")},
                 "DebitGrid", this);
    DebitGrid_->setColumnWidth(2, 240);
    root->addWidget(DebitGrid_, 1);
    auto* debitButtons = new QHBoxLayout;
    // The debit buttons use different mnemonic letters from the fee buttons, so every Alt shortcut
    // on the page stays distinct.
    BAddDebit_ = formButton(QStringLiteral("A&dauga"), "BAdaugaDebit", this);
    BModDebit_ = formButton(QStringLiteral("M&odifica"), "BModificaDebit", this);
    BDelDebit_ = formButton(QStringLiteral("S&terge"), "BStergeDebit", this);
    for (auto* b : {BAddDebit_, BModDebit_, BDelDebit_})
        debitButtons->addWidget(b);
    debitButtons->addStretch(1);
    root->addLayout(debitButtons);

    connect(BAddFee_, &QPushButton::clicked, this, &InYearPage::onAddFeeClicked);
    connect(BModFee_, &QPushButton::clicked, this, &InYearPage::onModifyFeeClicked);
    connect(BDelFee_, &QPushButton::clicked, this, &InYearPage::onDeleteFeeClicked);
    connect(BAddDebit_, &QPushButton::clicked, this, &InYearPage::onAddDebitClicked);
    connect(BModDebit_, &QPushButton::clicked, this, &InYearPage::onModifyDebitClicked);
    connect(BDelDebit_, &QPushButton::clicked, this, &InYearPage::onDeleteDebitClicked);
    // A double-click on a row does the same as that list's Modifica button.
    connect(FeeGrid_, &QTableWidget::cellDoubleClicked, this, &InYearPage::onModifyFeeClicked);
    connect(DebitGrid_, &QTableWidget::cellDoubleClicked, this, &InYearPage::onModifyDebitClicked);
}

// The household is copied, so the page does not depend on the caller's pointer staying valid. Both
// reloads run under one guard, so if the fee listing fails, the debit grid is not refreshed
// either.
void InYearPage::showHousehold(const reg::Household* household) {
    if (household)
        household_ = *household;
    else
        household_.reset();
    guarded(this, [this] {
        reloadFees(std::nullopt);
        reloadDebits(std::nullopt);
    });
}

// With no household, the page treats the person as natural.
bool InYearPage::naturalPerson() const {
    return !household_ || !household_->legalPerson();
}

void InYearPage::reloadFees(std::optional<std::int64_t> positionOn) {
    // With no household, the listing is asked for id -2 instead, and whatever it returns fills the
    // grid.
    fees_ = collect::listFeeItems(db_, household_ ? household_->id : -2);
    // setRowCount first drops any surplus rows; every remaining row is then overwritten by the
    // loop.
    FeeGrid_->setRowCount(static_cast<int>(fees_.size()));
    for (int r = 0; r < static_cast<int>(fees_.size()); ++r) {
        const auto& f = fees_[static_cast<std::size_t>(r)];
        setCell(FeeGrid_, r, 0, qs(f.DENUM));
        setCell(FeeGrid_, r, 1, dateText(f.DINDATA));
        setCell(FeeGrid_, r, 2, QString::number(f.NR), true);
        setCell(FeeGrid_, r, 3, qs(f.DOCJUS));
        setCell(FeeGrid_, r, 4, QString::number(f.SUMA), true);
        setCell(FeeGrid_, r, 5, QString::number(f.REST), true);
        setCell(FeeGrid_, r, 6, QString::number(f.REDUC), true);
    }
    // Leaves the grid on the row with fee id `positionOn`, or else on the first row.
    positionGrid(FeeGrid_, fees_, positionOn, [](const collect::FeeItem& f) { return f.IDDAT; });
}

void InYearPage::reloadDebits(std::optional<std::int64_t> positionOn) {
    // Same pattern as reloadFees, keyed by the debit id IDDEB.
    debits_ = reg::listDebits(db_, household_ ? household_->id : -2);
    DebitGrid_->setRowCount(static_cast<int>(debits_.size()));
    for (int r = 0; r < static_cast<int>(debits_.size()); ++r) {
        const auto& d = debits_[static_cast<std::size_t>(r)];
        setCell(DebitGrid_, r, 0, QString::number(d.NR), true);
        setCell(DebitGrid_, r, 1, dateText(d.DINDATA));
        setCell(DebitGrid_, r, 2, qs(d.GRUPA));
        setCell(DebitGrid_, r, 3, qs(d.CATEG));
        setCell(DebitGrid_, r, 4, QString::number(d.SUMAINI), true);
        setCell(DebitGrid_, r, 5, qs(d.DOCJUS));
    }
    positionGrid(DebitGrid_, debits_, positionOn, [](const reg::DebitRow& d) { return d.IDDEB; });
}

// ---- fees and fines ----

void InYearPage::onAddFeeClicked() {
    // With no household, the click is ignored without a message.
    if (!household_) return;
    // The dialog is reopened in General mode before each add. If that step fails, the dialog is
    // not shown.
    if (!guarded(this, [this] { FTaxe_->open(collect::FeeClaimMode::General); })) return;
    // A cancelled dialog ends here with nothing written.
    if (!FTaxe_->run(qs(collect::kAddFeeTitle))) return;
    std::int64_t id = 0;
    // The reload runs only when addFeeRow succeeded, and it positions the grid on the id that
    // addFeeRow returned.
    if (guarded(this,
                [&] { id = collect::addFeeRow(db_, counters_, *household_, FTaxe_->entry()); }))
        guarded(this, [&] { reloadFees(id); });
}

void InYearPage::onModifyFeeClicked() {
    const int row = FeeGrid_->currentRow();
    // Covers both the button and the double-click when the list is empty or no row is current.
    if (fees_.empty() || row < 0) {
        complain(qs(reg::kNothingToChange), FeeGrid_);
        return;
    }
    // A copy, not a reference: the reload below replaces fees_, and the change is made against the
    // row as it was when opened.
    const collect::FeeItem opened = fees_[static_cast<std::size_t>(row)];
    if (!guarded(this, [this] { FTaxe_->open(collect::FeeClaimMode::General); })) return;
    // The dialog is prefilled from the chosen row after open() has reset it.
    FTaxe_->fill(collect::feeInputFromItem(opened));
    if (!FTaxe_->run(qs(collect::kChangeFeeTitle))) return;
    guarded(this, [&] { collect::changeFeeItem(db_, opened, FTaxe_->entry()); });
    // Changed, refused or changed meanwhile elsewhere: the list shows what is stored.
    guarded(this, [&] { reloadFees(opened.IDDAT); });
}

void InYearPage::onDeleteFeeClicked() {
    const int row = FeeGrid_->currentRow();
    if (fees_.empty() || row < 0) {
        complain(qs(reg::kNothingToDelete), FeeGrid_);
        return;
    }
    const collect::FeeItem opened = fees_[static_cast<std::size_t>(row)];
    // A fee whose touched() is true cannot be deleted. The error appears before any confirmation
    // question.
    if (opened.touched()) {
        MessageDialog::errorMessage(qs(collect::kDeleteFeeTitle), qs(collect::kFeeDeleteLocked),
                                    this);
        return;
    }
    if (!MessageDialog::confirmationQuestion(qs(collect::kDeleteFeeTitle),
                                             qs(collect::kFeeDeleteQuestion), this))
        return;
    // The reload runs even if the delete failed, so the grid shows what is stored. With no id to
    // keep, it goes to the first row.
    guarded(this, [&] { collect::deleteFeeItem(db_, opened); });
    guarded(this, [&] { reloadFees(std::nullopt); });
}

void InYearPage::addFeeToVillage(QComboBox* villageSelector, QWidget* form) {
    // The village is taken as trimmed text. An empty choice is refused with a message at the
    // selector.
    const QString village = villageSelector->currentText().trimmed();
    if (village.isEmpty()) {
        complain(qs(collect::kChooseVillageFirst), villageSelector);
        return;
    }
    QStringList fees;
    // The fee names come from the core. If the listing fails, the command ends before the quantity
    // dialog opens.
    if (!guarded(form, [&] {
            for (const auto& f : collect::villageFeeNames(db_))
                fees << qs(f);
        }))
        return;
    // runTax returning false means the user cancelled.
    if (!FAddTaxaFixa_->runTax(fees)) return;
    const std::string fee = ss(FAddTaxaFixa_->fee());
    // toLongLong yields 0 for text that is not a whole number.
    const std::int64_t amount = FAddTaxaFixa_->amount().toLongLong();
    const QString title = qs(collect::kVillageFeeTitle);
    // Nothing is written until the user confirms the question built from the village, the fee and
    // the amount.
    if (!MessageDialog::confirmationQuestion(
            title, qs(collect::villageFeeQuestion(ss(village), fee, amount)), form))
        return;
    const bool done = guarded(form, [&] {
        // The progress window starts with a maximum of 1.
        ProgressScope progress(form, qs(collect::kVillageFeeProgress), 1);
        collect::addVillageFee(db_, counters_, ss(village), fee, amount, app::kWorkingYear,
                               [&](std::size_t step, std::size_t total) {
                                   auto& window = progress.progressWindow();
                                   // The maximum is changed only when it differs from the reported
                                   // total. A total of 40 therefore sets it to 40 on the first
                                   // call and leaves it there; the position then follows each
                                   // step.
                                   if (window.maximum() != static_cast<int>(total))
                                       window.setMaximum(static_cast<int>(total));
                                   window.setPosition(static_cast<int>(step));
                               });
    });
    // If the village-wide add fails, neither the reload nor the completion message follows.
    if (!done) return;
    // The shown household's fee grid is reloaded after the village-wide add.
    guarded(this, [&] { reloadFees(std::nullopt); });
    MessageDialog::informationMessage(title, qs(collect::villageFeeDone(ss(village), fee, amount)),
                                      form);
}

// ---- debits ----

void InYearPage::resetTaxItem() {
    // taxItem_ is reset in place with today's date, the working year, and the default zone and
    // rank taken from settings.
    reg::resetDebitFields(taxItem_, fromQDate(QDate::currentDate()), app::kWorkingYear,
                          reg::defaultZone(settings_), reg::defaultRank(settings_));
}

void InYearPage::onAddDebitClicked() {
    // With no household, the click is ignored without a message.
    if (!household_) return;
    resetTaxItem();
    // The person kind goes to both setFields and run, because the dialog's detail page depends on
    // it.
    AddImpozit_->setFields(taxItem_, naturalPerson());
    if (!AddImpozit_->run(qs(reg::kAddDebitHeader), naturalPerson())) return;
    // The accepted fields are kept in taxItem_, so the next add or change starts from them.
    taxItem_ = AddImpozit_->fields();
    std::int64_t id = 0;
    // The reload, positioned on the new debit's id, runs only when addDebit succeeded.
    if (guarded(this, [&] {
            id = reg::addDebit(db_, counters_, *household_, taxItem_, app::kWorkingYear);
        }))
        guarded(this, [&] { reloadDebits(id); });
}

void InYearPage::onModifyDebitClicked() {
    const int row = DebitGrid_->currentRow();
    // A change also needs a household, because changeDebit is given it.
    if (debits_.empty() || row < 0 || !household_) {
        complain(qs(reg::kNothingToChange), DebitGrid_);
        return;
    }
    const reg::DebitRow opened = debits_[static_cast<std::size_t>(row)];
    resetTaxItem();
    // The form is prefilled from the chosen row, on top of the freshly reset fields.
    AddImpozit_->setFields(reg::debitFieldsFromRow(opened, naturalPerson(), taxItem_),
                           naturalPerson());
    if (!AddImpozit_->run(qs(reg::kChangeDebitHeader), naturalPerson())) return;
    // taxItem_ keeps the entered fields even when the question below is refused.
    taxItem_ = AddImpozit_->fields();
    // Only a debit with a nonzero collected() asks a second question. It comes after the dialog
    // closes and before anything is written.
    if (opened.collected() != 0 &&
        !MessageDialog::confirmationQuestion(qs(reg::kChangeDebitTitle),
                                             qs(reg::kChangeCollectedQuestion), this))
        return;
    guarded(this, [&] { reg::changeDebit(db_, opened, *household_, taxItem_, app::kWorkingYear); });
    // The reload follows whether or not the change succeeded, and it stays on the same debit id.
    guarded(this, [&] { reloadDebits(opened.IDDEB); });
}

void InYearPage::onDeleteDebitClicked() {
    const int row = DebitGrid_->currentRow();
    if (debits_.empty() || row < 0) {
        complain(qs(reg::kNothingToDelete), DebitGrid_);
        return;
    }
    const reg::DebitRow opened = debits_[static_cast<std::size_t>(row)];
    // A debit whose SUMAINI and SUMAC differ is refused with an error before any question.
    if (opened.SUMAINI != opened.SUMAC) {
        MessageDialog::errorMessage(qs(reg::kDeleteDebitTitle), qs(reg::kDeleteCollectedDebit),
                                    this);
        return;
    }
    if (!MessageDialog::confirmationQuestion(qs(reg::kDeleteDebitTitle),
                                             qs(reg::kDeleteDebitQuestion), this))
        return;
    // As with fees, the grid is reloaded even after a failed delete.
    guarded(this, [&] { reg::deleteDebit(db_, opened); });
    guarded(this, [&] { reloadDebits(std::nullopt); });
}

}  // namespace rarove::gui
