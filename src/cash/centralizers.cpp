/*
 * Builds the six cash-register centralizer spreadsheets from the receipt lines of Chitante.dbf.
 * buildCentralizer checks the period, settles which cashier the report covers and which receipt
 * kinds it takes, then reads the lines through readLines. For reports 3 to 5, readLines groups and
 * sums them in SQL; for the others it returns them one by one. It then hands the lines to one
 * report builder. Every builder opens with startSheet and a heading, and reports 1, 2 and 6 also
 * lay out column blocks, sort the lines by document and write one row per document through
 * writeDocuments. Amounts stay int64 until written, when they are converted to double.
 */
#include "cash/centralizers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "app/refusal.h"
#include "app/settings.h"
#include "app/text.h"
#include "cash/cash_register.h"
#include "cash/classification_codes.h"
#include "collect/household_account.h"
#include "collect/payment_commit.h"
#include "db/database.h"

namespace rarove::cash {

namespace {

using collect::dateFromValue;
using collect::displayDate;
using collect::isoDate;
using collect::leiFromValue;
using collect::textFromValue;

// Fonts in the order they are registered.
constexpr int kNormal = 0;  // Arial 13 px
constexpr int kTitle = 1;   // Arial Black, bold, 16 px
constexpr int kBold = 2;    // Arial, bold, 13 px

constexpr Borders kNoBorders = Borders::none();
constexpr Borders kBox = Borders::all();
// Used under each receipt row of report 3.
constexpr Borders kBottom{false, true, false, false};

// One receipt line of Chitante.dbf, with the increases of both kinds together (PENALIT).
struct Line {
    // All lines of one document share this value; writeDocuments starts a new row whenever it
    // changes between adjacent lines.
    std::int64_t IDCHIT = 0;
    std::string ROL, NUMEP, SERIA;
    // Empty when the column is NULL; std::optional ordering puts an empty number before any value
    // when sorting.
    std::optional<std::int64_t> NR;
    std::optional<Date> DATAI;
    std::string GRUPA, CODCLAS;
    // True only when the trimmed, upper-cased TIPF is exactly "F"; any other value, including
    // empty, counts as a legal person.
    bool natural = true;  // TIPF "F"
    std::string INCANUME;
    std::int64_t RESTANTA = 0, PENALIT = 0, DEPOZIT = 0, CURENT = 0, REDUCERE = 0, TOTAL = 0;
};

// The positions in these two arrays fix the result columns read by readLines: text fields at 0 to
// 9, amounts at 10 to 16, with MAJOREST and MAJOR at 11 and 12.
constexpr std::string_view kTextFields[] = {"IDCHIT", "ROL",   "NUMEP",   "SERIA", "NR",
                                            "DATAI",  "GRUPA", "CODCLAS", "TIPF",  "INCANUME"};
constexpr std::string_view kAmountFields[] = {"RESTANTA", "MAJOREST", "MAJOR", "DEPOZIT",
                                              "CURENT",   "REDUCERE", "TOTAL"};

// The lines of kinds `kinds` (an SQL list of constants) from `from` to `to`, of one
// cashier or of all (""). With `sumsBy` (fields of Chitante.dbf), one line per distinct
// value of those fields with the amounts summed, the other fields left empty: the reports
// that only add up read far fewer lines.
std::vector<Line> readLines(db::Database& db, Date from, Date to, std::string_view kinds,
                            const std::string& cashier,
                            std::initializer_list<std::string_view> sumsBy = {}) {
    std::string select, groupBy;
    // Without `sumsBy` every field is selected as is. With it, only the listed fields are kept and
    // grouped on. For example, {"CODCLAS"} gives "SELECT NULL, …, CODCLAS, NULL, NULL,
    // COALESCE(SUM(RESTANTA), 0), …" followed by "GROUP BY CODCLAS".
    for (auto field : kTextFields) {
        const bool kept =
            sumsBy.size() == 0 || std::find(sumsBy.begin(), sumsBy.end(), field) != sumsBy.end();
        // Dropped fields are selected as NULL, not left out, so the column indexes read below stay
        // the same in both modes.
        select += (select.empty() ? "" : ", ") + std::string(kept ? field : "NULL");
        if (kept && sumsBy.size() > 0)
            groupBy += (groupBy.empty() ? " GROUP BY " : ", ") + std::string(field);
    }
    for (auto field : kAmountFields)
        select += sumsBy.size() == 0 ? ", " + std::string(field)
                                     : ", COALESCE(SUM(" + std::string(field) + "), 0)";
    std::string sql = "SELECT " + select +
                      " FROM \"Chitante.dbf\" WHERE DATAI >= ? AND DATAI <= ? AND TIP IN (" +
                      std::string(kinds) + ")";
    std::vector<db::Value> params = {isoDate(from), isoDate(to)};
    // An empty cashier adds no filter, so the lines of every cashier are read.
    if (!cashier.empty()) {
        sql += " AND INCANUME = ?";
        params.emplace_back(cashier);
    }
    // Ungrouped lines keep the table's row order, which the later stable sort preserves among
    // ties. Grouped rows come back in no set order, and the builders of reports 3 to 5 order them
    // through std::map keys.
    sql += sumsBy.size() == 0 ? " ORDER BY rowid" : groupBy;
    std::vector<Line> lines;
    db.forEach(sql, params, [&](const db::Row& r) {
        Line l;
        l.IDCHIT = leiFromValue(r.value(0));
        // ROL and NUMEP are trimmed here, but SERIA is kept as read; documentText and receiptList
        // trim it themselves, and sortDocuments compares it untrimmed.
        l.ROL = app::trim(textFromValue(r.value(1)));
        l.NUMEP = app::trim(textFromValue(r.value(2)));
        l.SERIA = textFromValue(r.value(3));
        if (!r.isNull(4)) l.NR = leiFromValue(r.value(4));
        l.DATAI = dateFromValue(r.value(5));
        l.GRUPA = app::trim(textFromValue(r.value(6)));
        l.CODCLAS = app::trim(textFromValue(r.value(7)));
        l.natural = app::toUpperAscii(app::trim(textFromValue(r.value(8)))) == "F";
        l.INCANUME = app::trim(textFromValue(r.value(9)));
        l.RESTANTA = leiFromValue(r.value(10));
        // Both increase columns are folded into PENALIT, so no report can tell them apart.
        l.PENALIT = leiFromValue(r.value(11)) + leiFromValue(r.value(12));
        l.DEPOZIT = leiFromValue(r.value(13));
        l.CURENT = leiFromValue(r.value(14));
        l.REDUCERE = leiFromValue(r.value(15));
        l.TOTAL = leiFromValue(r.value(16));
        lines.push_back(std::move(l));
    });
    return lines;
}

std::string period(Date from, Date to) {
    return displayDate(from) + " - " + displayDate(to);
}

// A new sheet with the three fonts, the margins and "PRIMARIA <name>" at (1,1).
SpreadsheetWriter startSheet(const app::Settings& settings) {
    SpreadsheetWriter w;
    // The order of these three calls fixes the font indexes kNormal, kTitle and kBold that every
    // useFont call relies on.
    w.registerFont("Arial", 13);
    w.registerFont("Arial Black", 16, true);
    w.registerFont("Arial", 13, true);
    w.setMargins(kStandardMargins);
    w.setEmptyHeaderAndFooter();
    // Printed one page wide, however many blocks the period has.
    w.setFitToPageWidth();
    w.useFont(kNormal);
    // The municipality name comes from the PrimariaLab setting.
    w.writeText(1, 1, "PRIMARIA " + settings.text("PrimariaLab"));
    return w;
}

// "Casier" and "Perioada" with their values, and the title.
void writeHeading(SpreadsheetWriter& w, const std::string& cashier, Date from, Date to,
                  std::string_view title, int titleColumn) {
    // Font, alignment and borders are writer state that later writes inherit, so they are reset
    // first. Labels go in column 1, values in column 2 in the title font, and the title in row 5.
    w.useFont(kNormal);
    w.setAlignment(Alignment::General);
    w.setBorders(kNoBorders);
    w.writeText(2, 1, "Casier");
    w.writeText(3, 1, "Perioada");
    w.useFont(kTitle);
    // When the report covers all cashiers, the cashier value cell is left unwritten.
    if (!cashier.empty()) w.writeText(2, 2, cashier);
    w.writeText(3, 2, period(from, to));
    w.writeText(5, titleColumn, title);
}

// "<SERIA> <NR> /<DATAI>" trimmed, with "O.P. " before a payment order's "-".
std::string documentText(const Line& l) {
    // The inner trim removes padding from the series, and the outer trim drops the leading space
    // when there is no series. For example, SERIA "AB  ", NR 12 gives "AB 12 /<date>", and SERIA
    // "-", NR 7 gives "O.P. - 7 /<date>" after the next line.
    std::string t = app::trim(app::trim(l.SERIA) + " " + (l.NR ? std::to_string(*l.NR) : "") +
                              " /" + (l.DATAI ? displayDate(*l.DATAI) : ""));
    if (!t.empty() && t.front() == '-') t = "O.P. " + t;
    return t;
}

// ---------------------------------------------------------------- reports 1, 2 and 6

// A block of columns: five for a tax (current, bonus, arrears, increases, total), one
// for a fee.
struct Block {
    // A tax block takes five columns and a fee block one. byGroup sets this from the tax kind
    // index, and byCode sets it from the code list.
    bool tax = false;
    std::string group;
    bool natural = true;
    std::string code;
    int column = 0;  // its first column
};

// Places the blocks from column 4; returns the column after the last one.
int placeBlocks(std::vector<Block>& blocks) {
    // Columns 1 to 3 hold ROL, holder and document. For example, blocks tax, fee, tax get columns
    // 4, 9 and 10, and 15 is returned.
    int column = 4;
    for (auto& b : blocks) {
        b.column = column;
        column += b.tax ? 5 : 1;
    }
    return column;
}

void setBlockWidths(SpreadsheetWriter& w, const std::vector<Block>& blocks) {
    for (const auto& b : blocks) {
        // Tax columns get width 6, and a fee column gets width 8.
        for (int i = 0; i < (b.tax ? 5 : 1); ++i)
            w.setColumnWidth(b.column + i, b.tax ? 6 : 8);
    }
}

// Empty boxed cells over the heading rows, which the captions then replace.
void boxHeading(SpreadsheetWriter& w, int firstRow, int lastRow, int lastColumn) {
    // Sets centre alignment, box borders and the normal font, which the caption writes that follow
    // in each report also inherit.
    w.useFont(kNormal);
    w.setAlignment(Alignment::Center);
    w.setBorders(kBox);
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 1; c <= lastColumn; ++c)
            w.writeEmpty(r, c);
    }
}

