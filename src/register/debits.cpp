/*
 * Validates the boxes typed for one debit of a household, turns them into the 24 items of a
 * Debit.dbf row, and reads, adds, changes and deletes those rows. checkDebitFields normalises only
 * the boxes of the page that the tax and the person kind select. debitItems lays them out as
 * group, explanation, category, two dates, name, page table, eight field/value pairs and the
 * signed amount. itemValues converts these items into bound values in kDebitColumns order.
 * addDebit takes IDDEB from the counter file inside its transaction. changeDebit and deleteDebit
 * first re-read the row and refuse when its household or amounts differ from when it was opened.
 */
#include "register/debits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/table_lookups.h"
#include "app/text.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/households.h"
#include "register/land_categories.h"
#include "register/numbers.h"
#include "register/vehicle_tax.h"

namespace rarove::reg {

namespace {

using namespace std::chrono;

// Section of the counter file from which addDebit allocates IDDEB.
constexpr std::string_view kCounterSection = "Server";
constexpr std::size_t kExplanationChars = 50;  // DOCJUS CHAR(50)
constexpr std::size_t kChangeValueChars = 10;  // VAL<n> CHAR(10)
constexpr std::string_view kYes = "DA";
constexpr std::string_view kNo = "NU";

// Box sizes: whole digits a box takes.
constexpr int kAreaWholeDigits = 9;
constexpr int kInventoryDigits = 8;
constexpr int kYearDigits = 4;
constexpr int kCapacityDigits = 5;
constexpr int kCountDigits = 2;
constexpr int kValueDigits = 5;
constexpr int kNumberDigits = 10;

// 10 to the power digits; the largest use, 10 digits, still fits in 64 bits.
std::int64_t pow10(int digits) {
    std::int64_t p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    return p;
}

// Typed text as an integer in kScale units; unreadable or blank text counts as 0, so a required
// box left blank is refused as missing rather than as malformed.
std::int64_t scaledOf(std::string_view typed) {
    return readScaled(typed).value_or(0);
}

// Integer division truncates towards zero, so "12.9" gives 12 and "-2.7" gives -2.
std::int64_t wholeOf(std::string_view typed) {
    return scaledOf(typed) / kScale;
}

// Throws a hint refusal carrying the control's name so the caller can point at the offending box;
// it never returns.
[[noreturn]] void refuse(std::string_view message, std::string_view control) {
    throw app::Refusal::hint(std::string(message), std::string(control));
}

// A whole-number box: its whole part as text, refused when it has more digits than the box.
std::string wholeBox(std::string_view typed, int digits, std::string_view control) {
    // Refused by magnitude, so the sign is not counted: with 4 digits, 9999 and -9999 pass while
    // 10000 is refused.
    const std::int64_t n = wholeOf(typed);
    if (std::llabs(n) >= pow10(digits)) refuse(kValueTooLong, control);
    return std::to_string(n);
}

// An area box (9 whole and 4 decimal digits) whose value goes into a VAL<n> of 10 characters.
std::string areaBox(std::string_view typed, std::string_view control) {
    // Two limits apply: the magnitude must stay below 10^9 whole units, and the text must fit the
    // 10-character VAL field, so a large area whose decimals push its text past 10 characters is
    // refused even though its magnitude fits.
    const std::int64_t scaled = scaledOf(typed);
    const std::string text = scaledText(scaled);
    if (std::llabs(scaled) >= pow10(kAreaWholeDigits) * kScale || text.size() > kChangeValueChars)
        refuse(kValueTooLong, control);
    return text;
}

// Day and month take two digits and the year four, e.g. "05.03.2010".
std::string displayText(DebitDate d) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u.%02u.%04d", static_cast<unsigned>(d.day()),
                  static_cast<unsigned>(d.month()), static_cast<int>(d.year()));
    return buffer;
}

