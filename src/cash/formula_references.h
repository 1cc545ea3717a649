// Cell references inside spreadsheet formulas, and how they follow rows that move.
//
// A formula is read as a spreadsheet program reads it: text literals ("D9"), error values
// (#REF!), function names (LOG10(), defined names and external books ([1]Foaie!A1) are never
// references; a reference is a cell (D9, $D$9), an area (D8:D9), a row range (7:8, $7:$8)
// or a column range (D:E), optionally after a sheet name (Foaie!A1, 'Alta foaie'!A1). Only
// cell, area and row-range references that lie on the sheet being changed are handed to
// the caller; everything else is copied as written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rarove::cash {

inline constexpr int kSheetRows = 1048576;
inline constexpr int kSheetColumns = 16384;

// One end of a reference. column 0: a row-range end; row 0: a column-range end.
struct RefEnd {
    int column = 0;
    int row = 0;
    bool columnAbsolute = false;
    bool rowAbsolute = false;
};

struct CellRef {
    RefEnd first, last;  // equal for a single cell
    bool area = false;   // written with ':' (an area, a row or a column range)
};

// What a reference is told: false means the reference no longer exists (#REF!).
using RefRewrite = std::function<bool(CellRef&)>;

// Rewrites the references of `formula` that lie on the sheet `sheetName` (compared without
// regard to ASCII case). References written without a sheet name lie on that sheet when
// `unqualifiedOnSheet` (a formula of that sheet) and elsewhere otherwise. A reference the
// callback refuses becomes #REF! (keeping its sheet name); one it leaves unchanged keeps
// its text. With `sheetName` empty every reference is handed over, qualified or not.
std::string rewriteReferences(std::string_view formula, std::string_view sheetName,
                              bool unqualifiedOnSheet, const RefRewrite& rewrite);

// "A" for 1, "Z" for 26, "AA" for 27 ... "XFD" for 16384.
std::string columnName(int column);
// "D9" -> (4, 9). None for anything that is not a plain cell name ($ signs are allowed).
std::optional<std::pair<int, int>> parseCellName(std::string_view text);
// "D9" from (4, 9).
std::string cellName(int column, int row);

// Rows moving in a sheet as a spreadsheet program moves them when `inserted` rows are
// inserted at row `at` and then the row that was `at` (now at + inserted) is deleted: the
// result of filling the marked row `at` with `inserted` records.
struct RowMove {
    int at = 1;
    int inserted = 0;

    // A row of the sheet as it was: its new number, none when it is the deleted row.
    std::optional<int> row(int r) const;
    // A range of rows first..last as formulas and merged cells follow it: it grows when
    // rows are inserted inside it, shrinks when its last row is deleted, and is gone when
    // it held only the deleted row.
    std::optional<std::pair<int, int>> range(int first, int last) const;
    // A range as formats follow it (conditional formats, validations, selections): one
    // that holds the marked row also covers the inserted rows.
    std::optional<std::pair<int, int>> formatRange(int first, int last) const;
    // A reference of a formula that stays where it was.
    bool follow(CellRef& ref) const;
    // A reference of the formula of the marked row, copied into inserted row number
    // `copy` (from 0): relative references to that row or to a row above it keep their
    // distance (a running total refers to the row above it); every other reference
    // follows the rows as follow() does.
    bool followCopy(CellRef& ref, int copy) const;
};

}  // namespace rarove::cash
