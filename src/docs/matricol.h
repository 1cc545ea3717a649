// The matricol registers ("Registrul Matricol"): household by household, the taxable
// patrimony with the tax assessed on it, written as a spreadsheet (cash/spreadsheet.h):
//   "Locuinte - Anexe" (stem "MatricT"): buildings 1 to 4 and the first annex group of
//     Pag2.dbf, by material class, area and year, with the building tax;
//   "Terenuri" (stem "MatT"): the land lines of the assessment (Datorii.dbf rows without a
//     supporting document) by category, with the intravilan and extravilan taxes;
//   "Mijloace de transport" (stem "MijT"): the vehicle lines as one text, with the tax;
//   "Cumulat" (stem "MatricT"): the three side by side, one row per household of the
//     buildings register, and the general total of the four taxes in column 27.
//
// Every household's rows are read through the per-household index (Pag2.dbf, Datorii.dbf,
// SoldCalc.dbf by IDGOS); totals are kept in memory. Blank numbers count as 0; a 0 leaves
// its cell empty, except in the total columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docs/roll_lists.h"
#include "docs/roll_selection.h"

namespace rarove::db {
class Database;
}
namespace rarove::app {
class Settings;
}

namespace rarove::docs {

enum class MatricolKind { Land, Buildings, Vehicles, Cumulative };

struct MatricolInfo {
    MatricolKind kind;
    std::string_view menu;        // "Terenuri", "Locuinte - Anexe", ...
    std::string_view name;        // on the command line: terenuri, locuinte, transport, cumulat
    std::string_view stem;        // output file stem
    std::string_view progress;    // the progress window's text
    std::string_view emptyTitle;  // the title of the empty-selection message
};
const MatricolInfo& matricolInfo(MatricolKind kind);
std::optional<MatricolKind> matricolKindNamed(std::string_view name);

inline constexpr std::string_view kMatricolHeading = "Registrul Matricol";
inline constexpr std::string_view kMatricolBoxCaption = "Inclusiv gospodariile fara patrimoniu";
inline constexpr std::string_view kMatricolTitle = "REGISTRUL MATRICOL";

struct MatricolRequest {
    MatricolKind kind = MatricolKind::Buildings;
    RollSelection selection;
    bool withoutPatrimony = false;  // "Inclusiv gospodariile fara patrimoniu" (alone only)
};

// One household's figures. Areas, quantities: times 10 000.
struct MatricolRow {
    reg::Household household;
    // Columns 4 to 11: area and year of the dwellings (brick, other), then of the annexes.
    std::array<std::int64_t, 8> buildings{};
    // Land categories by offset 0 to 12 (offsets 6 and 12 hold the two taxes, in lei).
    std::array<std::int64_t, 13> land{};
    std::string vehicles;  // "DENUM CANT buc; " for each vehicle line with CANT above 0
    std::int64_t buildingTax = 0, vehicleTax = 0;
    std::int64_t total() const { return buildingTax + land[6] + land[12] + vehicleTax; }
};

struct MatricolResult : ReportResult {
    std::vector<MatricolRow> rows;
};

MatricolResult writeMatricol(db::Database& db, const app::Settings& settings,
                             const MatricolRequest& request, const ReportOutput& output,
                             const ReportProgress& progress = {});

}  // namespace rarove::docs
