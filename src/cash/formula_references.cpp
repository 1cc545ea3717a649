/*
 * Rewrites the cell references of a spreadsheet formula through a caller's callback, and converts
 * between column numbers, cell names and row positions. Rewriter walks the formula once, copying
 * strings, error literals and bracketed parts unchanged, and hands each reference to reference(),
 * which rewrites it only when it lies on the sheet being changed; a refused or out-of-range result
 * becomes #REF!. RowMove describes one row replaced by a run of inserted rows, and its follow
 * methods shift a reference for that change. parseEnd serves both the rewriter and parseCellName,
 * so both accept the same spellings.
 */
#include "cash/formula_references.h"

#include <algorithm>
#include <cctype>

namespace rarove::cash {

namespace {

bool isLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Characters of a name, a number or a reference written without quotes.
bool isWordChar(char c) {
    // Every byte from 0x80 up counts as a word character, so the bytes of a multi-byte name stay
    // inside one word.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '.' || c == '$' || c == '\\' || c == '?' ||
           u >= 0x80;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

enum class EndKind { Cell, Row, Column };

// Parses one end of a reference at f[p]; advances p past it.
std::optional<std::pair<RefEnd, EndKind>> parseEnd(std::string_view f, size_t& p) {
    size_t q = p;
    RefEnd e;
    bool firstDollar = false;
    if (q < f.size() && f[q] == '$') {
        firstDollar = true;
        ++q;
    }
    // Up to four letters are read so that a fourth can be seen and refused: "AB" gives 1*26+2 =
    // 28, while "ABCD" yields nothing.
    int column = 0, letters = 0;
    while (q < f.size() && isLetter(f[q]) && letters < 4) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(f[q])) - 'A' + 1);
        ++letters;
        ++q;
    }
    if (letters > 3 || column > kSheetColumns) return std::nullopt;
    bool rowDollar = false;
    if (letters > 0 && q < f.size() && f[q] == '$') {
        rowDollar = true;
        ++q;
    }
    long row = 0;
    int digits = 0;
    // Likewise up to eight digits are read, so a row number longer than seven digits is refused.
    while (q < f.size() && isDigit(f[q]) && digits < 8) {
        row = row * 10 + (f[q] - '0');
        ++digits;
        ++q;
    }
    if (digits > 7 || (digits > 0 && (row < 1 || row > kSheetRows))) return std::nullopt;
    EndKind kind;
    // A leading $ belongs to whichever part comes first: "$B$3" is column 2 and row 3, both
    // absolute; "$3" is an absolute row; "$B" is an absolute column; "B$" with no digits is
    // refused.
    if (letters > 0 && digits > 0) {
        kind = EndKind::Cell;
        e.column = column;
        e.row = static_cast<int>(row);
        e.columnAbsolute = firstDollar;
        e.rowAbsolute = rowDollar;
    } else if (letters > 0) {
        if (rowDollar) return std::nullopt;
        kind = EndKind::Column;
        e.column = column;
        e.columnAbsolute = firstDollar;
    } else if (digits > 0) {
        kind = EndKind::Row;
        e.row = static_cast<int>(row);
        e.rowAbsolute = firstDollar;
    } else {
        return std::nullopt;
    }
    // p advances only on success, so a failed parse leaves the caller's position untouched.
    p = q;
    return std::make_pair(e, kind);
}

std::string endText(const RefEnd& e) {
    std::string s;
    if (e.column > 0) {
        if (e.columnAbsolute) s += '$';
        s += columnName(e.column);
    }
    if (e.row > 0) {
        if (e.rowAbsolute) s += '$';
        s += std::to_string(e.row);
    }
    return s;
}

bool sameRef(const CellRef& a, const CellRef& b) {
    // The absolute flags are compared too, so a reference whose numbers stay but whose $ marks
    // change is written anew.
    auto same = [](const RefEnd& x, const RefEnd& y) {
        return x.column == y.column && x.row == y.row && x.columnAbsolute == y.columnAbsolute &&
               x.rowAbsolute == y.rowAbsolute;
    };
    return same(a.first, b.first) && same(a.last, b.last);
}

