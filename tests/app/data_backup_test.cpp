/*
 * Tests the automatic backups of the local data folder: how archive names are numbered within a
 * day, when the registry's backup folder is offered, and what backupLocalData stores. Installation
 * gives each test a temporary program folder whose local data folder holds a 1000-byte Ini.dbf.
 * Pointing state.dataFolder elsewhere puts the installation in network mode. Archives are read
 * back with inspectBackup to check which files were stored and at what sizes.
 */
#include "app/data_backup.h"

#include <gtest/gtest.h>

#include "db/redo_log.h"
#include <unistd.h>

#include <fstream>
#include <map>

#include "app/registry.h"
#include "db/backup.h"
#include "db/database.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rarove::app::AppState;

// Binary mode, so the file size equals the byte count exactly.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A program folder whose local data folder holds one table file.
struct Installation {
    rarove::test::TempDir home;
    // Depends on home being constructed first, which declaration order guarantees.
    AppState state = AppState::forProgramFolder(home.path());
    Installation() {
        fs::create_directories(state.localDataFolder());
        writeFile(state.localDataFolder() / "Ini.dbf", std::string(1000, 'x'));
    }
};

TEST(DataBackup, BackupsOfOneDayTakeTheFirstFreeNumber) {
    Installation inst;
    rarove::test::TempDir backups;
    const std::chrono::year_month_day day = 2010y / std::chrono::March / 5d;
    // Names take the form day.month.year_N.v10, with N counting from 0; each backup creates its
    // archive, so the next call sees that number taken.
    for (const char* expected : {"05.03.2010_0.v10", "05.03.2010_1.v10", "05.03.2010_2.v10"}) {
        const fs::path archive = rarove::app::automaticBackupPath(backups.path(), day);
        EXPECT_EQ(archive, backups.path() / expected);
        // Returns 1 here, with Ini.dbf the only file in the local data folder.
        EXPECT_EQ(rarove::app::backupLocalData(inst.state, archive), 1u);
        ASSERT_TRUE(fs::exists(archive));
    }
    // A gap is filled first; another day starts again at 0.
    fs::remove(backups.path() / "05.03.2010_1.v10");
    // With _0 and _2 still present, the first free number is 1, not 3.
    EXPECT_EQ(rarove::app::automaticBackupPath(backups.path(), day),
              backups.path() / "05.03.2010_1.v10");
    EXPECT_EQ(rarove::app::automaticBackupPath(backups.path(), 2010y / std::chrono::December / 31d),
              backups.path() / "31.12.2010_0.v10");
}

TEST(DataBackup, AutomaticBackupOnlyInLocalModeIntoAWritableFolder) {
    rarove::test::TempDir backups;
    rarove::test::TempDir shared;
    writeFile(backups.path() / "fisier", "not a folder");
    const fs::path readOnly = backups.path() / "protejat";
    fs::create_directory(readOnly);
    // Made read-only for the probe, then restored at the end of the test so the temporary folder
    // can be removed.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);

    struct Case {
        const char* name;
        bool network;
        std::string value;
        bool offered;
    };
    std::vector<Case> cases = {
        {"writable folder", false, backups.path().string(), true},
        {"blanks around it", false, "  " + backups.path().string() + " ", true},
        {"none set", false, "", false},
        {"missing folder", false, (backups.path() / "lipsa").string(), false},
        {"a file, not a folder", false, (backups.path() / "fisier").string(), false},
        {"network mode", true, backups.path().string(), false},
    };
    // The superuser writes into a read-only folder anyway.
    if (::geteuid() != 0) cases.push_back({"read-only folder", false, readOnly.string(), false});
    // Each case gets its own Installation and registry, so no case affects another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        if (c.network) inst.state.dataFolder = shared.path();
        rarove::app::MemoryRegistry registry;
        registry.set(rarove::app::kRegBackupFolder, c.value);
        // The folder with blanks around it still compares equal to backups.path(), so the registry
        // value is trimmed.
        const auto folder = rarove::app::automaticBackupFolder(inst.state, registry);
        EXPECT_EQ(folder.has_value(), c.offered);
        if (folder) {
            EXPECT_EQ(*folder, backups.path());
        }
        // The test file never stays behind.
        EXPECT_FALSE(fs::exists(backups.path() / "Test.txt"));
    }
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST(DataBackup, BackupSettlesTheCommitLogAndSavesTheLocalFolderOnly) {
    Installation inst;
    rarove::test::TempDir shared;
    writeFile(shared.path() / "Retea.dbf", "shared folder");
    inst.state.dataFolder = shared.path();  // network mode: the shared folder is in use

    // Opened over the local data folder, so the Alfa table and its log land there rather than in
    // the shared folder.
    rarove::db::Database db(inst.state.localDataFolder(), inst.state.programFolder);
    db.execute("CREATE TABLE Alfa (ID DECIMAL(10,0), NUME CHAR(20))");
    for (int i = 0; i < 20; ++i)
        db.execute("INSERT INTO Alfa (ID, NUME) VALUES (?, ?)",
                   {std::int64_t{i}, std::string("NUME")});
    const fs::path log = inst.state.localDataFolder() / "Rarove.jnl";
    ASSERT_TRUE(fs::exists(log));
    // Records are confirmed before the backup, so the later check shows that the backup itself
    // emptied the log.
    ASSERT_TRUE(rarove::db::RedoLog(inst.state.localDataFolder()).hasRecords());

    rarove::test::TempDir out;
    rarove::app::backupLocalData(inst.state, out / "a.v10");
    std::map<std::string, std::uint64_t> stored;
    for (const auto& e : rarove::db::inspectBackup(out / "a.v10"))
        stored[e.fileName] = e.size;
    // The shared folder's file is left out even though state.dataFolder points at it.
    EXPECT_EQ(stored.count("Retea.dbf"), 0u);
    EXPECT_EQ(stored["Ini.dbf"], 1000u);
    // Stored at the table file's size on disk after the log was settled into it.
    EXPECT_EQ(stored["Alfa.dbf"], fs::file_size(inst.state.localDataFolder() / "Alfa.dbf"));
    // The log was emptied before the copy: what it held is in the tables, and the log
    // itself is not stored.
    EXPECT_FALSE(rarove::db::RedoLog(inst.state.localDataFolder()).hasRecords());
    EXPECT_EQ(stored.count("Rarove.jnl"), 0u);
}

}  // namespace
