/*
 * Shows a household's debit details in a read-only table. showDebitDetails loads the rows from the
 * core inside guarded() and opens no window when loading fails; otherwise it fills a modal
 * DebitDetailsWindow through load() and runs it. The constructor builds the header band, a
 * nine-column grid whose last two headings sit under the "VALOARE INITIALA" band, and the closing
 * button. load() fills the rows, widens the text columns to their contents and grows the grid's
 * minimum width, up to what the screen allows.
 */
#include "gui/collect/debit_details_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "db/database.h"
#include "gui/collect/account_grid.h"
#include "register/numbers.h"

namespace rarove::gui {

namespace {

// One grid column: its heading, whether it sits under the band, and its default width in pixels.
struct DetailColumn {
    const char* heading;
    bool band;  // under "VALOARE INITIALA"
    int width;
};
// The order here must match the `texts` array built in load(), because cells are placed by index.
constexpr DetailColumn kDetailColumns[] = {
    {"Din data", false, 80}, {"Grupa", false, 200},      {"Denumirea", false, 200},
    {"Nr.", false, 70},      {"Explicatii", false, 170}, {"U.M.", false, 50},
    {"Cant.", false, 60},    {"Ramas.", true, 76},       {"Curent", true, 76}};
// Nine columns, counted from the table, so the constructor's and load()'s loops follow any change
// to it.
constexpr int kColumnCount = static_cast<int>(std::size(kDetailColumns));
constexpr const char* kInitialValueBand = "VALOARE INITIALA";

// Builds a cell that can be selected but never edited; numeric cells are right-aligned.
QTableWidgetItem* cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

DebitDetailsWindow::DebitDetailsWindow(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TFDetaliiDebite"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(QString(), this, &Titlu_));
    Titlu_->setObjectName(QStringLiteral("Titlu"));

    Grid_ = new QTableWidget(0, kColumnCount, this);
    Grid_->setObjectName(QStringLiteral("Grid"));
    Grid_->setHorizontalHeader(new BandHeader(Grid_));
    for (int c = 0; c < kColumnCount; ++c) {
        auto* heading = new QTableWidgetItem(QString::fromLatin1(kDetailColumns[c].heading));
        if (kDetailColumns[c].band)
            heading->setData(Qt::UserRole, QString::fromLatin1(kInitialValueBand));
        Grid_->setHorizontalHeaderItem(c, heading);
        Grid_->setColumnWidth(c, kDetailColumns[c].width);
    }
    // "Denumirea" takes whatever width the other columns leave.
    Grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_->verticalHeader()->setVisible(false);
    Grid_->verticalHeader()->setDefaultSectionSize(20);
    Grid_->setAlternatingRowColors(true);
    // Starting minimum; load() only ever raises it.
    Grid_->setMinimumSize(1020, 300);
    auto* gridHost = new QVBoxLayout;
    gridHost->setContentsMargins(12, 10, 12, 6);
    gridHost->addWidget(Grid_);
    root->addLayout(gridHost, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 12);
    buttons->addStretch(1);
    Inchide_ = formButton(QStringLiteral("Inchide"), "Inchide", this);
    buttons->addWidget(Inchide_);
    root->addLayout(buttons);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::accept);
}

void DebitDetailsWindow::load(const QString& title,
                              const std::vector<collect::DebitDetailRow>& rows) {
    setWindowTitle(title);
    Titlu_->setText(title);
    Grid_->setRowCount(static_cast<int>(rows.size()));
    int r = 0;
    for (const auto& d : rows) {
        // One text per column, in kDetailColumns order; a missing date, number or quantity gives
        // an empty cell.
        const QString texts[] = {d.DINDATA ? qs(collect::displayDate(*d.DINDATA)) : QString(),
                                 qs(d.GRUPA),
                                 qs(d.DENUM),
                                 d.NR ? QString::number(*d.NR) : QString(),
                                 qs(d.DOCJUS),
                                 qs(d.UM),
                                 d.CANT ? qs(reg::scaledText(*d.CANT)) : QString(),
                                 QString::number(d.RESTINI),
                                 QString::number(d.SUMA2)};
        for (int c = 0; c < kColumnCount; ++c)
            Grid_->setItem(r, c, cell(texts[c], c == 3 || c >= 6));
        ++r;
    }
    // Claim names, item names and quantities are read whole: their columns widen to the
    // longest value and the window with them, as far as the screen allows.
    for (const int c : {1, 6}) {
        Grid_->resizeColumnToContents(c);
        // Adds 8 pixels of slack and never goes below the default. For "Grupa" (default 200),
        // content 150 gives 200 and content 260 gives 268.
        Grid_->setColumnWidth(c, std::max(kDetailColumns[c].width, Grid_->columnWidth(c) + 8));
    }
    auto* header = Grid_->horizontalHeader();
    // The stretched column cannot be fitted to its contents, so it is made interactive, measured,
    // and made to stretch again below.
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    Grid_->resizeColumnToContents(2);
    // The width the grid needs is both frame edges, a vertical scroll bar and every column.
    // "Denumirea" counts at least its default 200, even when its contents are narrower.
    int needed = 2 * Grid_->frameWidth() + Grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < kColumnCount; ++c)
        needed += std::max(Grid_->columnWidth(c), c == 2 ? kDetailColumns[c].width : 0);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    if (const QScreen* screen = this->screen())
        needed = std::min(needed, screen->availableGeometry().width() - 60);
    // Only grows: a later load with narrower contents keeps the earlier minimum.
    Grid_->setMinimumWidth(std::max(Grid_->minimumWidth(), needed));
    // With no rows there is no cell to make current.
    if (!rows.empty()) Grid_->setCurrentCell(0, 0);
    Grid_->setFocus(Qt::OtherFocusReason);
}

void showDebitDetails(db::Database& db, const QString& title, std::int64_t idgos,
                      std::chrono::year workingYear, QWidget* parent) {
    std::vector<collect::DebitDetailRow> rows;
    // When the read fails, guarded() returns false and no window opens.
    if (!guarded(parent, [&] { rows = collect::debitDetails(db, idgos, workingYear); })) return;
    DebitDetailsWindow form(parent);
    form.load(title, rows);
    form.exec();
}

}  // namespace rarove::gui