// The data rows from `firstRow`: one per document (IDCHIT) of the sorted lines, the
// amounts of each line added into the cells of its block, the document's total in
// `totalColumn` (0 for none), then "Totaluri :" and the column totals.
void writeDocuments(SpreadsheetWriter& w, const std::vector<Line>& lines,
                    const std::vector<Block>& blocks,
                    const std::function<std::size_t(const Line&)>& blockOf, int firstRow,
                    int lastColumn, int totalColumn, const CentralizerProgress& progress,
                    std::string_view progressText) {
    // One slot per sheet column from 0 to lastColumn, so column numbers index directly; slots 0 to
    // 3 are never summed.
    const auto width = static_cast<std::size_t>(lastColumn + 1);
    std::vector<std::int64_t> cells(width, 0), totals(width, 0);
    // Marks the cells some line of the current document touched. Only those get a number, so a
    // block the document does not use keeps the empty boxed cell written when its row opened.
    std::vector<char> used(width, 0);
    std::int64_t documentTotal = 0;
    // Starts one above `firstRow` because each new document increments it before writing.
    int row = firstRow - 1;
    bool open = false;
    std::int64_t current = 0;

    // Writes the pending document's numbers and adds them into the column totals. It does nothing
    // before the first document, which is why it can be called unconditionally.
    auto flush = [&] {
        if (!open) return;
        w.useFont(kNormal);
        w.setAlignment(Alignment::Right);
        w.setBorders(kBox);
        for (std::size_t c = 4; c < width; ++c) {
            if (!used[c]) continue;
            w.writeNumber(row, static_cast<int>(c), static_cast<double>(cells[c]));
            totals[c] += cells[c];
        }
        // A `totalColumn` of 0 means the report has no per-document total; otherwise that column
        // gets the sum of TOTAL over all the document's blocks.
        if (totalColumn) {
            w.writeNumber(row, totalColumn, static_cast<double>(documentTotal));
            totals[static_cast<std::size_t>(totalColumn)] += documentTotal;
        }
    };

    std::size_t done = 0;
    for (const auto& l : lines) {
        // Requires the lines of one document to be adjacent, which sortDocuments ensures by
        // ordering on IDCHIT before `within`. Otherwise a document would split over several rows.
        if (!open || l.IDCHIT != current) {
            flush();
            open = true;
            current = l.IDCHIT;
            ++row;
            std::fill(cells.begin(), cells.end(), 0);
            std::fill(used.begin(), used.end(), 0);
            documentTotal = 0;
            w.setBorders(kBox);
            w.useFont(kNormal);
            w.setAlignment(Alignment::Right);
            w.writeText(row, 1, l.ROL);
            w.useFont(kBold);
            w.setAlignment(Alignment::Left);
            w.writeText(row, 2, l.NUMEP);
            w.useFont(kNormal);
            w.writeText(row, 3, documentText(l));
            // Pre-boxes every amount cell of the row so that cells left without a number still
            // show borders.
            for (int c = 4; c <= lastColumn; ++c)
                w.writeEmpty(row, c);
        }
        // `blockOf` must return an index into `blocks`; both callers build their maps from these
        // same lines, so every line finds its block.
        const Block& b = blocks[blockOf(l)];
        auto add = [&](int column, std::int64_t amount) {
            cells[static_cast<std::size_t>(column)] += amount;
            used[static_cast<std::size_t>(column)] = 1;
        };
        if (b.tax) {
            // The current column also takes the deposit.
            add(b.column, l.CURENT + l.DEPOZIT);
            add(b.column + 1, l.REDUCERE);
            add(b.column + 2, l.RESTANTA);
            add(b.column + 3, l.PENALIT);
            add(b.column + 4, l.TOTAL);
        } else {
            add(b.column, l.TOTAL);
        }
        documentTotal += l.TOTAL;
        if (progress && ++done % 2000 == 0)
            progress(progressText, 40 + static_cast<int>(done * 60 / lines.size()));
    }
    flush();

    // With no lines, the totals row lands on `firstRow` itself and shows only zeros.
    ++row;
    w.useFont(kBold);
    w.setBorders(kBox);
    w.setAlignment(Alignment::Left);
    w.writeText(row, 2, "Totaluri :");
    w.setAlignment(Alignment::Right);
    for (int c = 4; c <= lastColumn; ++c)
        w.writeNumber(row, c, static_cast<double>(totals[static_cast<std::size_t>(c)]));
}

