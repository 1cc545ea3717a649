// Debits entered during the year: the dates, the vehicle list, the whole Debit.dbf rows each
// page kind writes (and writes again when filled back into the dialog), the refusals of
// "&Memoreaza", and change and delete with a collected part.
#include "register/debits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "register/register_fixture.h"

namespace rarove::reg::test {
namespace {

using namespace std::chrono;

// The tax year passed to every add, change and reset; a building year after it is refused.
constexpr year kYear{2010};

// Takes day, month and year in the order the dates are written here and builds the year/month/day
// DebitDate.
DebitDate d(int dd, unsigned mm, int yyyy) {
    return DebitDate{year{yyyy}, month{mm}, day{static_cast<unsigned>(dd)}};
}

TEST(DebitDates, PenaltiesRunFromTheFirstFifteenthAfterTheDate) {
    // Before the 15th, penalties start on the 15th of the same month. From the 15th on, they start
    // on the 15th of the next month, which in December moves into the next year. So 14.03 gives
    // 15.03, 15.03 gives 15.04, and 20.12 gives 15.01.2011.
    const std::pair<DebitDate, DebitDate> cases[] = {
        {d(14, 3, 2010), d(15, 3, 2010)},  {d(15, 3, 2010), d(15, 4, 2010)},
        {d(20, 12, 2010), d(15, 1, 2011)}, {d(1, 1, 2010), d(15, 1, 2010)},
        {d(31, 1, 2010), d(15, 2, 2010)},  {d(15, 12, 2010), d(15, 1, 2011)},
    };
    for (const auto& [date, expected] : cases)
        EXPECT_EQ(penaltyStartDate(date), expected)
            << static_cast<unsigned>(date.day()) << "." << static_cast<unsigned>(date.month());
}

TEST(DebitLists, LandCategoriesAsTheDuesNameThem) {
    // The names match the DENUM of the dues rows, with the yard at index 0. There are 9 categories
    // inside the built-up area and 11 outside it.
    const auto inside = intravilanCategories();
    ASSERT_EQ(inside.size(), 9u);
    EXPECT_EQ(inside[0], "Curti-constructii");
    EXPECT_EQ(inside[1], "Teren arabil");
    EXPECT_EQ(inside[8], "Teren cu ape");
    const auto outside = extravilanCategories();
    ASSERT_EQ(outside.size(), 11u);
    EXPECT_EQ(outside[6], "Fond forestier sau alt teren");
    EXPECT_EQ(outside[10], "Teren cu amenajari piscicole");
}

// Fixture with one natural household and one legal person in DEAL. The debit fields are reset to
// the date 14.03.2010, zone A and rank IV, which most cases start from.
class DebitTest : public RegisterTest {
protected:
    std::int64_t natural = 0, legal = 0;
    DebitFields fields;

    void SetUp() override {
        RegisterTest::SetUp();
        // Stops when the base fixture has failed, since adding households needs its register.
        if (HasFatalFailure()) return;
        natural = addHousehold("DEAL", "7", "POP ION");
        HouseholdInput in;
        in.village = "DEAL";
        in.rol = "8";
        in.name = "SC AGRO SRL";
        in.type = "JURIDICA";
        legal = reg->add(in);
        resetDebitFields(fields, d(14, 3, 2010), kYear, "A", "IV");
    }

    // Reads the household again from the register on each call, so a case sees it as stored.
    Household household(std::int64_t id) { return *reg->find(id); }

    // Stores through addDebit and returns the row read back, so expectations compare what
    // Debit.dbf holds rather than the fields passed in.
    DebitRow add(std::int64_t id, const DebitFields& f) {
        const auto iddeb = addDebit(db(), *counters, household(id), f, kYear);
        return *findDebit(db(), iddeb);
    }

