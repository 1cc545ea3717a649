/*
 * Computes a household's yearly dues from its stored declaration pages and from rates read out of
 * the settings, then brings the household's rows of Datorii (dues) and SoldCalc (balances) in line
 * with them. Money and quantities are mostly fixed point with four decimals, rounded half to even;
 * the intravilan land is computed in doubles and converted at the end. Rates::fromSettings builds
 * the rate tables once. computeDues runs the page sections in a fixed order.
 * Assessment::assessHousehold runs inside one database transaction: it loads or creates the pages,
 * matches the computed dues to stored rows by group and name, and writes only the rows that
 * changed or had blank fields. New rows get identifiers from blocks reserved in the counter file.
 */
#include "register/assessment.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/app_state.h"
#include "app/settings.h"
#include "app/text.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/dbf_table.h"
#include "db/errors.h"
#include "register/land_categories.h"
#include "register/numbers.h"
#include "register/vehicle_tax.h"

namespace rarove::reg {

// ---------------------------------------------------------------- fixed point

std::int64_t divideHalfEven(Wide a, Wide b) {
    // The quotient and remainder truncate toward zero. A nonzero remainder is compared, doubled,
    // with the divisor, and a tie goes to the even quotient. For a=25, b=10: q=2, twice=10 equals
    // b and q is even, so the result is 2. For a=35 it is 4. For a=-25, b=10: q=-2, r=-5, a tie
    // with an even q, so -2.
    Wide q = a / b;
    Wide r = a % b;
    if (r != 0) {
        const Wide twice = (r < 0 ? -r : r) * 2;
        const bool negative = (a < 0) != (b < 0);
        if (twice > b || (twice == b && (q % 2 != 0))) q += negative ? -1 : 1;
    }
    return static_cast<std::int64_t>(q);
}

namespace {

// The double's shortest decimal text, rounded half to even to `decimals` digits, scaled.
std::int64_t scaledFromDouble(double d, int decimals) {
    // NaN and infinities become 0 rather than failing.
    if (!std::isfinite(d)) return 0;
    char buf[512];
    // Without a precision, to_chars gives the shortest text that reads back as the same double.
    // The rounding below therefore works on the decimal digits a user would see, not on the binary
    // value. 512 bytes hold any finite double in fixed notation.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    if (res.ec != std::errc()) return 0;
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    // The digits are accumulated as a magnitude; the sign goes back on at the very end.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const auto dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view frac =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    // The whole digits, then exactly `decimals` fraction digits padded with zeros. For 2.5 with
    // four decimals this gives 25000.
    Wide value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    for (int i = 0; i < decimals; ++i)
        value = value * 10 +
                (i < static_cast<int>(frac.size()) ? frac[static_cast<size_t>(i)] - '0' : 0);
    // Only digits beyond the kept ones decide the rounding. For 2.34565: value 23456, rest "5"
    // with nothing after it, and value is even, so it stays 23456. 2.34575 gives 23457, which is
    // odd, so it becomes 23458.
    if (static_cast<int>(frac.size()) > decimals) {
        const std::string_view rest = frac.substr(static_cast<size_t>(decimals));
        const int first = rest.front() - '0';
        const bool beyond = rest.find_first_not_of('0', 1) != std::string_view::npos;
        if (first > 5 || (first == 5 && (beyond || value % 2 != 0))) ++value;
    }
    return static_cast<std::int64_t>(negative ? -value : value);
}

// Whole lei: the same rounding with no decimals kept, so 2.5 gives 2 and 3.5 gives 4.
std::int64_t leiFromDouble(double d) {
    return scaledFromDouble(d, 0);
}

}  // namespace

Fixed fixedFromDouble(double d) {
    return scaledFromDouble(d, 4);
}

// The magnitude is taken as -(a+1)+1 in unsigned, so INT64_MIN does not overflow on negation. The
// fraction is padded to four digits: 5 gives "0.0005" and -12345 gives "-1.2345".
std::string fixedText(Fixed a) {
    const bool negative = a < 0;
    const std::uint64_t abs =
        negative ? static_cast<std::uint64_t>(-(a + 1)) + 1 : static_cast<std::uint64_t>(a);
    std::string frac = std::to_string(abs % 10000);
    frac.insert(0, 4 - frac.size(), '0');
    return (negative ? "-" : "") + std::to_string(abs / 10000) + "." + frac;
}

// ---------------------------------------------------------------- inputs

void PageRecord::set(std::string_view field, db::Value value) {
    // Keys are stored upper-case, so any spelling of a column name finds the same value.
    fields_[app::toUpperAscii(field)] = std::move(value);
}

const db::Value* PageRecord::find(std::string_view field) const {
    // The exact spelling is tried first, which is the fast path when the caller already passes
    // upper-case; otherwise the name is upper-cased and looked up again.
    auto it = fields_.find(std::string(field));
    if (it == fields_.end()) it = fields_.find(app::toUpperAscii(field));
    return it == fields_.end() ? nullptr : &it->second;
}

// A missing or null field gives 0. An integer is scaled to four decimals, a double is rounded half
// to even, and text is read with the settings number reader, which is taken to give the same
// scaled value.
Fixed PageRecord::number(std::string_view field) const {
    const db::Value* v = find(field);
    if (!v) return 0;
    if (const auto* i = std::get_if<std::int64_t>(v)) return *i * kFixedOne;
    if (const auto* d = std::get_if<double>(v)) return fixedFromDouble(*d);
    if (const auto* s = std::get_if<std::string>(v)) return app::parseSettingNumber(*s);
    return 0;
}

// Integer division drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
std::int64_t PageRecord::whole(std::string_view field) const {
    return number(field) / kFixedOne;
}

double PageRecord::real(std::string_view field) const {
    const db::Value* v = find(field);
    if (!v) return 0;
    if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(v)) return *d;
    if (const auto* s = std::get_if<std::string>(v))
        return static_cast<double>(app::parseSettingNumber(*s)) / kFixedOne;
    return 0;
}

// A missing or null field gives empty text; anything else is converted to text and trimmed.
std::string PageRecord::text(std::string_view field) const {
    const db::Value* v = find(field);
    if (!v || db::isNull(*v)) return {};
    return app::trim(db::toText(*v));
}