// Only a text of the form yyyy-mm-dd is read; any other value type, format or an impossible
// calendar date such as the 30th of February gives nullopt.
std::optional<DebitDate> dateOf(const db::Value& v) {
    const auto* s = std::get_if<std::string>(&v);
    if (!s) return std::nullopt;
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(s->c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return std::nullopt;
    const DebitDate date{year{y}, month{m}, day{d}};
    if (!date.ok()) return std::nullopt;
    return date;
}

// Integers pass unchanged, doubles are rounded to the nearest integer with halves away from zero,
// text is truncated through wholeOf, and anything else, such as NULL, gives 0.
std::int64_t wholeValue(const db::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    if (const auto* s = std::get_if<std::string>(&v)) return wholeOf(*s);
    return 0;
}

std::string textValue(const db::Value& v) {
    return app::trim(db::toText(v));
}

// Index of the first exact match, or fallback, so a stored text missing from the list keeps the
// caller's current choice.
template <std::size_t N>
int indexIn(const std::array<std::string_view, N>& list, std::string_view text, int fallback) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == text) return static_cast<int>(i);
    return fallback;
}

int indexIn(const std::vector<std::string>& list, std::string_view text, int fallback) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return static_cast<int>(i);
    return fallback;
}

// Reductions and increases carry no quantities: checkDebitFields zeroes the page's boxes for them
// and requires a nonzero value.
bool isChange(int category) {
    return category == 2 || category == 3;  // "Reducere", "Majorare"
}

// These categories store their amount negated and are labelled "BS".
bool isNegative(int category) {
    return category == 1 || category == 2;  // "Vanzare", "Reducere"
}

// Order is significant, because the position is stored as vehicleCategory and debitFieldsFromRow
// relies on fixed indices. Alte is 0 and ATB1 is 1, the five classes 22 to 18 are 2 to 6, classes
// 1 to 9 are 7 to 15, class 23 is 16, class 10 is 17, the eleven vessels are 18 to 28, REM1 to
// REM4 are 29 to 32, APA5 is 33, TRAC1 is 34 and APA10 is 35.
std::vector<VehicleCategory> buildVehicleCategories() {
    std::vector<VehicleCategory> list;
    // An entry with only a count box, stored in the given field.
    auto count = [&](std::string caption, std::string field) {
        list.push_back({std::move(caption), "", std::move(field), false, true, false});
    };
    list.push_back({"Alte autovehicule", "ALTE", "", true, false, false});
    list.push_back({"Autobuze,autocare,microbuze 1", "ATB1", "ATBNR1", true, true, false});
    // Cars from the smallest band: classes 22 down to 18 are stored in AUTO15 down to AUTO11.
    for (int n = 22; n >= 18; --n)
        count(vehicleClassName(n), "AUTO" + std::to_string(n - 7));
    for (int n = 1; n <= 9; ++n)
        count(vehicleClassName(n), "AUTO" + std::to_string(n));
    count(vehicleClassName(23), "AUTO16");
    count(vehicleClassName(10), "AUTO10");
    // Vessel lines are listed in this fixed order, not by number.
    for (int line : {3, 2, 12, 11, 13, 1, 4, 7, 8, 6, 9})
        count(vesselName(line), "APA" + std::to_string(line));
    for (int n = 14; n <= 17; ++n)
        count(vehicleClassName(n), "REM" + std::to_string(n - 13));
    count(vesselName(5), "APA5");
    list.push_back({"Tractoare inmatriculate 1", "TRAC1", "TBUC1", true, true, false});
    list.push_back({vesselName(10), "APA10", "", true, false, true});
    // Lorries and road trains by their axles, each row "fara susp.pneum." then "susp.pneum.".
    auto rows = [&](bool train, int from, int to) {
        for (int r = from; r <= to; ++r) {
            const std::string field = (train ? "GC" : "G") + std::to_string(r);
            count(train ? roadTrainName(r, true) : lorryName(r, true), field + "B");
            count(train ? roadTrainName(r, false) : lorryName(r, false), field + "A");
        }
    };
    // Lorry rows 1 to 15 and road-train rows 1 to 24 each appear once, interleaved in this display
    // order, giving 78 entries after the first 36.
    rows(false, 1, 4);
    rows(true, 1, 8);
    rows(true, 9, 16);
    rows(true, 17, 18);
    rows(false, 5, 10);
    rows(true, 19, 21);
    rows(true, 22, 24);
    rows(false, 11, 15);
    return list;
}

