// A unit of work is all or nothing, even when the writer dies at any point of its commit:
// the writer is a child process that ends itself before its N-th file operation, for
// every N, and the folder, once opened again, must hold every table exactly as before
// the unit or exactly as after it.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "db/database.h"
#include "db/errors.h"
#include "db/file_io.h"
#include "db/redo_log.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using rarove::db::Database;
using rarove::db::Folder;

namespace {

const char* kTables[] = {"Alfa.dbf", "Beta.dbf", "Gama.dbf"};

void makeFixture(const fs::path& data) {
    fs::create_directories(data);
    Database db(data, data / "work");
    db.execute("CREATE TABLE Alfa (ID DECIMAL(10,0), NUME CHAR(20), SUMA DECIMAL(6,0))");
    db.execute("CREATE TABLE Beta (ID DECIMAL(10,0), SUMA DECIMAL(6,0), DATA DATE)");
    db.execute("CREATE TABLE Gama (ID DECIMAL(10,0), NUME CHAR(20))");
    db.transaction([&] {
        for (int i = 1; i <= 10; ++i) {
            db.execute("INSERT INTO Alfa (ID, NUME, SUMA) VALUES (?, ?, ?)",
                       {std::int64_t{i}, "nume " + std::to_string(i), std::int64_t{i * 10}});
            db.execute("INSERT INTO Beta (ID, SUMA, DATA) VALUES (?, ?, ?)",
                       {std::int64_t{i}, std::int64_t{i},
                        std::string("2010-01-0") + std::to_string(i % 9 + 1)});
            db.execute("INSERT INTO Gama (ID, NUME) VALUES (?, ?)",
                       {std::int64_t{i}, std::string("g")});
        }
    });
}

std::map<std::string, std::string> snapshot(const fs::path& data) {
    std::map<std::string, std::string> s;
    for (const char* t : kTables)
        s[t] = rarove::db::io::readWholeFile(data / t);
    return s;
}

void copyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const char* t : kTables)
        fs::copy_file(from / t, to / t);
}

}  // namespace

TEST(CrashDuringCommit, EveryTableIsExactlyBeforeOrExactlyAfter) {
    rarove::test::TempDir dir;
    const fs::path pristine = dir / "pristine";
    makeFixture(pristine);
    const auto before = snapshot(pristine);

    // The complete unit, to learn the state after it and how many operations it takes.
    const fs::path full = dir / "full";
    copyFolder(pristine, full);
    auto r = rarove::test::run(rarove::test::helperPath("engine_writer"), {"unit", full.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const long operations = std::stol(r.out);
    ASSERT_GT(operations, 5);
    const auto after = snapshot(full);
    ASSERT_NE(before, after);

    int sawBefore = 0, sawAfter = 0;
    for (long n = 0; n <= operations; ++n) {
        const fs::path run = dir / "run";
        copyFolder(pristine, run);
        auto c =
            rarove::test::run(rarove::test::helperPath("engine_writer"), {"unit", run.string()}, "",
                              {"RAROVE_IO_CRASH_AFTER=" + std::to_string(n)});
        if (n < operations) {
            ASSERT_EQ(c.status, 86) << "crash point " << n << ": " << c.err;
        }
        // Opening the folder again puts back what a dead writer left half done.
        { Database reopened(run, run / "work"); }
        EXPECT_FALSE(rarove::db::RedoLog(run).hasRecords()) << "crash point " << n;
        const auto now = snapshot(run);
        if (now == before) {
            ++sawBefore;
        } else if (now == after) {
            ++sawAfter;
        } else {
            for (const char* t : kTables)
                ADD_FAILURE() << "crash point " << n << ": " << t << " is "
                              << (now.at(t) == before.at(t)  ? "before"
                                  : now.at(t) == after.at(t) ? "after"
                                                             : "neither");
        }
    }
    // Early crashes leave the old state, late ones the new one: both must have been seen.
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}

TEST(CrashDuringCommit, FailedWriteRollsBackInProcess) {
    rarove::test::TempDir dir;
    const fs::path data = dir / "data";
    makeFixture(data);
    const auto before = snapshot(data);
    Database db(data, data / "work");
    // Fail at each operation of the commit in turn: the unit must report the failure and
    // leave every file as it was, and the same process must go on working. Once the fault
    // comes after the commit point, the unit succeeds.
    auto unit = [&] {
        db.transaction([&] {
            db.execute("UPDATE Alfa SET SUMA = SUMA + 1 WHERE ID = ?", {std::int64_t{1}});
            db.execute("INSERT INTO Beta (ID, SUMA) VALUES (?, ?)",
                       {std::int64_t{99}, std::int64_t{1}});
        });
    };
    long n = 0;
    for (;; ++n) {
        ASSERT_LT(n, 100);
        rarove::db::io::setFaultAfter(n);
        bool failed = false;
        try {
            unit();
        } catch (const rarove::db::Error&) {
            failed = true;
        }
        rarove::db::io::setFaultAfter(-1);
        if (!failed) break;
        EXPECT_EQ(snapshot(data), before) << "fault at " << n;
        EXPECT_EQ(db.query("SELECT SUMA FROM Alfa WHERE ID = 1").rows[0][0],
                  rarove::db::Value(std::int64_t{10}));
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM Beta").rows[0][0],
                  rarove::db::Value(std::int64_t{10}));
    }
    EXPECT_GE(n, 2);  // the log record and its sync
    EXPECT_EQ(db.query("SELECT SUMA FROM Alfa WHERE ID = 1").rows[0][0],
              rarove::db::Value(std::int64_t{11}));
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM Beta").rows[0][0],
              rarove::db::Value(std::int64_t{11}));
    db.execute("UPDATE Alfa SET SUMA = ? WHERE ID = ?", {std::int64_t{77}, std::int64_t{1}});
    EXPECT_EQ(db.query("SELECT SUMA FROM Alfa WHERE ID = 1").rows[0][0],
              rarove::db::Value(std::int64_t{77}));
}

