// Payment notices, summonses and enforcement titles: for every household of a village and
// roll-number range, what it owes on a calculation date, merged into one RTF document with
// one page per household that owes something. The three kinds differ only in their title,
// template and output name.
//
// A run: the selection is checked (checkSelection), the template must exist, the
// households are selected (selectHouseholds), then each one's amounts are computed
// (docs/household_amounts.h) and, when its total is above 0, its page is written with the
// next registration number. The document is opened at the end (app/file_opener.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/household_amounts.h"
#include "docs/rtf_merge.h"
#include "register/households.h"

namespace rarove::db {
class Database;
}
namespace rarove::app {
class Settings;
}

namespace rarove::docs {

enum class NoticeKind { Notice = 0, Summons = 1, Title = 2 };

struct NoticeKindInfo {
    NoticeKind kind;
    std::string_view title;         // the dialog's heading ("Instiintari de plata")
    std::string_view templateFile;  // in the data folder
    std::string_view stem;          // output file stem
    std::string_view name;          // on the command line (INSTIINTARE, SOMATIE, TITLU)
};
const NoticeKindInfo& noticeKindInfo(NoticeKind kind);
// By its command-line name, compared without regard to case.
std::optional<NoticeKind> noticeKindNamed(std::string_view name);

// The municipality's identity printed on documents (settings JudetulLab, PrimariaLab,
// CUILab, PrimarLab).
struct Identity {
    std::string county, municipality, fiscalCode, mayor;
    static Identity from(const app::Settings& settings);
};

// What the selection dialog gathers.
struct NoticeSelection {
    std::string village;
    std::int64_t fromRol = 0, toRol = 0;  // whole numbers (see rollNumber)
    Date date{};                          // the calculation date
    std::int64_t firstNumber = 1;         // the first registration number
    Date registrationDate{};
};

// A roll-number field read as a whole number: leading and trailing blanks ignored, a
// blank as 0; nothing for anything else.
std::optional<std::int64_t> rollNumber(std::string_view text);

// Controls the selection's complaints point at.
inline constexpr std::string_view kVillageControl = "Village";
inline constexpr std::string_view kFromRolControl = "FromRol";
inline constexpr std::string_view kToRolControl = "ToRol";

// Texts.
inline constexpr std::string_view kNoVillage = "Nu aveti nici o localitate selectata!";
inline constexpr std::string_view kWrongInterval = "Interval incorect!";
inline constexpr std::string_view kNoInterval = "Nu ati ales intervalul!";
inline constexpr std::string_view kMissingTemplateTitle = "Listare";
inline constexpr std::string_view kNoHouseholdTitle = "Listare Formular";
inline constexpr std::string_view kNoHousehold = "Nu exista nici un ROL in conditiile alese!";
inline constexpr std::string_view kUpdateProgram = "Actualizati programul!";
inline constexpr std::string_view kNoticeProgress = "Generare Formulare...";
inline constexpr std::string_view kSelectionCaption = "Rapoarte";

// The selection's checks, in order: a village, an end not below the start (at the start),
// an end (at the end). Throws app::Refusal (hint).
void checkSelection(const NoticeSelection& selection);

// The villages the dialog offers: the lines of Sate.lst, else the distinct non-empty
// SATUL of SoldCalc.dbf.
std::vector<std::string> noticeVillages(db::Database& db);

// The households of the selection in the document's order: those of the village, sorted
// by the text of ROL (then file order). The range applies when start + end is above 1: a
// roll whose trimmed text is all digits is taken when its number is within the range;
// any other roll when its text is not below the start's text.
std::vector<reg::Household> selectHouseholds(db::Database& db, const NoticeSelection& selection);
// The same rule for one roll text.
bool rollInRange(std::string_view rol, std::int64_t fromRol, std::int64_t toRol);

using Pairs = std::vector<std::pair<std::string, MergeValue>>;

// The pairs of one household's page, in the order they are added. "[Detalii n]" lists the
// household's quantities of the tax line's group in the village. Tax lines missing up to
// the four main tax kinds are added empty (" - ", "0", "- - -").
Pairs noticePairs(const Identity& identity, const reg::Household& household,
                  std::string_view village, const HouseholdAmounts& amounts, std::int64_t number,
                  Date registrationDate);

// Text forms used on documents: a quantity of four decimals without trailing zeros
// ("120.5", "2"), a date "dd.MM.yyyy" or "" for none.
std::string quantityText(std::int64_t scaled);
std::string documentDate(const std::optional<Date>& date);

// One selected household of a run.
struct NoticeEntry {
    reg::Household household;
    std::int64_t total = 0;
    std::optional<std::int64_t> number;  // none: skipped (total not above 0)
    Pairs pairs;                         // empty when skipped
};

struct NoticeRun {
    std::filesystem::path file;
    std::vector<NoticeEntry> entries;  // every selected household, in order
};

// Called before each household: (households done, households selected).
using NoticeProgress = std::function<void(std::size_t done, std::size_t total)>;

struct NoticeRequest {
    NoticeKind kind = NoticeKind::Notice;
    NoticeSelection selection;
    std::filesystem::path outputFolder;         // where the kind's stem gets its number
    std::optional<std::filesystem::path> file;  // this file instead
};

// The whole run. Refusals (app::Refusal) come before anything is written: the selection's
// hints, the missing template ("Listare"), the empty selection ("Listare Formular"), a bad
// template or a destination that cannot be chosen or created. A database error stops the
// run and opens nothing. Opens the document through the file opener when `open`.
NoticeRun generateNotices(db::Database& db, const app::Settings& settings,
                          const NoticeRequest& request, const NoticeProgress& progress = {},
                          bool open = true);

}  // namespace rarove::docs