bool validEnd(const RefEnd& e, bool wantColumn, bool wantRow) {
    if (wantColumn && (e.column < 1 || e.column > kSheetColumns)) return false;
    if (wantRow && (e.row < 1 || e.row > kSheetRows)) return false;
    return true;
}

class Rewriter {
public:
    Rewriter(std::string_view f, std::string_view sheet, bool unqualifiedOnSheet,
             const RefRewrite& rewrite)
        : f_(f), sheet_(sheet), unqualified_(unqualifiedOnSheet), rewrite_(rewrite) {}

    std::string run() {
        out_.reserve(f_.size() + 8);
        while (i_ < f_.size()) {
            const char c = f_[i_];
            if (c == '"') {
                copyString();
            } else if (c == '#') {
                copyError();
            } else if (c == '[') {
                // After a bracket, external_ holds for the next token only; every other token
                // clears it at the end of the loop.
                copyBracket();
                // [1]Foaie!A1: the sheet that follows belongs to another book.
                external_ = i_ < f_.size() && (isWordChar(f_[i_]) || f_[i_] == '\'');
                continue;
            } else if (c == '\'') {
                quotedSheet();
            } else if (isWordChar(c)) {
                word();
            } else {
                out_ += c;
                ++i_;
            }
            external_ = false;
        }
        return std::move(out_);
    }

private:
    // Doubled quotes stay inside the string; a string with no closing quote is copied to the end
    // of the formula.
    void copyString() {
        size_t j = i_ + 1;
        while (j < f_.size()) {
            if (f_[j] == '"') {
                if (j + 1 < f_.size() && f_[j + 1] == '"') {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            ++j;
        }
        out_.append(f_.substr(i_, j - i_));
        i_ = j;
    }

    // Copies error literals such as "#DIV/0!", "#N/A" and "#NAME?" whole, so their letters are
    // never read as references.
    void copyError() {
        size_t j = i_ + 1;
        while (j < f_.size() && (std::isalnum(static_cast<unsigned char>(f_[j])) || f_[j] == '/'))
            ++j;
        if (j < f_.size() && (f_[j] == '!' || f_[j] == '?')) ++j;
        out_.append(f_.substr(i_, j - i_));
        i_ = j;
    }

    void copyBracket() {
        // Brackets nest by depth; when the closing bracket is absent, the rest of the formula is
        // copied.
        int depth = 0;
        size_t j = i_;
        while (j < f_.size()) {
            if (f_[j] == '[') ++depth;
            if (f_[j] == ']' && --depth == 0) {
                ++j;
                break;
            }
            ++j;
        }
        out_.append(f_.substr(i_, j - i_));
        i_ = j;
    }

    // Two quotes in a row stand for one quote in the sheet name; only a name followed by '!' makes
    // a sheet prefix, otherwise the quoted text is copied through its closing quote.
    void quotedSheet() {
        std::string name;
        size_t j = i_ + 1;
        while (j < f_.size()) {
            if (f_[j] == '\'') {
                if (j + 1 < f_.size() && f_[j + 1] == '\'') {
                    name += '\'';
                    j += 2;
                    continue;
                }
                break;
            }
            name += f_[j++];
        }
        if (j < f_.size() && j + 1 < f_.size() && f_[j + 1] == '!') {
            qualified(j + 2, name);
        } else {
            const size_t end = std::min(j + 1, f_.size());
            out_.append(f_.substr(i_, end - i_));
            i_ = end;
        }
    }

    void word() {
        size_t j = i_;
        while (j < f_.size() && isWordChar(f_[j]))
            ++j;
        // A word is a sheet prefix when '!' follows it and a function name when '(' follows it;
        // otherwise it may be a reference, which lies on the sheet only when unqualified
        // references do and no external book precedes it.
        if (j < f_.size() && f_[j] == '!') {
            qualified(j + 1, f_.substr(i_, j - i_));
            return;
        }
        if (j < f_.size() && f_[j] == ':') {
            // Foaie1:Foaie3!A1, a reference to several sheets: never this sheet alone.
            size_t k = j + 1;
            while (k < f_.size() && isWordChar(f_[k]))
                ++k;
            if (k > j + 1 && k < f_.size() && f_[k] == '!') {
                const std::string prefix(f_.substr(i_, k + 1 - i_));
                i_ = k + 1;
                reference(prefix, false);
                return;
            }
        }
        if (j < f_.size() && f_[j] == '(') {  // a function: LOG10(
            out_.append(f_.substr(i_, j - i_));
            i_ = j;
            return;
        }
        reference("", !external_ && unqualified_);
    }

    void qualified(size_t refStart, std::string_view sheet) {
        const std::string prefix(f_.substr(i_, refStart - i_));
        // An empty sheet name matches every sheet prefix; names are compared ignoring ASCII case.
        const bool onSheet = !external_ && (sheet_.empty() || equalNoCase(sheet, sheet_));
        i_ = refStart;
        reference(prefix, onSheet);
    }

    // A reference at i_ (after its sheet prefix, already read): rewritten when it lies on
    // the sheet, else copied. Anything that is not a reference is copied up to the end of
    // its word.
    void reference(const std::string& prefix, bool onSheet) {
        const size_t start = i_;
        size_t p = i_;
        auto first = parseEnd(f_, p);
        std::optional<std::pair<RefEnd, EndKind>> last;
        bool area = false;
        // Two ends form an area only when both are of the same kind, so "A1:B2", "A:C" and "1:3"
        // are areas, while "A1:C" is not and the parse stops after "A1".
        if (first && p < f_.size() && f_[p] == ':') {
            size_t q = p + 1;
            last = parseEnd(f_, q);
            if (last && last->second == first->second) {
                area = true;
                p = q;
            } else {
                last.reset();
            }
        }
        // The reference must end where its word ends, so text such as "A1B" is not a reference.
        const bool boundary =
            p >= f_.size() || (!isWordChar(f_[p]) && f_[p] != '(' && f_[p] != '!' && f_[p] != '[');
        // A bare column or row such as "B" or "3" is taken only as part of an area, so plain names
        // and numbers pass through.
        const bool isRef = first && boundary && (area || first->second == EndKind::Cell);
        if (!isRef) {
            size_t j = start;
            while (j < f_.size() && isWordChar(f_[j]))
                ++j;
            // At least one character is consumed, so the loop in run() always advances.
            if (j == start && j < f_.size()) ++j;
            out_ += prefix;
            out_.append(f_.substr(start, j - start));
            i_ = j;
            return;
        }
        i_ = p;
        out_ += prefix;
        if (!onSheet) {
            out_.append(f_.substr(start, p - start));
            return;
        }
        CellRef ref;
        ref.first = first->first;
        ref.last = area ? last->first : first->first;
        ref.area = area;
        const CellRef before = ref;
        const EndKind kind = first->second;
        // A whole-column reference is range-checked only on its columns and a whole-row one only
        // on its rows, since the other coordinate is 0.
        const bool wantColumn = kind != EndKind::Row, wantRow = kind != EndKind::Column;
        if (!rewrite_(ref) || !validEnd(ref.first, wantColumn, wantRow) ||
            !validEnd(ref.last, wantColumn, wantRow)) {
            out_ += "#REF!";
            return;
        }
        // An unchanged reference keeps its original text, letter case included.
        if (sameRef(ref, before)) {
            out_.append(f_.substr(start, p - start));
            return;
        }
        out_ += endText(ref.first);
        if (area) {
            out_ += ':';
            out_ += endText(ref.last);
        }
    }

    std::string_view f_;
    std::string_view sheet_;
    bool unqualified_;
    const RefRewrite& rewrite_;
    std::string out_;
    size_t i_ = 0;
    bool external_ = false;
};

}  // namespace

std::string rewriteReferences(std::string_view formula, std::string_view sheetName,
                              bool unqualifiedOnSheet, const RefRewrite& rewrite) {
    return Rewriter(formula, sheetName, unqualifiedOnSheet, rewrite).run();
}

// Bijective base 26: 28 gives d=1, so 'B', then column=27/26=1 gives 'A', so "AB"; a column of 0
// or less gives "".
std::string columnName(int column) {
    std::string s;
    while (column > 0) {
        const int d = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + d));
        column = (column - 1) / 26;
    }
    return s;
}

