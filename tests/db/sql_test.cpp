// Statements over the table files: queries, changes, how tables are named, what is refused.
#include <gtest/gtest.h>

#include "db/errors.h"
#include "engine_fixture.h"

namespace rarove::db::testing {
namespace {

using Rows = std::vector<std::vector<Value>>;

class Sql : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        exec(
            "CREATE TABLE Gospodar (IDGOS DECIMAL(10,0), SATUL CHAR(32), ROL CHAR(9), "
            "NUMEP CHAR(40), OBS CHAR(20))");
        exec(
            "CREATE TABLE Chitante (IDCHIT DECIMAL(10,0), IDGOS DECIMAL(10,0), SUMA DECIMAL(6,0), "
            "DATAI DATE, GRUPA CHAR(60))");
        const Rows households = {
            {num(1), txt("Sat A"), txt("1"), txt("Popescu Ion"), txt("")},
            {num(2), txt("Sat A"), txt("2"), txt("popescu ana"), txt("x")},
            {num(3), txt("Sat B"), txt("1"), txt("Ionescu"), kNull},
            {num(4), txt("Sat B"), txt("007"), txt("O'Brien \"Radu\"); --"), txt("obs")},
        };
        for (const auto& h : households)
            exec("INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, OBS) VALUES (?, ?, ?, ?, ?)", h);
        const Rows receipts = {
            {num(10), num(1), num(100), txt("05.01.2010"), txt("Impozit pe cladiri")},
            {num(11), num(1), num(50), txt("01.02.2010"), txt("Alte taxe")},
            {num(12), num(3), num(-20), txt("10.01.2010"), txt("Impozit pe cladiri")},
            {num(13), num(1), num(7), txt("01.03.2010"), txt("Impozit pe cladiri")},
        };
        for (const auto& r : receipts)
            exec("INSERT INTO Chitante (IDCHIT, IDGOS, SUMA, DATAI, GRUPA) VALUES (?, ?, ?, ?, ?)",
                 r);
    }
};

