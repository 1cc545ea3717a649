/*
 * Runs the cash register window: a day and operator chooser, a grid of the day's operations with
 * their totals, and buttons for editing operations, printing lists and centralizer reports. load()
 * builds a cash::CashRegister from the database, counters and the run's shared choice, fills the
 * chooser without reacting to it, and shows the view. done() drops the register again, so each
 * open reads everything afresh. Each action first checks register_, runs its work under
 * guardedHere() so refusals point at the right control, and then calls showView(). showView()
 * copies the register's current view into CashRowsModel and the total labels and places the
 * cursor. The entry and period dialogs are built once and reused.
 */
#include "gui/cash/cash_register_window.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_state.h"
#include "app/file_opener.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/cash/cash_entry_dialog.h"
#include "gui/cash/period_dialog.h"
#include "gui/cash/report_runner.h"
#include "gui/collect/collect_dates.h"
#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

namespace {

// Where no opener is installed nothing opens: the file is written all the same.
class NoOpener : public app::FileOpener {
public:
    // Opens nothing. It stands in when app::fileOpener() returns none, so the report file is still
    // written.
    void open(const std::filesystem::path&) override {}
};

}  // namespace

// The grid's rows: "Document justificativ", "Platit", "Incasat", "Operator".
class CashRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model is fully reset because each view replaces every row. The model keeps its own copy
    // of the rows.
    void setRows(std::vector<cash::CashRow> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<cash::CashRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: a valid parent index has no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 4;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const auto& row = rows_[static_cast<std::size_t>(index.row())];
        // Columns 1 and 2 (paid, received) are numbers aligned right; the document and operator
        // columns are aligned left.
        const bool amount = index.column() == 1 || index.column() == 2;
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
                case 0:
                    return qs(row.DOCJUS);
                case 1:
                    return QString::number(row.PLATIT);
                case 2:
                    return QString::number(row.INCASAT);
                default:
                    // Column 3, and any column past it, shows the operator name.
                    return qs(row.INCANUME);
            }
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                Qt::Alignment((amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const titles[] = {"Document justificativ", "Platit", "Incasat",
                                             "Operator"};
        // Sections outside 0..3 have no title.
        return section >= 0 && section < 4 ? QString::fromLatin1(titles[section]) : QVariant();
    }

private:
    std::vector<cash::CashRow> rows_;
};

