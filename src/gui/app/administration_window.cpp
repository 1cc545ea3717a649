/*
 * Builds and runs the modal administration form: a list of page names on the left picks one of the
 * scrolling pages stacked on the right, and each page lays out edits and drop-downs for entries of
 * the settings catalogue. fields_ holds one entry per catalogue definition; fieldOf creates a
 * field's widget the first time a page asks for it, and addRemaining then places any field of a
 * page tag that no page has placed yet. prepare must succeed before anything else works: it
 * creates the counter file and the administration service, loads users and localities and fills
 * the widgets from the settings. Each handler returns at once while admin_ is null. User, locality
 * and folder handlers hand their work to the service and redraw from its answer. "Salveaza si
 * inchide" copies the widgets into the settings and saves; done reloads the stored settings on
 * every close, so edits that were not saved are dropped.
 */
#include "gui/app/administration_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <map>

#include "app/app_state.h"
#include "app/file_opener.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/settings_catalogue.h"
#include "app/text.h"
#include "cash/spreadsheet_templates.h"
#include "cash/template_export.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/locality_dialog.h"
#include "gui/app/look.h"
#include "gui/app/message_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/app/user_dialog.h"
#include "gui/widgets/fit_to_screen.h"
#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

namespace {

// kRateWidth is the fixed width of numeric edits and of the two zone and rank drop-downs;
// kTextWidth is the fixed width of text edits.
constexpr int kRateWidth = 86;
constexpr int kTextWidth = 340;

// Zone letters by index 0 to 4. They build both the setting names (for example EC1ZA) and the
// "Zona X" column headers; the buildings grids use only the first four.
const char* const kZones = "ABCDE";
// Rank headers by rank number, while setting names use the digit itself: r = 3 gives the header
// "Rang III" and the name suffix "R3".
const char* const kRankNames[] = {"0", "I", "II", "III", "IV", "V"};

// A page title: bold, 1.25 times the label's own point size, and wrapped so that a long title fits
// a narrow page.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// A bold, centred label used above the columns of a rate grid.
QLabel* columnHeader(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A left-aligned row caption placed in column 0 of the grids.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A page: the heading, then the content, pushed to the top.
struct Page {
    // Created without a parent; it gets one only when buildPages puts the page into the stack.
    QWidget* widget;
    QVBoxLayout* layout;
};

// The caller appends its content to layout after the heading. The pages that end with addStretch
// keep that content at the top.
Page newPage(const QString& title) {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(12);
    layout->addWidget(heading(title, w));
    return {w, layout};
}

// The grid is owned by the page layout once added, so callers only fill it.
QGridLayout* newGrid(QVBoxLayout* into) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(5);
    into->addLayout(grid);
    return grid;
}

// The names shown for the rows of the two heavy-vehicle panels.
const std::vector<const char*>& lorryRows() {
    // Built once, on the first call. The position of a row sets its setting names in heavyPage:
    // row index r becomes the number r + 1, so the third row "14-15t" reads G3A and G3B.
    static const std::vector<const char*> rows = {
        "Vehicule 2 axe, 12-13t",    "Vehicule 2 axe, 13-14t", "Vehicule 2 axe, 14-15t",
        "Vehicule 2 axe, peste 15t", "Vehicule 3 axe, 15-17t", "Vehicule 3 axe, 17-19t",
        "Vehicule 3 axe, 19-21t",    "Vehicule 3 axe, 21-23t", "Vehicule 3 axe, 23-25t",
        "Vehicule 3 axe, peste 25t", "Vehicule 4 axe, 23-25t", "Vehicule 4 axe, 25-27t",
        "Vehicule 4 axe, 27-29t",    "Vehicule 4 axe, 29-31t", "Vehicule 4 axe, peste 31t"};
    return rows;
}

const std::vector<const char*>& roadTrainRows() {
    // Same numbering as lorryRows, with the GC prefix: the first row "2+1 axe, 12-14t" reads GC1A
    // and GC1B.
    static const std::vector<const char*> rows = {
        "Vehicule 2+1 axe, 12-14t",    "Vehicule 2+1 axe, 14-16t",
        "Vehicule 2+1 axe, 16-18t",    "Vehicule 2+1 axe, 18-20t",
        "Vehicule 2+1 axe, 20-22t",    "Vehicule 2+1 axe, 22-23t",
        "Vehicule 2+1 axe, 23-25t",    "Vehicule 2+1 axe, peste 25t",
        "Vehicule 2+2 axe, 23-25t",    "Vehicule 2+2 axe, 25-26t",
        "Vehicule 2+2 axe, 26-28t",    "Vehicule 2+2 axe, 28-29t",
        "Vehicule 2+2 axe, 29-31t",    "Vehicule 2+2 axe, 31-33t",
        "Vehicule 2+2 axe, 33-36t",    "Vehicule 2+2 axe, peste 36t",
        "Vehicule 2+3 axe, 36-38t",    "Vehicule 2+3 axe, peste 38t",
        "Vehicule 3+2 axe, 36-38t",    "Vehicule 3+2 axe, 38-40t",
        "Vehicule 3+2 axe, peste 40t", "Vehicule 3+3 axe, 36-38t",
        "Vehicule 3+3 axe, 38-40t",    "Vehicule 3+3 axe, peste 40t"};
    return rows;
}

// Shared caption for the reduction rows. buildingsPage also picks it for any extra setting whose
// name contains "RED".
const QString kReduction = QStringLiteral("Reducere pentru plata integrala anticipata (%)");
// Used by buildingsPage for an extra setting whose catalogue caption is empty.
const QString kValueRate = QStringLiteral("Cota impozit pe valoare, persoane juridice (%)");

// Read-only grid that selects one whole row at a time, so currentRow can read the row from the
// view's current index. The object name is the one passed in.
QTableView* newGridView(QWidget* parent, QStandardItemModel* model, const char* name) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return view;
}

// All buttons share a minimum size; a tooltip is set only when the hint is not empty.
QPushButton* button(const QString& text, const char* name, QWidget* parent,
                    const QString& hint = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(28);
    b->setMinimumWidth(96);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

}  // namespace

