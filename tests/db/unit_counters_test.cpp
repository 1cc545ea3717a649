// Counters taken inside a unit of work change with the unit: a unit rolled back leaves the
// numbering as it was, a committed one moves it, a unit whose writer died after the commit
// point moves it when the log is replayed, and nobody outside the unit reads the counter
// in between. The whole wait of a unit stays within its lock wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "db/counters.h"
#include "db/errors.h"
#include "db/folder_lock.h"
#include "db/redo_log.h"
#include "engine_fixture.h"

namespace rarove::db::testing {
namespace {

using namespace std::chrono_literals;

class UnitCounters : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        exec("CREATE TABLE Doc (ID DECIMAL(10,0), NR DECIMAL(10,0))");
        counters.set("Server", "IDCHIT", "10");
        counters.set("CASIER1", "CHIT", "57");
    }
    std::string stored(const char* section, const char* key) {
        return IniFile::load(dataDir() / "Rarove.ini").get(section, key).value_or("");
    }
    CounterFile counters{dataDir()};
};

TEST_F(UnitCounters, RolledBackUnitLeavesTheNumberingAsItWas) {
    const std::string before = fileBytes("Rarove.ini");
    EXPECT_THROW(db->transaction([&] {
        EXPECT_EQ(counters.allocate("SERVER", "IDCHIT"), "10");
        EXPECT_EQ(counters.allocate("Server", "idchit"), "11");  // the unit's own next value
        EXPECT_EQ(counters.allocate("CASIER1", "CHIT"), "57");
        // Inside the unit the counters read as the unit leaves them.
        EXPECT_EQ(counters.peek("Server", "IDCHIT"), "12");
        EXPECT_EQ(CounterFile(dataDir()).get("casier1", "CHIT"), "58");
        exec("INSERT INTO Doc (ID, NR) VALUES (10, 57)");
        throw std::runtime_error("refuzat");
    }),
                 std::runtime_error);
    EXPECT_EQ(fileBytes("Rarove.ini"), before);
    EXPECT_EQ(one("SELECT COUNT(*) FROM Doc"), num(0));
    // The next unit gets the same numbers again.
    db->transaction([&] {
        EXPECT_EQ(counters.allocate("Server", "IDCHIT"), "10");
        EXPECT_EQ(counters.allocate("CASIER1", "CHIT"), "57");
        exec("INSERT INTO Doc (ID, NR) VALUES (10, 57)");
    });
    EXPECT_EQ(stored("Server", "IDCHIT"), "11");
    EXPECT_EQ(stored("CASIER1", "CHIT"), "58");
}

TEST_F(UnitCounters, UnitThatOnlyRaisesCountersCommitsThem) {
    db->transaction([&] {
        EXPECT_EQ(counters.raise("Server", "IDCHIT", 40), 40);
        EXPECT_EQ(counters.raise("Server", "IDCHIT", 7), 40);  // never lowered
        EXPECT_EQ(counters.raise("Server", "IDGOS", 3), 3);    // missing: set
    });
    EXPECT_EQ(stored("Server", "IDCHIT"), "40");
    EXPECT_EQ(stored("Server", "IDGOS"), "3");
    // Outside a unit too.
    EXPECT_EQ(counters.raise("Server", "IDCHIT", 5), 40);
    EXPECT_EQ(stored("Server", "IDCHIT"), "40");
}

// A writer that dies after its commit point but before writing the counter file: the
// replay writes the counters with the tables, once; a counter changed since by hand is
// left as it is.
TEST_F(UnitCounters, ReplayWritesTheCountersOfACommittedUnitOnce) {
    db.reset();
    {
        RedoLog log(dataDir());
        log.commit({}, {{"Server", "IDCHIT", "10", "11"}, {"CASIER1", "CHIT", "57", "58"}});
        ASSERT_TRUE(log.needsRecovery());  // as a writer killed right after the commit point
    }
    EXPECT_EQ(stored("Server", "IDCHIT"), "10");
    reopen();  // opening the folder finishes the unit
    EXPECT_EQ(stored("Server", "IDCHIT"), "11");
    EXPECT_EQ(stored("CASIER1", "CHIT"), "58");

    counters.set("CASIER1", "CHIT", "1");  // a new receipt book
    db.reset();
    {
        RedoLog log(dataDir());
        log.commit({}, {{"Server", "IDCHIT", "10", "11"}});  // the same unit once more
        log.recover();
    }
    EXPECT_EQ(stored("Server", "IDCHIT"), "11");
    EXPECT_EQ(stored("CASIER1", "CHIT"), "1");
}

// A counter taken outside any unit waits for the unit that holds it: it never gets the
// value the unit took and has not yet written.
TEST_F(UnitCounters, CounterTakenOutsideWaitsForTheUnitInProgress) {
    std::promise<void> taken;
    auto unit = std::async(std::launch::async, [&] {
        Database other(dataDir(), workDir());
        CounterFile mine(dataDir());
        other.transaction([&] {
            EXPECT_EQ(mine.allocate("Server", "IDCHIT"), "10");
            other.execute("INSERT INTO Doc (ID) VALUES (10)");
            taken.set_value();
            std::this_thread::sleep_for(300ms);
        });
    });
    taken.get_future().wait();
    EXPECT_EQ(counters.allocate("Server", "IDCHIT"), "11");
    unit.get();
    EXPECT_EQ(stored("Server", "IDCHIT"), "12");
}

// A writer queued behind another unit and then behind a long read gives up within its lock
// wait in total, not within one lock wait per lock.
TEST_F(UnitCounters, QueuedWriterGivesUpWithinTheLockWait) {
    using Clock = std::chrono::steady_clock;
    const auto wait = 1500ms;
    std::promise<void> writing, reading;
    std::atomic<bool> stop{false};
    // Another unit holds the writer lock for most of the wait ...
    auto other = std::async(std::launch::async, [&] {
        Database first(dataDir(), workDir());
        first.transaction([&] {
            writing.set_value();
            std::this_thread::sleep_for(1000ms);
        });
    });
    // ... and a long read keeps commits out meanwhile and after it.
    auto reader = std::async(std::launch::async, [&] {
        FolderLock lock(dataDir());
        lock.lockRead(10s);
        reading.set_value();
        while (!stop)
            std::this_thread::sleep_for(10ms);
        lock.unlockRead();
    });
    writing.get_future().wait();
    reading.get_future().wait();
    Database queued(dataDir(), workDir(), DatabaseOptions{wait});
    const auto start = Clock::now();
    EXPECT_THROW(queued.transaction([&] {
        EXPECT_EQ(counters.allocate("Server", "IDCHIT"), "10");
        queued.execute("INSERT INTO Doc (ID) VALUES (2)");
    }),
                 LockedError);
    const auto waited = Clock::now() - start;
    stop = true;
    other.get();
    reader.get();
    // The writer lock took about 1 s of the 1.5 s; the apply lock had the rest. One wait
    // per lock would have made it 2.5 s.
    EXPECT_GE(waited, wait - 50ms);
    EXPECT_LT(waited, wait + 700ms);
    EXPECT_EQ(stored("Server", "IDCHIT"), "10");
}

}  // namespace
}  // namespace rarove::db::testing
