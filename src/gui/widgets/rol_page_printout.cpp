/*
 * Lays out and draws ROL pages on A4 sheets, measured in tenths of a millimetre. sheetsOf splits a
 * page's lines into sheets. drawSheet scales that unit onto the device's full page and draws a
 * heading: the full one on the first sheet, or a one-line continuation on later sheets. It then
 * draws the column headers and the rows. paintRolPages drives any paged device and starts a new
 * page before every sheet except the very first; saveRolPagesPdf does the same into a 600 dpi PDF.
 * sheetsOf and drawSheet must agree on heading heights, because the split is computed from them
 * while the drawing advances y on its own.
 */
#include "gui/widgets/rol_page_printout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rarove::gui {
namespace {

using collect::RolLine;
using collect::RolPage;

// The drawing works in tenths of a millimetre on the A4 sheet.
constexpr double kSheetWidth = 2100.0;
constexpr double kSheetHeight = 2970.0;
constexpr double kLeft = 150.0;
constexpr double kRight = 100.0;
constexpr double kTop = 120.0;
constexpr double kBottom = 150.0;
constexpr double kWidth = kSheetWidth - kLeft - kRight;
constexpr double kLineHeight = 56.0;  // header lines
constexpr double kHeadRow = 44.0;     // each of the two column header rows
constexpr double kGroupRow = 50.0;    // a section's name
constexpr double kRow = 46.0;         // a page line
constexpr double kTypeWidth = 430.0;  // "TIP" / "IMPOZIT"
constexpr double kDocWidth = 620.0;   // the document
// The four amount columns share what remains equally: (1850 - 430 - 620) / 4 = 200 tenths, 20 mm
// each.
constexpr double kAmountWidth = (kWidth - kTypeWidth - kDocWidth) / 4;
constexpr double kPad = 12.0;
constexpr double kThin = 2.0;
constexpr double kPt = 9.0;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QFont font(double pt, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setStyleStrategy(QFont::PreferNoShaping);
    // Point sizes become sizes in the sheet's unit, which the painter's scale then maps to the
    // device. Example: 9 pt × 254 / 72 ≈ 31.75, rounded to 32.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pt * 254.0 / 72.0))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// One row of the lines' grid: a section's name, or a page line.
struct Row {
    const RolLine* line = nullptr;  // null: the section name of `group`
    const std::string* group = nullptr;
    double height() const { return line ? kRow : kGroupRow; }
};

// The rows of each sheet of a page.
std::vector<std::vector<Row>> sheetsOf(const RolPage& page) {
    std::vector<Row> rows;
    const std::string* section = nullptr;
    for (const auto& l : page.lines) {
        // A section row starts whenever the group differs from the previous line's. A group that
        // comes back later in the list gets a second heading.
        if (!section || *section != l.GRUPA) {
            section = &l.GRUPA;
            rows.push_back({nullptr, section});
        }
        rows.push_back({&l, section});
    }
    const QFontMetricsF fm(font(kPt));
    // The height of the wrapped heritage text plus 20 tenths of space, the same amount drawSheet
    // advances on the first sheet. It is zero when there is no such text.
    const double patrimony =
        page.PATRIMONIU.empty()
            ? 0.0
            : fm.boundingRect(QRectF(0, 0, kWidth, 1e6), Qt::TextWordWrap, qs(page.PATRIMONIU))
                      .height() +
                  20.0;
    // First sheet: four heading lines, the heritage text, two header rows and 10 tenths of space.
    // Without heritage text this is 120 + 224 + 88 + 10 = 442.
    const double firstTop = kTop + 4 * kLineHeight + patrimony + 2 * kHeadRow + 10;
    // Later sheets carry one heading line: 120 + 56 + 88 + 10 = 274. The bottom limit is 2820.
    const double nextTop = kTop + kLineHeight + 2 * kHeadRow + 10;
    const double bottom = kSheetHeight - kBottom;

    // Starts with one empty sheet, so a page without lines still yields one sheet with only its
    // headings.
    std::vector<std::vector<Row>> sheets(1);
    double y = firstTop;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A section's name stays with its first line.
        double need = rows[i].height();
        // A section name at the very end has no following line and needs only its own height.
        if (!rows[i].line && i + 1 < rows.size()) need += rows[i + 1].height();
        // A new sheet starts only when the current one already has rows, so a row too tall for an
        // empty sheet still goes on it. Example: from y = 2780, a section name with its line needs
        // 96 and passes 2820, so both move to the next sheet.
        if (y + need > bottom && !sheets.back().empty()) {
            sheets.emplace_back();
            y = nextTop;
        }
        sheets.back().push_back(rows[i]);
        y += rows[i].height();
    }
    return sheets;
}

void drawText(QPainter& p, const QRectF& r, int flags, const QString& text, double pt = kPt,
              bool bold = false) {
    const QFont f = font(pt, bold);
    p.setFont(f);
    // The text stays on one line, cut with an ellipsis to the cell's width as measured against the
    // painting device.
    const QString shown = QFontMetricsF(f, p.device()).elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, flags | Qt::TextSingleLine, shown);
}

