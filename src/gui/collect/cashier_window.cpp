/*
 * Runs the cashier's account screen. The chosen village decides which households fill the name and
 * ROL choosers. The chosen household appears in read-only fields, and its account at the chosen
 * date is computed and shown in three grids where amounts are entered. prepare must run before the
 * dialog is shown, as open does; it loads the villages and the first household. Every chooser and
 * date change goes through runChange, which queues a change raised while another is running
 * instead of nesting it. The account lives in account_ and the grid models only hold a pointer to
 * it, so each recompute detaches them first.
 */
#include "gui/collect/cashier_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/settings.h"
#include "collect/payment_commit.h"
#include "collect/payment_posting.h"
#include "collect/rol_page.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/message_dialog.h"
#include "gui/collect/account_grid.h"
#include "gui/collect/collect_dates.h"
#include "gui/collect/debit_details_window.h"
#include "gui/collect/fee_dialog.h"
#include "gui/collect/posting_confirmation_dialog.h"
#include "gui/collect/receipt_history_window.h"
#include "gui/collect/without_debit_window.h"
#include "gui/widgets/chooser_combo.h"
#include "gui/widgets/rol_page_preview.h"
#include "gui/widgets/vehicle_details_window.h"
#include "register/vehicles.h"

namespace rarove::gui {

using collect::Grid;

namespace {

// A framed label for values the screen shows but the user can neither select nor edit.
QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(60);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// A check box that only displays a flag: it takes no focus and lets clicks pass through, so only
// setChecked in showHousehold changes it.
QCheckBox* shownFlag(const QString& text, QWidget* parent, const char* name) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setFocusPolicy(Qt::NoFocus);
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    return c;
}

// Column widths: the claim's name takes what is left so that every column stays in view;
// the four main taxes are always shown whole.
void layOutColumns(AccountGridView* grid, Grid kind) {
    auto* header = grid->horizontalHeader();
    // Columns start at the default width, 104 for taxes and 88 otherwise. The name column, first
    // for taxes and second for the others, then stretches into the rest.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setDefaultSectionSize(kind == Grid::Taxes ? 104 : 88);
    const int name = kind == Grid::Taxes ? 0 : 1;
    header->setSectionResizeMode(name, QHeaderView::Stretch);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (kind == Grid::Taxes) {
        // The taxes grid is exactly as tall as its header and four rows, plus the frame on both
        // sides and 2 more pixels, so it neither scrolls vertically nor grows.
        const int rows = 4;
        grid->setFixedHeight(header->sizeHint().height() +
                             rows * grid->verticalHeader()->defaultSectionSize() +
                             2 * grid->frameWidth() + 2);
        return;
    }
    grid->setColumnWidth(0, 80);   // "Din data"
    grid->setColumnWidth(2, 56);   // "Nr."
    grid->setColumnWidth(3, 170);  // "Explicatii"
    // The other grids may grow but never show fewer than three rows.
    grid->setMinimumHeight(header->sizeHint().height() +
                           3 * grid->verticalHeader()->defaultSectionSize() +
                           2 * grid->frameWidth());
}

}  // namespace

