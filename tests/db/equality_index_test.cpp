// Lookups by one field's value answered from the in-memory index stay right while the table
// changes: in this process, inside a unit of work, and when another process changes the file.
#include <gtest/gtest.h>

#include "db/errors.h"
#include "engine_fixture.h"
#include "support/process.h"

namespace rarove::db::testing {
namespace {

using Rows = std::vector<std::vector<Value>>;

// Forty dues rows over one table, loaded before each test; every test then checks lookups on IDGOS
// against rows traced by hand from this layout.
class EqualityIndex : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        exec("CREATE TABLE Datorii (IDDAT DECIMAL(10,0), IDGOS DECIMAL(10,0), SUMA DECIMAL(6,0))");
        // Households 1..20, two dues each.
        db->transaction([&] {
            // Row i gets IDDAT 100+i, household 1+i/2 and SUMA i, so households 1..20 each hold
            // two consecutive IDDATs: household 3 gets i = 4 and 5, that is IDDAT 104 and 105 with
            // SUMA 4 and 5.
            for (int i = 0; i < 40; ++i)
                exec("INSERT INTO Datorii (IDDAT, IDGOS, SUMA) VALUES (?, ?, ?)",
                     {num(100 + i), num(1 + i / 2), num(i)});
        });
    }
    // ORDER BY IDDAT fixes the row order, so the expected vectors can be compared exactly whatever
    // order the index returns.
    Rows dues(std::int64_t household) {
        return q("SELECT IDDAT, SUMA FROM Datorii WHERE IDGOS = ? ORDER BY IDDAT", {num(household)})
            .rows;
    }
    // The lookup goes through the index, not through a scan of the file.
    void expectIndexed() {
        // Only the first plan row is read, and its last column carries the text that names how the
        // rows are found.
        auto plan = q("EXPLAIN QUERY PLAN SELECT IDDAT FROM Datorii WHERE IDGOS = ?", {num(1)});
        ASSERT_FALSE(plan.empty());
        const std::string detail = toText(plan.rows[0].back());
        EXPECT_NE(detail.find("INDEX 3:"), std::string::npos) << detail;
    }
    // Runs the command-line program as a separate process over the same home folder, so its
    // changes reach the table only through the files on disk. Each parameter is passed as text.
    void cli(const std::string& sql, const std::vector<std::string>& params) {
        std::vector<std::string> args = {"--home", dir.path().string(), "sql", sql};
        args.insert(args.end(), params.begin(), params.end());
        // A non-zero exit stops the test and shows the program's error output.
        const auto r = test::run(test::cliPath(), args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

TEST_F(EqualityIndex, FollowsChangesOfThisProcess) {
    expectIndexed();
    EXPECT_EQ(dues(3), (Rows{{num(104), num(4)}, {num(105), num(5)}}));
    EXPECT_EQ(dues(99), Rows{});
    // Household 3 gains 200 (SUMA -1), loses 104 to household 99 and loses 105 to the delete.
    // Household 4 keeps its rows 106 and 107, now with SUMA 77.
    exec("INSERT INTO Datorii (IDDAT, IDGOS, SUMA) VALUES (?, ?, ?)", {num(200), num(3), num(-1)});
    exec("UPDATE Datorii SET IDGOS = ? WHERE IDDAT = ?", {num(99), num(104)});
    exec("DELETE FROM Datorii WHERE IDDAT = ?", {num(105)});
    exec("UPDATE Datorii SET SUMA = ? WHERE IDGOS = ?", {num(77), num(4)});
    EXPECT_EQ(dues(3), (Rows{{num(200), num(-1)}}));
    EXPECT_EQ(dues(99), (Rows{{num(104), num(4)}}));
    EXPECT_EQ(dues(4), (Rows{{num(106), num(77)}, {num(107), num(77)}}));
    // A value given as text or as a real number finds the same rows.
    EXPECT_EQ(q("SELECT IDDAT FROM Datorii WHERE IDGOS = ?", {txt("99")}).rows, (Rows{{num(104)}}));
    EXPECT_EQ(q("SELECT IDDAT FROM Datorii WHERE IDGOS = ?", {real(99.0)}).rows,
              (Rows{{num(104)}}));
    // After packing, rows have moved to other record numbers.
    exec("PACK TABLE Datorii");
    // The delete of 105 left a gap that packing closes, so every later row moves back one record
    // number; 106, 107, 138 and 139 must still be found at their new places.
    EXPECT_EQ(dues(4), (Rows{{num(106), num(77)}, {num(107), num(77)}}));
    EXPECT_EQ(dues(20), (Rows{{num(138), num(38)}, {num(139), num(39)}}));
}

// The index is built first, so the checks inside the unit of work test how it follows uncommitted
// changes rather than a fresh scan.
TEST_F(EqualityIndex, SeesTheUnitOfWorkBeforeItsCommitAndForgetsItOnRollback) {
    EXPECT_EQ(dues(5).size(), 2u);  // builds the index
    EXPECT_THROW(db->transaction([&] {
        exec("INSERT INTO Datorii (IDDAT, IDGOS, SUMA) VALUES (?, ?, ?)",
             {num(300), num(5), num(1)});
        exec("UPDATE Datorii SET IDGOS = ? WHERE IDDAT = ?", {num(6), num(108)});
        exec("DELETE FROM Datorii WHERE IDDAT = ?", {num(109)});
        // Household 5 held 108 and 109: 108 moved to 6 and 109 was deleted, so only the new 300 is
        // left.
        EXPECT_EQ(dues(5), (Rows{{num(300), num(1)}}));
        EXPECT_EQ(dues(6), (Rows{{num(108), num(8)}, {num(110), num(10)}, {num(111), num(11)}}));
        // Throwing from the body makes transaction() roll back and pass the exception on, which
        // EXPECT_THROW requires.
        throw std::runtime_error("given up");
    }),
                 std::runtime_error);
    // After the rollback both households show their original rows again, so the index must drop
    // what the unit of work added to it.
    EXPECT_EQ(dues(5), (Rows{{num(108), num(8)}, {num(109), num(9)}}));
    EXPECT_EQ(dues(6), (Rows{{num(110), num(10)}, {num(111), num(11)}}));

    // This unit of work commits: household 5's rows 108 and 109 join 112 and 113 of household 7,
    // giving four.
    db->transaction([&] {
        exec("UPDATE Datorii SET IDGOS = ? WHERE IDGOS = ?", {num(7), num(5)});
        EXPECT_EQ(dues(5), Rows{});
        EXPECT_EQ(dues(7).size(), 4u);
    });
    EXPECT_EQ(dues(5), Rows{});
    EXPECT_EQ(dues(7).size(), 4u);
    // A new Database rebuilds the index from the file, which proves the commit reached the disk
    // and not only memory.
    reopen();
    EXPECT_EQ(dues(7).size(), 4u);
}

TEST_F(EqualityIndex, SeesChangesAnotherProcessMade) {
    EXPECT_EQ(dues(8).size(), 2u);  // builds the index
    expectIndexed();
    // Row 100 leaves household 1 for household 8, which already held 114 and 115 (i = 14 and 15).
    cli("UPDATE Datorii SET IDGOS = ? WHERE IDDAT = ?", {"8", "100"});
    EXPECT_EQ(dues(8), (Rows{{num(100), num(0)}, {num(114), num(14)}, {num(115), num(15)}}));
    cli("DELETE FROM Datorii WHERE IDDAT = ?", {"114"});
    EXPECT_EQ(dues(8), (Rows{{num(100), num(0)}, {num(115), num(15)}}));
    cli("INSERT INTO Datorii (IDDAT, IDGOS, SUMA) VALUES (?, ?, ?)", {"400", "8", "-5"});
    EXPECT_EQ(dues(8), (Rows{{num(100), num(0)}, {num(115), num(15)}, {num(400), num(-5)}}));
    // Household 1 keeps only 101, so the change the other process made is also seen on the side
    // the row left.
    EXPECT_EQ(dues(1), (Rows{{num(101), num(1)}}));
    // Packing by the other process renumbers records under this process's built index; the three
    // rows must still be found.
    cli("PACK TABLE Datorii", {});
    EXPECT_EQ(dues(8), (Rows{{num(100), num(0)}, {num(115), num(15)}, {num(400), num(-5)}}));
}

}  // namespace
}  // namespace rarove::db::testing