// Twenty-eight columns; debitRowOf reads them by these positions, and addDebit binds 28
// placeholders in the same order.
constexpr std::string_view kDebitColumns =
    "IDDEB, IDGOS, GRUPA, DOCJUS, NR, CATEG, DINDATA, PENDATA, DENUM, FISIER, CAMP1, VAL1, CAMP2, "
    "VAL2, CAMP3, VAL3, CAMP4, VAL4, CAMP5, VAL5, CAMP6, VAL6, CAMP7, VAL7, CAMP8, VAL8, SUMAINI, "
    "SUMAC";

// Column positions follow kDebitColumns: pair n takes CAMP at 10+2n and VAL at 11+2n, so pair 7
// uses 24 and 25, followed by SUMAINI at 26 and SUMAC at 27.
DebitRow debitRowOf(const std::vector<db::Value>& v) {
    DebitRow r;
    r.IDDEB = wholeValue(v[0]);
    r.IDGOS = wholeValue(v[1]);
    r.GRUPA = textValue(v[2]);
    r.DOCJUS = textValue(v[3]);
    r.NR = wholeValue(v[4]);
    r.CATEG = textValue(v[5]);
    r.DINDATA = dateOf(v[6]);
    r.PENDATA = dateOf(v[7]);
    r.DENUM = textValue(v[8]);
    r.FISIER = textValue(v[9]);
    for (std::size_t n = 0; n < 8; ++n) {
        r.CAMP[n] = textValue(v[10 + 2 * n]);
        r.VAL[n] = textValue(v[11 + 2 * n]);
    }
    r.SUMAINI = wholeValue(v[26]);
    r.SUMAC = wholeValue(v[27]);
    return r;
}

// The values of every field a debit write sets, from the items, in kDebitColumns order
// after IDDEB and IDGOS (SUMAC left to the caller).
std::vector<db::Value> itemValues(const std::array<std::string, 24>& items, std::int64_t number) {
    std::vector<db::Value> v{items[0], items[1], number, items[2]};
    for (int i : {3, 4}) {
        // Items hold dd.mm.yyyy display text; the stored dates are converted from it.
        const auto d = db::isoFromDisplayDate(items[static_cast<std::size_t>(i)]);
        v.emplace_back(d);
    }
    for (std::size_t i = 5; i <= 22; ++i)
        v.emplace_back(items[i]);
    // Item 23 is the signed amount from debitItems, stored as SUMAINI.
    v.emplace_back(std::stoll(items[23]));
    return v;
}

// Re-reads the row inside the caller's transaction and refuses when it is gone, belongs to another
// household, or has a different initial or current amount. Without this check, a collection
// recorded after the row was opened would be overwritten.
DebitRow currentDebit(db::Database& db, const DebitRow& opened, std::string_view title) {
    const auto now = findDebit(db, opened.IDDEB);
    if (!now || now->IDGOS != opened.IDGOS || now->SUMAINI != opened.SUMAINI ||
        now->SUMAC != opened.SUMAC)
        throw app::Refusal(app::RefusalKind::Error, std::string(title),
                           std::string(kRowChangedMeanwhile), std::string(kDebitGridControl));
    return *now;
}

}  // namespace

// Index 0 is the yard category; indices 1 onwards match the number in the AL<index><zone> field
// that debitItems writes.
std::vector<std::string> intravilanCategories() {
    std::vector<std::string> list{"Curti-constructii"};
    for (auto name : intravilanLandNames())
        list.emplace_back(name);
    return list;
}

// Index i corresponds to the field L<i+1><zone>.
std::vector<std::string> extravilanCategories() {
    std::vector<std::string> list;
    for (auto name : extravilanLandNames())
        list.emplace_back(name);
    return list;
}

// Built once, on first use, as a function-local static.
const std::vector<VehicleCategory>& vehicleCategories() {
    static const std::vector<VehicleCategory> list = buildVehicleCategories();
    return list;
}

std::string_view categoryLabel(int category) {
    return isNegative(category) ? "BS" : "BD";
}