// The whole text must be one cell name, $ marks allowed: "B3" gives (2, 3).
std::optional<std::pair<int, int>> parseCellName(std::string_view text) {
    size_t p = 0;
    auto end = parseEnd(text, p);
    if (!end || p != text.size() || end->second != EndKind::Cell) return std::nullopt;
    return std::make_pair(end->first.column, end->first.row);
}

std::string cellName(int column, int row) {
    return columnName(column) + std::to_string(row);
}

// ---------------------------------------------------------------- rows that move

std::optional<std::pair<int, int>> RowMove::range(int first, int last) const {
    // Rows from `at` on move down by `inserted`, and the row then at at+inserted is removed, so
    // row `at` is replaced by `inserted` new rows. With at=5 and inserted=2: row 4 stays, row 5 is
    // gone (nullopt when both ends fall on it), row 6 becomes 7, and range (4,5) becomes (4,6)
    // because an end on the removed row steps back one.
    const int deleted = at + inserted;
    const int a = first < at ? first : first + inserted;
    const int b = last < at ? last : last + inserted;
    if (a == deleted && b == deleted) return std::nullopt;
    return std::make_pair(a > deleted ? a - 1 : a, b >= deleted ? b - 1 : b);
}

std::optional<int> RowMove::row(int r) const {
    auto m = range(r, r);
    if (!m) return std::nullopt;
    return m->first;
}