    // A row as written by hand: the fields after IDDEB, IDGOS.
    static DebitRow expected(const DebitRow& written, std::string grupa, std::string categ,
                             DebitDate from, DebitDate penalties, std::string denum,
                             std::string fisier,
                             std::vector<std::pair<std::string, std::string>> pairs,
                             std::int64_t amount) {
        DebitRow r;
        // IDDEB, IDGOS, DOCJUS and NR are copied from the written row, so the equality does not
        // check them; the other fields come from the arguments.
        r.IDDEB = written.IDDEB;
        r.IDGOS = written.IDGOS;
        r.GRUPA = std::move(grupa);
        r.DOCJUS = written.DOCJUS;
        r.NR = written.NR;
        r.CATEG = std::move(categ);
        r.DINDATA = from;
        r.PENDATA = penalties;
        r.DENUM = std::move(denum);
        r.FISIER = std::move(fisier);
        // The pairs fill CAMP and VAL from index 0 in order; slots beyond them keep their
        // defaults.
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            r.CAMP[i] = pairs[i].first;
            r.VAL[i] = pairs[i].second;
        }
        // A new debit has nothing collected, so the remaining amount equals the initial one.
        r.SUMAINI = r.SUMAC = amount;
        return r;
    }

    // Filled back into the reset dialog and stored again, the row comes out unchanged.
    void expectRoundTrip(const DebitRow& row, std::int64_t id) {
        DebitFields base = fields;
        // The base gets another date, zone and rank. Any field that debitFieldsFromRow fails to
        // restore from the row would then change the stored row and break the equality below.
        resetDebitFields(base, d(1, 6, 2010), kYear, "C", "V");
        // The person kind is passed because the page kind depends on it, as debitPage(0, false)
        // giving LegalBuildings shows.
        const bool naturalPerson = !household(id).legalPerson();
        const DebitFields filled = debitFieldsFromRow(row, naturalPerson, base);
        changeDebit(db(), row, household(id), filled, kYear);
        EXPECT_EQ(*findDebit(db(), row.IDDEB), row);
    }
};

TEST_F(DebitTest, WholeRowsOfEveryPageKind) {
    // A sold annex of 24.50 m2, material "1 SAU 2".
    DebitFields f = fields;
    f.tax = 0;
    // For a sale, the row stores the value negated, -300, and the filled-back value drops the sign
    // again.
    f.category = 1;  // Vanzare
    f.annex = true;
    // "24.50" is stored in VAL as "24.5", and material 0 is stored as CAC "0".
    f.area = "24.50";
    f.year = "1998";
    f.material = 0;
    f.zone = "B";
    f.rank = "II";
    f.value = "300";
    f.number = "12";
    // The explanation is trimmed and its inner runs of blanks collapsed, giving DOCJUS "Contract
    // vanzare".
    f.explanation = "  Contract   vanzare ";
    DebitRow row = add(natural, f);
    DebitRow want = expected(
        row, "Impozit pe cladiri", "Vanzare", d(14, 3, 2010), d(15, 3, 2010), "Cladiri-Anexe",
        "PAG2", {{"CAS", "24.5"}, {"CAA", "1998"}, {"CAC", "0"}, {"CAZ", "B"}, {"CAR", "II"}},
        -300);
    EXPECT_EQ(row.DOCJUS, "Contract vanzare");
    EXPECT_EQ(row.NR, 12);
    EXPECT_EQ(row, want);
    expectRoundTrip(row, natural);
    // Filled back: the value without its sign.
    EXPECT_EQ(debitFieldsFromRow(row, true, fields).value, "300");

    // A legal person's annex bought.
    f = fields;
    f.tax = 0;
    f.category = 0;
    f.legalAnnex = true;
    // A legal person's annex is described by its inventory value in VA1, and the depreciated flag
    // is written as AMA1 DA and INVA1 NU. A date on the 15th moves the penalties to 15.04.
    f.inventory = "150000";
    f.depreciated = true;
    f.value = "450";
    f.date = d(15, 3, 2010);
    row = add(legal, f);
    EXPECT_EQ(row, expected(row, "Impozit pe cladiri", "Cumparare", d(15, 3, 2010), d(15, 4, 2010),
                            "Cladiri-Anexe", "PAG2",
                            {{"VA1", "150000"}, {"AMA1", "DA"}, {"INVA1", "NU"}}, 450));
    expectRoundTrip(row, legal);

    // Land outside the built-up area, last category, zone D.
    f = fields;
    f.tax = 2;
    // Category 10 is the last of the 11 outside categories. With zone D it writes L11D, and
    // "0.2500" is stored as "0.25".
    f.extravilanCategory = 10;
    f.extravilanZone = "D";
    f.extravilanArea = "0.2500";
    f.value = "15";
    f.date = d(20, 12, 2010);
    row = add(natural, f);
    EXPECT_EQ(row, expected(row, "Impozit pe teren extravilan", "Cumparare", d(20, 12, 2010),
                            d(15, 1, 2011), "Teren cu amenajari piscicole", "PAG1",
                            {{"L11D", "0.25"}}, 15));
    expectRoundTrip(row, natural);

    // Land inside it: arable land, zone B, 0.5 ha; and a yard.
    f = fields;
    f.tax = 1;
    // Arable land inside the built-up area, zone B, writes AL1B. The yard below, category 0 in
    // zone E, writes CCE.
    f.intravilanCategory = 1;
    f.intravilanZone = "B";
    f.intravilanArea = "0.5";
    f.value = "40";
    row = add(natural, f);
    EXPECT_EQ(row, expected(row, "Impozit pe teren intravilan", "Cumparare", d(14, 3, 2010),
                            d(15, 3, 2010), "Teren arabil", "PAG4", {{"AL1B", "0.5"}}, 40));
    expectRoundTrip(row, natural);
    f.intravilanCategory = 0;
    f.intravilanZone = "E";
    f.intravilanArea = "1200";
    row = add(natural, f);
    EXPECT_EQ(row, expected(row, "Impozit pe teren intravilan", "Cumparare", d(14, 3, 2010),
                            d(15, 3, 2010), "Curti-constructii", "PAG4", {{"CCE", "1200"}}, 40));
    expectRoundTrip(row, natural);
}

TEST_F(DebitTest, VehicleRowsByCategory) {
    struct Case {
        int category;
        const char* capacity;
        const char* count;
        const char* denum;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    // Each case gives the list index, the capacity and count typed, and the name and Pag5 fields
    // expected. Cars and lorries write only a count, ships and other vehicles only a capacity, and
    // tractors and buses both.
    const Case cases[] = {
        {2, "0", "1", "Autoturisme cap.cil.   201 -   400 cmc", {{"AUTO15", "1"}}},
        {36, "0", "2", "Vehicule 2 axe,12-13t,fara susp.pneum.", {{"G1B", "2"}}},
        {113, "0", "1", "Vehicule 4 axe,peste 31t,susp.pneum.", {{"G15A", "1"}}},
        {35, "1200", "0", "Vapoare", {{"APA10", "1200"}}},
        {34, "2000", "2", "Tractoare inmatriculate 1", {{"TRAC1", "2000"}, {"TBUC1", "2"}}},
        {0, "1800", "0", "Alte autovehicule", {{"ALTE", "1800"}}},
        {1, "2500", "3", "Autobuze,autocare,microbuze 1", {{"ATB1", "2500"}, {"ATBNR1", "3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.denum);
        DebitFields f = fields;
        f.tax = 3;
        f.vehicleCategory = c.category;
        f.capacity = c.capacity;
        f.count = c.count;
        f.value = "100";
        const DebitRow row = add(natural, f);
        EXPECT_EQ(row, expected(row, "Impozit pe mijloace de transport", "Cumparare",
                                d(14, 3, 2010), d(15, 3, 2010), c.denum, "PAG5", c.pairs, 100));
        expectRoundTrip(row, natural);
    }
}

TEST_F(DebitTest, VehicleListIsSortedOnDistinctPageFields) {
    const auto& list = vehicleCategories();
    // The 114 entries must be in strictly increasing byte order of caption. Each non-empty
    // capacity or count field must exist in Pag5.dbf and be used by only one entry.
    ASSERT_EQ(list.size(), 114u);
    std::set<std::string> pag5;
    for (const auto& field : db().tableFields(db::Folder::Data, "Pag5.dbf"))
        pag5.insert(field.name);
    std::set<std::string> used;
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].caption);
        if (i > 0) {
            EXPECT_LT(list[i - 1].caption, list[i].caption);  // byte order
        }
        for (const auto& field : {list[i].capacityField, list[i].countField}) {
            if (field.empty()) continue;
            EXPECT_TRUE(pag5.count(field)) << field;
            EXPECT_TRUE(used.insert(field).second) << field << " used twice";
        }
        // Only indices 0, 1, 34 and 35 show a capacity box. Every index except 0 and 35 shows a
        // count, and only 35 is measured in tonnage.
        const bool capacity = i == 0 || i == 1 || i == 34 || i == 35;
        EXPECT_EQ(list[i].capacityShown, capacity);
        EXPECT_EQ(list[i].countShown, i != 0 && i != 35);
        EXPECT_EQ(list[i].tonnage, i == 35);
    }
    // List position does not follow the field number: entry 17 uses AUTO10 while entry 16 uses
    // AUTO16.
    EXPECT_EQ(list[17].caption, "Autoturisme cap.cil. peste 3000 cmc");
    EXPECT_EQ(list[17].countField, "AUTO10");
    EXPECT_EQ(list[16].countField, "AUTO16");
}

TEST_F(DebitTest, ReductionAndIncreaseZeroThePageQuantities) {
    DebitFields f = fields;
    f.tax = 0;
    // An increase writes the page pairs with "0" values instead of the typed area and year, and
    // keeps the amount positive.
    f.category = 3;  // Majorare
    f.area = "80";
    f.year = "1975";
    f.value = "25";
    DebitRow row = add(natural, f);
    EXPECT_EQ(row.CAMP[0], "C1S");
    EXPECT_EQ(row.VAL[0], "0");
    EXPECT_EQ(row.CAMP[1], "C1A");
    EXPECT_EQ(row.VAL[1], "0");
    EXPECT_EQ(row.SUMAINI, 25);
    expectRoundTrip(row, natural);

    f = fields;
    f.tax = 3;
    f.category = 2;  // Reducere: no capacity or count needed, the amount negated
    f.vehicleCategory = 34;
    f.value = "60";
    row = add(natural, f);
    // The tractor's capacity and count pairs are written as "0", and both SUMAINI and SUMAC hold
    // the negated -60.
    EXPECT_EQ(row.VAL[0], "0");
    EXPECT_EQ(row.VAL[1], "0");
    EXPECT_EQ(row.SUMAINI, -60);
    EXPECT_EQ(row.SUMAC, -60);
}

TEST_F(DebitTest, MemoreazaRefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(DebitFields&, bool&)> set;
        std::string_view message, control;
    };
    // Each case breaks one field of an otherwise valid debit and names the message and dialog
    // control the Refusal must carry. The bool lets a case switch to the legal household.
    const Case cases[] = {
        {"no built area", [](DebitFields& f, bool&) { f.area = "0"; }, kMissingBuiltArea,
         kAreaControl},
        {"year 999", [](DebitFields& f, bool&) { f.year = "999"; }, kWrongBuildingYear,
         kYearControl},
        {"year after the tax year", [](DebitFields& f, bool&) { f.year = "2011"; },
         kWrongBuildingYear, kYearControl},
        {"area too long for VAL", [](DebitFields& f, bool&) { f.area = "123456789.5"; },
         kValueTooLong, kAreaControl},
        {"legal: no inventory value",
         [](DebitFields& f, bool& natural) {
             natural = false;
             f.inventory = "0";
         },
         kMissingInventory, kInventoryControl},
        {"land inside: no area",
         [](DebitFields& f, bool&) {
             f.tax = 1;
             f.intravilanArea = "";
         },
         kMissingArea, kIntravilanAreaControl},
        {"land outside: negative area",
         [](DebitFields& f, bool&) {
             f.tax = 2;
             f.extravilanArea = "-2";
         },
         kMissingArea, kExtravilanAreaControl},
        {"tractor without capacity",
         [](DebitFields& f, bool&) {
             f.tax = 3;
             f.vehicleCategory = 34;
             f.count = "1";
         },
         kMissingCapacity, kCapacityControl},
        {"tractor without count",
         [](DebitFields& f, bool&) {
             f.tax = 3;
             f.vehicleCategory = 34;
             f.capacity = "1500";
         },
         kMissingCount, kCountControl},
        {"car without count",
         [](DebitFields& f, bool&) {
             f.tax = 3;
             f.vehicleCategory = 7;
             f.capacity = "0";
         },
         kMissingCount, kCountControl},
        {"negative value", [](DebitFields& f, bool&) { f.value = "-5"; }, kNegativeValue,
         kValueControl},
        {"Reducere of 0 with area 0",
         [](DebitFields& f, bool&) {
             f.category = 2;
             f.area = "0";
             f.value = "0";
         },
         kMissingValue, kValueControl},
        {"value of six digits", [](DebitFields& f, bool&) { f.value = "100000"; }, kValueTooLong,
         kValueControl},
    };
    // The debit counts and the IDDEB counter are read before the cases and compared after them, so
    // every refusal must come before any row or identifier is written.
    const auto before = listDebits(db(), natural).size() + listDebits(db(), legal).size();
    const auto counter = counters->peek("Server", "IDDEB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Valid starting values, so that only the field a case changes can cause the refusal.
        DebitFields f = fields;
        f.area = "100";
        f.inventory = "50000";
        f.intravilanArea = f.extravilanArea = "1";
        f.value = "50";
        bool naturalPerson = true;
        c.set(f, naturalPerson);
        try {
            addDebit(db(), *counters, household(naturalPerson ? natural : legal), f, kYear);
            ADD_FAILURE() << "accepted";
        } catch (const app::Refusal& r) {
            EXPECT_EQ(r.what(), std::string(c.message));
            EXPECT_EQ(r.control(), c.control);
        }
    }
    EXPECT_EQ(listDebits(db(), natural).size() + listDebits(db(), legal).size(), before);
    EXPECT_EQ(counters->peek("Server", "IDDEB"), counter);

    // Shown boxes only: "Vapoare" has no count, a car no capacity; a purchase of 0 is stored.
    DebitFields f = fields;
    // Only the boxes shown for a category are required. Ships need no count, and a purchase of
    // value 0 is accepted and stored.
    f.tax = 3;
    f.vehicleCategory = 35;
    f.capacity = "900";
    f.value = "0";
    EXPECT_EQ(add(natural, f).SUMAINI, 0);
    // A car has no capacity field, so its count is the first pair, VAL[0] = "1".
    f.vehicleCategory = 7;
    f.count = "1";
    f.capacity = "0";
    EXPECT_EQ(add(natural, f).VAL[0], "1");
    // The tax year itself is a valid year.
    f = fields;
    f.area = "50";
    // A building year equal to the tax year is accepted, while 2011 was refused above.
    f.year = "2010";
    EXPECT_EQ(add(natural, f).VAL[1], "2010");
}

TEST_F(DebitTest, ChangeAndDeleteKeepTheCollectedPart) {
    DebitFields f = fields;
    f.tax = 1;
    f.intravilanArea = "300";
    f.value = "200";
    DebitRow row = add(natural, f);
    // 50 collected.
    db().execute("UPDATE Debit SET SUMAC = 150 WHERE IDDEB = ?", {row.IDDEB});
    row = *findDebit(db(), row.IDDEB);
    EXPECT_EQ(row.collected(), 50);
    try {
        // A debit with a collected part cannot be deleted, and the refusal carries the dialog
        // title.
        deleteDebit(db(), row);
        ADD_FAILURE() << "deleted";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Stergere Debit");
        EXPECT_EQ(r.what(), std::string(kDeleteCollectedDebit));
    }
    ASSERT_TRUE(findDebit(db(), row.IDDEB));

    DebitFields changed = debitFieldsFromRow(row, true, fields);
    EXPECT_EQ(changed.value, "200");
    changed.value = "250";
    // The change keeps the 50 collected: the new 250 leaves SUMAC at 250 - 50 = 200.
    changeDebit(db(), row, household(natural), changed, kYear);
    row = *findDebit(db(), row.IDDEB);
    EXPECT_EQ(row.SUMAINI, 250);
    EXPECT_EQ(row.SUMAC, 200);

    // A sale changed keeps the sign; once nothing is collected it can be deleted.
    changed.category = 1;
    changed.value = "300";
    // As a sale, the amount is stored negated and SUMAC becomes -300 - 50 = -350. Setting SUMAC to
    // -300 brings the collected part to 0, after which the delete goes through.
    changeDebit(db(), row, household(natural), changed, kYear);
    row = *findDebit(db(), row.IDDEB);
    EXPECT_EQ(row.SUMAINI, -300);
    EXPECT_EQ(row.SUMAC, -350);
    db().execute("UPDATE Debit SET SUMAC = -300 WHERE IDDEB = ?", {row.IDDEB});
    row = *findDebit(db(), row.IDDEB);
    deleteDebit(db(), row);
    EXPECT_FALSE(findDebit(db(), row.IDDEB));
}

TEST_F(DebitTest, RowChangedAtAnotherWorkstationIsRefused) {
    DebitFields f = fields;
    f.tax = 2;
    f.extravilanArea = "2";
    f.value = "120";
    const DebitRow opened = add(natural, f);
    // Another workstation posts 20 lei on it.
    {
        // A second Database on the same data folder, with its own work folder, stands for another
        // workstation. The block closes it before the case goes on.
        db::Database other(state.dataFolder, dir / "other-work");
        other.execute("UPDATE Debit SET SUMAC = 100 WHERE IDDEB = ?", {opened.IDDEB});
    }
    DebitFields changed = debitFieldsFromRow(opened, true, fields);
    changed.value = "500";
    // Both the change and the delete are tried with the row as first opened, and each is refused
    // because the stored row differs from it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                changeDebit(db(), opened, household(natural), changed, kYear);
            else
                deleteDebit(db(), opened);
            ADD_FAILURE() << "written";
        } catch (const app::Refusal& r) {
            EXPECT_EQ(r.what(), std::string(kRowChangedMeanwhile));
        }
    }
    // Neither attempt wrote anything: the row keeps the original 120 and the other workstation's
    // 100.
    const DebitRow now = *findDebit(db(), opened.IDDEB);
    EXPECT_EQ(now.SUMAINI, 120);
    EXPECT_EQ(now.SUMAC, 100);
    // Gone meanwhile: refused as well.
    db().execute("DELETE FROM Debit WHERE IDDEB = ?", {opened.IDDEB});
    // A row deleted in the meantime is refused as well, and the change does not recreate it.
    EXPECT_THROW(changeDebit(db(), now, household(natural), changed, kYear), app::Refusal);
    EXPECT_FALSE(findDebit(db(), opened.IDDEB));
}

