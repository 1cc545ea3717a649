// The yearly assessment: turns a household's stored declaration pages into its dues of the
// year in Datorii.dbf (one row per household, group and name), carries the opening
// balances of page 11 into SoldCalc.dbf and copies the year's totals of the four taxes
// there.
//
// Amounts are computed in fixed point with four fractional digits (Fixed: the value times
// 10 000, rounded half to even) and stored in whole lei, also rounded half to even. The two
// intravilan land computations use floating point.
//
// One household is one unit of work: after a crash it is either assessed or as it was.
// Rows are found again by group and name; the computed part is replaced, the part added by
// hand (SUMA - SUMA2) and the settled parts of the balances survive, and a row whose
// values do not change is not written at all.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/field.h"
#include "db/value.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {
class Settings;
}

namespace rarove::reg {

// ---------------------------------------------------------------- fixed point

// A number with four fractional digits: the value times kFixedOne.
using Fixed = std::int64_t;
// Intermediate products of two Fixed values need more than 64 bits.
__extension__ typedef __int128 Wide;
inline constexpr Fixed kFixedOne = 10000;

// a / b rounded half to even (b > 0).
std::int64_t divideHalfEven(Wide a, Wide b);
// round4(a x b).
inline Fixed multiply(Fixed a, Fixed b) {
    return divideHalfEven(static_cast<Wide>(a) * b, kFixedOne);
}
// round4(a / b) for a whole divisor.
inline Fixed divide(Fixed a, std::int64_t b) {
    return divideHalfEven(a, b);
}
// Whole lei, half to even.
inline std::int64_t toLei(Fixed a) {
    return divideHalfEven(a, kFixedOne);
}
inline constexpr Fixed fixedFromLei(std::int64_t lei) {
    return lei * kFixedOne;
}
// The number a double stands for in its shortest decimal form, rounded half to even to
// four fractional digits (what a DECIMAL(p,4) field stores when given that double).
Fixed fixedFromDouble(double d);
// "12.3400" style text with four decimals, "-" for negatives; for binding to DECIMAL fields.
std::string fixedText(Fixed a);

// ---------------------------------------------------------------- inputs

// One stored row of a declaration page (or of Gospodar.dbf): field name (upper case) to
// value. A field that is absent or NULL reads as 0 or "".
class PageRecord {
public:
    void set(std::string_view field, db::Value value);
    const db::Value* find(std::string_view field) const;
    Fixed number(std::string_view field) const;        // four decimals
    std::int64_t whole(std::string_view field) const;  // whole part, towards zero
    double real(std::string_view field) const;
    std::string text(std::string_view field) const;  // trimmed
    bool yes(std::string_view field) const { return text(field) == "DA"; }

private:
    std::unordered_map<std::string, db::Value> fields_;
};

// The household's own data that the assessment reads (Gospodar.dbf). Not the register's
// Household: the two must not share a name, or the program would hold two classes of one
// name.
struct AssessedHousehold {
    std::int64_t id = 0;             // IDGOS
    std::string village;             // SATUL
    std::string rol;                 // ROL, trimmed
    std::string name;                // NUMEP
    bool legalPerson = false;        // TIP "JURIDICA"
    bool noIncreases = false;        // NOTAX "DA"
    bool buildingsExempt = false;    // SCCLAD
    bool yardExempt = false;         // SCCC
    bool urbanLandExempt = false;    // SCTI
    bool vehiclesExempt = false;     // SCAUTO
    std::int64_t landExemption = 0;  // SCTE, lei spread over the extravilan categories

    static AssessedHousehold fromRecord(const PageRecord& gospodar);
};

// The stored pages of one household, by table.
struct HouseholdPages {
    PageRecord pag1, pag2, pag4, pag5, pag6, pag7, pag8;
};

// Every rate the assessment reads, taken once from the settings store.
struct Rates {
    std::array<std::array<Fixed, 5>, 11> extravilan{};  // EC<i>Z<z>
    Fixed extravilanReduction = 0;                      // ERED
    // [material 0/1][zone A-D][rank 0-5]: ICZ/IC2Z and IA1Z/IA2Z
    std::array<std::array<std::array<Fixed, 6>, 4>, 2> building{}, annex{};
    Fixed buildingReduction = 0, annexReduction = 0;   // ICRED, IARED
    Fixed legalBuildingRate = 0, legalAnnexRate = 0;   // NumericEdit1, NumericEdit2
    Fixed notRevaluedRate = 0;                         // CoefPJ3
    std::array<double, 5> yard{};                      // ICCA..ICCE
    std::array<std::array<double, 5>, 8> urban{};      // IA<c><k>
    Fixed urbanReduction = 0;                          // IIRED
    std::array<Fixed, 4> pasture{};                    // PAS1..PAS4
    std::array<Fixed, 6> fees{};                       // Alte1..Alte6
    std::array<Fixed, 24> vehicle{};                   // AUTO1..AUTO23 at [n]
    Fixed vehicleReduction = 0;                        // NumericEdit3
    std::array<std::array<Fixed, 2>, 15> lorry{};      // FR12 G<r>A / G<r>B
    std::array<std::array<Fixed, 2>, 24> roadTrain{};  // FRCOMB GC<r>A / GC<r>B
    std::array<Fixed, 13> vessel{};                    // APA1..APA13
    bool legalPersonsReduction = false;                // REDUCERE_JURIDICE
    bool withoutIncreases = false;                     // FARAMAJORARI
    int defaultZone = 0;                               // ComboBox2, 0 = "A"
    int defaultRank = 4;                               // ComboBox3, 4 = "IV"
    int taxYear = 2010;