// Lines in the order of their rows: series, number, then the document identifier (so
// two documents that share a series and a number stay apart), then `within`.
template <typename Within>
void sortDocuments(std::vector<Line>& lines, Within within) {
    // Compares SERIA untrimmed and NR with empty before any number. The stable sort leaves lines
    // that tie on all four keys in their read (rowid) order.
    std::stable_sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
        return std::tie(a.SERIA, a.NR, a.IDCHIT, within(a)) <
               std::tie(b.SERIA, b.NR, b.IDCHIT, within(b));
    });
}

// Report 1 ("Chitante - Denumire Cont") or, for `compensations`, report 6.
SpreadsheetWriter byGroup(std::vector<Line> lines, const app::Settings& settings,
                          const std::string& cashier, Date from, Date to, bool compensations,
                          const CentralizerProgress& progress) {
    const auto& info =
        centralizerInfo(compensations ? Centralizer::Compensations : Centralizer::ByGroup);
    using Key = std::tuple<int, std::string, bool, std::string>;  // index, group, !natural, code
    auto keyOf = [](const Line& l) {
        return Key{app::taxKindIndex(l.GRUPA), l.GRUPA, !l.natural, l.CODCLAS};
    };
    std::map<Key, std::size_t> plan;
    for (const auto& l : lines)
        plan.emplace(keyOf(l), 0);
    std::vector<Block> blocks;
    // Map iteration is in key order, so block indexes follow that order; storing each index back
    // in `plan` lets writeDocuments map a line to its block.
    for (auto& [key, index] : plan) {
        index = blocks.size();
        blocks.push_back(
            {std::get<0>(key) < 5, std::get<1>(key), !std::get<2>(key), std::get<3>(key), 0});
    }
    const int afterBlocks = placeBlocks(blocks);
    // Compensations have no general-total column. Their last column is the last block column, or 3
    // when there are no lines at all.
    const int totalColumn = compensations ? 0 : afterBlocks;
    const int lastColumn = compensations ? std::max(3, afterBlocks - 1) : afterBlocks;

    auto w = startSheet(settings);
    w.setColumnWidth(1, 8);
    w.setColumnWidth(2, compensations ? 22 : 20);
    w.setColumnWidth(3, compensations ? 24 : 28);
    setBlockWidths(w, blocks);
    if (totalColumn) w.setColumnWidth(totalColumn, 7);
    writeHeading(w, cashier, from, to, info.title, 4);

    // Four heading rows, 7 to 10, with the data starting at row 11.
    boxHeading(w, 7, 10, lastColumn);
    w.writeText(7, 3, compensations ? "Nr.O.P." : "Nr.chit.");
    w.writeText(8, 1, "ROL");
    w.writeText(8, 2, "Titular");
    w.writeText(8, 3, "Borderou");
    w.writeText(9, 3, compensations ? " " : "O.P.");
    for (const auto& b : blocks) {
        // The group and code captions sit over the middle of a tax block's five columns.
        const int third = b.tax ? b.column + 2 : b.column;
        w.useFont(kNormal);
        w.writeText(7, third, b.group);
        if (b.tax) {
            w.writeText(8, third, b.natural ? "persoane fizice" : "persoane juridice");
            int c = b.column;
            for (const char* label : {"Curent", "Bonif.", "Ram.", "Major.", "Total"})
                w.writeText(10, c++, label);
        } else {
            w.writeText(10, b.column, "F.Debit");
        }
        w.useFont(kBold);
        w.writeText(9, third, b.code);
    }
    if (totalColumn) {
        w.useFont(kNormal);
        w.writeText(7, totalColumn, "TOTAL");
        w.writeText(8, totalColumn, "general");
    }

    sortDocuments(lines, [](const Line& l) -> const std::string& { return l.GRUPA; });
    writeDocuments(
        w, lines, blocks, [&](const Line& l) { return plan.at(keyOf(l)); }, 11, lastColumn,
        totalColumn, progress, kCreatingCentralizer);
    return w;
}

