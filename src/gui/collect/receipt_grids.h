// The grids and buttons the receipt history windows share: a document list and its lines,
// the bands over groups of columns, and the document held by the current row.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "collect/receipt_history.h"

class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace rarove::gui {

// Prints the receipt of one document (IDCHIT).
using ReceiptPrinter = std::function<void(std::int64_t idchit)>;

// No document selected: the lower grid shows nothing.
inline constexpr std::int64_t kNoDocument = 0;

// A read-only grid of whole rows, one selected at a time.
QTableWidget* makeGrid(const QString& name, const QStringList& headings, QWidget* parent);
QTableWidgetItem* textItem(const std::string& text);
QTableWidgetItem* amountItem(std::int64_t value);
// The bold caption over a grid.
QWidget* gridCaption(const QString& text, QWidget* parent);

// A band over `count` columns of a grid from column `first`.
struct ColumnBand {
    QString text;
    int first;
    int count;
};
// The bands over groups of columns of a grid ("RESTANTE" over three columns, "CURENTE"
// over the next three), kept over their columns when these are resized.
QWidget* spacedBands(QTableWidget* grid, std::vector<ColumnBand> bands, QWidget* parent);

// The lines of one document, and the widths of their columns.
void fillLines(QTableWidget* grid, const std::vector<collect::HistoryLine>& lines);
void setLineWidths(QTableWidget* grid);

QPushButton* addButton(QHBoxLayout* row, const QString& text, const QString& name, QWidget* parent);

// The IDCHIT held by the first cell of the grid's current row; kNoDocument when none.
std::int64_t currentId(const QTableWidget* grid);
// Makes current the row of `idchit`, else the first row.
void selectId(QTableWidget* grid, std::int64_t idchit);

}  // namespace rarove::gui