TEST_F(Sql, Queries) {
    struct Case {
        const char* sql;
        std::vector<Value> params;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"SELECT g.NUMEP, c.SUMA FROM Gospodar g JOIN Chitante c ON c.IDGOS = g.IDGOS "
         "WHERE g.SATUL = ? ORDER BY c.IDCHIT",
         {txt("Sat A")},
         {{txt("Popescu Ion"), num(100)},
          {txt("Popescu Ion"), num(50)},
          {txt("Popescu Ion"), num(7)}}},
        {"SELECT g.IDGOS, SUM(c.SUMA) AS TOTAL FROM Gospodar g LEFT JOIN Chitante c "
         "ON c.IDGOS = g.IDGOS GROUP BY g.IDGOS ORDER BY g.IDGOS",
         {},
         {{num(1), num(157)}, {num(2), kNull}, {num(3), num(-20)}, {num(4), kNull}}},
        {"SELECT g.IDGOS FROM Gospodar g LEFT JOIN Chitante c ON c.IDGOS = g.IDGOS "
         "WHERE c.IDCHIT IS NULL ORDER BY 1",
         {},
         {{num(2)}, {num(4)}}},
        {"SELECT GRUPA, COUNT(*), MAX(SUMA), MAX(DATAI) FROM Chitante GROUP BY GRUPA ORDER BY "
         "GRUPA",
         {},
         {{txt("Alte taxe"), num(1), num(50), txt("2010-02-01")},
          {txt("Impozit pe cladiri"), num(3), num(100), txt("2010-03-01")}}},
        {"SELECT DISTINCT SATUL FROM Gospodar ORDER BY SATUL DESC",
         {},
         {{txt("Sat B")}, {txt("Sat A")}}},
        {"SELECT CAST(SUMA AS REAL) / 8, CAST(SUMA AS FLOAT) / 8, SUMA / 8 FROM Chitante WHERE "
         "IDCHIT = ?",
         {num(12)},
         {{real(-2.5), real(-2.5), num(-2)}}},
        {"SELECT IDGOS FROM Gospodar WHERE UPPER(NUMEP) LIKE ? ORDER BY IDGOS",
         {txt("POPESCU%")},
         {{num(1)}, {num(2)}}},
        {"SELECT IDGOS FROM Gospodar WHERE NUMEP LIKE ?", {txt("popescu%")}, {{num(2)}}},
        {"SELECT IDGOS FROM Gospodar WHERE IDGOS IN (?, ?, ?) ORDER BY IDGOS",
         {num(4), num(2), num(99)},
         {{num(2)}, {num(4)}}},
        {"SELECT IDGOS FROM Gospodar WHERE OBS <> ? ORDER BY IDGOS",
         {txt("")},
         {{num(2)}, {num(4)}}},
        {"SELECT IDGOS FROM Gospodar WHERE OBS = ? ORDER BY IDGOS",
         {txt("")},
         {{num(1)}, {num(3)}}},
        {"SELECT COUNT(*) FROM Gospodar WHERE OBS IS NULL", {}, {{num(0)}}},
        // A text field compared with a number, as a command-line parameter binds it.
        {"SELECT IDGOS FROM Gospodar WHERE ROL = ? ORDER BY IDGOS", {num(1)}, {{num(1)}, {num(3)}}},
        {"SELECT IDGOS FROM Gospodar WHERE ROL = ?", {txt("007")}, {{num(4)}}},
        {"SELECT IDGOS FROM Gospodar WHERE NUMEP = ? COLLATE NOCASE ORDER BY IDGOS",
         {txt("POPESCU ANA")},
         {{num(2)}}},
        {"SELECT IDGOS FROM Gospodar WHERE SATUL = ? COLLATE NOCASE AND OBS = ? ORDER BY IDGOS",
         {txt("sat a"), txt("")},
         {{num(1)}}},
        {"SELECT IDGOS FROM Gospodar WHERE IDGOS = ?", {txt("3")}, {{num(3)}}},
        {"SELECT IDGOS FROM Gospodar WHERE NUMEP = ?", {txt("O'Brien \"Radu\"); --")}, {{num(4)}}},
        {"SELECT IDCHIT FROM Chitante WHERE DATAI > ? AND SUMA >= ? ORDER BY DATAI DESC",
         {txt("2010-01-05"), num(-20)},
         {{num(13)}, {num(11)}, {num(12)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(q(c.sql, c.params).rows, c.rows);
    }
}

TEST_F(Sql, ResultsOfEmptyAndOfSeveralQueries) {
    auto empty = q("SELECT IDGOS, NUMEP AS NAME FROM Gospodar WHERE IDGOS = ?", {num(99)});
    EXPECT_EQ(empty.columns, (std::vector<std::string>{"IDGOS", "NAME"}));
    EXPECT_TRUE(empty.empty());
    // The result is the last query's; parameters are bound across the statements in order.
    auto last =
        q("SELECT IDGOS FROM Gospodar WHERE IDGOS = ?; "
          "UPDATE Gospodar SET OBS = ? WHERE IDGOS = ?; "
          "SELECT NUMEP, OBS FROM Gospodar WHERE IDGOS = ?",
          {num(1), txt("nou"), num(3), num(3)});
    EXPECT_EQ(last.columns, (std::vector<std::string>{"NUMEP", "OBS"}));
    EXPECT_EQ(last.rows, (Rows{{txt("Ionescu"), txt("nou")}}));
    EXPECT_EQ(last.at(0, "obs"), txt("nou"));
}

TEST_F(Sql, ChangesAndDeletedRows) {
    EXPECT_EQ(exec("UPDATE Chitante SET SUMA = SUMA + ? WHERE GRUPA = ?",
                   {num(1), txt("Impozit pe cladiri")}),
              3);
    EXPECT_EQ(q("SELECT SUMA, DATAI FROM Chitante ORDER BY IDCHIT").rows,
              (Rows{{num(101), txt("2010-01-05")},
                    {num(50), txt("2010-02-01")},
                    {num(-19), txt("2010-01-10")},
                    {num(8), txt("2010-03-01")}}));

    EXPECT_EQ(exec("DELETE FROM Chitante WHERE IDCHIT = ?", {num(11)}), 1);
    EXPECT_EQ(q("SELECT IDCHIT FROM Chitante").rows, (Rows{{num(10)}, {num(12)}, {num(13)}}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM Chitante WHERE GRUPA = ?", {txt("Alte taxe")}), num(0));
    // The file keeps the deleted row, flagged, until the table is packed.
    const size_t header = 32 + 5 * 32 + 1, length = 1 + 10 + 10 + 6 + 8 + 60;
    std::string bytes = fileBytes("Chitante.dbf");
    ASSERT_EQ(bytes.size(), header + 4 * length + 1);
    EXPECT_EQ(bytes[header + length], '*');
    exec("PACK TABLE Chitante");
    bytes = fileBytes("Chitante.dbf");
    EXPECT_EQ(bytes.size(), header + 3 * length + 1);
    EXPECT_EQ(q("SELECT IDCHIT, SUMA FROM Chitante").rows,
              (Rows{{num(10), num(101)}, {num(12), num(-19)}, {num(13), num(8)}}));

    // INSERT ... SELECT into a table of the work folder.
    exec("CREATE TABLE work.Totals (IDGOS DECIMAL(10,0), TOTAL DECIMAL(6,0), NUMEP CHAR(40))");
    EXPECT_EQ(exec("INSERT INTO work.Totals (IDGOS, TOTAL, NUMEP) SELECT g.IDGOS, SUM(c.SUMA), "
                   "g.NUMEP FROM Gospodar g JOIN Chitante c ON c.IDGOS = g.IDGOS GROUP BY g.IDGOS"),
              2);
    EXPECT_TRUE(std::filesystem::exists(workDir() / "Totals.dbf"));
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "Totals.dbf"));
    EXPECT_EQ(q("SELECT * FROM work.totals ORDER BY IDGOS").rows,
              (Rows{{num(1), num(109), txt("Popescu Ion")}, {num(3), num(-19), txt("Ionescu")}}));
}

// Lookups by a key read the rows of a key written one after another in one go: rows in runs
// longer than one read and across gaps, a deleted row inside a run, a lookup repeated for
// each row of a join, an update of every row of a key, and changes of a unit not yet
// committed all give exactly the rows a scan gives.
TEST_F(Sql, LookupsByKeyGiveWhatAScanGives) {
    db->transaction([&] {
        for (int i = 0; i < 600; ++i)
            exec("INSERT INTO Chitante (IDCHIT, IDGOS, SUMA) VALUES (?, ?, ?)",
                 {num(100 + i), num(i < 300 ? 5 : (i % 2 ? 6 : 7)), num(i)});
    });
    exec("DELETE FROM Chitante WHERE IDCHIT = ?", {num(150)});
    const auto byKey = [&](const char* sql) { return q(sql, {num(5)}).rows; };
    const auto byScan = [&](const char* sql) {
        // "+IDGOS" is no indexable column: the same rows through a full scan.
        return q(std::string(sql).replace(std::string(sql).find("IDGOS = ?"), 9, "+IDGOS = ?"),
                 {num(5)})
            .rows;
    };
    const char* sums =
        "SELECT COUNT(*), SUM(SUMA), MIN(IDCHIT), MAX(IDCHIT) FROM Chitante "
        "WHERE IDGOS = ?";
    EXPECT_EQ(byKey(sums), (Rows{{num(299), num(44800), num(100), num(399)}}));
    EXPECT_EQ(byKey(sums), byScan(sums));

    EXPECT_EQ(exec("UPDATE Chitante SET SUMA = SUMA + 1 WHERE IDGOS = ?", {num(5)}), 299);
    EXPECT_EQ(byKey(sums), (Rows{{num(299), num(45099), num(100), num(399)}}));
    db->transaction([&] {
        exec("UPDATE Chitante SET IDGOS = 5 WHERE IDCHIT = ?", {num(401)});
        exec("INSERT INTO Chitante (IDCHIT, IDGOS, SUMA) VALUES (999, 5, 1)");
        EXPECT_EQ(byKey(sums), (Rows{{num(301), num(45401), num(100), num(999)}}));
    });
    EXPECT_EQ(byKey(sums), byScan(sums));

    // For each household, its receipts by key.
    EXPECT_EQ(q("SELECT g.IDGOS, COUNT(c.IDCHIT) FROM Gospodar g JOIN Chitante c ON c.IDGOS = "
                "g.IDGOS GROUP BY g.IDGOS ORDER BY g.IDGOS")
                  .rows,
              (Rows{{num(1), num(3)}, {num(3), num(1)}}));
}

// Two programs on one folder, each having read the table before the other appends: every
// INSERT lands after the rows the other one wrote, never over them.
TEST_F(Sql, AppendsOfTwoProgramsNeverOverwriteEachOther) {
    Database other(dataDir(), workDir());
    const std::string insert = "INSERT INTO Chitante (IDCHIT, IDGOS, SUMA) VALUES (?, 1, 1)";
    EXPECT_EQ(q("SELECT COUNT(*) FROM Chitante").rows, (Rows{{num(4)}}));
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM Chitante").rows, (Rows{{num(4)}}));
    for (std::int64_t id = 20; id < 26; id += 2) {
        other.execute(insert, {num(id)});
        exec(insert, {num(id + 1)});
    }
    EXPECT_EQ(q("SELECT IDCHIT FROM Chitante WHERE IDCHIT >= 20").rows,
              (Rows{{num(20)}, {num(21)}, {num(22)}, {num(23)}, {num(24)}, {num(25)}}));
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM Chitante").rows, (Rows{{num(10)}}));
}

// A plain name reaches the data folder even when the work folder has a table of that name.
TEST_F(Sql, PlainNamesNeverReachTheWorkFolder) {
    reopen();  // a connection that has not met the data folder's table yet
    exec("CREATE TABLE work.Gospodar (IDGOS DECIMAL(10,0))");
    exec("INSERT INTO work.Gospodar (IDGOS) VALUES (?)", {num(99)});
    EXPECT_EQ(one("SELECT COUNT(*) FROM work.Gospodar"), num(1));
    EXPECT_EQ(one("SELECT COUNT(*) FROM Gospodar"), num(4));
    EXPECT_EQ(one("SELECT COUNT(*) FROM gospodar WHERE IDGOS = ?", {num(99)}), num(0));

    // The same when the data folder's table is created after the work table was used.
    exec("CREATE TABLE work.Extra (A CHAR(1))");
    exec("INSERT INTO work.Extra (A) VALUES (?)", {txt("w")});
    EXPECT_EQ(one("SELECT COUNT(*) FROM work.Extra"), num(1));
    exec("CREATE TABLE Extra (A CHAR(1))");
    EXPECT_EQ(one("SELECT COUNT(*) FROM Extra"), num(0));
    EXPECT_EQ(one("SELECT COUNT(*) FROM work.Extra"), num(1));
}

TEST_F(Sql, TableNamesReachOneFileWhateverTheSpelling) {
    exec("INSERT INTO \"Gospodar.dbf\" (IDGOS) VALUES (?)", {num(5)});
    exec("INSERT INTO gospodar (IDGOS) VALUES (?)", {num(6)});
    exec("INSERT INTO \"GOSPODAR.DBF\" (IDGOS) VALUES (?)", {num(7)});
    for (const char* name :
         {"Gospodar", "gospodar", "\"Gospodar.dbf\"", "GOSPODAR", "main.Gospodar"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(one(std::string("SELECT COUNT(*) FROM ") + name), num(7));
    }
    // A new connection that first meets the table in another spelling finds the same file.
    reopen();
    EXPECT_EQ(one("SELECT COUNT(*) FROM \"gOSPODAR.dbf\""), num(7));
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dataDir()))
        if (e.path().extension() == ".dbf") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Chitante.dbf", "Gospodar.dbf"}));
}

TEST_F(Sql, StatementsTheEngineRefuses) {
    // A table file right outside the data folder must stay out of reach.
    std::filesystem::copy_file(dataDir() / "Gospodar.dbf", dir.path() / "x.dbf");
    const std::vector<std::pair<const char*, std::vector<Value>>> refused = {
        {"SELECT * FROM Gospodar WHERE NUMEP = \"Radu\"", {}},  // a misspelt column
        {"SELECT * FROM \"../x\"", {}},
        {"SELECT * FROM \"../x.dbf\"", {}},
        {"SELECT * FROM \"/etc/passwd\"", {}},
        {"SELECT * FROM work.\"../Data/Gospodar\"", {}},
        {"SELECT * FROM \"Data/Gospodar\"", {}},
        {"INSERT INTO \"..\\x\" (IDGOS) VALUES (?)", {num(1)}},
        {"CREATE TABLE \"../y\" (A CHAR(1))", {}},
        {"DROP TABLE \"../x\"", {}},
        {"ATTACH DATABASE ? AS other", {txt((dir.path() / "other.db").string())}},
        {"DETACH DATABASE work", {}},
        {"CREATE VIRTUAL TABLE v USING dbf(0)", {}},
        {"CREATE VIEW v AS SELECT * FROM Gospodar", {}},
        {"SELECT * FROM Absent", {}},
        {"SELECT * FROM Gospodar WHERE IDGOS = ?", {}},                // a missing value
        {"SELECT * FROM Gospodar WHERE IDGOS = ?", {num(1), num(2)}},  // one too many
    };
    for (const auto& [sql, params] : refused) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(q(sql, params), Error);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "x.dbf"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "y.dbf"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.db"));
    EXPECT_EQ(one("SELECT COUNT(*) FROM Gospodar"), num(4));
}

}  // namespace
}  // namespace rarove::db::testing