struct CodeEntry {
    std::string code;
    bool tax = false;
};

// The codes in the order of report 2: the natural- then the legal-person code of each of
// the four taxes in the tax kinds' order, then the fee groups' codes by CODCLF.
std::vector<CodeEntry> codeList(db::Database& db) {
    // The code strings come from classificationCode for the first four tax kinds, natural then
    // legal, followed by two codes (CODCLF, CODCLJ) per CODCL.dbf row whose TIP is not 'I'. The
    // same code may appear more than once.
    std::vector<CodeEntry> list;
    for (std::size_t k = 0; k < 4; ++k) {
        list.push_back({app::trim(classificationCode(db, app::kTaxKinds[k], true)), true});
        list.push_back({app::trim(classificationCode(db, app::kTaxKinds[k], false)), true});
    }
    db.forEach("SELECT CODCLF, CODCLJ FROM \"CODCL.dbf\" WHERE TIP <> 'I' ORDER BY CODCLF", {},
               [&](const db::Row& r) {
                   list.push_back({app::trim(textFromValue(r.value(0))), false});
                   list.push_back({app::trim(textFromValue(r.value(1))), false});
               });
    return list;
}

// Report 2 ("Chitante - Numar Cont").
SpreadsheetWriter byCode(db::Database& db, std::vector<Line> lines, const app::Settings& settings,
                         const std::string& cashier, Date from, Date to,
                         const CentralizerProgress& progress) {
    const auto list = codeList(db);
    // `emplace` keeps only the first position of a repeated code. Positions start at 1 so that 0
    // stays free for codes missing from the list.
    std::unordered_map<std::string, std::size_t> firstPosition;  // from 1
    for (std::size_t i = 0; i < list.size(); ++i)
        firstPosition.emplace(list[i].code, i + 1);
    // Blocks by position (0 for a code not in the list, placed first), a tax code before a
    // fee code at one position, then by code.
    using Key = std::tuple<std::size_t, bool, std::string>;  // position, fee, code
    auto keyOf = [&](const std::string& code) {
        auto it = firstPosition.find(code);
        // A code missing from the list is treated as a fee, and these codes come first, ordered
        // among themselves by code.
        if (it == firstPosition.end()) return Key{0, true, code};
        // Tax or fee is taken from the list entry at the code's first position.
        return Key{it->second, !list[it->second - 1].tax, code};
    };
    std::map<Key, std::size_t> plan;
    for (const auto& l : lines)
        plan.emplace(keyOf(l.CODCLAS), 0);
    std::vector<Block> blocks;
    std::unordered_map<std::string, std::size_t> blockOfCode;
    for (auto& [key, index] : plan) {
        index = blocks.size();
        // Each distinct code yields exactly one key, so each code maps to exactly one block.
        blockOfCode.emplace(std::get<2>(key), index);
        // Group and person type are left at defaults because report 2 shows only codes.
        blocks.push_back({!std::get<1>(key), "", true, std::get<2>(key), 0});
    }
    // The general-total column follows the blocks directly and is also the last column.
    const int totalColumn = placeBlocks(blocks);

    auto w = startSheet(settings);
    w.setColumnWidth(1, 8);
    w.setColumnWidth(2, 20);
    w.setColumnWidth(3, 28);
    setBlockWidths(w, blocks);
    w.setColumnWidth(totalColumn, 7);
    writeHeading(w, cashier, from, to, centralizerInfo(Centralizer::ByCode).title, 4);

    // Two heading rows, 7 and 8, with the data from row 9.
    boxHeading(w, 7, 8, totalColumn);
    w.writeText(7, 1, "R.O.L.");
    w.writeText(7, 2, "Titular");
    w.writeText(7, 3, "Nr.chit.");
    w.writeText(8, 1, " ");
    w.writeText(8, 2, " ");
    w.writeText(8, 3, "Borderou, O.P");
    for (const auto& b : blocks) {
        w.useFont(kNormal);
        if (b.tax) {
            int c = b.column;
            for (const char* label : {"Curent", "Bonif.", "Ram.", "Major.", "Total."})
                w.writeText(8, c++, label);
        } else {
            w.writeText(8, b.column, "F.Debit");
        }
        w.useFont(kBold);
        w.writeText(7, b.tax ? b.column + 2 : b.column, b.code);
    }
    w.useFont(kNormal);
    w.writeText(7, totalColumn, "TOTAL");
    w.writeText(8, totalColumn, "general");

    sortDocuments(lines, [](const Line& l) -> const std::string& { return l.CODCLAS; });
    writeDocuments(
        w, lines, blocks, [&](const Line& l) { return blockOfCode.at(l.CODCLAS); }, 9, totalColumn,
        totalColumn, progress, kCreatingCentralizer);
    return w;
}

