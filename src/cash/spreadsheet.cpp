/*
 * Implements the writer declared in its header. Cells are held in memory in a map ordered by row
 * and then column, and each cell keeps an index into a list of distinct styles. A style is built
 * from the font, alignment, borders and number format in force when the cell was written. save()
 * turns each style into a libxlsxwriter format and streams the cells in key order to a temporary
 * file beside the target. publishFile() then syncs that file and renames it over the target, while
 * the free functions pick a free output name and open the saved file.
 */
#include "cash/spreadsheet.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "app/file_opener.h"
#include "app/folder_files.h"
#include "db/errors.h"
#include "db/file_io.h"

namespace rarove::cash {

namespace {

// These are the sheet's own row and column limits; checkCell() throws std::out_of_range for
// anything outside 1..kMaxRows or 1..kMaxColumns.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

void checkCell(int row, int column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw std::out_of_range("Celula " + std::to_string(row) + ", " + std::to_string(column) +
                                " nu este in foaia de calcul");
}

// A column of at most 16384 fits in 15 bits, so it sits below the shift and the row occupies the
// upper bits. The map is therefore ordered row-major: row 2, column 3 gives 0x20003, which sorts
// after every key of row 1. Masking with 0xFFFF and shifting right by 16 recover the column and
// the row.
std::uint64_t cellKey(int row, int column) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(column);
}

// Closes a workbook the unique_ptr still owns, so a throw from fail() after creation does not
// leave it open. save() releases the pointer before its own checked workbook_close(), so the
// workbook is not closed twice.
struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb) workbook_close(wb);
    }
};

}  // namespace

// 12 px gives 12 * 72 / 96 = 9 pt.
double pointsFromPixels(int pixels) {
    return pixels * 72.0 / 96.0;
}

std::string noFreeNameMessage(const std::filesystem::path& folder, std::string_view stem) {
    const std::string s(stem);
    return "Nu gasesc un nume liber pentru fisierul " + s + "0.xlsx ... " + s +
           "100.xlsx in dosarul " + folder.string() +
           " ! Toate sunt deschise in alte programe: inchideti-le si incercati din nou.";
}

std::filesystem::path outputSpreadsheet(const std::filesystem::path& folder,
                                        std::string_view stem) {
    auto name = app::temporarySpreadsheetName(folder, stem, ".xlsx");
    // An empty name means none of the candidate names is free, and that case becomes an error
    // refusal.
    if (name.empty())
        throw app::Refusal(app::RefusalKind::Error, std::string(kSaveTitle),
                           noFreeNameMessage(folder, stem), "");
    return name;
}