AssessedHousehold AssessedHousehold::fromRecord(const PageRecord& g) {
    AssessedHousehold h;
    h.id = g.whole("IDGOS");
    h.village = g.text("SATUL");
    h.rol = g.text("ROL");
    h.name = g.text("NUMEP");
    // Only the exact trimmed text "JURIDICA" marks a legal person; everything else is computed as
    // a natural person.
    h.legalPerson = g.text("TIP") == "JURIDICA";
    h.noIncreases = g.yes("NOTAX");
    h.buildingsExempt = g.yes("SCCLAD");
    h.yardExempt = g.yes("SCCC");
    h.urbanLandExempt = g.yes("SCTI");
    h.vehiclesExempt = g.yes("SCAUTO");
    h.landExemption = g.whole("SCTE");
    return h;
}

namespace {

// Land uses five zones, A to E. Buildings use only the first four, as buildingZoneIndex accepts
// only A to D.
constexpr std::string_view kZones = "ABCDE";
constexpr std::array<std::string_view, 6> kRanks = {"0", "I", "II", "III", "IV", "V"};

}  // namespace

// Only an exact match counts; "ii" or " II" gives -1, and the callers then use the default rank.
int rankIndex(std::string_view rank) {
    for (size_t i = 0; i < kRanks.size(); ++i)
        if (kRanks[i] == rank) return static_cast<int>(i);
    return -1;
}

// Only a single upper-case letter A to D is accepted, so "E" and lowercase letters give -1.
int buildingZoneIndex(std::string_view zone) {
    if (zone.size() == 1 && zone[0] >= 'A' && zone[0] <= 'D') return zone[0] - 'A';
    return -1;
}

// Each setting key is built from the position in its table. For example, EC3ZB is extravilan
// category 3, zone B, and ICZBR2 is building material 0, zone B, rank 2. The yard and urban rates
// are kept as doubles for the floating-point intravilan computation; all the others stay fixed
// point.
Rates Rates::fromSettings(const app::Settings& s) {
    Rates r;
    for (int i = 1; i <= 11; ++i)
        for (int z = 0; z < 5; ++z)
            r.extravilan[static_cast<size_t>(i - 1)][static_cast<size_t>(z)] =
                s.number("EC" + std::to_string(i) + "Z" + kZones[static_cast<size_t>(z)]);
    r.extravilanReduction = s.number("ERED");
    for (int z = 0; z < 4; ++z) {
        for (int k = 0; k <= 5; ++k) {
            const std::string zr =
                std::string(1, kZones[static_cast<size_t>(z)]) + "R" + std::to_string(k);
            const auto zi = static_cast<size_t>(z), ki = static_cast<size_t>(k);
            r.building[0][zi][ki] = s.number("ICZ" + zr);
            r.building[1][zi][ki] = s.number("IC2Z" + zr);
            r.annex[0][zi][ki] = s.number("IA1Z" + zr);
            r.annex[1][zi][ki] = s.number("IA2Z" + zr);
        }
    }
    r.buildingReduction = s.number("ICRED");
    r.annexReduction = s.number("IARED");
    r.legalBuildingRate = s.number("NumericEdit1");
    r.legalAnnexRate = s.number("NumericEdit2");
    r.notRevaluedRate = s.number("CoefPJ3");
    for (int z = 0; z < 5; ++z)
        r.yard[static_cast<size_t>(z)] =
            static_cast<double>(s.number(std::string("ICC") + kZones[static_cast<size_t>(z)])) /
            kFixedOne;
    for (int c = 1; c <= 8; ++c)
        for (int k = 1; k <= 5; ++k)
            r.urban[static_cast<size_t>(c - 1)][static_cast<size_t>(k - 1)] =
                static_cast<double>(s.number("IA" + std::to_string(c) + std::to_string(k))) /
                kFixedOne;
    r.urbanReduction = s.number("IIRED");
    for (int k = 1; k <= 4; ++k)
        r.pasture[static_cast<size_t>(k - 1)] = s.number("PAS" + std::to_string(k));
    for (int k = 1; k <= 6; ++k)
        r.fees[static_cast<size_t>(k - 1)] = s.number("Alte" + std::to_string(k));
    // The vehicle rates are indexed from 1, so slot 0 keeps its default value.
    for (int n = 1; n <= 23; ++n)
        r.vehicle[static_cast<size_t>(n)] = s.number("AUTO" + std::to_string(n));
    r.vehicleReduction = s.number("NumericEdit3");
    for (int row = 1; row <= 15; ++row) {
        r.lorry[static_cast<size_t>(row - 1)][0] =
            s.number(app::kHeavyVehiclesForm, "G" + std::to_string(row) + "A");
        r.lorry[static_cast<size_t>(row - 1)][1] =
            s.number(app::kHeavyVehiclesForm, "G" + std::to_string(row) + "B");
    }
    for (int row = 1; row <= 24; ++row) {
        r.roadTrain[static_cast<size_t>(row - 1)][0] =
            s.number(app::kCombinationsForm, "GC" + std::to_string(row) + "A");
        r.roadTrain[static_cast<size_t>(row - 1)][1] =
            s.number(app::kCombinationsForm, "GC" + std::to_string(row) + "B");
    }
    for (int k = 1; k <= 13; ++k)
        r.vessel[static_cast<size_t>(k - 1)] = s.number("APA" + std::to_string(k));
    r.legalPersonsReduction = s.legalPersonsReduction();
    r.withoutIncreases = s.withoutIncreases();
    // The default zone and rank change only when the settings hold a valid value; otherwise the
    // defaults of Rates stay in place.
    const int zone = buildingZoneIndex(app::trim(s.text("ComboBox2")));
    if (zone >= 0) r.defaultZone = zone;
    const int rank = rankIndex(app::trim(s.text("ComboBox3")));
    if (rank >= 0) r.defaultRank = rank;
    r.taxYear = static_cast<int>(app::kWorkingYear);
    return r;
}

// ---------------------------------------------------------------- computation

ComputedDue makeDue(std::string_view group, std::string name, std::string_view unit, Fixed quantity,
                    Fixed tax, bool exempt, Fixed reductionPercent, bool reductionWithheld) {
    // An exemption zeroes the tax before it is rounded to lei, and the reduction is then computed
    // from the zeroed tax. For a tax of 1234.5000 and 50 %, the reduction is tax x percent / 100,
    // rounded half to even at four decimals, which is 617.2500, then converted to lei. When the
    // reduction is withheld, both reduction fields are left untouched.
    ComputedDue d;
    d.group = std::string(group);
    d.name = std::move(name);
    d.unit = std::string(unit);
    d.quantity = quantity;
    d.tax = exempt ? 0 : tax;
    d.taxLei = toLei(d.tax);
    if (!reductionWithheld) {
        d.reductionPercent = toLei(reductionPercent);
        d.reductionLei =
            toLei(divideHalfEven(static_cast<Wide>(reductionPercent) * d.tax, kFixedOne * 100));
    }
    return d;
}

