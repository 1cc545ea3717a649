/*
 * Runs a modal household register: a search row (village, head-of-household name, ROL number)
 * filters and positions a grid of households, and panels show the selected household's
 * identification and exemption data. A navigator list on the left switches a stacked widget
 * between the identification page, one DeclarationPage per page number and the in-year page;
 * leaving a page with unsaved edits asks whether to save or drop them. The counter busy_ is shared
 * by reloadList, onVillageChanged and loadPage so that signals fired during a reload or load do
 * not restart it; such calls are parked in pendingFilter_ or pendingLoad_ for the running loop to
 * pick up. The vehicle grid and the bulk-quantity button are extra panels placed in the extraArea
 * of pages 5 and 7. open() runs prepare before the modal loop and empties the loaded list after
 * it.
 */
#include "gui/register/household_register_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/app_state.h"
#include "app/settings.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/register/assessment_buttons.h"
#include "gui/register/declaration_page.h"
#include "gui/register/fixed_quantity_dialog.h"
#include "gui/register/household_dialog.h"
#include "gui/register/in_year_page.h"
#include "gui/register/vehicle_dialog.h"
#include "gui/widgets/vehicle_details_window.h"
#include "register/pages.h"

namespace rarove::gui {

namespace {

// Title and text of the question leavePage asks when the page being left has unsaved edits; Da
// saves the page, Nu drops the edits.
const QString kUnsavedTitle = QStringLiteral("Date nememorate");
const QString kUnsavedText =
    QStringLiteral("Ati facut modificari in pagina si nu le-ati memorat!\rDoriti sa le memorati?");

// Navigator rows in display order; the constructor reads exactly 14 of them, so a new row means
// changing this array and that loop count together. A row other than the identification row
// selects page number and stack index row - 1, e.g. "   - cladiri" at row 3 selects 2.
const char* const kEntries[] = {"Identificare gospodarie",
                                "Categorii de taxe",
                                "   - teren extravilan",
                                "   - cladiri",
                                "   - cladiri anexe",
                                "   - teren intravilan",
                                "   - mijloace de transport",
                                "   - pasune",
                                "   - alte taxe",
                                "   - auto.transp.peste 12 tone",
                                "   - auto combinatii peste 12 t",
                                "   - mijloace transport pe apa",
                                "   - Restante",
                                "Taxe si impozite in timpul anului"};

// Renders a flag as the DA/NU text shown in the identification page's value labels.
QString yesNo(bool on) {
    return on ? QStringLiteral("DA") : QStringLiteral("NU");
}

// Creates a bold, mouse-selectable label named after name; the caller still has to place it in a
// layout.
QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: #102a4a; font-weight: bold;"));
    return label;
}

}  // namespace

