// A folder opened read-only: read as usual, never written, not even a lock or log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "db/backup.h"
#include "db/errors.h"
#include "db/file_io.h"
#include "db/redo_log.h"
#include "engine_fixture.h"

namespace rarove::db {
namespace {

using testing::EngineTest;
using testing::num;
using testing::txt;

class ReadOnlyFolder : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        exec("CREATE TABLE Gospodar (IDGOS DECIMAL(10,0), NUMEP CHAR(30))");
        exec("INSERT INTO Gospodar (IDGOS, NUMEP) VALUES (1, 'Popescu Ion'), (2, 'Ionescu')");
        exec("DELETE FROM Gospodar WHERE IDGOS = 2");
        db.reset();
        // As a folder copied from elsewhere: no lock or log file of ours.
        std::filesystem::remove(dataDir() / "Rarove.lck");
        std::filesystem::remove(dataDir() / kLogName);
    }
    std::map<std::string, std::string> folderFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dataDir()))
            files[e.path().filename().string()] = io::readWholeFile(e.path());
        return files;
    }
    std::unique_ptr<Database> openReadOnly() {
        DatabaseOptions options;
        options.readOnly = true;
        return std::make_unique<Database>(dataDir(), workDir(), options);
    }
};

TEST_F(ReadOnlyFolder, ReadsAndRefusesEveryChangeWithoutWritingAByte) {
    const auto before = folderFiles();
    ASSERT_EQ(before.count("Rarove.lck") + before.count(kLogName), 0u);
    auto ro = openReadOnly();
    EXPECT_EQ(ro->query("SELECT IDGOS, NUMEP FROM Gospodar").rows,
              (std::vector<std::vector<Value>>{{num(1), txt("Popescu Ion")}}));
    int rows = 0;
    ro->readRows(Folder::Data, "Gospodar", {"NUMEP"}, [&](const std::vector<Value>&) { ++rows; });
    EXPECT_EQ(rows, 1);

    for (const char* sql :
         {"INSERT INTO Gospodar (IDGOS) VALUES (3)", "UPDATE Gospodar SET NUMEP = 'X'",
          "DELETE FROM Gospodar", "PACK TABLE Gospodar", "DROP TABLE Gospodar",
          "ALTER TABLE Gospodar ADD OBS CHAR(10)", "CREATE TABLE Nou (A CHAR(1))",
          "CREATE TABLE work.Nou (A CHAR(1))"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(ro->execute(sql), ReadOnlyError);
    }
    EXPECT_THROW(ro->transaction([&] { ro->query("SELECT 1"); }), ReadOnlyError);
    EXPECT_THROW(ro->createTable(Folder::Data, "Nou", {}), ReadOnlyError);
    EXPECT_THROW(ro->packTable(Folder::Data, "Gospodar"), ReadOnlyError);
    // Still usable after the refusals.
    EXPECT_EQ(ro->query("SELECT COUNT(*) FROM Gospodar").rows[0][0], num(1));
    ro.reset();
    EXPECT_EQ(folderFiles(), before);
}

// Units committed to the log but perhaps not to the tables: only a writer may finish them.
TEST_F(ReadOnlyFolder, AFolderWhoseLogHoldsUnitsIsRefusedUntilAWriterSettlesIt) {
    RedoLog(dataDir()).commit({});
    const auto before = folderFiles();
    try {
        openReadOnly();
        ADD_FAILURE() << "opened a folder with units in its log";
    } catch (const ReadOnlyError& e) {
        EXPECT_NE(std::string(e.what()).find(kLogName), std::string::npos) << e.what();
    }
    EXPECT_EQ(folderFiles(), before);
    reopen();  // a program that writes settles the log
    db.reset();
    EXPECT_EQ(openReadOnly()->query("SELECT COUNT(*) FROM Gospodar").rows[0][0], num(1));
}

// A swap of the folder's files left half way by a killed process: only a writer may finish
// it, and until then the folder is refused rather than read with some old and some new files.
TEST_F(ReadOnlyFolder, AFolderWithASwapLeftHalfWayIsRefusedUntilAWriterFinishesIt) {
    const auto staging = dataDir().parent_path() / "Data.restore-new-1-0";
    {
        std::filesystem::create_directories(staging);
        Database other(staging, workDir());
        other.execute("CREATE TABLE Gospodar (IDGOS DECIMAL(10,0), NUMEP CHAR(30))");
        other.execute("INSERT INTO Gospodar (IDGOS) VALUES (7), (8)");
    }
    std::filesystem::create_directories(dataDir().parent_path() / "Data.swap-old-1-0");
    io::replaceFileAtomically(dataDir() / std::string(kSwapRecordName),
                              "RAROVE-SWAP 1\nold=Data.swap-old-1-0\nstaging=Data.restore-new-1-0\n"
                              "out=Gospodar.dbf\nin=Gospodar.dbf\n");
    const auto before = folderFiles();
    try {
        openReadOnly();
        ADD_FAILURE() << "opened a folder with a swap left half way";
    } catch (const ReadOnlyError& e) {
        EXPECT_NE(std::string(e.what()).find(kSwapRecordName), std::string::npos) << e.what();
    }
    EXPECT_EQ(folderFiles(), before);
    reopen();  // a program that writes finishes the swap
    db.reset();
    EXPECT_EQ(openReadOnly()->query("SELECT SUM(IDGOS) FROM Gospodar").rows[0][0], num(15));
    EXPECT_FALSE(std::filesystem::exists(staging));
}

}  // namespace
}  // namespace rarove::db