// multiply works in four-decimal fixed point, so 9000 and 8000 mean x0.9 and x0.8. An age of 40
// years keeps 90 % of the value, an age of 60 keeps 80 %, and 30 years or less keeps it whole.
Fixed applyAge(Fixed value, int yearOfUse, int taxYear) {
    const int age = taxYear - yearOfUse;
    if (age > 30) return multiply(value, age <= 50 ? 9000 : 8000);
    return value;
}

Fixed buildingValue(Fixed area, Fixed level, int yearOfUse, int dwelling, int taxYear) {
    // For each building, area times the level of its material, zone and rank.
    Fixed v = multiply(area, level);
    // Above 150 m2: 5 % of the level for the excess, again for every further 50 m2.
    for (Fixed excess = area - 150 * kFixedOne; excess > 0; excess -= 50 * kFixedOne) {
        // 500 is 0.05 in fixed point, so each pass adds 5 % of the level for every square metre of
        // what is still above the threshold. For 220 m2 the passes see 70 and then 20, adding 3.5
        // and then 1.0 levels, so the value becomes 224.5 levels.
        const Wide increase = static_cast<Wide>(500) * excess * level;  // scaled 1e12
        v = divideHalfEven(static_cast<Wide>(v) * kFixedOne * kFixedOne + increase,
                           static_cast<Wide>(kFixedOne) * kFixedOne);
    }
    v = applyAge(v, yearOfUse, taxYear);
    if (v > 0) {
        // Dwelling codes 2, 3 and 4 raise a positive value by 15 %, 50 % and 75 %; any other code
        // leaves it as it is.
        if (dwelling == 2) v = multiply(v, 11500);
        if (dwelling == 3) v = multiply(v, 15000);
        if (dwelling == 4) v = multiply(v, 17500);
    }
    return v;
}

// These texts become the DENUM of the due rows, and stored rows are matched on group and name.
// Changing a text creates a new row instead of updating the old one.
const std::array<std::string_view, 11>& extravilanLandNames() {
    static const std::array<std::string_view, 11> names = {"Teren arabil",
                                                           "Pasuni - fanete",
                                                           "Vie pe rod",
                                                           "Vie pana la intrarea pe rod",
                                                           "Livada pe rod",
                                                           "Livada pana la intrarea pe rod",
                                                           "Fond forestier sau alt teren",
                                                           "Teren de constructii",
                                                           "Teren neproductiv",
                                                           "Teren cu apa, fara amenajari piscicole",
                                                           "Teren cu amenajari piscicole"};
    return names;
}

const std::array<std::string_view, 8>& intravilanLandNames() {
    static const std::array<std::string_view, 8> names = {
        "Teren arabil", "Pasune",      "Faneata", "Vie",
        "Livada",       "Neproductiv", "Padure",  "Teren cu ape"};
    return names;
}

