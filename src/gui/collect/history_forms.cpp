/*
 * Builds the receipt-history forms. TFIstoricChit lists the documents of a HistoryScope in an
 * upper grid, each row keeping its IDCHIT in Qt::UserRole, and shows the current document's lines
 * below. From there a document's header can be changed through TFModiChit, a document can be
 * cancelled after a confirmation, and one can be handed to a receipt printer. TFChitAnul lists
 * cancelled documents, re-sorts them when a heading is clicked, and prints a summary drawn by
 * paintSummary in a print preview. Each reload rebuilds the grid with its signals blocked,
 * reselects a document by IDCHIT and refreshes the lines grid itself.
 */
#include "gui/collect/history_forms.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/terori.h"
#include "app/refusal.h"

namespace rarove::gui {

namespace {

// Series and document number limits of the header-change dialog.
constexpr int kSeriesLength = 10;
constexpr int kNumberDigits = 10;
// No document selected: the lower grid shows nothing.
constexpr std::int64_t kNoDocument = 0;

// A read-only grid selecting whole rows, one at a time, without row numbers.
QTableWidget* makeGrid(const QString& name, const QStringList& headings, QWidget* parent) {
    auto* grid = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headings);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setAlternatingRowColors(true);
    return grid;
}

QTableWidgetItem* textItem(const std::string& text) {
    return new QTableWidgetItem(qs(text));
}

// Amounts are whole numbers, right-aligned.
QTableWidgetItem* amountItem(std::int64_t value) {
    auto* item = new QTableWidgetItem(QString::number(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QWidget* gridCaption(const QString& text, QWidget* parent) {
    auto* label = boldLabel(text, parent);
    label->setContentsMargins(0, 6, 0, 2);
    return label;
}

// The bands over groups of columns of a grid ("RESTANTE" over three columns, "CURENTE"
// over the next three), kept over their columns when these are resized.
class ColumnBands : public QWidget {
public:
    // A band covers `count` columns starting at column index `first`.
    struct Band {
        QString text;
        int first;
        int count;
    };
    ColumnBands(QTableWidget* grid, std::vector<Band> bands, QWidget* parent)
        : QWidget(parent), grid_(grid), bands_(std::move(bands)) {
        setFixedHeight(20);
        for (const auto& b : bands_) {
            auto* label = boldLabel(b.text, this);
            label->setAlignment(Qt::AlignCenter);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Raised);
            labels_.push_back(label);
        }
        // The bands move again when a column is resized or the grid scrolls sideways, so they stay
        // over their columns.
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { place(); });
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void showEvent(QShowEvent*) override { place(); }

private:
    void place() {
        const QHeaderView* header = grid_->horizontalHeader();
        // sectionViewportPosition counts from the grid's viewport, so this offset moves it into
        // the band strip's coordinates. Both points are mapped to the window. For example, a
        // viewport at window x 14 and a strip at x 12 give 2.
        const int offset = grid_->viewport()->mapTo(window(), QPoint(0, 0)).x() -
                           mapTo(window(), QPoint(0, 0)).x();
        for (size_t i = 0; i < bands_.size(); ++i) {
            const auto& b = bands_[i];
            int width = 0;
            // The band's width is the sum of its columns. "RESTANTE" over three columns of 76 is
            // 228 pixels wide.
            for (int c = b.first; c < b.first + b.count; ++c)
                width += header->sectionSize(c);
            labels_[i]->setGeometry(offset + header->sectionViewportPosition(b.first), 0, width,
                                    height());
        }
    }

    QTableWidget* grid_;
    std::vector<Band> bands_;
    std::vector<QLabel*> labels_;
};

QWidget* spacedBands(QTableWidget* grid, std::vector<ColumnBands::Band> bands, QWidget* parent) {
    return new ColumnBands(grid, std::move(bands), parent);
}

// Column 0 holds the group. Columns 1 to 7 hold the seven amounts in the order of the line grids'
// headings.
void fillLines(QTableWidget* grid, const std::vector<collect::HistoryLine>& lines) {
    grid->setRowCount(static_cast<int>(lines.size()));
    int r = 0;
    for (const auto& l : lines) {
        grid->setItem(r, 0, textItem(l.group));
        const std::int64_t amounts[] = {l.arrears, l.arrearsIncreases, l.advance,
                                        l.current, l.currentIncreases, l.reduction,
                                        l.total};
        int c = 1;
        for (auto a : amounts)
            grid->setItem(r, c++, amountItem(a));
        ++r;
    }
}

// The group column is 220 wide; every amount column is 76.
void setLineWidths(QTableWidget* grid) {
    grid->setColumnWidth(0, 220);
    for (int c = 1; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, 76);
}

QPushButton* addButton(QHBoxLayout* row, const QString& text, const QString& name,
                       QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumSize(96, 30);
    // Not auto-default, so a focused button does not become the dialog's default button for Enter.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The IDCHIT held by the first cell of the grid's current row; kNoDocument when none.
std::int64_t currentId(const QTableWidget* grid) {
    const int row = grid->currentRow();
    // With no current row, or no item in its first cell, there is no document.
    if (row < 0 || !grid->item(row, 0)) return kNoDocument;
    return grid->item(row, 0)->data(Qt::UserRole).toLongLong();
}

void selectId(QTableWidget* grid, std::int64_t idchit) {
    // Falls back to the first row when the IDCHIT is not found. With several matches the last one
    // wins, and an empty grid selects nothing.
    int row = grid->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->data(Qt::UserRole).toLongLong() == idchit) row = r;
    if (row >= 0) grid->setCurrentCell(row, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TFModiChit

TFModiChit::TFModiChit(QWidget* parent) : RegisterDialog(parent) {
    setObjectName(QStringLiteral("FModiChit"));
    setWindowTitle(qs(collect::kModifyTitle));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(collect::kModifyTitle), this));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(18, 16, 18, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    Data_ = new QDateEdit(this);
    Data_->setObjectName(QStringLiteral("Data"));
    Data_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Data_->setCalendarPopup(true);
    Seria_ = new QLineEdit(this);
    Seria_->setObjectName(QStringLiteral("Seria"));
    // The series is typed in upper case, at most kSeriesLength characters.
    setupUpperCaseEdit(Seria_, kSeriesLength);
    Numarul_ = new NumericEdit(kNumberDigits, 0, this);
    Numarul_->setObjectName(QStringLiteral("Numarul"));
    const std::pair<const char*, QWidget*> rows[] = {
        {"Din data de", Data_}, {"Seria", Seria_}, {"Numarul", Numarul_}};
    int r = 0;
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(edit);
        grid->addWidget(label, r, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 10, 18, 16);
    buttons->addStretch(1);
    Modifica_ = addButton(buttons, QStringLiteral("Modifica"), QStringLiteral("Modifica"), this);
    Inchide_ = addButton(buttons, QStringLiteral("Inchide"), QStringLiteral("Inchide"), this);
    root->addLayout(buttons);
    setEnterPresses(Numarul_, Modifica_);

    // "Modifica" saves through the store callback; "Inchide" leaves without saving.
    connect(Modifica_, &QPushButton::clicked, this, &TFModiChit::ModificaClick);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFModiChit::edit(const collect::DocumentHeader& start, const Store& store) {
    store_ = store;
    // The header keeps its date as ISO text; an empty or unreadable date shows today instead.
    QDate date = QDate::fromString(qs(start.date), Qt::ISODate);
    Data_->setDate(date.isValid() ? date : QDate::currentDate());
    Seria_->setText(qs(start.series));
    Numarul_->setText(QString::number(start.number));
    Data_->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

void TFModiChit::ModificaClick() {
    collect::DocumentHeader h;
    // Written back as ISO text, the same form edit() reads.
    h.date = ss(Data_->date().toString(Qt::ISODate));
    h.series = ss(Seria_->text());
    // Text that is not a number gives 0.
    h.number = Numarul_->text().toLongLong();
    const bool stored = guarded(
        this, [&] { store_(h); },
        [this](const std::string& control) {
            return control == "Numarul" ? static_cast<QWidget*>(Numarul_) : nullptr;
        });
    // On failure the dialog stays open so the header can be corrected.
    if (stored) accept();
}

// ---------------------------------------------------------------------------------------
// TFIstoricChit

TFIstoricChit::TFIstoricChit(db::Database& db, app::Role role, collect::HistoryScope scope,
                             const QString& title, QWidget* parent)
    : RegisterDialog(parent), db_(db), role_(role), scope_(std::move(scope)) {
    setObjectName(QStringLiteral("FIstoricChit"));
    setWindowTitle(title);
    setModal(true);
    resize(860, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(title, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 4);
    body->setSpacing(2);
    body->addWidget(gridCaption(qs(collect::kDocumentsGridTitle), this));
    Grid_ = makeGrid(QStringLiteral("Grid"),
                     {QStringLiteral("Document justificativ"), QStringLiteral("Suma"),
                      QStringLiteral("Platitor"), QStringLiteral("Casier")},
                     this);
    Grid_->setColumnWidth(0, 330);
    Grid_->setColumnWidth(1, 80);
    Grid_->setColumnWidth(2, 220);
    // "Casier" takes the remaining width.
    Grid_->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(Grid_, 3);

    body->addWidget(gridCaption(qs(collect::kLinesGridTitle), this));
    GridLinii_ =
        makeGrid(QStringLiteral("GridLinii"),
                 {QStringLiteral("Grupa"), QStringLiteral("Rest."), QStringLiteral("Penal. rest."),
                  QStringLiteral("Avans"), QStringLiteral("Curent"), QStringLiteral("Penalit."),
                  QStringLiteral("Reducere"), QStringLiteral("Suma")},
                 this);
    // The lines grid takes no focus, so the keyboard stays on the documents grid.
    GridLinii_->setFocusPolicy(Qt::NoFocus);
    setLineWidths(GridLinii_);
    // The bands sit above the lines grid: "RESTANTE" over columns 1 to 3, "CURENTE" over columns 4
    // to 6.
    body->addWidget(spacedBands(
        GridLinii_, {{QStringLiteral("RESTANTE"), 1, 3}, {QStringLiteral("CURENTE"), 4, 3}}, this));
    body->addWidget(GridLinii_, 2);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->addStretch(1);
    Modifica_ = addButton(buttons, QStringLiteral("Modifica"), QStringLiteral("Modifica"), this);
    Listeaza_ = addButton(buttons, QStringLiteral("Listeaza"), QStringLiteral("Listeaza"), this);
    Anuleaza_ = addButton(buttons, QStringLiteral("Anuleaza"), QStringLiteral("Anuleaza"), this);
    Inchide_ = addButton(buttons, QStringLiteral("Inchide"), QStringLiteral("Inchide"), this);
    root->addLayout(buttons);
    // Listing stays disabled until setReceiptPrinter gives a printer.
    Listeaza_->setEnabled(false);

    // Moving to another document refreshes its lines.
    connect(Grid_, &QTableWidget::currentCellChanged, this, [this] { showLines(); });
    connect(Modifica_, &QPushButton::clicked, this, &TFIstoricChit::ModificaClick);
    connect(Listeaza_, &QPushButton::clicked, this, &TFIstoricChit::ListeazaClick);
    connect(Anuleaza_, &QPushButton::clicked, this, &TFIstoricChit::AnuleazaClick);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);

    // The list is loaded once the grids exist.
    reload();
    Grid_->setFocus(Qt::OtherFocusReason);
}

void TFIstoricChit::setReceiptPrinter(ReceiptPrinter print) {
    print_ = std::move(print);
    // An empty printer disables listing again.
    Listeaza_->setEnabled(static_cast<bool>(print_));
}

void TFIstoricChit::reload(std::int64_t idchit) {
    // Reads the history again from the database, so changes and cancellations show.
    history_ = collect::loadHistory(db_, scope_);
    // Blocks currentCellChanged while the rows are rebuilt; showLines runs once, explicitly, at
    // the end.
    const QSignalBlocker block(Grid_);
    Grid_->clearContents();
    Grid_->setRowCount(static_cast<int>(history_.documents.size()));
    int r = 0;
    for (const auto& d : history_.documents) {
        auto* label = textItem(d.label);
        // The IDCHIT stored here is what currentId and selectId read back.
        label->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(d.idchit));
        Grid_->setItem(r, 0, label);
        Grid_->setItem(r, 1, amountItem(d.sum));
        Grid_->setItem(r, 2, textItem(d.payer));
        Grid_->setItem(r, 3, textItem(d.cashier));
        ++r;
    }
    // The document asked for stays selected if it is still listed; otherwise the first row is.
    selectId(Grid_, idchit);
    showLines();
}

std::int64_t TFIstoricChit::selectedDocument() const {
    return currentId(Grid_);
}

void TFIstoricChit::showLines() {
    fillLines(GridLinii_, history_.linesOf(selectedDocument()));
}

// Turns a control name reported by the core into its widget; any other name points at the
// documents grid.
QWidget* TFIstoricChit::controlOf(const std::string& name) const {
    if (name == "Modifica") return Modifica_;
    if (name == "Anuleaza") return Anuleaza_;
    if (name == "Listeaza") return Listeaza_;
    return Grid_;
}

void TFIstoricChit::ListeazaClick() {
    const std::int64_t idchit = selectedDocument();
    // With no selected document, listing is refused instead of printing.
    if (idchit == kNoDocument) {
        complain(qs(collect::kNothingToList), Grid_);
        return;
    }
    // Listing with no printer set does nothing.
    if (print_) print_(idchit);
}

void TFIstoricChit::ModificaClick() {
    const std::int64_t idchit = selectedDocument();
    const auto at = [this](const std::string& c) { return controlOf(c); };
    collect::DocumentHeader header;
    // The header is read first; if that read fails, no dialog opens.
    if (!guarded(
            this, [&] { header = collect::documentHeader(db_, role_, idchit); }, at))
        return;
    TFModiChit dialog(this);
    // The write runs inside TFModiChit's own save handling, so a refused change keeps that dialog
    // open.
    const bool changed = dialog.edit(header, [&](const collect::DocumentHeader& h) {
        collect::modifyDocument(db_, role_, idchit, h);
    });
    // Reloads only after a saved change, keeping the same document selected.
    if (changed) reload(idchit);
}

void TFIstoricChit::AnuleazaClick() {
    const std::int64_t idchit = selectedDocument();
    const auto at = [this](const std::string& c) { return controlOf(c); };
    std::string question;
    // The core first words the question. A failure here, a refusal of the confirmation, or a
    // failed cancel each ends the action.
    if (!guarded(
            this, [&] { question = collect::cancelQuestion(db_, role_, scope_, idchit); }, at))
        return;
    if (!TErori::confirmationQuestion(qs(collect::kCancelTitle), qs(question), this)) return;
    if (!guarded(
            this, [&] { collect::cancelDocument(db_, role_, scope_, idchit); }, at))
        return;
    // Remembered for the caller, which learns through cancelledAny() that at least one document
    // was cancelled.
    cancelledAny_ = true;
    TErori::informationMessage(qs(collect::kCancelledTitle), qs(collect::kCancelled), this);
    // The cancelled document may have left the list, so no IDCHIT is passed to keep.
    reload();
}

bool openReceiptHistory(db::Database& db, const app::CurrentUser& user,
                        const collect::HistoryScope& scope, const ReceiptPrinter& print,
                        QWidget* parent, const QString& title) {
    TFIstoricChit form(db, user.role, scope, title, parent);
    form.setReceiptPrinter(print);
    form.exec();
    // True when any document was cancelled while the form was open.
    return form.cancelledAny();
}

// ---------------------------------------------------------------------------------------
// TFChitAnul

namespace {

// The sort of each clickable heading, in the grid's column order.
constexpr collect::CancelledSort kSortOfColumn[] = {
    collect::CancelledSort::Document, collect::CancelledSort::Village,
    collect::CancelledSort::Rol,      collect::CancelledSort::Sum,
    collect::CancelledSort::Holder,   collect::CancelledSort::Cashier};

}  // namespace

TFChitAnul::TFChitAnul(db::Database& db, const QString& municipality, QWidget* parent)
    : RegisterDialog(parent), db_(db), municipality_(municipality) {
    setObjectName(QStringLiteral("FChitAnul"));
    setWindowTitle(qs(collect::kCancelledListTitle));
    setModal(true);
    resize(900, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(collect::kCancelledListTitle), this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 4);
    body->setSpacing(2);
    body->addWidget(gridCaption(qs(collect::kCancelledListGridTitle), this));
    Grid_ = makeGrid(QStringLiteral("Grid"),
                     {QStringLiteral("Document justificativ"), QStringLiteral("Localitatea"),
                      QStringLiteral("ROL"), QStringLiteral("Suma"), QStringLiteral("Titular"),
                      QStringLiteral("Casier")},
                     this);
    Grid_->setColumnWidth(0, 260);
    Grid_->setColumnWidth(1, 130);
    Grid_->setColumnWidth(2, 70);
    Grid_->setColumnWidth(3, 80);
    Grid_->setColumnWidth(4, 190);
    Grid_->horizontalHeader()->setStretchLastSection(true);
    Grid_->horizontalHeader()->setSectionsClickable(true);
    body->addWidget(Grid_, 3);

    body->addWidget(gridCaption(qs(collect::kLinesGridTitle), this));
    GridLinii_ =
        makeGrid(QStringLiteral("GridLinii"),
                 {QStringLiteral("Grupa"), QStringLiteral("Rest."), QStringLiteral("Majorari"),
                  QStringLiteral("Avans"), QStringLiteral("Curent"), QStringLiteral("Majorari"),
                  QStringLiteral("Reducere"), QStringLiteral("Suma")},
                 this);
    GridLinii_->setFocusPolicy(Qt::NoFocus);
    setLineWidths(GridLinii_);
    body->addWidget(GridLinii_, 2);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->addStretch(1);
    Listeaza_ = addButton(buttons, QStringLiteral("&Listeaza"), QStringLiteral("Listeaza"), this);
    Inchide_ = addButton(buttons, QStringLiteral("Inchide"), QStringLiteral("Inchide"), this);
    root->addLayout(buttons);

    connect(Grid_, &QTableWidget::currentCellChanged, this, [this] { showLines(); });
    connect(Grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Only the six listed columns sort; any other index is ignored.
        if (column >= 0 && column < static_cast<int>(std::size(kSortOfColumn)))
            reload(kSortOfColumn[column]);
    });
    connect(Listeaza_, &QPushButton::clicked, this, &TFChitAnul::ListeazaClick);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);

    // The first load uses the None sort.
    reload(collect::CancelledSort::None);
    Grid_->setFocus(Qt::OtherFocusReason);
}

void TFChitAnul::open(db::Database& db, const QString& municipality, QWidget* parent) {
    // With no cancelled documents, a message is shown and the form never opens.
    if (collect::loadCancelled(db).empty()) {
        TErori::informationMessage(qs(collect::kCancelledListTitle),
                                   qs(collect::kNoCancelledDocuments), parent);
        return;
    }
    TFChitAnul form(db, municipality, parent);
    form.exec();
}

void TFChitAnul::reload(collect::CancelledSort sort) {
    // Taken before the rebuild, so the same document stays selected after a re-sort.
    const std::int64_t keep = selectedDocument();
    list_ = collect::loadCancelled(db_, sort);
    const QSignalBlocker block(Grid_);
    Grid_->clearContents();
    Grid_->setRowCount(static_cast<int>(list_.size()));
    int r = 0;
    for (const auto& d : list_) {
        auto* label = textItem(d.label);
        label->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(d.idchit));
        Grid_->setItem(r, 0, label);
        Grid_->setItem(r, 1, textItem(d.village));
        Grid_->setItem(r, 2, textItem(d.rol));
        Grid_->setItem(r, 3, amountItem(d.sum));
        Grid_->setItem(r, 4, textItem(d.holder));
        Grid_->setItem(r, 5, textItem(d.cashier));
        ++r;
    }
    selectId(Grid_, keep);
    showLines();
}

std::int64_t TFChitAnul::selectedDocument() const {
    return currentId(Grid_);
}

void TFChitAnul::showLines() {
    const std::int64_t idchit = selectedDocument();
    // With no document selected, the lines grid is emptied.
    fillLines(GridLinii_, idchit == kNoDocument ? std::vector<collect::HistoryLine>{}
                                                : collect::cancelledLines(db_, idchit));
}

void TFChitAnul::ListeazaClick() {
    collect::CancelledSummary summary;
    // The summary follows the list in its current sort order; on failure the Listeaza button is
    // the control pointed at.
    if (!guarded(
            this, [&] { summary = collect::cancelledSummary(list_, ss(municipality_)); },
            [this](const std::string&) { return Listeaza_; }))
        return;
    // A4 in landscape at high resolution.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("Previzualizare"));
    preview.setWindowTitle(qs(collect::kCancelledSummaryTitle));
    // The preview can ask for pages more than once. `summary` is captured by reference and lives
    // until preview.exec() returns.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&summary](QPrinter* p) {
        QPainter painter(p);
        // Painting fills the page's printable rect in device pixels; the callback starts each
        // further page.
        paintSummary(painter, p->pageLayout().paintRectPixels(p->resolution()), summary,
                     [p] { p->newPage(); });
    });
    preview.exec();
}

