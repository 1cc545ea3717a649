/*
 * Shows the payer's identification and the lines of a pending posting, lets the user choose the
 * document kind, number, payer and date, and hands them to collect::commitPosting.
 * PostingLinesModel presents the posting's lines read-only, and reload() makes the grid show
 * changes made by the details dialog or the classification code refresh. The constructor takes its
 * starting values from collect::openConfirmation, then runs onKindChanged so the number field's
 * state matches the first choice. Posting either accepts with committed_ set or shows the refusal
 * at the control it names; a stale account refusal sets stale_ and rejects instead.
 */
#include "gui/collect/posting_confirmation_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include "db/counters.h"
#include "db/database.h"
#include "gui/app/message_dialog.h"
#include "gui/cash/classification_codes_window.h"
#include "gui/collect/account_grid.h"
#include "gui/collect/collect_dates.h"
#include "gui/collect/tax_line_details_dialog.h"

namespace rarove::gui {

namespace {

// One grid column: its heading, and the band it sits under, which headerData hands out under
// Qt::UserRole.
struct LineColumn {
    const char* heading;
    const char* band;  // the band over the column; none when null
};
constexpr LineColumn kLineColumns[] = {
    {"Denumirea creantei", nullptr},
    {"Doc. jus.", nullptr},
    {"Cod clasificare", nullptr},
    {"Ramasita", "Restanta"},
    {"Majorari", "Restanta"},
    {"Sold", nullptr},
    {"Curent", "Curent"},
    {"Majorari", "Curent"},
    {"Reduc.", "Curent"},
    {"TOTAL", nullptr},
};
// Derived from the table (10 columns); columnCount and the headerData bounds both follow it, so a
// column is added by adding an entry here and a case in data().
constexpr int kLineColumnCount = static_cast<int>(std::size(kLineColumns));

// A read-only value: a framed label carrying an object name, used for the household fields and the
// total.
QLabel* shown(const std::string& text, QWidget* parent, const char* name) {
    auto* l = new QLabel(qs(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

}  // namespace

PostingLinesModel::PostingLinesModel(const collect::Posting& posting, QObject* parent)
    : QAbstractTableModel(parent), posting_(posting) {}

// Nothing changes between begin and end; the reset makes attached views ask rowCount and data
// again, which picks up lines changed in the posting.
void PostingLinesModel::reload() {
    beginResetModel();
    endResetModel();
}

// A flat table: only the invisible root has rows, one per posting line.
int PostingLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(posting_.lines.size());
}

int PostingLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kLineColumnCount;
}

QVariant PostingLinesModel::data(const QModelIndex& index, int role) const {
    // Guards against indexes left over from before a reset that point past the last line.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& l = posting_.lines[static_cast<std::size_t>(index.row())];
    // Columns 3 to 9 hold amounts and are right-aligned; the three text columns are left-aligned.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Every other role gets an empty value, so no edit, tooltip or font data is offered.
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0:
            return qs(l.GRUPA);
        case 1:
            return qs(l.DOCJUS);
        case 2:
            return qs(l.CODCLAS);
        case 3:
            // Amounts use QString::number's default formatting, with no fixed decimals.
            return QString::number(l.RESTANTA);
        case 4:
            return QString::number(l.MAJOREST);
        case 5:
            return QString::number(l.DEPOZIT);
        case 6:
            return QString::number(l.CURENT);
        case 7:
            return QString::number(l.MAJOR);
        case 8:
            return QString::number(l.REDUCERE);
        case 9:
            return QString::number(l.TOTAL);
    }
    return {};
}

// Vertical headers and out-of-range sections go to the base class; the vertical header is hidden
// by the dialog anyway.
QVariant PostingLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kLineColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return QLatin1String(kLineColumns[section].heading);
    // Only columns with a band answer UserRole: 3 and 4 give "Restanta", 6 to 8 give "Curent".
    if (role == Qt::UserRole && kLineColumns[section].band)
        return QLatin1String(kLineColumns[section].band);
    return {};
}

