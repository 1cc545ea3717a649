/*
 * Shows the cancelled documents in an upper table and the lines of the selected one in a lower
 * table, and prints a summary of them. reload reads the list into list_ in a chosen sort and
 * refills the upper table. Clicking a column header maps that column to a sort through
 * kSortOfColumn and reloads. Moving the current cell runs showLines, which reads the lines of the
 * selected document. Listeaza builds the summary from list_ and hands paintSummary to a print
 * preview, which lays the rows out in columns over one or more pages.
 */
#include "gui/collect/cancelled_receipts_window.h"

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

#include "app/refusal.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/message_dialog.h"

namespace rarove::gui {

namespace {

// Indexed by the upper table's column number, in the order of its headings: clicking column 3
// ("Suma") sorts by Sum. Its six entries must stay in step with the six headings given to
// makeGrid.
constexpr collect::CancelledSort kSortOfColumn[] = {
    collect::CancelledSort::Document, collect::CancelledSort::Village,
    collect::CancelledSort::Rol,      collect::CancelledSort::Sum,
    collect::CancelledSort::Holder,   collect::CancelledSort::Cashier};

}  // namespace

CancelledReceiptsWindow::CancelledReceiptsWindow(db::Database& db, const QString& municipality,
                                                 QWidget* parent)
    : FormDialog(parent), db_(db), municipality_(municipality) {
    setObjectName(QStringLiteral("TFChitAnul"));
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

    // Every move of the current cell, by keyboard or mouse, refreshes the lower table for the new
    // document.
    connect(Grid_, &QTableWidget::currentCellChanged, this, [this] { showLines(); });
    // A column past the end of kSortOfColumn is ignored, so a header click can never index beyond
    // the table.
    connect(Grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= 0 && column < static_cast<int>(std::size(kSortOfColumn)))
            reload(kSortOfColumn[column]);
    });
    connect(Listeaza_, &QPushButton::clicked, this, &CancelledReceiptsWindow::onListClicked);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);

    // Fills both tables before the dialog is shown; the first fill asks for no particular order.
    reload(collect::CancelledSort::None);
    Grid_->setFocus(Qt::OtherFocusReason);
}

void CancelledReceiptsWindow::open(db::Database& db, const QString& municipality, QWidget* parent) {
    // The list is read here only to decide whether to open the window at all; the constructor
    // reads it again through reload.
    if (collect::loadCancelled(db).empty()) {
        MessageDialog::informationMessage(qs(collect::kCancelledListTitle),
                                          qs(collect::kNoCancelledDocuments), parent);
        return;
    }
    // Modal and on the stack: exec returns when the dialog closes, and the window is destroyed at
    // the end of this call.
    CancelledReceiptsWindow form(db, municipality, parent);
    form.exec();
}

void CancelledReceiptsWindow::reload(collect::CancelledSort sort) {
    // The selected id is taken before the table is cleared, so the same document can be selected
    // again once the new order is loaded.
    const std::int64_t keep = selectedDocument();
    list_ = collect::loadCancelled(db_, sort);
    // With the table's signals blocked, clearing, filling and selectId do not fire
    // currentCellChanged once per row; showLines is called once at the end instead.
    const QSignalBlocker block(Grid_);
    Grid_->clearContents();
    Grid_->setRowCount(static_cast<int>(list_.size()));
    int r = 0;
    for (const auto& d : list_) {
        auto* label = textItem(d.label);
        // The document id rides on the first column's item under Qt::UserRole, so it stays with
        // its row whatever the order.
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

std::int64_t CancelledReceiptsWindow::selectedDocument() const {
    return currentId(Grid_);
}

void CancelledReceiptsWindow::showLines() {
    const std::int64_t idchit = selectedDocument();
    // With no document selected, the lower table is emptied without a database query.
    fillLines(GridLinii_, idchit == kNoDocument ? std::vector<collect::HistoryLine>{}
                                                : collect::cancelledLines(db_, idchit));
}

void CancelledReceiptsWindow::onListClicked() {
    collect::CancelledSummary summary;
    // The summary is built from list_, which holds what the upper table shows in its current
    // order. If guarded reports failure, no preview is opened. The third argument gives the
    // Listeaza button for any message string.
    if (!guarded(
            this, [&] { summary = collect::cancelledSummary(list_, ss(municipality_)); },
            [this](const std::string&) { return Listeaza_; }))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("Previzualizare"));
    preview.setWindowTitle(qs(collect::kCancelledSummaryTitle));
    // summary is captured by reference and lives until preview.exec returns, which is the whole
    // time the preview can ask for painting.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&summary](QPrinter* p) {
        QPainter painter(p);
        // The page is the printer's printable area in device pixels at its resolution, and each
        // overflow calls newPage on the printer, so the preview shows every page.
        paintSummary(painter, p->pageLayout().paintRectPixels(p->resolution()), summary,
                     [p] { p->newPage(); });
    });
    preview.exec();
}