// The order here matters: the identification page creates SatCombo_, CapGosp_, ROLEd_ and
// assessmentArea_, which AssessmentButtons receives, and the navigator lambda reads InYear_ only
// when clicked, after it has been created further down.
HouseholdRegisterWindow::HouseholdRegisterWindow(app::AppState& state, app::Settings& settings,
                                                 db::Database& db, db::CounterFile& counters,
                                                 QWidget* parent)
    : FormDialog(parent),
      state_(state),
      settings_(settings),
      db_(db),
      register_(db, counters, settings, state.villages),
      vehicles_(db, counters) {
    setObjectName(QStringLiteral("TGospodarii"));
    setWindowTitle(QStringLiteral("Taxe si Impozite"));
    setModal(true);
    // These three dialogs are created once and reused for every run; each use resets or fills them
    // first.
    AddGosF_ = new HouseholdDialog(this);
    DetaliiAutoF_ = new VehicleDialog(this);
    FAddTaxaFixa_ = new FixedQuantityDialog(this);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(10);

    ListView1_ = new QListWidget(this);
    ListView1_->setObjectName(QStringLiteral("ListView1"));
    ListView1_->setFixedWidth(250);
    ListView1_->setSpacing(1);
    // The three top-level rows are drawn bold to set them apart from the indented page rows.
    for (int i = 0; i < 14; ++i) {
        auto* item = new QListWidgetItem(QString::fromLatin1(kEntries[i]), ListView1_);
        if (i == kEntryIdentification || i == kEntryCategories || i == kEntryInYear) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        if (i == kEntryCategories) {
            // A heading: it cannot be selected, and the arrow keys pass over it.
            item->setFlags(Qt::NoItemFlags);
            item->setForeground(QColor(0x1f, 0x3a, 0x5a));
        }
    }
    ListView1_->setStyleSheet(QStringLiteral(
        "QListWidget { background: #f4f6f9; border: 1px solid #b8c3d1; padding: 4px; }"
        "QListWidget::item { padding: 4px 2px; }"
        "QListWidget::item:selected { background: #2f5f8f; color: white; }"));
    auto* navigator = new QVBoxLayout;
    navigator->setSpacing(6);
    navigator->addWidget(ListView1_, 1);
    // Same width as the navigator list above it; the click hands the village selector to the
    // in-year page together with this window.
    BTaxaToti_ = formButton(QStringLiteral("Adauga o taxa la to&ti"), "BTaxaToti", this, 250);
    navigator->addWidget(BTaxaToti_);
    root->addLayout(navigator);
    connect(BTaxaToti_, &QPushButton::clicked, this,
            [this] { InYear_->addFeeToVillage(SatCombo_, this); });

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    // Shows the current household's village, name and ROL above every page except the
    // identification page; updateBar decides visibility and text.
    Bar_ = new QWidget(this);
    Bar_->setObjectName(QStringLiteral("Bara"));
    Bar_->setStyleSheet(QStringLiteral("QWidget#Bara { background: #e4e8ee; }"));
    auto* barLayout = new QHBoxLayout(Bar_);
    barLayout->setContentsMargins(12, 6, 12, 6);
    barLayout->setSpacing(16);
    BarSat_ = valueLabel(Bar_, "BaraSat");
    BarNume_ = valueLabel(Bar_, "BaraNume");
    barLayout->addWidget(BarSat_);
    barLayout->addWidget(BarNume_, 1);
    Bar_->hide();
    right->addWidget(Bar_);

    // ListView1SelectItem uses one number both as stack index and as page number, so page p must
    // sit at stack index p: identification first, then the declaration pages in ascending order,
    // then InYear_.
    Pages_ = new QStackedWidget(this);
    Pages_->setObjectName(QStringLiteral("PageControl1"));
    Pages_->addWidget(buildIdentificationPage());
    // The buttons receive accessors instead of copies, so they always read the current grid row
    // and the list as last reloaded; no pointer to them is kept here.
    new AssessmentButtons({this, SatCombo_, CapGosp_, ROLEd_, [this] { return current(); },
                           [this]() -> const std::vector<reg::Household>& { return households_; }},
                          assessmentArea_, settings_, db_, counters);
    // Sized kLastPage + 1 so a page number indexes it directly; slots below kFirstPage stay null.
    declarationPages_.assign(reg::kLastPage + 1, nullptr);
    // Only settings_ is passed to the preview, not db_; each page uses it to show a taxable value
    // computed from the fields being edited.
    const auto preview = [this](bool annex, const std::string& area, int material,
                                const std::string& zone, const std::string& rank) {
        return reg::taxableValuePreview(settings_, annex, area, material, zone, rank);
    };
    for (int p = reg::kFirstPage; p <= reg::kLastPage; ++p) {
        auto* page = new DeclarationPage(p, Pages_);
        page->setPreview(preview);
        declarationPages_[static_cast<size_t>(p)] = page;
        Pages_->addWidget(page);
        // Page numbers are captured by value, so each page's save and discard requests reach
        // savePage and discardPage with its own number.
        connect(page, &DeclarationPage::saveRequested, this, [this, p] { savePage(p); });
        connect(page, &DeclarationPage::discardRequested, this, [this, p] { discardPage(p); });
    }
    // Page 5 is the vehicle page: loadPage sets vehicleHousehold_ when it loads page 5, which the
    // vehicle buttons need.
    buildVehiclePanel(declarationPages_[5]);
    {
        auto* row = new QHBoxLayout;
        // Placed on page 7, and onFixedQuantityClicked reloads page 7 after the bulk change.
        BTaxaFixa_ = formButton(QStringLiteral("Adauga la Alte taxe o cantitate fi&xa"),
                                "BTaxaFixa", declarationPages_[7], 300);
        row->addWidget(BTaxaFixa_);
        row->addStretch(1);
        declarationPages_[7]->extraArea()->addLayout(row);
        connect(BTaxaFixa_, &QPushButton::clicked, this,
                &HouseholdRegisterWindow::onFixedQuantityClicked);
    }
    // The in-year page shares FAddTaxaFixa_ with the page-7 bulk quantity, rather than creating
    // its own dialog.
    InYear_ = new InYearPage(settings_, db_, counters, FAddTaxaFixa_, Pages_);
    Pages_->addWidget(InYear_);
    right->addWidget(Pages_, 1);
    root->addLayout(right, 1);

    // Connected only after every page exists, so any row change it reports can be turned into a
    // page switch.
    connect(ListView1_, &QListWidget::currentRowChanged, this,
            &HouseholdRegisterWindow::ListView1SelectItem);
    resize(1240, 900);
}

HouseholdRegisterWindow::~HouseholdRegisterWindow() = default;

