// A payment commit is all or nothing: the writer is a child process that ends itself before
// its N-th file operation, for every N, and the data folder, once opened again, holds every
// table and the counter file exactly as before the payment or exactly as after it. The
// numbers the payment took (IDANUL, IDCHIT, the cashier's CHIT) move with it: a commit
// killed after taking them leaves the numbering where it was.
#include <gtest/gtest.h>

#include <map>

#include "collect_fixture.h"
#include "db/file_io.h"
#include "support/process.h"

namespace rarove::collect::test {
namespace {

namespace fs = std::filesystem;

// Every table file of the folder, and the counter file, by name.
std::map<std::string, std::string> tables(const fs::path& data) {
    std::map<std::string, std::string> s;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().extension() == ".dbf" || e.path().filename() == "Rarove.ini")
            s[e.path().filename().string()] = db::io::readWholeFile(e.path());
    return s;
}

void copyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

TEST(PaymentCrash, FolderHoldsAllOfThePostingOrNoneOfIt) {
    rarove::test::TempDir dir;
    const fs::path pristine = dir / "pristine";
    {
        auto state = app::AppState::forProgramFolder(dir / "prog");
        app::MemoryRegistry registry;
        app::Settings settings;
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        db::CounterFile counters(state.dataFolder);
        fillPaymentFixture(*result.database, counters);
        result.database.reset();
        copyFolder(state.dataFolder, pristine);
    }
    const auto before = tables(pristine);
    const std::string writer = rarove::test::helperPath("payment_writer");

    const fs::path full = dir / "full";
    copyFolder(pristine, full);
    auto r = rarove::test::run(writer, {full.string(), (dir / "work").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const long operations = std::stol(r.out);
    ASSERT_GT(operations, 10);
    { db::Database reopened(full, dir / "work"); }
    const auto after = tables(full);
    ASSERT_NE(before, after);
    ASSERT_NE(before.at("Rarove.ini"), after.at("Rarove.ini"));  // the numbers moved
    {
        db::Database check(full, dir / "work");
        EXPECT_EQ(db::toText(check.query("SELECT COUNT(*) FROM Chitante").rows[0][0]), "3");
    }

    int sawBefore = 0, sawAfter = 0;
    for (long n = 0; n <= operations; ++n) {
        const fs::path run = dir / "run";
        copyFolder(pristine, run);
        auto c = rarove::test::run(writer, {run.string(), (dir / "work").string()}, "",
                                   {"RAROVE_IO_CRASH_AFTER=" + std::to_string(n)});
        if (n < operations) {
            ASSERT_EQ(c.status, 86) << "crash point " << n << ": " << c.err;
        }
        { db::Database reopened(run, dir / "work"); }
        const auto now = tables(run);
        if (now == before) {
            ++sawBefore;
        } else if (now == after) {
            ++sawAfter;
        } else {
            for (const auto& [name, bytes] : now)
                if (bytes != before.at(name) && bytes != after.at(name))
                    ADD_FAILURE() << "crash point " << n << ": " << name << " is half written";
        }
    }
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}

}  // namespace
}  // namespace rarove::collect::test