CashierWindow::CashierWindow(app::AppState& state, app::Settings& settings, db::Database& db,
                             db::CounterFile& counters, QWidget* parent)
    : FormDialog(parent), state_(state), settings_(settings), db_(db), counters_(counters) {
    setObjectName(QStringLiteral("TGospodarieF"));
    setWindowTitle(qs(collect::kAccountCaption));

    auto* root = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    head->addWidget(boldLabel(QStringLiteral("Localitatea"), this), 0, 0);
    SatCombo_ = new QComboBox(this);
    SatCombo_->setObjectName(QStringLiteral("SatCombo"));
    SatCombo_->setMinimumWidth(160);
    head->addWidget(SatCombo_, 1, 0);
    head->addWidget(boldLabel(QStringLiteral("Nume si prenume"), this), 0, 1);
    NumeCombo_ = new ChooserCombo(this);
    NumeCombo_->setObjectName(QStringLiteral("NumeCombo"));
    NumeCombo_->setMinimumWidth(300);
    head->addWidget(NumeCombo_, 1, 1);
    head->addWidget(boldLabel(QStringLiteral("Numar de ROL"), this), 0, 2);
    RolCombo_ = new ChooserCombo(this);
    RolCombo_->setObjectName(QStringLiteral("RolCombo"));
    RolCombo_->setMinimumWidth(90);
    head->addWidget(RolCombo_, 1, 2);
    head->addWidget(boldLabel(QStringLiteral("DATA CALCULARII"), this), 0, 3);
    DataCalc_ = new QDateEdit(this);
    DataCalc_->setObjectName(QStringLiteral("DataCalc"));
    DataCalc_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    head->addWidget(DataCalc_, 1, 3);

    head->addWidget(new QLabel(QStringLiteral("CNP / CUI"), this), 2, 0);
    Cnp_ = valueLabel(this, "CNP");
    head->addWidget(Cnp_, 3, 0);
    head->addWidget(new QLabel(QStringLiteral("Adresa"), this), 2, 1);
    Adresa_ = valueLabel(this, "ADRESA");
    head->addWidget(Adresa_, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("Tip Pers."), this), 2, 2);
    Tip_ = valueLabel(this, "TIP");
    head->addWidget(Tip_, 3, 2);
    FaraMajorariLabel_ = new QLabel(QStringLiteral("Fara majorari"), this);
    head->addWidget(FaraMajorariLabel_, 2, 3);
    FaraMajorari_ = valueLabel(this, "NOTAX");
    head->addWidget(FaraMajorari_, 3, 3);
    head->addWidget(new QLabel(QStringLiteral("Observatii"), this), 4, 0);
    Obs_ = valueLabel(this, "OBS");
    head->addWidget(Obs_, 5, 0, 1, 2);

    auto* exempt = new QHBoxLayout;
    exempt->addWidget(new QLabel(QStringLiteral("Scutiri"), this));
    ScClad_ = shownFlag(QStringLiteral("Cladiri"), this, "SCCLAD");
    ScCc_ = shownFlag(QStringLiteral("Curti-Con."), this, "SCCC");
    ScAuto_ = shownFlag(QStringLiteral("Auto"), this, "SCAUTO");
    ScTi_ = shownFlag(QStringLiteral("Teren intrav."), this, "SCTI");
    for (auto* c : {ScClad_, ScCc_, ScAuto_, ScTi_})
        exempt->addWidget(c);
    exempt->addWidget(new QLabel(QStringLiteral("Teren extrav."), this));
    ScTe_ = valueLabel(this, "SCTE");
    ScTe_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    exempt->addWidget(ScTe_);
    exempt->addWidget(new QLabel(QStringLiteral("lei."), this));
    exempt->addStretch(1);
    head->addLayout(exempt, 5, 2, 1, 2);
    root->addLayout(head);

    // These are three parallel arrays: entry i builds the caption, model and view of kinds[i].
    // grid() finds a view by casting the kind to an int, so kinds here must follow the order of
    // those values.
    const char* captions[] = {" IMPOZITE", " TAXE / AMENZI", " DEBITE IN TIMPUL ANULUI"};
    const char* names[] = {"GridImpozite", "GridTaxe", "GridDebite"};
    const Grid kinds[] = {Grid::Taxes, Grid::Fees, Grid::Debits};
    for (int i = 0; i < 3; ++i) {
        auto* caption = boldLabel(QLatin1String(captions[i]), this);
        caption->setObjectName(QLatin1String(names[i]) + QStringLiteral("Caption"));
        root->addWidget(caption);
        models_[i] = new AccountGridModel(kinds[i], this);
        grids_[i] = new AccountGridView(models_[i], this);
        grids_[i]->setObjectName(QLatin1String(names[i]));
        layOutColumns(grids_[i], kinds[i]);
        caption->setBuddy(grids_[i]);
        // The taxes grid keeps its fixed height with stretch 0; the other two share the leftover
        // space evenly.
        root->addWidget(grids_[i], i == 0 ? 0 : 1);
        // Each amount typed into any grid updates the totals line at once.
        connect(models_[i], &AccountGridModel::enteredChanged, this, &CashierWindow::showTotals);
    }

    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(boldLabel(qs(collect::kTotalDueLabel), this));
    TotalDatorie_ = valueLabel(this, "TotalDatorie");
    TotalDatorie_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TotalDatorie_->setMinimumWidth(100);
    totals->addWidget(TotalDatorie_);
    totals->addSpacing(24);
    totals->addWidget(boldLabel(qs(collect::kTotalEnteredLabel), this));
    ValoareaIncasata_ = valueLabel(this, "ValoareaIncasata");
    ValoareaIncasata_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ValoareaIncasata_->setMinimumWidth(100);
    totals->addWidget(ValoareaIncasata_);
    root->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    Opereaza_ = new QPushButton(QStringLiteral("&OPEREAZA"), this);
    Opereaza_->setObjectName(QStringLiteral("BOpereaza"));
    buttons->addWidget(Opereaza_);
    PaginaRol_ = new QPushButton(QStringLiteral("Pagina de &ROL"), this);
    PaginaRol_->setObjectName(QStringLiteral("BRol"));
    buttons->addWidget(PaginaRol_);
    Istoric_ = new QPushButton(QStringLiteral("&Istoric chitante"), this);
    Istoric_->setObjectName(QStringLiteral("BIstoric"));
    buttons->addWidget(Istoric_);
    IstoricFaraDebit_ = new QPushButton(QStringLiteral("Istoric chitante fara debit"), this);
    IstoricFaraDebit_->setObjectName(QStringLiteral("BIstoricFaraDebit"));
    buttons->addWidget(IstoricFaraDebit_);
    FaraDebit_ = new QPushButton(QStringLiteral("FARA DEBIT"), this);
    FaraDebit_->setObjectName(QStringLiteral("BFaraDebit"));
    FaraDebit_->setToolTip(QStringLiteral("Incasari / Plati de la persoane din afara comunei."));
    buttons->addWidget(FaraDebit_);
    DetaliiDebite_ = new QPushButton(QStringLiteral("&Detalii debite"), this);
    DetaliiDebite_->setObjectName(QStringLiteral("BDetaliiDebite"));
    buttons->addWidget(DetaliiDebite_);
    DetaliiAuto_ = new QPushButton(QStringLiteral("Detalii auto"), this);
    DetaliiAuto_->setObjectName(QStringLiteral("BDetaliiAuto"));
    buttons->addWidget(DetaliiAuto_);
    Amenda_ = new QPushButton(QStringLiteral("Adauga &Amenda/Taxa apa"), this);
    Amenda_->setObjectName(QStringLiteral("BAmenda"));
    buttons->addWidget(Amenda_);
    buttons->addStretch(1);
    Inchide_ = new QPushButton(QStringLiteral("Inchide"), this);
    Inchide_->setObjectName(QStringLiteral("BInchide"));
    buttons->addWidget(Inchide_);
    root->addLayout(buttons);

    // In a dialog, push buttons are auto-default and Enter would press one. Turning this off keeps
    // Enter from posting or closing while amounts are being typed.
    for (auto* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // Each chooser and the date go through runChange, so a change set off while a handler is still
    // running is carried out after it finishes.
    connect(SatCombo_, &QComboBox::currentIndexChanged, this,
            [this] { runChange([this] { onVillageChanged(); }); });
    connect(NumeCombo_, &QComboBox::currentIndexChanged, this,
            [this] { runChange([this] { onNameChanged(); }); });
    connect(RolCombo_, &QComboBox::currentIndexChanged, this,
            [this] { runChange([this] { onRolChanged(); }); });
    connect(DataCalc_, &QDateEdit::dateChanged, this,
            [this] { runChange([this] { onDateChanged(); }); });
    connect(Opereaza_, &QPushButton::clicked, this, &CashierWindow::onPostClicked);
    connect(Istoric_, &QPushButton::clicked, this, &CashierWindow::onHistoryClicked);
    connect(PaginaRol_, &QPushButton::clicked, this, &CashierWindow::onRolPageClicked);
    connect(IstoricFaraDebit_, &QPushButton::clicked, this,
            &CashierWindow::onHistoryWithoutDebitClicked);
    connect(DetaliiAuto_, &QPushButton::clicked, this, &CashierWindow::onVehicleDetailsClicked);
    connect(FaraDebit_, &QPushButton::clicked, this, &CashierWindow::onWithoutDebitClicked);
    connect(DetaliiDebite_, &QPushButton::clicked, this, &CashierWindow::onDebitDetailsClicked);
    connect(Amenda_, &QPushButton::clicked, this, &CashierWindow::onAddFeeClicked);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);

    // Never narrower than what the buttons and the exemption marks need, so that no caption
    // is cut; the grids take whatever is more.
    setMinimumSize(root->minimumSize().expandedTo(QSize(980, 640)));
    resize(minimumSize().expandedTo(QSize(1100, 700)));
}