// ---------------------------------------------------------------- report 3

SpreadsheetWriter receiptList(const std::vector<Line>& lines, const app::Settings& settings,
                              const std::string& cashier, Date from, Date to,
                              const CentralizerProgress& progress) {
    // Series (trimmed, upper-cased, " - " when empty), number, date, cashier.
    using Key =
        std::tuple<std::string, std::optional<std::int64_t>, std::optional<Date>, std::string>;
    // The map merges all lines of one receipt and orders the receipts by series, number (empty
    // first), date (empty first) and cashier.
    std::map<Key, std::int64_t> receipts;
    for (const auto& l : lines) {
        std::string series = app::toUpperAscii(app::trim(l.SERIA));
        // Because the series is upper-cased, "ab" and "AB" merge into one receipt; a blank series
        // shows as " - ".
        if (series.empty()) series = " - ";
        receipts[Key{std::move(series), l.NR, l.DATAI, l.INCANUME}] += l.TOTAL;
    }
    // Progress jumps to 50 once the receipts are merged.
    if (progress) progress(kMakingList, 50);

    auto w = startSheet(settings);
    int c = 1;
    for (double width : {8, 12, 13, 13, 16, 12})
        w.setColumnWidth(c++, width);
    writeHeading(w, cashier, from, to, centralizerInfo(Centralizer::ReceiptList).title, 3);

    w.useFont(kNormal);
    w.setAlignment(Alignment::Center);
    w.setBorders(kBox);
    c = 1;
    for (const char* heading : {"Nr.Crt.", "Seria", "Numar", "Data", "Incasator", "Total"})
        w.writeText(7, c++, heading);

    w.useFont(kBold);
    w.setAlignment(Alignment::General);
    w.setBorders(kBottom);
    // Starts at the heading row; each receipt increments the row before writing.
    int row = 7;
    std::int64_t sum = 0, number = 0;
    for (const auto& [key, total] : receipts) {
        // Receipts whose lines net to zero are skipped and take no running number.
        if (total == 0) continue;
        const auto& [series, nr, date, who] = key;
        ++row;
        w.writeNumber(row, 1, static_cast<double>(++number));
        w.writeText(row, 2, series);
        if (nr)
            w.writeNumber(row, 3, static_cast<double>(*nr));
        else
            w.writeEmpty(row, 3);
        w.writeText(row, 4, date ? displayDate(*date) : std::string());
        w.writeText(row, 5, who);
        w.writeNumber(row, 6, static_cast<double>(total));
        sum += total;
    }
    w.useFont(kTitle);
    w.setBorders(kNoBorders);
    // The grand total goes two rows below the last receipt, or at row 9 when no receipt is listed.
    w.writeText(row + 2, 5, "TOTAL");
    w.writeNumber(row + 2, 6, static_cast<double>(sum));
    return w;
}