QString amountText(const std::optional<std::int64_t>& v) {
    // An absent amount prints as an empty cell, not as 0.
    return v ? QString::number(*v) : QString();
}

double drawColumnHeaders(QPainter& p, double y) {
    p.setPen(QPen(Qt::black, kThin));
    p.drawLine(QPointF(kLeft, y), QPointF(kLeft + kWidth, y));
    double x = kLeft;
    // Each header cell draws its two lines in the two stacked rows and then advances x, so the
    // cells must be called in column order.
    const auto cell = [&](double width, const QString& top, const QString& bottom) {
        drawText(p, QRectF(x + kPad, y, width - 2 * kPad, kHeadRow), Qt::AlignCenter, top, 8.5,
                 true);
        drawText(p, QRectF(x + kPad, y + kHeadRow, width - 2 * kPad, kHeadRow), Qt::AlignCenter,
                 bottom, 8.5, true);
        x += width;
    };
    cell(kTypeWidth, QStringLiteral("TIP"), QStringLiteral("IMPOZIT"));
    cell(kDocWidth, QStringLiteral("Documentul pe baza caruia"),
         QStringLiteral("se face debitarea sau incasarea"));
    cell(kAmountWidth, QStringLiteral("DEBIT"), QString());
    cell(kAmountWidth, QStringLiteral("CREDIT"), QString());
    cell(kAmountWidth, QStringLiteral("SOLD"), QString());
    cell(kAmountWidth, QStringLiteral("MAJORARI"), QString());
    y += 2 * kHeadRow;
    p.drawLine(QPointF(kLeft, y), QPointF(kLeft + kWidth, y));
    // Returns the y of the first row: the header's bottom rule plus 10 tenths, the same 10 that
    // sheetsOf counts.
    return y + 10;
}

void drawRows(QPainter& p, const std::vector<Row>& rows, double y) {
    for (const auto& r : rows) {
        if (!r.line) {
            p.fillRect(QRectF(kLeft, y + 4, kWidth, kGroupRow - 8), QColor(232, 232, 232));
            drawText(p, QRectF(kLeft + kPad, y, kWidth - 2 * kPad, kGroupRow),
                     Qt::AlignLeft | Qt::AlignVCenter, qs(*r.group), kPt, true);
            y += kGroupRow;
            continue;
        }
        const auto& l = *r.line;
        // The type column is not written here; each line's text starts after it.
        double x = kLeft + kTypeWidth;
        drawText(p, QRectF(x + kPad, y, kDocWidth - 2 * kPad, kRow),
                 Qt::AlignLeft | Qt::AlignVCenter, qs(l.DOCJUS));
        x += kDocWidth;
        for (const auto* v : {&l.DEBIT, &l.CREDIT, &l.SOLD, &l.MAJOR}) {
            drawText(p, QRectF(x + kPad, y, kAmountWidth - 2 * kPad, kRow),
                     Qt::AlignRight | Qt::AlignVCenter, amountText(*v));
            x += kAmountWidth;
        }
        // The lines written by hand on a blank row need a line to write on.
        p.setPen(QPen(QColor(170, 170, 170), kThin / 2));
        p.drawLine(QPointF(kLeft + kTypeWidth, y + kRow), QPointF(kLeft + kWidth, y + kRow));
        p.setPen(QPen(Qt::black, kThin));
        y += kRow;
    }
}