std::filesystem::path temporaryNameBeside(const std::filesystem::path& target) {
    // The process id and a per-process atomic counter keep two saves from sharing a name, e.g.
    // ".Bord0.xlsx.part1234-0" and then "...part1234-1". The leading dot makes the name hidden.
    static std::atomic<unsigned> counter{0};
    return target.parent_path() / ("." + target.filename().string() + ".part" +
                                   std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

void publishFile(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    try {
        {
            auto f = db::io::File::open(temporary, db::io::OpenMode::ReadWrite);
            f.sync();
        }
        db::io::renameFile(temporary, target);
    } catch (const db::Error& e) {
        // Any db::Error from the sync or the rename removes the temporary, ignoring a failed
        // removal, and resurfaces as an IoError naming the target.
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        throw db::IoError("Nu pot scrie fisierul " + target.string() + ": " + e.what());
    }
    // The folder is synced after the rename so the rename itself is durable; a bare file name has
    // an empty parent, which is taken as the current folder.
    const auto folder = target.parent_path();
    db::io::syncDirectory(folder.empty() ? std::filesystem::path(".") : folder);
}

std::filesystem::path saveAndOpen(const SpreadsheetWriter& sheet,
                                  const std::filesystem::path& folder, std::string_view stem) {
    // If save() throws, nothing is opened and no path is returned.
    const auto file = outputSpreadsheet(folder, stem);
    sheet.save(file);
    app::openFile(file);
    return file;
}

// ---------------------------------------------------------------- writer

bool SpreadsheetWriter::Style::operator<(const Style& o) const {
    // Every field takes part, so two styles equal in all fields share one entry of styleIndex_.
    // Borders has only ==, so its four sides are compared one by one.
    return std::tie(font, alignment, borders.top, borders.bottom, borders.left, borders.right,
                    numberFormat) < std::tie(o.font, o.alignment, o.borders.top, o.borders.bottom,
                                             o.borders.left, o.borders.right, o.numberFormat);
}

SpreadsheetWriter::SpreadsheetWriter(std::string sheetName) : sheetName_(std::move(sheetName)) {
    // An empty name is refused as well as one longer than 31 characters or holding any of []:*?/\.
    if (sheetName_.empty() || sheetName_.size() > 31 ||
        sheetName_.find_first_of("[]:*?/\\") != std::string::npos)
        throw std::invalid_argument("Nume de foaie nepermis: " + sheetName_);
}

int SpreadsheetWriter::registerFont(std::string name, int pixels, bool bold) {
    if (pixels <= 0) throw std::invalid_argument("Marime de font nepermisa");
    // Fonts are never removed, so an index stays valid; registering the same font twice gives two
    // indices.
    fonts_.push_back({std::move(name), pixels, bold});
    return static_cast<int>(fonts_.size()) - 1;
}

void SpreadsheetWriter::setColumnWidth(int column, double characters) {
    // Row 1 is passed only so that checkCell() checks the column; a later width for the same
    // column replaces the earlier one.
    checkCell(1, column);
    widths_[column] = characters;
}

void SpreadsheetWriter::useFont(int index) {
    if (index < 0 || index >= static_cast<int>(fonts_.size()))
        throw std::out_of_range("Fontul " + std::to_string(index) + " nu a fost inregistrat");
    font_ = index;
}

void SpreadsheetWriter::setAlignment(int code) {
    if (code < 0 || code > 3)
        throw std::invalid_argument("Aliniere necunoscuta: " + std::to_string(code));
    alignment_ = code;
}

int SpreadsheetWriter::currentStyle() {
    Style s{font_, alignment_, borders_, numberFormat_};
    // try_emplace keeps the existing index when the style is already known, so styles_ holds each
    // distinct combination once, in order of first use. For example, the first write gets 0, a
    // write after setBorders(Borders::all()) gets 1, and going back to the first state gives 0
    // again.
    auto [it, added] = styleIndex_.try_emplace(s, static_cast<int>(styles_.size()));
    if (added) styles_.push_back(s);
    return it->second;
}

void SpreadsheetWriter::put(int row, int column, Cell cell) {
    checkCell(row, column);
    // The style is fixed at write time, so later state changes do not touch the cell; assigning by
    // key replaces an earlier cell at the same place, content and style alike.
    cell.style = currentStyle();
    cells_[cellKey(row, column)] = std::move(cell);
}

void SpreadsheetWriter::writeText(int row, int column, std::string_view text) {
    put(row, column, Cell{Kind::Text, 0, std::string(text), 0});
}

void SpreadsheetWriter::writeNumber(int row, int column, double value) {
    put(row, column, Cell{Kind::Number, value, {}, 0});
}

void SpreadsheetWriter::writeEmpty(int row, int column) {
    put(row, column, Cell{Kind::Empty, 0, {}, 0});
}

void SpreadsheetWriter::writeFormula(int row, int column, std::string_view formula) {
    // At most one leading '=' is dropped and exactly one is put back, so "SUM(D8:D9)" and
    // "=SUM(D8:D9)" are both stored as "=SUM(D8:D9)".
    if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    put(row, column, Cell{Kind::Formula, 0, "=" + std::string(formula), 0});
}

int SpreadsheetWriter::lastRow() const {
    // The last key of the map holds the highest row, because the row sits in the high bits.
    return cells_.empty() ? 0 : static_cast<int>(cells_.rbegin()->first >> 16);
}

SpreadsheetWriter::Value SpreadsheetWriter::valueOf(const Cell& cell) {
    switch (cell.kind) {
        case Kind::Text:
        case Kind::Formula:
            return cell.text;
        case Kind::Number:
            return cell.number;
        case Kind::Empty:
            break;
    }
    return std::monostate{};
}

SpreadsheetWriter::Value SpreadsheetWriter::valueAt(int row, int column) const {
    checkCell(row, column);
    auto it = cells_.find(cellKey(row, column));
    return it == cells_.end() ? Value{} : valueOf(it->second);
}

std::vector<std::vector<SpreadsheetWriter::Value>> SpreadsheetWriter::rows() const {
    // Within a row, columns arrive in ascending order, so each row grows to the column just seen
    // and any gaps stay monostate. For example, a single cell at (1, 3) gives a first row of three
    // values, the first two empty. Rows without cells stay empty vectors.
    std::vector<std::vector<Value>> out(static_cast<size_t>(lastRow()));
    for (const auto& [key, cell] : cells_) {
        auto& row = out[static_cast<size_t>((key >> 16) - 1)];
        const auto column = static_cast<size_t>(key & 0xFFFF);
        if (row.size() < column) row.resize(column);
        row[column - 1] = valueOf(cell);
    }
    return out;
}

void SpreadsheetWriter::save(const std::filesystem::path& file) const {
    const auto temporary = temporaryNameBeside(file);
    // Removes the temporary and throws; it is used both before the workbook exists and after it is
    // written.
    auto fail = [&](const std::string& why) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
        throw db::IoError("Nu pot scrie fisierul " + file.string() + ": " + why);
    };
    {
        lxw_workbook_options options{};
        // Rows go out in order, so the rows need not be held twice.
        options.constant_memory = LXW_TRUE;
        std::unique_ptr<lxw_workbook, WorkbookCloser> wb(
            workbook_new_opt(temporary.c_str(), &options));
        // If the worksheet cannot be added, fail() throws and the unique_ptr closes the workbook
        // during unwinding.
        if (!wb) fail("nu pot crea registrul");
        lxw_worksheet* ws = workbook_add_worksheet(wb.get(), sheetName_.c_str());
        if (!ws) fail("nu pot crea foaia " + sheetName_);
        worksheet_set_margins(ws, margins_.left, margins_.right, margins_.top, margins_.bottom);
        if (fitToPageWidth_) worksheet_fit_to_pages(ws, 1, 0);
        std::vector<lxw_format*> formats;
        formats.reserve(styles_.size());
        // Formats are created in styles_ order, so formats[cell.style] is the format of that
        // cell's style; a font of -1 leaves the library's default font.
        for (const auto& s : styles_) {
            lxw_format* f = workbook_add_format(wb.get());
            if (s.font >= 0) {
                const auto& font = fonts_[static_cast<size_t>(s.font)];
                format_set_font_name(f, font.name.c_str());
                format_set_font_size(f, pointsFromPixels(font.pixels));
                if (font.bold) format_set_bold(f);
            }
            // Code 0 sets no alignment and keeps the general one.
            switch (s.alignment) {
                case 1:
                    format_set_align(f, LXW_ALIGN_LEFT);
                    break;
                case 2:
                    format_set_align(f, LXW_ALIGN_RIGHT);
                    break;
                case 3:
                    format_set_align(f, LXW_ALIGN_CENTER);
                    break;
                default:
                    break;
            }
            if (s.borders.top) format_set_top(f, LXW_BORDER_THIN);
            if (s.borders.bottom) format_set_bottom(f, LXW_BORDER_THIN);
            if (s.borders.left) format_set_left(f, LXW_BORDER_THIN);
            if (s.borders.right) format_set_right(f, LXW_BORDER_THIN);
            if (!s.numberFormat.empty()) format_set_num_format(f, s.numberFormat.c_str());
            formats.push_back(f);
        }
        for (const auto& [column, width] : widths_) {
            // The writer counts columns from 1 and the library counts them from 0.
            const auto c = static_cast<lxw_col_t>(column - 1);
            worksheet_set_column(ws, c, c, width, nullptr);
        }
        // Key order writes rows ascending and columns ascending within a row, which is the order
        // the constant-memory mode takes.
        for (const auto& [key, cell] : cells_) {
            const auto row = static_cast<lxw_row_t>((key >> 16) - 1);
            const auto col = static_cast<lxw_col_t>((key & 0xFFFF) - 1);
            lxw_format* f = formats[static_cast<size_t>(cell.style)];
            lxw_error e = LXW_NO_ERROR;
            switch (cell.kind) {
                case Kind::Text:
                    e = worksheet_write_string(ws, row, col, cell.text.c_str(), f);
                    break;
                case Kind::Number:
                    e = worksheet_write_number(ws, row, col, cell.number, f);
                    break;
                case Kind::Empty:
                    e = worksheet_write_blank(ws, row, col, f);
                    break;
                case Kind::Formula:
                    e = worksheet_write_formula(ws, row, col, cell.text.c_str(), f);
                    break;
            }
            if (e != LXW_NO_ERROR) fail(lxw_strerror(e));
        }
        // The pointer is released so the deleter does not close the workbook again; the close
        // writes the file, and its error is checked.
        const lxw_error e = workbook_close(wb.release());
        if (e != LXW_NO_ERROR) fail(lxw_strerror(e));
    }
    // The rename happens only after the workbook block has ended and the file is complete.
    publishFile(temporary, file);
}

}  // namespace rarove::cash
