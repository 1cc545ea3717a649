/*
 * Three cooperating widgets for the register of debt confirmations. ConfirmationNumberDialog shows
 * and stores the next confirmation number kept in the counter file. ConfirmationPanel is placed
 * inside the household chooser dialog and collects one confirmation's fields. ConfirmationsWindow
 * lists confirmations, filters them by ROL and name, adds one through the chooser with that panel,
 * deletes only the newest one and prints the selected row. Database and counter calls run inside
 * guarded, and each action stops when guarded reports a failure.
 */
#include "gui/docs/confirmations_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/file_opener.h"
#include "db/counters.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/message_dialog.h"
#include "gui/collect/account_grid.h"
#include "gui/collect/collect_dates.h"
#include "gui/docs/household_chooser_dialog.h"
#include "register/households.h"

namespace rarove::gui {

namespace {

// Each date box starts at the system's current date at creation, not at the program date, and
// shows dd.MM.yyyy with a calendar popup.
QDateEdit* dateBox(const char* name, QWidget* parent) {
    auto* box = new QDateEdit(QDate::currentDate(), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    box->setCalendarPopup(true);
    return box;
}

QLineEdit* upperBox(const char* name, int chars, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    setupUpperCaseEdit(box, chars);
    return box;
}

// An absent date becomes empty cell text instead of a formatted date.
QString dateText(const std::optional<docs::Date>& d) {
    return d ? qs(collect::displayDate(*d)) : QString();
}

}  // namespace

// ---- the number dialog ----

ConfirmationNumberDialog::ConfirmationNumberDialog(db::CounterFile& counters, QWidget* parent)
    : FormDialog(parent), counters_(counters) {
    setObjectName(QStringLiteral("TConFRSet"));
    setWindowTitle(qs(docs::kConfirmationNumberCaption));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 14, 18, 14);
    root->addWidget(new QLabel(QStringLiteral("Numarul Confirmarii"), this));
    root->addWidget(new QLabel(QStringLiteral("de primire a debitelor"), this));
    Numar_ = new NumericEdit(10, 0, this);
    Numar_->setObjectName(qs(docs::kConfirmationNumberControl));
    root->addWidget(Numar_);
    auto* buttons = new QHBoxLayout;
    Memoreaza_ = formButton(QStringLiteral("&Memoreaza"), "Memoreaza", this);
    auto* renunt = formButton(QStringLiteral("&Renunt"), "Renunt", this);
    buttons->addWidget(Memoreaza_);
    buttons->addWidget(renunt);
    root->addLayout(buttons);
    // Enter in the number field presses "Memoreaza", so typing a number and pressing Enter saves
    // it.
    setEnterPresses(Numar_, Memoreaza_);
    connect(Memoreaza_, &QPushButton::clicked, this, &ConfirmationNumberDialog::onSaveClicked);
    connect(renunt, &QPushButton::clicked, this, &QDialog::reject);
}

// The stored counter value is read before the dialog opens; if that read fails, the dialog is
// never shown and run() returns false.
bool ConfirmationNumberDialog::run() {
    if (!guarded(this, [this] {
            Numar_->setText(QString::number(docs::peekConfirmationNumber(counters_)));
        }))
        return false;
    Numar_->setFocus(Qt::OtherFocusReason);
    // The number is selected so that typing replaces it instead of appending to it.
    Numar_->selectAll();
    return exec() == QDialog::Accepted;
}

// setConfirmationNumber validates and stores the typed text. On failure the error points back at
// the number field and the dialog stays open; it is accepted only after a successful save.
void ConfirmationNumberDialog::onSaveClicked() {
    if (guarded(
            this, [this] { docs::setConfirmationNumber(counters_, ss(Numar_->text())); },
            [this](const std::string&) { return Numar_; }))
        accept();
}

// ---- the chooser's panel ----

ConfirmationPanel::ConfirmationPanel(db::CounterFile& counters, QWidget* parent)
    : QWidget(parent), counters_(counters) {
    setObjectName(QStringLiteral("PanelConfirmare"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    Numar_ = boldLabel(QString(), this);
    Numar_->setObjectName(QStringLiteral("ConfirmareNr"));
    auto* setNumber = new QToolButton(this);
    setNumber->setObjectName(QStringLiteral("ModificaNumar"));
    setNumber->setText(QStringLiteral("..."));
    setNumber->setToolTip(QStringLiteral("Modifica numarul Confirmarii."));
    setNumber->setFocusPolicy(Qt::ClickFocus);  // Enter walks past it
    Data_ = dateBox("DataConf", this);
    Borderou_ = new NumericEdit(10, 0, this);
    Borderou_->setObjectName(qs(docs::kBordereauControl));
    // Borderou starts at "0" here only; prepare() does not reset it or any of the three dates, so
    // they keep their last values between additions.
    Borderou_->setText(QStringLiteral("0"));
    BorderouData_ = dateBox("BorderouData", this);
    Adresa_ = new NumericEdit(10, 0, this);
    Adresa_->setObjectName(qs(docs::kAddressNumberControl));
    AdresaData_ = dateBox("AdresaData", this);
    Cod_ = new QComboBox(this);
    Cod_->setObjectName(QStringLiteral("CodClasificare"));
    Cod_->setMaxVisibleItems(20);
    Cod_->setMinimumWidth(320);
    Nume_ = upperBox("Recipient", 40, this);
    Localitate_ = upperBox("LocDest", 32, this);
    AdresaDest_ = upperBox("AdrDest", 40, this);
    Suma_ = NumericEdit::wholeLei(6, this);
    Suma_->setObjectName(qs(docs::kAmountControl));

    // Places two label and widget pairs on one grid row: labels in columns 0 and 2, right-aligned,
    // and widgets in columns 1 and 3.
    auto pair = [&](int row, const QString& a, QWidget* first, const QString& b, QWidget* second) {
        grid->addWidget(new QLabel(a, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(first, row, 1);
        grid->addWidget(new QLabel(b, this), row, 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(second, row, 3);
    };
    {
        auto* line = new QHBoxLayout;
        line->addWidget(Numar_);
        line->addWidget(setNumber);
        line->addStretch(1);
        grid->addWidget(new QLabel(QStringLiteral("Confirmare nr."), this), 0, 0,
                        Qt::AlignRight | Qt::AlignVCenter);
        grid->addLayout(line, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("din data"), this), 0, 2,
                        Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(Data_, 0, 3);
    }
    pair(1, QStringLiteral("Borderou nr."), Borderou_, QStringLiteral("din data"), BorderouData_);
    pair(2, QStringLiteral("Adresa inaintata Nr."), Adresa_, QStringLiteral("din data"),
         AdresaData_);
    // These four rows (grid rows 3 to 6) span columns 1 to 3 with one widget each; the amount row
    // then goes on the row after them.
    const std::pair<const char*, QWidget*> rows[] = {{"Cod clasificare", Cod_},
                                                     {"Nume destinatar", Nume_},
                                                     {"Localitate destinatar", Localitate_},
                                                     {"Adresa destinatar", AdresaDest_}};
    int row = 3;
    for (const auto& [text, box] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), this), row, 0,
                        Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(box, row, 1, 1, 3);
        ++row;
    }
    auto* amount = new QHBoxLayout;
    amount->addWidget(Suma_);
    amount->addWidget(new QLabel(QStringLiteral("lei."), this));
    amount->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("Suma"), this), row, 0,
                    Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(amount, row, 1, 1, 3);

    // The number dialog is created once as a child of the panel and reused. After it accepts, the
    // label is read back from the counter file, so it shows what was actually stored.
    ConFRSet_ = new ConfirmationNumberDialog(counters_, this);
    connect(setNumber, &QToolButton::clicked, this, [this] {
        if (ConFRSet_->run())
            guarded(this, [this] {
                Numar_->setText(QString::number(docs::peekConfirmationNumber(counters_)));
            });
    });
}

// Resets the panel for a new confirmation. The number is re-read, the address number and amount
// become "0", the recipient fields are cleared and the code list is refilled. The first code is
// selected, or none (-1) when the list is empty. Nothing here is guarded, so a failed counter read
// throws to the caller.
void ConfirmationPanel::prepare(const std::vector<std::string>& codeItems) {
    Numar_->setText(QString::number(docs::peekConfirmationNumber(counters_)));
    Adresa_->setText(QStringLiteral("0"));
    Suma_->setText(QStringLiteral("0"));
    for (auto* box : {Nume_, Localitate_, AdresaDest_})
        box->clear();
    Cod_->clear();
    for (const auto& item : codeItems)
        Cod_->addItem(qs(item));
    Cod_->setCurrentIndex(Cod_->count() > 0 ? 0 : -1);
}

// Copies the controls' raw text and dates with no checking; validation is left to
// docs::checkConfirmation, which runs on this result.
docs::ConfirmationInput ConfirmationPanel::input(const std::string& village,
                                                 const std::string& holder) const {
    docs::ConfirmationInput in;
    in.village = village;
    in.holder = holder;
    in.date = fromQDate(Data_->date());
    in.bordereau = ss(Borderou_->text());
    in.bordereauDate = fromQDate(BorderouData_->date());
    in.addressNumber = ss(Adresa_->text());
    in.addressDate = fromQDate(AdresaData_->date());
    in.codeItem = ss(Cod_->currentText());
    in.recipient = ss(Nume_->text());
    in.recipientLocality = ss(Localitate_->text());
    in.recipientAddress = ss(AdresaDest_->text());
    in.amount = ss(Suma_->text());
    return in;
}

// ---- the register ----

ConfirmationsWindow::ConfirmationsWindow(const app::Settings& settings, db::Database& db,
                                         db::CounterFile& counters,
                                         std::filesystem::path outputFolder, QWidget* parent)
    : FormDialog(parent),
      settings_(settings),
      db_(db),
      counters_(counters),
      outputFolder_(std::move(outputFolder)) {
    setObjectName(QStringLiteral("TConfDeb"));
    setWindowTitle(qs(docs::kConfirmationsCaption));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(6);
    root->addWidget(headerBand(qs(docs::kConfirmationsHeading), this));

    // Each column has a band name and a title; the band name is stored under Qt::UserRole on the
    // header item, and neighbouring columns share a band. The order of these 16 entries must match
    // the cells array in reload(), or values land under the wrong headings.
    struct Column {
        const char* band;
        const char* title;
        int width;
    };
    const Column columns[] = {{"Confirmare", "Numarul", 70},
                              {"Confirmare", "Din data", 80},
                              {"Confirmare", "Suma", 70},
                              {"Borderou", "Numarul", 70},
                              {"Borderou", "Din data", 80},
                              {"Titular", "ROL", 60},
                              {"Titular", "Numele si prenumele", 180},
                              {"Titular", "Localitatea", 110},
                              {"Titular", "Adresa", 150},
                              {"Destinatar", "Nume si prenume", 160},
                              {"Destinatar", "Localitatea", 110},
                              {"Destinatar", "Adresa", 150},
                              {"Clasificare bugetara", "Cod", 80},
                              {"Clasificare bugetara", "Natura", 160},
                              {"Adresa", "Numarul", 70},
                              {"Adresa", "Din data", 80}};
    Grid_ = new QTableWidget(0, static_cast<int>(std::size(columns)), this);
    Grid_->setObjectName(QStringLiteral("Grid"));
    Grid_->setHorizontalHeader(new BandHeader(Grid_));
    for (int c = 0; c < static_cast<int>(std::size(columns)); ++c) {
        auto* head = new QTableWidgetItem(QString::fromLatin1(columns[c].title));
        head->setData(Qt::UserRole, QString::fromLatin1(columns[c].band));
        Grid_->setHorizontalHeaderItem(c, head);
        Grid_->setColumnWidth(c, columns[c].width);
    }
    Grid_->verticalHeader()->hide();
    Grid_->verticalHeader()->setDefaultSectionSize(22);
    // The grid is read-only with single whole-row selection, and Tab leaves the grid instead of
    // moving between cells.
    Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_->setTabKeyNavigation(false);
    auto* gridHost = new QVBoxLayout;
    gridHost->setContentsMargins(10, 0, 10, 0);
    gridHost->addWidget(Grid_);
    root->addLayout(gridHost, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 0, 10, 10);
    auto* search = new QGroupBox(QStringLiteral("Cautare dupa"), this);
    auto* searchLayout = new QHBoxLayout(search);
    ROL_ = upperBox("CautaROL", 9, search);
    Nume_ = upperBox("CautaNume", 40, search);
    Nume_->setMinimumWidth(220);
    searchLayout->addWidget(new QLabel(QStringLiteral("ROL"), search));
    searchLayout->addWidget(ROL_);
    searchLayout->addWidget(new QLabel(QStringLiteral("Nume si prenume"), search));
    searchLayout->addWidget(Nume_);
    bottom->addWidget(search);
    bottom->addStretch(1);
    Adauga_ = formButton(QStringLiteral("&Adauga Confirmare"), "AdaugaConfirmare", this, 150);
    Sterge_ = formButton(QStringLiteral("&Sterge Confirmare"), "StergeConfirmare", this, 150);
    Listeaza_ = formButton(QStringLiteral("&Listeaza Confirmare"), "ListeazaConfirmare", this, 150);
    Inchide_ = formButton(QStringLiteral("&Inchide"), "Inchide", this);
    for (auto* b : {Adauga_, Sterge_, Listeaza_, Inchide_})
        bottom->addWidget(b, 0, Qt::AlignBottom);
    root->addLayout(bottom);

    // The chooser dialog becomes the panel's parent, and Enter in the amount field presses the
    // chooser's choose button.
    AlegeROLF_ = new HouseholdChooserDialog(this);
    Panel_ = new ConfirmationPanel(counters_, AlegeROLF_);
    AlegeROLF_->setPanel(Panel_);
    AlegeROLF_->setEnterPresses(Panel_->amount(), AlegeROLF_->chooseButton());

    // Each keystroke in either search box reruns the filtered query.
    connect(ROL_, &QLineEdit::textChanged, this, &ConfirmationsWindow::onSearchChanged);
    connect(Nume_, &QLineEdit::textChanged, this, &ConfirmationsWindow::onSearchChanged);
    connect(Adauga_, &QPushButton::clicked, this, &ConfirmationsWindow::onAddClicked);
    connect(Sterge_, &QPushButton::clicked, this, &ConfirmationsWindow::onDeleteClicked);
    connect(Listeaza_, &QPushButton::clicked, this, &ConfirmationsWindow::onPrintClicked);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);
    resize(1200, 620);
}

void ConfirmationsWindow::prepare() {
    {
        // Signals are blocked while clearing, so the two clears do not each trigger a reload; one
        // reload follows below.
        const QSignalBlocker a(ROL_), b(Nume_);
        ROL_->clear();
        Nume_->clear();
    }
    guarded(this, [this] { reload(std::nullopt); });
}

// Every opening starts with empty search boxes and a freshly loaded list.
int ConfirmationsWindow::exec() {
    prepare();
    return FormDialog::exec();
}

// Queries with both search texts and rebuilds every row. Selection goes to the row whose IDCONF
// equals positionOn, else to the last row. For example, with ids 3, 5 and 8, positionOn 5 selects
// row 1, while nullopt or an absent id selects row 2. An empty result leaves nothing selected.
void ConfirmationsWindow::reload(std::optional<std::int64_t> positionOn) {
    rows_ = docs::listConfirmations(db_, {ss(ROL_->text()), ss(Nume_->text())});
    Grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const auto& c = rows_[static_cast<std::size_t>(r)];
        const QString cells[] = {QString::number(c.NRCONF),
                                 dateText(c.DATACONF),
                                 QString::number(c.SUMA),
                                 QString::number(c.BORDNR),
                                 dateText(c.BORDATA),
                                 qs(c.ROL),
                                 qs(c.NUMEP),
                                 qs(c.SATUL),
                                 qs(c.ADRESA),
                                 qs(c.NUMEDEST),
                                 qs(c.LOCDEST),
                                 qs(c.ADRDEST),
                                 qs(c.CODCL),
                                 qs(c.NATCL),
                                 QString::number(c.ADRNR),
                                 dateText(c.ADRDATA)};
        for (int col = 0; col < static_cast<int>(std::size(cells)); ++col)
            Grid_->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    if (rows_.empty()) return;
    int at = static_cast<int>(rows_.size()) - 1;  // the last row
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (positionOn && rows_[i].IDCONF == *positionOn) at = static_cast<int>(i);
    Grid_->setCurrentCell(at, 0);
    Grid_->selectRow(at);
}

// Re-entrancy guard: a search change that arrives while a reload is running only sets
// pendingSearch_. The running loop then reloads again, so reloads never nest and the final text is
// the one applied.
void ConfirmationsWindow::onSearchChanged() {
    if (filtering_) {
        pendingSearch_ = true;
        return;
    }
    filtering_ = true;
    do {
        pendingSearch_ = false;
        guarded(this, [this] { reload(std::nullopt); });
    } while (pendingSearch_);
    filtering_ = false;
}

// The chooser and the code items are loaded and the panel prepared before the chooser opens; any
// failure stops the addition.
void ConfirmationsWindow::onAddClicked() {
    std::optional<docs::HouseholdChooser> chooser;
    std::vector<std::string> items;
    if (!guarded(this, [&] {
            chooser = docs::HouseholdChooser::load(db_);
            items = docs::confirmationCodeItems(db_);
            Panel_->prepare(items);
        }))
        return;
    docs::ConfirmationInput accepted;
    // The check runs when the user chooses. It reads the panel, and checkConfirmation throws on
    // invalid input. Only input that passes is copied into accepted before the chooser's own
    // choose() result is returned.
    AlegeROLF_->setCheck([&](const std::string& village, const std::string& holder) {
        const auto in = Panel_->input(village, holder);
        docs::checkConfirmation(*chooser, in);
        accepted = in;
        return chooser->choose(village, holder);
    });
    const bool chosen = AlegeROLF_->run(*chooser, qs(docs::kConfirmationChooserCaption));
    // The check is cleared right after the run because it captures chooser and accepted by
    // reference, and both are locals of this method.
    AlegeROLF_->setCheck({});
    if (!chosen) return;
    // The confirmation is added only when a household was chosen. The grid is reloaded and
    // positioned on the new id only if the addition succeeded.
    std::int64_t id = 0;
    if (guarded(this,
                [&] { id = docs::addConfirmation(db_, counters_, *chooser, accepted).first; }))
        guarded(this, [&] { reload(id); });
}

// Deletion needs a current row in the grid.
void ConfirmationsWindow::onDeleteClicked() {
    const int row = Grid_->currentRow();
    if (rows_.empty() || row < 0) {
        complain(qs(reg::kNothingToDelete), Grid_);
        return;
    }
    const docs::ConfirmationRow chosen = rows_[static_cast<std::size_t>(row)];
    const QString title = qs(docs::kDeleteConfirmationTitle);
    std::vector<docs::ConfirmationRow> all;
    // The full list is loaded without filters, because the grid may be filtered. Only the last
    // confirmation of the full list may be deleted: with a filter showing ids 2 and 5 while the
    // full list ends at 7, deleting 5 is refused.
    if (!guarded(this, [&] { all = docs::listConfirmations(db_); })) return;
    if (all.empty() || all.back().IDCONF != chosen.IDCONF) {
        MessageDialog::errorMessage(title, qs(docs::kOnlyLastConfirmation), this);
        return;
    }
    if (!MessageDialog::confirmationQuestion(title, qs(docs::deleteConfirmationQuestion(chosen)),
                                             this))
        return;
    // The grid is reloaded after the delete attempt, whether or not the delete succeeded.
    guarded(this, [&] { docs::deleteConfirmation(db_, chosen.IDCONF); });
    guarded(this, [&] { reload(std::nullopt); });
}

// With no current row, printing does nothing and shows no message.
void ConfirmationsWindow::onPrintClicked() {
    const int row = Grid_->currentRow();
    if (rows_.empty() || row < 0) return;
    const std::int64_t id = rows_[static_cast<std::size_t>(row)].IDCONF;
    guarded(this, [&] {
        docs::printConfirmation(db_, settings_, id, outputFolder_, std::nullopt, true);
    });
}

}  // namespace rarove::gui
