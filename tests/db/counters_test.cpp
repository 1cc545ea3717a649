#include "db/counters.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "db/errors.h"
#include "db/lock_file.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace rarove::db {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

long elapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Waits until the lock file holds a holder line; returns it.
std::string waitForHolder(const std::filesystem::path& lock) {
    auto start = Clock::now();
    while (elapsedMs(start) < 20000) {
        std::string rec = readBytes(lock);
        if (rec.find("\r\n") != std::string::npos) return rec;
        std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "the holder never took the lock";
    return {};
}

// A process id that is surely not running any more.
long deadPid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

std::string hostOf(const std::string& record) {
    std::istringstream in(record);
    std::string host;
    in >> host;
    return host;
}

TEST(CounterFile, MissingKeyAllocatesOneAndCreatesRaroveIni) {
    test::TempDir dir;
    CounterFile counters(dir.path());
    EXPECT_EQ(counters.path(), dir / "Rarove.ini");
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "1");
    EXPECT_EQ(readBytes(dir / "Rarove.ini"), "[Server]\r\nIDGOS=2\r\n");
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "2");
    EXPECT_EQ(counters.peek("Server", "IDGOS"), "3");
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini.lck"));  // released
}

TEST(CounterFile, EmptyValueReadsAsOne) {
    test::TempDir dir;
    writeBytes(dir / "Rarove.ini", "[Server]\r\nIDDAT=\r\n");
    CounterFile counters(dir.path());
    EXPECT_EQ(counters.peek("Server", "IDDAT"), "1");
    EXPECT_EQ(counters.peek("Server", "MISSING"), "1");
    EXPECT_EQ(counters.peek("NoSection", "IDDAT"), "1");
    EXPECT_EQ(counters.allocate("Server", "IDDAT"), "1");
    EXPECT_EQ(counters.get("Server", "IDDAT"), "2");
}

TEST(CounterFile, AfterResetTo58AllocateReturns58AndStores59) {
    test::TempDir dir;
    CounterFile counters(dir.path());
    for (int i = 0; i < 5; ++i)
        counters.allocate("Server", "IDGOS");
    counters.set("Server", "IDGOS", "58");  // the start-up reset with households 1..57
    EXPECT_EQ(counters.peek("Server", "IDGOS"), "58");
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "58");
    EXPECT_EQ(counters.get("Server", "IDGOS"), "59");
    EXPECT_EQ(readBytes(dir / "Rarove.ini"), "[Server]\r\nIDGOS=59\r\n");
}

TEST(CounterFile, PeekWritesNothing) {
    test::TempDir dir;
    CounterFile counters(dir.path());
    EXPECT_EQ(counters.peek("Server", "IDGOS"), "1");
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini"));
    writeBytes(dir / "Rarove.ini", "[Server]\nIDGOS = 7\n");  // LF, blanks: left as they are
    EXPECT_EQ(counters.peek("SERVER", "idgos"), "7");
    EXPECT_EQ(counters.get("Server", "IDGOS"), "7");
    counters.set("Server", "IDGOS", "7");  // same value: no rewrite either
    EXPECT_EQ(readBytes(dir / "Rarove.ini"), "[Server]\nIDGOS = 7\n");
}

TEST(CounterFile, NonIntegerValueIsRefusedAndLeftAlone) {
    test::TempDir dir;
    writeBytes(dir / "Rarove.ini", "[Server]\r\nIDGOS=12a\r\n");
    CounterFile counters(dir.path());
    try {
        counters.allocate("Server", "IDGOS");
        FAIL() << "expected ValueError";
    } catch (const ValueError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("Server"), std::string::npos) << m;
        EXPECT_NE(m.find("IDGOS"), std::string::npos) << m;
        EXPECT_NE(m.find("\"12a\""), std::string::npos) << m;
    }
    EXPECT_EQ(readBytes(dir / "Rarove.ini"), "[Server]\r\nIDGOS=12a\r\n");
    EXPECT_EQ(counters.peek("Server", "IDGOS"), "12a");  // peek does not judge
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini.lck"));
    for (const char* bad : {"1.5", "0x10", "- 3", "-", "+", "99999999999999999999"}) {
        counters.set("Server", "IDGOS", bad);
        EXPECT_THROW(counters.allocate("Server", "IDGOS"), ValueError) << bad;
    }
    counters.set("Server", "IDGOS", "9223372036854775807");
    EXPECT_THROW(counters.allocate("Server", "IDGOS"), ValueError);
}