AdministrationWindow::AdministrationWindow(app::AppState& state, app::Settings& settings,
                                           app::Registry& registry, QWidget* parent)
    : QDialog(parent), state_(state), settings_(settings), registry_(registry) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(qs(app::kFormTitle));
    setModal(true);

    // Kept as a member so that the folder handlers ask through it. An empty answer from the folder
    // dialog, as on cancel, becomes nullopt, and the handlers then do nothing.
    chooseFolder_ = [this](const QString& title) -> std::optional<std::filesystem::path> {
        const QString folder = QFileDialog::getExistingDirectory(this, title);
        if (folder.isEmpty()) return std::nullopt;
        return std::filesystem::path(folder.toStdString());
    };
    // Quitting is posted through a zero-delay timer, so it runs only after the current click
    // handler has returned to the event loop.
    endProgram_ = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };

    // One Field per catalogue entry, in catalogue order. Fields keep a pointer to the entry, so
    // the catalogue's entries must outlive this window. Edit and combo start null until a page
    // asks for the widget.
    for (const app::SettingDef& def : app::settingsCatalogue())
        fields_.push_back({&def});

    // Zero margins let the gradient band reach the edges of the window.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header band 40 pixels high with a white, bold title 1.3 times the normal size.
    auto* head = new GradientBand(this);
    head->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    head->setFixedHeight(40);
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(16, 0, 16, 0);
    auto* title = new QLabel(qs(app::kFormTitle), head);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titlePalette);
    headLayout->addWidget(title);
    root->addWidget(head);

    // The page list keeps a fixed width of 230 and the page stack takes all of the remaining
    // width.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(10, 10, 10, 0);
    middle->setSpacing(10);
    Pagini_ = new QListWidget(this);
    Pagini_->setObjectName(QStringLiteral("Pagini"));
    Pagini_->setFixedWidth(230);
    Pages_ = new QStackedWidget(this);
    Pages_->setObjectName(QStringLiteral("Pagini_continut"));
    Pages_->setFrameShape(QFrame::StyledPanel);
    middle->addWidget(Pagini_);
    middle->addWidget(Pages_, 1);
    root->addLayout(middle, 1);

    // Both models must exist before buildPages, because generalPage and zonesPage set their header
    // labels and attach views to them.
    usersModel_ = new QStandardItemModel(0, 5, this);
    localitiesModel_ = new QStandardItemModel(0, 3, this);
    // Creates every page, and with them most field widgets, in the order given in buildPages.
    buildPages();

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 10, 10, 10);
    bottom->setSpacing(10);
    Clasificare_ = button(QStringLiteral("Coduri clasificare"), "Clasificare", this);
    Modele_ = button(QStringLiteral("Modele de listare"), "Modele", this);
    // Each menu entry opens a listing template from the data folder through onTemplateChosen.
    Modele_menu_ = new QMenu(Modele_);
    Modele_menu_->setObjectName(QStringLiteral("ModeleMeniu"));
    Modele_menu_->addAction(QStringLiteral("Model Lista Plati - Registru de casa"), this,
                            [this] { onTemplateChosen(cash::kPaymentsTemplate); });
    Modele_menu_->addAction(QStringLiteral("Model Registru de casa"), this,
                            [this] { onTemplateChosen(cash::kRegisterTemplate); });
    Modele_->setMenu(Modele_menu_);
    Salveaza_ = button(QStringLiteral("Salveaza si inchide"), "Salveaza", this);
    Renunt_ = button(QStringLiteral("Renunt la schimbari"), "Renunt", this);
    // A minimum width of 150 for the bottom buttons overrides the 96 that button() sets.
    for (QPushButton* b : {Clasificare_, Modele_, Salveaza_, Renunt_})
        b->setMinimumWidth(150);
    bottom->addWidget(Clasificare_);
    bottom->addWidget(Modele_);
    bottom->addStretch(1);
    bottom->addWidget(Salveaza_);
    bottom->addWidget(Renunt_);
    root->addLayout(bottom);

    // Stays disabled until setClassificationCodesHook supplies a non-empty hook.
    Clasificare_->setEnabled(false);
    // The hook is tested again, because an empty hook can be set later.
    connect(Clasificare_, &QPushButton::clicked, this, [this] {
        if (classificationCodes_) classificationCodes_();
    });
    connect(Salveaza_, &QPushButton::clicked, this, &AdministrationWindow::onSaveAndCloseClicked);
    // Rejecting goes through done, which reloads the stored settings and so drops all edits.
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
    // Heading rows cannot be selected, so only page rows reach onPagesClicked.
    connect(Pagini_, &QListWidget::currentRowChanged, this, [this] { onPagesClicked(); });

    // Enter moves the focus in every edit; no button reacts to Enter by default.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        enterMovesFocus(e);
    // Runs after buildPages, so the buttons of every page are included. Without this, Enter in an
    // edit could trigger a dialog button.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // The two edit dialogs are created after the loops above, so their own buttons keep their
    // default-button settings.
    AddZona_ = new LocalityDialog(this);
    AddUser_ = new UserDialog(this);
    // Row 0 is "Date generale", which shows stack page 0.
    Pagini_->setCurrentRow(0);
    resize(1180, 860);
}

// Defined here, where the types held by the unique_ptr members are complete.
AdministrationWindow::~AdministrationWindow() = default;

// ---- pages ----------------------------------------------------------------

QLineEdit* AdministrationWindow::makeEdit(const app::SettingDef& def, QWidget* parent) {
    // isNumericSetting chooses the widget. Numeric edits get the narrow rate width; text edits
    // take at most 40 characters and the wide text width.
    const bool numeric = app::isNumericSetting(def.form, def.name);
    // Rates take "," and "." alike as the decimal point.
    QLineEdit* edit =
        numeric ? new NumericEdit(app::kSettingWholeDigits, app::kSettingFractionDigits, parent)
                : new QLineEdit(parent);
    // The edit is named after its setting, just as the drop-downs are.
    edit->setObjectName(QString::fromStdString(def.name));
    if (numeric) {
        edit->setFixedWidth(kRateWidth);
    } else {
        edit->setMaxLength(40);
        edit->setFixedWidth(kTextWidth);
    }
    // The catalogue caption becomes the tooltip, with its line breaks replaced by spaces so that
    // it shows on one line.
    if (!def.caption.empty()) edit->setToolTip(qs(def.caption).replace('\n', ' '));
    return edit;
}

// Matches the form exactly and the name without regard to ASCII case, and returns the widget
// created by an earlier call when there is one. So a setting is given one widget for the life of
// the window. New widgets have no parent until a layout takes them. Returns nullptr when no
// catalogue entry matches.
QWidget* AdministrationWindow::fieldOf(std::string_view form, std::string_view name) {
    for (Field& f : fields_) {
        if (f.def->form != form || app::toUpperAscii(f.def->name) != app::toUpperAscii(name))
            continue;
        if (f.edit) return f.edit;
        if (f.combo) return f.combo;
        // Only these two main-form settings become drop-downs. The test compares the catalogue
        // name exactly, although the lookup above ignored case.
        const bool dropDown = f.def->form == app::kMainForm &&
                              (f.def->name == "ComboBox2" || f.def->name == "ComboBox3");
        if (dropDown) {
            f.combo = new QComboBox;
            f.combo->setObjectName(QString::fromStdString(f.def->name));
            // ComboBox2 lists the zone items and ComboBox3 the rank items.
            for (const auto& item :
                 f.def->name == "ComboBox2" ? app::zoneItems() : app::rankItems())
                f.combo->addItem(QString::fromStdString(item));
            f.combo->setFixedWidth(kRateWidth);
            return f.combo;
        }
        // Every other setting gets an edit, numeric or text as makeEdit decides.
        f.edit = makeEdit(*f.def, nullptr);
        return f.edit;
    }
    return nullptr;
}

// Appends one captioned row for each field of the page tag that has no widget yet, captioned with
// its name when the catalogue caption is empty. row is advanced, so the caller can go on below.
// Because fields placed before are skipped, the pages call it after their own explicit placements.
void AdministrationWindow::addRemaining(const char* page, QGridLayout* grid, int& row) {
    for (Field& f : fields_) {
        if (f.def->page != page || f.edit || f.combo) continue;
        QWidget* w = fieldOf(f.def->form, f.def->name);
        grid->addWidget(caption(f.def->caption.empty() ? qs(f.def->name) : qs(f.def->caption),
                                grid->parentWidget()),
                        row, 0);
        grid->addWidget(w, row, 1, Qt::AlignLeft);
        ++row;
    }
}