// Builds the search row, the household grid with its four move buttons, the read-only detail
// panels and the add/modify/delete row, storing the widgets in members; it also creates
// assessmentArea_, which the constructor hands to AssessmentButtons right after this returns.
QWidget* HouseholdRegisterWindow::buildIdentificationPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Identificare"));
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);
    root->addWidget(headerBand(QStringLiteral("Identificare gospodarie"), page));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 0, 14, 0);
    body->setSpacing(10);

    auto* search = new QGroupBox(page);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(12, 10, 12, 10);
    searchRow->setSpacing(10);
    SatCombo_ = new QComboBox(search);
    SatCombo_->setObjectName(QStringLiteral("SatCombo"));
    SatCombo_->setMinimumWidth(190);
    SatCombo_->setMaxVisibleItems(20);
    CapGosp_ = new QLineEdit(search);
    CapGosp_->setObjectName(QStringLiteral("CapGosp"));
    setupUpperCaseEdit(CapGosp_, 40);
    CapGosp_->setMinimumWidth(200);
    ROLEd_ = new QLineEdit(search);
    ROLEd_->setObjectName(QStringLiteral("ROLEd"));
    setupUpperCaseEdit(ROLEd_, 9);
    ROLEd_->setFixedWidth(110);
    searchRow->addWidget(boldLabel(QStringLiteral("Localitatea"), search));
    searchRow->addWidget(SatCombo_);
    searchRow->addSpacing(10);
    searchRow->addWidget(boldLabel(QStringLiteral("Cap de gospodarie"), search));
    searchRow->addWidget(CapGosp_, 1);
    searchRow->addSpacing(10);
    searchRow->addWidget(boldLabel(QStringLiteral("Nr.ROL unic"), search));
    searchRow->addWidget(ROLEd_);
    body->addWidget(search);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(12);
    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(6);
    // One column of names; row r always shows households_[r], which current() relies on to map the
    // current row back to a household.
    Gx_ = new QTableWidget(0, 1, page);
    Gx_->setObjectName(QStringLiteral("Grid"));
    Gx_->setHorizontalHeaderLabels({QStringLiteral("Cap de gospodarie")});
    Gx_->horizontalHeader()->setStretchLastSection(true);
    Gx_->verticalHeader()->hide();
    Gx_->verticalHeader()->setDefaultSectionSize(24);
    Gx_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Gx_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Gx_->setSelectionMode(QAbstractItemView::SingleSelection);
    Gx_->setAlternatingRowColors(true);
    Gx_->setMinimumWidth(340);
    listColumn->addWidget(Gx_, 1);
    auto* navRow = new QHBoxLayout;
    navRow->setSpacing(4);
    // icons, hints and names are parallel arrays; the index i also selects the move made in the
    // click handler below.
    const QStyle::StandardPixmap icons[4] = {
        QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward};
    const char* hints[4] = {"Prima gospodarie", "Gospodaria precedenta", "Urmatoarea gospodarie",
                            "Ultima gospodarie"};
    const char* names[4] = {"NavPrima", "NavPrecedenta", "NavUrmatoarea", "NavUltima"};
    for (int i = 0; i < 4; ++i) {
        Nav_[i] = new QToolButton(page);
        Nav_[i]->setObjectName(QString::fromLatin1(names[i]));
        Nav_[i]->setIcon(style()->standardIcon(icons[i]));
        Nav_[i]->setToolTip(QString::fromLatin1(hints[i]));
        Nav_[i]->setFixedSize(34, 26);
        navRow->addWidget(Nav_[i]);
        // Moves clamp to the grid: with 10 rows, Previous at row 0 stays on 0 and Next at row 9
        // stays on 9; with no current row (-1) both Previous and Next go to row 0.
        connect(Nav_[i], &QToolButton::clicked, this, [this, i] {
            const int rows = Gx_->rowCount();
            // An empty grid has no row to move to.
            if (rows == 0) return;
            const int at = Gx_->currentRow();
            const int target = i == 0   ? 0
                               : i == 1 ? std::max(at - 1, 0)
                               : i == 2 ? std::min(at + 1, rows - 1)
                                        : rows - 1;
            // Not signal-blocked, so currentCellChanged fires and GxAfterScroll updates the panels
            // and selectors.
            Gx_->setCurrentCell(target, 0);
        });
    }
    navRow->addStretch(1);
    navRow->addWidget(new QLabel(QStringLiteral("Total gospodarii afisate:"), page));
    Total_ = valueLabel(page, "Total");
    Total_->setMinimumWidth(50);
    navRow->addWidget(Total_);
    listColumn->addLayout(navRow);
    middle->addLayout(listColumn, 5);

    auto* details = new QVBoxLayout;
    details->setSpacing(10);
    auto* who = new QGroupBox(QStringLiteral("Date gospodarie"), page);
    auto* whoForm = new QFormLayout(who);
    whoForm->setContentsMargins(12, 10, 12, 10);
    whoForm->setHorizontalSpacing(14);
    whoForm->setVerticalSpacing(8);
    whoForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TIP_ = valueLabel(who, "TIP");
    CNP_ = valueLabel(who, "CNP");
    ADRESA_ = valueLabel(who, "ADRESA");
    ADRESA_->setWordWrap(true);
    NOTAX_ = valueLabel(who, "NOTAX");
    // Kept as a member so prepare can hide this row when settings_.withoutIncreases() is off.
    NOTAXLabel_ = new QLabel(QStringLiteral("Fara majorari"), who);
    whoForm->addRow(QStringLiteral("Tip"), TIP_);
    whoForm->addRow(QStringLiteral("CNP / CUI"), CNP_);
    whoForm->addRow(QStringLiteral("Adresa"), ADRESA_);
    whoForm->addRow(NOTAXLabel_, NOTAX_);
    details->addWidget(who);

    auto* exemptions = new QGroupBox(QStringLiteral("Scutiri"), page);
    auto* exForm = new QFormLayout(exemptions);
    exForm->setContentsMargins(12, 10, 12, 10);
    exForm->setHorizontalSpacing(14);
    exForm->setVerticalSpacing(6);
    exForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SCCLAD_ = valueLabel(exemptions, "SCCLAD");
    SCCC_ = valueLabel(exemptions, "SCCC");
    SCAUTO_ = valueLabel(exemptions, "SCAUTO");
    SCTI_ = valueLabel(exemptions, "SCTI");
    SCTE_ = valueLabel(exemptions, "SCTE");
    exForm->addRow(QStringLiteral("Cladiri, cladiri anexe"), SCCLAD_);
    exForm->addRow(QStringLiteral("Teren curti-constructii"), SCCC_);
    exForm->addRow(QStringLiteral("Mijloace de transport"), SCAUTO_);
    exForm->addRow(QStringLiteral("Teren intravilan"), SCTI_);
    auto* extravilan = new QHBoxLayout;
    extravilan->setSpacing(6);
    extravilan->addWidget(SCTE_);
    extravilan->addWidget(new QLabel(QStringLiteral("lei."), exemptions));
    extravilan->addStretch(1);
    exForm->addRow(QStringLiteral("Teren extravilan"), extravilan);
    details->addWidget(exemptions);

    auto* remarks = new QGroupBox(QStringLiteral("Observatii"), page);
    auto* remarksLayout = new QVBoxLayout(remarks);
    remarksLayout->setContentsMargins(12, 10, 12, 10);
    // Read-only and unfocusable: remarks are changed only through the household dialog; the height
    // fits four text lines plus 14 pixels of frame.
    OBS_ = new QPlainTextEdit(remarks);
    OBS_->setObjectName(QStringLiteral("OBS"));
    OBS_->setReadOnly(true);
    OBS_->setFocusPolicy(Qt::NoFocus);
    OBS_->setFixedHeight(OBS_->fontMetrics().lineSpacing() * 4 + 14);
    remarksLayout->addWidget(OBS_);
    details->addWidget(remarks);
    details->addStretch(1);
    middle->addLayout(details, 4);
    body->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    BAdd_ = formButton(QStringLiteral("&Adauga gospodarie"), "BAdauga", page, 170);
    BMod_ = formButton(QStringLiteral("&Modifica gospodarie"), "BModifica", page, 170);
    BDel_ = formButton(QStringLiteral("&Sterge gospodarie"), "BSterge", page, 170);
    buttons->addWidget(BAdd_);
    buttons->addWidget(BMod_);
    buttons->addWidget(BDel_);
    buttons->addStretch(1);
    body->addLayout(buttons);

    // The assessment buttons sit in this row.
    auto* assessment = new QWidget(page);
    assessment->setObjectName(QStringLiteral("ButoaneCalcul"));
    assessment->setMinimumHeight(40);
    assessmentArea_ = new QHBoxLayout(assessment);
    assessmentArea_->setContentsMargins(0, 0, 0, 0);
    assessmentArea_->setSpacing(10);
    body->addWidget(assessment);
    body->addSpacing(4);
    root->addLayout(body, 1);

    // All three search inputs lead to onVillageChanged; the source decides whether the ROL filter
    // applies and which boxes are cleared.
    connect(SatCombo_, &QComboBox::currentIndexChanged, this,
            [this] { onVillageChanged(FilterSource::Village); });
    connect(CapGosp_, &QLineEdit::textChanged, this,
            [this] { onVillageChanged(FilterSource::Name); });
    connect(ROLEd_, &QLineEdit::textChanged, this, [this] { onVillageChanged(FilterSource::Rol); });
    // Moving the row updates the panels and, outside a reload, syncs the selectors; activating or
    // double-clicking a row forces that sync.
    connect(Gx_, &QTableWidget::currentCellChanged, this, [this] { GxAfterScroll(); });
    connect(Gx_, &QTableWidget::activated, this, [this] { GxRefresh(); });
    connect(Gx_, &QTableWidget::cellDoubleClicked, this, [this] { GxRefresh(); });
    connect(BAdd_, &QPushButton::clicked, this, &HouseholdRegisterWindow::onAddHouseholdClicked);
    connect(BMod_, &QPushButton::clicked, this, &HouseholdRegisterWindow::onModifyHouseholdClicked);
    connect(BDel_, &QPushButton::clicked, this, &HouseholdRegisterWindow::onDeleteHouseholdClicked);
    return page;
}