namespace {

// round4(value x percent / 100)
Fixed percentOf(Fixed value, Fixed percent) {
    // The product is taken in the wide type before dividing, so large values do not overflow.
    // 1000.0000 at 1.5 % gives 15.0000.
    return divideHalfEven(static_cast<Wide>(value) * percent, kFixedOne * 100);
}

int zoneOr(std::string_view text, int fallback) {
    const int z = buildingZoneIndex(text);
    return z < 0 ? fallback : z;
}
int rankOr(std::string_view text, int fallback) {
    const int r = rankIndex(text);
    return r < 0 ? fallback : r;
}

// Categories are read from fields L<category><zone>. The household's exemption in lei is used up
// across the categories in order. With 100 lei against taxes of 60 and 70, the first category
// becomes 0 and the second 30. The reduction is withheld only for a legal person that has an
// exemption while the legal-person reduction is off.
void extravilanLand(const AssessedHousehold& h, const PageRecord& p1, const Rates& rates,
                    std::vector<ComputedDue>& dues) {
    const auto& names = extravilanLandNames();
    Fixed remainder = fixedFromLei(h.landExemption);
    const bool withheld = h.legalPerson && !rates.legalPersonsReduction && h.landExemption != 0;
    for (size_t i = 0; i < 11; ++i) {
        Fixed quantity = 0, t = 0;
        for (size_t z = 0; z < 5; ++z) {
            const Fixed area = p1.number("L" + std::to_string(i + 1) + kZones[z]);
            quantity += area;
            t += multiply(area, rates.extravilan[i][z]);
        }
        if (remainder > 0) {
            if (remainder >= t) {
                remainder -= t;
                t = 0;
            } else {
                t -= remainder;
                remainder = 0;
            }
        }
        dues.push_back(makeDue(kGroupLand, std::string(names[i]), "ha", quantity, t, false,
                               rates.extravilanReduction, withheld));
    }
}

void buildings(const AssessedHousehold& h, const PageRecord& p2, const Rates& rates,
               std::vector<ComputedDue>& dues) {
    Fixed quantity = 0, t = 0;
    // A natural person is taxed on four buildings by area. A material code of 0 selects the first
    // rate table and any other code the second. A zone or rank that is blank or unknown falls back
    // to the defaults from the settings.
    if (!h.legalPerson) {
        Fixed total = 0;
        for (int n = 1; n <= 4; ++n) {
            const std::string k = std::to_string(n);
            const Fixed area = p2.number("C" + k + "S");
            const size_t material = p2.whole("C" + k + "C") == 0 ? 0 : 1;
            const auto zone =
                static_cast<size_t>(zoneOr(p2.text("C" + k + "Z"), rates.defaultZone));
            const auto rank =
                static_cast<size_t>(rankOr(p2.text("C" + k + "R"), rates.defaultRank));
            const Fixed level = rates.building[material][zone][rank];
            total += buildingValue(area, level, static_cast<int>(p2.whole("C" + k + "A")),
                                   static_cast<int>(p2.whole("NR" + k)), rates.taxYear);
            quantity += area;
        }
        // The summed values of all four buildings are divided by 1000 once, not building by
        // building.
        t = divide(total, 1000);
        dues.push_back(makeDue(kGroupBuildings, "Cladiri", "mp", quantity, t, h.buildingsExempt,
                               rates.buildingReduction, false));
        return;
    }
    // A legal person is taxed on the declared values V1 to V4 at a percentage. A building marked
    // as not revalued uses its own rate; the others use the general rate, lowered to 85 % when
    // AM<n> is yes.
    for (int n = 1; n <= 4; ++n) {
        const std::string k = std::to_string(n);
        const Fixed value = p2.number("V" + k);
        quantity += value;
        Fixed v;
        if (p2.yes("INV" + k)) {
            v = percentOf(value, rates.notRevaluedRate);
        } else {
            v = percentOf(value, rates.legalBuildingRate);
            if (p2.yes("AM" + k)) v = multiply(v, 8500);
        }
        t += v;
    }
    // The reduction applies only when the legal-person reduction is on and the buildings are not
    // exempt.
    const bool withheld = !(rates.legalPersonsReduction && !h.buildingsExempt);
    dues.push_back(makeDue(kGroupBuildings, "Cladiri", "Lei-Val.", quantity, t, h.buildingsExempt,
                           rates.buildingReduction, withheld));
}

void annexes(const AssessedHousehold& h, const PageRecord& p2, const Rates& rates,
             std::vector<ComputedDue>& dues) {
    Fixed quantity = 0, t = 0;
    if (!h.legalPerson) {
        // Two annexes, whose fields carry no suffix and "2". Unlike buildings, the level is
        // divided by 1000 before the multiplication, and there is neither a surcharge for large
        // areas nor a dwelling factor.
        for (const std::string suffix : {"", "2"}) {
            const Fixed area = p2.number("CAS" + suffix);
            const size_t material = p2.whole("CAC" + suffix) == 0 ? 0 : 1;
            const auto zone =
                static_cast<size_t>(zoneOr(p2.text("CAZ" + suffix), rates.defaultZone));
            const auto rank =
                static_cast<size_t>(rankOr(p2.text("CAR" + suffix), rates.defaultRank));
            const Fixed level = divide(rates.annex[material][zone][rank], 1000);
            Fixed v = multiply(area, level);
            v = applyAge(v, static_cast<int>(p2.whole("CAA" + suffix)), rates.taxYear);
            t += v;
            quantity += area;
        }
        dues.push_back(makeDue(kGroupBuildings, "Cladiri-Anexe", "mp", quantity, t,
                               h.buildingsExempt, rates.annexReduction, false));
        return;
    }
    int positive = 0;
    for (int n = 1; n <= 2; ++n) {
        const std::string k = std::to_string(n);
        const Fixed value = p2.number("VA" + k);
        quantity += value;
        Fixed v;
        if (p2.yes("INVA" + k)) {
            v = percentOf(value, rates.notRevaluedRate);
        } else {
            v = percentOf(value, rates.legalAnnexRate);
            if (p2.yes("AMA" + k)) v = multiply(v, 8500);
        }
        // Only annexes with a positive value are counted, so the second positive one is raised by
        // 15 %. If the first annex is zero, the second is taxed at the plain rate.
        if (v > 0 && ++positive == 2) v = multiply(v, 11500);
        t += v;
    }
    const bool withheld = !(rates.legalPersonsReduction && !h.buildingsExempt);
    dues.push_back(makeDue(kGroupBuildings, "Cladiri-Anexe", "Lei-Val.", quantity, t,
                           h.buildingsExempt, rates.annexReduction, withheld));
}

// The floating-point rows of the intravilan land.
ComputedDue floatingDue(std::string name, std::string_view unit, double quantity, double tax,
                        bool exempt, Fixed reductionPercent, bool withheld) {
    // The rounding starts from the double tax. taxLei is rounded from the double itself, and the
    // reduction is computed in double, not through the fixed-point path used by makeDue.
    ComputedDue d;
    d.group = std::string(kGroupUrbanLand);
    d.name = std::move(name);
    d.unit = std::string(unit);
    d.quantity = fixedFromDouble(quantity);
    if (exempt) tax = 0;
    d.tax = fixedFromDouble(tax);
    d.taxLei = leiFromDouble(tax);
    if (!withheld) {
        d.reductionPercent = toLei(reductionPercent);
        d.reductionLei =
            leiFromDouble(static_cast<double>(reductionPercent) / kFixedOne * tax / 100.0);
    }
    return d;
}

void intravilanLand(const AssessedHousehold& h, const PageRecord& p4, const Rates& rates,
                    std::vector<ComputedDue>& dues) {
    // A legal person loses the reduction when the legal-person reduction is off; an exempt section
    // also withholds it.
    const bool legalWithheld = h.legalPerson && !rates.legalPersonsReduction;
    {
        // The yard land across all five zones gives a single row, taxed at the rate of each zone.
        double t = 0, quantity = 0;
        for (size_t z = 0; z < 5; ++z) {
            const double area = p4.real(std::string("CC") + kZones[z]);
            quantity += area;
            t += area * rates.yard[z];
        }
        dues.push_back(floatingDue("Curti-constructii", "mp", quantity, t, h.yardExempt,
                                   rates.urbanReduction, h.yardExempt || legalWithheld));
    }
    const auto& names = intravilanLandNames();
    // Eight land kinds, read from AL<kind><zone> and priced at the rate of kind and zone.
    for (size_t i = 0; i < 8; ++i) {
        double t = 0, quantity = 0;
        for (size_t z = 0; z < 5; ++z) {
            const double area = p4.real("AL" + std::to_string(i + 1) + kZones[z]);
            quantity += area;
            t += area * rates.urban[i][z];
        }
        dues.push_back(floatingDue(std::string(names[i]), "ha", quantity, t, h.urbanLandExempt,
                                   rates.urbanReduction, h.urbanLandExempt || legalWithheld));
    }
}

void pasture(const PageRecord& p6, const Rates& rates, std::vector<ComputedDue>& dues) {
    Fixed quantity = 0, t = 0;
    for (size_t k = 0; k < 4; ++k) {
        // Head counts are read as whole numbers. The reduction is always withheld, so REDUCP and
        // REDUC stay at the defaults of ComputedDue.
        const Fixed heads = fixedFromLei(p6.whole("LIN" + std::to_string(k + 1)));
        quantity += heads;
        t += multiply(heads, rates.pasture[k]);
    }
    dues.push_back(
        makeDue(kGroupPasture, std::string(kGroupPasture), "capete", quantity, t, false, 0, true));
}

void otherFees(const PageRecord& p7, const Rates& rates, std::vector<ComputedDue>& dues) {
    for (size_t k = 0; k < 6; ++k) {
        // Each of the six fees is its own group, with a row named like the group.
        const Fixed quantity = fixedFromLei(p7.whole("LIN" + std::to_string(k + 1)));
        dues.push_back(makeDue(kOtherFees[k], std::string(kOtherFees[k]), "buc", quantity,
                               multiply(quantity, rates.fees[k]), false, 0, true));
    }
}

}  // namespace