CashierWindow::~CashierWindow() = default;

// Looks a view up by the integer value of the kind; the constructor's arrays must be in that
// order.
AccountGridView* CashierWindow::grid(Grid grid) const {
    return grids_[static_cast<int>(grid)];
}

// The rules are read from the settings again, so each opening sees the current settings. The date
// and villages are then filled and the first household is loaded.
void CashierWindow::prepare() {
    rules_ = collect::AccountRules::from(settings_);
    FaraMajorariLabel_->setVisible(rules_.FARAMAJORARI);
    FaraMajorari_->setVisible(rules_.FARAMAJORARI);
    changing_ = true;  // the handlers wait for the screen to be loaded
    {
        // The date is set with its signals blocked, so no recompute runs before a household is
        // loaded. The earliest date allowed is 1 January of the rules' year.
        const QSignalBlocker block(DataCalc_);
        DataCalc_->setMinimumDate(QDate(static_cast<int>(rules_.year), 1, 1));
        DataCalc_->setDate(QDate::currentDate());
    }
    {
        // The village list is rebuilt silently; with no villages, nothing is selected.
        const QSignalBlocker block(SatCombo_);
        SatCombo_->clear();
        for (const auto& v : state_.villages)
            SatCombo_->addItem(qs(v));
        SatCombo_->setCurrentIndex(SatCombo_->count() > 0 ? 0 : -1);
    }
    // Anything queued while filling is dropped, because onVillageChanged below loads the
    // households of the selected village anyway.
    pendingChange_ = nullptr;
    changing_ = false;
    runChange([this] { onVillageChanged(); });
    SatCombo_->setFocus(Qt::OtherFocusReason);
}

