/*
 * Builds the transport-tax due rows of a household from the vehicle counts of one Pag5.dbf record.
 * Fixed label tables give each row its name, carField maps a car class number to the field that
 * holds it, and appendVehicleDues walks the pages in a fixed order, pushing one due per class
 * through makeDue even when the count is zero. Quantities are read as whole numbers; capacities
 * and ship tonnage become rounded-up units of 200 cm3 or 1000 tdw before the rate is applied. The
 * number and order of the pushed rows must stay in step with kVehicleDueRows.
 */
#include "register/vehicle_tax.h"

#include <array>
#include <string_view>

namespace rarove::reg {

namespace {

// Labels of car classes 1 to 10, read as kCarBands[n - 1]; the small-car table below is read as [n
// - 18], and the spaces inside its labels are part of the row names.
constexpr std::array<std::string_view, 10> kCarBands = {
    "1201 - 1400 cmc", "1401 - 1600 cmc", "1601 - 1800 cmc", "1801 - 2000 cmc", "2001 - 2200 cmc",
    "2201 - 2400 cmc", "2401 - 2600 cmc", "2601 - 2800 cmc", "2801 - 3000 cmc", "peste 3000 cmc"};
// Classes 18 to 23.
constexpr std::array<std::string_view, 6> kSmallCarBands = {
    "1001 - 1200 cmc",   "  801 - 1000 cmc",  "  601 -   800 cmc",
    "  401 -   600 cmc", "  201 -   400 cmc", "pana in  200 cmc"};
// Trailer bands for classes 14 to 17, read as [n - 14].
constexpr std::array<std::string_view, 4> kTrailerBands = {
    "pana la 1 tona inclusiv", "peste 1 tona - pana la 3 tone", "peste 3 tone - pana la 5 tone",
    "peste 5 tone"};

// Lorry rows 1 to 15; each prefix ends with a comma so lorryName can append directly, e.g. row 1
// column B gives "Vehicule 2 axe,12-13t,fara susp.pneum.".
constexpr std::array<std::string_view, 15> kLorryPrefixes = {
    "Vehicule 2 axe,12-13t,",    "Vehicule 2 axe,13-14t,", "Vehicule 2 axe,14-15t,",
    "Vehicule 2 axe,peste 15t,", "Vehicule 3 axe,15-17t,", "Vehicule 3 axe,17-19t,",
    "Vehicule 3 axe,19-21t,",    "Vehicule 3 axe,21-23t,", "Vehicule 3 axe,23-25t,",
    "Vehicule 3 axe,peste 25t,", "Vehicule 4 axe,23-25t,", "Vehicule 4 axe,25-27t,",
    "Vehicule 4 axe,27-29t,",    "Vehicule 4 axe,29-31t,", "Vehicule 4 axe,peste 31t,"};

// Road-train rows 1 to 24, read as [row - 1] and completed the same way by roadTrainName.
constexpr std::array<std::string_view, 24> kRoadTrainPrefixes = {
    "Vehicule 2+1 axe,12-14t,",    "Vehicule 2+1 axe,14-16t,",    "Vehicule 2+1 axe,16-18t,",
    "Vehicule 2+1 axe,18-20t,",    "Vehicule 2+1 axe,20-22t,",    "Vehicule 2+1 axe,22-23t,",
    "Vehicule 2+1 axe,23-25t,",    "Vehicule 2+1 axe,peste 25t,", "Vehicule 2+2 axe,23-25t,",
    "Vehicule 2+2 axe,25-26t,",    "Vehicule 2+2 axe,26-28t,",    "Vehicule 2+2 axe,28-29t,",
    "Vehicule 2+2 axe,29-31t,",    "Vehicule 2+2 axe,31-33t,",    "Vehicule 2+2 axe,33-36t,",
    "Vehicule 2+2 axe,peste 36t,", "Vehicule 2+3 axe,36-38t,",    "Vehicule 2+3 axe,peste 38t,",
    "Vehicule 3+2 axe,36-38t,",    "Vehicule 3+2 axe,38-40t,",    "Vehicule 3+2 axe,peste 40t,",
    "Vehicule 3+3 axe,36-38t,",    "Vehicule 3+3 axe,38-40t,",    "Vehicule 3+3 axe,peste 40t,"};

constexpr std::array<std::string_view, 13> kVessels = {"Luntre,barca,scuter,uz personal",
                                                       "Barca fara motor",
                                                       "Barca cu motor",
                                                       "Nave de sport si agrement",
                                                       "Scutere de apa",
                                                       "Remorcher pana la 500CP",
                                                       "Remorcher pana la 2000CP",
                                                       "Remorcher pana la 4000CP",
                                                       "Remorcher peste 4000CP",
                                                       "Vapoare",
                                                       "Ceam,slep,barja pana la 1500to",
                                                       "Ceam,slep,barja 1500-3000to",
                                                       "Ceam,slep,barja peste 3000to"};

// The Pag5.dbf field holding the page box AUTO<n>: AUTO18..AUTO23 are stored in
// AUTO11..AUTO16, the "Alte autovehicule" capacity in ALTE, trailers in REM1..REM4.
std::string carField(int n) {
    // Classes 1 to 10 keep their own number, AUTO1 to AUTO10.
    if (n <= 10) return "AUTO" + std::to_string(n);
    if (n == 11) return "ALTE";
    // Trailer classes 14 to 17 give REM1 to REM4.
    if (n >= 14 && n <= 17) return "REM" + std::to_string(n - 13);
    // The remaining classes shift down by seven: 18 gives AUTO11 and 23 gives AUTO16.
    return "AUTO" + std::to_string(n - 7);
}

}  // namespace

std::int64_t unitsRoundedUp(std::int64_t amount, std::int64_t size) {
    // Truncating division already rounds negative amounts upward, so only a positive remainder
    // adds a unit; 1450 and 200 give 7 with remainder 50, hence 8.
    std::int64_t q = amount / size;
    if (amount % size != 0 && amount > 0) ++q;
    return q;
}

std::string vehicleClassName(int n) {
    // Ranges are checked before indexing, so a number outside 1 to 11 and 14 to 23 gives an empty
    // name.
    if (n >= 1 && n <= 10) return "Autoturisme cap.cil. " + std::string(kCarBands[n - 1]);
    if (n >= 18 && n <= 23) return "Autoturisme cap.cil. " + std::string(kSmallCarBands[n - 18]);
    if (n == 11) return "Alte autovehicule";
    if (n >= 14 && n <= 17) return "Remorci, rulote " + std::string(kTrailerBands[n - 14]);
    return {};
}

std::string lorryName(int row, bool columnB) {
    // Precondition: row is 1 to 15, as appendVehicleDues passes it; column B inserts "fara "
    // before the suffix.
    return std::string(kLorryPrefixes[row - 1]) + (columnB ? "fara " : "") + "susp.pneum.";
}

std::string roadTrainName(int row, bool columnB) {
    // Precondition: row is 1 to 24.
    return std::string(kRoadTrainPrefixes[row - 1]) + (columnB ? "fara " : "") + "susp.pneum.";
}

std::string vesselName(int line) {
    // Precondition: line is 1 to 13.
    return std::string(kVessels[line - 1]);
}

void appendVehicleDues(const AssessedHousehold& household, const PageRecord& pag5,
                       const Rates& rates, std::vector<ComputedDue>& dues) {
    // exempt and withheld are computed once and passed with vehicleReduction to every row, so the
    // whole group shares them; a legal person's dues are withheld unless the rates grant the
    // legal-persons reduction.
    const bool exempt = household.vehiclesExempt;
    const bool withheld = exempt || (household.legalPerson && !rates.legalPersonsReduction);
    // Each call appends one row to kGroupTransport, so the order of the calls below is the row
    // order.
    auto add = [&](std::string name, std::string_view unit, Fixed quantity, Fixed tax) {
        dues.push_back(makeDue(kGroupTransport, std::move(name), unit, quantity, tax, exempt,
                               rates.vehicleReduction, withheld));
    };

    // Cars, motorcycles, other vehicles, trailers.
    for (int n = 1; n <= 23; ++n) {
        // Numbers 12 and 13 have no class row; their rates.vehicle slots hold the bus and tractor
        // levels used below.
        if (n == 12 || n == 13) continue;
        // carField picks the field, e.g. class 20 reads AUTO13.
        std::int64_t quantity = pag5.whole(carField(n));
        // Class 11 holds a capacity, not a count: 1450 cm3 becomes 8 units of 200, and those units
        // are the row's quantity under the unit "unit".
        if (n == 11) quantity = unitsRoundedUp(quantity, 200);
        // The rate slot is the class number itself, so rates.vehicle is indexed up to 23.
        const Fixed tax = multiply(rates.vehicle[static_cast<size_t>(n)], fixedFromLei(quantity));
        add(vehicleClassName(n), n == 11 ? "unit" : "buc", fixedFromLei(quantity), tax);
    }
    // Tractors and buses: a level per 200 cm3 unit of each vehicle's capacity.
    auto perCapacity = [&](const std::string& name, std::int64_t capacity, std::int64_t count,
                           Fixed level) {
        // A negative capacity is clamped to zero so it yields no units.
        if (capacity < 0) capacity = 0;
        // The level applies per started 200 cm3 of one vehicle: capacity 1450 gives 8 levels.
        const Fixed perVehicle = level * unitsRoundedUp(capacity, 200);
        // The row shows total capacity: capacity 1450 with count 2 shows 2900 cmc and a tax of 8
        // levels times 2.
        add(name, "cmc", fixedFromLei(capacity * count), multiply(perVehicle, fixedFromLei(count)));
    };
    // Tractor pairs TRAC k (capacity) and TBUC k (count), k 1 to 4, all at rates.vehicle[13].
    for (int k = 1; k <= 4; ++k) {
        perCapacity("Tractoare inmatriculate " + std::to_string(k),
                    pag5.whole("TRAC" + std::to_string(k)), pag5.whole("TBUC" + std::to_string(k)),
                    rates.vehicle[13]);
    }
    // Bus pairs ATB k and ATBNR k, both at rates.vehicle[12].
    for (int k = 1; k <= 2; ++k) {
        perCapacity("Autobuze,autocare,microbuze " + std::to_string(k),
                    pag5.whole("ATB" + std::to_string(k)), pag5.whole("ATBNR" + std::to_string(k)),
                    rates.vehicle[12]);
    }
    // Lorries over 12 t, column A then B; road trains likewise.
    for (int column = 0; column < 2; ++column) {
        // Column index 0 is the A field and the first rate column, index 1 the B field with "fara
        // "; suffix letter, name and rate follow the same index.
        const char letter = column == 0 ? 'A' : 'B';
        for (int r = 1; r <= 15; ++r) {
            // Fields G1A to G15A come before G1B to G15B, so all column A rows precede column B.
            const std::int64_t count = pag5.whole("G" + std::to_string(r) + letter);
            add(lorryName(r, column == 1), "buc", fixedFromLei(count),
                multiply(rates.lorry[static_cast<size_t>(r - 1)][static_cast<size_t>(column)],
                         fixedFromLei(count)));
        }
    }
    for (int column = 0; column < 2; ++column) {
        const char letter = column == 0 ? 'A' : 'B';
        for (int r = 1; r <= 24; ++r) {
            // Fields GC1A to GC24A, then GC1B to GC24B, with rates from rates.roadTrain[row -
            // 1][column].
            const std::int64_t count = pag5.whole("GC" + std::to_string(r) + letter);
            add(roadTrainName(r, column == 1), "buc", fixedFromLei(count),
                multiply(rates.roadTrain[static_cast<size_t>(r - 1)][static_cast<size_t>(column)],
                         fixedFromLei(count)));
        }
    }
    // Vessels; line 10 holds the ships' total tonnage, taxed per 1000 tdw or fraction.
    for (int r = 1; r <= 13; ++r) {
        // APA r holds a count on every line except 10, where it holds tonnage.
        const std::int64_t count = pag5.whole("APA" + std::to_string(r));
        // rates.vessel is read as [r - 1], so it needs 13 entries.
        const Fixed level = rates.vessel[static_cast<size_t>(r - 1)];
        if (r == 10) {
            // Tonnage 2500 gives 3 units of 1000, so the tax is three levels, with the tonnage
            // itself as the quantity.
            add(vesselName(r), "tdw", fixedFromLei(count), level * unitsRoundedUp(count, 1000));
        } else {
            add(vesselName(r), "buc", fixedFromLei(count), multiply(level, fixedFromLei(count)));
        }
    }
}

}  // namespace rarove::reg