TEST(CounterFile, AllocateKeepsTheTextItRead) {
    test::TempDir dir;
    CounterFile counters(dir.path());
    counters.set("Ion", "CHIT", "0099");
    EXPECT_EQ(counters.allocate("Ion", "CHIT"), "0099");
    EXPECT_EQ(counters.get("Ion", "CHIT"), "100");
    counters.set("Ion", "CHIT", "+5");
    EXPECT_EQ(counters.allocate("Ion", "CHIT"), "+5");
    EXPECT_EQ(counters.get("Ion", "CHIT"), "6");
}

TEST(CounterFile, AllocateBlockReservesConsecutiveValues) {
    test::TempDir dir;
    CounterFile counters(dir.path());
    EXPECT_EQ(counters.allocateBlock("Server", "IDDAT", 10), 1);
    EXPECT_EQ(counters.allocate("Server", "IDDAT"), "11");
    counters.set("Server", "IDDAT", "58");
    EXPECT_EQ(counters.allocateBlock("Server", "IDDAT", 3), 58);
    EXPECT_EQ(counters.peek("Server", "IDDAT"), "61");
    EXPECT_THROW(counters.allocateBlock("Server", "IDDAT", 0), ValueError);
    counters.set("Server", "IDDAT", "x");
    EXPECT_THROW(counters.allocateBlock("Server", "IDDAT", 3), ValueError);
    EXPECT_EQ(counters.get("Server", "IDDAT"), "x");
}

TEST(CounterFile, SectionNamesIgnoreCaseAndOtherContentSurvives) {
    test::TempDir dir;
    writeBytes(
        dir / "Rarove.ini",
        "; do not edit\r\n[Server]\r\nIDGOS=10\r\nPREVIEWL=DA\r\n[Ion]\r\nSERIA=XY\r\nCHIT=5\r\n");
    CounterFile counters(dir.path());
    EXPECT_EQ(counters.allocate("SERVER", "IDGOS"), "10");
    EXPECT_EQ(counters.allocate("Server", "idgos"), "11");
    EXPECT_EQ(counters.allocate("ION", "CHIT"), "5");
    EXPECT_EQ(counters.get("server", "PREVIEWL"), "DA");
    counters.set("SERVER", "PREVIEWL", "NU");
    counters.set("VARIABILE", "ANINCHIS", "DA");
    EXPECT_EQ(
        readBytes(dir / "Rarove.ini"),
        "; do not edit\r\n[Server]\r\nIDGOS=12\r\nPREVIEWL=NU\r\n[Ion]\r\nSERIA=XY\r\nCHIT=6\r\n"
        "[VARIABILE]\r\nANINCHIS=DA\r\n");
}

TEST(CounterFile, FindsTheFileWhateverItsLetterCase) {
    test::TempDir dir;
    writeBytes(dir / "RAROVE.INI", "[SERVER]\r\nIDGOS=40\r\n");
    CounterFile counters(dir.path());
    EXPECT_EQ(counters.path(), dir / "RAROVE.INI");
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "40");
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini"));
    EXPECT_EQ(readBytes(dir / "RAROVE.INI"), "[SERVER]\r\nIDGOS=41\r\n");
}

