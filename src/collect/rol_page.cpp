/*
 * Builds one household's page of the roll register from the database and writes it into a
 * spreadsheet. rolEntries runs four queries in a fixed order (balances, grouped dues, Debit.dbf
 * rows, collection documents) and turns each row into raw entries. rolLines stable-sorts these
 * entries by section and line number, then turns them into page lines with a running balance,
 * inserting placeholder lines and blank lines between sections. rolPage fills the header and
 * patrimony text and chains the two phases, and writeRolPage lays the result out row by row.
 */
#include "collect/rol_page.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/text.h"
#include "cash/spreadsheet.h"
#include "collect/household_account.h"
#include "db/database.h"
#include "docs/notices.h"

namespace rarove::collect {

namespace {

// The household's quantities (patrimony text), in IDDAT order.
const char* const kPatrimonyQuery =
    "SELECT DENUM, CAST(ROUND(CANT * 10000) AS INTEGER), UM FROM Datorii "
    "WHERE IDGOS = ? AND IFNULL(CANT, 0) > 0 AND TRIM(IFNULL(DOCJUS, '')) = '' ORDER BY IDDAT";
// Arrears per section: the balance column is DATORI less DEPOZI, with NULLs counted as 0, so 150
// owed and 50 deposited give 100.
const char* const kBalanceQuery =
    "SELECT GRUPA, IFNULL(DATORI, 0) - IFNULL(DEPOZI, 0), IFNULL(MAJORI, 0) FROM SoldCalc "
    "WHERE IDGOS = ? ORDER BY IDRES";
// Rows sharing group, date, number and document text become one entry, with their SUMA2, REDUC and
// RESTINI summed.
const char* const kDueGroupQuery =
    "SELECT GRUPA, DINDATA, NR, DOCJUS, SUM(IFNULL(SUMA2, 0)), SUM(IFNULL(REDUC, 0)), "
    "SUM(IFNULL(RESTINI, 0)) FROM Datorii WHERE IDGOS = ? "
    "GROUP BY GRUPA, DINDATA, NR, DOCJUS ORDER BY GRUPA, DINDATA, NR, DOCJUS";
// Each Debit.dbf row keeps its own entry; SUMAINI becomes only that entry's debit, and its balance
// is 0.
const char* const kDebitQuery =
    "SELECT GRUPA, NR, DINDATA, IFNULL(SUMAINI, 0) FROM Debit WHERE IDGOS = ? "
    "ORDER BY GRUPA, DINDATA, IDDEB";
// Only documents with a non-zero total, oldest first; the increase column adds MAJOR and MAJOREST.
const char* const kDocumentQuery =
    "SELECT GRUPA, TIP, NR, DATAI, IFNULL(TOTAL, 0), IFNULL(MAJOR, 0) + IFNULL(MAJOREST, 0), "
    "IFNULL(REDUCERE, 0) FROM Chitante WHERE IDGOS = ? AND IFNULL(TOTAL, 0) <> 0 "
    "ORDER BY DATAI, IDCHIT";

// A number field's text: empty for NULL.
std::string numberText(const db::Value& v) {
    // A NULL number gives empty text, so the reference reads "/date" with no number.
    if (db::isNull(v)) return {};
    return std::to_string(leiFromValue(v));
}

// Empty text when the value does not convert to a date.
std::string dateText(const db::Value& v) {
    const auto d = dateFromValue(v);
    return d ? displayDate(*d) : std::string();
}

// NRCRT comes from the upper-cased group through taxKindIndex, so sections sort by tax kind before
// name.
RolEntry entry(std::string_view group, int line, std::string text, std::int64_t debit,
               std::int64_t credit, std::int64_t balance, std::int64_t increase) {
    RolEntry e;
    e.GRUPA = app::toUpperAscii(group);
    e.NRCRT = app::taxKindIndex(e.GRUPA);
    e.LINIA = line;
    e.DOCJUS = std::move(text);
    e.DEBIT = debit;
    e.CREDIT = credit;
    e.SOLD = balance;
    e.MAJOR = increase;
    return e;
}

// Sections with a tax-kind index of 4 or less, like the fines section, get two extra blank lines
// under them.
bool isMainSection(const std::string& group) {
    return app::taxKindIndex(group) <= 4;
}

}  // namespace

std::string yearDebitText() {
    return "Debit " + app::workingYearText();
}

// TIP is trimmed, and any value other than "N", "O" or "V" gives "Chit."; for example ("O", "12",
// "15.03.2010") gives "O.P.12/15.03.2010".
std::string documentText(std::string_view tip, std::string_view number, std::string_view date) {
    const auto t = app::trim(tip);
    std::string kind = "Chit.";
    if (t == "N")
        kind = "N.C.";
    else if (t == "O")
        kind = "O.P.";
    else if (t == "V")
        kind = "Viram.";
    return kind + std::string(number) + "/" + std::string(date);
}

std::vector<RolEntry> rolEntries(db::Database& db, std::int64_t idgos, bool noIncrease) {
    std::vector<RolEntry> out;
    // Arrears at the start of the year.
    db.forEach(kBalanceQuery, {idgos}, [&](const db::Row& r) {
        const auto sold = leiFromValue(r.value(1));
        out.push_back(entry(textFromValue(r.value(0)), 1, std::string(kArrearsText), sold, 0, sold,
                            noIncrease ? 0 : leiFromValue(r.value(2))));
    });
    // Debits and reductions of the year.
    db.forEach(kDueGroupQuery, {idgos}, [&](const db::Row& r) {
        const auto group = textFromValue(r.value(0));
        const auto ts2 = leiFromValue(r.value(4));
        const auto treduc = leiFromValue(r.value(5));
        const auto tres = leiFromValue(r.value(6));
        // For a main tax kind, one debit line is written with the group's document text, or "Debit
        // <year>" when that text is blank; its reductions and RESTINI are not used. Other groups
        // give up to three entries, for example SUMA2 200 and REDUC 30 give "BD ..." 200 and "BS
        // ..." -30.
        if (collect::isMainTaxKind(group)) {
            auto text = textFromValue(r.value(3));
            if (app::trim(text).empty()) text = yearDebitText();
            out.push_back(entry(group, 2, std::move(text), ts2, 0, ts2, 0));
            return;
        }
        const auto reference = numberText(r.value(2)) + "/" + dateText(r.value(1));
        if (ts2 > 0) out.push_back(entry(group, 2, "BD " + reference, ts2, 0, ts2, 0));
        if (treduc > 0) out.push_back(entry(group, 2, "BS " + reference, -treduc, 0, -treduc, 0));
        if (tres > 0)
            out.push_back(entry(group, 1, std::string(kFeeArrearsText), tres, 0, tres, 0));
    });
    // Every page has a fines section.
    if (std::none_of(out.begin(), out.end(),
                     [](const RolEntry& e) { return e.GRUPA == kFinesSection; }))
        out.push_back(entry(kFinesSection, 1, std::string(kArrearsText), 0, 0, 0, 0));
    // Debits of Debit.dbf.
    db.forEach(kDebitQuery, {idgos}, [&](const db::Row& r) {
        // A SUMAINI below 1 is labelled "BS", anything else "BD".
        const auto initial = leiFromValue(r.value(3));
        out.push_back(entry(textFromValue(r.value(0)), 3,
                            std::string(initial < 1 ? "BS " : "BD ") + numberText(r.value(1)) +
                                "/" + dateText(r.value(2)),
                            initial, 0, 0, 0));
    });
    // Collection documents, one line counter across all sections.
    int line = 4;
    // The line counter starts at 4 and is shared by every section, so after the sort the documents
    // keep their date order inside each section. The debit is the negated reduction. With
    // increases, a total of 120 with 20 increase gives a credit of 100 and MAJOR 20.
    db.forEach(kDocumentQuery, {idgos}, [&](const db::Row& r) {
        const auto total = leiFromValue(r.value(4));
        const auto increase = leiFromValue(r.value(5));
        const auto text =
            documentText(textFromValue(r.value(1)), numberText(r.value(2)), dateText(r.value(3)));
        const auto debit = -leiFromValue(r.value(6));
        if (noIncrease)
            out.push_back(entry(textFromValue(r.value(0)), line++, text, debit, total, 0, 0));
        else
            out.push_back(entry(textFromValue(r.value(0)), line++, text, debit, total - increase, 0,
                                increase));
    });
    return out;
}

std::vector<RolLine> rolLines(std::vector<RolEntry> entries) {
    // Ties between entries keep the order in which the queries produced them.
    std::stable_sort(entries.begin(), entries.end(), [](const RolEntry& a, const RolEntry& b) {
        if (a.NRCRT != b.NRCRT) return a.NRCRT < b.NRCRT;
        if (a.GRUPA != b.GRUPA) return a.GRUPA < b.GRUPA;
        return a.LINIA < b.LINIA;
    });
    std::vector<RolLine> lines;
    std::int64_t debit = 0, credit = 0, balance = 0, increase = 0;
    int k = 1;
    const RolEntry* section = nullptr;

    // A line whose text is blank gets no amounts, which is what RolLine::blank() tests.
    auto write = [&](const RolEntry& at, int line, std::string text) {
        RolLine l;
        l.NRCRT = at.NRCRT;
        l.LINIA = line;
        l.GRUPA = at.GRUPA;
        const bool blank = app::trim(text).empty();
        l.DOCJUS = std::move(text);
        if (!blank) {
            l.DEBIT = debit;
            l.CREDIT = credit;
            l.SOLD = balance;
            l.MAJOR = increase;
        }
        lines.push_back(std::move(l));
    };

    for (const auto& e : entries) {
        // On a section change the totals reset and the previous section gets one blank line, or
        // three when it is fines or a main section. No blank lines are written after the final
        // section, because this only runs at a change.
        if (!section || section->GRUPA != e.GRUPA || section->NRCRT != e.NRCRT) {
            debit = credit = balance = increase = 0;
            if (section) {
                write(*section, k, std::string(kBlankLineText));
                if (section->GRUPA == kFinesSection || isMainSection(section->GRUPA)) {
                    write(*section, k + 1, std::string(kBlankLineText));
                    write(*section, k + 2, std::string(kBlankLineText));
                }
            }
            section = &e;
            k = 1;
        }
        if (e.GRUPA == kFinesSection && k == 2) k = 3;
        // A section that has no line-1 entry first gets an arrears line with zero amounts.
        if (k == 1 && e.LINIA > 1) {
            write(e, 1, std::string(kArrearsText));
            k = 2;
        }
        if (k == 2 && e.LINIA > 2) {
            // A debit line of 0: the arrears are not debited a second time.
            debit = credit = increase = 0;
            write(e, 2, yearDebitText());
            k = 3;
        }
        // The running balance starts from the arrears entry's SOLD.
        if (k == 1) {
            debit = e.DEBIT;
            credit = 0;
            balance = e.SOLD;
            increase = e.MAJOR;
            write(e, k, e.DOCJUS);
            k = 2;
        } else if (k == 2) {
            debit = e.DEBIT;
            credit = 0;
            balance += e.DEBIT;
            increase = 0;
            write(e, k, e.DOCJUS);
            k = 3;
        } else {
            debit = e.DEBIT;
            credit = e.CREDIT;
            increase = e.MAJOR;
            balance += e.DEBIT - e.CREDIT;
            write(e, k, e.DOCJUS);
            ++k;
        }
    }
    return lines;
}

RolPage rolPage(db::Database& db, const reg::Household& household) {
    RolPage page;
    page.IDGOS = household.id;
    page.SATUL = household.village;
    page.ROL = household.rol;
    page.NUMEP = household.name;
    page.ADRESA = household.address;
    page.noIncrease = household.noIncreases;
    // CANT arrives scaled by 10000 and rounded by the query before quantityText formats it.
    db.forEach(kPatrimonyQuery, {household.id}, [&](const db::Row& r) {
        page.PATRIMONIU += textFromValue(r.value(0)) + " = " +
                           docs::quantityText(leiFromValue(r.value(1))) + " " +
                           textFromValue(r.value(2)) + "; ";
    });
    page.lines = rolLines(rolEntries(db, household.id, household.noIncreases));
    return page;
}

// Runs of spaces collapse and widths are measured with charCount. For example, width 10 turns "aaa
// bbbb ccc" into "aaa bbbb" and "ccc", since 8+1+3=12 exceeds 10.
std::vector<std::string> wrapWords(std::string_view text, std::size_t width) {
    std::vector<std::string> out;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at >= text.size()) break;
        auto end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const auto word = text.substr(at, end - at);
        at = end;
        // The break check is skipped for the first word of a line, so a word longer than the width
        // still gets its own line.
        if (!line.empty() && app::charCount(line) + 1 + app::charCount(word) > width) {
            out.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) out.push_back(std::move(line));
    return out;
}

