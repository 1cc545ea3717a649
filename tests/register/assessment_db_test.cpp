// The assessment on a data folder: the rows it writes in Datorii.dbf and SoldCalc.dbf, what
// survives a re-assessment, refusals, and a whole demo commune assessed twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/accounts.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/validators.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/assessment.h"
#include "register/demo_commune.h"
#include "support/temp_dir.h"

namespace rarove::reg {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string cell(const db::Value& v) {
    if (const auto* d = std::get_if<double>(&v)) return fixedText(fixedFromDouble(*d));
    return db::toText(v);
}

// The rows of a query, each as its cells joined by "|".
std::vector<std::string> rows(db::Database& db, const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& row : db.query(sql).rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i)
            line += (i ? "|" : "") + cell(row[i]);
        out.push_back(line);
    }
    return out;
}

std::map<std::string, std::string> folderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".dbf") continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

class AssessmentDb : public ::testing::Test {
protected:
    TempDir dir;
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::CounterFile> counters;

    void SetUp() override {
        auto state = app::AppState::forProgramFolder(dir / "prog");
        auto started = app::runStartup(state, settings, registry, {});
        ASSERT_TRUE(started.database) << started.error;
        db = std::move(started.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        settings.set("ICZAR1", "100");
        settings.set("ICCA", "0.05");
        settings.set("AUTO1", "56");
        settings.set("PAS1", "20");
        settings.set("Alte2", "4");
    }

    void household(std::int64_t id, const std::string& village, const std::string& rol,
                   const std::string& name, const std::string& notax = "NU") {
        db->execute(
            "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, TIP, NOTAX, SCCLAD, SCCC, SCTI, "
            "SCAUTO, SCTE) VALUES (?, ?, ?, ?, 'FIZICA', ?, 'NU', 'NU', 'NU', 'NU', 0)",
            {id, village, rol, name, notax});
    }

    // Household 1 of LUNCA, roll 12: 1.5 ha of arable land, a 200 m2 house of 1970, a
    // 500 m2 yard, a car, two cows, lighting, and the arrears of earlier years.
    void fixtureHousehold() {
        household(1, "LUNCA", "12", "POPA ION");
        db->execute("INSERT INTO Pag1 (IDGOS, L1A) VALUES (1, 1.5)");
        db->execute(
            "INSERT INTO Pag2 (IDGOS, C1S, C1A, C1C, C1Z, C1R, NR1) "
            "VALUES (1, 200, 1970, 0, 'A', 'I', 1)");
        db->execute("INSERT INTO Pag4 (IDGOS, CCA) VALUES (1, 500)");
        db->execute("INSERT INTO Pag5 (IDGOS, AUTO1) VALUES (1, 1)");
        db->execute("INSERT INTO Pag6 (IDGOS, LIN1) VALUES (1, 2)");
        db->execute("INSERT INTO Pag7 (IDGOS, LIN2) VALUES (1, 1)");
        db->execute(
            "INSERT INTO Pag8 (IDGOS, LIN2, PEN2, SOLD1, LIN8) VALUES (1, 100, 10, 20, 15)");
    }

    static constexpr const char* kDues =
        "SELECT IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, DOCJUS, NR, SUMA, REST, REDUC, "
        "UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, RESTINI FROM Datorii ORDER BY IDDAT";
    static constexpr const char* kBalances =
        "SELECT IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, SCUTIRE, DATOR, DEPOZ, "
        "MAJOR, DATORI, DEPOZI, MAJORI, TIP FROM SoldCalc ORDER BY IDRES";
};

TEST_F(AssessmentDb, WritesEveryDueAndTheBalancesOfAHousehold) {
    fixtureHousehold();
    Assessment assessment(*db, *counters, settings);
    HouseholdWrites w;
    ASSERT_TRUE(assessment.assessHousehold(1, &w));
    EXPECT_EQ(w.dueRowsCreated, 147);
    EXPECT_EQ(w.balanceRowsCreated, 4);
    EXPECT_EQ(w.pagesCreated, 0);

    // Rows with an amount or a quantity, worked out by hand:
    //  land 1.5 ha x 40 = 60, 7 % = 4.2; house 18.225, 7 % = 1.28; yard 500 x 0.05 = 25,
    //  7 % = 1.75; car 56, 7 % = 3.92; pasture 2 x 20; lighting 1 x 4 with arrears 15.
    //  The seven fee rows end with the unit " -" and quantity 1 when arrears were typed.
    const std::string head = "|1|2010-01-01|LUNCA|12|";
    const std::map<int, std::string> expected = {
        {1, "1" + head + "Impozit pe teren extravilan|Teren arabil|||60|0|4|ha|1.5000|7|0|A|60|0"},
        {12, "12" + head + "Impozit pe cladiri|Cladiri|||18|0|1|mp|200.0000|7|0|A|18|0"},
        {14, "14" + head +
                 "Impozit pe teren intravilan|Curti-constructii|||25|0|2|mp|500.0000|7|0|A|25|0"},
        {23, "23" + head +
                 "Impozit pe mijloace de transport|Autoturisme cap.cil. 1201 - 1400 cmc|||56|0|4|"
                 "buc|1.0000|7|0|A|56|0"},
        {141, "141" + head + "Taxa pe pasune|Taxa pe pasune|||40|0|0| -|0.0000|0|0|A|40|0"},
        {143, "143" + head + "Iluminat|Iluminat|||4|15|0| -|1.0000|0|0|A|4|15"},
    };
    const auto all = rows(*db, kDues);
    ASSERT_EQ(all.size(), 147u);
    const std::map<std::string, std::string> zeroReduction = {
        {"Impozit pe teren extravilan", "7"},
        {"Impozit pe cladiri", "7"},
        {"Impozit pe teren intravilan", "7"},
        {"Impozit pe mijloace de transport", "7"}};
    std::set<std::string> names;
    for (size_t i = 0; i < all.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        auto it = expected.find(id);
        if (it != expected.end()) {
            EXPECT_EQ(all[i], it->second);
            continue;
        }
        // Every other row: nothing due, the category's reduction percent.
        std::vector<std::string> f;
        std::string rest = all[i];
        for (size_t p; (p = rest.find('|')) != std::string::npos; rest.erase(0, p + 1))
            f.push_back(rest.substr(0, p));
        f.push_back(rest);
        ASSERT_EQ(f.size(), 19u);
        EXPECT_EQ(f[0], std::to_string(id));
        EXPECT_EQ(f[1] + f[2] + f[3] + f[4], "12010-01-01LUNCA12") << all[i];
        EXPECT_EQ(f[9] + f[10] + f[11] + f[13] + f[15] + f[16] + f[17] + f[18], "0000.00000A00")
            << all[i];
        const auto z = zeroReduction.find(f[5]);
        EXPECT_EQ(f[14], z == zeroReduction.end() ? "0" : z->second) << all[i];
        if (z == zeroReduction.end()) {
            EXPECT_EQ(f[12], " -") << all[i];
        }
        EXPECT_TRUE(names.insert(f[5] + "/" + f[6]).second) << "twice: " << all[i];
    }

    EXPECT_EQ(rows(*db, kBalances),
              (std::vector<std::string>{
                  "1|1|LUNCA|12|Impozit pe teren extravilan|60|60|4|0|0|20|0|0|20|0|M",
                  "2|1|LUNCA|12|Impozit pe cladiri|18|18|1|0|100|0|10|100|0|10|M",
                  "3|1|LUNCA|12|Impozit pe teren intravilan|25|25|2|0|0|0|0|0|0|0|M",
                  "4|1|LUNCA|12|Impozit pe mijloace de transport|56|56|4|0|0|0|0|0|0|0|M"}));
}

TEST_F(AssessmentDb, ReassessmentKeepsHandAddedAmountsAndSettledParts) {
    fixtureHousehold();
    Assessment assessment(*db, *counters, settings);
    ASSERT_TRUE(assessment.assessHousehold(1));

    // A clerk adds 20 to the house tax; 30 lei of the old arrears and 5 of the year's tax
    // are paid, 5 of the lighting arrears too.
    db->execute("UPDATE Datorii SET SUMA = 38 WHERE IDDAT = 12");
    db->execute("UPDATE SoldCalc SET DATOR = 70, REST = 13 WHERE IDRES = 2");
    db->execute("UPDATE Datorii SET REST = 10 WHERE IDDAT = 143");
    // Then the house is measured again (100 m2) and the arrears retyped.
    db->execute("UPDATE Pag2 SET C1S = 100 WHERE IDGOS = 1");
    db->execute("UPDATE Pag8 SET LIN2 = 80, LIN8 = 12 WHERE IDGOS = 1");

    HouseholdWrites w;
    ASSERT_TRUE(assessment.assessHousehold(1, &w));
    EXPECT_EQ(w.dueRowsCreated, 0);
    EXPECT_EQ(w.dueRowsUpdated, 2);  // the house and the lighting rows
    EXPECT_EQ(w.balanceRowsUpdated, 1);
    const std::string head = "|1|2010-01-01|LUNCA|12|";
    EXPECT_EQ(rows(*db,
                   "SELECT IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, DOCJUS, NR, "
                   "SUMA, REST, REDUC, UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, RESTINI FROM "
                   "Datorii WHERE IDDAT = 12 OR IDDAT = 143 ORDER BY IDDAT"),
              (std::vector<std::string>{
                  // 100 m2 x 100 x 0.9 = 9 000, tax 9, with the clerk's 20 on top
                  "12" + head + "Impozit pe cladiri|Cladiri|||29|0|1|mp|100.0000|7|0|A|9|0",
                  // arrears 12 retyped over 15 typed, 5 paid: 10 + 12 - 15
                  "143" + head + "Iluminat|Iluminat|||4|7|0| -|1.0000|0|0|A|4|12"}));
    // Arrears retyped 80 over 100 typed, 30 paid: 50; the year's 29 less the 5 paid.
    EXPECT_EQ(rows(*db, std::string(kBalances)).at(1),
              "2|1|LUNCA|12|Impozit pe cladiri|29|24|1|0|50|0|10|80|0|10|M");

    // Nothing changed since: nothing is written, the files stay as they are.
    const auto before = folderBytes(db->dataFolder());
    HouseholdWrites none;
    ASSERT_TRUE(assessment.assessHousehold(1, &none));
    EXPECT_EQ(none.dueRowsUpdated + none.dueRowsCreated + none.balanceRowsUpdated +
                  none.balanceRowsCreated + none.pagesCreated,
              0);
    EXPECT_EQ(folderBytes(db->dataFolder()), before);
}

TEST_F(AssessmentDb, OpeningBalancesMoveNegativesAndRespectCarriedRows) {
    household(2, "LUNCA", "13", "IONESCU ANA", "DA");
    db->execute("INSERT INTO Pag8 (IDGOS, LIN1, PEN2, LIN4) VALUES (2, 40, 10, 99)");
    // The roll-over carried the transport balance: the opening values leave it alone.
    db->execute(
        "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, SCUTIRE, "
        "DATOR, DEPOZ, MAJOR, DATORI, DEPOZI, MAJORI, TIP) VALUES (50, 2, 'LUNCA', '13', "
        "'Impozit pe mijloace de transport', 0, 0, 0, 0, 33, 0, 0, 0, 0, 0, 'A')");
    Rates rates = Rates::fromSettings(settings);
    rates.withoutIncreases = true;  // FARAMAJORARI: NOTAX households get no increases
    Assessment assessment(*db, *counters, rates);
    HouseholdWrites w;
    ASSERT_TRUE(assessment.assessHousehold(2, &w));
    EXPECT_EQ(w.pagesCreated, 6);
    // The missing building page is created as the register creates it.
    EXPECT_EQ(rows(*db, "SELECT C1C, C1Z, C1R, NR1, NR3, AM1, INV4, CAC2 FROM Pag2"),
              std::vector<std::string>{"1|A|IV|1|3|NU|NU|1"});

    // 60 paid on the land arrears of 40 since (DATOR -20): the excess becomes credit.
    db->execute("UPDATE SoldCalc SET DATOR = -20 WHERE GRUPA = 'Impozit pe teren extravilan'");
    ASSERT_TRUE(assessment.assessHousehold(2));
    EXPECT_EQ(rows(*db,
                   "SELECT GRUPA, DATOR, DEPOZ, MAJOR, DATORI, MAJORI, TIP FROM SoldCalc "
                   "ORDER BY GRUPA"),
              (std::vector<std::string>{"Impozit pe cladiri|0|0|0|0|0|M",
                                        "Impozit pe mijloace de transport|33|0|0|0|0|A",
                                        "Impozit pe teren extravilan|0|20|0|40|0|M",
                                        "Impozit pe teren intravilan|0|0|0|0|0|M"}));
}

TEST_F(AssessmentDb, VillageRunRefusesHouseholdsWithoutRoll) {
    household(1, "LUNCA", "12", "POPA ION");
    household(2, "LUNCA", "", "IONESCU ANA");
    household(3, "LUNCA", "13", "STAN VASILE");
    household(4, "PODENI", "1", "LUPU DAN");
    Assessment assessment(*db, *counters, settings);
    std::vector<std::pair<int, int>> progress;
    const auto run = assessment.assessVillage(
        std::string("LUNCA"), [&](int done, int total) { progress.emplace_back(done, total); });
    EXPECT_EQ(run.assessed, 2);
    EXPECT_EQ(run.refused, 1);
    EXPECT_EQ(run.refusals,
              std::vector<std::string>{"IONESCU ANA nu are trecut ROL-ul si a fost respins."});
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(summaryMessage(run.assessed, run.refused),
              "Au fost adaugate la plata 2 ROL-uri si respinse 1 ROL-uri.");
    EXPECT_EQ(rows(*db, "SELECT IDGOS, COUNT(*) FROM Datorii GROUP BY IDGOS ORDER BY IDGOS"),
              (std::vector<std::string>{"1|147", "3|147"}));
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM Pag1 WHERE IDGOS = 2"),
              std::vector<std::string>{"0"});
    EXPECT_FALSE(assessment.assessHousehold(2));
    EXPECT_THROW(assessment.assessHousehold(99), db::Error);
}

