// The printed page of a receipt: an A4 portrait sheet with two identical copies of the
// receipt, one above the other, drawn with QPainter on any paged device (the printer, the
// print preview, a PDF file).
//
// This is the program's small printing library: it needs Qt's GUI module only (no
// widgets), so the command-line companion writes receipts as PDF files with it.
#pragma once

#include <QImage>
#include <QRectF>
#include <filesystem>

#include "collect/receipt.h"

class QPainter;
class QPagedPaintDevice;

namespace rarove::gui {

// Sheet size in the drawing's units (tenths of a millimetre).
inline constexpr double kSheetWidth = 2100.0;
inline constexpr double kSheetHeight = 2970.0;

// Draws page `page` (0-based) of the receipt on `sheet`, the A4 sheet in the painter's
// current coordinates. `emblem`, when not null, fills the image slot beside the title.
void drawReceiptPage(QPainter& painter, const QRectF& sheet, const collect::ReceiptData& data,
                     int page, const QImage& emblem = {});

// Sets the device to A4 portrait without margins and paints every page of the receipt.
// Returns false when painting cannot start on the device (no printer, unwritable file).
bool paintReceipt(QPagedPaintDevice& device, const collect::ReceiptData& data,
                  const QImage& emblem = {});

// Writes the receipt as a PDF file; no printer is needed. Throws std::runtime_error when
// the file cannot be written. Needs a QGuiApplication (for the fonts).
void saveReceiptPdf(const collect::ReceiptData& data, const std::filesystem::path& path,
                    const QImage& emblem = {});

}  // namespace rarove::gui