CashRegisterWindow::CashRegisterWindow(app::AppState& state, app::Settings& settings,
                                       db::Database& db, db::CounterFile& counters,
                                       cash::RegisterChoice& choice, QWidget* parent)
    : QDialog(parent),
      state_(state),
      settings_(settings),
      db_(db),
      counters_(counters),
      choice_(choice),
      startDay_(choice.day) {
    setObjectName(QStringLiteral("TFRegCasa"));
    setWindowTitle(qs(cash::kRegisterCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(cash::kRegisterTitle), this));

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(12, 12, 12, 12);
    middle->setSpacing(12);
    root->addLayout(middle, 1);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    middle->addLayout(left, 1);

    auto* choose = new QHBoxLayout;
    choose->setSpacing(8);
    DinData_ = new QDateEdit(this);
    DinData_->setObjectName(qs(cash::RegisterControl::Date));
    DinData_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DinData_->setCalendarPopup(true);
    Operator_ = new QComboBox(this);
    Operator_->setObjectName(qs(cash::RegisterControl::Operator));
    Operator_->setMinimumWidth(Operator_->fontMetrics().horizontalAdvance(QString(24, 'W')));
    choose->addWidget(boldLabel(QStringLiteral("Din data"), this));
    choose->addWidget(DinData_);
    choose->addSpacing(16);
    choose->addWidget(boldLabel(QStringLiteral("Operator"), this));
    choose->addWidget(Operator_);
    choose->addStretch(1);
    left->addLayout(choose);

    SoldPrecedent_ = boldLabel(QString(), this);
    SoldPrecedent_->setObjectName(QStringLiteral("SoldPrecedent"));
    SoldPrecedent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->addWidget(SoldPrecedent_);

    model_ = new CashRowsModel(this);
    Grid_ = new QTableView(this);
    Grid_->setObjectName(QStringLiteral("Grid"));
    Grid_->setModel(model_);
    Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_->setAlternatingRowColors(true);
    Grid_->setWordWrap(false);
    Grid_->verticalHeader()->hide();
    Grid_->verticalHeader()->setDefaultSectionSize(Grid_->fontMetrics().height() + 8);
    QHeaderView* header = Grid_->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // The two amount columns have a fixed width of ten digits, and the document column takes the
    // remaining width.
    const int amountWidth = Grid_->fontMetrics().horizontalAdvance(QStringLiteral("9999999999"));
    for (int c = 1; c <= 2; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, amountWidth);
    }
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    // The operator column is fixed at fourteen 'W' widths. The last section is not stretched, so
    // the document column keeps the spare room.
    header->resizeSection(3, Grid_->fontMetrics().horizontalAdvance(QString(14, 'W')));
    header->setStretchLastSection(false);
    // The event filter turns Enter and Delete in the grid into add and delete.
    Grid_->installEventFilter(this);
    left->addWidget(Grid_, 1);

    auto* totals = new QHBoxLayout;
    TotalIncasat_ = boldLabel(QString(), this);
    TotalIncasat_->setObjectName(QStringLiteral("TotalIncasat"));
    TotalPlatit_ = boldLabel(QString(), this);
    TotalPlatit_->setObjectName(QStringLiteral("TotalPlatit"));
    totals->addStretch(1);
    totals->addWidget(TotalIncasat_);
    totals->addSpacing(24);
    totals->addWidget(TotalPlatit_);
    left->addLayout(totals);
    DeReportat_ = boldLabel(QString(), this);
    DeReportat_->setObjectName(QStringLiteral("DeReportat"));
    DeReportat_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->addWidget(DeReportat_);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    middle->addLayout(right);
    const int width = 210;
    Adauga_ = formButton(QStringLiteral("Adauga incasare/plata"), "Adauga", this, width);
    Modifica_ = formButton(QStringLiteral("Modifica incasare/plata"), "Modifica", this, width);
    Sterge_ = formButton(QStringLiteral("Sterge incasare/plata"), "Sterge", this, width);
    ListaPlati_ = formButton(QStringLiteral("Lista plati"), "ListaPlati", this, width);
    for (QPushButton* b : {Adauga_, Modifica_, Sterge_, ListaPlati_})
        right->addWidget(b);
    right->addSpacing(6);
    Centralizatoare_ = new QGroupBox(QStringLiteral("  Centralizatoare  "), this);
    Centralizatoare_->setObjectName(QStringLiteral("Centralizatoare"));
    auto* group = new QVBoxLayout(Centralizatoare_);
    group->setSpacing(4);
    static const std::pair<cash::Centralizer, const char*> reports[] = {
        {cash::Centralizer::ByGroup, "CentrDenumire"},
        {cash::Centralizer::ByCode, "CentrNumar"},
        {cash::Centralizer::ReceiptList, "CentrIncasator"},
        {cash::Centralizer::CashierTotals, "CentrIncasatori"},
        {cash::Centralizer::CodeTotals, "CentrTotaluri"},
    };
    for (const auto& [report, name] : reports) {
        QPushButton* b = formButton(qs(cash::centralizerInfo(report).caption), name,
                                    Centralizatoare_, width - 20);
        connect(b, &QPushButton::clicked, this, [this, r = report] { onCentralizerClicked(r); });
        group->addWidget(b);
    }
    right->addWidget(Centralizatoare_);
    right->addSpacing(6);
    Listeaza_ = formButton(QStringLiteral("Listeaza Registru de casa"), "Listeaza", this, width);
    right->addWidget(Listeaza_);
    right->addStretch(1);
    Inchide_ = formButton(QStringLiteral("Inchide"), "Inchide", this, width);
    right->addWidget(Inchide_);

    // Both dialogs are created once as children of the window and reused for every add, modify and
    // report.
    AddOper_ = new CashEntryDialog(this);
    AlegePerioada_ = new PeriodDialog(this);
    resize(900, 560);

    connect(DinData_, &QDateEdit::dateChanged, this, &CashRegisterWindow::onDayChanged);
    // currentIndexChanged also fires while load() refills the box; filling_ keeps those signals
    // from reaching the register.
    connect(Operator_, &QComboBox::currentIndexChanged, this,
            &CashRegisterWindow::onOperatorChanged);
    connect(Adauga_, &QPushButton::clicked, this, &CashRegisterWindow::onAddClicked);
    connect(Modifica_, &QPushButton::clicked, this, &CashRegisterWindow::onModifyClicked);
    connect(Sterge_, &QPushButton::clicked, this, &CashRegisterWindow::onDeleteClicked);
    connect(ListaPlati_, &QPushButton::clicked, this, &CashRegisterWindow::onPaymentsListClicked);
    connect(Listeaza_, &QPushButton::clicked, this, &CashRegisterWindow::onPrintClicked);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid_, &QAbstractItemView::doubleClicked, this, &CashRegisterWindow::onModifyClicked);
}

CashRegisterWindow::~CashRegisterWindow() = default;

// Any name not listed, including the grid's own, maps to the grid.
QWidget* CashRegisterWindow::control(const std::string& name) {
    if (name == cash::RegisterControl::Operator) return Operator_;
    if (name == cash::RegisterControl::Add) return Adauga_;
    if (name == cash::RegisterControl::Modify) return Modifica_;
    if (name == cash::RegisterControl::Delete) return Sterge_;
    if (name == cash::RegisterControl::Date) return DinData_;
    return Grid_;
}