int writeRolPage(cash::SpreadsheetWriter& w, const RolPage& page, int row, const RolFonts& fonts) {
    using cash::Borders;
    w.setBorders(Borders::none());
    w.setAlignment(cash::Alignment::General);
    w.useFont(fonts.bold);
    w.writeText(row, 1, "Localitatea : " + page.SATUL);
    w.writeText(row, 10, "Nr.ROL");
    ++row;
    w.writeText(row, 10, page.ROL);
    ++row;
    w.useFont(fonts.normal);
    w.writeText(row, 2, "Contribuabil:");
    w.useFont(fonts.bold);
    w.writeText(row, 4, page.NUMEP);
    ++row;
    w.useFont(fonts.normal);
    w.writeText(row, 2, "Adresa:");
    w.writeText(row, 4, page.ADRESA);
    ++row;
    for (const auto& text : wrapWords(page.PATRIMONIU, kPatrimonyWrapWidth))
        w.writeText(row++, 1, text);

    // Two header rows, with a border above the first and below the second.
    w.useFont(fonts.bold);
    const char* const top[] = {
        "TIP", "", "", "Documentul pe baza caruia", "", "", "DEBIT", "CREDIT", "SOLD", "MAJ."};
    const char* const bottom[] = {"IMPOZIT", "", "", "se face debitarea sau incasarea", "", "", "",
                                  "",        "", ""};
    // Every one of the 10 columns gets a cell in both header rows, written empty where there is no
    // text, so that each column carries the top or bottom border.
    for (int c = 1; c <= 10; ++c) {
        w.setBorders(Borders{true, false, false, false});
        if (*top[c - 1])
            w.writeText(row, c, top[c - 1]);
        else
            w.writeEmpty(row, c);
        w.setBorders(Borders{false, true, false, false});
        if (*bottom[c - 1])
            w.writeText(row + 1, c, bottom[c - 1]);
        else
            w.writeEmpty(row + 1, c);
    }
    row += 2;
    w.setBorders(Borders::none());

    // The section name is written in bold in column 1 only when GRUPA changes; the text goes in
    // column 4 and the amounts in columns 7 to 10, skipping absent or zero ones.
    const std::string* section = nullptr;
    int last = row - 1;
    for (const auto& l : page.lines) {
        if (!section || *section != l.GRUPA) {
            w.useFont(fonts.bold);
            w.writeText(row, 1, l.GRUPA);
            section = &l.GRUPA;
        }
        w.useFont(fonts.normal);
        if (!app::trim(l.DOCJUS).empty()) w.writeText(row, 4, l.DOCJUS);
        const std::optional<std::int64_t>* amounts[] = {&l.DEBIT, &l.CREDIT, &l.SOLD, &l.MAJOR};
        for (int i = 0; i < 4; ++i)
            if (amounts[i]->has_value() && **amounts[i] != 0)
                w.writeNumber(row, 7 + i, static_cast<double>(**amounts[i]));
        last = row++;
    }
    // With no page lines, last stays at the second header row, so the result is two rows below the
    // headers.
    return last + 2;
}

}  // namespace rarove::collect