void CashierWindow::open() {
    prepare();
    exec();
}

// A call made during a running handler only stores its handler, overwriting any stored earlier, so
// of several changes raised by one handler only the last runs. Otherwise the handlers run one
// after another, each wrapped in guarded, until none is left queued. For example, a date change
// raised while onNameChanged runs is carried out right after it.
void CashierWindow::runChange(const std::function<void()>& handler) {
    if (changing_) {
        pendingChange_ = handler;
        return;
    }
    changing_ = true;
    auto run = handler;
    while (run) {
        pendingChange_ = nullptr;
        guarded(this, run);
        run = std::move(pendingChange_);
    }
    changing_ = false;
}

void CashierWindow::onVillageChanged() {
    reg::HouseholdRegister reg(db_, counters_, settings_, state_.villages);
    // With no village selected, the list is empty rather than every household.
    inVillage_ = SatCombo_->currentIndex() >= 0
                     ? reg.list(reg::HouseholdFilter{ss(SatCombo_->currentText()), {}})
                     : std::vector<reg::Household>{};
    {
        // Both choosers are refilled with their signals blocked. The first household is then shown
        // directly, not through their change signals.
        const QSignalBlocker b1(NumeCombo_);
        const QSignalBlocker b2(RolCombo_);
        QStringList names, rolls;
        // Both lists follow inVillage_ entry by entry. onNameChanged and onRolChanged treat an
        // index in either chooser as an index into inVillage_ and copy it to the other chooser.
        for (const auto& h : inVillage_) {
            names << qs(h.name + "  rol: " + h.rol);
            rolls << qs(h.rol);
        }
        const int first = inVillage_.empty() ? -1 : 0;
        NumeCombo_->setEntries(names, first);
        RolCombo_->setEntries(rolls, first, &ChooserCombo::numericLess);
    }
    showHousehold(inVillage_.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

void CashierWindow::onNameChanged() {
    const int i = NumeCombo_->currentIndex();
    {
        // The ROL chooser moves to the same entry without signals, so onRolChanged is not run in
        // turn.
        const QSignalBlocker block(RolCombo_);
        RolCombo_->setCurrentIndex(i);
    }
    showHousehold(i >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(i)) : std::nullopt);
}

void CashierWindow::onRolChanged() {
    const int i = RolCombo_->currentIndex();
    {
        // The name chooser moves without signals, so onNameChanged is not run in turn.
        const QSignalBlocker block(NumeCombo_);
        NumeCombo_->setCurrentIndex(i);
    }
    showHousehold(i >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(i)) : std::nullopt);
}

