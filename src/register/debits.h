// Debits entered during the year (Debit.dbf): an amount of one of the four taxes with a
// category, "Cumparare" and "Vanzare" recording a change of the declared patrimony (the
// change pairs the roll-over applies to next year's pages), "Reducere" and "Majorare" a
// plain decrease or increase. The tax item dialog ("Impozite", TaxItemDialog) edits the
// fields below; its checks, the row it becomes and the list, add, change and delete live
// here. Each write is one unit of work.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"
#include "app/text.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::reg {

struct Household;

using DebitDate = std::chrono::year_month_day;

// ---- the dialog's lists ----

// The four taxes, in the order of the tax kinds.
inline constexpr std::array<std::string_view, 4> kDebitTaxes = {
    app::kTaxKinds[0], app::kTaxKinds[1], app::kTaxKinds[2], app::kTaxKinds[3]};
inline constexpr std::array<std::string_view, 4> kDebitCategories = {"Cumparare", "Vanzare",
                                                                     "Reducere", "Majorare"};
inline constexpr std::array<std::string_view, 2> kBuildingChoices = {"Cladiri", "Cladiri anexe"};
// Zones of the buildings and of the land outside the built-up area are kZones (A to D), the
// rank kRanks, the material kMaterials (register/pages.h); the land inside it has five zones.
inline constexpr std::array<std::string_view, 5> kIntravilanZones = {"A", "B", "C", "D", "E"};

// Land inside the built-up area: "Curti-constructii" then the 8 categories of the dues.
std::vector<std::string> intravilanCategories();
// Land outside it: the 11 lines of page 1, as the dues name them.
std::vector<std::string> extravilanCategories();

// The 114 vehicle categories, in list order (ascending), with the Pag5.dbf fields they
// change and the boxes shown.
struct VehicleCategory {
    std::string caption;
    std::string capacityField;  // empty when the capacity is not part of the change
    std::string countField;     // empty when the count is not part of the change
    bool capacityShown = false;
    bool countShown = false;
    bool tonnage = false;  // "Vapoare": the capacity is the "total tdw"
};
const std::vector<VehicleCategory>& vehicleCategories();

// "BD" for "Cumparare" and "Majorare", "BS" for "Vanzare" and "Reducere".
std::string_view categoryLabel(int category);

// The five pages under "Detalii".
enum class DebitPage { NaturalBuildings, LegalBuildings, Intravilan, Extravilan, Vehicles };
DebitPage debitPage(int tax, bool naturalPerson);

// ---- the dialog's fields ----

// The fields as typed (numbers as their boxes' text). The tax, the category, the number,
// the building choices, the material and the land and vehicle categories keep their last
// values between uses; on first use they start at the first item and the number at 0.
struct DebitFields {
    DebitDate date{};
    int tax = 0;       // index in kDebitTaxes
    int category = 0;  // index in kDebitCategories
    std::string number = "0";
    std::string explanation;
    std::string value = "0";  // "Valoare impozit", whole lei
    // Natural-person buildings.
    bool annex = false;  // "Cladiri anexe"
    std::string area = "0";
    std::string year;
    int material = 0;  // index in kMaterials
    std::string zone;
    std::string rank;
    // Legal-person buildings.
    bool legalAnnex = false;
    std::string inventory = "0";
    bool depreciated = false;  // "Amortizata"
    bool unrevalued = false;   // "Neevaluata"
    // Land inside the built-up area.
    int intravilanCategory = 0;
    std::string intravilanArea = "0";
    std::string intravilanZone;
    // Land outside it.
    int extravilanCategory = 0;
    std::string extravilanArea = "0";
    std::string extravilanZone;
    // Vehicles.
    int vehicleCategory = 0;
    std::string capacity = "0";
    std::string count = "0";

    bool operator==(const DebitFields&) const = default;
};

// Reset, before every add and change: areas "0"; year = the tax year; zones and rank the
// settings' default zone and rank; inventory "0"; both check boxes off; value "0";
// explanation empty; date = `today`; capacity and count "0". The rest is kept.
void resetDebitFields(DebitFields& f, DebitDate today, std::chrono::year taxYear,
                      std::string_view defaultZone, std::string_view defaultRank);

// Controls the refusals point at.
inline constexpr std::string_view kAreaControl = "Area";
inline constexpr std::string_view kYearControl = "Year";
inline constexpr std::string_view kInventoryControl = "Inventory";
inline constexpr std::string_view kIntravilanAreaControl = "IntravilanArea";
inline constexpr std::string_view kExtravilanAreaControl = "ExtravilanArea";
inline constexpr std::string_view kCapacityControl = "Capacity";
inline constexpr std::string_view kCountControl = "Count";
inline constexpr std::string_view kValueControl = "Value";
inline constexpr std::string_view kNumberControl = "Number";
inline constexpr std::string_view kDebitGridControl = "DebitGrid";

