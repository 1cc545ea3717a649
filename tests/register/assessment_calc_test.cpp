// The tax computations of the assessment, on pages held in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/assessment.h"
#include "register/vehicle_tax.h"

namespace rarove::reg {
namespace {

// Finds the due with this group and name by a linear scan. When none matches, it records a
// non-fatal failure and returns a static default-constructed ComputedDue, so the remaining
// expectations run against zero fields instead of stopping. The returned reference points into
// dues, so callers that pass the temporary from f.dues() either copy the result or read it within
// the same expression.
const ComputedDue& due(const std::vector<ComputedDue>& dues, std::string_view group,
                       std::string_view name) {
    for (const auto& d : dues)
        if (d.group == group && d.name == name) return d;
    ADD_FAILURE() << "no due " << group << " / " << name;
    static const ComputedDue none;
    return none;
}

// Shorthand used by every expectation below to turn a decimal literal into the Fixed value that
// the computations are compared with exactly.
Fixed fx(double v) {
    return fixedFromDouble(v);
}

TEST(FixedPoint, RoundsHalfToEven) {
    // Halves go to the even lei: 18.5 gives 18, 19.5 gives 20 and -2.5 gives -2. 27.3375 is below
    // a half and simply drops to 27.
    EXPECT_EQ(toLei(fx(18.5)), 18);
    EXPECT_EQ(toLei(fx(19.5)), 20);
    EXPECT_EQ(toLei(fx(-2.5)), -2);
    EXPECT_EQ(toLei(fx(27.3375)), 27);
    // divideHalfEven rounds an integer quotient the same way: 5/10 = 0.5 gives 0, 15/10 = 1.5
    // gives 2, -15/10 gives -2, and 16/10 = 1.6 is not a tie and gives 2.
    EXPECT_EQ(divideHalfEven(5, 10), 0);
    EXPECT_EQ(divideHalfEven(15, 10), 2);
    EXPECT_EQ(divideHalfEven(-15, 10), -2);
    EXPECT_EQ(divideHalfEven(16, 10), 2);
    // Fixed keeps four decimals, as fixedText printing -1.0500 shows. So 0.00015 is a tie at the
    // fourth place and goes to the even 0.0002 rather than 0.0001.
    EXPECT_EQ(divide(fx(0.0015), 10), fx(0.0002));  // 0.00015 -> 0.0002
    // 0.1 + 0.2 in double is slightly above 0.3, yet the conversion still lands exactly on the
    // Fixed 0.3.
    EXPECT_EQ(fixedFromDouble(0.1 + 0.2), fx(0.3));
    EXPECT_EQ(fixedText(fx(-1.05)), "-1.0500");
}

// Natural person's building: area x level, +5 % of the level per m2 above 150 (again every
// further 50 m2), age over 30 x 0.9, over 50 x 0.8, dwelling 2/3/4 x 1.15/1.5/1.75.
TEST(BuildingValue, CasesOfTheRule) {
    // Each case holds the inputs of buildingValue and the expected value. The first row traces as
    // 200 x 100 = 20 000, plus 5 x 50 = 250 for the 50 m2 above 150, then x 0.9 for an age of 40,
    // giving 18 225. Dwelling 3 multiplies that by 1.5, giving 27 337.5.
    struct Case {
        double area, level;
        int yearOfUse, dwelling;
        double value;
    } cases[] = {
        {200, 100, 1970, 1, 18225},    // 20 000 + 250, age 40
        {200, 100, 1970, 3, 27337.5},  // third dwelling
        {200, 100, 1970, 0, 18225},    // inherited: no increase
        {200, 100, 1970, 2, 20958.75},
        {200, 100, 1970, 4, 31893.75},
        {100, 100, 1980, 1, 10000},        // age 30: no reduction
        {100, 100, 1979, 1, 9000},         // 31
        {100, 100, 1960, 1, 9000},         // 50
        {100, 100, 1959, 1, 8000},         // 51
        {150, 100, 2000, 1, 15000},        // exactly 150 m2: no increase
        {150.01, 100, 2000, 1, 15001.05},  // 15 001 + 0.05 x 0.01 x 100
        {260, 10, 2000, 1, 2690},          // 2 600 + 55 (110 m2) + 30 (60 m2) + 5 (10 m2)
        {0, 100, 1900, 4, 0},              // nothing built: no dwelling factor
    };
    for (const auto& c : cases) {
        // Age is measured against 2010, so 1980 is exactly 30 (no reduction), 1979 is 31 (x 0.9),
        // 1960 is 50 (still x 0.9) and 1959 is 51 (x 0.8).
        EXPECT_EQ(buildingValue(fx(c.area), fx(c.level), c.yearOfUse, c.dwelling, 2010),
                  fx(c.value))
            << c.area << " m2, year " << c.yearOfUse << ", dwelling " << c.dwelling;
    }
}

// Shared inputs for the computeDues cases. Every reduction rate is 7, so a reductionPercent of 7
// shows a reduction was applied and 0 shows it was withheld. The legal building and annex rates
// are 1 and the not-revalued rate is 5, which the legal-person case reads as percentages of the
// declared values.
struct Fixture {
    AssessedHousehold household;
    HouseholdPages pages;
    Rates rates;
    Fixture() {
        household.rol = "1";
        rates.buildingReduction = rates.annexReduction = rates.urbanReduction =
            rates.extravilanReduction = rates.vehicleReduction = fx(7);
        rates.legalBuildingRate = rates.legalAnnexRate = fx(1);
        rates.notRevaluedRate = fx(5);
    }
    // Recomputes from the current household, pages and rates on each call, so a case can change
    // one input and call again to see its effect.
    std::vector<ComputedDue> dues() const { return computeDues(household, pages, rates); }
};

TEST(Assessment, BuildingTaxIsAThousandthOfTheValue) {
    Fixture f;
    f.rates.building[0][0][1] = fx(100);  // ICZAR1
    f.pages.pag2.set("C1S", 200.0);
    f.pages.pag2.set("C1A", std::int64_t{1970});
    f.pages.pag2.set("C1C", std::int64_t{0});
    f.pages.pag2.set("C1Z", std::string("A"));
    f.pages.pag2.set("C1R", std::string("I"));
    f.pages.pag2.set("NR1", std::int64_t{1});
    // This is the same house as the first building case: its value is 18 225, the tax is a
    // thousandth of that, 18.225, and it rounds to 18 lei.
    auto d = due(f.dues(), kGroupBuildings, "Cladiri");
    EXPECT_EQ(d.tax, fx(18.225));
    EXPECT_EQ(d.taxLei, 18);
    EXPECT_EQ(d.unit, "mp");
    EXPECT_EQ(d.quantity, fx(200));
    EXPECT_EQ(d.reductionPercent, 7);
    EXPECT_EQ(d.reductionLei, 1);  // 7 % of 18.225 = 1.2758

    // NR1 of 3 applies the 1.5 dwelling factor: 27 337.5 gives a tax of 27.3375, which is 27 lei.
    f.pages.pag2.set("NR1", std::int64_t{3});
    d = due(f.dues(), kGroupBuildings, "Cladiri");
    EXPECT_EQ(d.tax, fx(27.3375));
    EXPECT_EQ(d.taxLei, 27);

    // A zone or rank not in the lists reads as the default ones (zone A, rank I here).
    f.rates.defaultRank = 1;
    f.pages.pag2.set("C1Z", std::string("E"));
    f.pages.pag2.set("C1R", std::string("X"));
    EXPECT_EQ(due(f.dues(), kGroupBuildings, "Cladiri").tax, fx(27.3375));

    // An exempt household keeps the row but owes nothing and is granted no reduction.
    f.household.buildingsExempt = true;
    d = due(f.dues(), kGroupBuildings, "Cladiri");
    EXPECT_EQ(d.taxLei, 0);
    EXPECT_EQ(d.reductionLei, 0);
}

TEST(Assessment, AnnexLevelIsPerThousandAndAgeApplies) {
    Fixture f;
    // The annex table holds thousandths: 82 means 0.082 lei per m2, taken directly on the area.
    f.rates.annex[1][2][5] = fx(82);  // IA2ZCR5: 0.082 per m2
    f.pages.pag2.set("CAS", 40.0);
    f.pages.pag2.set("CAA", std::int64_t{1955});  // 55 years: x 0.8
    f.pages.pag2.set("CAC", std::int64_t{1});
    f.pages.pag2.set("CAZ", std::string("C"));
    f.pages.pag2.set("CAR", std::string("V"));
    f.pages.pag2.set("CAS2", 10.0);
    f.pages.pag2.set("CAA2", std::int64_t{2005});
    f.pages.pag2.set("CAC2", std::int64_t{1});
    f.pages.pag2.set("CAZ2", std::string("C"));
    f.pages.pag2.set("CAR2", std::string("V"));
    const auto d = due(f.dues(), kGroupBuildings, "Cladiri-Anexe");
    // The two annexes are summed into one row. 40 m2 aged 55 gives 40 x 0.082 x 0.8 = 2.624 and 10
    // m2 of 2005 gives 0.82. The quantity is the total, 50 m2.
    EXPECT_EQ(d.tax, fx(40 * 0.082 * 0.8 + 10 * 0.082));  // 2.624 + 0.82
    EXPECT_EQ(d.quantity, fx(50));
}

TEST(Assessment, ExtravilanExemptionIsSpentAcrossCategoriesInOrder) {
    Fixture f;
    f.rates.extravilan[0][0] = fx(60);
    f.rates.extravilan[1][0] = fx(70);
    f.rates.extravilan[2][0] = fx(10);
    f.pages.pag1.set("L1A", 1.0);
    f.pages.pag1.set("L2A", 1.0);
    f.pages.pag1.set("L3A", 1.0);
    // The 100 lei exemption is used up in category order. Arable land owes 60 and takes 60 of it.
    // Pastures owe 70 and take the remaining 40, leaving 30 due. The vine gets none of it and owes
    // its full 10.
    f.household.landExemption = 100;
    const auto dues = f.dues();
    EXPECT_EQ(due(dues, kGroupLand, "Teren arabil").taxLei, 0);
    EXPECT_EQ(due(dues, kGroupLand, "Pasuni - fanete").taxLei, 30);
    EXPECT_EQ(due(dues, kGroupLand, "Vie pe rod").taxLei, 10);
    EXPECT_EQ(due(dues, kGroupLand, "Pasuni - fanete").reductionLei, 2);  // 7 % of 30
    // The exemption lowers only the tax; the quantity stays at the declared 1 ha.
    EXPECT_EQ(due(dues, kGroupLand, "Teren arabil").quantity, fx(1));
}

// Legal persons: reductions only with REDUCERE_JURIDICE; on extravilan land also without
// it as long as SCTE is 0.
TEST(Assessment, LegalPersonsReductions) {
    Fixture f;
    f.household.legalPerson = true;
    f.rates.extravilan[0][0] = fx(100);
    f.pages.pag1.set("L1A", 1.0);
    f.pages.pag2.set("V1", std::int64_t{100000});  // 1 % = 1000
    f.pages.pag2.set("VA1", std::int64_t{10000});  // 1 % = 100
    f.pages.pag2.set("VA2", std::int64_t{10000});  // second annex x 1.15 = 115
    f.rates.yard[0] = 0.05;
    f.pages.pag4.set("CCA", 100.0);
    f.rates.vehicle[1] = fx(100);
    f.pages.pag5.set("AUTO1", std::int64_t{1});

    // Each case sets REDUCERE_JURIDICE and SCTE and gives the reductionPercent expected for each
    // category. Without the switch only extravilan land gets 7, and only while SCTE is 0. With the
    // switch every category gets 7, even with SCTE 5.
    struct Case {
        bool reductionSwitch;
        std::int64_t scte;
        std::int64_t land, buildings, annexes, yard, car;  // REDUCP expected
    } cases[] = {
        {false, 0, 7, 0, 0, 0, 0},
        {false, 5, 0, 0, 0, 0, 0},
        {true, 5, 7, 7, 7, 7, 7},
    };
    for (const auto& c : cases) {
        f.rates.legalPersonsReduction = c.reductionSwitch;
        f.household.landExemption = c.scte;
        const auto dues = f.dues();
        SCOPED_TRACE(testing::Message() << "switch " << c.reductionSwitch << " SCTE " << c.scte);
        EXPECT_EQ(due(dues, kGroupLand, "Teren arabil").reductionPercent, c.land);
        EXPECT_EQ(due(dues, kGroupBuildings, "Cladiri").reductionPercent, c.buildings);
        EXPECT_EQ(due(dues, kGroupBuildings, "Cladiri-Anexe").reductionPercent, c.annexes);
        EXPECT_EQ(due(dues, kGroupUrbanLand, "Curti-constructii").reductionPercent, c.yard);
        EXPECT_EQ(due(dues, kGroupTransport, vehicleClassName(1)).reductionPercent, c.car);
    }
    // The switch and SCTE left from the last case stay in effect here. The house is 1 % of 100 000
    // = 1 000, with a reduction of 70. The annexes are 100 + 115 = 215. The unit is the value
    // rather than an area.
    const auto dues = f.dues();
    EXPECT_EQ(due(dues, kGroupBuildings, "Cladiri").taxLei, 1000);
    EXPECT_EQ(due(dues, kGroupBuildings, "Cladiri").unit, "Lei-Val.");
    EXPECT_EQ(due(dues, kGroupBuildings, "Cladiri-Anexe").taxLei, 215);
    EXPECT_EQ(due(dues, kGroupBuildings, "Cladiri").reductionLei, 70);

    // Not revalued: CoefPJ3; fully depreciated: x 0.85.
    f.pages.pag2.set("INV1", std::string("DA"));
    // INV1 DA applies the not-revalued rate of 5 %, giving 5 000. With AM1 DA instead, the tax is
    // 1 000 x 0.85 = 850.
    EXPECT_EQ(due(f.dues(), kGroupBuildings, "Cladiri").taxLei, 5000);
    f.pages.pag2.set("INV1", std::string("NU"));
    f.pages.pag2.set("AM1", std::string("DA"));
    EXPECT_EQ(due(f.dues(), kGroupBuildings, "Cladiri").taxLei, 850);
}

TEST(Assessment, IntravilanLandInFloatingPoint) {
    Fixture f;
    f.rates.yard = {0.0711, 0.0569, 0, 0, 0};
    f.pages.pag4.set("CCA", 750.5);
    f.pages.pag4.set("CCB", 100.0);
    // Rate 12 per ha for the arable row of zone E, read through AL1E; 0.25 ha gives 3 lei.
    f.rates.urban[0][4] = 12;
    f.pages.pag4.set("AL1E", 0.25);
    auto dues = f.dues();
    const auto& yard = due(dues, kGroupUrbanLand, "Curti-constructii");
    EXPECT_EQ(yard.tax, fx(750.5 * 0.0711 + 100 * 0.0569));  // 53.36055 + 5.69
    EXPECT_EQ(yard.taxLei, 59);
    EXPECT_EQ(yard.reductionLei, 4);  // 7 % of 59.05 = 4.13
    // The quantity adds the areas of both zones, 750.5 + 100.
    EXPECT_EQ(yard.quantity, fx(850.5));
    EXPECT_EQ(due(dues, kGroupUrbanLand, "Teren arabil").taxLei, 3);
    EXPECT_EQ(due(dues, kGroupUrbanLand, "Teren arabil").unit, "ha");

    // Exempting the yard clears only the yard row; the other intravilan categories keep their 7 %
    // reduction.
    f.household.yardExempt = true;
    dues = f.dues();
    EXPECT_EQ(due(dues, kGroupUrbanLand, "Curti-constructii").taxLei, 0);
    EXPECT_EQ(due(dues, kGroupUrbanLand, "Curti-constructii").reductionPercent, 0);
    EXPECT_EQ(due(dues, kGroupUrbanLand, "Teren arabil").reductionPercent, 7);
}

TEST(Assessment, PastureAndOtherFees) {
    Fixture f;
    // Per-head rates for the four pasture lines: 2 head at 20 plus 3 at 2.5 give 47.5, which
    // rounds to the even 48. The quantity counts the 5 head.
    f.rates.pasture = {fx(20), fx(12), fx(4), fx(2.5)};
    f.pages.pag6.set("LIN1", std::int64_t{2});
    f.pages.pag6.set("LIN4", std::int64_t{3});
    // Fee rate 3.5 for the third line: 5 units give 17.5, which also rounds to the even 18.
    f.rates.fees[2] = fx(3.5);
    f.pages.pag7.set("LIN3", std::int64_t{5});
    const auto dues = f.dues();
    const auto& pasture = due(dues, kGroupPasture, "Taxa pe pasune");
    EXPECT_EQ(pasture.tax, fx(47.5));
    EXPECT_EQ(pasture.taxLei, 48);
    EXPECT_EQ(pasture.quantity, fx(5));
    EXPECT_EQ(pasture.reductionPercent, 0);
    const auto& water = due(dues, "Apa potabila", "Apa potabila");
    EXPECT_EQ(water.tax, fx(17.5));
    EXPECT_EQ(water.taxLei, 18);
    EXPECT_EQ(water.unit, "buc");
    // Every category, also those with nothing declared.
    EXPECT_EQ(dues.size(), 11u + 2 + 9 + kVehicleDueRows + 1 + 6);
}

TEST(VehicleTax, ClassesTractorsShipsAndNames) {
    Fixture f;
    f.rates.vehicle[11] = fx(30);
    f.rates.vehicle[13] = fx(18);
    f.rates.vessel[9] = fx(1162);
    struct Case {
        std::int64_t capacity, units;
    } others[] = {{1600, 8}, {1601, 9}, {0, 0}};
    for (const auto& c : others) {
        f.pages.pag5.set("ALTE", c.capacity);
        const auto d = due(f.dues(), kGroupTransport, "Alte autovehicule");
        EXPECT_EQ(d.quantity, fixedFromLei(c.units)) << c.capacity;
        EXPECT_EQ(d.taxLei, 30 * c.units) << c.capacity;
        EXPECT_EQ(d.unit, "unit");
    }
    // Two tractors of 2 000 cmc: 10 units each at 18 give 180, so 360 for both. The quantity is
    // capacity times count, 4 000.
    f.pages.pag5.set("TRAC1", std::int64_t{2000});
    f.pages.pag5.set("TBUC1", std::int64_t{2});
    // A negative capacity gives a zero row rather than a negative tax or quantity.
    f.pages.pag5.set("TRAC2", std::int64_t{-500});
    f.pages.pag5.set("TBUC2", std::int64_t{1});
    // 1 500 tdw of ships comes out at twice the rate of 1162.
    f.pages.pag5.set("APA10", std::int64_t{1500});
    auto dues = f.dues();
    const auto& tractor = due(dues, kGroupTransport, "Tractoare inmatriculate 1");
    EXPECT_EQ(tractor.taxLei, 360);
    EXPECT_EQ(tractor.quantity, fx(4000));
    EXPECT_EQ(tractor.unit, "cmc");
    EXPECT_EQ(due(dues, kGroupTransport, "Tractoare inmatriculate 2").taxLei, 0);
    EXPECT_EQ(due(dues, kGroupTransport, "Tractoare inmatriculate 2").quantity, 0);
    const auto& ships = due(dues, kGroupTransport, "Vapoare");
    EXPECT_EQ(ships.taxLei, 2 * 1162);
    EXPECT_EQ(ships.quantity, fx(1500));
    EXPECT_EQ(ships.unit, "tdw");

    // Car bands of the page, with their blanks, come from AUTO11..AUTO16 for 18..23.
    f.rates.vehicle[19] = fx(40);
    // By the mapping above, AUTO12 reads rate index 19, so two cars at 40 give 80.
    f.pages.pag5.set("AUTO12", std::int64_t{2});
    EXPECT_EQ(due(f.dues(), kGroupTransport, "Autoturisme cap.cil.   801 - 1000 cmc").taxLei, 80);
    f.rates.vehicle[15] = fx(29);
    f.pages.pag5.set("REM2", std::int64_t{1});
    EXPECT_EQ(
        due(f.dues(), kGroupTransport, "Remorci, rulote peste 1 tona - pana la 3 tone").taxLei, 29);

    // Exempt: the rows stay, with no tax and no reduction.
    f.household.vehiclesExempt = true;
    // Once exempt, every transport row is still produced with tax and reduction at 0, and the
    // number of rows equals kVehicleDueRows.
    dues = f.dues();
    int rows = 0;
    for (const auto& d : dues) {
        if (d.group != kGroupTransport) continue;
        ++rows;
        EXPECT_EQ(d.taxLei, 0) << d.name;
        EXPECT_EQ(d.reductionPercent, 0) << d.name;
    }
    EXPECT_EQ(rows, kVehicleDueRows);
}

TEST(VehicleTax, ColumnBNamesSayWithoutPneumaticSuspension) {
    // True selects column B, whose names carry "fara susp.pneum."; false gives the column A name.
    EXPECT_EQ(lorryName(1, false), "Vehicule 2 axe,12-13t,susp.pneum.");
    EXPECT_EQ(lorryName(1, true), "Vehicule 2 axe,12-13t,fara susp.pneum.");
    EXPECT_EQ(roadTrainName(24, true), "Vehicule 3+3 axe,peste 40t,fara susp.pneum.");
    Fixture f;
    // Rate 517 is for lorry class 3, column B, read through G4B. Two vehicles give 1 034 on the
    // column B row, while the column A row of the same class stays at 0.
    f.rates.lorry[3][1] = fx(517);
    f.pages.pag5.set("G4B", std::int64_t{2});
    // A rate of 100 for the first road-train class in column A, read through GC1A, gives 100 for
    // one vehicle.
    f.rates.roadTrain[0][0] = fx(100);
    f.pages.pag5.set("GC1A", std::int64_t{1});
    const auto dues = f.dues();
    EXPECT_EQ(due(dues, kGroupTransport, "Vehicule 2 axe,peste 15t,fara susp.pneum.").taxLei, 1034);
    EXPECT_EQ(due(dues, kGroupTransport, "Vehicule 2 axe,peste 15t,susp.pneum.").taxLei, 0);
    EXPECT_EQ(due(dues, kGroupTransport, "Vehicule 2+1 axe,12-14t,susp.pneum.").taxLei, 100);
}

}  // namespace
}  // namespace rarove::reg
