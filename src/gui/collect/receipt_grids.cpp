/*
 * Builds the pieces the receipt history windows share: read-only single-selection tables, their
 * cells, captions, buttons, and a band widget kept over groups of columns. fillLines writes one
 * document's lines into an eight-column grid. currentId and selectId read and set the selection
 * through the document id that the caller stores under Qt::UserRole in each row's first cell.
 */
#include "gui/collect/receipt_grids.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

namespace {

// The bands over groups of columns of a grid ("RESTANTE" over three columns, "CURENTE"
// over the next three), kept over their columns when these are resized.
class ColumnBands : public QWidget {
public:
    using Band = ColumnBand;
    // The labels are created once, in the order of the bands. place() positions them and runs on
    // resize, show, column resize and horizontal scroll, so the labels follow their columns.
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
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { place(); });
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void showEvent(QShowEvent*) override { place(); }

private:
    void place() {
        const QHeaderView* header = grid_->horizontalHeader();
        // Header positions are relative to the grid's viewport. Subtracting this widget's x from
        // the viewport's x, both mapped to the window, converts those positions to this widget's
        // coordinates.
        const int offset = grid_->viewport()->mapTo(window(), QPoint(0, 0)).x() -
                           mapTo(window(), QPoint(0, 0)).x();
        for (size_t i = 0; i < bands_.size(); ++i) {
            const auto& b = bands_[i];
            int width = 0;
            for (int c = b.first; c < b.first + b.count; ++c)
                width += header->sectionSize(c);
            // sectionViewportPosition already includes the horizontal scroll. With the widths set
            // by setLineWidths and no scroll, the band over columns 1 to 3 starts at offset + 220
            // and is 3 × 76 = 228 wide.
            labels_[i]->setGeometry(offset + header->sectionViewportPosition(b.first), 0, width,
                                    height());
        }
    }

    QTableWidget* grid_;
    std::vector<Band> bands_;
    std::vector<QLabel*> labels_;
};

}  // namespace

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

// The value is shown as a plain integer, with no grouping or decimals, and right-aligned.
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

QWidget* spacedBands(QTableWidget* grid, std::vector<ColumnBand> bands, QWidget* parent) {
    return new ColumnBands(grid, std::move(bands), parent);
}

// The row count is set to the number of lines, so an empty list leaves the grid empty. Column 0
// takes the group and columns 1 to 7 take the seven amounts in the order below, so the grid needs
// eight columns.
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

// The group column is 220 wide and every other column 76; ColumnBands sums these section sizes to
// size its bands.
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
    // Without auto-default, a button that merely has focus does not become the dialog's default
    // and is not pressed by Enter.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The IDCHIT held by the first cell of the grid's current row; kNoDocument when none.
std::int64_t currentId(const QTableWidget* grid) {
    const int row = grid->currentRow();
    // No current row (-1) counts as no document, and so does a current row with no item in column
    // 0.
    if (row < 0 || !grid->item(row, 0)) return kNoDocument;
    return grid->item(row, 0)->data(Qt::UserRole).toLongLong();
}

void selectId(QTableWidget* grid, std::int64_t idchit) {
    int row = grid->rowCount() > 0 ? 0 : -1;
    // The loop does not stop at a match, so with duplicate ids the last matching row wins. With no
    // match the first row is kept, and an empty grid gets no current cell.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->data(Qt::UserRole).toLongLong() == idchit) row = r;
    if (row >= 0) grid->setCurrentCell(row, 0);
}

}  // namespace rarove::gui