// opened_ is computed in the initializer list from the parameters, so the number, payer and date
// fields can be filled from it below.
PostingConfirmationDialog::PostingConfirmationDialog(db::Database& db, db::CounterFile& counters,
                                                     std::filesystem::path countersFolder,
                                                     const collect::HouseholdAccount& account,
                                                     collect::Posting& posting,
                                                     const app::CurrentUser& user, QWidget* parent)
    : FormDialog(parent),
      db_(db),
      counters_(counters),
      countersFolder_(std::move(countersFolder)),
      account_(account),
      posting_(posting),
      user_(user),
      opened_(collect::openConfirmation(posting, account)) {
    setObjectName(QStringLiteral("TChitantaF"));
    setWindowTitle(qs(collect::kConfirmCaption));
    setMinimumSize(900, 420);
    const auto& h = account.household();

    auto* root = new QVBoxLayout(this);
    root->addWidget(headerBand(QStringLiteral("ELEMENTE DE IDENTIFICARE A PLATITORULUI"), this));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Titular"), this), 0, 0);
    form->addWidget(shown(h.name, this, "NUMEP"), 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Localitatea"), this), 1, 0);
    form->addWidget(shown(h.village, this, "SATUL"), 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Nr.unic ROL"), this), 1, 2);
    form->addWidget(shown(h.rol, this, "ROL"), 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Adresa"), this), 2, 0);
    form->addWidget(shown(h.address, this, "ADRESA"), 2, 1);
    form->addWidget(new QLabel(QStringLiteral("C.N.P./C.U.I."), this), 2, 2);
    form->addWidget(shown(h.cnp, this, "CNP"), 2, 3);

    Kind_ = new QComboBox(this);
    Kind_->setObjectName(QStringLiteral("Kind"));
    for (const auto& item : collect::kindChoices(posting.kind))
        Kind_->addItem(qs(item));
    // The first of kindChoices is the starting choice.
    Kind_->setCurrentIndex(0);
    form->addWidget(Kind_, 0, 5);

    form->addWidget(new QLabel(QStringLiteral("Seria"), this), 1, 4);
    Seria_ = new QLineEdit(this);
    Seria_->setObjectName(QStringLiteral("Seria"));
    Seria_->setReadOnly(true);
    Seria_->setFocusPolicy(Qt::NoFocus);
    // The series is shown only for a receipt that has lines, taken from the first line's SERIA;
    // any other case shows "-".
    const bool receipt = posting.kind == collect::DocumentKind::Receipt;
    Seria_->setText(receipt && !posting.lines.empty() ? qs(posting.lines.front().SERIA)
                                                      : QStringLiteral("-"));
    form->addWidget(Seria_, 1, 5);

    form->addWidget(new QLabel(QStringLiteral("Nr."), this), 2, 4);
    Nr_ = new QLineEdit(this);
    Nr_->setObjectName(QStringLiteral("Nr"));
    Nr_->setMaxLength(10);
    // Accepts digits only, up to 10 like the max length; an empty number passes the validator and
    // is left to commitPosting to judge.
    Nr_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), Nr_));
    Nr_->setText(qs(opened_.number));
    form->addWidget(Nr_, 2, 5);

    form->addWidget(new QLabel(QStringLiteral("Cine plateste"), this), 3, 0);
    Platitor_ = new QLineEdit(this);
    Platitor_->setObjectName(QStringLiteral("Platitor"));
    Platitor_->setMaxLength(40);
    Platitor_->setText(qs(opened_.payer).toUpper());
    // collect::payerEditable decides; when it is false the field is also taken out of the focus
    // chain.
    const bool payer = collect::payerEditable(posting);
    Platitor_->setReadOnly(!payer);
    if (!payer) Platitor_->setFocusPolicy(Qt::NoFocus);
    // Uppercases as the user types while keeping the cursor where it was; setText does not emit
    // textEdited, so this does not call itself again.
    connect(Platitor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = Platitor_->cursorPosition();
        Platitor_->setText(text.toUpper());
        Platitor_->setCursorPosition(cursor);
    });
    form->addWidget(Platitor_, 3, 1, 1, 3);

    form->addWidget(new QLabel(QStringLiteral("din data"), this), 3, 4);
    DinData_ = new QDateEdit(this);
    DinData_->setObjectName(QStringLiteral("DinData"));
    DinData_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DinData_->setDate(toQDate(opened_.date));
    form->addWidget(DinData_, 3, 5);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setColumnStretch(5, 1);
    root->addLayout(form);

    model_ = new PostingLinesModel(posting_, this);
    Grid_ = new QTableView(this);
    Grid_->setObjectName(QStringLiteral("Grid"));
    Grid_->setHorizontalHeader(new BandHeader(Grid_));
    Grid_->setModel(model_);
    // The code column gets 100 and the rest 70, then column 0 is widened to 200 for the claim
    // name.
    for (int c = 1; c < kLineColumnCount; ++c)
        Grid_->setColumnWidth(c, c == 2 ? 100 : 70);
    Grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_->verticalHeader()->setVisible(false);
    Grid_->setColumnWidth(0, 200);
    root->addWidget(Grid_, 1);

    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(boldLabel(QStringLiteral("TOTAL:"), this));
    // The total is the posting's entered amount, not a sum of the TOTAL column.
    auto* totalValue = shown(std::to_string(posting.entered), this, "Total");
    totalValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalValue->setMinimumWidth(100);
    total->addWidget(totalValue);
    root->addLayout(total);

    auto* buttons = new QHBoxLayout;
    Opereaza_ = new QPushButton(QStringLiteral("&OPEREAZA"), this);
    Opereaza_->setObjectName(QStringLiteral("BOpereaza"));
    Renunt_ = new QPushButton(QStringLiteral("&Renunt"), this);
    Renunt_->setObjectName(QStringLiteral("BRenunt"));
    Coduri_ = new QPushButton(QStringLiteral("Coduri clasificare"), this);
    Coduri_->setObjectName(QStringLiteral("BCoduri"));
    Detalii_ = new QPushButton(QStringLiteral("Detalii / &Modificari"), this);
    Detalii_->setObjectName(QStringLiteral("BDetalii"));
    buttons->addWidget(Opereaza_);
    buttons->addWidget(Renunt_);
    buttons->addStretch(1);
    buttons->addWidget(Detalii_);
    buttons->addWidget(Coduri_);
    root->addLayout(buttons);
    // No button becomes the default when focused, so Enter does not press whichever button has
    // focus.
    for (auto* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // Enter walks chooser, number, payer, date, then presses "&OPEREAZA".
    setTabOrder(Kind_, Nr_);
    setTabOrder(Nr_, Platitor_);
    setTabOrder(Platitor_, DinData_);
    setTabOrder(DinData_, Opereaza_);
    setTabOrder(Opereaza_, Renunt_);
    setTabOrder(Renunt_, Coduri_);
    setTabOrder(Coduri_, Grid_);
    setEnterPresses(Grid_, Detalii_);

    connect(Kind_, &QComboBox::currentIndexChanged, this,
            &PostingConfirmationDialog::onKindChanged);
    connect(Opereaza_, &QPushButton::clicked, this, &PostingConfirmationDialog::onPostClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
    connect(Coduri_, &QPushButton::clicked, this,
            &PostingConfirmationDialog::onClassificationCodesClicked);
    connect(Detalii_, &QPushButton::clicked, this, &PostingConfirmationDialog::onDetailsClicked);
    connect(Grid_, &QAbstractItemView::doubleClicked, this,
            &PostingConfirmationDialog::onDetailsClicked);
    // Called once by hand because setting the index above happened before the signal was
    // connected.
    onKindChanged();
    Kind_->setFocus(Qt::OtherFocusReason);
}

// Collects the four fields as they stand now; both onKindChanged and the commit read them through
// here.
collect::Confirmation PostingConfirmationDialog::confirmation() const {
    collect::Confirmation c;
    c.choice = ss(Kind_->currentText());
    c.number = ss(Nr_->text());
    c.payer = ss(Platitor_->text());
    c.date = fromQDate(DinData_->date());
    return c;
}

// When the chosen kind locks the number, any number typed under another kind is replaced by the
// one computed at opening.
void PostingConfirmationDialog::onKindChanged() {
    collect::Confirmation c = confirmation();
    const bool editable = collect::numberEditable(c);
    Nr_->setReadOnly(!editable);
    Nr_->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    if (!editable) Nr_->setText(qs(opened_.number));
}

// Maps the control name a refusal carries to its widget; an unknown name gives nullptr, so the
// refusal is shown without moving focus.
QWidget* PostingConfirmationDialog::controlOf(const std::string& control) {
    if (control == collect::kNumberControl) return Nr_;
    if (control == collect::kPayerControl) return Platitor_;
    if (control == collect::kGridControl) return Grid_;
    return nullptr;
}

// On success the dialog accepts with the committed result; a refusal or error leaves it open for
// another try, except a stale account.
void PostingConfirmationDialog::onPostClicked() {
    try {
        committed_ =
            collect::commitPosting(db_, counters_, account_, posting_, confirmation(), user_);
        accept();
    } catch (const app::Refusal& r) {
        // A stale account cannot be posted from this window: the message is shown without a
        // control, stale_ is set and the dialog is rejected.
        if (r.what() == collect::kStaleAccount) {
            stale_ = true;
            showRefusal(r, nullptr, this);
            reject();
            return;
        }
        showRefusal(r, controlOf(r.control()), this);
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(collect::kConfirmCaption), QString::fromUtf8(e.what()),
                                    this);
    }
}