// The order of the sections fixes the order in which new due rows are created and numbered.
std::vector<ComputedDue> computeDues(const AssessedHousehold& household,
                                     const HouseholdPages& pages, const Rates& rates) {
    std::vector<ComputedDue> dues;
    dues.reserve(150);
    extravilanLand(household, pages.pag1, rates, dues);
    buildings(household, pages.pag2, rates, dues);
    annexes(household, pages.pag2, rates, dues);
    intravilanLand(household, pages.pag4, rates, dues);
    appendVehicleDues(household, pages.pag5, rates, dues);
    pasture(pages.pag6, rates, dues);
    otherFees(pages.pag7, rates, dues);
    return dues;
}

// The household name is put in front of a fixed text saying the household has no ROL and was
// refused.
std::string refusalMessage(std::string_view householdName) {
    return std::string(householdName) + " nu are trecut ROL-ul si a fost respins.";
}

std::string summaryMessage(int assessed, int refused) {
    return "Au fost adaugate la plata " + std::to_string(assessed) + " ROL-uri si respinse " +
           std::to_string(refused) + " ROL-uri.";
}

// ---------------------------------------------------------------- the stored rows

namespace {

// The counter-file section under which IDDAT and IDRES blocks are reserved.
constexpr std::string_view kSection = "Server";

// CANT is DECIMAL(9,4). A quantity of five or more whole digits (the inventory value of a
// legal person's building, the total capacity of several buses) is stored with the
// decimals that fit, as the engine stores it, so a reassessment compares it with what the
// row holds; one whose whole part does not fit even without decimals is left blank rather
// than failing the household's assessment.
constexpr Fixed kNoQuantity = INT64_MIN;
constexpr int kQuantityWidth = 9, kQuantityDecimals = 4;
// The quantity goes through the engine's text fitting and is read back, so the value kept equals
// what reading CANT later gives. A new quantity then compares equal to a stored one only when the
// row would really stay the same. A quantity that cannot be fitted becomes kNoQuantity.
Fixed storableQuantity(Fixed q) {
    const auto stored = db::fitNumberText(fixedText(q), kQuantityWidth, kQuantityDecimals);
    if (!stored) return kNoQuantity;
    const auto scaled = readScaled(*stored);
    return scaled ? *scaled : kNoQuantity;
}
db::Value quantityValue(Fixed q) {
    // kNoQuantity is written as an empty value, which leaves CANT blank.
    if (q == kNoQuantity) return {};
    return fixedText(q);
}

// The flag is only ever set, never cleared, so one blank among several fields read in a row keeps
// it true.
std::int64_t intOf(const db::Row& row, int i, bool& null) {
    if (row.isNull(i)) {
        null = true;
        return 0;
    }
    return row.integer(i);
}

// One stored or new Datorii row. sameWritten compares exactly the fields the update statement
// writes; id, group, name and tip are the key and are never rewritten.
struct DueRow {
    std::int64_t id = 0;
    std::string group, name, tip, village, date, unit;
    Fixed quantity = 0;
    std::int64_t suma = 0, suma2 = 0, reducp = 0, reduc = 0, scutit = 0, rest = 0, restini = 0;
    bool anyNull = false;  // a written field was blank: write it once

    bool sameWritten(const DueRow& o) const {
        return village == o.village && date == o.date && unit == o.unit && quantity == o.quantity &&
               suma == o.suma && suma2 == o.suma2 && reducp == o.reducp && reduc == o.reduc &&
               scutit == o.scutit && rest == o.rest && restini == o.restini;
    }
};

// One SoldCalc row. Its opening fields (DATORI, DEPOZI, MAJORI) record the last values taken from
// page 11, so a change on the page can be applied as a difference.
struct BalanceRow {
    std::int64_t id = 0;
    std::string group, tip;
    std::int64_t suma = 0, rest = 0, reduc = 0, scutire = 0, dator = 0, depoz = 0, major = 0,
                 datori = 0, depozi = 0, majori = 0;
    bool anyNull = false;

    bool sameWritten(const BalanceRow& o) const {
        return suma == o.suma && rest == o.rest && reduc == o.reduc && scutire == o.scutire &&
               dator == o.dator && depoz == o.depoz && major == o.major && datori == o.datori &&
               depozi == o.depozi && majori == o.majori;
    }
};

const char* const kSelectDues =
    "SELECT IDDAT, GRUPA, DENUM, TIP, SATUL, DINDATA, SUMA, SUMA2, UM, CANT, REDUCP, REDUC, "
    "SCUTIT, REST, RESTINI FROM Datorii WHERE IDGOS = ?";
const char* const kInsertDue =
    "INSERT INTO Datorii (IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, DOCJUS, SUMA, REST, "
    "REDUC, UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, RESTINI) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The update matches on both the row id and IDGOS, so it touches only the household's own row.
const char* const kUpdateDue =
    "UPDATE Datorii SET SATUL = ?, DINDATA = ?, SUMA = ?, SUMA2 = ?, UM = ?, CANT = ?, "
    "REDUCP = ?, REDUC = ?, SCUTIT = ?, REST = ?, RESTINI = ? WHERE IDDAT = ? AND IDGOS = ?";
const char* const kSelectBalances =
    "SELECT IDRES, GRUPA, TIP, SUMA, REST, REDUC, SCUTIRE, DATOR, DEPOZ, MAJOR, DATORI, DEPOZI, "
    "MAJORI FROM SoldCalc WHERE IDGOS = ?";
const char* const kInsertBalance =
    "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, SCUTIRE, DATOR, "
    "DEPOZ, MAJOR, DATORI, DEPOZI, MAJORI, TIP) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kUpdateBalance =
    "UPDATE SoldCalc SET SUMA = ?, REST = ?, REDUC = ?, SCUTIRE = ?, DATOR = ?, DEPOZ = ?, "
    "MAJOR = ?, DATORI = ?, DEPOZI = ?, MAJORI = ? WHERE IDRES = ? AND IDGOS = ?";

// The seven page tables in the order they are read; the insert text of each is built from
// its fields the first time a row is missing.
constexpr std::array<std::string_view, 7> kPageTables = {"Pag1", "Pag2", "Pag4", "Pag5",
                                                         "Pag6", "Pag7", "Pag8"};

// A first-of-January date of the tax year as SQL gives and takes it.
std::string firstOfYear(int year) {
    return std::to_string(year) + "-01-01";
}

}  // namespace