TEST(CounterFile, UpdateMakesSeveralChangesUnderOneLock) {
    test::TempDir dir;
    CounterFile counters(dir.path());
    counters.update([](IniFile& ini) {
        ini.set("Server", "IDGOS", "58");
        ini.set("Server", "IDDAT", "1");
    });
    EXPECT_EQ(readBytes(dir / "Rarove.ini"), "[Server]\r\nIDGOS=58\r\nIDDAT=1\r\n");
    EXPECT_THROW(counters.update([](IniFile& ini) {
        ini.set("Server", "IDGOS", "1000");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(counters.get("Server", "IDGOS"), "58");  // nothing written
    EXPECT_EQ(counters.read().keys("Server"), (std::vector<std::string>{"IDGOS", "IDDAT"}));
}

TEST(CounterFile, MissingDataFolderIsAnIoError) {
    test::TempDir dir;
    CounterFile counters(dir / "absent");
    try {
        counters.allocate("Server", "IDGOS");
        FAIL() << "expected IoError";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "absent").string()), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(counters.peek("Server", "IDGOS"), IoError);
}

// The key proof: several processes allocate the same counter at once (half of them
// spelling the section differently) and never get the same value.
TEST(CounterFile, ConcurrentProcessesNeverShareAValue) {
    test::TempDir dir;
    const int processes = 6;
    const int each = 100;
    std::vector<std::future<test::RunResult>> runs;
    for (int p = 0; p < processes; ++p) {
        std::string section = p % 2 ? "Server" : "SERVER";
        runs.push_back(std::async(std::launch::async, [&dir, section] {
            return test::run(
                test::helperPath("counter_hammer"),
                {"allocate", dir.path().string(), section, "IDGOS", std::to_string(each)});
        }));
    }
    std::multiset<long> values;
    int interleaved = 0;  // processes whose values are not one unbroken run
    for (auto& r : runs) {
        test::RunResult res = r.get();
        ASSERT_EQ(res.status, 0) << res.err;
        auto got = lines(res.out);
        ASSERT_EQ(got.size(), static_cast<size_t>(each));
        for (const auto& v : got)
            values.insert(std::stol(v));
        if (std::stol(got.back()) - std::stol(got.front()) != each - 1) ++interleaved;
    }
    // The processes really ran at the same time (otherwise the test proves nothing).
    EXPECT_GT(interleaved, 0);
    const long total = processes * each;
    ASSERT_EQ(values.size(), static_cast<size_t>(total));
    EXPECT_EQ(std::set<long>(values.begin(), values.end()).size(), values.size())
        << "two processes got the same value";
    EXPECT_EQ(*values.begin(), 1);
    EXPECT_EQ(*values.rbegin(), total);
    CounterFile counters(dir.path());
    EXPECT_EQ(counters.peek("Server", "IDGOS"), std::to_string(1 + total));
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini.lck"));
}

// Threads of one process, each with its own object, behave like processes.
TEST(CounterFile, ConcurrentThreadsNeverShareAValue) {
    test::TempDir dir;
    const int threads = 4;
    const int each = 60;
    std::vector<std::future<std::vector<long>>> runs;
    for (int t = 0; t < threads; ++t)
        runs.push_back(std::async(std::launch::async, [&dir] {
            CounterFile counters(dir.path());
            std::vector<long> got;
            for (int i = 0; i < each; ++i)
                got.push_back(std::stol(counters.allocate("Server", "IDRC")));
            return got;
        }));
    std::set<long> values;
    for (auto& r : runs)
        for (long v : r.get())
            EXPECT_TRUE(values.insert(v).second) << "duplicate " << v;
    EXPECT_EQ(values.size(), static_cast<size_t>(threads * each));
    EXPECT_EQ(CounterFile(dir.path()).get("Server", "IDRC"), std::to_string(1 + threads * each));
}

// A held lock makes another process wait, then fail with the locked error.
TEST(CounterFile, HeldLockMakesOthersWaitThenFail) {
    test::TempDir dir;
    CounterFile counters(dir.path());
    counters.set("Server", "IDGOS", "100");
    auto holder = std::async(std::launch::async, [&dir] {
        return test::run(test::helperPath("counter_hammer"),
                         {"hold", dir.path().string(), "2500", "ION POPESCU"});
    });
    std::string record = waitForHolder(dir / "Rarove.ini.lck");

    // Another process, waiting 300 ms.
    auto start = Clock::now();
    test::RunResult other =
        test::run(test::helperPath("counter_hammer"),
                  {"allocate", dir.path().string(), "Server", "IDGOS", "1", "300"});
    long waited = elapsedMs(start);
    EXPECT_EQ(other.status, 3) << other.out << other.err;
    EXPECT_NE(other.err.find("Fisierul de contoare Rarove.ini este blocat de alt utilizator"),
              std::string::npos)
        << other.err;
    EXPECT_NE(other.err.find("Incercati din nou."), std::string::npos) << other.err;
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 2000);

    // This process, waiting 200 ms: the message names the holding computer, process and
    // user.
    counters.setLockWait(200ms);
    start = Clock::now();
    try {
        counters.allocate("Server", "IDGOS");
        FAIL() << "expected LockedError";
    } catch (const LockedError& e) {
        std::istringstream in(record);
        std::string host, pid;
        in >> host >> pid;
        EXPECT_EQ(std::string(e.what()),
                  "Fisierul de contoare Rarove.ini este blocat de alt utilizator (calculatorul " +
                      host + ", procesul " + pid +
                      ", utilizatorul ION POPESCU). Incercati din nou.");
    }
    EXPECT_GE(elapsedMs(start), 200);

    // Waiting long enough succeeds once the holder lets go; nothing was lost.
    counters.setLockWait(10s);
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "100");
    EXPECT_EQ(holder.get().status, 0);
    EXPECT_EQ(counters.get("Server", "IDGOS"), "101");
}