void CashierWindow::onDateChanged() {
    recalculate();
}

void CashierWindow::showHousehold(std::optional<std::size_t> index) {
    // An index past the end of inVillage_ clears the household, just as nullopt does.
    if (index && *index < inVillage_.size())
        household_ = inVillage_[*index];
    else
        household_.reset();
    // Without a household, a default Household fills the fields. The extravilan amount and the
    // no-increase mark are left empty then, rather than shown as a number or NU.
    const reg::Household h = household_.value_or(reg::Household{});
    Cnp_->setText(qs(h.cnp));
    Tip_->setText(qs(h.type));
    Adresa_->setText(qs(h.address));
    Obs_->setText(qs(h.remarks));
    ScClad_->setChecked(h.exemptBuildings);
    ScCc_->setChecked(h.exemptYard);
    ScAuto_->setChecked(h.exemptVehicles);
    ScTi_->setChecked(h.exemptIntravilan);
    ScTe_->setText(household_ ? QString::number(h.exemptExtravilan) : QString());
    FaraMajorari_->setText(
        household_ ? (h.noIncreases ? QStringLiteral("DA") : QStringLiteral("NU")) : QString());
    recalculate();
}

void CashierWindow::recalculate() {
    // The models hold a pointer into account_, so they are detached before it is reset; otherwise
    // they would point at a destroyed account.
    for (auto* m : models_)
        m->setAccount(nullptr);
    account_.reset();
    if (household_)
        account_.emplace(collect::HouseholdAccount::compute(db_, *household_,
                                                            fromQDate(DataCalc_->date()), rules_));
    for (int i = 0; i < 3; ++i) {
        models_[i]->setAccount(account_ ? &*account_ : nullptr);
        // A grid with no rows is disabled, so it takes neither focus nor input.
        grids_[i]->setEnabled(models_[i]->rows() > 0);
    }
    showTotals();
}

void CashierWindow::showTotals() {
    // With no account the due total is blank, while the entered total shows 0.
    TotalDatorie_->setText(account_ ? QString::number(account_->totalDue()) : QString());
    ValoareaIncasata_->setText(QString::number(account_ ? account_->totalEntered() : 0));
}

void CashierWindow::onPostClicked() {
    if (!account_) {
        complain(QStringLiteral("Alegeti mai intai un contribuabil!"), NumeCombo_);
        return;
    }
    // An amount still in its editor counts.
    for (auto* g : grids_)
        g->finishEntry();

    std::optional<collect::Posting> posting;
    // If postPayment fails, guarded returns false and nothing further happens; otherwise posting
    // holds the result.
    if (!guarded(this, [&] {
            posting = collect::postPayment(db_, counters_, *account_, state_.user.name);
        }))
        return;
    // A posting with nothing in it is refused with its message, and no confirmation is shown.
    if (const auto refusal = collect::emptyPostingRefusal(*posting)) {
        showRefusal(*refusal, nullptr, this);
        return;
    }
    PostingConfirmationDialog confirm(db_, counters_, state_.dataFolder, *account_, *posting,
                                      state_.user, this);
    confirm.exec();
    // A committed document has changed the balances, so the account is computed afresh. When the
    // result asks for printing and a printer callback is set, the new document's id is passed to
    // it.
    if (const auto& done = confirm.committed()) {
        const auto result = *done;
        recalculate();
        if (result.print() && printReceipt_) printReceipt_(result.IDCHIT);
    } else if (confirm.staleAccount()) {
        recalculate();
    }
}

