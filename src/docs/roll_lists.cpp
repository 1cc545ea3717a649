/*
 * Builds three spreadsheet reports over a selection of households: the roll register with one roll
 * page per household, the list of arrears or credits read from SoldCalc and Datorii, and the list
 * to collect built from householdAmounts on a chosen date. Each report selects its households
 * first and throws an error refusal when none match. It then reports progress before each
 * household and once more at the end. The two lists gather amounts into a GroupTable seeded with
 * the four main tax kinds, pad every row to the final group count and lay out columns from that
 * table. Every report is saved through saveReport, which opens the file when asked.
 */
#include "docs/roll_lists.h"

#include <algorithm>
#include <map>

#include "app/app_state.h"
#include "app/file_opener.h"
#include "app/refusal.h"
#include "app/settings.h"
#include "app/text.h"
#include "cash/spreadsheet.h"
#include "collect/rol_page.h"
#include "db/database.h"

namespace rarove::docs {

namespace {

// Indexed by the kind's integer value in balanceListInfo, so the entries must follow the enum's
// order. The fields are the capitalised word for dialog texts, the lower-case word for titles, and
// the column heading of each group.
const BalanceListInfo kBalanceLists[] = {
    {"Ramasite", "ramasite", "Sold"},
    {"Plusuri", "plusuri", "Plus"},
};

// Returned rather than thrown, so that callers write `throw emptySelection(...)` when their
// selection yields no households.
app::Refusal emptySelection(std::string title, std::string message) {
    return app::Refusal(app::RefusalKind::Error, std::move(title), message, "");
}

// The claim groups of a list, in order of first appearance: found by their exact name.
class GroupTable {
public:
    // The entry of `name`, created when missing and `create`; nothing otherwise.
    std::optional<std::size_t> find(const std::string& name, bool create) {
        // Lookup is by exact, case-sensitive name through the map, so two spellings of a group
        // become two entries.
        if (auto it = index_.find(name); it != index_.end()) return it->second;
        if (!create) return std::nullopt;
        // The index is recorded before the push, so it equals the position the new group takes in
        // `groups`.
        index_.emplace(name, groups.size());
        groups.push_back(ListGroup{name});
        return groups.size() - 1;
    }
    // Groups in creation order; index_ maps each name to its position here.
    std::vector<ListGroup> groups;

private:
    std::map<std::string, std::size_t> index_;
};

// A household's amounts by group, grown as groups appear.
struct RowAmounts {
    // Three parallel vectors that are always the same length: the main amount, the second amount
    // (increase or current) and the third amount per group index.
    std::vector<std::int64_t> first, second, third;
    void add(std::size_t g, std::int64_t a, std::int64_t b, std::int64_t c) {
        // Grows only as far as the group needs, filling new slots with 0. For example, add(5, ...)
        // on empty vectors resizes all three to 6.
        if (first.size() <= g) {
            first.resize(g + 1);
            second.resize(g + 1);
            third.resize(g + 1);
        }
        first[g] += a;
        second[g] += b;
        third[g] += c;
    }
};

// Rows built before later groups appeared are shorter than the final table. Resizing them with
// zeros lets the writing loops index every group in every row, including `third`, which the
// balance list never fills.
void padRows(std::vector<ListRow>& rows, std::size_t groups) {
    for (auto& r : rows) {
        r.first.resize(groups);
        r.second.resize(groups);
        r.third.resize(groups);
    }
}

// Fonts of the lists: normal, heading lines, title.
struct ListFonts {
    int normal, bold, title;
};
ListFonts listFonts(cash::SpreadsheetWriter& w) {
    ListFonts f{};
    f.normal = w.registerFont("Arial", 12);
    f.bold = w.registerFont("Arial", 12, true);
    f.title = w.registerFont("Arial", 16, true);
    return f;
}

// Writes the amount when not 0.
void writeAmount(cash::SpreadsheetWriter& w, int row, int column, std::int64_t v) {
    // A zero leaves the cell blank. Totals are written through writeNumber directly, so they show
    // even when 0.
    if (v != 0) w.writeNumber(row, column, static_cast<double>(v));
}

// The top of a list's sheet: municipality, village, title, date, the boxed ROL / TITULAR /
// CNP headings.
void writeListTop(cash::SpreadsheetWriter& w, const ListFonts& f, const app::Settings& settings,
                  std::string_view village, const std::string& title, const std::string& date) {
    // Rows 1–5 hold the identity, title and date. Rows 7–8 hold the boxed headings, with row 8
    // written empty so each heading's border spans both rows. Callers start data at row 9.
    w.setColumnWidth(1, 8);
    w.setColumnWidth(2, 24);
    w.setColumnWidth(3, 14);
    w.useFont(f.normal);
    w.writeText(1, 1, "Primaria " + settings.text("PrimariaLab"));
    w.writeText(2, 1, "Localitatea " + std::string(village));
    w.useFont(f.title);
    w.writeText(4, 3, title);
    w.useFont(f.normal);
    w.writeText(5, 3, "la data de " + date);
    w.useFont(f.bold);
    w.setBorders(cash::Borders::all());
    w.setAlignment(cash::Alignment::Center);
    const char* const names[] = {"ROL", "TITULAR", "CNP"};
    for (int c = 1; c <= 3; ++c) {
        w.writeText(7, c, names[c - 1]);
        w.writeEmpty(8, c);
    }
}

// ROL (right), NUMEP, CNP (right).
void writeHouseholdCells(cash::SpreadsheetWriter& w, const ListFonts& f, int row,
                         const reg::Household& h) {
    // The writer keeps font, border and alignment state between writes, so each call resets them.
    // It leaves General alignment for the amounts that follow.
    w.useFont(f.normal);
    w.setBorders(cash::Borders::none());
    w.setAlignment(cash::Alignment::Right);
    w.writeText(row, 1, h.rol);
    w.setAlignment(cash::Alignment::General);
    w.writeText(row, 2, h.name);
    w.setAlignment(cash::Alignment::Right);
    w.writeText(row, 3, h.cnp);
    w.setAlignment(cash::Alignment::General);
}

void heading(cash::SpreadsheetWriter& w, int row, int column, std::string_view text) {
    w.writeText(row, column, text);
}

// Saves the writer to the report's file and opens it.
std::filesystem::path saveReport(const cash::SpreadsheetWriter& w, const ReportOutput& output,
                                 std::string_view stem) {
    // The file is written before it is opened, and the path is returned even when `output.open` is
    // false.
    const auto file = reportFile(output, stem);
    w.save(file);
    if (output.open) app::openFile(file);
    return file;
}

}  // namespace

std::filesystem::path reportFile(const ReportOutput& output, std::string_view stem) {
    // An explicit file takes precedence. Otherwise the stem gets a spreadsheet name in the output
    // folder.
    if (output.file) return *output.file;
    return cash::outputSpreadsheet(output.outputFolder, stem);
}

// ---- the roll register ----

std::string rollListingQuestion(std::size_t households) {
    return "Am pregatit pentru listare " + std::to_string(households) + " ROL-uri." +
           std::string(app::kLineBreak) + "Doriti sa le trimit la imprimanta ?";
}

std::vector<reg::Household> rollRegisterHouseholds(db::Database& db,
                                                   const RollSelection& selection) {
    // The range is checked before any database access. An empty result becomes an error under the
    // roll-selection title.
    checkRollRange(selection);
    auto list = selectRollHouseholds(db, selection, RangeRule::RollRegister);
    if (list.empty())
        throw emptySelection(std::string(kRollSelectionTitle), std::string(kNoRollInRange));
    return list;
}

ReportResult exportRollRegister(db::Database& db, const RollSelection& selection,
                                const ReportOutput& output, const ReportProgress& progress) {
    const auto households = rollRegisterHouseholds(db, selection);
    cash::SpreadsheetWriter w;
    w.registerFont("Arial", 11);
    collect::RolFonts fonts;
    fonts.normal = w.registerFont("Arial", 13);
    fonts.bold = w.registerFont("Arial", 13, true);
    w.setMargins(cash::kStandardMargins);
    w.setEmptyHeaderAndFooter();
    const double widths[] = {12, 12, 13, 11, 12, 13, 10, 10, 10, 10};
    for (int c = 1; c <= 10; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    int row = 1;
    // writeRolPage returns the row after the page it wrote. The extra increment leaves one blank
    // row between households.
    for (std::size_t i = 0; i < households.size(); ++i) {
        if (progress) progress(i, households.size());
        row = collect::writeRolPage(w, collect::rolPage(db, households[i]), row, fonts);
        ++row;
    }
    if (progress) progress(households.size(), households.size());
    ReportResult result;
    result.households = households.size();
    result.file = saveReport(w, output, kRollRegisterStem);
    return result;
}

// ---- the lists of arrears and credits ----

const BalanceListInfo& balanceListInfo(BalanceListKind kind) {
    // No bounds check: the kind's value must be 0 or 1 to match the table.
    return kBalanceLists[static_cast<int>(kind)];
}

std::string balanceListHeading(BalanceListKind kind) {
    return "Lista cu " + std::string(balanceListInfo(kind).word);
}
std::string balanceListExclusionCaption(BalanceListKind kind) {
    return "Excludem ROL-urile fara " + std::string(balanceListInfo(kind).word);
}
std::string balanceListTitle(BalanceListKind kind) {
    return "Lista cu " + std::string(balanceListInfo(kind).lower);
}
std::string balanceListProgress(BalanceListKind kind) {
    return "Calculez Lista cu " + std::string(balanceListInfo(kind).lower) + "...";
}

ListResult writeBalanceList(db::Database& db, const app::Settings& settings,
                            const BalanceListRequest& request, const ReportOutput& output,
                            const ReportProgress& progress) {
    const bool arrears = request.kind == BalanceListKind::Arrears;
    checkRollRange(request.selection);
    const auto households = selectRollHouseholds(db, request.selection, RangeRule::Lists);
    if (households.empty())
        throw emptySelection(balanceListTitle(request.kind), std::string(kNoRollInRange));

    // Datorii lines dated on or before the first day of the working year are read. The same date
    // is shown on the list.
    const std::string jan1 = collect::isoDate(
        collect::Date{app::kWorkingYear, std::chrono::January, std::chrono::day{1}});
    GroupTable table;
    // Seeding the four tax kinds first fixes them at group indices 0–3, which the column layout
    // relies on.
    for (const auto kind : {0, 1, 2, 3})
        table.find(std::string(app::kTaxKinds[kind]), true);

    ListResult result;
    for (std::size_t i = 0; i < households.size(); ++i) {
        if (progress) progress(i, households.size());
        const auto& h = households[i];
        struct Line {
            std::string group;
            std::int64_t amount, second;
        };
        std::vector<Line> lines;
        bool hasArrears = false, hasCredits = false;
        // Arrears take DATORI minus DEPOZI floored at 0, with MAJORI as the second amount. Credits
        // take only the excess of DEPOZI over DATORI. For example, DATORI 100, DEPOZI 30, MAJORI 5
        // gives the arrears line (70, 5) and the credits line (0, 0); DATORI 20, DEPOZI 50 gives
        // credits 30.
        db.forEach(
            "SELECT GRUPA, IFNULL(DATORI, 0), IFNULL(DEPOZI, 0), IFNULL(MAJORI, 0) FROM SoldCalc "
            "WHERE IDGOS = ? ORDER BY IDRES",
            {h.id}, [&](const db::Row& r) {
                const auto dator = collect::leiFromValue(r.value(1));
                const auto depoz = collect::leiFromValue(r.value(2));
                const auto majori = collect::leiFromValue(r.value(3));
                // The flags look at the raw values, not the netted amount. DATORI 50 with DEPOZI
                // 50 gives an amount of 0 but still sets both flags.
                hasArrears = hasArrears || majori > 0 || dator > 0;
                hasCredits = hasCredits || depoz > 0;
                const auto diff = dator - depoz;
                if (arrears)
                    lines.push_back({collect::textFromValue(r.value(0)),
                                     std::max<std::int64_t>(diff, 0), majori});
                else
                    lines.push_back({collect::textFromValue(r.value(0)), diff < 0 ? -diff : 0, 0});
            });
        // Groups other than the four tax kinds come from Datorii. A positive RESTINI counts as
        // arrears and a negative one, negated, as credit. A NULL group compares as '' and is
        // therefore kept.
        db.forEach(
            "SELECT GRUPA, IFNULL(RESTINI, 0) FROM Datorii WHERE IDGOS = ? AND DINDATA <= ? "
            "AND IFNULL(GRUPA, '') NOT IN (?, ?, ?, ?) ORDER BY IDDAT",
            {h.id, jan1, std::string(app::kTaxKinds[0]), std::string(app::kTaxKinds[1]),
             std::string(app::kTaxKinds[2]), std::string(app::kTaxKinds[3])},
            [&](const db::Row& r) {
                const auto due = collect::leiFromValue(r.value(1));
                hasArrears = hasArrears || due > 0;
                hasCredits = hasCredits || due < 0;
                if (arrears)
                    lines.push_back(
                        {collect::textFromValue(r.value(0)), std::max<std::int64_t>(due, 0), 0});
                else
                    lines.push_back({collect::textFromValue(r.value(0)), due < 0 ? -due : 0, 0});
            });
        // An excluded household is dropped before its lines reach the table, so its groups create
        // no columns.
        if (request.excludeWithout && !(arrears ? hasArrears : hasCredits)) continue;

        RowAmounts amounts;
        ListRow row;
        row.household = h;
        for (const auto& l : lines) {
            // The fifth entry is taken by the first other group met; later groups only by
            // an amount.
            const bool create = table.groups.size() <= 4 || l.amount != 0 || l.second != 0;
            const auto g = table.find(l.group, create);
            // A line whose group is absent and was not created has two zero amounts, so skipping
            // it changes no total.
            if (!g) continue;
            amounts.add(*g, l.amount, l.second, 0);
            table.groups[*g].first += l.amount;
            table.groups[*g].second += l.second;
            // The row total adds increases to amounts. For credits the second amount is always 0.
            row.total += l.amount + l.second;
        }
        row.first = std::move(amounts.first);
        row.second = std::move(amounts.second);
        result.total += row.total;
        result.rows.push_back(std::move(row));
    }
    if (progress) progress(households.size(), households.size());
    // Rows are padded only after all households are read, because later households may have added
    // groups.
    result.groups = table.groups;
    padRows(result.rows, result.groups.size());

    cash::SpreadsheetWriter w;
    const auto f = listFonts(w);
    const auto& info = balanceListInfo(request.kind);
    // An empty village is shown as kAllVillages. The date shown is 1 January of the working year,
    // the same cutoff as the Datorii query.
    writeListTop(w, f, settings,
                 request.selection.village.empty() ? kAllVillages : request.selection.village,
                 "LISTA " + app::toUpperAscii(info.lower) + " " + app::workingYearText(),
                 collect::displayDate(
                     collect::Date{app::kWorkingYear, std::chrono::January, std::chrono::day{1}}));
    // Columns: the four tax kinds from column 4 (two columns each in R, one in P), every
    // later group one column.
    const auto groups = result.groups.size();
    // For arrears, group g < 4 occupies columns 4+2g and 5+2g (amount, Majorare), and group g ≥ 4
    // occupies g+8. With six groups the columns are 4–11, then 12 and 13, and the total is at 14.
    // For credits, group g is simply column g+4.
    auto columnOf = [&](std::size_t g) {
        if (!arrears) return static_cast<int>(g) + 4;
        return g < 4 ? 4 + 2 * static_cast<int>(g) : static_cast<int>(g) + 8;
    };
    const int totalColumn = static_cast<int>(groups) + (arrears ? 8 : 4);
    w.useFont(f.bold);
    w.setBorders(cash::Borders::all());
    w.setAlignment(cash::Alignment::Center);
    for (std::size_t g = 0; g < groups; ++g) {
        const int c = columnOf(g);
        heading(w, 7, c, result.groups[g].name);
        heading(w, 8, c, info.heading);
        // Only the four tax kinds get a Majorare column, and only in the arrears list. Its row-7
        // cell is written empty so the border box is complete.
        if (arrears && g < 4) {
            w.writeEmpty(7, c + 1);
            heading(w, 8, c + 1, "Majorare");
        }
    }
    heading(w, 7, totalColumn, "TOTAL");
    w.writeEmpty(8, totalColumn);

    int r = 9;
    for (const auto& row : result.rows) {
        writeHouseholdCells(w, f, r, row.household);
        for (std::size_t g = 0; g < groups; ++g) {
            writeAmount(w, r, columnOf(g), row.first[g]);
            if (arrears && g < 4) writeAmount(w, r, columnOf(g) + 1, row.second[g]);
        }
        w.writeNumber(r, totalColumn, static_cast<double>(row.total));
        ++r;
    }
    // The totals row follows the last household directly. Group sums are written even when 0.
    w.useFont(f.bold);
    w.writeText(r, 2, "TOTAL");
    for (std::size_t g = 0; g < groups; ++g) {
        w.writeNumber(r, columnOf(g), static_cast<double>(result.groups[g].first));
        if (arrears && g < 4)
            w.writeNumber(r, columnOf(g) + 1, static_cast<double>(result.groups[g].second));
    }
    w.writeNumber(r, totalColumn, static_cast<double>(result.total));

    result.households = result.rows.size();
    result.file = saveReport(w, output, kBalanceListStem);
    return result;
}

// ---- the list to collect ----

void checkCollectList(const CollectListRequest& request, Date today) {
    // A blank village or a date before today is refused, each pointing at its own control. Dates
    // are compared as day counts.
    if (app::trim(request.village).empty())
        throw app::Refusal::hint(std::string(kNoVillageChosen),
                                 std::string(kCollectVillageControl));
    if (std::chrono::sys_days(request.date) < std::chrono::sys_days(today))
        throw app::Refusal::hint(std::string(kDateInThePast), std::string(kCollectDateControl));
}

ListResult writeCollectList(db::Database& db, const app::Settings& settings,
                            const CollectListRequest& request, const ReportOutput& output,
                            const ReportProgress& progress) {
    // The village counts as "any" when its upper-cased text contains INDIFERENT or it is blank.
    // The selection's village is then left empty.
    const bool anyVillage =
        app::toUpperAscii(request.village).find("INDIFERENT") != std::string::npos ||
        app::trim(request.village).empty();
    RollSelection selection;
    if (!anyVillage) selection.village = request.village;
    const auto households = selectRollHouseholds(db, selection, RangeRule::Lists);
    // kAnyVillage is shown only for a blank village. A text containing INDIFERENT is shown as
    // typed.
    const std::string shown = anyVillage && app::trim(request.village).empty()
                                  ? std::string(kAnyVillage)
                                  : request.village;
    if (households.empty())
        throw emptySelection(std::string(kCollectListTitle),
                             "Nu exista nici un ROL in " + shown + "!");

    GroupTable table;
    for (const auto kind : {0, 1, 2, 3})
        table.find(std::string(app::kTaxKinds[kind]), true);

    ListResult result;
    for (std::size_t i = 0; i < households.size(); ++i) {
        if (progress) progress(i, households.size());
        const auto& h = households[i];
        const auto a = householdAmounts(db, h, request.date);
        RowAmounts amounts;
        ListRow row;
        row.household = h;
        bool added = false;
        // A line is listed when something is owed, or when it is a credit and credits are wanted.
        // A DEPLATA of 0 is never listed.
        auto listed = [&](std::int64_t deplata) {
            return deplata > 0 || (deplata < 0 && request.withCredits);
        };
        auto add = [&](const std::string& group, std::int64_t arrears, std::int64_t current,
                       std::int64_t increases) {
            // Creation is always allowed here, so the dereference cannot fail. New groups follow
            // the four tax kinds in the order they are met.
            const auto g = *table.find(group, true);
            amounts.add(g, arrears, current, increases);
            table.groups[g].first += arrears;
            table.groups[g].second += current;
            table.groups[g].third += increases;
            row.total += arrears + current + increases;
            added = true;
        };
        for (const auto& t : a.taxes)
            if (listed(t.DEPLATA)) add(t.GRUPA, t.RAM1, t.CUR1, t.MAJOR1);
        for (const auto& fee : a.fees)
            if (listed(fee.DEPLATA)) add(fee.GRUPA, fee.REST1, fee.CUR1, 0);
        // A household with no listed line is dropped unless withoutDebts is set. In that case its
        // row stays with a total of 0.
        if (!added && !request.withoutDebts) continue;
        row.first = std::move(amounts.first);
        row.second = std::move(amounts.second);
        row.third = std::move(amounts.third);
        result.total += row.total;
        result.rows.push_back(std::move(row));
    }
    if (progress) progress(households.size(), households.size());
    result.groups = table.groups;
    padRows(result.rows, result.groups.size());

    cash::SpreadsheetWriter w;
    const auto f = listFonts(w);
    writeListTop(w, f, settings, shown, "LISTA DE INCASAT", collect::displayDate(request.date));
    // Blocks from column 4: three columns for a group named "Impozit ...", two for others.
    std::vector<int> columns;
    int next = 4;
    for (const auto& g : result.groups) {
        columns.push_back(next);
        // The three-column test is a case-sensitive search for "Impozit" anywhere in the name. For
        // example, a first group containing it takes columns 4–6 and a second group without it
        // takes 7–8, putting the total at 9.
        next += g.name.find("Impozit") != std::string::npos ? 3 : 2;
    }
    const int totalColumn = next;
    for (int c = 4; c < totalColumn; ++c)
        w.setColumnWidth(c, 7);
    w.useFont(f.bold);
    w.setBorders(cash::Borders::all());
    w.setAlignment(cash::Alignment::Center);
    auto threeColumns = [&](std::size_t g) {
        return result.groups[g].name.find("Impozit") != std::string::npos;
    };
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        const int c = columns[g];
        const bool three = threeColumns(g);
        w.writeEmpty(7, c);
        w.writeEmpty(7, c + 1);
        if (three) w.writeEmpty(7, c + 2);
        // A three-column block centres the group name over its middle column. The other top cells
        // are written empty so the box is drawn.
        heading(w, 7, three ? c + 1 : c, result.groups[g].name);
        heading(w, 8, c, "Ramas.");
        heading(w, 8, c + 1, "Curent");
        if (three) heading(w, 8, c + 2, "Major.");
    }
    heading(w, 7, totalColumn, "TOTAL");
    w.writeEmpty(8, totalColumn);

    int r = 9;
    for (const auto& row : result.rows) {
        writeHouseholdCells(w, f, r, row.household);
        for (std::size_t g = 0; g < result.groups.size(); ++g) {
            writeAmount(w, r, columns[g], row.first[g]);
            writeAmount(w, r, columns[g] + 1, row.second[g]);
            if (threeColumns(g)) writeAmount(w, r, columns[g] + 2, row.third[g]);
        }
        w.writeNumber(r, totalColumn, static_cast<double>(row.total));
        ++r;
    }
    w.useFont(f.bold);
    // Sums are written for every group, even those whose cells stayed blank in every row.
    w.writeText(r, 2, "TOTAL");
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        w.writeNumber(r, columns[g], static_cast<double>(result.groups[g].first));
        w.writeNumber(r, columns[g] + 1, static_cast<double>(result.groups[g].second));
        if (threeColumns(g))
            w.writeNumber(r, columns[g] + 2, static_cast<double>(result.groups[g].third));
    }
    w.writeNumber(r, totalColumn, static_cast<double>(result.total));

    // Counts only the households kept as rows, not all those selected.
    result.households = result.rows.size();
    result.file = saveReport(w, output, kCollectListStem);
    return result;
}

}  // namespace rarove::docs