// Builds every page and one list row for each. An entry without a page is a heading row in the
// list.
void AdministrationWindow::buildPages() {
    struct Entry {
        QString text;
        QWidget* page;
    };
    // The pages are built in the order written, because a braced list evaluates its elements in
    // that order. As addRemaining skips fields that already have widgets, a field placed by an
    // earlier page never shows again on a later one.
    const std::vector<Entry> entries = {
        {QStringLiteral("Date generale"), generalPage()},
        {QStringLiteral("Zone si localitati"), zonesPage()},
        {QStringLiteral("Constante de calcul"), nullptr},
        {QStringLiteral("Teren extravilan"), extraUrbanPage()},
        {QStringLiteral("Cladiri"),
         buildingsPage("Pag2", "ICZ", "IC2Z", {"ICRED", "NumericEdit1", "CoefPJ3"})},
        {QStringLiteral("Cladiri anexe"),
         buildingsPage("Pag3", "IA1Z", "IA2Z", {"IARED", "NumericEdit2"})},
        {QStringLiteral("Teren intravilan"), urbanPage()},
        {QStringLiteral("Mijloace de transport"), vehiclesPage()},
        {QStringLiteral("Taxa de pasunat"),
         listPage("Pag6", QStringLiteral("Taxa de pasunat (lei / animal)"))},
        {QStringLiteral("Alte taxe"), listPage("Pag7", QStringLiteral("Alte taxe"))},
        {QStringLiteral("Autovehicule peste 12 t"),
         heavyPage("Pag8", "FR12", "G", lorryRows(),
                   QStringLiteral("Autovehicule de transport marfa cu masa totala autorizata "
                                  "egala sau mai mare de 12 tone (lei / an)"))},
        {QStringLiteral("Combinatii peste 12 t"),
         heavyPage("Pag9", "FRCOMB", "GC", roadTrainRows(),
                   QStringLiteral("Combinatii de autovehicule (autoarticulate, trenuri rutiere) "
                                  "de peste 12 tone (lei / an)"))},
        {QStringLiteral("Mijloace de transport pe apa"), waterPage()},
    };
    // List rows and stack indices differ because headings take a list row but no page. Each item
    // stores its stack index in UserRole, or -1 for a heading: "Teren extravilan" is list row 3
    // but stack page 2.
    for (const Entry& e : entries) {
        auto* item = new QListWidgetItem(e.text, Pagini_);
        if (!e.page) {
            // A heading: it selects nothing.
            item->setFlags(Qt::NoItemFlags);
            item->setForeground(palette().color(QPalette::WindowText));
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            item->setData(Qt::UserRole, -1);
            continue;
        }
        // A page taller than the screen scrolls; the buttons under the pages stay in view.
        item->setData(Qt::UserRole, Pages_->addWidget(scrollingBody(e.page, Pages_)));
        // Page names are indented three spaces under the bold headings.
        item->setText(QStringLiteral("   ") + e.text);
    }
    Pagini_->setSpacing(2);
}

QWidget* AdministrationWindow::generalPage() {
    Page p = newPage(QStringLiteral("Date generale"));

    auto* identity = new QGroupBox(QStringLiteral("Date de identificare"), p.widget);
    auto* form = new QFormLayout(identity);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    // Identity fields of the main form, listed by setting name with their shown label, in the
    // order they appear.
    const std::pair<const char*, const char*> texts[] = {
        {"PrimariaLab", "Primaria"}, {"JudetulLab", "Judetul"},         {"PrimarLab", "Primar"},
        {"ContabilLab", "Contabil"}, {"LocalitateaLab", "Localitatea"}, {"CUILab", "Cod fiscal"}};
    for (const auto& [name, label] : texts)
        form->addRow(QString::fromLatin1(label), fieldOf(app::kMainForm, name));

    auto* options = new QGroupBox(QStringLiteral("Optiuni"), p.widget);
    auto* optionsLayout = new QVBoxLayout(options);
    // The two check boxes are not part of fields_; fillFromSettings and storeIntoSettings read and
    // write them through their own settings.
    PreviewL_ = new QCheckBox(QStringLiteral("Arata chitanta inainte de listare"), options);
    PreviewL_->setObjectName(QStringLiteral("PreviewL"));
    Bonif50_ = new QCheckBox(QStringLiteral("Acorda bonificatie pentru sume sub 50 ron"), options);
    Bonif50_->setObjectName(QStringLiteral("Bonif50"));
    optionsLayout->addWidget(PreviewL_);
    optionsLayout->addWidget(Bonif50_);
    optionsLayout->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    // The identity box and the options box share the width 3 to 2.
    top->addWidget(identity, 3);
    top->addWidget(options, 2);
    p.layout->addLayout(top);

    auto* usersBox = new QGroupBox(QStringLiteral("Gestiune utilizatori"), p.widget);
    auto* usersLayout = new QHBoxLayout(usersBox);
    // Five columns, in the order in which refreshUsers fills each row.
    usersModel_->setHorizontalHeaderLabels({QStringLiteral("Nume utilizator"),
                                            QStringLiteral("Rang"), QStringLiteral("Legitimatia"),
                                            QStringLiteral("Seria"), QStringLiteral("De la nr.")});
    users_ = newGridView(usersBox, usersModel_, "Utilizatori");
    users_->setMinimumHeight(200);
    usersLayout->addWidget(users_, 1);
    auto* userButtons = new QVBoxLayout;
    auto* adaugare = button(QStringLiteral("Adaugare"), "Adaugare", usersBox);
    auto* modificare = button(QStringLiteral("Modificare"), "Modificare", usersBox);
    auto* stergere = button(QStringLiteral("Stergere"), "Stergere", usersBox);
    for (QPushButton* b : {adaugare, modificare, stergere})
        userButtons->addWidget(b);
    userButtons->addStretch(1);
    usersLayout->addLayout(userButtons);
    p.layout->addWidget(usersBox, 1);
    connect(adaugare, &QPushButton::clicked, this, &AdministrationWindow::onAddUserClicked);
    connect(modificare, &QPushButton::clicked, this, &AdministrationWindow::onModifyUserClicked);
    connect(stergere, &QPushButton::clicked, this, &AdministrationWindow::onDeleteUserClicked);
    // A double-click does the same as "Modificare".
    connect(users_, &QTableView::doubleClicked, this, &AdministrationWindow::onModifyUserClicked);

    auto* folders = new QGroupBox(QStringLiteral("Baza de date si salvari automate"), p.widget);
    auto* grid = new QGridLayout(folders);
    grid->setHorizontalSpacing(10);
    // These labels show the folder labels given by the service in prepare. The clear handlers
    // check the text shown here.
    CaleServer_ = new QLabel(folders);
    CaleServer_->setObjectName(QStringLiteral("CaleServer"));
    CaleSalvari_ = new QLabel(folders);
    CaleSalvari_->setObjectName(QStringLiteral("CaleSalvari"));
    for (QLabel* l : {CaleServer_, CaleSalvari_}) {
        // The text can be selected with the mouse, so a path can be copied.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setMinimumWidth(300);
    }
    auto* modServer = button(QStringLiteral("Modificare"), "ModServer", folders,
                             QStringLiteral("Modificare cale server."));
    auto* stergServer = button(QStringLiteral("Stergere"), "StergServer", folders,
                               QStringLiteral("Stergere cale server. Lucru local."));
    auto* modSalvari = button(QStringLiteral("Modificare"), "ModSalvari", folders,
                              QStringLiteral("Modificare cale salvari automate."));
    auto* stergSalvari = button(QStringLiteral("Stergere"), "StergSalvari", folders,
                                QStringLiteral("Stergere cale salvari automate."));
    grid->addWidget(caption(QStringLiteral("Cale Server :"), folders), 0, 0);
    grid->addWidget(CaleServer_, 0, 1);
    grid->addWidget(modServer, 0, 2);
    grid->addWidget(stergServer, 0, 3);
    grid->addWidget(caption(QStringLiteral("Cale Salvari :"), folders), 1, 0);
    grid->addWidget(CaleSalvari_, 1, 1);
    grid->addWidget(modSalvari, 1, 2);
    grid->addWidget(stergSalvari, 1, 3);
    grid->setColumnStretch(1, 1);
    p.layout->addWidget(folders);
    connect(modServer, &QPushButton::clicked, this, &AdministrationWindow::onChooseServerClicked);
    connect(stergServer, &QPushButton::clicked, this, &AdministrationWindow::onClearServerClicked);
    connect(modSalvari, &QPushButton::clicked, this,
            &AdministrationWindow::onChooseBackupFolderClicked);
    connect(stergSalvari, &QPushButton::clicked, this,
            &AdministrationWindow::onClearBackupFolderClicked);

    // Any other PGen fields go below the boxes above.
    auto* rest = new QGridLayout;
    int row = 0;
    addRemaining("PGen", rest, row);
    p.layout->addLayout(rest);
    return p.widget;
}

