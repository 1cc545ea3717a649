// Bordereaux: the numbered, dated batches of changes to what households owe entered
// outside the tax assessment. A bordereau is keyed by kind, number (NR; NULL for the
// bordereau without number) and date (DINDATA), and gathers
//
//   "BD" (debits):      Datorii.dbf rows of TIP "M": RESTINI + SUMA2 when either is above 0;
//                       Debit.dbf rows with SUMAINI above 0: SUMAINI;
//   "BS" (reductions):  Datorii.dbf rows of TIP "M": REDUC when above 0;
//                       Debit.dbf rows with SUMAINI below 0: -SUMAINI.
//
// Two sheets are built from them: the detailed bordereau (one row per household, one
// column per group, amounts as positive numbers) and the centralizer of a period (one row
// per number and date, the dues that raise what is owed and the debits of both signs).
// Amounts that land in one cell add up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cash/spreadsheet.h"

namespace rarove::db {
class Database;
}
namespace rarove::app {
class Settings;
}

namespace rarove::cash {

// ---- texts ----
inline constexpr std::string_view kBordereauDialogCaption = "Borderouri";
inline constexpr std::string_view kBordereauDialogHeading = "Alegeti Borderoul dorit";
inline constexpr std::string_view kBordereauDialogStatus =
    "ESC - Iesire;   Click pe capul de coloana pentru ordonare";
inline constexpr std::string_view kChooseBordereauTitle = "Alegere Borderou";
inline constexpr std::string_view kNoBordereau = "Nu aveti nici un Borderou introdus!";
inline constexpr std::string_view kNothingToChoose = "Nu aveti ce alege!";
inline constexpr std::string_view kProcessingData = "Prelucrare date ...";
inline constexpr std::string_view kDetailedBordereauCaption = "Borderou detaliat";
inline constexpr std::string_view kBordereauCentralizerCaption = "Centralizator Borderouri";
inline constexpr std::string_view kBordereauStem = "Borderou";

enum class BordereauKind { Debits, Reductions };
std::string_view bordereauKindName(BordereauKind kind);  // "BD", "BS"
std::optional<BordereauKind> bordereauKindFromName(std::string_view name);

struct BordereauKey {
    BordereauKind kind = BordereauKind::Debits;
    std::optional<std::int64_t> number;  // none: the bordereau without number
    std::optional<std::chrono::year_month_day> date;
    bool operator==(const BordereauKey&) const = default;
};

// "BD nr. 5 din 05.05.2010" ("fara numar" for the bordereau without number).
std::string bordereauName(const BordereauKey& key);

// A line of the selection list: TIP, NR, DATAB, TSUMA.
struct BordereauLine {
    BordereauKey key;
    std::int64_t total = 0;
    bool operator==(const BordereauLine&) const = default;
};

// The orders of the list: as it opens (TIP, DATAB, NR), or by one column (a click on its
// title; lines that tie keep the order they had).
enum class BordereauOrder { Default, Tip, Nr, Datab, Tsuma };
std::optional<BordereauOrder> bordereauOrderFromName(std::string_view name);  // TIP, NR, ...

// One line per kind, number and date, dues and debits of one key together, in the
// default order.
std::vector<BordereauLine> bordereauList(db::Database& db);

// Refuses (error message titled "Alegere Borderou") "Nu aveti nici un Borderou introdus!"
// when the list has exactly one line and its number is 0 or empty.
void checkBordereauList(const std::vector<BordereauLine>& list);

// Re-orders the list; a list of one line (or none) is left as it is.
void orderBordereauList(std::vector<BordereauLine>& list, BordereauOrder order);

using BordereauProgress = std::function<void(std::string_view text, int percent)>;

// "Borderou detaliat" of one bordereau: one row per household still in Gospodar.dbf,
// ordered by name then IDGOS, amounts as positive numbers.
SpreadsheetWriter buildBordereau(db::Database& db, const app::Settings& settings,
                                 const BordereauKey& key, const BordereauProgress& progress = {});

// "Centralizator Borderouri" from `from` to `to`, both included. Refuses "Perioada
// incorecta!" for a start after the end.
SpreadsheetWriter buildBordereauCentralizer(db::Database& db, const app::Settings& settings,
                                            std::chrono::year_month_day from,
                                            std::chrono::year_month_day to,
                                            const BordereauProgress& progress = {});

}  // namespace rarove::cash