// ---------------------------------------------------------------- reports 4 and 5

void writeAccountant(SpreadsheetWriter& w, int row, const app::Settings& settings) {
    w.useFont(kNormal);
    w.setAlignment(Alignment::General);
    w.setBorders(kNoBorders);
    w.writeText(row, 2, "Contabil,");
    // The accountant's name comes from the ContabilLab setting.
    w.writeText(row + 1, 2, settings.text("ContabilLab"));
}

void writeTotalsHeading(SpreadsheetWriter& w, Centralizer report, Date from, Date to) {
    w.useFont(kTitle);
    w.writeText(3, 2, centralizerInfo(report).title);
    w.useFont(kNormal);
    w.writeText(4, 2, "perioada " + period(from, to));
}

SpreadsheetWriter cashierTotals(const std::vector<Line>& lines, const app::Settings& settings,
                                Date from, Date to) {
    // Group, person type (natural first), code, cashier.
    using Key = std::tuple<std::string, bool, std::string, std::string>;
    // The keys order rows by group, natural before legal, code and cashier; the amounts are summed
    // per key.
    std::map<Key, std::int64_t> sums;
    for (const auto& l : lines)
        sums[Key{l.GRUPA, !l.natural, l.CODCLAS, l.INCANUME}] += l.TOTAL;

    auto w = startSheet(settings);
    int c = 1;
    for (double width : {25, 13, 12, 22, 7})
        w.setColumnWidth(c++, width);
    writeTotalsHeading(w, Centralizer::CashierTotals, from, to);
    w.setAlignment(Alignment::Center);
    w.setBorders(kBox);
    c = 1;
    for (const char* heading :
         {"Denumire creanta", "Cod clasificare", "Tip persoana", "Incasator", "Suma"})
        w.writeText(6, c++, heading);

    w.setBorders(kNoBorders);
    int row = 6;
    std::int64_t blockSum = 0, grand = 0;
    // Points into `sums`, whose nodes stay put because the map is not changed while iterating.
    const Key* block = nullptr;
    // Writes the TOTAL row of the finished block and adds that block's sum into the grand total.
    auto closeBlock = [&] {
        ++row;
        w.useFont(kBold);
        w.setAlignment(Alignment::General);
        w.writeText(row, 4, "TOTAL");
        w.setAlignment(Alignment::Right);
        w.writeNumber(row, 5, static_cast<double>(blockSum));
        grand += blockSum;
        blockSum = 0;
    };
    for (const auto& [key, total] : sums) {
        // A block is one group, person type and code; only the cashier varies inside it.
        const bool newBlock = !block || std::get<0>(*block) != std::get<0>(key) ||
                              std::get<1>(*block) != std::get<1>(key) ||
                              std::get<2>(*block) != std::get<2>(key);
        if (newBlock && block) closeBlock();
        ++row;
        w.useFont(kNormal);
        w.setAlignment(Alignment::General);
        // The group, code and person type are written only on a block's first row.
        if (newBlock) {
            w.writeText(row, 1, std::get<0>(key));
            w.writeText(row, 2, std::get<2>(key));
            w.writeText(row, 3, std::get<1>(key) ? "Juridica" : "Fizica");
        }
        w.writeText(row, 4, std::get<3>(key));
        w.setAlignment(Alignment::Right);
        w.writeNumber(row, 5, static_cast<double>(total));
        blockSum += total;
        block = &key;
    }
    // With no lines, no block is opened, nothing is closed, and the grand total stays 0.
    if (block) closeBlock();

    row += 2;
    w.useFont(kTitle);
    w.setAlignment(Alignment::General);
    w.writeText(row, 4, "TOTAL GENERAL");
    w.useFont(kBold);
    w.setAlignment(Alignment::Right);
    w.writeNumber(row, 5, static_cast<double>(grand));
    // The accountant's signature goes right under the general-total row.
    writeAccountant(w, row + 1, settings);
    return w;
}