// The zone and rank drop-downs set here prefill the "Adaugare zona" dialog in
// onAddLocalityClicked.
QWidget* AdministrationWindow::zonesPage() {
    Page p = newPage(QStringLiteral("Stabilirea zonelor"));
    auto* defaults =
        new QGroupBox(QStringLiteral("Valori propuse pentru o localitate noua"), p.widget);
    auto* form = new QFormLayout(defaults);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Zona"), fieldOf(app::kMainForm, "ComboBox2"));
    form->addRow(QStringLiteral("Rangul"), fieldOf(app::kMainForm, "ComboBox3"));
    p.layout->addWidget(defaults);

    auto* box = new QGroupBox(QStringLiteral("Localitati"), p.widget);
    auto* layout = new QHBoxLayout(box);
    // Three columns, in the order in which refreshLocalities fills each row.
    localitiesModel_->setHorizontalHeaderLabels(
        {QStringLiteral("Localitatea"), QStringLiteral("Zona"), QStringLiteral("Rangul")});
    localitiesView_ = newGridView(box, localitiesModel_, "Localitati");
    layout->addWidget(localitiesView_, 1);
    auto* buttons = new QVBoxLayout;
    auto* adauga = button(QStringLiteral("Adauga"), "Adauga", box);
    auto* modifica = button(QStringLiteral("Modifica"), "Modifica", box);
    auto* sterge = button(QStringLiteral("Sterge"), "Sterge", box);
    for (QPushButton* b : {adauga, modifica, sterge})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    p.layout->addWidget(box, 1);
    connect(adauga, &QPushButton::clicked, this, &AdministrationWindow::onAddLocalityClicked);
    connect(modifica, &QPushButton::clicked, this, &AdministrationWindow::onModifyLocalityClicked);
    connect(sterge, &QPushButton::clicked, this, &AdministrationWindow::onDeleteLocalityClicked);
    // A double-click does the same as "Modifica".
    connect(localitiesView_, &QTableView::doubleClicked, this,
            &AdministrationWindow::onModifyLocalityClicked);
    return p.widget;
}

// "Explicatii" at the bottom right of a rate page.
static void addExplanations(QVBoxLayout* layout, QWidget* page, AdministrationWindow* form,
                            const std::function<void()>& click) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* b = new QPushButton(QStringLiteral("Explicatii"), page);
    b->setObjectName(QStringLiteral("Explicatii"));
    b->setMinimumSize(110, 28);
    row->addWidget(b);
    layout->addLayout(row);
    // The form is the context of the connection, so the connection ends when the form is
    // destroyed.
    QObject::connect(b, &QPushButton::clicked, form, click);
}

// Eleven use categories by five zones. Row n shows the caption of EC{n}ZA and the edits EC{n}ZA to
// EC{n}ZE: n = 4 shows EC4ZA to EC4ZE in columns 1 to 5.
QWidget* AdministrationWindow::extraUrbanPage() {
    Page p = newPage(QStringLiteral("Impozit pe teren extravilan (lei / ha)"));
    QGridLayout* grid = newGrid(p.layout);
    grid->addWidget(columnHeader(QStringLiteral("Categoria de folosinta"), p.widget), 0, 0,
                    Qt::AlignLeft);
    for (int z = 0; z < 5; ++z)
        grid->addWidget(columnHeader(QStringLiteral("Zona ") + QLatin1Char(kZones[z]), p.widget), 0,
                        z + 1);
    for (int n = 1; n <= 11; ++n) {
        const std::string first = "EC" + std::to_string(n) + "ZA";
        // The returned entry is dereferenced without a test, so every EC{n}ZA must be in the
        // catalogue.
        const app::SettingDef* def = app::findSetting(app::kMainForm, first);
        grid->addWidget(caption(qs(def->caption), p.widget), n, 0);
        for (int z = 0; z < 5; ++z)
            grid->addWidget(fieldOf(app::kMainForm, "EC" + std::to_string(n) + "Z" + kZones[z]), n,
                            z + 1);
    }
    // The empty stretching column 6 keeps the rate columns packed to the left.
    grid->setColumnStretch(6, 1);
    // Row 0 is the header and rows 1 to 11 are the categories. Row 12 is a 10-pixel gap, ERED goes
    // in row 13 and the remaining Pag1 fields start at row 14.
    int row = 12;
    grid->setRowMinimumHeight(row++, 10);
    grid->addWidget(caption(kReduction, p.widget), row, 0);
    grid->addWidget(fieldOf(app::kMainForm, "ERED"), row++, 1);
    addRemaining("Pag1", grid, row);
    p.layout->addStretch(1);
    addExplanations(p.layout, p.widget, this, [this] { onExplanationsClicked(); });
    return p.widget;
}