// Builds the vehicle table and its three buttons inside page 5. currentVehicle reads the vehicle
// id from Qt::UserRole of column 0, so fillVehicleGrid must store it there.
void HouseholdRegisterWindow::buildVehiclePanel(DeclarationPage* page5) {
    auto* group = new QGroupBox(QStringLiteral("Caracteristici"), page5);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    AutoGrid_ = new QTableWidget(0, 6, group);
    AutoGrid_->setObjectName(QStringLiteral("AutoGrid"));
    AutoGrid_->setHorizontalHeaderLabels(
        {QStringLiteral("Tip Auto"), QStringLiteral("Marca"), QStringLiteral("Capacit"),
         QStringLiteral("Serie caroserie"), QStringLiteral("Serie Motor"), QStringLiteral("Obs")});
    AutoGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AutoGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    AutoGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    AutoGrid_->verticalHeader()->hide();
    AutoGrid_->horizontalHeader()->setStretchLastSection(true);
    AutoGrid_->setColumnWidth(0, 130);
    AutoGrid_->setColumnWidth(1, 130);
    AutoGrid_->setColumnWidth(2, 70);
    AutoGrid_->setColumnWidth(3, 170);
    AutoGrid_->setColumnWidth(4, 170);
    AutoGrid_->setMinimumHeight(150);
    layout->addWidget(AutoGrid_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    auto* add = formButton(QStringLiteral("Adauga"), "AutoAdauga", group, 100);
    auto* mod = formButton(QStringLiteral("Modifica"), "AutoModifica", group, 100);
    auto* del = formButton(QStringLiteral("Sterge"), "AutoSterge", group, 100);
    buttons->addWidget(add);
    buttons->addWidget(mod);
    buttons->addWidget(del);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    page5->extraArea()->addWidget(group);
    connect(add, &QPushButton::clicked, this, &HouseholdRegisterWindow::onAddVehicleClicked);
    connect(mod, &QPushButton::clicked, this, &HouseholdRegisterWindow::onModifyVehicleClicked);
    connect(del, &QPushButton::clicked, this, &HouseholdRegisterWindow::onDeleteVehicleClicked);
}

// ---- opening ----

void HouseholdRegisterWindow::reloadVillages() {
    // Blocked so clearing and refilling the selector does not start a filter pass through
    // onVillageChanged.
    const QSignalBlocker block(SatCombo_);
    const QString selected = SatCombo_->currentText();
    SatCombo_->clear();
    QStringList villages;
    for (const auto& v : state_.villages)
        villages << qs(v).toUpper();
    villages.removeDuplicates();
    villages.sort();
    SatCombo_->addItems(villages);
    // Restores the earlier choice by text; if that village is gone, findText gives -1 and no
    // village stays selected.
    SatCombo_->setCurrentIndex(selected.isEmpty() ? -1 : SatCombo_->findText(selected));
}

// Resets the window for a new run: the increases row follows the setting, the vehicle grid is
// emptied and the selectors, navigator and filter are cleared with signals blocked so none of it
// starts a filter pass.
void HouseholdRegisterWindow::prepare() {
    const bool withoutIncreases = settings_.withoutIncreases();
    NOTAXLabel_->setVisible(withoutIncreases);
    NOTAX_->setVisible(withoutIncreases);
    listOpen_ = true;
    vehicleHousehold_.reset();
    AutoGrid_->setRowCount(0);
    {
        const QSignalBlocker b1(SatCombo_), b2(CapGosp_), b3(ROLEd_), b4(ListView1_);
        reloadVillages();
        SatCombo_->setCurrentIndex(-1);
        CapGosp_->clear();
        ROLEd_->clear();
        ListView1_->setCurrentRow(-1);
        ListView1_->clearSelection();
    }
    // Matches the navigator cleared above and the identification page shown below.
    selectedEntry_ = -1;
    shownPage_ = 0;
    // Clears leftover modified flags from the previous run, so no save question appears for pages
    // never touched in this one.
    for (size_t p = 1; p < declarationPages_.size(); ++p)
        declarationPages_[p]->setModified(false);
    Pages_->setCurrentIndex(0);
    Bar_->hide();
    OBS_->clear();
    filter_ = {};
    // Loads with the empty filter first; the explicit Village pass that follows finds the same
    // filter, so it does not query again, but it clears the name box and shows the current
    // household's ROL.
    guarded(this, [&] { reloadList(std::nullopt); });
    onVillageChanged(FilterSource::Village);
}

// After exec returns, listOpen_ makes ListView1SelectItem ignore rows, and emptying households_
// makes current() return null until the next prepare.
void HouseholdRegisterWindow::open() {
    prepare();
    exec();
    listOpen_ = false;
    households_.clear();
    Gx_->setRowCount(0);
}

// ---- the household list ----

const reg::Household* HouseholdRegisterWindow::current() const {
    // Returns a pointer into households_; any reload reassigns that vector, so callers keep the id
    // or a copy before anything that can reload.
    const int row = Gx_->currentRow();
    if (row < 0 || row >= static_cast<int>(households_.size())) return nullptr;
    return &households_[static_cast<size_t>(row)];
}

// Requeries with filter_ and keeps the household keep, or the current one when keep is empty; if
// that id is not in the new list, the first row is chosen, and an empty list leaves no row.
// Example: keep 42 found at index 3 gives row 3.
void HouseholdRegisterWindow::reloadList(std::optional<std::int64_t> keep) {
    if (!keep) {
        if (const reg::Household* h = current()) keep = h->id;
    }
    // While raised, GxAfterScroll only refreshes the panels, and onVillageChanged and loadPage
    // park their calls instead of running.
    ++busy_;
    households_ = register_.list(filter_);
    {
        // Blocked so rebuilding rows does not fire currentCellChanged per row; GxAfterScroll runs
        // once after the rows are in place.
        const QSignalBlocker block(Gx_);
        Gx_->setRowCount(static_cast<int>(households_.size()));
        for (int r = 0; r < static_cast<int>(households_.size()); ++r)
            Gx_->setItem(r, 0, new QTableWidgetItem(qs(households_[static_cast<size_t>(r)].name)));
        int row = households_.empty() ? -1 : 0;
        if (keep) {
            for (size_t i = 0; i < households_.size(); ++i)
                if (households_[i].id == *keep) row = static_cast<int>(i);
        }
        Gx_->setCurrentCell(row, 0);
    }
    GxAfterScroll();
    --busy_;
}

// Moves to the row of id, firing currentCellChanged as the user would; returns false and leaves
// the row unchanged when id is not in the list.
bool HouseholdRegisterWindow::positionOn(std::int64_t id) {
    for (size_t i = 0; i < households_.size(); ++i) {
        if (households_[i].id == id) {
            Gx_->setCurrentCell(static_cast<int>(i), 0);
            return true;
        }
    }
    return false;
}

// A call while busy_ is raised only records its source in pendingFilter_, keeping the latest; the
// pass that owns the counter picks it up at the end of its loop.
void HouseholdRegisterWindow::onVillageChanged(FilterSource source) {
    if (busy_ > 0) {
        pendingFilter_ = source;
        return;
    }
    ++busy_;
    std::optional<FilterSource> next = source;
    while (next) {
        const FilterSource from = *next;
        pendingFilter_.reset();
        // The village filters when one is selected; the ROL filters only when the ROL box
        // triggered the pass; the name never filters, it only positions. So typing a name after a
        // ROL search drops the ROL filter and reloads the village's full list.
        reg::HouseholdFilter filter;
        if (SatCombo_->currentIndex() >= 0) filter.village = ss(SatCombo_->currentText());
        if (from == FilterSource::Rol) filter.rol = ss(ROLEd_->text().trimmed());
        // Only a change of village or ROL requeries, so typing in the name box moves within the
        // loaded list without a database round trip.
        if (filter.village != filter_.village || filter.rol != filter_.rol) {
            filter_ = filter;
            guarded(this, [&] { reloadList(std::nullopt); });
        }
        {
            // Blocked so clearing or rewriting the boxes here does not start nested passes.
            const QSignalBlocker b1(CapGosp_), b2(ROLEd_);
            if (from == FilterSource::Village) {
                CapGosp_->clear();
                ROLEd_->clear();
            } else if (from == FilterSource::Name) {
                // A non-empty name moves to the index findByNamePrefix returns; when it returns
                // none, the row stays where it was.
                if (!CapGosp_->text().trimmed().isEmpty()) {
                    if (const auto at = reg::findByNamePrefix(households_, ss(CapGosp_->text())))
                        Gx_->setCurrentCell(static_cast<int>(*at), 0);
                } else {
                    ROLEd_->clear();
                }
            }
            if (const reg::Household* h = current()) {
                // The ROL box follows the current household, except while the user is typing in
                // it, so a number being entered is not overwritten.
                if (ROLEd_->text() != qs(h->rol) && !ROLEd_->hasFocus())
                    ROLEd_->setText(qs(h->rol));
            }
        }
        // Repeats when a signal during this pass parked another source, so the last input change
        // is always applied.
        next = pendingFilter_;
    }
    --busy_;
}

// Fills every panel from the current household, or clears them when there is none; Total_ shows
// the loaded count either way, 0 for an empty list.
void HouseholdRegisterWindow::showCurrent() {
    const reg::Household* h = current();
    OBS_->clear();
    if (h) OBS_->setPlainText(qs(h->remarks));
    Total_->setText(QString::number(households_.size()));
    TIP_->setText(h ? qs(h->type) : QString());
    CNP_->setText(h ? qs(h->cnp) : QString());
    ADRESA_->setText(h ? qs(h->address) : QString());
    NOTAX_->setText(h ? yesNo(h->noIncreases) : QString());
    SCCLAD_->setText(h ? yesNo(h->exemptBuildings) : QString());
    SCCC_->setText(h ? yesNo(h->exemptYard) : QString());
    SCAUTO_->setText(h ? yesNo(h->exemptVehicles) : QString());
    SCTI_->setText(h ? yesNo(h->exemptIntravilan) : QString());
    SCTE_->setText(h ? QString::number(h->exemptExtravilan) : QString());
}

// The selector sync in GxRefresh is skipped during a reload or filter pass, so a pass driven by
// the search boxes is not undone by rewriting them from the row it landed on.
void HouseholdRegisterWindow::GxAfterScroll() {
    showCurrent();
    if (busy_ > 0) return;
    GxRefresh();
}

void HouseholdRegisterWindow::GxRefresh() {
    const reg::Household* h = current();
    if (!h) return;
    // While a search box is typed into, the record moves because of it: the selectors keep
    // exactly what is typed (and the village filter stays as chosen).
    if (CapGosp_->hasFocus() || ROLEd_->hasFocus()) {
        showCurrent();
        return;
    }
    // Blocked so writing the household's village, name and ROL into the selectors does not start a
    // filter pass; a village missing from the selector leaves none selected.
    const QSignalBlocker b1(SatCombo_), b2(CapGosp_), b3(ROLEd_);
    SatCombo_->setCurrentIndex(SatCombo_->findText(qs(h->village)));
    CapGosp_->setText(qs(h->name));
    ROLEd_->setText(qs(h->rol));
    showCurrent();
}

// ---- adding, changing, deleting ----

void HouseholdRegisterWindow::onAddHouseholdClicked() {
    guarded(this, [&] {
        const auto villages = reg::readVillageFile(db_.dataFolder()).value_or(state_.villages);
        AddGosF_->reset(villages, register_.addresses(), settings_.withoutIncreases());
        if (SatCombo_->currentIndex() >= 0) AddGosF_->selectVillage(ss(SatCombo_->currentText()));
        // The check runs with no id, where modifying passes the edited household's id; a cancelled
        // dialog changes nothing.
        if (!AddGosF_->run(qs(reg::kAddCaption), [this](const reg::HouseholdInput& in) {
                return register_.check(in, std::nullopt);
            }))
            return;
        const reg::HouseholdInput in = AddGosF_->input();
        const std::int64_t id = register_.add(in);
        const auto added = register_.find(id);
        // Reloaded because the new household may name a village not yet in the selector.
        reloadVillages();
        if (added) {
            // These setters are not blocked: selecting the village narrows the list to it, and
            // setting the name positions by prefix, so reloadList(id) finds the new household.
            SatCombo_->setCurrentIndex(SatCombo_->findText(qs(added->village)));
            CapGosp_->setText(qs(added->name));
        }
        reloadList(id);
        positionOn(id);
        GxRefresh();
    });
}

void HouseholdRegisterWindow::onModifyHouseholdClicked() {
    const reg::Household* h = current();
    if (!h) {
        complain(qs(reg::kNothingToChange), Gx_);
        return;
    }
    // Copied because the reloads below reassign households_, after which h no longer points at a
    // valid household.
    const std::int64_t id = h->id;
    guarded(this, [&] {
        const auto villages = reg::readVillageFile(db_.dataFolder()).value_or(state_.villages);
        AddGosF_->reset(villages, register_.addresses(), settings_.withoutIncreases());
        AddGosF_->fill(reg::HouseholdInput::from(*h));
        if (!AddGosF_->run(qs(reg::kChangeCaption), [this, id](const reg::HouseholdInput& in) {
                return register_.check(in, id);
            }))
            return;
        register_.change(id, AddGosF_->input());
        const auto changed = register_.find(id);
        reloadVillages();
        if (changed) {
            SatCombo_->setCurrentIndex(SatCombo_->findText(qs(changed->village)));
            CapGosp_->setText(qs(changed->name));
        }
        reloadList(id);
        positionOn(id);
        GxRefresh();
    });
}

// Deletes the current household after four questions; declining the last one alone adds an
// information message, the others return silently.
void HouseholdRegisterWindow::onDeleteHouseholdClicked() {
    const reg::Household* h = current();
    if (!h) {
        complain(qs(reg::kNothingToDelete), Gx_);
        return;
    }
    // Copied before the list is reloaded, since reloading invalidates h.
    const reg::Household doomed = *h;
    const QString title = qs(reg::kDeleteTitle);
    if (!MessageDialog::confirmationQuestion(title, qs(reg::deleteQuestion(doomed)), this)) return;
    if (!MessageDialog::warningQuestion(title, qs(reg::kDeleteWarning1), this)) return;
    if (!MessageDialog::warningQuestion(title, qs(reg::kDeleteWarning2), this)) return;
    if (!MessageDialog::warningQuestion(title, qs(reg::kDeleteWarning3), this)) {
        MessageDialog::informationMessage(qs(reg::kDeleteDeclinedTitle),
                                          qs(reg::kDeleteDeclinedText), this);
        return;
    }
    // The displayed order is passed to remove, which returns the household to show next, and
    // reports progress as a percentage on the 0 to 100 window.
    std::vector<std::int64_t> view;
    for (const auto& x : households_)
        view.push_back(x.id);
    std::optional<std::int64_t> next;
    const bool done = guarded(this, [&] {
        ProgressScope progress(this, qs(reg::kDeleteProgress), 100);
        next = register_.remove(
            doomed.id, view, [&](int percent) { progress.progressWindow().setPosition(percent); });
    });
    // When the delete step did not complete, the list and selectors are left as they were.
    if (!done) return;
    {
        // Cleared with signals blocked so the stale name does not reposition the reloaded list by
        // prefix.
        const QSignalBlocker block(CapGosp_);
        CapGosp_->clear();
    }
    // With no next id, reloadList looks for the current household, which is the deleted one, does
    // not find it and falls back to the first row.
    guarded(this, [&] { reloadList(next); });
    if (next) positionOn(*next);
    GxRefresh();
}

// ---- the pages ----

DeclarationPage* HouseholdRegisterWindow::declarationPage(int page) const {
    // Returns null outside kFirstPage..kLastPage, which is how leavePage and loadPage skip pages
    // without a DeclarationPage.
    if (page < reg::kFirstPage || page > reg::kLastPage) return nullptr;
    return declarationPages_[static_cast<size_t>(page)];
}

void HouseholdRegisterWindow::restoreEntry() {
    // Blocked so putting the navigator back does not re-enter ListView1SelectItem.
    const QSignalBlocker block(ListView1_);
    if (selectedEntry_ < 0) {
        ListView1_->setCurrentRow(-1);
        ListView1_->clearSelection();
    } else {
        ListView1_->setCurrentRow(selectedEntry_);
    }
}

// Rejects the heading row, a closed window, an empty list and a missing current household by
// snapping the navigator back to the last accepted row.
void HouseholdRegisterWindow::ListView1SelectItem(int entry) {
    if (entry < 0 || entry == kEntryCategories || !listOpen_ || households_.empty() || !current()) {
        restoreEntry();
        return;
    }
    // The identification row maps to stack index 0; every other row maps to row - 1.
    const int target = entry == kEntryIdentification ? 0 : entry - 1;
    if (target == shownPage_) {
        selectedEntry_ = entry;
        return;
    }
    // A refusal to leave (save failed or question escaped) keeps the page and the navigator where
    // they were.
    if (!leavePage(false)) {
        restoreEntry();
        return;
    }
    selectedEntry_ = entry;
    // The identification page is rebuilt from the grid selection, so only other pages are loaded
    // from the database.
    if (target != 0) loadPage(target);
    Pages_->setCurrentIndex(target);
    shownPage_ = target;
    updateBar();
}

void HouseholdRegisterWindow::updateBar() {
    const reg::Household* h = current();
    // Hidden on the identification page, whose search row already shows village and name.
    Bar_->setVisible(shownPage_ != 0);
    BarSat_->setText(h ? qs(h->village) : QString());
    BarNume_->setText(h ? qs(h->name) + QStringLiteral(", nr.ROL: ") + qs(h->rol) : QString());
}

// Returns whether navigation or closing may proceed. When closing while settings_.adminBlocked()
// is set, the window closes without asking; the modified flag stays set until prepare clears it.
bool HouseholdRegisterWindow::leavePage(bool closing) {
    DeclarationPage* page = declarationPage(shownPage_);
    if (!page || !page->modified()) return true;
    if (closing && settings_.adminBlocked()) return true;
    const int answer =
        MessageDialog::message(kUnsavedTitle, kUnsavedText, MessageDialog::Da | MessageDialog::Nu,
                               MessageDialog::Warning, this);
    // Da leaves only if the save succeeds, so a refused save keeps the user on the page.
    if (answer == MessageDialog::ResultDa) return savePage(shownPage_);
    if (answer == MessageDialog::ResultNu) {
        // Nu clears the flag but leaves the typed values on the page until the next loadPage
        // overwrites them.
        page->setModified(false);
        return true;
    }
    // Escape or closing the question: the changes stay on the page.
    return false;
}

void HouseholdRegisterWindow::loadPage(int p) {
    // The in-year page is shown directly from the current household, outside the busy_ guard.
    if (p == kInYearPage) {
        InYear_->showHousehold(current());
        return;
    }
    DeclarationPage* page = declarationPage(p);
    const reg::Household* h = current();
    if (!page || !h) return;
    if (busy_ > 0) {
        pendingLoad_ = true;
        return;
    }
    ++busy_;
    // Repeats while a nested call made during the load set pendingLoad_, so the page ends up
    // loaded once more with the latest household.
    do {
        pendingLoad_ = false;
        // Copied so the lambda does not depend on a pointer into households_.
        const reg::Household household = *h;
        guarded(this, [&] {
            const reg::PageValues values = reg::loadPage(db_, settings_, household.id, p);
            page->setLegalPerson(household.legalPerson());
            page->setValues(values);
            // Loading page 5 also fixes which household the vehicle grid belongs to; until then
            // the vehicle buttons do nothing.
            if (p == 5) {
                vehicleHousehold_ = household.id;
                reloadVehicles(std::nullopt);
            }
        });
    } while (pendingLoad_);
    --busy_;
}

// Returns whether the caller may move on: true after a successful save and after an Error-kind
// refusal, false for other refusals and unexpected exceptions.
bool HouseholdRegisterWindow::savePage(int p) {
    DeclarationPage* page = declarationPage(p);
    const reg::Household* h = current();
    if (!page || !h) return false;
    const std::int64_t id = h->id;
    try {
        reg::savePage(db_, settings_, id, p, page->values());
    } catch (const app::Refusal& r) {
        if (r.kind() == app::RefusalKind::Error) {
            // The settings are locked: the page goes back to what is stored.
            loadPage(p);
            showRefusal(r, nullptr, this);
            return true;
        }
        // Other refusals keep the edits and point the message at the control the refusal names,
        // looked up on the page.
        showRefusal(r, page->control(r.control()), this);
        return false;
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromUtf8(e.what()), this);
        return false;
    }
    // Reloaded so the page shows what the database now stores rather than the typed text.
    loadPage(p);
    return true;
}