// Texts of "&Memoreaza".
inline constexpr std::string_view kMissingBuiltArea = "Lipseste Suprafata construita!";
inline constexpr std::string_view kWrongBuildingYear = "Anul construirii este incorect!";
inline constexpr std::string_view kMissingInventory = "Lipseste Valoarea de inventar!";
inline constexpr std::string_view kMissingArea = "Lipseste Suprafata!";
inline constexpr std::string_view kMissingCapacity = "Lipseste Capacitatea!";
inline constexpr std::string_view kMissingCount = "Lipseste Cantitatea (buc.)!";
inline constexpr std::string_view kNegativeValue =
    "Valoarea Impozitului (Debitului) nu poate fi negativa!";
inline constexpr std::string_view kMissingValue = "Lipseste Valoarea Impozitului (Debitului)!";
// A number longer than its box, or a change value longer than the 10 characters of VAL<n>.
inline constexpr std::string_view kValueTooLong = "Valoare prea mare!";

// "&Memoreaza": returns the fields as stored (explanation tidied, number, value and the
// whole-number boxes as whole numbers, the page's quantities "0" for "Reducere" and
// "Majorare") or throws app::Refusal (a balloon at the box) for the first failing check.
DebitFields checkDebitFields(const DebitFields& f, bool naturalPerson, std::chrono::year taxYear);

// The first date after `date` whose day of the month is 15 (the 15th gives the 15th of the
// next month).
DebitDate penaltyStartDate(DebitDate date);

// A scaled-free decimal text as stored in VAL<n>: "." separator, no trailing zeros.
std::string plainDecimal(std::string_view typed);

// The 24 items of a debit: 0 tax, 1 explanation, 2 category, 3 date "dd.MM.yyyy",
// 4 PENDATA "dd.MM.yyyy", 5 DENUM, 6 FISIER, 7..22 the eight change pairs (field, value),
// 23 the value, negated for "Vanzare" and "Reducere". `f` is checked.
std::array<std::string, 24> debitItems(const DebitFields& f, bool naturalPerson);

// ---- the rows ----

struct DebitRow {
    std::int64_t IDDEB = 0, IDGOS = 0;
    std::string GRUPA, DOCJUS;
    std::int64_t NR = 0;
    std::string CATEG;
    std::optional<DebitDate> DINDATA, PENDATA;
    std::string DENUM, FISIER;
    std::array<std::string, 8> CAMP, VAL;
    std::int64_t SUMAINI = 0, SUMAC = 0;

    // The part collected by receipts, payment orders or notes.
    std::int64_t collected() const { return SUMAINI - SUMAC; }
    bool operator==(const DebitRow&) const = default;
};

// The household's debits, ordered by GRUPA, DINDATA, IDDEB.
std::vector<DebitRow> listDebits(db::Database& db, std::int64_t householdId);
std::optional<DebitRow> findDebit(db::Database& db, std::int64_t iddeb);

// The dialog filled from a row ("Modifica debit"): `base` is the reset dialog; the value
// is |SUMAINI|.
DebitFields debitFieldsFromRow(const DebitRow& row, bool naturalPerson, DebitFields base);

inline constexpr std::string_view kAddDebitHeader = "Adaugare Debit";
inline constexpr std::string_view kChangeDebitHeader = "Modifica debit";
inline constexpr std::string_view kDefaultDebitHeader = "Vanzari / cumparari";
inline constexpr std::string_view kChangeDebitTitle = "Modifica debit";
inline constexpr std::string_view kChangeCollectedQuestion =
    "La acest debit s-a taiat chitanta/OP/N.C.!\rSunteti sigur ca doriti modificarea?";
inline constexpr std::string_view kDeleteDebitTitle = "Stergere Debit";
inline constexpr std::string_view kDeleteDebitQuestion = "Doriti sa stergem debitul selectat?";
inline constexpr std::string_view kDeleteCollectedDebit =
    "La debitul selectat s-a operat o incasare!\rAnulati mai intai chitanta sau N.C.!";
// A row another workstation changed or removed since the list was read (the fees too).
inline constexpr std::string_view kRowChangedMeanwhile =
    "Datele au fost modificate de alt utilizator. Reluati operatia.";

// Adds a debit: checks the fields, takes IDDEB from the counter, SUMAINI = SUMAC = item 23.
// Returns the IDDEB.
std::int64_t addDebit(db::Database& db, db::CounterFile& counters, const Household& household,
                      const DebitFields& fields, std::chrono::year taxYear);

// Changes the debit `opened` (as the list showed it; the caller asked kChangeCollectedQuestion
// when opened.collected() is not 0): checks the fields; in one unit of work reads the row
// again (gone or amounts changed: kRowChangedMeanwhile, title kChangeDebitTitle, nothing
// written) and sets every field, SUMAINI = item 23 and SUMAC = item 23 - the collected part.
void changeDebit(db::Database& db, const DebitRow& opened, const Household& household,
                 const DebitFields& fields, std::chrono::year taxYear);

// Deletes the debit `opened` after the question; refused (kDeleteCollectedDebit) unless
// SUMAINI = SUMAC as read again inside the unit.
void deleteDebit(db::Database& db, const DebitRow& opened);

}  // namespace rarove::reg