// Reads all rates from the settings once per Assessment object; they are not read again while
// households are assessed.
Assessment::Assessment(db::Database& db, db::CounterFile& counters, const app::Settings& settings)
    : Assessment(db, counters, Rates::fromSettings(settings)) {}

Assessment::Assessment(db::Database& db, db::CounterFile& counters, Rates rates)
    : db_(db), counters_(counters), rates_(std::move(rates)) {}

Assessment::~Assessment() = default;

std::int64_t Assessment::takeIds(IdPool& pool, std::string_view key, std::int64_t count) {
    // When the pool cannot supply `count` identifiers, a new block of at least idBlock_ is
    // reserved, and what was left of the old block is dropped. With next=10, end=12, count=5 and a
    // block of 50, a fresh block starting at N is taken: N to N+4 are returned, and the pool keeps
    // N+5 up to N+50.
    if (pool.end - pool.next < count) {
        const std::int64_t size = std::max(count, idBlock_);
        pool.next = counters_.allocateBlock(kSection, key, size);
        pool.end = pool.next + size;
    }
    const std::int64_t first = pool.next;
    pool.next += count;
    return first;
}

namespace {

// Reads the household's row of a page table; creates it with the defaults when missing.
struct PageLoader {
    db::Database& db;
    const Rates& rates;
    std::map<std::string, std::pair<std::string, std::vector<db::FieldDef>>, std::less<>>& inserts;

    // Only the first matching row is read. It returns true when the page had to be created, which
    // the caller counts as a created page.
    bool load(std::string_view table, std::int64_t id, PageRecord& page) {
        bool found = false;
        db.forEach(std::string("SELECT * FROM ") + std::string(table) + " WHERE IDGOS = ?", {id},
                   [&](const db::Row& row) {
                       if (found) return;
                       found = true;
                       for (int i = 0; i < row.columnCount(); ++i)
                           page.set(row.columnName(i), row.value(i));
                   });
        if (found) return false;
        create(table, id, page);
        return true;
    }

    void create(std::string_view table, std::int64_t id, PageRecord& page) {
        // The insert text and the field list are built once per table and cached in `inserts`,
        // shared across households.
        auto it = inserts.find(table);
        if (it == inserts.end()) {
            auto fields = db.tableFields(db::Folder::Data, table);
            std::string sql = "INSERT INTO " + std::string(table) + " (";
            std::string marks;
            for (size_t i = 0; i < fields.size(); ++i) {
                sql += (i ? ", " : "") + fields[i].name;
                marks += i ? ", ?" : "?";
            }
            sql += ") VALUES (" + marks + ")";
            it = inserts.emplace(std::string(table), std::make_pair(sql, std::move(fields))).first;
        }
        const auto& fields = it->second.second;
        const std::string zone(1, kZones[static_cast<size_t>(rates.defaultZone)]);
        const std::string rank(kRanks[static_cast<size_t>(rates.defaultRank)]);
        // Only page 2 gets defaults beyond zero and empty: material 1 on every building and annex,
        // dwelling code n on building n, the default zone and rank, and "NU" for the AM and INV
        // fields. Through the dwelling factor, a created building 2 counts as dwelling code 2 and
        // gets +15 % on a positive value.
        const bool buildingsPage = app::toUpperAscii(table) == "PAG2";
        std::vector<db::Value> values;
        values.reserve(fields.size());
        for (const auto& f : fields) {
            db::Value v;
            const std::string& n = f.name;
            if (n == "IDGOS") {
                v = id;
            } else if (f.type == db::FieldType::Numeric || f.type == db::FieldType::Float) {
                v = std::int64_t{0};
                if (buildingsPage) {
                    // Material "3,4 SAU 5" everywhere; building n is dwelling n.
                    if (n.size() == 3 && n[0] == 'C' && n[2] == 'C') v = std::int64_t{1};
                    if (n == "CAC" || n == "CAC2") v = std::int64_t{1};
                    if (n.size() == 3 && n[0] == 'N' && n[1] == 'R') v = std::int64_t{n[2] - '0'};
                }
            } else if (f.type == db::FieldType::Char) {
                v = std::string();
                if (buildingsPage) {
                    if ((n.size() == 3 && n[0] == 'C' && n[2] == 'Z') || n == "CAZ" || n == "CAZ2")
                        v = zone;
                    else if ((n.size() == 3 && n[0] == 'C' && n[2] == 'R') || n == "CAR" ||
                             n == "CAR2")
                        v = rank;
                    else if (n.rfind("AM", 0) == 0 || n.rfind("INV", 0) == 0)
                        v = std::string("NU");
                }
            }
            // The defaults also go into the page record, so the computation sees the same values
            // that were just inserted.
            page.set(n, v);
            values.push_back(std::move(v));
        }
        db.execute(it->second.first, values);
    }
};

}  // namespace