void PostingConfirmationDialog::onDetailsClicked() {
    // Without a current row the first line is used; a row past the last line (an empty posting)
    // gives an empty group.
    const int row = Grid_->currentIndex().isValid() ? Grid_->currentIndex().row() : 0;
    const std::string group = row < static_cast<int>(posting_.lines.size())
                                  ? posting_.lines[static_cast<std::size_t>(row)].GRUPA
                                  : std::string();
    std::optional<app::Refusal> refusal;
    // Returns at once when guarded reports false; a refusal returned instead of thrown is shown at
    // the grid.
    if (!guarded(this, [&] { refusal = collect::lineDetailsRefusal(db_, posting_, group); }))
        return;
    if (refusal) {
        showRefusal(*refusal, Grid_, this);
        return;
    }
    // After a change the model is reset, which clears the current index, so the same row is
    // selected again.
    if (TaxLineDetailsDialog::edit(account_, posting_, group, this)) {
        model_->reload();
        Grid_->setCurrentIndex(model_->index(row, 0));
    }
}

// The codes window runs first; the posting's codes are then refreshed from what it may have
// changed, and the grid is reloaded even when the refresh fails.
void PostingConfirmationDialog::onClassificationCodesClicked() {
    openClassificationCodes(db_, countersFolder_, this);
    guarded(this, [this] { collect::refreshClassificationCodes(db_, posting_, account_); });
    model_->reload();
}

}  // namespace rarove::gui