// Two boxes, one per prefix, each a grid of zones A to D by ranks 0 to 5. The cell name is prefix
// + zone + "R" + rank: prefix ICZ, zone B, rank 2 gives ICZBR2. Each box title is the caption of
// prefix + "AR0" followed by " ...".
QWidget* AdministrationWindow::buildingsPage(const char* page, const char* first,
                                             const char* second, std::vector<const char*> extras) {
    // The page tag only chooses the heading text.
    const bool annexes = std::string(page) == "Pag3";
    Page p = newPage(annexes ? QStringLiteral("Impozit pe cladiri anexe (lei / mp)")
                             : QStringLiteral("Impozit pe cladiri (lei / mp)"));
    for (const char* prefix : {first, second}) {
        const app::SettingDef* def = app::findSetting(app::kMainForm, std::string(prefix) + "AR0");
        auto* box = new QGroupBox(p.widget);
        auto* boxLayout = new QVBoxLayout(box);
        auto* title = new QLabel(qs(def->caption) + QStringLiteral(" ..."), box);
        title->setWordWrap(true);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        boxLayout->addWidget(title);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(5);
        boxLayout->addLayout(grid);
        grid->addWidget(columnHeader(QStringLiteral("Zona \\ Rang"), box), 0, 0, Qt::AlignLeft);
        for (int r = 0; r <= 5; ++r)
            grid->addWidget(
                columnHeader(QStringLiteral("Rang ") + QLatin1String(kRankNames[r]), box), 0,
                r + 1);
        for (int z = 0; z < 4; ++z) {
            grid->addWidget(caption(QStringLiteral("Zona ") + QLatin1Char(kZones[z]), box), z + 1,
                            0);
            for (int r = 0; r <= 5; ++r)
                grid->addWidget(fieldOf(app::kMainForm,
                                        std::string(prefix) + kZones[z] + "R" + std::to_string(r)),
                                z + 1, r + 1);
        }
        grid->setColumnMinimumWidth(0, 120);
        // Column 7, past the six rank columns, takes the spare width.
        grid->setColumnStretch(7, 1);
        p.layout->addWidget(box);
    }
    auto* grid = newGrid(p.layout);
    int row = 0;
    // Extras are captioned in this order: a name containing "RED" gets kReduction, otherwise the
    // catalogue caption followed by " (%)", otherwise kValueRate. ICRED gets the reduction
    // caption, and CoefPJ3 gets its caption with " (%)" when it has one.
    for (const char* name : extras) {
        const std::string n = name;
        const app::SettingDef* def = app::findSetting(app::kMainForm, n);
        const QString text = n.find("RED") != std::string::npos ? kReduction
                             : !def->caption.empty()            ? qs(def->caption) + " (%)"
                                                                : kValueRate;
        grid->addWidget(caption(text, p.widget), row, 0);
        grid->addWidget(fieldOf(app::kMainForm, n), row++, 1);
    }
    // Remaining fields of the page tag go below the extras, in columns 0 and 1.
    addRemaining(page, grid, row);
    grid->setColumnStretch(2, 1);
    p.layout->addStretch(1);
    addExplanations(p.layout, p.widget, this, [this] { onExplanationsClicked(); });
    return p.widget;
}

// Row 1 holds ICCA to ICCE. Categories c = 1 to 8 fill rows 4 to 11, where zones are digits rather
// than letters: c = 3 goes in row 6 and shows IA31 to IA35, captioned from IA31.
QWidget* AdministrationWindow::urbanPage() {
    Page p = newPage(QStringLiteral("Impozit pe teren intravilan"));
    QGridLayout* grid = newGrid(p.layout);
    grid->addWidget(columnHeader(QStringLiteral("Categoria de folosinta"), p.widget), 0, 0,
                    Qt::AlignLeft);
    for (int z = 0; z < 5; ++z)
        grid->addWidget(columnHeader(QStringLiteral("Zona ") + QLatin1Char(kZones[z]), p.widget), 0,
                        z + 1);
    grid->addWidget(caption(QStringLiteral("Curti, constructii (lei / mp)"), p.widget), 1, 0);
    for (int z = 0; z < 5; ++z)
        grid->addWidget(fieldOf(app::kMainForm, std::string("ICC") + kZones[z]), 1, z + 1);
    grid->setRowMinimumHeight(2, 10);
    auto* sub = columnHeader(QStringLiteral("Alte categorii (lei / ha)"), p.widget);
    grid->addWidget(sub, 3, 0, Qt::AlignLeft);
    for (int c = 1; c <= 8; ++c) {
        const app::SettingDef* def =
            app::findSetting(app::kMainForm, "IA" + std::to_string(c) + "1");
        grid->addWidget(caption(qs(def->caption), p.widget), c + 3, 0);
        for (int z = 1; z <= 5; ++z)
            grid->addWidget(fieldOf(app::kMainForm, "IA" + std::to_string(c) + std::to_string(z)),
                            c + 3, z);
    }
    // The last category is in row 11, so row 12 is a gap, IIRED goes in row 13 and the remaining
    // Pag4 fields start at row 14.
    int row = 12;
    grid->setRowMinimumHeight(row++, 10);
    grid->addWidget(caption(kReduction, p.widget), row, 0);
    grid->addWidget(fieldOf(app::kMainForm, "IIRED"), row++, 1);
    addRemaining("Pag4", grid, row);
    grid->setColumnStretch(6, 1);
    p.layout->addStretch(1);
    addExplanations(p.layout, p.widget, this, [this] { onExplanationsClicked(); });
    return p.widget;
}

QWidget* AdministrationWindow::vehiclesPage() {
    Page p = newPage(QStringLiteral("Impozit pe mijloace de transport (lei)"));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    p.layout->addLayout(columns);

    // Lays out AUTO{n} rows in the order given. captions[i] replaces the catalogue caption only
    // where it exists and is not empty.
    auto addList = [&](QGroupBox* box, const std::vector<int>& numbers,
                       const std::vector<QString>& captions, bool fixedPitch) {
        auto* grid = new QGridLayout(box);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(5);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const std::string name = "AUTO" + std::to_string(numbers[i]);
            const app::SettingDef* def = app::findSetting(app::kMainForm, name);
            const QString text =
                i < captions.size() && !captions[i].isEmpty() ? captions[i] : qs(def->caption);
            auto* label = caption(text, box);
            label->setWordWrap(!fixedPitch);
            // The capacity bands are spaced to line up in columns.
            if (fixedPitch) label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            grid->addWidget(label, static_cast<int>(i), 0);
            grid->addWidget(fieldOf(app::kMainForm, name), static_cast<int>(i), 1, Qt::AlignTop);
        }
        grid->setColumnStretch(0, 1);
        // A stretching row after the last one keeps the rows at the top of the box.
        grid->setRowStretch(static_cast<int>(numbers.size()), 1);
    };

    auto* cars = new QGroupBox(
        QStringLiteral("Autoturisme, motociclete, dupa capacitatea cilindrica (cmc)"), p.widget);
    // Rows follow the order of this list, not the setting numbers: AUTO23 comes first and AUTO10
    // last.
    addList(cars, {23, 22, 21, 20, 19, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, true);
    columns->addWidget(cars, 1);

    auto* right = new QVBoxLayout;
    auto* others = new QGroupBox(QStringLiteral("Impozit lei/200cmc"), p.widget);
    // Only the first of the three rows, AUTO11, gets a caption of its own; AUTO12 and AUTO13 keep
    // the catalogue's.
    addList(others, {11, 12, 13},
            {QStringLiteral("Alte autovehicule pana la 12 tone, autoturisme de teren din "
                            "productie interna")},
            false);
    right->addWidget(others);
    auto* trailers = new QGroupBox(QStringLiteral("Remorci, semiremorci, rulote"), p.widget);
    addList(trailers, {14, 15, 16, 17}, {}, false);
    right->addWidget(trailers);
    auto* reduction = new QGroupBox(p.widget);
    auto* grid = new QGridLayout(reduction);
    grid->addWidget(caption(kReduction, reduction), 0, 0);
    // NumericEdit3 takes row 0 and the remaining Pag5 fields start at row 1.
    grid->addWidget(fieldOf(app::kMainForm, "NumericEdit3"), 0, 1);
    int row = 1;
    addRemaining("Pag5", grid, row);
    grid->setColumnStretch(0, 1);
    right->addWidget(reduction);
    right->addStretch(1);
    columns->addLayout(right, 1);
    p.layout->addStretch(1);
    return p.widget;
}