// Another thread of this process holding the lock also makes a caller wait and fail.
TEST(CounterFile, LockHeldByAnotherThreadTimesOut) {
    test::TempDir dir;
    LockFile lock(dir / "Rarove.ini.lck");
    ASSERT_TRUE(lock.acquire(0ms, 5s));
    CounterFile counters(dir.path());
    counters.setLockWait(100ms);
    auto r = std::async(std::launch::async, [&] { return counters.allocate("Server", "IDGOS"); });
    EXPECT_THROW(r.get(), LockedError);
    lock.release();
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "1");
}

// A holder killed while holding the lock leaves its lock file; the next caller breaks
// it at once (its process is gone) and the counter is intact.
TEST(CounterFile, LockOfAKilledProcessIsBroken) {
    test::TempDir dir;
    CounterFile counters(dir.path());
    counters.set("Server", "IDGOS", "7");
    auto holder = std::async(std::launch::async, [&dir] {
        return test::run(test::helperPath("counter_hammer"),
                         {"hold", dir.path().string(), "60000"});
    });
    std::string record = waitForHolder(dir / "Rarove.ini.lck");
    std::istringstream in(record);
    std::string host;
    long pid = 0;
    in >> host >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    EXPECT_EQ(holder.get().status, 128 + SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(dir / "Rarove.ini.lck"));  // left behind

    counters.setLockWait(2s);  // well under the 5 s stale age: broken for the dead pid
    auto start = Clock::now();
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "7");
    EXPECT_LT(elapsedMs(start), 1000);
    EXPECT_EQ(counters.get("Server", "IDGOS"), "8");
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini.lck"));
}

TEST(CounterFile, LockFileOfADeadLocalProcessIsBrokenAtOnce) {
    test::TempDir dir;
    std::string host = hostOf(LockFile::ownRecord());
    writeBytes(dir / "Rarove.ini.lck",
               host + " " + std::to_string(deadPid()) + " 2010-01-01 00:00:00\r\n");
    CounterFile counters(dir.path());
    counters.setLockWait(0ms);
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "1");
}

// A lock file left by another computer (nobody holds its byte-range lock) is broken
// only after it has stayed unchanged for the stale age.
TEST(CounterFile, AbandonedLockOfAnotherComputerIsBrokenAfterTheStaleAge) {
    test::TempDir dir;
    writeBytes(dir / "Rarove.ini.lck", "ALT-PC 4242 2010-01-01 00:00:00\r\n");
    CounterFile counters(dir.path());
    counters.setStaleAfter(400ms);
    counters.setLockWait(100ms);
    try {
        counters.allocate("Server", "IDGOS");
        FAIL() << "expected LockedError";
    } catch (const LockedError& e) {
        EXPECT_NE(std::string(e.what()).find("(calculatorul ALT-PC, procesul 4242)"),
                  std::string::npos)
            << e.what();
    }
    counters.setLockWait(5s);
    auto start = Clock::now();
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "1");
    EXPECT_GE(elapsedMs(start), 400);
}

// An empty lock file nobody holds is what a process killed between creating the file and
// writing its line leaves: it is taken over at once, whatever the stale age.
TEST(CounterFile, EmptyLockFileNobodyHoldsIsTakenOverAtOnce) {
    test::TempDir dir;
    writeBytes(dir / "Rarove.ini.lck", "");
    CounterFile counters(dir.path());
    counters.setStaleAfter(1h);
    counters.setLockWait(0ms);  // one attempt
    EXPECT_EQ(counters.allocate("Server", "IDGOS"), "1");
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini.lck"));
}

// Temporary files of rewrites that a killed process never finished are removed; other
// files are not.
TEST(CounterFile, LeftoverTemporaryFilesAreRemoved) {
    test::TempDir dir;
    writeBytes(dir / "Rarove.ini", "[Server]\r\nIDGOS=5\r\n");
    writeBytes(dir / "Rarove.ini.tmp4242-0", "[Server]\r\nIDGOS=");
    writeBytes(dir / "RAROVE.INI.tmp17-3", "");
    writeBytes(dir / "Rarove.ini.tmp-notours", "x");
    writeBytes(dir / "Rarove.ini.bak", "x");
    CounterFile counters(dir.path());
    EXPECT_EQ(counters.removeLeftovers(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "Rarove.ini.tmp4242-0"));
    EXPECT_FALSE(std::filesystem::exists(dir / "RAROVE.INI.tmp17-3"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Rarove.ini.tmp-notours"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Rarove.ini.bak"));
    EXPECT_EQ(counters.get("Server", "IDGOS"), "5");
}

}  // namespace
}  // namespace rarove::db
