// The schema upgrade on folders the tests take back to older levels: the layout of every
// table afterwards, the conversions worked out by hand, runs interrupted at every write
// and run again, and a current folder left byte for byte.
#include "app/schema_upgrade.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/file_io.h"
#include "db/schema.h"
#include "support/old_layouts.h"
#include "support/temp_dir.h"

namespace rarove::app {
namespace {

namespace fs = std::filesystem;
using S = std::string;

fs::path startedFolder(const fs::path& program, bool* emptyFlag = nullptr) {
    auto state = AppState::forProgramFolder(program);
    MemoryRegistry registry;
    Settings settings;
    auto result = runStartup(state, settings, registry);
    EXPECT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    if (emptyFlag) *emptyFlag = state.householdTableEmptyAtUpgrade;
    return state.dataFolder;
}

// The data of the conversions, in the oldest layout.
void fillOldest(db::Database& db) {
    db.transaction([&] {
        db.execute(
            "INSERT INTO Gospodar (IDGOS, SATUL, ROL, TIP, SCUTIT) VALUES "
            "(1, 'DEAL', '7', 'FIZICA', 'DA'), (2, 'DEAL', '8', 'FIZICA', 'NU'), "
            "(3, 'VALE', '7', 'FIZICA', '')");
        db.execute("INSERT INTO Pag1 (IDGOS, L1A) VALUES (1, 1.5)");
        db.execute("INSERT INTO Pag2 (IDGOS, C1S) VALUES (1, 80)");
        db.execute("INSERT INTO Pag4 (IDGOS, CCA) VALUES (1, 0.25)");
        const S tractor = "Tractoare inmatr.cap.cil.";
        const S bus = "Autobuze,autocare,microbuze,cap.cil.";
        db.execute(
            "INSERT INTO Datorii (IDDAT, SATUL, ROL, GRUPA, DENUM, UM, CANT, SUMA, REST) VALUES "
            "(10, 'DEAL', '7', 'Impozit pe mijloace de transport', ?, 'buc', 2, 300, 300), "
            "(10, 'DEAL', '7', 'Impozit pe mijloace de transport', ?, 'buc', 1, 100, 100), "
            "(11, 'DEAL', '7', 'Impozit pe mijloace de transport', ?, 'buc', 1, 0, 0), "
            "(12, 'VALE', '7', 'Impozit pe mijloace de transport', ?, 'buc', 1, 500, 500), "
            "(13, 'DEAL', '8', 'Paza', 'Paza', 'buc', 1, 0, 40), "
            "(14, 'DEAL', '8', 'Paza', 'Paza', 'buc', 1, 10, 5), "
            "(15, 'DEAL', '99', 'Paza', 'Paza', 'buc', 1, 10, 5)",
            {tractor + "1500cmc", tractor + "1200cmc", tractor + "0cmc", bus + "2000cmc"});
        db.execute(
            "INSERT INTO SoldCalc (IDRES, SATUL, ROL, GRUPA, PENAL, DOBANDA, DOBANDAI) "
            "VALUES (1, 'DEAL', '7', 'Impozit pe cladiri', 10, 5, 3)");
        db.execute(
            "INSERT INTO Chitante (IDCHIT, SATUL, ROL, PENREST, DOBREST, PENAL) VALUES "
            "(1, 'VALE', '7', 2, 1, 4)");
        db.execute(
            "INSERT INTO UndelSold (IDANUL, IDRES, SATUL, ROL, PENAL, DOBANDA) VALUES "
            "(1, 1, 'DEAL', '8', 1, 1)");
    });
}

// Every table of a folder: its fields and its rows, as text.
using Dump = std::map<std::string, std::vector<std::string>>;
Dump dump(const fs::path& folder, const fs::path& work) {
    db::Database db(folder, work);
    Dump d;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto name = e.path().filename().string();
        if (e.path().extension() != ".dbf") continue;
        auto& lines = d[name];
        std::string header;
        for (const auto& f : db.tableFields(db::Folder::Data, name))
            header += f.name + " " + f.sqlType() + ",";
        lines.push_back(header);
        for (const auto& row : db.query("SELECT * FROM \"" + name + "\"").rows) {
            std::string line;
            for (const auto& v : row)
                line += (db::isNull(v) ? S("<null>") : db::toText(v)) + "|";
            lines.push_back(line);
        }
    }
    return d;
}

void copyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

std::set<std::string> fieldSet(db::Database& db, const std::string& table) {
    std::set<std::string> s;
    for (const auto& f : db.tableFields(db::Folder::Data, table))
        s.insert(f.name);
    return s;
}

// Every table has the fields of the current layout, no more and no fewer.
void expectCurrentLayout(db::Database& db) {
    for (const auto& t : db::permanentTables()) {
        SCOPED_TRACE(t.file);
        std::set<std::string> expected;
        for (const auto& f : t.fields)
            expected.insert(f.name);
        EXPECT_EQ(fieldSet(db, t.file), expected);
    }
}

class Upgrade : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    fs::path data;
    void SetUp() override {
        data = startedFolder(dir / "prog");
        db::Database db(data, dir / "work");
        rarove::test::makeOldestLayout(db);
        fillOldest(db);
    }
    UpgradeResult upgrade(const fs::path& folder) {
        db::Database db(folder, dir / "work");
        return upgradeSchema(db);
    }
};