TEST(ConcurrentWriters, UnitsOfTwoProcessesNeverInterleave) {
    rarove::test::TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    {
        Database db(data, data / "work");
        db.execute("CREATE TABLE Numar (N DECIMAL(10,0), PID DECIMAL(10,0))");
    }
    // Each unit reads the largest number and adds the next one: two writers whose units
    // overlapped would read the same largest number and write it twice.
    const int perProcess = 60;
    std::vector<std::thread> threads;
    std::vector<rarove::test::RunResult> results(3);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            results[i] =
                rarove::test::run(rarove::test::helperPath("engine_writer"),
                                  {"increment", data.string(), std::to_string(perProcess)});
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        ASSERT_EQ(r.status, 0) << r.err;
    Database db(data, data / "work");
    auto rs = db.query(
        "SELECT COUNT(*), COUNT(DISTINCT N), MIN(N), MAX(N), COUNT(DISTINCT PID) FROM Numar");
    const std::int64_t total = perProcess * static_cast<std::int64_t>(results.size());
    EXPECT_EQ(rs.rows[0][0], rarove::db::Value(total));
    EXPECT_EQ(rs.rows[0][1], rarove::db::Value(total));
    EXPECT_EQ(rs.rows[0][2], rarove::db::Value(std::int64_t{1}));
    EXPECT_EQ(rs.rows[0][3], rarove::db::Value(total));
    EXPECT_EQ(rs.rows[0][4], rarove::db::Value(std::int64_t{3}));
}

TEST(ConcurrentWriters, ReadersNeverSeeHalfAUnit) {
    rarove::test::TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    {
        Database db(data, data / "work");
        db.execute("CREATE TABLE Unu (V DECIMAL(10,0))");
        db.execute("CREATE TABLE Doi (V DECIMAL(10,0))");
        db.execute("INSERT INTO Unu (V) VALUES (?)", {std::int64_t{1000}});
        db.execute("INSERT INTO Doi (V) VALUES (?)", {std::int64_t{0}});
    }
    rarove::test::RunResult writer, reader;
    std::thread w([&] {
        writer = rarove::test::run(rarove::test::helperPath("engine_writer"),
                                   {"transfer", data.string(), "300"});
    });
    std::thread r([&] {
        reader = rarove::test::run(rarove::test::helperPath("engine_writer"),
                                   {"audit", data.string(), "3000", "1000"});
    });
    w.join();
    r.join();
    ASSERT_EQ(writer.status, 0) << writer.err;
    ASSERT_EQ(reader.status, 0) << reader.err;
    EXPECT_EQ(std::stoi(reader.out), 0) << "reads that saw one table changed and the other not";
    Database db(data, data / "work");
    EXPECT_EQ(db.query("SELECT V FROM Doi").rows[0][0], rarove::db::Value(std::int64_t{300}));
}

// Units committed before a table is rewritten whole (pack) must never be replayed onto the
// rewritten file: the rows that moved would be overwritten.
TEST(CommitLog, PackAfterUnitsKeepsEveryRowWhenReopened) {
    rarove::test::TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    {
        Database db(data, data / "work");
        db.execute("CREATE TABLE T (ID DECIMAL(10,0))");
        for (int i = 1; i <= 6; ++i)
            db.execute("INSERT INTO T (ID) VALUES (?)", {std::int64_t{i}});
    }
    {
        Database db(data, data / "work");
        db.execute("DELETE FROM T WHERE ID IN (2, 3)");
        db.packTable(Folder::Data, "T");
        Database other(data, data / "work");  // a second program opening the folder meanwhile
        EXPECT_EQ(other.query("SELECT COUNT(*) FROM T").rows[0][0],
                  rarove::db::Value(std::int64_t{4}));
    }
    Database db(data, data / "work");
    auto rs = db.query("SELECT ID FROM T ORDER BY ID");
    ASSERT_EQ(rs.size(), 4u);
    EXPECT_EQ(rs.rows[2][0], rarove::db::Value(std::int64_t{5}));
    EXPECT_EQ(rs.rows[3][0], rarove::db::Value(std::int64_t{6}));
}