void drawSheet(QPainter& p, const QRectF& sheet, const RolPage& page, const std::vector<Row>& rows,
               int index, int count) {
    p.save();
    p.translate(sheet.topLeft());
    // Maps the 2100 × 2970 unit sheet onto the device's full page, so the same drawing fills a
    // printer page or a PDF page at any resolution.
    p.scale(sheet.width() / kSheetWidth, sheet.height() / kSheetHeight);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(Qt::black, kThin));
    double y = kTop;
    const double half = kWidth / 2;
    // Only the first sheet of a page carries the locality, roll number, taxpayer, address and
    // heritage text. Later sheets repeat the roll number and name with the sheet's number and
    // count.
    if (index == 0) {
        drawText(p, QRectF(kLeft, y, half, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Localitatea : ") + qs(page.SATUL), 10, true);
        drawText(p, QRectF(kLeft + half, y, half, kLineHeight), Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("Nr.ROL"), 10, true);
        y += kLineHeight;
        drawText(p, QRectF(kLeft + half, y, half, kLineHeight), Qt::AlignRight | Qt::AlignVCenter,
                 qs(page.ROL), 12, true);
        y += kLineHeight;
        drawText(p, QRectF(kLeft, y, 300, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Contribuabil :"));
        drawText(p, QRectF(kLeft + 300, y, kWidth - 300, kLineHeight),
                 Qt::AlignLeft | Qt::AlignVCenter, qs(page.NUMEP), 10, true);
        y += kLineHeight;
        drawText(p, QRectF(kLeft, y, 300, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Adresa"));
        drawText(p, QRectF(kLeft + 300, y, kWidth - 300, kLineHeight),
                 Qt::AlignLeft | Qt::AlignVCenter, qs(page.ADRESA));
        y += kLineHeight;
        if (!page.PATRIMONIU.empty()) {
            p.setFont(font(kPt));
            const QRectF box = QFontMetricsF(font(kPt)).boundingRect(
                QRectF(kLeft, y, kWidth, 1e6), Qt::TextWordWrap, qs(page.PATRIMONIU));
            p.drawText(QRectF(kLeft, y, kWidth, box.height() + 4), Qt::AlignLeft | Qt::TextWordWrap,
                       qs(page.PATRIMONIU));
            // This is the same 20 tenths that sheetsOf adds, which keeps the split and the drawing
            // aligned.
            y += box.height() + 20;
        }
    } else {
        drawText(p, QRectF(kLeft, y, kWidth, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Nr.ROL %1 - %2 (pagina %3 din %4)")
                     .arg(qs(page.ROL), qs(page.NUMEP))
                     .arg(index + 1)
                     .arg(count));
        y += kLineHeight;
    }
    y = drawColumnHeaders(p, y);
    drawRows(p, rows, y);
    p.restore();
}

}  // namespace

int rolPageSheets(const RolPage& page) {
    return static_cast<int>(sheetsOf(page).size());
}

bool paintRolPages(QPagedPaintDevice& device, const std::vector<RolPage>& pages) {
    // A4 portrait with zero margins is set before painting begins, so the page layout read below
    // describes the sheet being drawn.
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const QPageLayout layout = device.pageLayout();
    const int dpi = device.logicalDpiX();
    // The full page rectangle is taken relative to the paint rectangle's top-left, where the
    // painter's origin lies; any margin the device keeps becomes a negative offset.
    const QRectF sheet = QRectF(layout.fullRectPixels(dpi))
                             .translated(-QPointF(layout.paintRectPixels(dpi).topLeft()));
    bool first = true;
    for (const auto& page : pages) {
        const auto sheets = sheetsOf(page);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            // newPage is called between sheets and never before the first, so n sheets give n
            // pages. A failure ends painting and returns false.
            if (!first && !device.newPage()) {
                painter.end();
                return false;
            }
            first = false;
            drawSheet(painter, sheet, page, sheets[i], static_cast<int>(i),
                      static_cast<int>(sheets.size()));
        }
    }
    // The result of end() tells whether the device finished its output.
    return painter.end();
}

void saveRolPagesPdf(const std::vector<RolPage>& pages, const std::filesystem::path& path) {
    QPdfWriter writer(QString::fromStdU16String(path.u16string()));
    // 600 dpi; because drawSheet scales the sheet, the drawing does not depend on this value.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Rarove"));
    writer.setTitle(QStringLiteral("Registrul de ROL"));
    // A failure to begin, to add a page or to finish is raised as an exception naming the path.
    if (!paintRolPages(writer, pages))
        throw std::runtime_error("Fisierul " + path.string() + " nu poate fi scris");
}

}  // namespace rarove::gui