    static Rates fromSettings(const app::Settings& settings);
};

// ---------------------------------------------------------------- computed dues

// The tax of one category as it goes into its due row.
struct ComputedDue {
    std::string group, name, unit;
    Fixed quantity = 0;                 // CANT
    Fixed tax = 0;                      // after the exemption, four decimals
    std::int64_t taxLei = 0;            // SUMA2
    std::int64_t reductionPercent = 0;  // REDUCP
    std::int64_t reductionLei = 0;      // REDUC
};

// Fills the row's amounts by the common rule: exempt gives tax 0; the reduction percent
// applies unless withheld (then percent and amount are 0).
ComputedDue makeDue(std::string_view group, std::string name, std::string_view unit, Fixed quantity,
                    Fixed tax, bool exempt, Fixed reductionPercent, bool reductionWithheld);

// The rank index 0 to 5 of a stored rank text ("0", "I" ... "V"), -1 when not one of them.
int rankIndex(std::string_view rank);
// The zone index 0 to 3 of "A" to "D", -1 otherwise.
int buildingZoneIndex(std::string_view zone);

// The taxable value of one natural person's building, four decimals: area x level, the
// increase above 150 m2, the age reduction and the dwelling increase. `dwelling` is the
// index of "A cata casa este" (0 "MOSTENITA", 1 to 4).
Fixed buildingValue(Fixed area, Fixed level, int yearOfUse, int dwelling, int taxYear);
// The age rule alone (over 30 years x 0.9, over 50 x 0.8).
Fixed applyAge(Fixed value, int yearOfUse, int taxYear);

// Every due of the categories computed from the pages (everything but the fee arrears),
// in the order the rows are written: extravilan land, buildings, annexes, intravilan
// land, means of transport, pasture, other fees.
std::vector<ComputedDue> computeDues(const AssessedHousehold& household,
                                     const HouseholdPages& pages, const Rates& rates);

// ---------------------------------------------------------------- texts

inline constexpr std::string_view kGroupBuildings = "Impozit pe cladiri";
inline constexpr std::string_view kGroupUrbanLand = "Impozit pe teren intravilan";
inline constexpr std::string_view kGroupLand = "Impozit pe teren extravilan";
inline constexpr std::string_view kGroupTransport = "Impozit pe mijloace de transport";
inline constexpr std::string_view kGroupPasture = "Taxa pe pasune";
inline constexpr std::array<std::string_view, 6> kOtherFees = {
    "Concesionari", "Iluminat", "Apa potabila", "PSI", "Paza", "Vehicule lente"};
// Lines of the fee arrears, in page order (Pag8 LIN5 to LIN11).
inline constexpr std::array<std::string_view, 7> kFeeArrearsLines = {
    "Vehicule lente", "Taxa pe pasune", "Concesionari", "Iluminat", "Apa potabila", "PSI", "Paza"};

inline constexpr std::string_view kProgressText = "Transfer la datorii...";
inline constexpr std::string_view kAssessTitle = "Adaugare la plata";
inline constexpr std::string_view kVillageAssessTitle = "Adaugare localitate la plata";
// name + " nu are trecut ROL-ul si a fost respins."
std::string refusalMessage(std::string_view householdName);
// "Au fost adaugate la plata " + n + " ROL-uri si respinse " + m + " ROL-uri."
std::string summaryMessage(int assessed, int refused);

// ---------------------------------------------------------------- the service

// What one household's run wrote.
struct HouseholdWrites {
    int dueRowsCreated = 0, dueRowsUpdated = 0;
    int balanceRowsCreated = 0, balanceRowsUpdated = 0;
    int pagesCreated = 0;
};

struct AssessmentRun {
    int assessed = 0;
    int refused = 0;
    std::vector<std::string> refusals;  // refusalMessage of each refused household
    HouseholdWrites writes;             // summed over the households
};

// done households of total; called after each household.
using AssessmentProgress = std::function<void(int done, int total)>;

class Assessment {
public:
    // Reads every rate from the settings once; the tax year is the program's.
    Assessment(db::Database& db, db::CounterFile& counters, const app::Settings& settings);
    Assessment(db::Database& db, db::CounterFile& counters, Rates rates);
    ~Assessment();

    const Rates& rates() const { return rates_; }

    // Assesses one household (IDGOS) as one unit of work. Returns false, changing nothing,
    // when it has no roll number. Throws db::ValueError when there is no such household;
    // database errors pass on.
    bool assessHousehold(std::int64_t householdId, HouseholdWrites* writes = nullptr);

    // Every household of the village (all households when none is given), ordered by
    // village, roll number and IDGOS, each its own unit of work. Households without a roll
    // number are refused and counted; the others go on.
    AssessmentRun assessVillage(const std::optional<std::string>& village,
                                const AssessmentProgress& progress = {});
    AssessmentRun assessHouseholds(const std::vector<std::int64_t>& householdIds,
                                   const AssessmentProgress& progress = {});

    // Identifiers are taken from the counter file in blocks; with a block size above one,
    // a bulk run reserves several households' worth at once (unused values are simply not
    // used). Default 1: exactly what each household needs.
    void setIdentifierBlock(std::int64_t size) { idBlock_ = size < 1 ? 1 : size; }

private:
    struct IdPool {
        std::int64_t next = 0, end = 0;
    };
    std::int64_t takeIds(IdPool& pool, std::string_view key, std::int64_t count);

    db::Database& db_;
    db::CounterFile& counters_;
    Rates rates_;
    std::int64_t idBlock_ = 1;
    IdPool dueIds_, balanceIds_;
    std::string lastName_;  // of the household last read
    // INSERT text and fields of each page table, built when a page row is first missing.
    std::map<std::string, std::pair<std::string, std::vector<db::FieldDef>>, std::less<>>
        pageInserts_;
};

}  // namespace rarove::reg