// Tax 0 splits by person kind, 1 and 2 are the land pages, and any other index falls through to
// vehicles.
DebitPage debitPage(int tax, bool naturalPerson) {
    switch (tax) {
        case 0:
            return naturalPerson ? DebitPage::NaturalBuildings : DebitPage::LegalBuildings;
        case 1:
            return DebitPage::Intravilan;
        case 2:
            return DebitPage::Extravilan;
        default:
            return DebitPage::Vehicles;
    }
}

// Leaves the number, tax, category, material and chosen categories as they were; only the boxes
// and the date are reset, with the year set to the tax year.
void resetDebitFields(DebitFields& f, DebitDate today, std::chrono::year taxYear,
                      std::string_view defaultZone, std::string_view defaultRank) {
    f.area = f.intravilanArea = f.extravilanArea = "0";
    f.year = std::to_string(static_cast<int>(taxYear));
    f.zone = f.intravilanZone = f.extravilanZone = std::string(defaultZone);
    f.rank = std::string(defaultRank);
    f.inventory = "0";
    f.depreciated = f.unrevalued = false;
    f.value = "0";
    f.explanation.clear();
    f.date = today;
    f.capacity = f.count = "0";
}

// Works on a copy and throws a Refusal at the first bad box, so the order of the checks decides
// which control is reported.
DebitFields checkDebitFields(const DebitFields& in, bool naturalPerson, std::chrono::year taxYear) {
    DebitFields f = in;
    // 1. The explanation tidied, the number whole.
    f.explanation =
        app::trim(app::firstCharacters(app::tidyName(f.explanation), kExplanationChars));
    f.number = wholeBox(f.number, kNumberDigits, kNumberControl);
    // 2. The page shown.
    const DebitPage page = debitPage(f.tax, naturalPerson);
    const bool change = isChange(f.category);
    switch (page) {
        case DebitPage::NaturalBuildings:
            // A reduction or increase has no quantities, so the boxes are zeroed instead of
            // checked.
            if (change) {
                f.area = f.year = "0";
                break;
            }
            if (scaledOf(f.area) <= 0) refuse(kMissingBuiltArea, kAreaControl);
            f.area = areaBox(f.area, kAreaControl);
            {
                const std::int64_t y = wholeOf(f.year);
                // The year must lie between 1000 and the tax year: with tax year 2010, 2011 is
                // refused and 2010 passes.
                if (y < 1000 || y > static_cast<int>(taxYear))
                    refuse(kWrongBuildingYear, kYearControl);
                f.year = wholeBox(f.year, kYearDigits, kYearControl);
            }
            break;
        case DebitPage::LegalBuildings:
            if (change) {
                f.inventory = "0";
                break;
            }
            if (wholeOf(f.inventory) <= 0) refuse(kMissingInventory, kInventoryControl);
            f.inventory = wholeBox(f.inventory, kInventoryDigits, kInventoryControl);
            break;
        case DebitPage::Intravilan:
            if (change) {
                f.intravilanArea = "0";
                break;
            }
            if (scaledOf(f.intravilanArea) <= 0) refuse(kMissingArea, kIntravilanAreaControl);
            f.intravilanArea = areaBox(f.intravilanArea, kIntravilanAreaControl);
            break;
        case DebitPage::Extravilan:
            if (change) {
                f.extravilanArea = "0";
                break;
            }
            if (scaledOf(f.extravilanArea) <= 0) refuse(kMissingArea, kExtravilanAreaControl);
            f.extravilanArea = areaBox(f.extravilanArea, kExtravilanAreaControl);
            break;
        case DebitPage::Vehicles: {
            if (change) {
                f.capacity = f.count = "0";
                break;
            }
            // at() throws std::out_of_range for an index outside the vehicle list.
            const auto& category =
                vehicleCategories().at(static_cast<std::size_t>(f.vehicleCategory));
            if (category.capacityShown) {
                if (wholeOf(f.capacity) <= 0) refuse(kMissingCapacity, kCapacityControl);
                f.capacity = wholeBox(f.capacity, kCapacityDigits, kCapacityControl);
            }
            if (category.countShown) {
                if (wholeOf(f.count) <= 0) refuse(kMissingCount, kCountControl);
                f.count = wholeBox(f.count, kCountDigits, kCountControl);
            }
            break;
        }
    }
    // 3. The value.
    const std::int64_t value = wholeOf(f.value);
    if (value < 0) refuse(kNegativeValue, kValueControl);
    if (value == 0 && change) refuse(kMissingValue, kValueControl);
    // Five whole digits, so 99999 passes and 100000 is refused.
    f.value = wholeBox(f.value, kValueDigits, kValueControl);
    return f;
}