TEST_F(Upgrade, BringsTheOldestLevelToTheCurrentLayoutConvertingTheData) {
    std::vector<std::string> statuses;
    UpgradeResult r;
    {
        db::Database db(data, dir / "work");
        UpgradeCallbacks cb;
        cb.status = [&](std::string_view s) { statuses.emplace_back(s); };
        r = upgradeSchema(db, cb);
    }
    EXPECT_FALSE(r.wasCurrent);
    EXPECT_FALSE(r.householdTableEmpty);
    EXPECT_EQ(statuses, (std::vector<std::string>{
                            "UpGrade 1.39 Tractoare...", "UpGrade 1.39 Autobuze...",
                            "Schimbare format baza de date...", "Asteptati cateva minute..."}));

    db::Database db(data, dir / "work");
    expectCurrentLayout(db);
    const auto rows = [&](const S& sql) {
        std::vector<std::string> out;
        for (const auto& row : db.query(sql).rows) {
            std::string line;
            for (const auto& v : row)
                line += (db::isNull(v) ? S("<null>") : db::toText(v)) + "|";
            out.push_back(line);
        }
        return out;
    };
    using V = std::vector<std::string>;
    // Capacity into the quantity, numbered per ROL; the 0 cmc item and the later row of
    // one item (1200 cmc under the same IDDAT) are gone.
    EXPECT_EQ(rows("SELECT IDDAT, DENUM, UM, CANT, IDGOS, RESTINI, NR FROM Datorii ORDER BY "
                   "IDDAT"),
              (V{"10|Tractoare inmatriculate 1|cmc|3000|1|0|0|",
                 "12|Autobuze,autocare,microbuze 1|cmc|2000|3|0|0|", "13|Paza|buc|1|2|40|0|",
                 "14|Paza|buc|1|2|0|0|", "15|Paza|buc|1|-1|0|0|"}));
    EXPECT_EQ(rows("SELECT IDGOS, MAJOR, MAJORI FROM SoldCalc"), (V{"1|15|3|"}));
    EXPECT_EQ(rows("SELECT IDGOS, MAJOREST, MAJOR FROM Chitante"), (V{"3|3|4|"}));
    EXPECT_EQ(rows("SELECT MAJOR, MAJORI FROM UndelSold"), (V{"2|0|"}));
    EXPECT_EQ(rows("SELECT IDGOS, NOTAX, SCCLAD, SCCC, SCTI, SCAUTO, SCTE FROM Gospodar ORDER BY "
                   "IDGOS"),
              (V{"1|NU|DA|DA|NU|NU|0|", "2|NU|NU|NU|NU|NU|0|", "3|NU|NU|NU|NU|NU|0|"}));
    EXPECT_EQ(rows("SELECT INV1, INVA2, NR1, NR4, CAS2, CAC2, CAZ2, CAR2, C1S FROM Pag2"),
              (V{"NU|NU|1|4|0|1|A|IV|80|"}));
    EXPECT_EQ(rows("SELECT CCE, AL8E, CCA FROM Pag4"), (V{"0|0|0.25|"}));
    EXPECT_EQ(rows("SELECT L1E, L11E, L1A FROM Pag1"), (V{"0|0|1.5|"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Ini WHERE NUME LIKE 'EC%ZE'"), (V{"11|"}));
}

TEST_F(Upgrade, InterruptedAtAnyWriteAndRunAgainEqualsOneRun) {
    const fs::path pristine = dir / "pristine";
    copyFolder(data, pristine);
    const fs::path whole = dir / "whole";
    copyFolder(pristine, whole);
    upgrade(whole);
    const auto expected = dump(whole, dir / "work");

    const fs::path folder = dir / "interrupted";
    long failures = 0;
    // Every third write: an ALTER is five writes (create, write, sync, rename, sync of the
    // folder) and a unit a few, so each of them is cut at different places.
    for (long n = 0;; n += 3) {
        copyFolder(pristine, folder);
        bool threw = false;
        const long before = db::io::writeOperationCount();
        db::io::setFaultAfter(n);
        try {
            db::Database db(folder, dir / "work");
            upgradeSchema(db);
        } catch (const db::Error&) {
            threw = true;
        }
        db::io::setFaultAfter(-1);
        // Every write has had its fault: the last run went through untouched.
        if (!threw && db::io::writeOperationCount() - before <= n) break;
        if (threw) {
            ++failures;
            // A folder left half way never claims the current level.
            db::Database db(folder, dir / "work");
            const auto marker = db.query("SELECT COUNT(*) FROM Ini WHERE NUME = 'EC11ZE'");
            ASSERT_EQ(db::toText(marker.rows[0][0]), "0") << "fault at write " << n;
        }
        // (A fault after a unit's commit is left to the log, which the next opening
        // replays: the run went on.)
        upgrade(folder);
        ASSERT_EQ(dump(folder, dir / "work"), expected) << "fault at write " << n;
        ASSERT_LT(n, 5000);
    }
    EXPECT_GT(failures, 20);
}

// Folders of later older levels: a current folder with its data, taken back only as far as
// a version that had every step before `from` (the changes of steps `from` to 18 undone).
// The upgrade converts what that version lacked and leaves the data it already had alone.
TEST(UpgradeLevels, LaterLevelsGetOnlyTheMissingStepsAndKeepTheirData) {
    using rarove::test::numbered;
    struct Level {
        const char* name;
        int from;  // the first step the version lacked
    };
    for (const Level level :
         {Level{"without the level marker", 18}, Level{"without split exemptions", 17},
          Level{"without zone E of urban land", 15}}) {
        SCOPED_TRACE(level.name);
        rarove::test::TempDir dir;
        const auto data = startedFolder(dir / "prog");
        {
            db::Database db(data, dir / "work");
            db.transaction([&] {
                db.execute(
                    "INSERT INTO Gospodar (IDGOS, SATUL, ROL, TIP, NOTAX, SCCLAD, SCCC, SCTI, "
                    "SCAUTO, SCTE) VALUES (1, 'DEAL', '7', 'FIZICA', 'DA', 'NU', 'NU', 'DA', "
                    "'NU', 2)");
                db.execute("INSERT INTO Pag1 (IDGOS, L1A, L1E) VALUES (1, 1.5, 0.5)");
                db.execute("INSERT INTO Pag2 (IDGOS, NR1, CAC2, CAZ2) VALUES (1, 7, 3, 'B')");
                db.execute("INSERT INTO Pag4 (IDGOS, CCE) VALUES (1, 2.5)");
                db.execute(
                    "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, ROL, GRUPA, DENUM, SUMA, REST, "
                    "RESTINI, NR) VALUES (10, 1, 'DEAL', '7', 'Paza', 'Paza', 10, 5, 40, 5)");
                db.execute(
                    "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, MAJOR, MAJORI) "
                    "VALUES (1, 1, 'DEAL', '7', 'Impozit pe cladiri', 15, 3)");
                db.execute("INSERT INTO Debit (IDDEB, IDGOS, NR) VALUES (1, 1, 4)");
                for (const auto& n : numbered("EC", 1, 11, "ZE"))
                    db.execute("DELETE FROM Ini WHERE NUME = ?", {n});
            });
            db.alterTable(db::Folder::Data, "Pag1.dbf", {}, numbered("L", 1, 11, "E"));
            if (level.from <= 17) {
                db.alterTable(db::Folder::Data, "Gospodar.dbf", {db::charField("SCUTIT", 2)},
                              {"SCCLAD", "SCCC", "SCTI", "SCAUTO", "SCTE"});
                db.alterTable(db::Folder::Data, "AutoDet.dbf", {}, {"SERIEM"});
                db.execute("UPDATE Gospodar SET SCUTIT = 'DA'");
            }
            if (level.from <= 15) {
                auto pag2 = numbered("NR", 1, 4);
                for (auto n : {"CAS2", "CAA2", "CAC2", "CAZ2", "CAR2"})
                    pag2.emplace_back(n);
                db.alterTable(db::Folder::Data, "Pag2.dbf", {}, pag2);
                auto pag4 = numbered("AL", 1, 8, "E");
                pag4.emplace_back("CCE");
                db.alterTable(db::Folder::Data, "Pag4.dbf", {}, pag4);
            }
        }
        {
            db::Database db(data, dir / "work");
            EXPECT_FALSE(upgradeSchema(db).wasCurrent);
        }
        db::Database db(data, dir / "work");
        expectCurrentLayout(db);
        const auto row = [&](const S& sql) {
            const auto rs = db.query(sql);
            std::string line;
            for (const auto& v : rs.rows.at(0))
                line += (db::isNull(v) ? S("<null>") : db::toText(v)) + "|";
            return line;
        };
        // What the version already had stays as it was.
        EXPECT_EQ(row("SELECT IDGOS, RESTINI, NR FROM Datorii"), "1|40|5|");
        EXPECT_EQ(row("SELECT IDGOS, MAJOR, MAJORI FROM SoldCalc"), "1|15|3|");
        EXPECT_EQ(row("SELECT NR FROM Debit"), "4|");
        EXPECT_EQ(row("SELECT NOTAX FROM Gospodar"), "DA|");
        // What it lacked is converted: SCUTIT "DA" exempts the building and its land only.
        EXPECT_EQ(row("SELECT SCCLAD, SCCC, SCTI, SCAUTO, SCTE FROM Gospodar"),
                  level.from <= 17 ? "DA|DA|NU|NU|0|" : "NU|NU|DA|NU|2|");
        EXPECT_EQ(row("SELECT NR1, NR4, CAC2, CAZ2, CAR2 FROM Pag2"),
                  level.from <= 15 ? "1|4|1|A|IV|" : "7|4|3|B|IV|");
        EXPECT_EQ(row("SELECT CCE FROM Pag4"), level.from <= 15 ? "0|" : "2.5|");
        EXPECT_EQ(row("SELECT L1A, L1E, L11E FROM Pag1"), "1.5|0|0|");
        EXPECT_EQ(row("SELECT COUNT(*) FROM Ini WHERE NUME LIKE 'EC%ZE'"), "11|");
    }
}

TEST(UpgradeCurrent, ACurrentFolderIsLeftByteForByteAndItsEmptyHouseholdTableIsFlagged) {
    rarove::test::TempDir dir;
    bool flag = false;
    const auto data = startedFolder(dir / "prog", &flag);
    // A folder made by this version holds the marker; its empty household table still
    // offers the import of last year.
    EXPECT_TRUE(flag);
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().extension() == ".dbf")
            before[e.path().filename().string()] = db::io::readWholeFile(e.path());
    UpgradeResult r;
    {
        db::Database db(data, dir / "work");
        r = upgradeSchema(db);
    }
    EXPECT_TRUE(r.wasCurrent);
    EXPECT_TRUE(r.steps.empty());
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(db::io::readWholeFile(data / name), bytes) << name;

    // With households, the flag is off at the next start-up.
    {
        db::Database db(data, dir / "work");
        db.execute("INSERT INTO Gospodar (IDGOS, SATUL, ROL) VALUES (1, 'DEAL', '1')");
    }
    startedFolder(dir / "prog", &flag);
    EXPECT_FALSE(flag);
}

}  // namespace
}  // namespace rarove::app