SpreadsheetWriter codeTotals(const std::vector<Line>& lines, const app::Settings& settings,
                             Date from, Date to) {
    using Sums = std::array<std::int64_t, 5>;  // current, bonus, arrears, increases, total
    std::map<std::string, Sums> sums;
    for (const auto& l : lines) {
        // One entry per code, created at zero on first use; the amounts are folded the same way as
        // a tax block in writeDocuments.
        auto& s = sums[l.CODCLAS];
        s[0] += l.CURENT + l.DEPOZIT;
        s[1] += l.REDUCERE;
        s[2] += l.RESTANTA;
        s[3] += l.PENALIT;
        s[4] += l.TOTAL;
    }

    auto w = startSheet(settings);
    w.setColumnWidth(1, 22);
    w.setColumnWidth(2, 24);
    for (int c = 3; c <= 7; ++c)
        w.setColumnWidth(c, 12);
    writeTotalsHeading(w, Centralizer::CodeTotals, from, to);
    w.useFont(kBold);
    w.setAlignment(Alignment::Center);
    w.setBorders(kBox);
    int c = 2;
    for (const char* heading :
         {"Cod clasificare", "Curent", "Bonificatie", "Restanta", "Majorari", "TOTAL"})
        w.writeText(6, c++, heading);

    w.setBorders(kNoBorders);
    // The five amounts from column 3, an amount of 0 leaving its cell empty.
    auto amounts = [&](int row, const Sums& s, bool allBold) {
        w.setAlignment(Alignment::Right);
        for (std::size_t i = 0; i < 5; ++i) {
            // The total column is always bold; in the TOTAL row, all five amounts are bold.
            w.useFont(allBold || i == 4 ? kBold : kNormal);
            // A zero sum leaves the cell unwritten rather than showing 0.
            if (s[i] != 0) w.writeNumber(row, 3 + static_cast<int>(i), static_cast<double>(s[i]));
        }
    };
    int row = 6;
    Sums total{};
    for (const auto& [code, s] : sums) {
        ++row;
        w.useFont(kNormal);
        w.setAlignment(Alignment::General);
        w.writeText(row, 2, code);
        amounts(row, s, false);
        for (std::size_t i = 0; i < 5; ++i)
            total[i] += s[i];
    }
    ++row;
    w.useFont(kBold);
    w.setAlignment(Alignment::General);
    w.writeText(row, 2, "TOTAL");
    amounts(row, total, true);
    // One blank row is left between the TOTAL row and the accountant's signature.
    writeAccountant(w, row + 2, settings);
    return w;
}

}  // namespace