// Gives the 15th of the same month for days before the 15th, otherwise the 15th of the next month.
// For example, 14.03 gives 15.03, 15.03 gives 15.04, and 20.12.2010 gives 15.01.2011 because the
// month arithmetic rolls over the year.
DebitDate penaltyStartDate(DebitDate date) {
    const year_month ym = date.year() / date.month();
    if (date.day() < day{15}) return ym / day{15};
    return (ym + months{1}) / day{15};
}

// Rewrites typed text in scaledText form; unreadable text becomes the text for 0.
std::string plainDecimal(std::string_view typed) {
    return scaledText(scaledOf(typed));
}

// Items 0 to 6 are group, explanation, category, date, penalty start date, name (DENUM) and page
// table (FISIER). Items 7 to 22 are up to eight field/value pairs, and pairs that are not filled
// stay empty strings. Item 23 is the signed amount.
std::array<std::string, 24> debitItems(const DebitFields& f, bool naturalPerson) {
    std::array<std::string, 24> items;
    items[0] = std::string(kDebitTaxes.at(static_cast<std::size_t>(f.tax)));
    items[1] = f.explanation;
    items[2] = std::string(kDebitCategories.at(static_cast<std::size_t>(f.category)));
    items[3] = displayText(f.date);
    items[4] = displayText(penaltyStartDate(f.date));
    std::size_t next = 7;
    auto pair = [&](std::string field, std::string value) {
        items[next++] = std::move(field);
        items[next++] = std::move(value);
    };
    switch (debitPage(f.tax, naturalPerson)) {
        case DebitPage::NaturalBuildings: {
            items[5] = f.annex ? "Cladiri-Anexe" : "Cladiri";
            items[6] = "PAG2";
            // Field names join the prefix C1 (building) or CA (annex) with S, A, C, Z or R.
            const std::string p = f.annex ? "CA" : "C1";
            pair(p + "S", plainDecimal(f.area));
            pair(p + "A", plainDecimal(f.year));
            pair(p + "C", std::to_string(f.material));
            pair(p + "Z", f.zone);
            pair(p + "R", f.rank);
            break;
        }
        case DebitPage::LegalBuildings:
            items[5] = f.legalAnnex ? "Cladiri-Anexe" : "Cladiri";
            items[6] = "PAG2";
            pair(f.legalAnnex ? "VA1" : "V1", plainDecimal(f.inventory));
            pair(f.legalAnnex ? "AMA1" : "AM1", std::string(f.depreciated ? kYes : kNo));
            pair(f.legalAnnex ? "INVA1" : "INV1", std::string(f.unrevalued ? kYes : kNo));
            break;
        case DebitPage::Intravilan:
            items[5] = intravilanCategories().at(static_cast<std::size_t>(f.intravilanCategory));
            items[6] = "PAG4";
            // The yard is CC plus zone, e.g. "CCB"; intravilan category 3 in zone B gives "AL3B".
            pair(f.intravilanCategory == 0
                     ? "CC" + f.intravilanZone
                     : "AL" + std::to_string(f.intravilanCategory) + f.intravilanZone,
                 plainDecimal(f.intravilanArea));
            break;
        case DebitPage::Extravilan:
            items[5] = extravilanCategories().at(static_cast<std::size_t>(f.extravilanCategory));
            items[6] = "PAG1";
            // Extravilan index 0 in zone A gives "L1A", and index 10 gives "L11A".
            pair("L" + std::to_string(f.extravilanCategory + 1) + f.extravilanZone,
                 plainDecimal(f.extravilanArea));
            break;
        case DebitPage::Vehicles: {
            const auto& c = vehicleCategories().at(static_cast<std::size_t>(f.vehicleCategory));
            items[5] = c.caption;
            items[6] = "PAG5";
            if (!c.capacityField.empty()) pair(c.capacityField, plainDecimal(f.capacity));
            if (!c.countField.empty()) pair(c.countField, plainDecimal(f.count));
            break;
        }
    }
    const std::int64_t value = wholeOf(f.value);
    // A value of 250 with a negative category gives "-250".
    items[23] = std::to_string(isNegative(f.category) ? -value : value);
    return items;
}