void CashierWindow::onHistoryClicked() {
    if (!household_) {
        complain(QStringLiteral("Alegeti mai intai un ROL!"), Istoric_);
        return;
    }
    // The history is limited to this household and titled with the name chooser's text, which
    // includes the ROL.
    showHistory(collect::HistoryScope::ofHousehold(household_->id),
                NumeCombo_->currentText() + QStringLiteral(" - Istoric chitante."));
}

void CashierWindow::onRolPageClicked() {
    if (!household_) {
        MessageDialog::errorMessage(QString::fromLatin1(kRolPageTitle),
                                    QStringLiteral("Alegeti mai intai un contribuabil!"), this);
        return;
    }
    std::optional<collect::RolPage> page;
    // A failure leaves page empty, and nothing is previewed.
    guarded(this, [&] { page = collect::rolPage(db_, *household_); });
    if (page) previewRolPage(*page, this);
}

void CashierWindow::onHistoryWithoutDebitClicked() {
    showHistory(collect::HistoryScope::withoutDebit(),
                QStringLiteral("FARA DEBIT - Istoric chitante."));
}

void CashierWindow::showHistory(const collect::HistoryScope& scope, const QString& title) {
    bool cancelled = false;
    guarded(this, [&] {
        cancelled = openReceiptHistory(db_, state_.user, scope, printReceipt_, this, title);
    });
    // A cancellation restored balances: what is on the screen is out of date.
    if (cancelled) recalculate();
}

void CashierWindow::onVehicleDetailsClicked() {
    if (!household_) {
        complain(QStringLiteral("Alegeti mai intai un titular!"), DetaliiAuto_);
        return;
    }
    guarded(this, [&] {
        const auto details = reg::VehicleDetails(db_, counters_).list(household_->id);
        VehicleDetailsWindow viewer(this);
        viewer.showDetails(details);
    });
}

void CashierWindow::onWithoutDebitClicked() {
    // A document for someone without an account: no balance of the household moves.
    std::optional<collect::WithoutDebitResult> result;
    guarded(this, [&] {
        // A result exists only when a document was made; it is then announced with printReceipt_
        // for printing.
        result = openWithoutDebit(db_, counters_, state_.user, QDate::currentDate(), this);
    });
    if (result) announceWithoutDebit(*result, printReceipt_, this);
}

void CashierWindow::onDebitDetailsClicked() {
    if (!household_) {
        complain(QStringLiteral("Alegeti mai intai un titular!"), DetaliiDebite_);
        return;
    }
    guarded(this, [&] {
        // The details use the working-year constant, not the year of the chosen date.
        showDebitDetails(db_, qs(household_->name) + QStringLiteral(" - detalii debite"),
                         household_->id, app::kWorkingYear, this);
    });
}

void CashierWindow::onAddFeeClicked() {
    if (!household_) {
        complain(QStringLiteral("Alegeti mai intai un titular!"), Amenda_);
        return;
    }
    bool added = false;
    guarded(this, [&] { added = addFeeFromAccount(db_, counters_, *household_, this); });
    // The new row belongs in " TAXE / AMENZI"; amounts typed so far are computed afresh.
    if (added) recalculate();
}

// This runs on every way of closing. Open grid editors are discarded rather than committed, and
// the models are detached before the account is dropped. The next opening rebuilds everything in
// prepare.
void CashierWindow::done(int result) {
    for (auto* g : grids_)
        g->cancelEntry();
    for (auto* m : models_)
        m->setAccount(nullptr);
    account_.reset();
    FormDialog::done(result);
}

}  // namespace rarove::gui