// Returns false, with nothing written, when the household has no ROL; lastName_ is still set so
// the caller can name it. Throws when the household does not exist. The row counts are added to
// `writes` when it is given.
bool Assessment::assessHousehold(std::int64_t householdId, HouseholdWrites* writes) {
    HouseholdWrites local;
    HouseholdWrites& w = writes ? *writes : local;
    bool assessed = false;
    // Identifiers taken inside a unit that rolls back never reach the counter file: a block
    // kept for the next households would hand them out unreserved, so it is dropped.
    struct DropBlocksOnFailure {
        IdPool& dues;
        IdPool& balances;
        int pending = std::uncaught_exceptions();
        ~DropBlocksOnFailure() {
            if (std::uncaught_exceptions() > pending) dues = balances = IdPool{};
        }
    } dropBlocks{dueIds_, balanceIds_};
    // All reads and writes of the household run inside a single transaction call.
    db_.transaction([&] {
        PageRecord gospodar;
        bool found = false;
        db_.forEach("SELECT * FROM Gospodar WHERE IDGOS = ?", {householdId},
                    [&](const db::Row& row) {
                        if (found) return;
                        found = true;
                        for (int i = 0; i < row.columnCount(); ++i)
                            gospodar.set(row.columnName(i), row.value(i));
                    });
        if (!found)
            throw db::ValueError("Gospodaria " + std::to_string(householdId) + " nu exista.");
        const AssessedHousehold h = AssessedHousehold::fromRecord(gospodar);
        lastName_ = h.name;
        // Leaves the transaction body before any page is created or any row is written.
        if (h.rol.empty()) return;
        assessed = true;

        // The stored pages; missing ones are created with their defaults.
        PageLoader loader{db_, rates_, pageInserts_};
        HouseholdPages pages;
        PageRecord* records[] = {&pages.pag1, &pages.pag2, &pages.pag4, &pages.pag5,
                                 &pages.pag6, &pages.pag7, &pages.pag8};
        for (size_t i = 0; i < kPageTables.size(); ++i)
            if (loader.load(kPageTables[i], h.id, *records[i])) ++w.pagesCreated;

        const std::vector<ComputedDue> computed = computeDues(h, pages, rates_);

        // The household's due rows as stored.
        std::vector<DueRow> rows, stored;
        rows.reserve(160);
        // The row id is read before the flag is reset, so only DINDATA and the numeric fields can
        // mark a row as having blanks that must be written.
        db_.forEach(kSelectDues, {h.id}, [&](const db::Row& r) {
            DueRow d;
            bool null = false;
            d.id = intOf(r, 0, null);
            d.group = r.text(1);
            d.name = r.text(2);
            d.tip = r.text(3);
            d.village = r.text(4);
            d.date = r.text(5);
            null = false;
            if (r.isNull(5)) null = true;
            d.suma = intOf(r, 6, null);
            d.suma2 = intOf(r, 7, null);
            d.unit = r.text(8);
            // A blank CANT is read as kNoQuantity, which is also the value storableQuantity gives
            // for an unstorable quantity, so the two compare equal.
            d.quantity = r.isNull(9) ? kNoQuantity : fixedFromDouble(r.real(9));
            d.reducp = intOf(r, 10, null);
            d.reduc = intOf(r, 11, null);
            d.scutit = intOf(r, 12, null);
            d.rest = intOf(r, 13, null);
            d.restini = intOf(r, 14, null);
            d.anyNull = null;
            rows.push_back(std::move(d));
        });
        // An untouched copy of the rows, compared field by field later to decide which rows are
        // written.
        stored = rows;
        // The keys are views into the strings of `rows`, which is never resized after this point.
        // When two stored rows share a key, emplace keeps the first and only that one is updated.
        std::map<std::pair<std::string_view, std::string_view>, size_t> byKey;
        for (size_t i = 0; i < rows.size(); ++i)
            byKey.emplace(
                std::make_pair(std::string_view(rows[i].group), std::string_view(rows[i].name)), i);
        // Created rows live in their own list so that the views into `rows` stay valid.
        std::vector<DueRow> created;
        std::map<std::pair<std::string, std::string>, size_t> createdByKey;
        const std::string date = firstOfYear(rates_.taxYear);
        // A stored row is used first, then a row created earlier in this run, and only then a new
        // row of tip "A". Every located row gets the household's village and the first of the tax
        // year.
        auto locate = [&](std::string_view group, std::string_view name) -> DueRow& {
            auto it = byKey.find({group, name});
            DueRow* row;
            if (it != byKey.end()) {
                row = &rows[it->second];
            } else {
                auto ct = createdByKey.find({std::string(group), std::string(name)});
                if (ct != createdByKey.end()) {
                    row = &created[ct->second];
                } else {
                    createdByKey.emplace(std::make_pair(std::string(group), std::string(name)),
                                         created.size());
                    DueRow d;
                    d.group = std::string(group);
                    d.name = std::string(name);
                    d.tip = "A";
                    created.push_back(std::move(d));
                    row = &created.back();
                }
            }
            row->village = h.village;
            row->date = date;
            return *row;
        };
        // The reservation covers every row that can be created, so `created` never reallocates
        // while references returned by locate are in use.
        created.reserve(computed.size() + kFeeArrearsLines.size());
        for (const ComputedDue& c : computed) {
            DueRow& row = locate(c.group, c.name);
            // The amount added by hand, the difference between SUMA and SUMA2, is kept. With SUMA
            // 150, SUMA2 100 and a new tax of 120, SUMA becomes 170 and SUMA2 120. SCUTIT is reset
            // on each pass.
            const std::int64_t extra = row.suma - row.suma2;  // added by hand
            row.suma = c.taxLei + extra;
            row.suma2 = c.taxLei;
            row.scutit = 0;
            row.unit = c.unit;
            row.quantity = storableQuantity(c.quantity);
            row.reducp = c.reductionPercent;
            row.reduc = c.reductionLei;
        }
        // Fee arrears of page 11 on the fee rows.
        for (size_t k = 0; k < kFeeArrearsLines.size(); ++k) {
            const std::int64_t c = pages.pag8.whole("LIN" + std::to_string(k + 5));
            DueRow& row = locate(kFeeArrearsLines[k], kFeeArrearsLines[k]);
            row.rest = row.rest + c - row.restini;
            row.restini = c;
            row.unit = " -";  // " - " as CHAR(8) reads back without its trailing blank
            row.quantity = c > 0 ? kFixedOne : 0;
        }

        // Balances: opening values of page 11, then the year's totals.
        std::vector<BalanceRow> balances, storedBalances;
        db_.forEach(kSelectBalances, {h.id}, [&](const db::Row& r) {
            BalanceRow b;
            bool null = false;
            b.id = intOf(r, 0, null);
            b.group = r.text(1);
            b.tip = r.text(2);
            null = false;
            b.suma = intOf(r, 3, null);
            b.rest = intOf(r, 4, null);
            b.reduc = intOf(r, 5, null);
            b.scutire = intOf(r, 6, null);
            b.dator = intOf(r, 7, null);
            b.depoz = intOf(r, 8, null);
            b.major = intOf(r, 9, null);
            b.datori = intOf(r, 10, null);
            b.depozi = intOf(r, 11, null);
            b.majori = intOf(r, 12, null);
            b.anyNull = null;
            balances.push_back(std::move(b));
        });
        storedBalances = balances;
        const size_t storedCount = balances.size();
        balances.reserve(storedCount + 4);
        // Increases are dropped only when both the settings and the household ask for it.
        const bool noIncreases = rates_.withoutIncreases && h.noIncreases;
        static constexpr std::array<std::string_view, 4> kBalanceGroups = {
            kGroupLand, kGroupBuildings, kGroupUrbanLand, kGroupTransport};
        for (size_t k = 0; k < 4; ++k) {
            const std::string line = std::to_string(k + 1);
            const std::int64_t rest = pages.pag8.whole("LIN" + line);
            const std::int64_t plus = pages.pag8.whole("SOLD" + line);
            const std::int64_t maj = noIncreases ? 0 : pages.pag8.whole("PEN" + line);
            BalanceRow* first = nullptr;
            bool carried = false;
            for (auto& b : balances) {
                if (b.group != kBalanceGroups[k]) continue;
                if (!first) first = &b;
                if (b.tip == "A") carried = true;
            }
            if (!first) {
                BalanceRow b;
                b.group = std::string(kBalanceGroups[k]);
                b.tip = "M";
                b.dator = b.datori = rest;
                b.depoz = b.depozi = plus;
                b.major = b.majori = maj;
                balances.push_back(std::move(b));
                continue;
            }
            if (carried) continue;
            BalanceRow& b = *first;
            // What was already used is kept. With DATORI 100, DATOR 60 and a new opening of 150,
            // DATOR becomes 150 - 40 = 110.
            b.dator = rest - (b.datori - b.dator);
            b.depoz = plus - (b.depozi - b.depoz);
            b.major = maj - (b.majori - b.major);
            // A negative debt or increase moves into the deposit, and a negative deposit moves
            // back into the debt, so each of the three ends non-negative.
            if (b.dator < 0) {
                b.depoz += -b.dator;
                b.dator = 0;
            }
            if (b.major < 0) {
                b.depoz += -b.major;
                b.major = 0;
            }
            if (b.depoz < 0) {
                b.dator += -b.depoz;
                b.depoz = 0;
            }
            if (noIncreases) b.major = 0;
            b.datori = rest;
            b.depozi = plus;
            b.majori = maj;
        }
        // The totals of each group include both the stored and the created due rows. Only the
        // first balance row of the group receives them, and the amount paid (SUMA - REST) is kept.
        // With SUMA 500, REST 200 and a new total of 600, REST becomes 300.
        for (size_t k = 0; k < 4; ++k) {
            std::int64_t suma = 0, reduc = 0, scutit = 0;
            for (const auto* list : {&rows, &created}) {
                for (const DueRow& d : *list) {
                    if (d.group != kBalanceGroups[k]) continue;
                    suma += d.suma;
                    reduc += d.reduc;
                    scutit += d.scutit;
                }
            }
            for (auto& b : balances) {
                if (b.group != kBalanceGroups[k]) continue;
                const std::int64_t paid = b.suma - b.rest;
                b.suma = suma;
                b.rest = suma - paid;
                b.reduc = reduc;
                b.scutire = scutit;
                break;
            }
        }

        // Write what changed.
        for (size_t i = 0; i < rows.size(); ++i) {
            const DueRow& d = rows[i];
            // A row with blank fields is written even when its values are unchanged, so the blanks
            // are replaced.
            if (!d.anyNull && d.sameWritten(stored[i])) continue;
            db_.execute(kUpdateDue,
                        {d.village, d.date, d.suma, d.suma2, d.unit, quantityValue(d.quantity),
                         d.reducp, d.reduc, d.scutit, d.rest, d.restini, d.id, h.id});
            ++w.dueRowsUpdated;
        }
        if (!created.empty()) {
            // One block of identifiers covers all created rows; they are numbered in the order the
            // rows were created.
            std::int64_t id = takeIds(dueIds_, "IDDAT", static_cast<std::int64_t>(created.size()));
            for (const DueRow& d : created) {
                // DOCJUS is written as empty text, and the row takes the household's ROL.
                db_.execute(kInsertDue,
                            {id++, h.id, d.date, d.village, h.rol, d.group, d.name, std::string(),
                             d.suma, d.rest, d.reduc, d.unit, quantityValue(d.quantity), d.reducp,
                             d.scutit, d.tip, d.suma2, d.restini});
                ++w.dueRowsCreated;
            }
        }
        // Only the stored balance rows are compared and updated; the rows appended after
        // storedCount are inserted below.
        for (size_t i = 0; i < storedCount; ++i) {
            const BalanceRow& b = balances[i];
            if (!b.anyNull && b.sameWritten(storedBalances[i])) continue;
            db_.execute(kUpdateBalance, {b.suma, b.rest, b.reduc, b.scutire, b.dator, b.depoz,
                                         b.major, b.datori, b.depozi, b.majori, b.id, h.id});
            ++w.balanceRowsUpdated;
        }
        if (balances.size() > storedCount) {
            std::int64_t id = takeIds(balanceIds_, "IDRES",
                                      static_cast<std::int64_t>(balances.size() - storedCount));
            for (size_t i = storedCount; i < balances.size(); ++i) {
                const BalanceRow& b = balances[i];
                db_.execute(kInsertBalance, {id++, h.id, h.village, h.rol, b.group, b.suma, b.rest,
                                             b.reduc, b.scutire, b.dator, b.depoz, b.major,
                                             b.datori, b.depozi, b.majori, b.tip});
                ++w.balanceRowsCreated;
            }
        }
    });
    // This is set before any write, so it also reports true when nothing changed.
    return assessed;
}