// Rows are ordered by group, then start date, then IDDEB.
std::vector<DebitRow> listDebits(db::Database& db, std::int64_t householdId) {
    std::vector<DebitRow> rows;
    const auto rs =
        db.query("SELECT " + std::string(kDebitColumns) +
                     " FROM \"Debit.dbf\" WHERE IDGOS = ? ORDER BY GRUPA, DINDATA, IDDEB",
                 {householdId});
    for (const auto& v : rs.rows)
        rows.push_back(debitRowOf(v));
    return rows;
}

std::optional<DebitRow> findDebit(db::Database& db, std::int64_t iddeb) {
    const auto rs = db.query(
        "SELECT " + std::string(kDebitColumns) + " FROM \"Debit.dbf\" WHERE IDDEB = ?", {iddeb});
    if (rs.empty()) return std::nullopt;
    return debitRowOf(rs.rows.front());
}

// Starts from the given fields, so anything the row cannot supply keeps its value there. The value
// is taken as the magnitude of SUMAINI, because the sign follows from the category.
DebitFields debitFieldsFromRow(const DebitRow& row, bool naturalPerson, DebitFields f) {
    if (row.DINDATA) f.date = *row.DINDATA;
    f.tax = indexIn(kDebitTaxes, row.GRUPA, f.tax);
    f.category = indexIn(kDebitCategories, row.CATEG, f.category);
    f.explanation = row.DOCJUS;
    f.value = std::to_string(std::llabs(row.SUMAINI));
    f.number = std::to_string(row.NR);
    const auto& val = row.VAL;
    const std::string& camp1 = row.CAMP[0];
    switch (debitPage(f.tax, naturalPerson)) {
        case DebitPage::NaturalBuildings:
            f.annex = row.DENUM != "Cladiri";
            f.area = val[0];
            f.year = val[1];
            f.material = val[2] == "1" ? 1 : 0;
            f.zone = val[3];
            f.rank = val[4];
            break;
        case DebitPage::LegalBuildings:
            f.legalAnnex = row.DENUM != "Cladiri";
            f.inventory = val[0];
            f.depreciated = val[1] == kYes;
            f.unrevalued = val[2] == kYes;
            break;
        case DebitPage::Intravilan:
            f.intravilanCategory = indexIn(intravilanCategories(), row.DENUM, f.intravilanCategory);
            f.intravilanArea = val[0];
            // CAMP1 is read back to recover the category and zone: "CCB" sets the yard with zone
            // "B", and "AL3B" sets category 3 with zone "B". Only a single digit at position 2 is
            // read.
            if (camp1.starts_with("CC")) {
                f.intravilanCategory = 0;
                f.intravilanZone = camp1.substr(2);
            } else if (camp1.size() >= 3) {
                const int index = camp1[2] - '0';
                if (index >= 1 && index <= 8) f.intravilanCategory = index;
                f.intravilanZone = camp1.substr(3);
            }
            break;
        case DebitPage::Extravilan:
            f.extravilanCategory = indexIn(extravilanCategories(), row.DENUM, f.extravilanCategory);
            f.extravilanArea = val[0];
            // "L11C" gives rest "11C", zone "C" and number 11, which is category index 10.
            if (camp1.size() >= 3) {
                const std::string rest = camp1.substr(1);
                f.extravilanZone = rest.substr(rest.size() - 1);
                const int number = std::atoi(rest.substr(0, rest.size() - 1).c_str());
                if (number >= 1 && number <= 11) f.extravilanCategory = number - 1;
            }
            break;
        case DebitPage::Vehicles: {
            const auto& list = vehicleCategories();
            // The last entry whose caption matches wins; when none matches, the current choice
            // stays.
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].caption == row.DENUM) f.vehicleCategory = static_cast<int>(i);
            f.capacity = f.count = "0";
            const int c = f.vehicleCategory;
            // Indices 0, 1, 34 and 35 are the entries that have a capacity field, so capacity is
            // in the first pair. Indices 1 and 34 also have a count field, which is therefore in
            // the second pair; every other entry except 0 and 35 has only a count, in the first
            // pair.
            if (c == 0 || c == 1 || c == 34 || c == 35) f.capacity = val[0];
            if (c == 1 || c == 34)
                f.count = val[1];
            else if (c != 0 && c != 35)
                f.count = val[0];
            break;
        }
    }
    return f;
}

