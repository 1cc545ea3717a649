/*
 * Runs the window for a receipt or a payment without a debit. The cashier picks the operation kind
 * and date, types the person, then adds lines (claim kind, details, sum) one at a time to
 * operation_, which holds the lines, the series and number, and the total. Each action calls
 * operation_ inside guarded and, when the call goes through, redraws from it: showLines rebuilds
 * the grid and total, and onOperationKindChanged refreshes the series and number. Opereaza commits
 * and keeps the result, which openWithoutDebit returns after the modal run. announceWithoutDebit
 * then prints the receipt or reports a saved payment order.
 */
#include "gui/collect/without_debit_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "db/counters.h"
#include "db/database.h"
#include "gui/app/form_keys.h"
#include "gui/app/message_dialog.h"
#include "gui/cash/classification_codes_window.h"
#include "gui/collect/collect_dates.h"

namespace rarove::gui {

namespace {

using collect::WithoutDebitControl;
using collect::WithoutDebitKind;

// The combo gets its items in this order, and onOperationKindChanged indexes this array with the
// combo's current index, so both orders must match (0 Incasare, 1 Plata).
constexpr WithoutDebitKind kKinds[] = {WithoutDebitKind::Incasare, WithoutDebitKind::Plata};

// A read-only value in a frame (series, number, total).
QLabel* valueLabel(QWidget* parent, const QString& name, int minWidth) {
    // The minimum width and height keep an empty value framed at full size.
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(minWidth);
    l->setMinimumHeight(22);
    return l;
}

QLineEdit* textEdit(QWidget* parent, const QString& name, std::size_t maxChars, bool upper) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // setupUpperCaseEdit is handed the length limit itself; a plain edit only gets the limit.
    if (upper)
        setupUpperCaseEdit(e, static_cast<int>(maxChars));
    else
        e->setMaxLength(static_cast<int>(maxChars));
    return e;
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// operation_ starts at the program date, the same date DinData_ is set to below, so both agree
// until the cashier changes the date.
WithoutDebitWindow::WithoutDebitWindow(db::Database& db, db::CounterFile& counters,
                                       const app::CurrentUser& user, const QDate& programDate,
                                       QWidget* parent)
    : FormDialog(parent),
      db_(db),
      counters_(counters),
      operation_(db, counters, user, fromQDate(programDate)) {
    setObjectName(QStringLiteral("TFFaraDebit"));
    setWindowTitle(qs(collect::kWithoutDebitTitle));
    setMinimumSize(640, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    QLabel* title = nullptr;
    // headerBand hands back its title label through the last argument, and the next line needs
    // that pointer set.
    root->addWidget(headerBand(qs(collect::kWithoutDebitTitle), this, &title));
    title->setObjectName(QStringLiteral("Titlu"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 12);
    body->setSpacing(8);
    root->addLayout(body, 1);

    // One grid, so the captions and fields line up: the document (kind, date, series and
    // number), the person, then the line being typed (claim kind, details, sum).
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    // Captions in column 0 hug the left edge; those in column 2 sit against the field on their
    // right.
    auto caption = [&](const QString& text, int row, int column) {
        form->addWidget(
            new QLabel(text, this), row, column,
            column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    };

    TipOperatiune_ = new QComboBox(this);
    // The object name comes from WithoutDebitControl, so controlOf can match an error that names
    // this control.
    TipOperatiune_->setObjectName(qs(WithoutDebitControl::Kind));
    for (const auto kind : kKinds)
        TipOperatiune_->addItem(qs(collect::withoutDebitKindName(kind)));
    TipOperatiune_->setMinimumWidth(130);
    DinData_ = new QDateEdit(this);
    DinData_->setObjectName(QStringLiteral("DinData"));
    DinData_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DinData_->setCalendarPopup(true);
    DinData_->setDate(programDate);
    caption(QStringLiteral("Tipul operatiunii"), 0, 0);
    form->addWidget(TipOperatiune_, 0, 1, Qt::AlignLeft);
    caption(QStringLiteral("din data"), 0, 2);
    form->addWidget(DinData_, 0, 3);

    SeriaLabel_ = new QLabel(this);
    SeriaLabel_->setObjectName(QStringLiteral("SeriaLabel"));
    Seria_ = valueLabel(this, QStringLiteral("Seria"), 130);
    Numar_ = valueLabel(this, QStringLiteral("Numar"), 100);
    form->addWidget(SeriaLabel_, 1, 0);
    form->addWidget(Seria_, 1, 1, Qt::AlignLeft);
    caption(QStringLiteral("nr."), 1, 2);
    form->addWidget(Numar_, 1, 3);
    form->addWidget(separator(this), 2, 0, 1, 4);

    // The person edits also carry control names, so an error about the holder, code, address or
    // payer can land on its edit.
    Titular_ =
        textEdit(this, qs(WithoutDebitControl::Holder), collect::kWithoutDebitNameChars, true);
    Cnp_ = textEdit(this, qs(WithoutDebitControl::Cnp), collect::kWithoutDebitCnpChars, true);
    Cnp_->setFixedWidth(150);
    Adresa_ =
        textEdit(this, qs(WithoutDebitControl::Address), collect::kWithoutDebitNameChars, true);
    Platitor_ =
        textEdit(this, qs(WithoutDebitControl::Payer), collect::kWithoutDebitNameChars, true);
    auto* type = new QWidget(this);
    type->setObjectName(QStringLiteral("TipPersoana"));
    auto* typeRow = new QHBoxLayout(type);
    typeRow->setContentsMargins(0, 0, 0, 0);
    Fizica_ = new QRadioButton(QStringLiteral("Fizica"), type);
    Fizica_->setObjectName(QStringLiteral("Fizica"));
    Juridica_ = new QRadioButton(QStringLiteral("Juridica"), type);
    Juridica_->setObjectName(QStringLiteral("Juridica"));
    Fizica_->setChecked(true);
    typeRow->addWidget(Fizica_);
    typeRow->addWidget(Juridica_);
    caption(QStringLiteral("Titular"), 3, 0);
    form->addWidget(Titular_, 3, 1, 1, 3);
    caption(QStringLiteral("C.N.P. / C.F."), 4, 0);
    form->addWidget(Cnp_, 4, 1, Qt::AlignLeft);
    caption(QStringLiteral("Tip persoana"), 4, 2);
    form->addWidget(type, 4, 3);
    caption(QStringLiteral("Adresa"), 5, 0);
    form->addWidget(Adresa_, 5, 1, 1, 3);
    caption(QStringLiteral("Platitor"), 6, 0);
    form->addWidget(Platitor_, 6, 1, 1, 3);
    form->addWidget(separator(this), 7, 0, 1, 4);

    Contul_ = new QComboBox(this);
    Contul_->setObjectName(qs(WithoutDebitControl::Group));
    // The cashier may type a claim kind that is not in the list; NoInsert keeps typed text out of
    // the items, and onAddClicked reads it with currentText.
    Contul_->setEditable(true);
    Contul_->setInsertPolicy(QComboBox::NoInsert);
    Contul_->lineEdit()->setMaxLength(static_cast<int>(collect::kWithoutDebitGroupChars));
    Detalii_ = textEdit(this, QStringLiteral("Detalii"), collect::kWithoutDebitDetailsChars, false);
    Suma_ = NumericEdit::wholeLei(collect::kWithoutDebitSumDigits, this);
    Suma_->setObjectName(qs(WithoutDebitControl::Sum));
    auto* sumRow = new QHBoxLayout;
    sumRow->setSpacing(6);
    sumRow->addWidget(Suma_);
    sumRow->addWidget(new QLabel(QStringLiteral("LEI"), this));
    sumRow->addStretch(1);
    caption(QStringLiteral("Contul"), 8, 0);
    form->addWidget(Contul_, 8, 1, 1, 3);
    caption(QStringLiteral("Detalii"), 9, 0);
    form->addWidget(Detalii_, 9, 1);
    form->addWidget(boldLabel(QStringLiteral("SUMA"), this), 9, 2, Qt::AlignRight);
    form->addLayout(sumRow, 9, 3);
    form->setColumnStretch(1, 1);
    body->addLayout(form);

    auto* lineButtons = new QHBoxLayout;
    Adauga_ = new QPushButton(QStringLiteral("&Adauga pe chitanta"), this);
    Adauga_->setObjectName(QStringLiteral("BAdauga"));
    Sterge_ = new QPushButton(QStringLiteral("&Sterge de pe chitanta"), this);
    Sterge_->setObjectName(QStringLiteral("BSterge"));
    Coduri_ = new QPushButton(QStringLiteral("Coduri clasificare"), this);
    Coduri_->setObjectName(QStringLiteral("BCoduri"));
    lineButtons->addWidget(Adauga_);
    lineButtons->addWidget(Sterge_);
    lineButtons->addStretch(1);
    lineButtons->addWidget(Coduri_);
    body->addLayout(lineButtons);

    // Read-only and one whole row at a time; the current row is what onDeleteClicked acts on.
    Grid_ = new QTableWidget(0, 3, this);
    Grid_->setObjectName(qs(WithoutDebitControl::Lines));
    Grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Contul"), QStringLiteral("Detalii"), QStringLiteral("Suma")});
    Grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_->verticalHeader()->setVisible(false);
    Grid_->verticalHeader()->setDefaultSectionSize(20);
    Grid_->setAlternatingRowColors(true);
    Grid_->setColumnWidth(0, 220);
    Grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid_->setColumnWidth(2, 90);
    body->addWidget(Grid_, 1);

    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch(1);
    totalRow->addWidget(boldLabel(QStringLiteral("TOTAL"), this));
    Total_ = valueLabel(this, QStringLiteral("Total"), 90);
    Total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = Total_->font();
    bold.setBold(true);
    Total_->setFont(bold);
    totalRow->addWidget(Total_);
    body->addLayout(totalRow);
    body->addWidget(separator(this));

    auto* buttons = new QHBoxLayout;
    Opereaza_ = new QPushButton(QStringLiteral("&Opereaza"), this);
    Opereaza_->setObjectName(QStringLiteral("BOpereaza"));
    Inchide_ = new QPushButton(QStringLiteral("&Inchide"), this);
    Inchide_->setObjectName(QStringLiteral("BInchide"));
    buttons->addStretch(1);
    buttons->addWidget(Opereaza_);
    buttons->addWidget(Inchide_);
    body->addLayout(buttons);
    // Every push button made above, the line buttons included, loses auto-default, so Enter
    // follows the routing set after the tab order instead of pressing a focused button.
    for (auto* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }

    // Enter walks the document, the person, then the line; Enter in "SUMA" adds the line
    // and the focus comes back to "Contul" for the next one.
    setTabOrder(TipOperatiune_, DinData_);
    setTabOrder(DinData_, Titular_);
    setTabOrder(Titular_, Cnp_);
    setTabOrder(Cnp_, Fizica_);
    setTabOrder(Fizica_, Juridica_);
    setTabOrder(Juridica_, Adresa_);
    setTabOrder(Adresa_, Platitor_);
    setTabOrder(Platitor_, Contul_);
    setTabOrder(Contul_, Detalii_);
    setTabOrder(Detalii_, Suma_);
    setTabOrder(Suma_, Adauga_);
    setTabOrder(Adauga_, Sterge_);
    setTabOrder(Sterge_, Coduri_);
    setTabOrder(Coduri_, Grid_);
    setTabOrder(Grid_, Opereaza_);
    setTabOrder(Opereaza_, Inchide_);
    setEnterMoves(Contul_);
    setEnterPresses(Suma_, Adauga_);

    // A new kind gives a new series and number, which onOperationKindChanged reads back from
    // operation_.
    connect(TipOperatiune_, &QComboBox::currentIndexChanged, this,
            &WithoutDebitWindow::onOperationKindChanged);
    // Keeps operation_'s date in step with each date the cashier picks.
    connect(DinData_, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { operation_.setDate(fromQDate(d)); });
    // textEdited, unlike textChanged, fires only on typing, so each edit of Titular overwrites
    // Platitor, while a payer typed afterwards is kept until Titular is edited again.
    connect(Titular_, &QLineEdit::textEdited, this, &WithoutDebitWindow::onHolderChanged);
    connect(Adauga_, &QPushButton::clicked, this, &WithoutDebitWindow::onAddClicked);
    connect(Sterge_, &QPushButton::clicked, this, &WithoutDebitWindow::onDeleteClicked);
    connect(Coduri_, &QPushButton::clicked, this,
            &WithoutDebitWindow::onClassificationCodesClicked);
    connect(Opereaza_, &QPushButton::clicked, this, &WithoutDebitWindow::onPostClicked);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);

    // The claim list is loaded first; the kind call then sets operation_'s kind and shows its
    // series and number, and showLines draws the grid and total as operation_ starts.
    fillClaimKinds();
    onOperationKindChanged();
    showLines();
    TipOperatiune_->setFocus(Qt::OtherFocusReason);
}

// Juridica checked marks a legal person; Fizica, checked at start, marks a natural one.
collect::WithoutDebitPerson WithoutDebitWindow::person() const {
    return {ss(Titular_->text()), ss(Cnp_->text()), ss(Adresa_->text()), ss(Platitor_->text()),
            Juridica_->isChecked()};
}

// Only these eight widgets are searched by object name; any other name, the date edit's for one,
// gives nullptr.
QWidget* WithoutDebitWindow::controlOf(const std::string& control) const {
    for (QWidget* w : std::initializer_list<QWidget*>{TipOperatiune_, Contul_, Suma_, Grid_,
                                                      Titular_, Cnp_, Adresa_, Platitor_})
        if (ss(w->objectName()) == control) return w;
    return nullptr;
}

// The typed text survives the reload. If it is not in the new list, findText gives -1, which
// clears the selection, and setEditText puts the text back. A failed load leaves the list empty
// but keeps the text.
void WithoutDebitWindow::fillClaimKinds() {
    const QString typed = Contul_->currentText();
    std::vector<std::string> kinds;
    guarded(this, [&] { kinds = collect::withoutDebitClaimKinds(db_); });
    Contul_->clear();
    for (const auto& k : kinds)
        Contul_->addItem(qs(k));
    Contul_->setCurrentIndex(Contul_->findText(typed));
    Contul_->setEditText(typed);
}

void WithoutDebitWindow::onOperationKindChanged() {
    // When the combo reports -1, index 0 is used, so kKinds is never read out of range.
    const int index = std::max(0, TipOperatiune_->currentIndex());
    guarded(this, [&] { operation_.setKind(kKinds[index]); });
    // The labels are read back even when setKind fails, so they show what operation_ still holds.
    SeriaLabel_->setText(qs(operation_.seriesLabel()));
    Seria_->setText(qs(operation_.series()));
    Numar_->setText(qs(operation_.number()));
}

void WithoutDebitWindow::onHolderChanged(const QString& text) {
    Platitor_->setText(text);
}

void WithoutDebitWindow::showLines() {
    const auto& lines = operation_.lines();
    // setRowCount drops surplus rows or adds missing ones, and each cell is then replaced, so the
    // grid matches operation_ line for line.
    Grid_->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const auto& l = lines[static_cast<std::size_t>(r)];
        Grid_->setItem(r, 0, new QTableWidgetItem(qs(l.GRUPA)));
        Grid_->setItem(r, 1, new QTableWidgetItem(qs(l.DENUM)));
        auto* sum = new QTableWidgetItem(QString::number(l.TOTAL));
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid_->setItem(r, 2, sum);
    }
    Total_->setText(QString::number(operation_.total()));
}

void WithoutDebitWindow::onAddClicked() {
    const bool added = guarded(
        this,
        [&] {
            // The person is read afresh on each add; an empty sum converts to 0.
            operation_.addLine(ss(Contul_->currentText()), ss(Detalii_->text()),
                               Suma_->text().toLongLong(), person());
        },
        [this](const std::string& c) { return controlOf(c); });
    if (!added) return;
    showLines();
    // The last row is selected, and the line fields are emptied for the next line. Setting the
    // index to -1 and clearing the edit text leaves neither a chosen item nor stale text.
    Grid_->setCurrentCell(Grid_->rowCount() - 1, 0);
    Contul_->setCurrentIndex(-1);
    Contul_->clearEditText();
    Detalii_->clear();
    Suma_->clear();
    Contul_->setFocus(Qt::OtherFocusReason);
}

void WithoutDebitWindow::onDeleteClicked() {
    const int row = Grid_->currentRow();
    const bool removed = guarded(
        this, [&] { operation_.removeLinesOfGroup(row < 0 ? 0 : static_cast<std::size_t>(row)); },
        [this](const std::string& c) { return controlOf(c); });
    if (!removed) return;
    showLines();
    // The same row index stays selected, or the last row when fewer remain. For example, deleting
    // at row 2 with 2 rows left selects row 1.
    if (Grid_->rowCount() > 0) Grid_->setCurrentCell(std::min(row, Grid_->rowCount() - 1), 0);
}

void WithoutDebitWindow::onClassificationCodesClicked() {
    // The claim kinds are reloaded after the codes window returns, so kinds changed there show up
    // in Contul.
    openClassificationCodes(db_, counters_.folder(), this);
    fillClaimKinds();
}

void WithoutDebitWindow::onPostClicked() {
    const bool done = guarded(
        this, [&] { committed_ = operation_.commit(person()); },
        [this](const std::string& c) { return controlOf(c); });
    if (done) accept();
}

std::optional<collect::WithoutDebitResult> openWithoutDebit(db::Database& db,
                                                            db::CounterFile& counters,
                                                            const app::CurrentUser& user,
                                                            const QDate& programDate,
                                                            QWidget* parent) {
    // Whether closed by Opereaza or Inchide, the window's committed() value is returned after
    // exec.
    WithoutDebitWindow form(db, counters, user, programDate, parent);
    form.exec();
    return form.committed();
}

void announceWithoutDebit(const collect::WithoutDebitResult& result, const ReceiptPrinter& print,
                          QWidget* parent) {
    // A result to print goes to the print callback with its IDCHIT; an empty callback skips
    // printing without a message. Any other result gets the payment-order-saved notice.
    if (result.print()) {
        if (print) print(result.IDCHIT);
        return;
    }
    MessageDialog::informationMessage(qs(collect::kPaymentOrderTitle),
                                      qs(collect::kPaymentOrderSaved), parent);
}

}  // namespace rarove::gui
