// The declaration pages 1 to 11 of a household: what each page holds, loading a page
// (creating its missing row), saving only the page's own fields, clearing it, the empty
// rows of a new household, the bulk quantity of page 7 and the "Val. impozab." preview.
//
// The pages live in seven tables keyed by IDGOS: page 1 in PAG1.dbf, pages 2 and 3 in
// PAG2.dbf, page 4 in PAG4.dbf, pages 5, 8, 9 and 10 in PAG5.dbf, page 6 in PAG6.dbf,
// page 7 in PAG7.dbf, page 11 in PAG8.dbf.
//
// A page's values are texts keyed by the field name, as the page's boxes show them:
// numbers as decimals ("12.5"), whole numbers ("3"), zone ("A" to "D") and rank ("0",
// "I" ... "V") as text, material and dwelling as the index of their list ("0", "1"), and
// check boxes as "DA" / "NU".
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"

namespace rarove::db {
class Database;
}

namespace rarove::app {
class Settings;
}

namespace rarove::reg {

enum class FieldKind {
    Decimal,   // area, read with four fractional digits, stored with the field's decimals
    Whole,     // count, year, value, lei: stored as a whole number
    Zone,      // "A" to "D"
    Rank,      // "0", "I", "II", "III", "IV", "V"
    Material,  // index: 0 "1 SAU 2", 1 "3,4 SAU 5"
    Dwelling,  // index: 0 "MOSTENITA", 1 "1" ... 4 "4"
    Check,     // "DA" / "NU"
};

struct PageField {
    std::string name;  // field of the page's table
    FieldKind kind;
};

struct PageLayout {
    int page = 0;
    std::string table;  // "PAG1.dbf" ...
    std::string title;  // the page's caption
    std::vector<PageField> fields;

    // The field of that name (without regard to case), or nullptr.
    const PageField* find(std::string_view name) const;
};

inline constexpr int kFirstPage = 1;
inline constexpr int kLastPage = 11;

// The layout of page 1 to 11; throws std::out_of_range for any other page.
const PageLayout& pageLayout(int page);

inline constexpr std::array<std::string_view, 4> kZones = {"A", "B", "C", "D"};
inline constexpr std::array<std::string_view, 6> kRanks = {"0", "I", "II", "III", "IV", "V"};
inline constexpr std::array<std::string_view, 2> kMaterials = {"1 SAU 2", "3,4 SAU 5"};
inline constexpr std::array<std::string_view, 5> kDwellings = {"MOSTENITA", "1", "2", "3", "4"};
// Page 7's fees, LIN1 to LIN6.
inline constexpr std::array<std::string_view, 6> kOtherFees = {
    "Concesionari", "Iluminat", "Apa potabila", "PSI", "Paza", "Vehicule lente"};

// The settings' default zone ("Zona implicita") and rank ("Rangul implicit").
std::string defaultZone(const app::Settings& settings);
std::string defaultRank(const app::Settings& settings);

using PageValues = std::map<std::string, std::string>;

// Clear page p: every box "0", every check box off; on pages 2 and 3 the material
// "3,4 SAU 5", the dwellings 1 to 4 and the default zone and rank.
PageValues clearedPage(int page, const app::Settings& settings);

// Loads page p of the household. A missing row of the page's table is created with the
// defaults of a new row and the cleared page is returned. A stored zone or rank that is
// not in its list reads as the default zone or rank.
PageValues loadPage(db::Database& db, const app::Settings& settings, std::int64_t id, int page);

// Saves page p of the household: every field of the page and nothing else of its table.
// `values` may hold only some of the page's fields; the others keep their stored values.
// Refusals: the ADMINBLOCAT lock (error "Modificare matricola"), page 11 with both a credit
// and arrears on one tax line (hint at SOLD<k>), an unknown field name or a value its box
// could not hold (hint at the field). Nothing is written when refused. One unit of work.
void savePage(db::Database& db, const app::Settings& settings, std::int64_t id, int page,
              const PageValues& values);

inline constexpr std::string_view kLockedTitle = "Modificare matricola";
inline constexpr std::string_view kLockedText =
    "Nu puteti modifica !\rAnuntati seful de retea sau lucrati la altceva!";
inline constexpr std::string_view kCreditAndArrears = "Nu puteti avea si sold si restanta!";

// Creates the seven page rows of a new household with the defaults of a new row.
// createPageRow: the row of one page table ("PAG1.dbf" ... "PAG8.dbf") alone, for a
// household that lacks it; part of the unit of work in progress.
void createPageRow(db::Database& db, const app::Settings& settings, std::string_view table,
                   std::int64_t id);
void createEmptyPages(db::Database& db, const app::Settings& settings, std::int64_t id);

// The refusals of the bulk quantity that need no answer from the user, checked before
// anything is asked: a blank village (kChooseVillageFirst at the village selector), then
// the ADMINBLOCAT lock (error "Modificare matricola"), which forbids every change of the
// declaration pages.
void checkVillageQuantity(const app::Settings& settings, std::string_view village);

// Bulk fixed quantity of page 7: sets LIN<fee> of PAG7.dbf to the quantity for every
// household of the village that has a page 7 row (no row is created). `fee` is 1 to 6
// (kOtherFees). Refuses as checkVillageQuantity, and a quantity that is not a number
// (hint at "cantitatea"). Returns the number of rows set. One unit of work.
std::int64_t setVillageQuantity(db::Database& db, const app::Settings& settings,
                                std::string_view village, int fee, std::string_view quantity);

inline constexpr std::string_view kVillageControl = "SatCombo";
inline constexpr std::string_view kChooseVillageFirst = "Alegeti mai intai o localitate!";
inline constexpr std::string_view kFixedQuantityTitle = "Adaugare taxa fixa";
inline constexpr std::string_view kFixedQuantityDone =
    "Taxa a fost stabilita la toata localitatea.";
// "Punem la toata localitatea <village> la taxa <fee>\r cantitatea <quantity> ?"
std::string fixedQuantityQuestion(std::string_view village, std::string_view fee,
                                  std::string_view quantity);

// "Val. impozab." of a building (annex false) or annex (annex true): the area times the
// rate of its material, zone and rank (building: ICZ<z>R<r> for material 0, IC2Z<z>R<r>
// otherwise; annex: IA<material + 1>Z<z>R<r>), rounded half to even to four fractional
// digits, as text. Empty when the area is not a number or the zone or rank is not in its
// list.
std::string taxableValuePreview(const app::Settings& settings, bool annex, std::string_view area,
                                int material, std::string_view zone, std::string_view rank);

}  // namespace rarove::reg