// Used for work done while the window is showing, so a refusal is told over this window at the
// control it names.
bool CashRegisterWindow::guardedHere(const std::function<void()>& work) {
    return guarded(this, work, [this](const std::string& name) { return control(name); });
}

bool CashRegisterWindow::load() {
    // The register is reset first so that a failed open leaves none, and each action then stops at
    // its !register_ check. viewCount_ counts the showView() calls since this load.
    register_.reset();
    model_->setRows({});
    viewCount_ = 0;
    const bool opened = guarded(parentWidget(), [&] {
        // A progress window over the parent tracks the register's opening, and the percent
        // callback moves its bar.
        ProgressScope scope(parentWidget(), qs(cash::kOpeningProgress), 100);
        register_ = std::make_unique<cash::CashRegister>(
            db_, counters_, state_.user, choice_,
            [&](int percent) { scope.progressWindow().setPosition(percent); });
    });
    if (!opened) return false;
    // The controls are filled without a view per change; one view follows.
    filling_ = true;
    Operator_->clear();
    for (const auto& name : register_->operators())
        Operator_->addItem(qs(name));
    const std::string& chosen = register_->operatorName();
    // An empty chosen name selects the first operator. So does a name that is not in the list:
    // findText() returns -1 and max(0, -1) gives 0.
    Operator_->setCurrentIndex(chosen.empty() ? 0 : std::max(0, Operator_->findText(qs(chosen))));
    // When the register locks the operator, the box is disabled so the operator cannot be changed
    // here.
    Operator_->setEnabled(!register_->operatorLocked());
    DinData_->setDate(toQDate(register_->day()));
    filling_ = false;
    showView();
    Grid_->setFocus(Qt::OtherFocusReason);
    return true;
}

void CashRegisterWindow::open() {
    // If the register cannot be opened, the window does not open.
    if (!load()) return;
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
}

bool CashRegisterWindow::openModeless() {
    if (!load()) return false;
    show();
    return true;
}

// Releasing the register on every close makes the next open() build a fresh one. The model is
// emptied first so it holds no rows from a released register.
void CashRegisterWindow::done(int result) {
    model_->setRows({});
    register_.reset();
    QDialog::done(result);
}

void CashRegisterWindow::showView(std::optional<cash::CashRow> landOn) {
    if (!register_) return;
    ++viewCount_;
    const cash::DayView& view = register_->view();
    // The row before the refill is remembered; with no current row, -1 is clamped to 0.
    const int previousRow = std::max(0, Grid_->currentIndex().row());
    model_->setRows(view.rows);
    SoldPrecedent_->setText(qs(cash::previousBalanceLine(view)));
    TotalIncasat_->setText(qs(cash::receivedLine(view)));
    TotalPlatit_->setText(qs(cash::paidLine(view)));
    DeReportat_->setText(qs(cash::carriedForwardLine(view)));
    const int count = model_->rowCount();
    // With no rows the labels are still updated, but no cursor is set.
    if (count == 0) return;
    // The cursor stays on the same row number, clamped to the last row. For example, if the cursor
    // was on row 7 and the new view has 5 rows, it lands on row 4.
    int row = std::min(previousRow, count - 1);
    // A stored row is looked up again by record number and IDRC. If it is not in the view, the
    // clamped row stays.
    if (landOn) {
        const auto& rows = model_->rows();
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const cash::CashRow& r) {
            return r.record == landOn->record && r.IDRC == landOn->IDRC;
        });
        if (it != rows.end()) row = static_cast<int>(it - rows.begin());
    }
    Grid_->setCurrentIndex(model_->index(row, 0));
}

std::optional<cash::CashRow> CashRegisterWindow::selectedRow() const {
    const int row = Grid_->currentIndex().row();
    // No current row gives an empty optional, and the check calls below receive null for it.
    if (row < 0 || row >= model_->rowCount()) return std::nullopt;
    return model_->rows()[static_cast<std::size_t>(row)];
}

void CashRegisterWindow::onDayChanged() {
    if (filling_ || !register_) return;
    guardedHere([&] { register_->setDay(fromQDate(DinData_->date())); });
    // The view is redrawn whether or not setDay() was refused, so the grid shows whatever day the
    // register now holds.
    showView();
}

void CashRegisterWindow::onOperatorChanged() {
    // An index of -1 means the box is empty, and nothing is chosen.
    if (filling_ || !register_ || Operator_->currentIndex() < 0) return;
    guardedHere([&] { register_->setOperator(ss(Operator_->currentText())); });
    showView();
}