void CancelledReceiptsWindow::paintSummary(QPainter& painter, const QRect& page,
                                           const collect::CancelledSummary& summary,
                                           const std::function<void()>& newPage) {
    // Columns as shares of the page width: "Nr. crt.", "Document justificativ", "Operator",
    // "Titular", "Suma", "ROL", "Localitatea".
    static constexpr double kShares[] = {0.06, 0.26, 0.15, 0.22, 0.09, 0.07, 0.15};
    // Only the page's size is used; drawing starts at 0,0 of the painter.
    const QRect area(0, 0, page.width(), page.height());
    // Everything scales with the page height. On a page 600 pixels high, unit is 10, body text is
    // 7 pixels, the title 13 pixels, and a body row 10 pixels high.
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

    // xs holds the left edge of each column plus the right edge of the last, eight entries in all.
    // Each width is truncated, so on a page 1000 wide the edges are 0, 60, 320, 470, 690, 780,
    // 850, 1000.
    std::vector<int> xs{0};
    for (double s : kShares)
        xs.push_back(xs.back() + static_cast<int>(s * area.width()));
    const auto cell = [&](int column, int top, int height) {
        return QRect(xs[column], top, xs[column + 1] - xs[column], height);
    };
    const int pad = static_cast<int>(unit * 0.2);
    const auto text = [&](int column, int top, int height, const QString& t, int align) {
        painter.drawRect(cell(column, top, height));
        painter.drawText(cell(column, top, height).adjusted(pad, 0, -pad, 0),
                         align | Qt::AlignVCenter, t);
    };

    // Heading, two lines high, on top of every page.
    const int head = static_cast<int>(unit * 2);
    // heading draws the seven boxed captions at the current y, moves y below them and leaves the
    // body font set. It runs again at the top of each new page.
    const auto heading = [&] {
        static const char* const kHeadings[] = {
            "Nr.\ncrt.",  "Document justificativ", "Operator", "Titular", "Suma", "ROL",
            "Localitatea"};
        painter.setFont(bold);
        for (int c = 0; c < 7; ++c)
            text(c, y, head, QString::fromLatin1(kHeadings[c]), Qt::AlignHCenter);
        y += head;
        painter.setFont(font);
    };
    heading();

    const int line = static_cast<int>(unit);
    for (const auto& r : summary.rows) {
        // Two lines are kept free so the row and the total line both still fit. On a 600-pixel
        // page the first rows start at 70, and the last one drawn starts at 570, 51 rows. Later
        // pages start at 20, below the heading, and hold 56 rows each.
        if (y + 2 * line > area.bottom()) {
            // Without a newPage callback the remaining rows are dropped, but the total below is
            // still drawn.
            if (!newPage) break;
            newPage();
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
    // The total goes under the last row: the word "Total" in column 3 with no box, and the amount
    // boxed in column 4, under the sums.
    painter.setFont(bold);
    painter.drawText(cell(3, y, line).adjusted(pad, 0, -pad, 0), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Total"));
    text(4, y, line, QString::number(summary.total), Qt::AlignRight);
}

}  // namespace rarove::gui