TEST_F(DebitTest, ResetKeepsTheChoicesAndClearsTheRest) {
    // A default DebitFields starts with tax and category 0 and number "0".
    DebitFields f;  // first use
    EXPECT_EQ(f.tax, 0);
    EXPECT_EQ(f.category, 0);
    EXPECT_EQ(f.number, "0");
    f.tax = 3;
    f.category = 1;
    f.number = "44";
    f.vehicleCategory = 12;
    f.material = 1;
    f.annex = true;
    f.area = "12";
    f.capacity = "1400";
    f.depreciated = true;
    f.explanation = "x";
    f.value = "9";
    // The reset keeps the tax, category, number, vehicle category, material and annex choices. It
    // puts every quantity and the value back to "0" and clears the depreciated flag and the
    // explanation. It sets the year to the tax year, both zones to the given zone, and the rank
    // and date as given.
    resetDebitFields(f, d(2, 2, 2010), kYear, "C", "III");
    EXPECT_EQ(f.tax, 3);
    EXPECT_EQ(f.category, 1);
    EXPECT_EQ(f.number, "44");
    EXPECT_EQ(f.vehicleCategory, 12);
    EXPECT_EQ(f.material, 1);
    EXPECT_TRUE(f.annex);
    EXPECT_EQ(f.area, "0");
    EXPECT_EQ(f.capacity, "0");
    EXPECT_FALSE(f.depreciated);
    EXPECT_EQ(f.explanation, "");
    EXPECT_EQ(f.value, "0");
    EXPECT_EQ(f.year, "2010");
    EXPECT_EQ(f.zone, "C");
    EXPECT_EQ(f.extravilanZone, "C");
    EXPECT_EQ(f.rank, "III");
    EXPECT_EQ(f.date, d(2, 2, 2010));
    // Categories 0 (Cumparare) and 3 (Majorare) are labelled BD; 1 (Vanzare) and 2 (Reducere) are
    // labelled BS.
    EXPECT_EQ(categoryLabel(0), "BD");
    EXPECT_EQ(categoryLabel(1), "BS");
    EXPECT_EQ(categoryLabel(2), "BS");
    EXPECT_EQ(categoryLabel(3), "BD");
    EXPECT_EQ(debitPage(0, false), DebitPage::LegalBuildings);
}

}  // namespace
}  // namespace rarove::reg::test
