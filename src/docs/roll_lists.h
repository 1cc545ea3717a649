// The registers and lists of the roll, written as spreadsheets (cash/spreadsheet.h):
//   the roll register ("Registrul de ROL", stem "ROL"): the ROL page of every household of
//     the selection, one under another (collect/rol_page.h);
//   the lists of arrears and of credits at the start of the year ("Lista cu Ramasite",
//     "Lista cu Plusuri", stem "Ramas"): one row per household, one column block per
//     claim group;
//   the list to collect ("Lista de incasat", stem "DeIncasat"): what each household owes on
//     a date, per group, split into arrears, current part and increases, as the documents
//     compute it (docs/household_amounts.h).
//
// Each report reads the households once and then each household's rows through the
// engine's per-household index, keeps its figures in memory, and writes the file only
// when the selection is not empty. In a household's row a 0 leaves its cell empty; the
// totals (the total column and the "TOTAL" row) are always written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/household_amounts.h"
#include "docs/roll_selection.h"

namespace rarove::db {
class Database;
}
namespace rarove::app {
class Settings;
}

namespace rarove::docs {

// Where a report writes: `file` when given, else the first free name of its stem in the
// output folder. The file is opened through the file opener when `open`.
struct ReportOutput {
    std::filesystem::path outputFolder;
    std::optional<std::filesystem::path> file;
    bool open = true;
};

// ---- the roll register ----

inline constexpr std::string_view kRollRegisterTitle = "Registrul de ROL";
inline constexpr std::string_view kRollSelectionTitle = "Selectare ROL-uri";
inline constexpr std::string_view kRollListingTitle = "Listare ROL-uri";
inline constexpr std::string_view kRollListingProgress = "Listare ROL-uri...";
inline constexpr std::string_view kPrinterNotReady =
    "Imprimanta nu este pregatita sau nu este instalata!";
inline constexpr std::string_view kRollRegisterStem = "ROL";
// The question of the direct listing: "Am pregatit pentru listare <n> ROL-uri." and
// "Doriti sa le trimit la imprimanta ?" on the next line.
std::string rollListingQuestion(std::size_t households);

// The households of the roll register; refuses an empty selection ("Selectare ROL-uri",
// "Nu exista nici un ROL in intervalul specificat!") and a wrong range.
std::vector<reg::Household> rollRegisterHouseholds(db::Database& db,
                                                   const RollSelection& selection);

// The roll register as a spreadsheet.
ReportResult exportRollRegister(db::Database& db, const RollSelection& selection,
                                const ReportOutput& output, const ReportProgress& progress = {});

// ---- the lists of arrears and credits ----

enum class BalanceListKind { Arrears, Credits };  // "R", "P"

struct BalanceListInfo {
    std::string_view word;     // "Ramasite" / "Plusuri" (menu entry, headings, check box)
    std::string_view lower;    // "ramasite" / "plusuri" (titles, progress)
    std::string_view heading;  // "Sold" / "Plus"
};
const BalanceListInfo& balanceListInfo(BalanceListKind kind);
inline constexpr std::string_view kBalanceListStem = "Ramas";
// "Lista cu " + word: the dialog's heading; "Excludem ROL-urile fara " + word: its box.
std::string balanceListHeading(BalanceListKind kind);
std::string balanceListExclusionCaption(BalanceListKind kind);
// "Lista cu " + lower: the title of the empty-selection message.
std::string balanceListTitle(BalanceListKind kind);
// "Calculez Lista cu " + lower + "...".
std::string balanceListProgress(BalanceListKind kind);

struct BalanceListRequest {
    BalanceListKind kind = BalanceListKind::Arrears;
    RollSelection selection;
    bool excludeWithout = false;  // "Excludem ROL-urile fara ..."
};

// One group's column(s) of a list: its name and the totals over all households.
struct ListGroup {
    std::string name;
    std::int64_t first = 0, second = 0, third = 0;
};
// One household's row of a list.
struct ListRow {
    reg::Household household;
    std::vector<std::int64_t> first, second, third;  // by group, as far as known at the row
    std::int64_t total = 0;
};
struct ListResult : ReportResult {
    std::vector<ListGroup> groups;
    std::vector<ListRow> rows;
    std::int64_t total = 0;
};

ListResult writeBalanceList(db::Database& db, const app::Settings& settings,
                            const BalanceListRequest& request, const ReportOutput& output,
                            const ReportProgress& progress = {});

// ---- the list to collect ----

inline constexpr std::string_view kCollectListTitle = "Lista de incasat";
inline constexpr std::string_view kCollectListHeading = "Alegeti ce includem in lista";
inline constexpr std::string_view kCollectListProgress = "Calculez Lista de incasat...";
inline constexpr std::string_view kCollectListStem = "DeIncasat";
inline constexpr std::string_view kWithCreditsCaption = "Include si plusurile";
inline constexpr std::string_view kWithoutDebtsCaption = "Include si gospodariile fara debite";
inline constexpr std::string_view kNoVillageChosen = "Nu ati ales satul!";
inline constexpr std::string_view kDateInThePast = "Data aleasa nu poate fi din trecut!";
inline constexpr std::string_view kCollectVillageControl = "Village";
inline constexpr std::string_view kCollectDateControl = "Date";

struct CollectListRequest {
    std::string village;  // a village, or kAnyVillage (any text holding "INDIFERENT")
    Date date{};
    bool withCredits = false;   // "Include si plusurile"
    bool withoutDebts = false;  // "Include si gospodariile fara debite"
};

// The dialog's checks: a village chosen, a date not before today.
void checkCollectList(const CollectListRequest& request, Date today);

ListResult writeCollectList(db::Database& db, const app::Settings& settings,
                            const CollectListRequest& request, const ReportOutput& output,
                            const ReportProgress& progress = {});

// ---- shared ----

// The output file of a report: output.file, else the free name of the stem.
std::filesystem::path reportFile(const ReportOutput& output, std::string_view stem);

}  // namespace rarove::docs