void CashRegisterWindow::onAddClicked() {
    if (!register_) return;
    std::optional<cash::CashRow> stored;
    const bool done =
        AddOper_->run(qs(cash::kAddOperationTitle), cash::CashRegister::addDefaults(startDay_),
                      register_->documentSuggestions(),
                      [&](const cash::CashEntry& e) { stored = register_->add(e); });
    // After a stored addition the cursor lands on the new row. Cancelling leaves the grid as it
    // was.
    if (done) showView(stored);
    Grid_->setFocus(Qt::OtherFocusReason);
}

void CashRegisterWindow::onModifyClicked() {
    if (!register_) return;
    const auto row = selectedRow();
    // checkModify() receives null when no row is selected. *row is dereferenced below only after
    // this check has passed.
    if (!guardedHere([&] { register_->checkModify(row ? &*row : nullptr); })) return;
    std::optional<cash::CashRow> stored;
    bool refreshed = false;
    const bool done =
        AddOper_->run(qs(cash::kModifyOperationTitle), register_->modifyDefaults(*row),
                      register_->documentSuggestions(), [&](const cash::CashEntry& e) {
                          try {
                              stored = register_->modify(*row, e);
                          } catch (const app::Refusal& r) {
                              // Other kinds of refusal are thrown on, so the entry dialog tells
                              // them and stays open. Catching an Error lets the store return
                              // normally, so the dialog accepts and closes; stored stays empty,
                              // and showView() falls back to the clamped row.
                              if (r.kind() != app::RefusalKind::Error) throw;
                              // The row was deleted on another workstation and the register read
                              // again: said once, and the dialog closes on the fresh register.
                              MessageDialog::errorMessage(qs(r.title()), qs(r.what()), AddOper_);
                              refreshed = true;
                          }
                      });
    if (done || refreshed) showView(stored);
    Grid_->setFocus(Qt::OtherFocusReason);
}

void CashRegisterWindow::onDeleteClicked() {
    if (!register_) return;
    const auto row = selectedRow();
    // The confirmation question is asked only after checkDelete() has passed, and only then is
    // *row dereferenced.
    if (!guardedHere([&] { register_->checkDelete(row ? &*row : nullptr); })) return;
    if (!MessageDialog::confirmationQuestion(qs(cash::kDeleteOperationTitle),
                                             qs(cash::CashRegister::deleteQuestion(*row)), this))
        return;
    // The view is redrawn even if the removal was refused.
    guardedHere([&] { register_->remove(*row); });
    showView();
    Grid_->setFocus(Qt::OtherFocusReason);
}

void CashRegisterWindow::onPaymentsListClicked() {
    if (!register_) return;
    // The period is offered from startDay_. Cancelling ends the command without a list.
    if (!AlegePerioada_->run(startDay_)) return;
    guardedHere([&] {
        const auto list = cash::paymentsList(db_, register_->user(), AlegePerioada_->from(),
                                             AlegePerioada_->to());
        // NoOpener lives only inside the lambda, which is as long as the print call uses it.
        NoOpener none;
        const auto opener = app::fileOpener();
        cash::printPaymentsList(list, state_.dataFolder, state_.outputFolder,
                                opener ? *opener : static_cast<app::FileOpener&>(none));
    });
}

void CashRegisterWindow::onCentralizerClicked(cash::Centralizer report) {
    if (!register_) return;
    const auto& info = cash::centralizerInfo(report);
    // "Conturi - Incasatori total" offers the register's day; the others the day the
    // program started.
    const cash::Date day =
        report == cash::Centralizer::CashierTotals ? register_->day() : startDay_;
    // The transfers box is offered only for reports whose info allows it.
    if (!AlegePerioada_->run(day, info.takesTransfers)) return;
    cash::CentralizerRequest request;
    request.report = report;
    request.from = AlegePerioada_->from();
    request.to = AlegePerioada_->to();
    request.transfers = AlegePerioada_->includeTransfers();
    // The report covers the operator chosen in the register at the moment of the click.
    request.operatorName = register_->operatorName();
    makeCentralizer(this, state_, settings_, db_, request);
}

void CashRegisterWindow::onPrintClicked() {
    if (!register_) return;
    guardedHere([&] {
        NoOpener none;
        const auto opener = app::fileOpener();
        register_->print(settings_, state_.outputFolder,
                         opener ? *opener : static_cast<app::FileOpener&>(none));
    });
}

bool CashRegisterWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only keys with no modifier, apart from the keypad one, are taken. Shift+Enter, for
        // example, reaches the grid as usual. Enter adds an operation, while a double click
        // modifies one.
        if (!(key->modifiers() & ~Qt::KeypadModifier)) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                onAddClicked();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                onDeleteClicked();
                return true;
            }
        }
    }
    // All other events take the base class's normal path.
    return QDialog::eventFilter(watched, event);
}

}  // namespace rarove::gui