const CentralizerInfo& centralizerInfo(Centralizer report) {
    static const CentralizerInfo infos[] = {
        {"Chitante - Denumire Cont", "CENTRALIZATOR DE INCASARI SI PLATI", "Bord", true, false},
        {"Chitante - Numar Cont", "CENTRALIZATOR DE INCASARI SI PLATI PE NUMAR DE CONT", "CentrZ",
         true, true},
        {"Chitante - Incasator", "LISTA CHITANTELOR ELIBERATE", "ListaC", true, false},
        {"Conturi - Incasatori total", "BORDEROU CENTRALIZATOR", "BordCen", false, false},
        {"Conturi - Totaluri", "CENTRALIZATOR TOTAL CONTURI", "Bord", false, true},
        {"Centralizator compensari", "CENTRALIZATOR COMPENSARI", "Bord", true, false},
    };
    // Indexed by the enum value minus one, so the entries must stay in the enum's order: ByGroup,
    // ByCode, ReceiptList, CashierTotals, CodeTotals, Compensations.
    return infos[static_cast<int>(report) - 1];
}

std::string centralizerCashier(const app::CurrentUser& user, std::string_view chosenOperator) {
    // Refuses before anything else if there is no logged-in user.
    if (!app::isLoggedIn(user.role))
        throw app::Refusal(app::RefusalKind::Error, std::string(kRegisterTitle),
                           std::string(collect::kNotLoggedIn), "");
    // The "any operator" choice becomes an empty name, meaning all cashiers.
    const std::string chosen =
        chosenOperator == kAnyOperator ? std::string() : app::trim(chosenOperator);
    // A user limited to their own entries may pick only themselves or "any", and in both cases
    // gets only their own name. Picking anyone else is refused with a hint on the operator
    // control.
    if (app::seesOnlyOwnCashRegisterEntries(user.role)) {
        if (!chosen.empty() && chosen != user.name)
            throw app::Refusal::hint(std::string(kNotAllowed),
                                     std::string(RegisterControl::Operator));
        return user.name;
    }
    return chosen;
}

SpreadsheetWriter buildCentralizer(db::Database& db, const app::Settings& settings,
                                   const app::CurrentUser& user, const CentralizerRequest& request,
                                   const CentralizerProgress& progress) {
    // The period is checked first, so nothing is read for an invalid period.
    checkPeriod(request.from, request.to);
    const auto& info = centralizerInfo(request.report);
    // Unscoped reports ignore the chosen operator and always cover all cashiers.
    const std::string cashier =
        info.scoped ? centralizerCashier(user, request.operatorName) : std::string();
    const bool transfers = info.takesTransfers && request.transfers;
    // Compensations read only kind 'N'. Kind 'V' is added only when the report takes transfers and
    // the request asks for them.
    const std::string_view kinds = request.report == Centralizer::Compensations ? "'N'"
                                   : transfers                                  ? "'C','O','V'"
                                                                                : "'C','O'";
    const std::string_view text = request.report == Centralizer::ReceiptList ? kSearchingReceipts
                                  : info.scoped                              ? kCreatingCentralizer
                                                : kPreparingCentralizer;
    if (progress) progress(text, 0);
    std::vector<Line> lines;
    switch (request.report) {
        case Centralizer::ReceiptList:
            lines = readLines(db, request.from, request.to, kinds, cashier,
                              {"SERIA", "NR", "DATAI", "INCANUME"});
            break;
        case Centralizer::CashierTotals:
            lines = readLines(db, request.from, request.to, kinds, cashier,
                              {"GRUPA", "CODCLAS", "TIPF", "INCANUME"});
            break;
        case Centralizer::CodeTotals:
            lines = readLines(db, request.from, request.to, kinds, cashier, {"CODCLAS"});
            break;
        // ByGroup, ByCode and Compensations read ungrouped lines, since they need every line of
        // each document.
        default:
            lines = readLines(db, request.from, request.to, kinds, cashier);
    }
    if (progress) progress(text, 40);

    SpreadsheetWriter sheet;
    switch (request.report) {
        case Centralizer::ByGroup:
        case Centralizer::Compensations:
            // byGroup and byCode sort their copy of the lines, so the lines are moved in; the
            // other builders only read them.
            sheet = byGroup(std::move(lines), settings, cashier, request.from, request.to,
                            request.report == Centralizer::Compensations, progress);
            break;
        case Centralizer::ByCode:
            sheet =
                byCode(db, std::move(lines), settings, cashier, request.from, request.to, progress);
            break;
        case Centralizer::ReceiptList:
            sheet = receiptList(lines, settings, cashier, request.from, request.to, progress);
            break;
        case Centralizer::CashierTotals:
            sheet = cashierTotals(lines, settings, request.from, request.to);
            break;
        case Centralizer::CodeTotals:
            sheet = codeTotals(lines, settings, request.from, request.to);
            break;
    }
    // Report 3 ends on the list text it switched to at 50; the others end on their starting text.
    if (progress) progress(request.report == Centralizer::ReceiptList ? kMakingList : text, 100);
    return sheet;
}

}  // namespace rarove::cash