// The whole page comes from addRemaining, so it shows the fields of the page tag that no earlier
// page has placed.
QWidget* AdministrationWindow::listPage(const char* page, const QString& title) {
    Page p = newPage(title);
    QGridLayout* grid = newGrid(p.layout);
    int row = 0;
    addRemaining(page, grid, row);
    grid->setColumnMinimumWidth(0, 320);
    grid->setColumnStretch(2, 1);
    p.layout->addStretch(1);
    return p.widget;
}

// The cells belong to the given settings form, not to the main form. Row index r reads prefix + (r
// + 1) + "A" in the air-suspension column and "B" in the other.
QWidget* AdministrationWindow::heavyPage(const char* page, const char* form, const char* prefix,
                                         const std::vector<const char*>& rows,
                                         const QString& title) {
    Page p = newPage(title);
    auto* panel = new QWidget(p.widget);
    panel->setObjectName(QString::fromLatin1(form));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    grid->addWidget(columnHeader(QStringLiteral("Numar axe, masa totala autorizata"), panel), 0, 0,
                    Qt::AlignLeft);
    grid->addWidget(columnHeader(QStringLiteral("Cu suspensie\npneumatica"), panel), 0, 1);
    grid->addWidget(columnHeader(QStringLiteral("Fara suspensie\npneumatica"), panel), 0, 2);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        grid->addWidget(caption(QString::fromLatin1(rows[r]), panel), row, 0);
        for (int c = 0; c < 2; ++c) {
            QWidget* w = fieldOf(form, prefix + std::to_string(r + 1) + (c == 0 ? "A" : "B"));
            // The widget gets the panel as its parent before it is added to the panel's grid.
            w->setParent(panel);
            grid->addWidget(w, row, c + 1, Qt::AlignCenter);
        }
    }
    // Remaining fields of the page tag go below the last vehicle row.
    int row = static_cast<int>(rows.size()) + 1;
    addRemaining(page, grid, row);
    grid->setColumnMinimumWidth(0, 260);
    grid->setColumnStretch(3, 1);
    p.layout->addWidget(panel);
    p.layout->addStretch(1);
    return p.widget;
}

QWidget* AdministrationWindow::waterPage() {
    Page p = newPage(QStringLiteral("Impozit pe mijloace de transport pe apa (lei)"));
    QGridLayout* grid = newGrid(p.layout);
    // Band lines whose caption the catalogue leaves to the group heading.
    const std::map<int, QString> bands = {
        {7, QStringLiteral("b) Peste 500 CP si pana la 2.000 CP inclusiv")},
        {8, QStringLiteral("c) Peste 2.000 CP si pana la 4.000 CP inclusiv")},
        {12, QStringLiteral("b) Cu capacitatea de incarcare intre 1.500 t si 3.000 t inclusiv")}};
    int row = 0;
    for (int n = 1; n <= 13; ++n) {
        if (n == 6 || n == 11) {
            auto* group = columnHeader(n == 6 ? QStringLiteral("6. Remorchere si impingatoare")
                                              : QStringLiteral("8. Ceamuri, slepuri si barje "
                                                               "fluviale:"),
                                       p.widget);
            group->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            grid->addWidget(group, row++, 0);
        }
        const std::string name = "APA" + std::to_string(n);
        const app::SettingDef* def = app::findSetting(app::kMainForm, name);
        const bool band = (n >= 6 && n <= 9) || n >= 11;
        QString text = bands.count(n) ? bands.at(n) : qs(def->caption).replace('\n', ' ');
        if (band) text = QStringLiteral("      ") + text;
        grid->addWidget(caption(text, p.widget), row, 0);
        grid->addWidget(fieldOf(app::kMainForm, name), row++, 1);
    }
    addRemaining("Pag10", grid, row);
    grid->setColumnStretch(2, 1);
    p.layout->addStretch(1);
    return p.widget;
}

// ---- state ----------------------------------------------------------------

QLineEdit* AdministrationWindow::settingEdit(std::string_view form, std::string_view name) const {
    // Matches both form and name without regard to ASCII case and returns the first match's edit.
    // That is null while no page has created the field, or when the field is a drop-down.
    for (const Field& f : fields_)
        if (app::toUpperAscii(f.def->form) == app::toUpperAscii(form) &&
            app::toUpperAscii(f.def->name) == app::toUpperAscii(name))
            return f.edit;
    return nullptr;
}

// Looks at the main form only. The result is null when the name is unknown or when the field is
// not a drop-down.
QComboBox* AdministrationWindow::settingCombo(std::string_view name) const {
    for (const Field& f : fields_)
        if (f.def->form == app::kMainForm &&
            app::toUpperAscii(f.def->name) == app::toUpperAscii(name))
            return f.combo;
    return nullptr;
}

// A non-empty hook enables the button; an empty one disables it again.
void AdministrationWindow::setClassificationCodesHook(std::function<void()> hook) {
    classificationCodes_ = std::move(hook);
    Clasificare_->setEnabled(static_cast<bool>(classificationCodes_));
}

// Fields that have no widget are skipped. For a drop-down, findText gives -1 when the stored text
// is not one of its items, and the drop-down is then left with no selection.
void AdministrationWindow::fillFromSettings() {
    for (Field& f : fields_) {
        const QString value = QString::fromStdString(settings_.text(f.def->form, f.def->name));
        if (f.edit) f.edit->setText(value);
        if (f.combo) f.combo->setCurrentIndex(f.combo->findText(value));
    }
    PreviewL_->setChecked(settings_.previewReceipts());
    Bonif50_->setChecked(settings_.reductionUnder50());
}

// Only fields that have widgets are written. The check boxes are stored through their own setters.
void AdministrationWindow::storeIntoSettings() {
    for (const Field& f : fields_) {
        if (f.edit) settings_.set(f.def->form, f.def->name, f.edit->text().toStdString());
        if (f.combo) settings_.set(f.def->form, f.def->name, f.combo->currentText().toStdString());
    }
    settings_.setPreviewReceipts(PreviewL_->isChecked());
    settings_.setReductionUnder50(Bonif50_->isChecked());
}

