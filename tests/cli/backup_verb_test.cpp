/*
 * Checks the backup and restore verbs of the command-line tool against a temporary home holding
 * one small table. The fixture prefixes every run with the home, and names() reads the table back
 * through the sql verb so each step can compare contents. A round trip must bring a deleted row
 * back. A damaged or missing archive must fail with its message and leave the table as it was.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;

class BackupVerb : public ::testing::Test {
protected:
    rarove::test::TempDir home;
    // Archive path inside the temporary home, shared by backup and restore.
    std::string archive = (home / "salvare.v10").string();

    rarove::test::RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home.path().string()});
        return run(cliPath(), args);
    }
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions may only appear in functions
    // that return void.
    std::string names() {
        const auto r = cli({"sql", "SELECT NUME FROM Gospodar ORDER BY IDGOS"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

TEST_F(BackupVerb, BackupAndRestoreRoundTrip) {
    std::filesystem::create_directory(home / "Data");
    ASSERT_EQ(cli({"create-table", "Gospodar", "(IDGOS DECIMAL(10,0), NUME CHAR(30))"}).status, 0);
    // Inserts rows 1 and 2 through bound parameters: the row number and a name built from it.
    for (const char* row : {"1", "2"})
        ASSERT_EQ(cli({"sql", "INSERT INTO Gospodar (IDGOS, NUME) VALUES (?, ?)", row,
                       std::string("Popescu ") + row})
                      .status,
                  0);
    const std::string before = names();
    ASSERT_EQ(before, "NUME\nPopescu 1\nPopescu 2\n");

    const auto backup = cli({"backup", archive});
    ASSERT_EQ(backup.status, 0) << backup.err;
    // The table only: the commit log is settled into it and never stored.
    EXPECT_NE(backup.out.find("Fisiere salvate: 1\n"), std::string::npos) << backup.out;

    // Removes row 1 after the backup, so the restore has something to bring back.
    ASSERT_EQ(cli({"sql", "DELETE FROM Gospodar WHERE IDGOS = 1"}).status, 0);
    ASSERT_EQ(names(), "NUME\nPopescu 2\n");

    const auto restore = cli({"restore", archive});
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_NE(restore.out.find("Restaurare incheiata cu succes !\n"), std::string::npos);
    EXPECT_NE(restore.out.find("Gospodar.dbf\t"), std::string::npos) << restore.out;
    // The restore brings back exactly the rows that existed when the backup was taken.
    EXPECT_EQ(names(), before);
}

TEST_F(BackupVerb, BadArchiveIsRefusedWithItsMessage) {
    std::filesystem::create_directory(home / "Data");
    ASSERT_EQ(cli({"create-table", "Gospodar", "(IDGOS DECIMAL(10,0), NUME CHAR(30))"}).status, 0);
    ASSERT_EQ(cli({"sql", "INSERT INTO Gospodar (IDGOS, NUME) VALUES (1, 'Ion')"}).status, 0);
    // Writes bytes that do not form a valid archive, ending in the text ../; restore must refuse
    // them.
    std::ofstream(archive, std::ios::binary)
        << std::string("\x01\x00\x00\x00\x03\x00\x00\x00", 8) << "../";
    const auto r = cli({"restore", archive});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("este deteriorata"), std::string::npos) << r.err;
    // The refused restore leaves the existing table untouched.
    EXPECT_EQ(names(), "NUME\nIon\n");

    // An archive path that does not exist is refused with its own message.
    const auto missing = cli({"restore", (home / "nu.v10").string()});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("nu exista !"), std::string::npos) << missing.err;
}

}  // namespace
