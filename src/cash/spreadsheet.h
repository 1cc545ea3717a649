// The spreadsheet writer: registers, lists, bordereaux and centralizers are written as a
// workbook of one sheet (.xlsx), cell by cell, in the order:
//
//   SpreadsheetWriter w;                      // a new workbook
//   int normal = w.registerFont("Arial", 13); // fonts by registration index, from 0
//   int title = w.registerFont("Arial Black", 16, true);
//   w.setMargins(kStandardMargins);           // the default; header and footer stay empty
//   w.setColumnWidth(1, 20);                  // characters
//   w.useFont(title); w.setAlignment(3); w.setBorders(Borders::all());
//   w.writeText(1, 1, "Primaria ...");        // row and column from 1
//   w.writeNumber(2, 3, 150); w.writeEmpty(2, 4);
//   w.save(outputSpreadsheet(folder, "Bord"));
//
// Font, alignment, borders and number format apply to the writes that follow. A later
// write at the same row and column replaces the cell (content and look). Nothing touches
// the disk before save(), which writes the workbook under a temporary name in the target's
// folder and renames it over the target only once it is complete: a half-written file is
// never found under the final name.
//
// Font sizes are given in pixels at 96 dots per inch, as the forms' font samples give them:
// 12 px is 9 pt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/refusal.h"

namespace rarove::cash {

// Margins in inches.
struct Margins {
    double left = 0.6, right = 0.4, top = 0.3, bottom = 0.4;
};
// Left 0.6, right 0.4, top 0.3, bottom 0.4 inch: every sheet of the system.
inline constexpr Margins kStandardMargins{};

// Thin borders on any of the four sides of the cells written next.
struct Borders {
    bool top = false, bottom = false, left = false, right = false;
    static constexpr Borders none() { return {}; }
    static constexpr Borders all() { return {true, true, true, true}; }
    bool operator==(const Borders&) const = default;
};

// Alignment codes of the writes: 1 left, 2 right, 3 centred; 0 is the spreadsheet's own
// (text left, numbers right).
enum class Alignment : int { General = 0, Left = 1, Right = 2, Center = 3 };

// Points of a font size given in pixels at 96 dpi (12 px = 9 pt).
double pointsFromPixels(int pixels);

// The free output name of a generated spreadsheet: app::temporarySpreadsheetName(folder,
// stem, ".xlsx"). Throws an error refusal titled kSaveTitle, naming the folder, when none
// of the 101 names is free.
std::filesystem::path outputSpreadsheet(const std::filesystem::path& folder, std::string_view stem);

inline constexpr std::string_view kSaveTitle = "Salvare fisier";
// "Nu gasesc un nume liber pentru <stem>0.xlsx ... <stem>100.xlsx in dosarul <folder>!" and
// what to do about it.
std::string noFreeNameMessage(const std::filesystem::path& folder, std::string_view stem);

// A temporary name beside `target` (a hidden name of the same folder, never one the
// output-name rule gives), for writers that publish with publishFile().
std::filesystem::path temporaryNameBeside(const std::filesystem::path& target);
// Syncs a complete temporary file and renames it over `target`, then syncs the folder.
// On failure removes the temporary file and throws db::IoError naming the target.
void publishFile(const std::filesystem::path& temporary, const std::filesystem::path& target);

class SpreadsheetWriter;

// Saves the sheet under outputSpreadsheet(folder, stem), then opens the file with
// app::openFile (src/app/file_opener.h). Returns the file.
std::filesystem::path saveAndOpen(const SpreadsheetWriter& sheet,
                                  const std::filesystem::path& folder, std::string_view stem);

class SpreadsheetWriter {
public:
    // Starts a new workbook of one sheet named `sheetName` (at most 31 characters, none of
    // []:*?/\).
    explicit SpreadsheetWriter(std::string sheetName = "Foaie1");

    // Registers a font; returns its index (0 for the first). Before any registration,
    // and until useFont() is called, cells use the spreadsheet's default font.
    int registerFont(std::string name, int pixels, bool bold = false);
    int fontCount() const { return static_cast<int>(fonts_.size()); }

    void setMargins(const Margins& margins) { margins_ = margins; }
    // Printed on pages one page wide (as many pages down as it takes).
    void setFitToPageWidth() { fitToPageWidth_ = true; }
    // Header and footer are always empty; this is here so every caller states it.
    void setEmptyHeaderAndFooter() {}
    // Width of a column (from 1) in characters.
    void setColumnWidth(int column, double characters);

    // The state used by the writes that follow. useFont throws std::out_of_range for an
    // index never registered; setAlignment std::invalid_argument for a code outside 0..3.
    void useFont(int index);
    void setAlignment(int code);
    void setAlignment(Alignment alignment) { setAlignment(static_cast<int>(alignment)); }
    void setBorders(const Borders& borders) { borders_ = borders; }
    // A number format for the numbers written next ("dd.mm.yyyy", "#,##0"); "" general.
    void setNumberFormat(std::string format) { numberFormat_ = std::move(format); }

    // Cells at a row and a column counted from 1; throws std::out_of_range outside the
    // sheet (1..1048576, 1..16384).
    void writeText(int row, int column, std::string_view text);
    void writeNumber(int row, int column, double value);
    // An empty cell that shows the current borders (and font, alignment).
    void writeEmpty(int row, int column);
    // A formula in the spreadsheet's own syntax, without the leading "=": "SUM(D8:D9)".
    void writeFormula(int row, int column, std::string_view formula);

    // Rows written so far (the highest row of any cell; 0 when none).
    int lastRow() const;

    // What a cell shows, for callers that print the sheet: nothing (an empty cell, or
    // none written), a text, a number; a formula reads as its text with the "=".
    using Value = std::variant<std::monostate, std::string, double>;
    Value valueAt(int row, int column) const;
    // Rows 1 to lastRow(), each with the values of its columns 1 to the last column
    // written in that row (an empty list for a row without cells).
    std::vector<std::vector<Value>> rows() const;

    // Writes the workbook to `file` as described at the top. Throws db::IoError naming
    // the file when it cannot be written. The writer may be saved again.
    void save(const std::filesystem::path& file) const;

private:
    struct Font {
        std::string name;
        int pixels = 0;
        bool bold = false;
    };
    struct Style {
        int font = -1;
        int alignment = 0;
        Borders borders;
        std::string numberFormat;
        bool operator<(const Style& o) const;
    };
    enum class Kind : std::uint8_t { Text, Number, Empty, Formula };
    struct Cell {
        Kind kind = Kind::Empty;
        double number = 0;
        std::string text;
        int style = 0;  // index into styles_
    };

    static Value valueOf(const Cell& cell);
    void put(int row, int column, Cell cell);
    int currentStyle();

    std::string sheetName_;
    std::vector<Font> fonts_;
    Margins margins_;
    bool fitToPageWidth_ = false;
    std::map<int, double> widths_;
    int font_ = -1;
    int alignment_ = 0;
    Borders borders_;
    std::string numberFormat_;
    std::vector<Style> styles_;
    std::map<Style, int> styleIndex_;
    // Key: row << 16 | column.
    std::map<std::uint64_t, Cell> cells_;
};

}  // namespace rarove::cash