// Builds the counter file and the service for this database and loads localities and users. A
// refusal from the service is shown under the form title and any other failure under the
// application title. Either way admin_ is reset so that every handler does nothing, and false is
// returned. db_ is set before anything can throw.
bool AdministrationWindow::prepare(db::Database& db) {
    try {
        db_ = &db;
        counters_ = std::make_unique<db::CounterFile>(db.dataFolder());
        admin_ =
            std::make_unique<app::Administration>(state_, settings_, db, *counters_, registry_);
        admin_->refreshLocalities();
        admin_->loadUsers();
    } catch (const app::AdministrationDenied& e) {
        admin_.reset();
        MessageDialog::errorMessage(qs(app::kFormTitle), QString::fromUtf8(e.what()),
                                    parentWidget());
        return false;
    } catch (const std::exception& e) {
        admin_.reset();
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromUtf8(e.what()),
                                    parentWidget());
        return false;
    }
    // Runs only after success; it fills the widgets from the settings.
    fillFromSettings();
    // The first row is selected when the list has any rows.
    refreshUsers(admin_->users().empty() ? std::nullopt : std::optional<std::size_t>(0));
    refreshLocalities(admin_->localities().empty() ? std::nullopt : std::optional<std::size_t>(0));
    CaleServer_->setText(QString::fromStdString(admin_->serverLabel()));
    CaleSalvari_->setText(QString::fromStdString(admin_->backupLabel()));
    // Every opening starts on the first page.
    Pagini_->setCurrentRow(0);
    return true;
}

// Shows the form modally, and only when prepare succeeded.
void AdministrationWindow::open(db::Database& db) {
    if (!prepare(db)) return;
    exec();
}

// The template is looked for under the data folder. A missing file is reported before any attempt
// to open it. A refusal from openFile is shown with its own title; other exceptions pass on to the
// caller.
void AdministrationWindow::onTemplateChosen(std::string_view file) {
    const std::filesystem::path path = state_.dataFolder / std::filesystem::path(file);
    if (!std::filesystem::exists(path)) {
        MessageDialog::errorMessage(qs(cash::kTemplateTitle),
                                    qs(cash::missingTemplateMessage(path)), this);
        return;
    }
    try {
        app::openFile(path);
    } catch (const app::Refusal& r) {
        MessageDialog::errorMessage(qs(r.title()), qs(r.what()), this);
    }
}

// Like open, but the form is shown without blocking the caller.
void AdministrationWindow::openModeless(db::Database& db) {
    if (!prepare(db)) return;
    show();
}

// Every way of closing passes here: accept, reject and Escape. The base class closes first. Then,
// if a service exists, the stored settings are reloaded and the widgets refilled, so edits that
// were not saved are dropped and a save leaves exactly what was stored. A reload failure is
// reported, but the widgets are refilled anyway.
void AdministrationWindow::done(int result) {
    QDialog::done(result);
    if (!admin_) return;
    // Closing in any way shows the stored settings again.
    try {
        admin_->reloadSettings();
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromUtf8(e.what()),
                                    parentWidget());
    }
    fillFromSettings();
}

// Rebuilds the whole grid from the service's users, showing the role's name. Only the first four
// columns get fixed widths, and the last one stretches. A row index past the end is ignored and
// selects nothing.
void AdministrationWindow::refreshUsers(std::optional<std::size_t> current) {
    usersModel_->removeRows(0, usersModel_->rowCount());
    for (const app::UserEntry& u : admin_->users()) {
        QList<QStandardItem*> row;
        for (const std::string& text : {u.name, std::string(app::roleName(u.role)),
                                        u.identityDocument, u.series, u.nextNumber})
            row.append(new QStandardItem(QString::fromStdString(text)));
        usersModel_->appendRow(row);
    }
    const int widths[] = {240, 150, 160, 90};
    for (int c = 0; c < 4; ++c)
        users_->setColumnWidth(c, widths[c]);
    if (current && static_cast<int>(*current) < usersModel_->rowCount())
        users_->selectRow(static_cast<int>(*current));
}

// Rebuilds the grid from the service's localities. The rank column is left to stretch.
void AdministrationWindow::refreshLocalities(std::optional<std::size_t> current) {
    localitiesModel_->removeRows(0, localitiesModel_->rowCount());
    for (const app::Locality& l : admin_->localities()) {
        localitiesModel_->appendRow({new QStandardItem(QString::fromStdString(l.name)),
                                     new QStandardItem(QString::fromStdString(l.zone)),
                                     new QStandardItem(QString::fromStdString(l.rank))});
    }
    localitiesView_->setColumnWidth(0, 300);
    localitiesView_->setColumnWidth(1, 80);
    if (current && static_cast<int>(*current) < localitiesModel_->rowCount())
        localitiesView_->selectRow(static_cast<int>(*current));
}

// With rows but no current index, row 0 is returned, so the actions apply to the first row. An
// empty grid gives nullopt, which the service's checks receive as they are.
std::optional<std::size_t> AdministrationWindow::currentRow(QTableView* view) const {
    const QModelIndex index = view->currentIndex();
    if (!index.isValid()) {
        // A grid with rows always has a current row, as a data grid has.
        if (view->model()->rowCount() > 0) return 0;
        return std::nullopt;
    }
    return static_cast<std::size_t>(index.row());
}

// Lines are joined with "\r". Error messages show as errors and every other kind as information.
void AdministrationWindow::showMessage(const app::AdminMessage& message) {
    QStringList lines;
    for (const auto& line : message.lines)
        lines << QString::fromStdString(line);
    const QString text = lines.join(QStringLiteral("\r"));
    if (message.kind == app::AdminMessage::Kind::Error)
        MessageDialog::errorMessage(QString::fromStdString(message.title), text, this);
    else
        MessageDialog::informationMessage(QString::fromStdString(message.title), text, this);
}

// ---- handlers -------------------------------------------------------------

void AdministrationWindow::onPagesClicked() {
    // No current item means no page to show.
    QListWidgetItem* item = Pagini_->currentItem();
    if (!item) return;
    const int page = item->data(Qt::UserRole).toInt();
    // Heading rows hold -1 and leave the shown page as it is.
    if (page >= 0) Pages_->setCurrentIndex(page);
}

// A new user starts with the next number "1". The dialog calls the lambda on "Memoreaza". When the
// service accepts, the grid is redrawn and outcome.row is selected. The outcome is returned in any
// case, so the dialog can show the complaint and stay open.
void AdministrationWindow::onAddUserClicked() {
    if (!admin_) return;
    app::UserInput start;
    start.nextNumber = "1";
    AddUser_->edit(QStringLiteral("Adaugare Utilizator"), start, false,
                   [this](const app::UserInput& input) {
                       app::EditOutcome outcome = admin_->addUser(input);
                       if (outcome.ok()) refreshUsers(outcome.row);
                       return outcome;
                   });
}

// The service checks the row, which may be nullopt. A complaint shows as a balloon beside the
// button with the name "Modificare". *row is read only after the check has passed. The row is
// captured by value, so the store lambda changes the user chosen when the dialog opened, and the
// name is shown read-only.
void AdministrationWindow::onModifyUserClicked() {
    if (!admin_) return;
    const auto row = currentRow(users_);
    if (const std::string complaint = admin_->checkModifyUser(row); !complaint.empty()) {
        complain(qs(complaint), findChild<QPushButton*>(QStringLiteral("Modificare")));
        return;
    }
    const app::UserEntry& u = admin_->users()[*row];
    const app::UserInput start{u.name, u.role, u.identityDocument, u.series, u.nextNumber};
    AddUser_->edit(QStringLiteral("Modificare utilizator"), start, true,
                   [this, row](const app::UserInput& input) {
                       app::EditOutcome outcome = admin_->modifyUser(*row, input);
                       if (outcome.ok()) refreshUsers(outcome.row);
                       return outcome;
                   });
}

