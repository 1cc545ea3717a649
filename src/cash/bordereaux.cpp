/*
 * Builds the debit (BD) and reduction (BS) bordereaux from the monthly rows of Datorii.dbf and
 * from Debit.dbf. bordereauList sums each kind per number and date for the chooser. buildBordereau
 * totals one bordereau per household and group. buildBordereauCentralizer totals every bordereau
 * of a period per group. Both sheet builders pass their rows to writeSheet, which lays out the
 * title, two heading rows, one row per entry with group columns and a row total, and a closing
 * TOTAL row. Progress goes to an optional callback as percentages.
 */
#include "cash/bordereaux.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "app/refusal.h"
#include "app/settings.h"
#include "app/text.h"
#include "cash/cash_register.h"
#include "collect/household_account.h"
#include "db/database.h"

namespace rarove::cash {

namespace {

using Date = std::chrono::year_month_day;
using collect::dateFromValue;
using collect::displayDate;
using collect::isoDate;
using collect::leiFromValue;
using collect::textFromValue;

// Fonts in the order they are registered.
constexpr int kNormal = 0;  // Arial 12 px
constexpr int kBold = 1;    // Arial, bold, 12 px
constexpr int kTitle = 2;   // Arial, bold, 16 px

constexpr Borders kBottom{false, true, false, false};

// The dues rows that raise (BD) or lower (BS) what is owed: SUM(<amount>) <rows>.
struct DuesRows {
    std::string_view amount, rows;
};
// Nulls count as 0, so a row with RESTINI 5 and SUMA2 null raises the dues by 5. Only rows of TIP
// 'M' with either amount positive are included.
constexpr DuesRows kDuesRaise{
    "COALESCE(RESTINI,0)+COALESCE(SUMA2,0)",
    "FROM \"Datorii.dbf\" WHERE TIP = 'M' AND (RESTINI > 0 OR SUMA2 > 0)"};
constexpr DuesRows kDuesLower{"COALESCE(REDUC,0)",
                              "FROM \"Datorii.dbf\" WHERE TIP = 'M' AND REDUC > 0"};

// "SUM(<amount>) AS TSUMA <rows>".
std::string duesSum(const DuesRows& d) {
    // The result already ends in a WHERE clause, e.g. SUM(COALESCE(REDUC,0)) AS TSUMA FROM
    // "Datorii.dbf" WHERE TIP = 'M' AND REDUC > 0. Callers therefore append further conditions
    // starting with " AND".
    return "SUM(" + std::string(d.amount) + ") AS TSUMA " + std::string(d.rows);
}

// A null number stays empty instead of becoming 0, so an unnumbered bordereau is kept apart from
// bordereau number 0.
std::optional<std::int64_t> numberOf(const db::Row& r, int i) {
    if (r.isNull(i)) return std::nullopt;
    return leiFromValue(r.value(i));
}

std::string numberText(const std::optional<std::int64_t>& n) {
    return n ? std::to_string(*n) : std::string();
}

std::string dateText(const std::optional<Date>& d) {
    return d ? displayDate(*d) : std::string();
}

// The conditions selecting one bordereau's number and date, with their parameters.
std::string keyCondition(const BordereauKey& key, std::vector<db::Value>& params) {
    std::string sql;
    if (key.date) {
        sql += " AND DINDATA = ?";
        params.emplace_back(isoDate(*key.date));
    } else {
        sql += " AND DINDATA IS NULL";
    }
    if (key.number) {
        sql += " AND NR = ?";
        params.emplace_back(*key.number);
    } else {
        sql += " AND NR IS NULL";
    }
    return sql;
}

// A row of a sheet: its two identifying cells and its amounts per group index (from 1).
struct SheetRow {
    std::string first, second;
    // Keyed by the group's column index (from 1). Groups without an amount for this row have no
    // entry, so their cells stay empty.
    std::map<int, std::int64_t> amounts;
};

struct SheetFrame {
    std::string title;
    std::optional<std::string> subtitle;
    std::string heading1, heading2;  // over each other in column 1
    std::string heading3;            // under a blank in column 2
    double width1 = 0, width2 = 0;
    bool firstAsNumber = false;  // the running number of the centralizer
    Alignment secondAlignment = Alignment::Left;
};

// Lays out the sheet on fixed columns: 1 and 2 hold the identifying cells, 3 to n+2 the n groups,
// and n+3 the TOTAL. With 3 groups, TOTAL is column 6.
SpreadsheetWriter writeSheet(const app::Settings& settings, const SheetFrame& frame,
                             const std::vector<std::string>& groups,
                             const std::vector<SheetRow>& rows) {
    const int n = static_cast<int>(groups.size());
    SpreadsheetWriter w;
    // Registered in the order that kNormal, kBold and kTitle refer to by index, so this order must
    // not change.
    w.registerFont("Arial", 12);
    w.registerFont("Arial", 12, true);
    w.registerFont("Arial", 16, true);
    w.setMargins(kStandardMargins);
    w.setEmptyHeaderAndFooter();
    // Printed one page wide, however many groups there are.
    w.setFitToPageWidth();
    w.setColumnWidth(1, frame.width1);
    w.setColumnWidth(2, frame.width2);
    for (int c = 3; c <= n + 2; ++c)
        w.setColumnWidth(c, 9);
    w.setColumnWidth(n + 3, 10);

    w.useFont(kNormal);
    w.setAlignment(Alignment::Left);
    w.writeText(1, 1, "Primaria " + settings.text("PrimariaLab"));
    w.useFont(kTitle);
    w.setAlignment(Alignment::General);
    w.writeText(3, 2, frame.title);
    if (frame.subtitle) w.writeText(4, 2, *frame.subtitle);

    // Row 6: the frame over the group columns, "S U M A" over their middle.
    w.useFont(kBold);
    w.setAlignment(Alignment::Center);
    w.setBorders({true, false, true, true});
    w.writeText(6, 1, frame.heading1);
    w.writeEmpty(6, 2);
    if (n > 0) {
        w.setBorders({true, false, true, false});
        w.writeEmpty(6, 3);
        w.setBorders({true, false, false, false});
        for (int c = 4; c <= n + 1; ++c)
            w.writeEmpty(6, c);
        w.setBorders({true, false, false, true});
        w.writeEmpty(6, n + 2);
    }
    w.setBorders({true, false, true, true});
    w.writeText(6, n + 3, "TOTAL");
    if (n > 0) {
        w.setBorders({true, false, false, false});
        // The label sits over the middle group column. With 4 groups (columns 3 to 6) it lands in
        // column 5; with 1 group it lands in column 3.
        w.writeText(6, n / 2 + 3, "S U M A");
    }

    // Row 7: the second headings and the group names.
    w.setBorders({false, true, true, true});
    w.writeText(7, 1, frame.heading2);
    w.writeText(7, 2, frame.heading3);
    w.useFont(kNormal);
    w.setBorders(Borders::all());
    for (int g = 0; g < n; ++g)
        w.writeText(7, g + 3, groups[static_cast<std::size_t>(g)]);
    w.setBorders({false, true, true, true});
    w.writeEmpty(7, n + 3);

    // Indexed by group index from 1, so element 0 is unused and the vector holds n+1 entries.
    std::vector<std::int64_t> totals(static_cast<std::size_t>(n) + 1, 0);
    int row = 7;
    w.setBorders(kBottom);
    for (const auto& r : rows) {
        ++row;
        w.useFont(kNormal);
        w.setAlignment(Alignment::General);
        // Every cell up to the last group column is written empty first, so cells of groups
        // without an amount still carry the current borders.
        for (int c = 1; c <= n + 2; ++c)
            w.writeEmpty(row, c);
        if (frame.firstAsNumber) {
            w.setAlignment(Alignment::Right);
            // The running number comes from the sheet row: the first entry, on row 8, gets 1.
            w.writeNumber(row, 1, static_cast<double>(row - 7));
        } else {
            w.setAlignment(Alignment::Right);
            w.writeText(row, 1, r.first);
        }
        w.setAlignment(frame.secondAlignment);
        w.writeText(row, 2, r.second);
        w.setAlignment(Alignment::Right);
        std::int64_t rowTotal = 0;
        for (const auto& [g, amount] : r.amounts) {
            // Group index g lands in column g+2, so group 1 fills column 3.
            w.writeNumber(row, g + 2, static_cast<double>(amount));
            totals[static_cast<std::size_t>(g)] += amount;
            rowTotal += amount;
        }
        // A zero row total leaves the TOTAL cell of that row unwritten.
        if (rowTotal != 0) {
            w.useFont(kBold);
            w.writeNumber(row, n + 3, static_cast<double>(rowTotal));
        }
    }

    // The TOTAL row follows the last entry. With no entries it is row 8 and shows zeros.
    ++row;
    w.useFont(kBold);
    w.setAlignment(Alignment::General);
    w.writeEmpty(row, 1);
    w.setAlignment(Alignment::Left);
    w.writeText(row, 2, "TOTAL");
    w.setAlignment(Alignment::Right);
    std::int64_t sum = 0;
    for (int g = 1; g <= n; ++g) {
        w.writeNumber(row, g + 2, static_cast<double>(totals[static_cast<std::size_t>(g)]));
        sum += totals[static_cast<std::size_t>(g)];
    }
    w.writeNumber(row, n + 3, static_cast<double>(sum));
    return w;
}

// The distinct groups in ascending order, and each group's index from 1.
std::vector<std::string> groupColumns(const std::vector<std::string>& names,
                                      std::unordered_map<std::string, int>& index) {
    // names holds one entry per gathered row, so sorting and unique are needed to drop repeats.
    // For example, {"Paza", "Apa", "Paza"} gives Apa → 1 and Paza → 2.
    std::vector<std::string> groups = names;
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    for (std::size_t i = 0; i < groups.size(); ++i)
        index[groups[i]] = static_cast<int>(i) + 1;
    return groups;
}

}  // namespace

std::string_view bordereauKindName(BordereauKind kind) {
    // Any kind other than Reductions is named "BD".
    return kind == BordereauKind::Reductions ? "BS" : "BD";
}

std::optional<BordereauKind> bordereauKindFromName(std::string_view name) {
    // The name is trimmed and upper-cased, so " bs " reads as Reductions. Any other text gives no
    // kind.
    const auto upper = app::toUpperAscii(app::trim(name));
    if (upper == "BD") return BordereauKind::Debits;
    if (upper == "BS") return BordereauKind::Reductions;
    return std::nullopt;
}

std::string bordereauName(const BordereauKey& key) {
    // Gives e.g. "BD nr. 12 din " followed by the shown date, or "BS fara numar din (fara data)"
    // when both are missing.
    return std::string(bordereauKindName(key.kind)) +
           (key.number ? " nr. " + std::to_string(*key.number) : std::string(" fara numar")) +
           " din " + (key.date ? displayDate(*key.date) : std::string("(fara data)"));
}

std::optional<BordereauOrder> bordereauOrderFromName(std::string_view name) {
    const auto upper = app::toUpperAscii(app::trim(name));
    if (upper == "TIP") return BordereauOrder::Tip;
    if (upper == "NR") return BordereauOrder::Nr;
    if (upper == "DATAB") return BordereauOrder::Datab;
    if (upper == "TSUMA") return BordereauOrder::Tsuma;
    return std::nullopt;
}

std::vector<BordereauLine> bordereauList(db::Database& db) {
    // Kind ("BD" before "BS"), date, number: the list's default order.
    using Key = std::tuple<std::string_view, std::optional<Date>, std::optional<std::int64_t>>;
    std::map<Key, std::int64_t> sums;
    auto gather = [&](BordereauKind kind, const std::string& sql) {
        db.forEach(sql, {}, [&](const db::Row& r) {
            // The query columns are NR, DINDATA and the sum. Lines of the same kind, date and
            // number from both tables add into one total.
            sums[Key{bordereauKindName(kind), dateFromValue(r.value(1)), numberOf(r, 0)}] +=
                leiFromValue(r.value(2));
        });
    };
    const std::string group = " GROUP BY NR, DINDATA";
    gather(BordereauKind::Debits, "SELECT NR, DINDATA, " + duesSum(kDuesRaise) + group);
    gather(BordereauKind::Reductions, "SELECT NR, DINDATA, " + duesSum(kDuesLower) + group);
    gather(BordereauKind::Debits,
           "SELECT NR, DINDATA, SUM(SUMAINI) FROM \"Debit.dbf\" WHERE SUMAINI > 0" + group);
    gather(BordereauKind::Reductions,
           "SELECT NR, DINDATA, -SUM(SUMAINI) FROM \"Debit.dbf\" WHERE SUMAINI < 0" + group);
    std::vector<BordereauLine> list;
    list.reserve(sums.size());
    for (const auto& [key, total] : sums) {
        const auto& [kind, date, number] = key;
        // The kind name was produced by bordereauKindName, so converting it back always yields a
        // value.
        list.push_back({{*bordereauKindFromName(kind), number, date}, total});
    }
    return list;
}

void checkBordereauList(const std::vector<BordereauLine>& list) {
    // A list made of a single unnumbered bordereau, or one numbered 0, is refused with
    // kNoBordereau. An empty list, or one with several lines, passes.
    if (list.size() == 1 && (!list.front().key.number || *list.front().key.number == 0))
        throw app::Refusal(app::RefusalKind::Error, std::string(kChooseBordereauTitle),
                           std::string(kNoBordereau), "");
}

void orderBordereauList(std::vector<BordereauLine>& list, BordereauOrder order) {
    // stable_sort keeps equal lines in their previous order. For example, ordering by Nr after the
    // default order keeps kind and date order among lines with the same number.
    if (list.size() <= 1) return;
    auto by = [&](auto field) {
        std::stable_sort(
            list.begin(), list.end(),
            [&](const BordereauLine& a, const BordereauLine& b) { return field(a) < field(b); });
    };
    switch (order) {
        case BordereauOrder::Default:
            by([](const BordereauLine& l) {
                return std::tuple(bordereauKindName(l.key.kind), l.key.date, l.key.number);
            });
            break;
        case BordereauOrder::Tip:
            by([](const BordereauLine& l) { return bordereauKindName(l.key.kind); });
            break;
        case BordereauOrder::Nr:
            by([](const BordereauLine& l) { return l.key.number; });
            break;
        case BordereauOrder::Datab:
            by([](const BordereauLine& l) { return l.key.date; });
            break;
        case BordereauOrder::Tsuma:
            by([](const BordereauLine& l) { return l.total; });
            break;
    }
}

SpreadsheetWriter buildBordereau(db::Database& db, const app::Settings& settings,
                                 const BordereauKey& key, const BordereauProgress& progress) {
    if (progress) progress(kProcessingData, 0);
    struct Household {
        std::string rol, name;
    };
    // Each household, keyed by IDGOS, with its ROL and name already trimmed for the sheet.
    std::unordered_map<std::int64_t, Household> households;
    db.forEach("SELECT IDGOS, ROL, NUMEP FROM \"Gospodar.dbf\"", {}, [&](const db::Row& r) {
        households[leiFromValue(r.value(0))] = {app::trim(textFromValue(r.value(1))),
                                                app::trim(textFromValue(r.value(2)))};
    });
    if (progress) progress(kProcessingData, 30);

    // (name, IDGOS) -> group -> amount
    std::map<std::pair<std::string, std::int64_t>, std::map<std::string, std::int64_t>> amounts;
    std::vector<std::string> names;
    auto gather = [&](const std::string& sql, const std::vector<db::Value>& params) {
        db.forEach(sql, params, [&](const db::Row& r) {
            const auto id = leiFromValue(r.value(0));
            auto h = households.find(id);
            // Amounts whose IDGOS has no row in Gospodar.dbf are dropped.
            if (h == households.end()) return;
            std::string group = app::trim(textFromValue(r.value(1)));
            const std::int64_t amount = leiFromValue(r.value(2));
            // Amounts are added as absolute values, so the negative SUMAINI of a BS appears
            // positive. Keying by (name, IDGOS) orders the sheet by name and keeps two households
            // with the same name apart.
            amounts[{h->second.name, id}][group] += amount < 0 ? -amount : amount;
            names.push_back(std::move(group));
        });
    };
    const bool debits = key.kind == BordereauKind::Debits;
    std::vector<db::Value> params;
    // Built once: the same condition text and parameters serve both queries below.
    const std::string condition = keyCondition(key, params);
    gather("SELECT IDGOS, GRUPA, " + duesSum(debits ? kDuesRaise : kDuesLower) + condition +
               " GROUP BY IDGOS, GRUPA",
           params);
    if (progress) progress(kProcessingData, 60);
    // For debits only positive SUMAINI is taken, for reductions only negative, matching how
    // bordereauList splits Debit.dbf.
    gather("SELECT IDGOS, GRUPA, SUM(SUMAINI) FROM \"Debit.dbf\" WHERE SUMAINI " +
               std::string(debits ? "> 0" : "< 0") + condition + " GROUP BY IDGOS, GRUPA",
           params);
    if (progress) progress(kProcessingData, 90);

    std::unordered_map<std::string, int> index;
    const auto groups = groupColumns(names, index);
    std::vector<SheetRow> rows;
    rows.reserve(amounts.size());
    for (const auto& [who, perGroup] : amounts) {
        // Each IDGOS in amounts was found in households during gathering, so this lookup finds an
        // existing entry.
        SheetRow r{households[who.second].rol, who.first, {}};
        for (const auto& [group, amount] : perGroup)
            r.amounts[index.at(group)] += amount;
        rows.push_back(std::move(r));
    }
    SheetFrame frame;
    frame.title = debits ? "BORDEROU DE DEBITE" : "BORDEROU DE SCADERI";
    // Missing parts leave their place empty: an unnumbered bordereau reads "Nr. din " followed by
    // the date.
    frame.subtitle = "Nr." + numberText(key.number) + " din " + dateText(key.date);
    frame.heading1 = "NR";
    frame.heading2 = "ROL";
    frame.heading3 = "NUMELE SI PRENUMELE";
    frame.width1 = 7;
    frame.width2 = 26;
    auto sheet = writeSheet(settings, frame, groups, rows);
    if (progress) progress(kProcessingData, 100);
    return sheet;
}

SpreadsheetWriter buildBordereauCentralizer(db::Database& db, const app::Settings& settings,
                                            Date from, Date to, const BordereauProgress& progress) {
    checkPeriod(from, to);
    if (progress) progress(kProcessingData, 0);
    // (date, number) -> group -> amount
    using Key = std::pair<std::optional<Date>, std::optional<std::int64_t>>;
    std::map<Key, std::map<std::string, std::int64_t>> amounts;
    std::vector<std::string> names;
    // Both queries bind the same two ISO dates; the period includes both of its ends.
    const std::vector<db::Value> params = {isoDate(from), isoDate(to)};
    auto gather = [&](const std::string& sql) {
        db.forEach(sql, params, [&](const db::Row& r) {
            std::string group = app::trim(textFromValue(r.value(2)));
            amounts[Key{dateFromValue(r.value(0)), numberOf(r, 1)}][group] +=
                leiFromValue(r.value(3));
            names.push_back(std::move(group));
        });
    };
    // Only the raising Datorii.dbf rows are summed here, while the Debit.dbf query below takes
    // every SUMAINI with its sign. The condition is appended with AND because duesSum already ends
    // in WHERE.
    gather("SELECT DINDATA, NR, GRUPA, " + duesSum(kDuesRaise) +
           " AND DINDATA >= ? AND DINDATA <= ? GROUP BY DINDATA, NR, GRUPA");
    if (progress) progress(kProcessingData, 50);
    gather(
        "SELECT DINDATA, NR, GRUPA, SUM(SUMAINI) FROM \"Debit.dbf\" "
        "WHERE DINDATA >= ? AND DINDATA <= ? GROUP BY DINDATA, NR, GRUPA");
    if (progress) progress(kProcessingData, 90);

    std::unordered_map<std::string, int> index;
    const auto groups = groupColumns(names, index);
    std::vector<SheetRow> rows;
    // The map orders rows by date and then number, with undated and unnumbered bordereaux first.
    for (const auto& [key, perGroup] : amounts) {
        // The first cell stays empty because firstAsNumber makes writeSheet print the running
        // number. The second reads e.g. "12 / " followed by the date.
        SheetRow r{"", numberText(key.second) + " / " + dateText(key.first), {}};
        for (const auto& [group, amount] : perGroup)
            r.amounts[index.at(group)] += amount;
        rows.push_back(std::move(r));
    }
    SheetFrame frame;
    frame.title = "BORDEROU CENTRALIZATOR " + displayDate(from) + " - " + displayDate(to);
    frame.heading1 = "Nr.";
    frame.heading2 = "crt.";
    frame.heading3 = "Borderou";
    frame.width1 = 6;
    frame.width2 = 18;
    frame.firstAsNumber = true;
    frame.secondAlignment = Alignment::Right;
    auto sheet = writeSheet(settings, frame, groups, rows);
    if (progress) progress(kProcessingData, 100);
    return sheet;
}

}  // namespace rarove::cash