// A household whose unit fails after taking a block of identifiers leaves the counters as
// they were; the block is not used by the next households either, so the counter file stays
// ahead of every identifier written.
TEST_F(AssessmentDb, FailedHouseholdDropsItsIdentifierBlock) {
    household(1, "LUNCA", "12", "POPA ION");
    settings.set("EC1ZA", "9999");
    db->execute("INSERT INTO Pag1 (IDGOS, L1A) VALUES (1, 500)");  // a tax of 4 999 500 lei
    household(3, "LUNCA", "13", "STAN VASILE");
    const auto before = counters->get("Server", "IDDAT");
    Assessment assessment(*db, *counters, settings);
    assessment.setIdentifierBlock(1000);
    EXPECT_THROW(assessment.assessHousehold(1), db::Error);
    EXPECT_EQ(counters->get("Server", "IDDAT"), before);
    ASSERT_TRUE(assessment.assessHousehold(3));
    const auto largest = rows(*db, "SELECT MAX(IDDAT) FROM Datorii");
    ASSERT_EQ(largest.size(), 1u);
    EXPECT_GT(std::stoll(counters->get("Server", "IDDAT").value()), std::stoll(largest[0]));
}

// CANT is DECIMAL(9,4): a yard of 123 456.5 m2 is stored whole (with the two decimals that
// fit) rather than left blank, and a second assessment finds the row as it would write it.
TEST_F(AssessmentDb, ALargeQuantityIsStoredWithTheDecimalsThatFit) {
    household(1, "LUNCA", "12", "POPA ION");
    db->execute("INSERT INTO Pag4 (IDGOS, CCA) VALUES (1, 123456.5)");
    Assessment assessment(*db, *counters, settings);
    ASSERT_TRUE(assessment.assessHousehold(1));
    EXPECT_EQ(rows(*db, "SELECT CANT FROM Datorii WHERE DENUM = 'Curti-constructii'"),
              std::vector<std::string>{"123456.5000"});
    const auto before = folderBytes(db->dataFolder());
    HouseholdWrites none;
    ASSERT_TRUE(assessment.assessHousehold(1, &none));
    EXPECT_EQ(none.dueRowsUpdated + none.dueRowsCreated, 0);
    EXPECT_EQ(folderBytes(db->dataFolder()), before);
}

