// A cancellation is all or nothing even when the program dies at any file operation: the
// cancelling process ends itself before its N-th file operation, for every N, and the
// folder, once opened again, holds every table exactly as before or exactly as after.
#include <gtest/gtest.h>

#include <map>

#include "collect/receipt_fixture.h"
#include "db/database.h"
#include "db/file_io.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace rarove::collect::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> files(const fs::path& data) {
    std::map<std::string, std::string> s;
    for (const auto& t : receiptTables())
        s[t] = db::io::readWholeFile(data / t);
    return s;
}

void copyTables(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& t : receiptTables())
        fs::copy_file(from / t, to / t);
}

TEST(ReceiptCancelCrash, EveryTableIsExactlyBeforeOrExactlyAfter) {
    rarove::test::TempDir dir;
    const fs::path pristine = dir / "pristine";
    fs::create_directories(pristine);
    {
        db::Database db(pristine, pristine / "work");
        createReceiptTables(db);
        writeHousehold(db, 1, "DEALU", "12", "POPESCU ION");
        writeHousehold(db, 2, "VALEA", "7", "IONESCU ANA");
        Posting p;
        p.idgos = 1;
        p.idanul = 7;
        p.idchit = 30;
        p.village = "DEALU";
        p.rol = "12";
        post(db, p);
    }
    const auto before = files(pristine);

    const fs::path full = dir / "full";
    copyTables(pristine, full);
    const auto helper = rarove::test::helperPath("receipt_cancel");
    auto r = rarove::test::run(helper, {full.string(), "30", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const long operations = std::stol(r.out);
    ASSERT_GT(operations, 5);
    const auto after = files(full);
    ASSERT_NE(before, after);

    int sawBefore = 0, sawAfter = 0;
    bool finished = false;
    for (long n = 0; n <= operations + 100 && !finished; ++n) {
        const fs::path run = dir / "run";
        copyTables(pristine, run);
        auto c = rarove::test::run(helper, {run.string(), "30", "1"}, "",
                                   {"RAROVE_IO_CRASH_AFTER=" + std::to_string(n)});
        if (c.status == 0)
            finished = true;
        else
            ASSERT_EQ(c.status, 86) << "crash point " << n << ": " << c.err;
        { db::Database reopened(run, run / "work"); }
        const auto now = files(run);
        if (now == before) {
            ++sawBefore;
        } else if (now == after) {
            ++sawAfter;
        } else {
            for (const auto& t : receiptTables())
                ADD_FAILURE() << "crash point " << n << ": " << t << " is "
                              << (now.at(t) == before.at(t)  ? "before"
                                  : now.at(t) == after.at(t) ? "after"
                                                             : "neither");
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 1);  // at least one crash after the commit point, and the clean run
}

}  // namespace
}  // namespace rarove::collect::test
