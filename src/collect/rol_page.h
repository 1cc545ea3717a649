// The ROL page: one household's page of the roll register. For each tax or fee kind (a
// section), its arrears at the start of the year, what was debited and reduced during the
// year, and every document that collected money, with a running balance; above them the
// household's header and its patrimony in one line of text.
//
// It is built in two phases, both in memory:
//   entries (rolEntries): the raw entries of the household, one per balance row (arrears),
//     per group of dues (debits and reductions of the year), per debit of Debit.dbf and per
//     collection document, in that order;
//   lines (rolLines): the page lines, sorted by section and line number, with placeholder
//     lines for a missing arrears or debit line, the running balance, and blank lines left
//     under each section (but the last) for entries made by hand.
// Texts are kept whole. Nothing is written to the data folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "register/households.h"

namespace rarove::db {
class Database;
}
namespace rarove::cash {
class SpreadsheetWriter;
}

namespace rarove::collect {

// A raw entry (Rol.dbf).
struct RolEntry {
    int NRCRT = 0;      // section order: the tax-kind index of the section name (1 to 5)
    int LINIA = 0;      // 1 arrears, 2 debits of the year, 3 Debit.dbf, 4 and up documents
    std::string GRUPA;  // the section name, upper case
    std::string DOCJUS;
    std::int64_t DEBIT = 0, CREDIT = 0, SOLD = 0, MAJOR = 0;
};

// A page line (RolList.dbf): the amounts are absent on blank lines.
struct RolLine {
    int NRCRT = 0;
    int LINIA = 0;
    std::string GRUPA;
    std::string DOCJUS;
    std::optional<std::int64_t> DEBIT, CREDIT, SOLD, MAJOR;
    bool blank() const { return !DEBIT.has_value(); }
};

struct RolPage {
    std::int64_t IDGOS = 0;
    std::string SATUL, ROL, NUMEP, ADRESA;
    bool noIncrease = false;  // NOTAX "DA"
    std::string PATRIMONIU;   // "DENUM = CANT UM; " for each quantity, in IDDAT order
    std::vector<RolLine> lines;
};

// Texts of the page.
inline constexpr std::string_view kArrearsText = "L.R. / L.P.";
inline constexpr std::string_view kFeeArrearsText = "L.R./L.P.";
inline constexpr std::string_view kFinesSection = "AMENZI";
inline constexpr std::string_view kBlankLineText = " ";
// "Debit " + the working year.
std::string yearDebitText();
// A collection document's text: "Chit." (TIP "C" or empty), "N.C." ("N"), "O.P." ("O") or
// "Viram." ("V"), then the number, "/" and the date.
std::string documentText(std::string_view tip, std::string_view number, std::string_view date);

// Phase 1: the raw entries of the household (its IDGOS and NOTAX are used).
std::vector<RolEntry> rolEntries(db::Database& db, std::int64_t idgos, bool noIncrease);
// Phase 2: the page lines of these entries.
std::vector<RolLine> rolLines(std::vector<RolEntry> entries);

// The whole page of a household (its IDGOS, SATUL, ROL, NUMEP, ADRESA and NOTAX are used).
RolPage rolPage(db::Database& db, const reg::Household& household);

// The patrimony text wrapped at word boundaries into lines of at most `width` characters
// (a longer word stands alone on its line). Empty text: no line.
std::vector<std::string> wrapWords(std::string_view text, std::size_t width);
// The wrap width of the patrimony text in a spreadsheet.
inline constexpr std::size_t kPatrimonyWrapWidth = 100;

// Fonts the spreadsheet mode uses: indexes registered on the writer.
struct RolFonts {
    int normal = 0, bold = 0;
};

// Writes the page into a spreadsheet from `row` (1 or more): the header, the patrimony
// text, the column headers and one row per page line (section name when it changes, the
// text, the amounts that are not 0 as numbers). Returns the next counter: two rows below
// the last row written.
int writeRolPage(cash::SpreadsheetWriter& writer, const RolPage& page, int row,
                 const RolFonts& fonts = {});

}  // namespace rarove::collect