void TFChitAnul::paintSummary(QPainter& painter, const QRect& page,
                              const collect::CancelledSummary& summary,
                              const std::function<void()>& newPage) {
    // Columns as shares of the page width: "Nr. crt.", "Document justificativ", "Operator",
    // "Titular", "Suma", "ROL", "Localitatea".
    static constexpr double kShares[] = {0.06, 0.26, 0.15, 0.22, 0.09, 0.07, 0.15};
    // Coordinates start at the painter's origin, so only the page's width and height are used.
    const QRect area(0, 0, page.width(), page.height());
    // The page height holds 60 body lines. A 6000-pixel page gives a unit of 100, a 70-pixel body
    // font and a 130-pixel title.
    const double unit = area.height() / 60.0;  // one text line of the body
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(static_cast<int>(unit * 0.7));
    QFont bold = font;
    bold.setBold(true);
    QFont big = bold;
    big.setPixelSize(static_cast<int>(unit * 1.3));

    int y = 0;
    painter.setFont(bold);
    painter.drawText(QRect(0, y, area.width(), static_cast<int>(unit)), Qt::AlignLeft,
                     qs(summary.header));
    y += static_cast<int>(unit * 2);
    painter.setFont(big);
    painter.drawText(QRect(0, y, area.width(), static_cast<int>(unit * 2)), Qt::AlignCenter,
                     qs(summary.title));
    y += static_cast<int>(unit * 3);

    std::vector<int> xs{0};
    for (double s : kShares)
        xs.push_back(xs.back() + static_cast<int>(s * area.width()));
    const auto cell = [&](int column, int top, int height) {
        return QRect(xs[column], top, xs[column + 1] - xs[column], height);
    };
    // Text is inset from each cell border by a fifth of a line.
    const int pad = static_cast<int>(unit * 0.2);
    const auto text = [&](int column, int top, int height, const QString& t, int align) {
        // Each cell gets its border, then its text, centred vertically and inset by the padding.
        painter.drawRect(cell(column, top, height));
        painter.drawText(cell(column, top, height).adjusted(pad, 0, -pad, 0),
                         align | Qt::AlignVCenter, t);
    };

    // Heading, two lines high, on top of every page.
    const int head = static_cast<int>(unit * 2);
    const auto heading = [&] {
        static const char* const kHeadings[] = {
            "Nr.\ncrt.",  "Document justificativ", "Operator", "Titular", "Suma", "ROL",
            "Localitatea"};
        painter.setFont(bold);
        for (int c = 0; c < 7; ++c)
            text(c, y, head, QString::fromLatin1(kHeadings[c]), Qt::AlignHCenter);
        // The body font is set again after each heading, so the rows that follow use it.
        y += head;
        painter.setFont(font);
    };
    heading();

    const int line = static_cast<int>(unit);
    for (const auto& r : summary.rows) {
        // Leaves room below each row for one more line, which keeps space for the total. With a
        // unit of 100 and a bottom of 5999, a row at y 5800 starts a new page. Without a newPage
        // callback, the remaining rows are not drawn.
        if (y + 2 * line > area.bottom()) {
            if (!newPage) break;
            newPage();
            // Each new page starts at the top with the heading drawn again.
            y = 0;
            heading();
        }
        text(0, y, line, QString::number(r.position), Qt::AlignRight);
        text(1, y, line, qs(r.document), Qt::AlignLeft);
        text(2, y, line, qs(r.cashier), Qt::AlignLeft);
        text(3, y, line, qs(r.holder), Qt::AlignLeft);
        text(4, y, line, QString::number(r.sum), Qt::AlignRight);
        text(5, y, line, qs(r.rol), Qt::AlignLeft);
        text(6, y, line, qs(r.village), Qt::AlignLeft);
        y += line;
    }
    painter.setFont(bold);
    // "Total" is drawn without a border, right-aligned in the "Titular" column, next to the
    // bordered sum.
    painter.drawText(cell(3, y, line).adjusted(pad, 0, -pad, 0), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Total"));
    text(4, y, line, QString::number(summary.total), Qt::AlignRight);
}

}  // namespace rarove::gui