// Fields are checked and laid out before the transaction, so a refusal writes nothing. Returns the
// new IDDEB. SUMAC starts equal to the signed amount.
std::int64_t addDebit(db::Database& db, db::CounterFile& counters, const Household& household,
                      const DebitFields& fields, std::chrono::year taxYear) {
    const bool natural = !household.legalPerson();
    const DebitFields f = checkDebitFields(fields, natural, taxYear);
    const auto items = debitItems(f, natural);
    std::int64_t id = 0;
    db.transaction([&] {
        id = std::stoll(counters.allocate(kCounterSection, "IDDEB"));
        std::vector<db::Value> values{id, household.id};
        for (auto& v : itemValues(items, std::stoll(f.number)))
            values.push_back(std::move(v));
        values.emplace_back(std::stoll(items[23]));  // SUMAC
        db.execute("INSERT INTO \"Debit.dbf\" (" + std::string(kDebitColumns) +
                       ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?)",
                   values);
    });
    return id;
}

// The new SUMAC is the new amount minus what the current row reports as collected, so collections
// survive the change: a new amount of 500 with 100 collected gives SUMAC 400.
void changeDebit(db::Database& db, const DebitRow& opened, const Household& household,
                 const DebitFields& fields, std::chrono::year taxYear) {
    const bool natural = !household.legalPerson();
    const DebitFields f = checkDebitFields(fields, natural, taxYear);
    const auto items = debitItems(f, natural);
    db.transaction([&] {
        const DebitRow row = currentDebit(db, opened, kChangeDebitTitle);
        auto values = itemValues(items, std::stoll(f.number));
        const std::int64_t amount = std::stoll(items[23]);
        values.emplace_back(amount - row.collected());  // SUMAC
        values.emplace_back(row.IDDEB);
        db.execute(
            "UPDATE \"Debit.dbf\" SET GRUPA = ?, DOCJUS = ?, NR = ?, CATEG = ?, DINDATA = ?, "
            "PENDATA = ?, DENUM = ?, FISIER = ?, CAMP1 = ?, VAL1 = ?, CAMP2 = ?, VAL2 = ?, "
            "CAMP3 = ?, VAL3 = ?, CAMP4 = ?, VAL4 = ?, CAMP5 = ?, VAL5 = ?, CAMP6 = ?, VAL6 = ?, "
            "CAMP7 = ?, VAL7 = ?, CAMP8 = ?, VAL8 = ?, SUMAINI = ?, SUMAC = ? WHERE IDDEB = ?",
            values);
    });
}

// Deletion is allowed only while SUMAINI still equals SUMAC, that is, while the row's amount is
// untouched.
void deleteDebit(db::Database& db, const DebitRow& opened) {
    db.transaction([&] {
        const DebitRow row = currentDebit(db, opened, kDeleteDebitTitle);
        if (row.SUMAINI != row.SUMAC)
            throw app::Refusal(app::RefusalKind::Error, std::string(kDeleteDebitTitle),
                               std::string(kDeleteCollectedDebit), std::string(kDebitGridControl));
        db.execute("DELETE FROM \"Debit.dbf\" WHERE IDDEB = ?", {row.IDDEB});
    });
}

}  // namespace rarove::reg