// Dropping edits is a reload of the stored values.
void HouseholdRegisterWindow::discardPage(int p) {
    loadPage(p);
}

// Escape and the close button both pass through leavePage(true); a refusal keeps the dialog open.
void HouseholdRegisterWindow::reject() {
    if (!leavePage(true)) return;
    FormDialog::reject();
}

void HouseholdRegisterWindow::closeEvent(QCloseEvent* event) {
    if (!leavePage(true)) {
        event->ignore();
        return;
    }
    FormDialog::closeEvent(event);
}

// ---- vehicle details ----

std::optional<std::int64_t> HouseholdRegisterWindow::currentVehicle() const {
    // Returns the id kept in Qt::UserRole of column 0, or none when no row is current or that cell
    // has no item.
    const int row = AutoGrid_->currentRow();
    if (row < 0) return std::nullopt;
    const QTableWidgetItem* item = AutoGrid_->item(row, 0);
    if (!item) return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

// With no vehicle household the grid is emptied; otherwise it selects the row of positionOn, or
// the first row when that id is absent, or none for an empty list.
void HouseholdRegisterWindow::reloadVehicles(std::optional<std::int64_t> positionOn) {
    if (!vehicleHousehold_) {
        AutoGrid_->setRowCount(0);
        return;
    }
    const auto details = vehicles_.list(*vehicleHousehold_);
    fillVehicleGrid(AutoGrid_, details);
    int row = details.empty() ? -1 : 0;
    if (positionOn) {
        for (size_t i = 0; i < details.size(); ++i)
            if (details[i].id == *positionOn) row = static_cast<int>(i);
    }
    AutoGrid_->setCurrentCell(row, 0);
}

void HouseholdRegisterWindow::onAddVehicleClicked() {
    // Needs page 5 to have been loaded for a household; otherwise there is nowhere to add the
    // vehicle.
    if (!vehicleHousehold_) return;
    DetaliiAutoF_->reset();
    if (!DetaliiAutoF_->run(qs(reg::kAddDetailsHeader))) return;
    guarded(this, [&] {
        // The grid is reloaded positioned on the id the add returns, so the new vehicle is
        // selected.
        const std::int64_t id = vehicles_.add(*vehicleHousehold_, DetaliiAutoF_->input());
        reloadVehicles(id);
    });
}

void HouseholdRegisterWindow::onModifyVehicleClicked() {
    const auto id = currentVehicle();
    if (!id) {
        complain(qs(reg::kNothingToChange), AutoGrid_);
        return;
    }
    guarded(this, [&] {
        // Fetched again from the database; a vehicle that has disappeared meets the same complaint
        // as an empty selection.
        const auto detail = vehicles_.find(*id);
        if (!detail) {
            complain(qs(reg::kNothingToChange), AutoGrid_);
            return;
        }
        DetaliiAutoF_->reset();
        DetaliiAutoF_->fill(reg::VehicleInput::from(*detail));
        if (!DetaliiAutoF_->run(qs(reg::kChangeDetailsHeader))) return;
        vehicles_.change(*id, DetaliiAutoF_->input());
        reloadVehicles(*id);
    });
}

void HouseholdRegisterWindow::onDeleteVehicleClicked() {
    const auto id = currentVehicle();
    if (!id) {
        complain(qs(reg::kNothingToDelete), AutoGrid_);
        return;
    }
    if (!MessageDialog::confirmationQuestion(qs(reg::kDeleteDetailTitle),
                                             qs(reg::kDeleteDetailQuestion), this))
        return;
    guarded(this, [&] {
        // remove returns the id to select next; with none, reloadVehicles selects the first row.
        const auto last = vehicles_.remove(*id);
        reloadVehicles(last);
    });
}

// ---- the bulk quantity of page 7 ----

void HouseholdRegisterWindow::onFixedQuantityClicked() {
    // An empty string stands for no selected village; checkVillageQuantity decides whether that is
    // allowed.
    const std::string village =
        SatCombo_->currentIndex() >= 0 ? ss(SatCombo_->currentText()) : std::string();
    // The village selector is on the identification page, out of sight here: a complaint
    // about it points at the button.
    const auto at = [this](const std::string&) -> QWidget* { return BTaxaFixa_; };
    if (!guarded(
            this, [&] { reg::checkVillageQuantity(settings_, village); }, at))
        return;
    // The page is read back afterwards: unsaved edits of it are saved or dropped first.
    const DeclarationPage* page = declarationPage(shownPage_);
    const bool edited = page && page->modified();
    if (!leavePage(false)) return;
    // A Nu answer only clears the modified flag and leaves the typed values on screen, so the page
    // is reloaded from storage before the bulk change.
    if (edited) loadPage(shownPage_);
    if (!FAddTaxaFixa_->runQuantity()) return;
    const QString fee = FAddTaxaFixa_->fee();
    const QString quantity = FAddTaxaFixa_->amount();
    if (!MessageDialog::confirmationQuestion(
            qs(reg::kFixedQuantityTitle),
            qs(reg::fixedQuantityQuestion(village, ss(fee), ss(quantity))), this))
        return;
    // The dialog's index is 0-based while the fee number is 1-based: the first fee in the list,
    // index 0, is fee 1.
    const int feeNumber = FAddTaxaFixa_->feeIndex() + 1;
    if (!guarded(
            this,
            [&] { reg::setVillageQuantity(db_, settings_, village, feeNumber, ss(quantity)); }, at))
        return;
    // Only page 7 shows the quantity set here, so only a visible page 7 is reloaded.
    if (shownPage_ == 7) loadPage(7);
    MessageDialog::informationMessage(qs(reg::kFixedQuantityTitle), qs(reg::kFixedQuantityDone),
                                      this);
}

}  // namespace rarove::gui