// Each household gets its own assessHousehold call and transaction. A household without a ROL is
// counted as refused, with a message naming it. An exception from any household ends the loop and
// reaches the caller.
AssessmentRun Assessment::assessHouseholds(const std::vector<std::int64_t>& householdIds,
                                           const AssessmentProgress& progress) {
    AssessmentRun run;
    const int total = static_cast<int>(householdIds.size());
    int done = 0;
    for (std::int64_t id : householdIds) {
        if (assessHousehold(id, &run.writes)) {
            ++run.assessed;
        } else {
            ++run.refused;
            run.refusals.push_back(refusalMessage(lastName_));
        }
        if (progress) progress(++done, total);
    }
    return run;
}

// A given village is trimmed and must match SATUL exactly. Households are assessed ordered by
// village, ROL and id, so new identifiers follow that order.
AssessmentRun Assessment::assessVillage(const std::optional<std::string>& village,
                                        const AssessmentProgress& progress) {
    std::vector<std::int64_t> ids;
    auto collect = [&](const db::Row& r) { ids.push_back(r.integer(0)); };
    if (village)
        db_.forEach("SELECT IDGOS FROM Gospodar WHERE SATUL = ? ORDER BY SATUL, ROL, IDGOS",
                    {app::trim(*village)}, collect);
    else
        db_.forEach("SELECT IDGOS FROM Gospodar ORDER BY SATUL, ROL, IDGOS", {}, collect);
    return assessHouseholds(ids, progress);
}

}  // namespace rarove::reg