// After the service's check, the user must confirm a warning that names the user. deleteUser
// returns the row to select next.
void AdministrationWindow::onDeleteUserClicked() {
    if (!admin_) return;
    const auto row = currentRow(users_);
    if (const std::string complaint = admin_->checkDeleteUser(row); !complaint.empty()) {
        complain(qs(complaint), findChild<QPushButton*>(QStringLiteral("Stergere")));
        return;
    }
    const std::string question =
        app::Administration::deleteUserQuestion(admin_->users()[*row].name);
    if (!MessageDialog::warningQuestion(qs(app::kDeleteUserTitle), qs(question), this)) return;
    refreshUsers(admin_->deleteUser(*row));
}

// A new locality takes the zone and rank from the defaults on the zones page, when those
// drop-downs exist. The name starts empty.
void AdministrationWindow::onAddLocalityClicked() {
    if (!admin_) return;
    app::Locality start;
    if (QComboBox* zone = settingCombo("ComboBox2")) start.zone = zone->currentText().toStdString();
    if (QComboBox* rank = settingCombo("ComboBox3")) start.rank = rank->currentText().toStdString();
    AddZona_->edit(
        QStringLiteral("Adaugare zona"), start,
        [this](const std::string& name, const std::string& zone, const std::string& rank) {
            app::EditOutcome outcome = admin_->addLocality(name, zone, rank);
            if (outcome.ok()) refreshLocalities(outcome.row);
            return outcome;
        });
}

// The dialog starts from the chosen locality's own values. The captured row is the one that is
// changed.
void AdministrationWindow::onModifyLocalityClicked() {
    if (!admin_) return;
    const auto row = currentRow(localitiesView_);
    if (const std::string complaint = admin_->checkModifyLocality(row); !complaint.empty()) {
        complain(qs(complaint), findChild<QPushButton*>(QStringLiteral("Modifica")));
        return;
    }
    AddZona_->edit(
        QStringLiteral("Modificare zona"), admin_->localities()[*row],
        [this, row](const std::string& name, const std::string& zone, const std::string& rank) {
            app::EditOutcome outcome = admin_->modifyLocality(*row, name, zone, rank);
            if (outcome.ok()) refreshLocalities(outcome.row);
            return outcome;
        });
}

// The service's check comes first, then a confirmation. A failure in deleteLocality is reported,
// and the grid is then not redrawn.
void AdministrationWindow::onDeleteLocalityClicked() {
    if (!admin_) return;
    const auto row = currentRow(localitiesView_);
    if (const std::string complaint = admin_->checkDeleteLocality(row); !complaint.empty()) {
        complain(qs(complaint), findChild<QPushButton*>(QStringLiteral("Sterge")));
        return;
    }
    if (!MessageDialog::confirmationQuestion(qs(app::kDeleteLocalityTitle),
                                             qs(app::kDeleteLocalityQuestion), this))
        return;
    try {
        refreshLocalities(admin_->deleteLocality(*row).row);
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromUtf8(e.what()), this);
    }
}

// Cancelling the folder dialog does nothing. The label changes only when the service changed the
// folder. When the service asks for the program to end, the form is rejected, so its settings are
// reloaded, and then the quit is queued.
void AdministrationWindow::onChooseServerClicked() {
    if (!admin_) return;
    const auto folder = chooseFolder_(qs(app::kServerFolderDialogTitle));
    if (!folder) return;
    const app::FolderOutcome outcome = admin_->changeServerFolder(*folder);
    if (outcome.changed) CaleServer_->setText(QString::fromStdString(outcome.label));
    if (outcome.message) showMessage(*outcome.message);
    if (outcome.endProgram) {
        reject();
        if (endProgram_) endProgram_();
    }
}

// The check looks at the label as shown. After confirmation the label is always replaced with the
// service's answer, and the program may end as in onChooseServerClicked.
void AdministrationWindow::onClearServerClicked() {
    if (!admin_) return;
    const std::string label = CaleServer_->text().toStdString();
    if (const std::string complaint = app::Administration::checkClearServerFolder(label);
        !complaint.empty()) {
        complain(qs(complaint), findChild<QPushButton*>(QStringLiteral("StergServer")));
        return;
    }
    if (!MessageDialog::confirmationQuestion(qs(app::kClearServerTitle),
                                             qs(app::kClearServerQuestion), this))
        return;
    const app::FolderOutcome outcome = admin_->clearServerFolder();
    CaleServer_->setText(QString::fromStdString(outcome.label));
    if (outcome.message) showMessage(*outcome.message);
    if (outcome.endProgram) {
        reject();
        if (endProgram_) endProgram_();
    }
}

// The service may refuse before the folder dialog is even shown; its message then explains why.
void AdministrationWindow::onChooseBackupFolderClicked() {
    if (!admin_) return;
    if (const auto refused = admin_->checkChangeBackupFolder()) {
        showMessage(*refused);
        return;
    }
    const auto folder = chooseFolder_(qs(app::kBackupFolderDialogTitle));
    if (!folder) return;
    const app::FolderOutcome outcome = admin_->changeBackupFolder(*folder);
    if (outcome.changed) CaleSalvari_->setText(QString::fromStdString(outcome.label));
    if (outcome.message) showMessage(*outcome.message);
}

// The check looks at the shown label, then asks for confirmation. The label is always replaced
// with the service's answer.
void AdministrationWindow::onClearBackupFolderClicked() {
    if (!admin_) return;
    const std::string label = CaleSalvari_->text().toStdString();
    if (const std::string complaint = app::Administration::checkClearBackupFolder(label);
        !complaint.empty()) {
        complain(qs(complaint), findChild<QPushButton*>(QStringLiteral("StergSalvari")));
        return;
    }
    if (!MessageDialog::confirmationQuestion(qs(app::kClearBackupTitle),
                                             qs(app::kClearBackupQuestion), this))
        return;
    const app::FolderOutcome outcome = admin_->clearBackupFolder();
    CaleSalvari_->setText(QString::fromStdString(outcome.label));
    if (outcome.message) showMessage(*outcome.message);
}

// The fixed explanation lines are joined with "\r" into one information message.
void AdministrationWindow::onExplanationsClicked() {
    QStringList lines;
    for (std::string_view line : app::kExplanations)
        lines << qs(line);
    MessageDialog::informationMessage(qs(app::kExplanationsTitle), lines.join(QStringLiteral("\r")),
                                      this);
}

// The widgets are copied into the settings before the save. The progress window lives inside the
// try block, so it is destroyed before an error message appears or the form closes. After a
// failure the form stays open; closing it afterwards through done reloads the stored settings.
// Success goes on to accept, which refills the widgets from what was stored.
void AdministrationWindow::onSaveAndCloseClicked() {
    if (!admin_) return;
    storeIntoSettings();
    try {
        ProgressScope scope(this, qs(app::kSavingCaption), app::kSavingSteps);
        admin_->save([&](int position) { scope.progressWindow().setPosition(position); });
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromUtf8(e.what()), this);
        return;
    }
    accept();
}

}  // namespace rarove::gui
