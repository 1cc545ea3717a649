/*
 * Draws the printed receipt. Each A4 page carries two identical copies of the same receipt page,
 * one above the other, with a dashed cut line between them. All drawing is in tenths of a
 * millimetre: drawReceiptPage maps that system onto the target sheet, and drawCopy stacks the
 * header, payer box, lines grid and collector box from top to bottom. Each of these drawers takes
 * a top y and returns the y of its bottom edge. Text is fitted by shrinking the font in
 * quarter-point steps. paintReceipt paints every page onto a paged device, and saveReceiptPdf
 * sends the result to a PDF file.
 */
#include "gui/collect/receipt_page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace rarove::gui {
namespace {

using collect::ReceiptData;

// The drawing works in tenths of a millimetre on the A4 sheet; each copy fills half of it.
constexpr double kMargin = 100.0;  // left and right
// The width between the side margins, shared by every box and grid; each copy takes the top or the
// bottom half of the sheet's height.
constexpr double kWidth = kSheetWidth - 2 * kMargin;
constexpr double kCopyHeight = kSheetHeight / 2;
constexpr double kTop = 90.0;  // first line of a copy
constexpr double kPad = 14.0;  // text inside a cell
// Pen widths in the same tenth-of-millimetre units: kThick outlines the lines grid, and kThin
// draws most other rules.
constexpr double kThin = 2.0;
constexpr double kThick = 4.5;

// Lines grid: claim name, classification code, then the five amounts.
constexpr double kNameWidth = 620.0;
constexpr double kCodeWidth = 300.0;
// The five amount columns split evenly what is left after the name and code columns, so
// columnLeft(7) lands on the right margin.
constexpr double kAmountWidth = (kWidth - kNameWidth - kCodeWidth) / 5;
constexpr double kHeaderRow = 48.0;  // each of the two header rows
constexpr double kLineRow = 54.0;
constexpr double kTotalRow = 58.0;

const QColor kBand(232, 232, 232);

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A font of `pt` points in the drawing's units.
QFont font(double pt, bool bold = false, bool italic = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    // Plain letters, no ligatures: the words stay searchable in a PDF file.
    f.setStyleStrategy(QFont::PreferNoShaping);
    // Points become drawing units through 254/72, since one point is 254/72 tenths of a
    // millimetre: 9 pt gives 31.75, rounded to 32. The painter's scale then turns these units into
    // device pixels, and a size that rounds below 1 is kept at 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pt * 254.0 / 72.0))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Draws `text` in `r` with a font of `pt` points, made smaller (down to `minPt`) until the
// text fits the width; what still does not fit is elided.
void drawText(QPainter& p, const QRectF& r, int flags, const QString& text, double pt,
              bool bold = false, bool italic = false, double minPt = 5.5) {
    // This first font is used only when pt is already below minPt, because then the loop does not
    // run.
    QFont f = font(pt, bold, italic);
    // Stops at the first size whose width fits. If none fits, f keeps the last size tried, which
    // is the smallest step not below minPt: from 8 pt with the default minimum that is 11 tries
    // ending at 5.5.
    for (double size = pt; size >= minPt; size -= 0.25) {
        f = font(size, bold, italic);
        if (QFontMetricsF(f, p.device()).horizontalAdvance(text) <= r.width()) break;
    }
    // Text that fits comes back whole; text still too wide at the smallest size is cut with an
    // ellipsis on the right.
    const QString shown = QFontMetricsF(f, p.device()).elidedText(text, Qt::ElideRight, r.width());
    p.setFont(f);
    p.drawText(r, flags | Qt::TextSingleLine, shown);
}

// A claim name: on one line while it fits at `minOnePt` or more, else wrapped on two lines
// at a size that lets both fit the cell, else cut short on one line.
void drawName(QPainter& p, const QRectF& r, const QString& text, double pt) {
    const double minOnePt = 7.0;
    const double minTwoPt = 5.5;
    // One-line stage: the first size from pt down to 7 pt whose width fits is drawn through
    // drawText, whose own loop accepts it on its first try.
    for (double size = pt; size >= minOnePt; size -= 0.25) {
        if (QFontMetricsF(font(size), p.device()).horizontalAdvance(text) <= r.width()) {
            drawText(p, r, Qt::AlignLeft | Qt::AlignVCenter, text, size);
            return;
        }
    }
    const int wrap = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    // Wrapped stage, from 7 down to 5.5 pt: the bounding rectangle of the word-wrapped text,
    // computed for the cell, must fit both the cell's height and its width.
    for (double size = minOnePt; size >= minTwoPt; size -= 0.25) {
        const QFont f = font(size);
        const QRectF need = QFontMetricsF(f, p.device()).boundingRect(r, wrap, text);
        if (need.height() <= r.height() && need.width() <= r.width()) {
            p.setFont(f);
            p.drawText(r, wrap, text);
            return;
        }
    }
    // Last resort: one line at 5.5 pt with the minimum also at 5.5, so the shrinking loop makes a
    // single try and the rest of the text is elided.
    drawText(p, r, Qt::AlignLeft | Qt::AlignVCenter, text, minTwoPt, false, false, minTwoPt);
}

QPen pen(double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen result(Qt::black, width, style);
    // Flat caps end lines exactly at their points, and miter joins keep rectangle corners square,
    // so rules meet at the grid corners without overshoot.
    result.setCapStyle(Qt::FlatCap);
    result.setJoinStyle(Qt::MiterJoin);
    return result;
}

// A label followed by its value in bold, both on one line of `r`.
void drawLabelled(QPainter& p, const QRectF& r, double labelWidth, const QString& label,
                  const QString& value, double labelPt = 7.5, double valuePt = 9.0) {
    // The label and the value are fitted separately, the value in bold, so a long value shrinks
    // without changing the label.
    drawText(p, QRectF(r.left(), r.top(), labelWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
             label, labelPt);
    drawText(p, QRectF(r.left() + labelWidth, r.top(), r.width() - labelWidth, r.height()),
             Qt::AlignLeft | Qt::AlignVCenter, value, valuePt, true);
}

double drawHeader(QPainter& p, const ReceiptData& d, const QImage& emblem, double y) {
    const double left = kMargin;
    // Issuer, on the left.
    const double issuerWidth = 700.0;
    // Issuer block: county, issuer name in bold, fiscal code and locality, on four lines at fixed
    // offsets of 0, 36, 78 and 114 below y, each 700 wide.
    drawText(p, QRectF(left, y, issuerWidth, 36), Qt::AlignLeft | Qt::AlignVCenter, qs(d.county),
             8);
    drawText(p, QRectF(left, y + 36, issuerWidth, 42), Qt::AlignLeft | Qt::AlignVCenter,
             qs(d.issuer), 9.5, true);
    drawText(p, QRectF(left, y + 78, issuerWidth, 36), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Cod inregistrare fiscala (C.U.I.): ") + qs(d.fiscalCode), 8);
    drawText(p, QRectF(left, y + 114, issuerWidth, 36), Qt::AlignLeft | Qt::AlignVCenter,
             qs(d.locality), 8, true);

    // Image slot and title in the middle.
    const QRectF slot(left + 720, y + 5, 140, 140);
    // A null emblem leaves the slot empty. Otherwise the image keeps its aspect ratio inside the
    // 140 square and is centred: a 400 × 200 image becomes 140 × 70, placed 35 below the slot's
    // top.
    if (!emblem.isNull()) {
        const QSizeF size = QSizeF(emblem.size()).scaled(slot.size(), Qt::KeepAspectRatio);
        const QRectF target(slot.center().x() - size.width() / 2,
                            slot.center().y() - size.height() / 2, size.width(), size.height());
        p.drawImage(target, emblem);
    }
    const QRectF title(left + 870, y, 600, 150);
    drawText(p, QRectF(title.left(), title.top() + 5, title.width(), 80), Qt::AlignCenter,
             QStringLiteral("CHITANTA"), 20, true);
    drawText(p, QRectF(title.left(), title.top() + 85, title.width(), 40), Qt::AlignCenter,
             QStringLiteral("PENTRU CREANTE ALE BUGETELOR LOCALE"), 8, true);

    // Series and number, framed on the right.
    const QRectF number(left + kWidth - 360, y + 10, 360, 120);
    p.setPen(pen(kThin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(number);
    // The frame's inner area is 120 - 16 = 104 high and is split into two equal rows of 52, one
    // for the series and one for the number.
    const QRectF inner = number.adjusted(20, 8, -20, -8);
    const double half = inner.height() / 2;
    drawLabelled(p, QRectF(inner.left(), inner.top(), inner.width(), half), 100,
                 QStringLiteral("Seria"), qs(d.series), 9, 11);
    drawLabelled(p, QRectF(inner.left(), inner.top() + half, inner.width(), half), 100,
                 QStringLiteral("nr."), qs(d.number), 9, 11);
    // The header always takes 160 units whatever its texts, so the blocks below keep fixed
    // positions.
    return y + 160;
}

double drawPayer(QPainter& p, const ReceiptData& d, double y) {
    const double left = kMargin;
    const double band = 42.0;
    const double row = 50.0;
    // The box holds the grey title band, three value rows and 10 units of slack: 42 + 3 × 50 + 10
    // = 202 high.
    const QRectF box(left, y, kWidth, band + 3 * row + 10);
    // The band is filled without an outline first, so the frame drawn next lies over its edges.
    p.setPen(Qt::NoPen);
    p.setBrush(kBand);
    p.drawRect(QRectF(left, y, kWidth, band));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kThin));
    p.drawRect(box);
    p.drawLine(QPointF(left, y + band), QPointF(left + kWidth, y + band));
    drawText(p, QRectF(left + kPad, y, kWidth - 2 * kPad, band), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("ELEMENTE DE IDENTIFICARE A PLATITORULUI"), 8, true);

    // Taxpayer and payer on the left, roll number and codes on the right.
    const double split = left + 1150;
    const double top = y + band + 5;
    // A vertical rule at split puts taxpayer, address and payer on the left, and the roll number
    // and codes on the right.
    p.drawLine(QPointF(split, y + band), QPointF(split, box.bottom()));
    const double valueLeft = left + 230;
    const double valueWidth = split - valueLeft - kPad;
    drawText(p, QRectF(left + kPad, top, 210, row), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("CONTRIBUABIL:"), 7.5);
    drawText(p, QRectF(valueLeft, top, valueWidth, row), Qt::AlignLeft | Qt::AlignVCenter,
             qs(d.taxpayer), 9.5, true);
    // The address has no label of its own and sits on the row under the taxpayer.
    drawText(p, QRectF(valueLeft, top + row, valueWidth, row), Qt::AlignLeft | Qt::AlignVCenter,
             qs(d.address), 8.5);
    drawText(p, QRectF(left + kPad, top + 2 * row, 210, row), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("PLATITOR:"), 7.5);
    drawText(p, QRectF(valueLeft, top + 2 * row, valueWidth, row), Qt::AlignLeft | Qt::AlignVCenter,
             qs(d.payer), 9.5, true);

    const double right = left + kWidth - kPad;
    const double codeLeft = left + 1560;
    drawText(p, QRectF(split + kPad, top, codeLeft - split - kPad, row),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NR.DE ROL NOMINAL UNIC"), 7.5);
    drawText(p, QRectF(codeLeft, top, right - codeLeft, row), Qt::AlignLeft | Qt::AlignVCenter,
             qs(d.rol), 9.5, true);
    // The person-kind box spans the second and third rows. It starts 8 below the second row and is
    // 2 × 50 - 16 = 84 high, as high as it is wide.
    const QRectF kind(split + kPad, top + row + 8, 84, 2 * row - 16);
    p.setPen(pen(kThin));
    p.drawRect(kind);
    drawText(p, kind, Qt::AlignCenter, qs(d.personKind), 11, true);
    const double labelLeft = kind.right() + kPad;
    drawText(p, QRectF(labelLeft, top + row, codeLeft - labelLeft, row),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Cod numeric personal"), 7.5);
    drawText(p, QRectF(codeLeft, top + row, right - codeLeft, row),
             Qt::AlignLeft | Qt::AlignVCenter, qs(d.personalCode), 9, true);
    drawText(p, QRectF(labelLeft, top + 2 * row, codeLeft - labelLeft, row),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Cod unic de inregistrare"), 7.5);
    drawText(p, QRectF(codeLeft, top + 2 * row, right - codeLeft, row),
             Qt::AlignLeft | Qt::AlignVCenter, qs(d.registrationCode), 9, true);
    return box.bottom();
}

// Left edge of column `c` of the lines grid (0 name, 1 code, 2..6 amounts; 7 the right edge).
double columnLeft(int c) {
    if (c == 0) return kMargin;
    if (c == 1) return kMargin + kNameWidth;
    // Amount columns come after the name and code columns: column 2 starts at kMargin + 920, each
    // next one kAmountWidth further on, and column 7 equals kMargin + kWidth.
    return kMargin + kNameWidth + kCodeWidth + (c - 2) * kAmountWidth;
}

// An amount cell: right-aligned, or the empty mark centred.
void drawAmount(QPainter& p, const QRectF& cell, const std::string& text, double pt, bool bold) {
    // Matching is by the exact text of collect::kNoValue. That mark is centred in the whole cell
    // and never bold.
    if (text == collect::kNoValue)
        drawText(p, cell, Qt::AlignCenter, qs(text), pt);
    else
        drawText(p, cell.adjusted(kPad, 0, -kPad, 0), Qt::AlignRight | Qt::AlignVCenter, qs(text),
                 pt, bold);
}

double drawLines(QPainter& p, const ReceiptData& d, int page, double y) {
    const double left = kMargin;
    // Vertical layout: two heading rows, then kReceiptSlots line rows of 54, then a totals row of
    // 58. Every fill and rule below is placed from these three values.
    const double headerBottom = y + 2 * kHeaderRow;
    const double linesBottom = headerBottom + collect::kReceiptSlots * kLineRow;
    const double bottom = linesBottom + kTotalRow;

    // The heading rows and the totals row are filled grey before any rule is drawn, so the rules
    // stay visible on top.
    p.setPen(Qt::NoPen);
    p.setBrush(kBand);
    p.drawRect(QRectF(left, y, kWidth, 2 * kHeaderRow));
    p.drawRect(QRectF(left, linesBottom, kWidth, kTotalRow));
    p.setBrush(Qt::NoBrush);

    // Rules: rows, then columns (the amount titles share one heading row).
    p.setPen(pen(kThin));
    // This rule spans only the amount columns, dividing their shared heading from the five amount
    // titles; the name and code headings use both rows.
    p.drawLine(QPointF(columnLeft(2), y + kHeaderRow), QPointF(left + kWidth, y + kHeaderRow));
    for (int k = 0; k <= collect::kReceiptSlots; ++k) {
        const double ry = headerBottom + k * kLineRow;
        // The rules below the headings and above the totals are heavier: kThick × 0.6 = 2.7,
        // against kThin × 0.6 = 1.2 for the rules between lines.
        p.setPen(pen(k == 0 || k == collect::kReceiptSlots ? kThick * 0.6 : kThin * 0.6));
        p.drawLine(QPointF(left, ry), QPointF(left + kWidth, ry));
    }
    p.setPen(pen(kThin));
    for (int c = 1; c <= 6; ++c) {
        // Rules between amount columns start at the second heading row, so SUMELE INCASATE spans
        // all five columns. The rules to the left of the code column and of the first amount
        // column run the full height, and the right edge comes from the outer frame.
        const double top = c >= 3 ? y + kHeaderRow : y;
        p.drawLine(QPointF(columnLeft(c), top), QPointF(columnLeft(c), bottom));
    }
    p.setPen(pen(kThick));
    p.drawRect(QRectF(left, y, kWidth, bottom - y));

    // Headings.
    drawText(p, QRectF(left, y, kNameWidth, 2 * kHeaderRow), Qt::AlignCenter,
             QStringLiteral("DENUMIREA CREANTEI"), 8.5, true);
    const double codeLeft = columnLeft(1) + 6;
    // The code heading is stacked in three lines, each 2 × 48 / 3 = 32 high; the first is nudged
    // down 4 and the last up 4.
    const double third = 2 * kHeaderRow / 3;
    drawText(p, QRectF(codeLeft, y + 4, kCodeWidth - 12, third), Qt::AlignCenter,
             QStringLiteral("CODUL"), 7.5, true);
    drawText(p, QRectF(codeLeft, y + third, kCodeWidth - 12, third), Qt::AlignCenter,
             QStringLiteral("din clasificatia bugetara"), 6.5);
    drawText(p, QRectF(codeLeft, y + 2 * third - 4, kCodeWidth - 12, third), Qt::AlignCenter,
             QStringLiteral("BUGETULUI LOCAL"), 7.5, true);
    drawText(p, QRectF(columnLeft(2), y, 5 * kAmountWidth, kHeaderRow), Qt::AlignCenter,
             QStringLiteral("SUMELE INCASATE                      - lei -"), 8, true);
    static const std::array<QString, 5> kAmountTitles = {
        QStringLiteral("Curente"), QStringLiteral("Restante"), QStringLiteral("Majorari"),
        QStringLiteral("Bonificatie"), QStringLiteral("TOTAL")};
    for (int a = 0; a < 5; ++a)
        drawText(p, QRectF(columnLeft(2 + a), y + kHeaderRow, kAmountWidth, kHeaderRow),
                 Qt::AlignCenter, kAmountTitles[static_cast<size_t>(a)], 7.5, true);

    // The eight line slots.
    const auto lineSlots = d.slotsOfPage(page);
    for (size_t k = 0; k < lineSlots.size(); ++k) {
        const collect::ReceiptSlot& s = lineSlots[k];
        const double ry = headerBottom + static_cast<double>(k) * kLineRow;
        const QRectF name(left, ry, kNameWidth, kLineRow);
        // The empty mark is centred on one line; a real name goes through drawName inside the
        // cell's padding.
        if (s[0] == collect::kNoValue)
            drawText(p, name, Qt::AlignCenter, qs(s[0]), 8.5);
        else
            drawName(p, name.adjusted(kPad, 1, -kPad, -1), qs(s[0]), 8.5);
        drawText(
            p, QRectF(columnLeft(1), ry, kCodeWidth, kLineRow).adjusted(kPad / 2, 0, -kPad / 2, 0),
            Qt::AlignCenter, qs(s[1]), 8.5);
        // Only the fifth amount, the TOTAL column (a == 4), is bold.
        for (int a = 0; a < 5; ++a)
            drawAmount(p, QRectF(columnLeft(2 + a), ry, kAmountWidth, kLineRow),
                       s[static_cast<size_t>(2 + a)], 9, a == 4);
    }

    // Totals.
    drawText(p, QRectF(left, linesBottom, kNameWidth + kCodeWidth - 2 * kPad, kTotalRow),
             Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("T O T A L "), 9.5, true);
    // totalCells takes no page, so every page of a receipt with several pages prints the same
    // totals row.
    const auto totals = d.totalCells();
    for (int a = 0; a < 5; ++a)
        drawAmount(p, QRectF(columnLeft(2 + a), linesBottom, kAmountWidth, kTotalRow),
                   totals[static_cast<size_t>(a)], 9.5, true);
    return bottom;
}

double drawCollector(QPainter& p, const ReceiptData& d, double y) {
    const double left = kMargin;
    const double row = 52.0;
    // Two rows of 52 plus 20 make the box 124 high. Rules at left + 470 and left + 1200 split it
    // into the title, the collector's identity, and the signature with the date.
    const QRectF box(left, y, kWidth, 2 * row + 20);
    p.setPen(pen(kThin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    const double top = y + 10;
    const double first = left + 470;
    const double second = left + 1200;
    p.drawLine(QPointF(first, y), QPointF(first, box.bottom()));
    p.drawLine(QPointF(second, y), QPointF(second, box.bottom()));

    drawText(p, QRectF(left + kPad, top, first - left - 2 * kPad, row),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ELEMENTE DE IDENTIFICARE"), 7.5,
             true);
    drawText(p, QRectF(left + kPad, top + row, first - left - 2 * kPad, row),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("A INCASATORULUI  ==>"), 7.5, true);

    const double middle = first + kPad;
    drawText(p, QRectF(middle, top, 200, row), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("LEGITIMATIA"), 7.5);
    drawLabelled(p, QRectF(middle + 200, top, second - middle - 200 - kPad, row), 80,
                 QStringLiteral("NR.:"), qs(d.collectorId));
    drawLabelled(p, QRectF(middle, top + row, second - middle - kPad, row), 330,
                 QStringLiteral("NUMELE SI PRENUMELE"), qs(d.collector));

    const double last = second + kPad;
    const double right = left + kWidth - kPad;
    drawText(p, QRectF(last, top, 230, row), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("SEMNATURA,"), 7.5);
    p.setPen(pen(kThin, Qt::DotLine));
    // A dotted line for the signature, 12 above the bottom of the first row; the pen then goes
    // back to solid for the date.
    p.drawLine(QPointF(last + 230, top + row - 12), QPointF(right, top + row - 12));
    p.setPen(pen(kThin));
    drawLabelled(p, QRectF(last, top + row, right - last, row), 250,
                 QStringLiteral("DATA INCASARII :"), qs(d.date));
    return box.bottom();
}

void drawCopy(QPainter& p, const ReceiptData& d, int page, const QImage& emblem) {
    // Each block starts at a fixed gap of 25, 30 or 30 below the previous one's bottom, so the
    // blocks' positions within a copy depend only on the layout constants.
    double y = drawHeader(p, d, emblem, kTop);
    y = drawPayer(p, d, y + 25);
    y = drawLines(p, d, page, y + 30);
    y = drawCollector(p, d, y + 30);
    // The validity note takes two italic lines, at y + 20 and y + 56, when the data asks for it.
    if (d.validityNote) {
        drawText(p, QRectF(kMargin, y + 20, kWidth, 36), Qt::AlignCenter,
                 QStringLiteral("Chitantele sunt valabile numai daca au aplicat pe verso"), 7.5,
                 false, true);
        drawText(p, QRectF(kMargin, y + 56, kWidth, 36), Qt::AlignCenter,
                 QStringLiteral("sigiliul autoritatii administratiei publice locale."), 7.5, false,
                 true);
    }
    // A receipt of several pages says which page this is.
    if (d.pageCount() > 1)
        drawText(p, QRectF(kMargin, y + 100, kWidth, 36), Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("Pagina %1 din %2").arg(page + 1).arg(d.pageCount()), 7);
}

}  // namespace

void drawReceiptPage(QPainter& painter, const QRectF& sheet, const collect::ReceiptData& data,
                     int page, const QImage& emblem) {
    // Saving here and restoring at the end gives the caller's painter state back unchanged.
    painter.save();
    painter.translate(sheet.topLeft());
    // After the translation to the sheet's corner, this scale makes kSheetWidth × kSheetHeight
    // units fill the sheet rectangle exactly, so the same drawing serves any device resolution.
    painter.scale(sheet.width() / kSheetWidth, sheet.height() / kSheetHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int copy = 0; copy < 2; ++copy) {
        // Each copy gets its own save and restore, so the lower copy's offset of one kCopyHeight
        // does not add up across copies.
        painter.save();
        painter.translate(0, copy * kCopyHeight);
        drawCopy(painter, data, page, emblem);
        painter.restore();
    }
    // Where the two copies are cut apart.
    painter.setPen(QPen(QColor(140, 140, 140), kThin, Qt::DashLine));
    // The cut line sits at half the sheet's height and stops half a margin short of each side.
    painter.drawLine(QPointF(kMargin / 2, kCopyHeight),
                     QPointF(kSheetWidth - kMargin / 2, kCopyHeight));
    painter.restore();
}

bool paintReceipt(QPagedPaintDevice& device, const collect::ReceiptData& data,
                  const QImage& emblem) {
    // Size, orientation and zero margins are set before painting begins, so they hold for the
    // first page too.
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    // If the painter cannot start on the device, failure is reported and nothing is drawn.
    if (!painter.begin(&device)) return false;
    // The painter starts at the printable area; the sheet is the whole paper around it.
    const QPageLayout layout = device.pageLayout();
    const int dpi = device.logicalDpiX();
    // The full paper rectangle is shifted by the paint rectangle's top-left. If the device's
    // printable area starts at (50, 60) pixels, the sheet starts at (-50, -60), so the drawing
    // stays aligned to the paper's edge.
    const QRectF sheet = QRectF(layout.fullRectPixels(dpi))
                             .translated(-QPointF(layout.paintRectPixels(dpi).topLeft()));
    for (int page = 0; page < data.pageCount(); ++page) {
        // Each page after the first needs a new device page. When that fails, the painter is ended
        // and the whole paint reports failure.
        if (page > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        drawReceiptPage(painter, sheet, data, page, emblem);
    }
    // The result of end() is returned, so a failure while finishing the output also counts as not
    // painted.
    return painter.end();
}

void saveReceiptPdf(const collect::ReceiptData& data, const std::filesystem::path& path,
                    const QImage& emblem) {
    // The path goes through UTF-16 so that file names outside ASCII reach QPdfWriter intact.
    QPdfWriter writer(QString::fromStdU16String(path.u16string()));
    // This resolution is the one logicalDpiX reports in paintReceipt, where the page rectangles
    // are computed in pixels.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Rarove"));
    writer.setTitle(
        QStringLiteral("Chitanta seria %1 nr. %2").arg(qs(data.series), qs(data.number)));
    // A false result from paintReceipt becomes an exception that names the file, so callers only
    // need to catch it.
    if (!paintReceipt(writer, data, emblem))
        throw std::runtime_error("Fisierul " + path.string() + " nu poate fi scris");
}

}  // namespace rarove::gui