TEST(DemoCommune, ReassessingAnUnchangedCommuneWritesNothing) {
    TempDir dir;
    app::MemoryRegistry registry;
    DemoOptions options;
    options.households = 30;
    options.villages = 3;
    options.seed = 5;
    options.batch = 7;
    std::unique_ptr<db::Database> db;
    const auto result = createDemoCommune(dir / "a", registry, options, {}, &db);
    EXPECT_EQ(result.households, 30);
    EXPECT_EQ(result.assessment.assessed, 30);
    EXPECT_EQ(result.assessment.refused, 0);
    EXPECT_GT(result.legalPersons + result.vehicleDetails, 0);
    EXPECT_EQ(rows(*db, "SELECT COUNT(*), COUNT(DISTINCT IDDAT) FROM Datorii"),
              std::vector<std::string>{"4410|4410"});
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM SoldCalc"), std::vector<std::string>{"120"});
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM DefZone"), std::vector<std::string>{"3"});
    // Full headers on what the demo prints, and users to log in with.
    {
        app::Settings identity;
        identity.loadTable(*db);
        EXPECT_EQ(identity.text("PrimariaLab"), "COMUNEI VALEA MARE");
        for (const char* name : {"JudetulLab", "PrimarLab", "ContabilLab", "LocalitateaLab"})
            EXPECT_FALSE(identity.text(name).empty()) << name;
        EXPECT_TRUE(app::isValidFiscalCode(identity.text("CUILab")));
        const auto accounts = app::readAccounts(db->dataFolder());
        ASSERT_EQ(accounts.size(), 2u);
        EXPECT_TRUE(app::login(db->dataFolder(), "CASIER", "1234").ok);
        EXPECT_EQ(db::CounterFile(db->dataFolder()).get("CASIER", "SERIA"), "DM");
    }
    // Some tax is due and some reduction granted: the rates reached the assessment.
    EXPECT_EQ(rows(*db, "SELECT SUM(SUMA) > 0, SUM(REDUC) > 0 FROM SoldCalc"),
              std::vector<std::string>{"1|1"});

    const auto before = folderBytes(db->dataFolder());
    app::Settings settings;
    db::CounterFile counters(db->dataFolder());
    settings.load(*db, counters, registry);
    Assessment assessment(*db, counters, settings);
    const auto again = assessment.assessVillage(std::nullopt);
    EXPECT_EQ(again.assessed, 30);
    EXPECT_EQ(again.writes.dueRowsUpdated + again.writes.dueRowsCreated +
                  again.writes.balanceRowsUpdated + again.writes.balanceRowsCreated,
              0);
    EXPECT_EQ(folderBytes(db->dataFolder()), before);

    // The same seed gives the same commune.
    std::unique_ptr<db::Database> other;
    createDemoCommune(dir / "b", registry, options, {}, &other);
    const auto twin = folderBytes(other->dataFolder());
    for (const char* table :
         {"Gospodar.dbf", "Pag2.dbf", "Pag5.dbf", "AutoDet.dbf", "Datorii.dbf", "SoldCalc.dbf"})
        EXPECT_TRUE(twin.at(table) == before.at(table)) << table;
}

}  // namespace
}  // namespace rarove::reg