std::optional<std::pair<int, int>> RowMove::formatRange(int first, int last) const {
    // A format range that holds row `at` stretches over the inserted rows: (3,5) with at=5 and
    // inserted=2 gives (3,6); with nothing inserted, a range of just that row disappears.
    if (first <= at && at <= last) {
        const int end = last == at ? at + inserted - 1 : last + inserted - 1;
        if (end < first) return std::nullopt;
        return std::make_pair(first, end);
    }
    return range(first, last);
}

bool RowMove::follow(CellRef& ref) const {
    if (ref.first.row == 0) return true;  // whole columns do not move
    // A reversed area such as "B5:A2" is followed with its low and high rows swapped, each written
    // back to its own end.
    const bool ordered = ref.first.row <= ref.last.row;
    int& lo = ordered ? ref.first.row : ref.last.row;
    int& hi = ordered ? ref.last.row : ref.first.row;
    auto m = range(lo, hi);
    // As a rewrite callback, false makes reference() write #REF!.
    if (!m) return false;
    lo = m->first;
    hi = m->second;
    return true;
}

// Places a reference for copy number `copy` of the replaced row: a relative row no greater than
// `at` is shifted by `copy`, so with at=5 the reference A5 in copy 1 becomes A6, while absolute
// rows and rows below `at` follow range().
bool RowMove::followCopy(CellRef& ref, int copy) const {
    if (ref.first.row == 0) return true;
    const bool ordered = ref.first.row <= ref.last.row;
    RefEnd& lo = ordered ? ref.first : ref.last;
    RefEnd& hi = ordered ? ref.last : ref.first;
    const auto followed = range(lo.row, hi.row);
    auto place = [&](RefEnd& end, bool isLow) {
        if (!end.rowAbsolute && end.row <= at) {
            end.row += copy;
            return true;
        }
        if (!followed) return false;
        end.row = isLow ? followed->first : followed->second;
        return true;
    };
    // A single cell keeps its last end equal to its first.
    if (!ref.area) {
        const bool kept = place(ref.first, true);
        ref.last = ref.first;
        return kept;
    }
    // Both ends are placed even when the first one fails.
    const bool a = place(lo, true);
    const bool b = place(hi, false);
    return a && b;
}

}  // namespace rarove::cash
