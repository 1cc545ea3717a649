/*
 * Checks the start-up sequence run by runStartup against a temporary program folder, an in-memory
 * registry and a settings object: table creation, settings and classification seed, counter
 * resets, packing, orphan-row cleanup, the village list and the fall-back from an incomplete
 * shared server folder. StartupTest owns one AppState whose folders lie under a TempDir and
 * records every progress report. prepare lets a test build tables in the local data folder before
 * start runs the sequence. ServerFolderTest adds a shared folder missing one chosen table, and
 * HelperTest starts once in SetUp and then tests helpers that need a ready database. Tests that
 * start twice release the first result's database before starting again.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/folder_files.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/table_lookups.h"
#include "cash/classification_codes.h"
#include "cash/classification_seed.h"
#include "db/counters.h"
#include "db/schema.h"
#include "support/temp_dir.h"

namespace rarove::app {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Reads the whole file in binary mode so comparisons see every byte, line endings included; a file
// that cannot be opened yields an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates and writes exactly the given bytes, used to plant damaged tables and stray files.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The table is named by its file name and quoted as an identifier; the single cell is expected to
// hold a 64-bit integer.
std::int64_t count(db::Database& db, const std::string& table) {
    return std::get<std::int64_t>(db.query("SELECT COUNT(*) FROM \"" + table + "\"").rows[0][0]);
}

// Collects the first column of every result row as text, in the order the query returns them.
std::vector<std::string> column(db::Database& db, const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& row : db.query(sql).rows)
        out.push_back(db::toText(row[0]));
    return out;
}

class StartupTest : public ::testing::Test {
protected:
    // Declared before state so the folder exists as a path before state is built from it, since
    // members initialise in declaration order.
    TempDir dir;
    AppState state = AppState::forProgramFolder(dir / "prog");
    MemoryRegistry registry;
    Settings settings;
    // Every progress report of the latest start, cleared at the beginning of each start.
    std::vector<StartupProgress> reports;

    // Runs the whole sequence with the fixture's state, settings and registry, appending each
    // report as it arrives.
    StartupResult start(const StartupHooks& hooks = {}) {
        reports.clear();
        return runStartup(state, settings, registry, hooks,
                          [&](const StartupProgress& p) { reports.push_back(p); });
    }

    // Runs fn on the local data folder before start-up.
    template <typename Fn>
    void prepare(Fn fn) {
        // Start-up has not run yet, so the local data folder must be created before a database can
        // be opened on it.
        fs::create_directories(state.localDataFolder());
        // This database goes out of scope when prepare returns, before start opens its own.
        db::Database db(state.localDataFolder(), state.programFolder);
        fn(db);
    }

    // The file must be a table known to the schema, as the lookup result is used without a check.
    void createFromSchema(db::Database& db, const std::string& file) {
        db.createTable(db::Folder::Data, file, db::findTable(file)->fields);
    }
};

TEST_F(StartupTest, FreshFolderGetsEveryTableSettingsSeedAndCounters) {
    const auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    EXPECT_FALSE(result.serverError);
    // With no server value in the registry, the data folder is the local one.
    EXPECT_TRUE(state.localMode());
    EXPECT_EQ(state.dataFolder, state.localDataFolder());
    auto& db = *result.database;

    // Each permanent table gets exactly the field list its schema declares.
    for (const auto& schema : db::permanentTables()) {
        SCOPED_TRACE(schema.file);
        ASSERT_TRUE(fs::exists(state.localDataFolder() / schema.file));
        EXPECT_EQ(db.tableFields(db::Folder::Data, schema.file), schema.fields);
    }
    // Pins one wide table's layout: 56 fields from IDGOS to L11E.
    const auto pag1 = db.tableFields(db::Folder::Data, "Pag1.dbf");
    ASSERT_EQ(pag1.size(), 56u);
    EXPECT_EQ(pag1.front().name, "IDGOS");
    EXPECT_EQ(pag1.back().name, "L11E");

    // The settings table is seeded with 336 rows; two of them are checked by form and name.
    EXPECT_EQ(count(db, "Ini.dbf"), 336);
    EXPECT_EQ(db.query("SELECT VALOARE FROM \"Ini.dbf\" WHERE FORMA = 'FORM4' AND NUME = 'EC1ZA'")
                  .rows[0][0],
              db::Value(std::string("40")));
    EXPECT_EQ(db.query("SELECT VALOARE FROM \"Ini.dbf\" WHERE FORMA = 'FR12' AND NUME = 'G1A'")
                  .rows[0][0],
              db::Value(std::string("0")));

    // The seed in its order, identifiers 1 to 11 from the counter.
    auto seed = db.query("SELECT IDCOD, GRUPA, CODCLF, CODCLJ, TIP FROM \"CODCL.dbf\"");
    // IDCOD runs from 1 upward, so row i holds i + 1, and the per-person codes start blank.
    ASSERT_EQ(seed.size(), cash::classificationSeed().size());
    for (size_t i = 0; i < seed.size(); ++i) {
        const auto& want = cash::classificationSeed()[i];
        EXPECT_EQ(seed.rows[i][0], db::Value(static_cast<std::int64_t>(i + 1)));
        EXPECT_EQ(db::toText(seed.rows[i][1]), want.grupa);
        EXPECT_EQ(db::toText(seed.rows[i][2]), "");
        EXPECT_EQ(db::toText(seed.rows[i][4]), want.tip);
    }

    // IDCOD stands at 12 because the seed took 1 to 11; the other counters start at 1.
    db::CounterFile counters(state.dataFolder);
    EXPECT_EQ(counters.peek("Server", "IDGOS"), "1");
    EXPECT_EQ(counters.get("Server", "IDCHIT"), "1");
    EXPECT_EQ(counters.get("Server", "IDCOD"), "12");
    EXPECT_FALSE(counters.get("Server", "IDDETA"));  // only ever incremented

    // The registry learns the program folder and the version title.
    EXPECT_EQ(registry.get(kRegProgramFolder), state.programFolder.string());
    EXPECT_EQ(registry.get(kRegVersion), kVersionTitle);

    // Reports: every step in order, the bar ends full, the status changes at step 10.
    ASSERT_FALSE(reports.empty());
    // The first report shows the loading-data status and the last reaches step 13 at 100 percent;
    // step and percent never go back.
    EXPECT_EQ(reports.front().status, kStatusLoadingData);
    EXPECT_EQ(reports.back().step, 13);
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(reports.back().status, kStatusLoading);
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_LE(reports[i - 1].step, reports[i].step);
        EXPECT_LE(reports[i - 1].percent, reports[i].percent);
    }
}

TEST_F(StartupTest, ExistingTableIsLeftByteForByteAndHooksRunInOrder) {
    prepare([&](db::Database& db) {
        createFromSchema(db, "Gospodar.dbf");
        db.execute(
            "INSERT INTO \"Gospodar.dbf\" (IDGOS, SATUL, ROL, NUMEP) VALUES (7, 'Arini', '12', "
            "'POP ION')");
    });
    // Captured before start so the check below proves neither creation nor packing rewrote the
    // existing table.
    const auto gospodar = state.localDataFolder() / "Gospodar.dbf";
    const std::string before = readBytes(gospodar);

    std::vector<std::string> order;
    StartupHooks hooks;
    // Hooks receive a context whose db and state are those of the running sequence.
    hooks.createFiles.push_back([&](StartupContext& ctx) {
        // Templates come after the classification codes and before the other tables.
        order.push_back("files");
        EXPECT_TRUE(ctx.db.tableExists(db::Folder::Data, "CODCL.dbf"));
        EXPECT_FALSE(ctx.db.tableExists(db::Folder::Data, "DefZone.dbf"));
    });
    hooks.upgrade.push_back([&](StartupContext& ctx) {
        order.push_back("upgrade");
        EXPECT_TRUE(ctx.db.tableExists(db::Folder::Data, "Confirm.dbf"));
        // Set through the context and read back from the fixture's state after start.
        ctx.state.householdTableEmptyAtUpgrade = true;
    });
    const auto result = start(hooks);
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    EXPECT_EQ(order, (std::vector<std::string>{"files", "upgrade"}));
    EXPECT_TRUE(state.householdTableEmptyAtUpgrade);

    EXPECT_EQ(readBytes(gospodar), before);
    for (const auto& schema : db::permanentTables())
        EXPECT_TRUE(result.database->tableExists(db::Folder::Data, schema.file)) << schema.file;
    // The village list is read from the household table created before start.
    EXPECT_EQ(state.villages, std::vector<std::string>{"Arini"});
}

TEST_F(StartupTest, SecondStartAltersNoSettingsOrCodes) {
    {
        // Scoped so the first database is released before the second start.
        auto first = start();
        ASSERT_EQ(first.outcome, StartupOutcome::Ready) << first.error;
        first.database->execute("UPDATE \"Ini.dbf\" SET VALOARE = '41' WHERE NUME = 'EC1ZA'");
        first.database->execute("DELETE FROM \"CODCL.dbf\" WHERE IDCOD = 11");
    }
    const auto again = start();
    ASSERT_EQ(again.outcome, StartupOutcome::Ready) << again.error;
    // The deleted code stays deleted: an existing classification table is not seeded again.
    EXPECT_EQ(count(*again.database, "CODCL.dbf"), 10);
    // The edited value read from the table wins over the seed value of 40.
    EXPECT_EQ(settings.text("EC1ZA"), "41");
    // The counter is never lowered: 11 may already be in another process's hands.
    EXPECT_EQ(db::CounterFile(state.dataFolder).get("Server", "IDCOD"), "12");
}

// An undo identifier used only by balance snapshots or by a document without debit still
// counts: the next document must get a new one.
TEST_F(StartupTest, UndoCounterCountsEverySnapshotTableAndTheReceipts) {
    prepare([&](db::Database& db) {
        createFromSchema(db, "UndelDat.dbf");
        createFromSchema(db, "UndelSold.dbf");
        createFromSchema(db, "Chitante.dbf");
        db.execute("INSERT INTO \"UndelDat.dbf\" (IDANUL, IDDAT) VALUES (4, 1)");
        db.execute("INSERT INTO \"UndelSold.dbf\" (IDANUL, IDRES) VALUES (9, 1)");
        db.execute("INSERT INTO \"Chitante.dbf\" (IDCHIT, IDANUL) VALUES (1, 12)");
    });
    const auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    EXPECT_EQ(db::CounterFile(state.dataFolder).get("Server", "IDANUL"), "13");
}

TEST_F(StartupTest, CountersAreResetPastTheLargestIdentifier) {
    prepare([&](db::Database& db) {
        createFromSchema(db, "Gospodar.dbf");
        createFromSchema(db, "Datorii.dbf");
        // One transaction for the 57 households and the single dues row.
        db.transaction([&] {
            for (int id = 1; id <= 57; ++id)
                db.execute(
                    "INSERT INTO \"Gospodar.dbf\" (IDGOS, SATUL, ROL) VALUES (?, 'Arini', ?)",
                    {std::int64_t{id}, std::to_string(id)});
            db.execute(
                "INSERT INTO \"Datorii.dbf\" (IDDAT, IDGOS, SATUL, ROL) VALUES (900, 1, 'Arini', "
                "'1')");
        });
    });
    // Written to the local folder, which becomes the data folder once start runs in local mode.
    db::CounterFile(state.localDataFolder()).set("Server", "IDGOS", "3");  // stale, too low
    const auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;

    db::CounterFile counters(state.dataFolder);
    // Rebuilt from the tables: 57 households give 58, dues id 900 gives 901, and with no balance
    // rows IDRES is 1.
    EXPECT_EQ(counters.get("Server", "IDGOS"), "58");
    EXPECT_EQ(counters.get("Server", "IDDAT"), "901");
    EXPECT_EQ(counters.get("Server", "IDRES"), "1");
    // The section given in upper case reaches the same counter: it hands out 58 and moves on to
    // 59.
    EXPECT_EQ(counters.allocate("SERVER", "IDGOS"), "58");
    EXPECT_EQ(counters.get("Server", "IDGOS"), "59");
}

// A counter ahead of the tables (values taken by a unit that rolled back, or by a payment
// of another process not yet committed) is never lowered; leftover temporary files of the
// counter file are removed.
TEST_F(StartupTest, CountersAreNeverLoweredAndLeftoverTemporaryFilesGo) {
    prepare([&](db::Database& db) {
        createFromSchema(db, "Chitante.dbf");
        db.execute("INSERT INTO \"Chitante.dbf\" (IDCHIT, IDANUL) VALUES (7, 7)");
    });
    // IDCHIT at 12 is above the table's 7 and stays; IDANUL at 5 is below it and is raised to 7 +
    // 1 = 8.
    db::CounterFile(state.localDataFolder()).set("Server", "IDCHIT", "12");
    db::CounterFile(state.localDataFolder()).set("Server", "IDANUL", "5");
    // A stray temporary file of the counter file, holding a value that would lower IDCHIT.
    writeBytes(state.localDataFolder() / "Rarove.ini.tmp999999-0", "[Server]\r\nIDCHIT=1");
    const auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    db::CounterFile counters(state.dataFolder);
    EXPECT_EQ(counters.get("Server", "IDCHIT"), "12");
    EXPECT_EQ(counters.get("Server", "IDANUL"), "8");
    EXPECT_FALSE(fs::exists(state.localDataFolder() / "Rarove.ini.tmp999999-0"));
}

// A table whose file holds more records than its header counts loses the uncounted ones in
// the pack: the original file is kept beside it first, and the report says so.
TEST_F(StartupTest, PackKeepsTheOriginalOfATableWithUncountedRecords) {
    prepare([&](db::Database& db) {
        createFromSchema(db, "Chitante.dbf");
        db.transaction([&] {
            // Three receipts are written, so the header's record count is 3 before the edit.
            for (int id = 1; id <= 3; ++id)
                db.execute("INSERT INTO \"Chitante.dbf\" (IDCHIT, SATUL, ROL) VALUES (?, '', '')",
                           {std::int64_t{id}});
        });
    });
    const fs::path table = state.localDataFolder() / "Chitante.dbf";
    std::string bytes = readBytes(table);
    // In the dBASE header bytes 4 to 7 hold the record count, little-endian; with the others zero
    // this sets it from 3 to 1.
    bytes[4] = 1;  // the header counts one record of the three
    writeBytes(table, bytes);

    const auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    // Only the counted record survives the pack.
    EXPECT_EQ(count(*result.database, "Chitante.dbf"), 1);
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(state.localDataFolder()))
        if (e.path().filename().string().rfind("Chitante.dbf.", 0) == 0) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    const std::string name = kept[0].filename().string();
    // The suffix has the length of a day.month.year stamp followed by .orig.
    EXPECT_EQ(name.size(), std::string("Chitante.dbf.dd.mm.yyyy.orig").size()) << name;
    EXPECT_EQ(name.substr(name.size() - 5), ".orig");
    // The copy holds the bytes as they were before packing, header edit included.
    EXPECT_EQ(readBytes(kept[0]), bytes);
    bool reported = false;
    // The report names the 3 - 1 = 2 lost records and the kept file.
    for (const auto& r : reports)
        if (r.action ==
            "ATENTIE: Chitante.dbf avea 2 inregistrari nenumarate in antet, care nu "
            "au fost pastrate la impachetare; fisierul original a ramas in " +
                name)
            reported = true;
    EXPECT_TRUE(reported);
    // A table whose count is right is packed without a copy.
    EXPECT_EQ(
        std::count_if(fs::directory_iterator(state.localDataFolder()), fs::directory_iterator(),
                      [](const auto& e) { return e.path().extension() == ".orig"; }),
        1);
}

// Receipt, dues and balance rows of a village nobody knows any more are deleted; village
// names are values, so a quote in one changes nothing.
TEST_F(StartupTest, OrphanRowsAreDeletedFromReceiptsDuesAndBalances) {
    {
        auto first = start();
        ASSERT_EQ(first.outcome, StartupOutcome::Ready) << first.error;
        auto& db = *first.database;
        // A quote inside a village name is doubled in this literal; the stored name is Sat'Nou.
        db.execute("INSERT INTO \"Gospodar.dbf\" (IDGOS, SATUL, ROL) VALUES (1, 'Arini', '1')");
        db.execute("INSERT INTO \"Gospodar.dbf\" (IDGOS, SATUL, ROL) VALUES (2, 'Sat''Nou', '1')");
        db.execute(
            "INSERT INTO \"DefZone.dbf\" (ID, LOCALIT, ZONA, RANG) VALUES (1, 'Bradet', 'A', "
            "'IV')");
        // One identifier sequence runs across all three tables, so no id repeats within a table.
        int id = 1;
        for (const std::string table : {"Chitante.dbf", "Datorii.dbf", "SoldCalc.dbf"}) {
            const std::string idField = table == "Chitante.dbf"  ? "IDCHIT"
                                        : table == "Datorii.dbf" ? "IDDAT"
                                                                 : "IDRES";
            // Known villages, one from a locality only, an unknown village with and without ROL,
            // text shaped like an injected condition, and an empty village.
            for (const auto& [village, rol] :
                 std::vector<std::pair<std::string, std::string>>{{"Arini", "1"},
                                                                  {"Sat'Nou", "1"},
                                                                  {"Bradet", "4"},
                                                                  {"Disparut", "2"},
                                                                  {"x' OR '1'='1", "3"},
                                                                  {"", "5"},
                                                                  {"Disparut", ""}}) {
                db.execute(
                    "INSERT INTO \"" + table + "\" (" + idField + ", SATUL, ROL) VALUES (?, ?, ?)",
                    {std::int64_t{id++}, village, rol});
            }
        }
    }
    auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    // Household villages come before localities.
    EXPECT_EQ(state.villages, (std::vector<std::string>{"Arini", "Sat'Nou", "Bradet"}));
    for (const std::string table : {"Chitante.dbf", "Datorii.dbf", "SoldCalc.dbf"}) {
        SCOPED_TRACE(table);
        // Kept rows have a known village, an empty village or an empty ROL; the unknown village
        // with a ROL and the quoted text go.
        EXPECT_EQ(
            column(*result.database,
                   "SELECT SATUL || '/' || ROL FROM \"" + table + "\" ORDER BY 1"),
            (std::vector<std::string>{"/5", "Arini/1", "Bradet/4", "Disparut/", "Sat'Nou/1"}));
    }

    // With no village at all, every row with a village and a ROL goes.
    result.database->execute("DELETE FROM \"Gospodar.dbf\"");
    result.database->execute("DELETE FROM \"DefZone.dbf\"");
    // Released before the second start.
    result.database.reset();
    result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    EXPECT_TRUE(state.villages.empty());
    // Only rows lacking a village or a ROL are left.
    EXPECT_EQ(
        column(*result.database, "SELECT SATUL || '/' || ROL FROM \"Chitante.dbf\" ORDER BY 1"),
        (std::vector<std::string>{"/5", "Disparut/"}));
    // With an empty list no village file is written.
    EXPECT_FALSE(findInFolder(state.dataFolder, kVillageFileName));
}

TEST_F(StartupTest, VillageListHouseholdsFirstThenNewLocalitiesAndSateLst) {
    prepare([&](db::Database& db) {
        createFromSchema(db, "Gospodar.dbf");
        createFromSchema(db, "DefZone.dbf");
        int id = 1;
        // An empty village and a repeated one exercise skipping and de-duplication.
        for (const char* village : {"Zau", "Arini", "Arini", "", "Muncel"})
            db.execute("INSERT INTO \"Gospodar.dbf\" (IDGOS, SATUL, ROL) VALUES (?, ?, '1')",
                       {std::int64_t{id++}, std::string(village)});
        for (const char* locality : {"ZAU", "Cornu", "Bradet", "muncel"})
            db.execute(
                "INSERT INTO \"DefZone.dbf\" (ID, LOCALIT, ZONA, RANG) VALUES (?, ?, 'A', 'IV')",
                {std::int64_t{id++}, std::string(locality)});
    });
    // An old village file with an upper-case name and other contents.
    writeBytes(state.localDataFolder() / "SATE.LST", "vechi\r\n");
    const auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    // Household villages sorted and once each, then localities not already present ignoring case,
    // sorted: ZAU and muncel are dropped, Bradet and Cornu follow.
    EXPECT_EQ(state.villages,
              (std::vector<std::string>{"Arini", "Muncel", "Zau", "Bradet", "Cornu"}));
    const auto file = findInFolder(state.dataFolder, kVillageFileName);
    ASSERT_TRUE(file);
    // The file found under any case now bears this exact name and the new list.
    EXPECT_EQ(file->filename(), "Sate.lst");
    // One name per line, each line ending in CR LF.
    EXPECT_EQ(readBytes(*file), "Arini\r\nMuncel\r\nZau\r\nBradet\r\nCornu\r\n");
}

class ServerFolderTest : public StartupTest {
protected:
    // The shared folder, kept apart from the program folder under the same temporary root.
    fs::path server = dir / "server";

    // A shared folder holding every required table but `missing`.
    void makeServer(const std::string& missing) {
        // Builds every required server table except the one named, plus settings and zones; an
        // empty name builds them all.
        fs::create_directories(server);
        db::Database db(server, dir / "work");
        for (auto file : requiredServerFiles())
            if (file != missing) createFromSchema(db, std::string(file));
        createFromSchema(db, "Ini.dbf");
        createFromSchema(db, "DefZone.dbf");
    }
};

TEST_F(ServerFolderTest, IncompleteServerFallsBackToLocalWithTheMessage) {
    makeServer("SoldCalc.dbf");
    registry.set(kRegServer, server.string());
    const auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    ASSERT_TRUE(result.serverError);
    // The message holds a title and three lines, the second naming the server path.
    EXPECT_EQ(result.serverError->title, "Conectare server");
    EXPECT_EQ(result.serverError->lines,
              (std::vector<std::string>{"Baza de date " + server.string(),
                                        "NU este accesibila sau este incompleta!",
                                        "Verificati conexiunea si baza si reporniti programul!"}));
    EXPECT_TRUE(state.localMode());
    // After the fall-back the local folder gets its tables as in a fresh start.
    EXPECT_TRUE(fs::exists(state.localDataFolder() / "Gospodar.dbf"));
    EXPECT_FALSE(fs::exists(server / "SoldCalc.dbf"));  // the server is left alone
}

TEST_F(ServerFolderTest, CompleteServerIsUsedWithoutLocalWork) {
    makeServer("");
    // A trailing separator on the server path is accepted.
    registry.set(kRegServer, server.string() + "/");
    const auto result = start();
    ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    EXPECT_FALSE(result.serverError);
    EXPECT_TRUE(state.networkMode());
    // Compared in canonical form because the stored path may keep the trailing separator.
    EXPECT_EQ(fs::canonical(state.dataFolder), fs::canonical(server));
    // Creation, packing and counters are for local mode: nothing is created in either folder.
    EXPECT_FALSE(fs::exists(server / "CODCL.dbf"));
    EXPECT_FALSE(fs::exists(state.localDataFolder() / "Gospodar.dbf"));
    EXPECT_FALSE(db::CounterFile(server).get("Server", "IDGOS"));
}

TEST_F(StartupTest, EmptyServerValueGivesNoMessage) {
    // An empty server value counts as no server: no message and local mode.
    registry.set(kRegServer, "");
    const auto result = start();
    EXPECT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    EXPECT_FALSE(result.serverError);
    EXPECT_TRUE(state.localMode());
}

TEST_F(StartupTest, FailureBeforePackingStopsFailureWhilePackingStillShowsTheMainForm) {
    // A damaged table met while packing: reported, counting skipped, main form shown.
    prepare([](db::Database&) {});
    writeBytes(state.localDataFolder() / "Pag4.dbf", "not a table");
    auto result = start();
    // A damaged table met at step 11 still lets the main form open, but counter reset is skipped
    // and the reports run on to step 13.
    EXPECT_EQ(result.outcome, StartupOutcome::ReadyWithError);
    EXPECT_TRUE(result.showMainForm());
    EXPECT_EQ(result.failedStep, 11);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(db::CounterFile(state.dataFolder).get("Server", "IDGOS"));
    EXPECT_EQ(reports.back().step, 13);

    // A damaged settings table stops the sequence at the settings load.
    result.database.reset();
    // Pag4 is removed so only the settings table is damaged on the second run.
    fs::remove(state.localDataFolder() / "Pag4.dbf");
    writeBytes(state.localDataFolder() / "Ini.dbf", "not a table either");
    result = start();
    // A settings failure at step 7 stops the sequence and the main form stays closed.
    EXPECT_EQ(result.outcome, StartupOutcome::Stopped);
    EXPECT_FALSE(result.showMainForm());
    EXPECT_EQ(result.failedStep, 7);
    EXPECT_FALSE(result.error.empty());
}

// ---- shared helpers ----

class HelperTest : public StartupTest {
protected:
    // Starts once for each helper test; a failed start ends the test through ASSERT.
    void SetUp() override {
        result = start();
        ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
    }
    // Holds the result so its database lives as long as the test.
    StartupResult result;
    db::Database& db() { return *result.database; }
};

TEST_F(HelperTest, ClassificationCodeByPersonType) {
    db().execute(
        "UPDATE \"CODCL.dbf\" SET CODCLF = '07.02.01', CODCLJ = '07.02.02' WHERE GRUPA = 'Paza'");
    // True selects the CODCLF column and false CODCLJ; group names must match exactly, and an
    // unknown group gives an empty text.
    EXPECT_EQ(cash::classificationCode(db(), "Paza", true), "07.02.01");
    EXPECT_EQ(cash::classificationCode(db(), "Paza", false), "07.02.02");
    EXPECT_EQ(cash::classificationCode(db(), "PAZA", true), "");  // exact match only
    EXPECT_EQ(cash::classificationCode(db(), "Necunoscut", false), "");
}

TEST_F(HelperTest, DistinctValuesChecksTheFieldAndBindsTheCondition) {
    // The field name is matched ignoring case, the condition value is bound, and results come back
    // sorted by byte, so PSI precedes Paza because S sorts before a.
    EXPECT_EQ(
        distinctValues(db(), db::Folder::Data, "CODCL.dbf", "grupa", "TIP = ?", {std::string("T")}),
        (std::vector<std::string>{"Apa potabila", "Concesionari", "Iluminat", "PSI", "Paza",
                                  "Taxa pe pasune", "Vehicule lente"}));
    EXPECT_EQ(distinctValues(db(), db::Folder::Data, "CODCL.dbf", "TIP"),
              (std::vector<std::string>{"I", "T"}));
    EXPECT_TRUE(distinctValues(db(), db::Folder::Data, "Gospodar.dbf", "SATUL").empty());
    // Text that is not a field of the table, such as a trailing query fragment or a column of
    // another table, raises SqlError.
    EXPECT_THROW(distinctValues(db(), db::Folder::Data, "CODCL.dbf", "GRUPA FROM \"Ini.dbf\" --"),
                 db::SqlError);
    EXPECT_THROW(distinctValues(db(), db::Folder::Data, "CODCL.dbf", "NUME"), db::SqlError);
}

TEST_F(HelperTest, TemporarySpreadsheetNameTakesTheFirstFreeOrRemovableName) {
    const auto out = state.outputFolder;
    // Lista0 is free, so it is taken.
    EXPECT_EQ(temporarySpreadsheetName(out, "Lista"), out / "Lista0.xlsx");
    writeBytes(out / "Lista0.xlsx", "old");
    // An existing removable file of that name is deleted and the name reused.
    EXPECT_EQ(temporarySpreadsheetName(out, "Lista"), out / "Lista0.xlsx");  // removed
    EXPECT_FALSE(fs::exists(out / "Lista0.xlsx"));
    // A directory with contents cannot be removed, so the next number is taken.
    fs::create_directories(out / "Lista0.xlsx" / "busy");  // cannot be removed
    EXPECT_EQ(temporarySpreadsheetName(out, "Lista"), out / "Lista1.xlsx");
    // A base name that leaves the output folder is rejected.
    EXPECT_THROW(temporarySpreadsheetName(out, "../Lista"), std::invalid_argument);
}

TEST_F(HelperTest, RemovePathStaysInsideTheProgramsFolders) {
    fs::create_directories(state.outputFolder / "doc");
    writeBytes(state.outputFolder / "doc" / "a.rtf", "x");
    writeBytes(state.dataFolder / "extra.txt", "x");
    const auto outside = dir / "outside.txt";
    writeBytes(outside, "keep");
    // A link inside the program folder pointing at the temporary root, through which outside.txt
    // could be reached.
    fs::create_symlink(dir.path(), state.programFolder / "link");

    // True when something was removed, false when the path was already gone.
    EXPECT_TRUE(removePath(state, state.outputFolder / "doc"));
    EXPECT_FALSE(fs::exists(state.outputFolder / "doc"));
    EXPECT_TRUE(removePath(state, state.dataFolder / "extra.txt"));
    EXPECT_FALSE(removePath(state, state.dataFolder / "extra.txt"));  // gone already

    // Refused: a file outside, paths leaving through .. or the link, and the data and program
    // folders themselves.
    for (const auto& refused : {outside, state.programFolder / ".." / "outside.txt",
                                state.programFolder / "link" / "outside.txt", state.dataFolder,
                                state.programFolder, state.dataFolder / ".."}) {
        EXPECT_FALSE(removePath(state, refused)) << refused;
    }
    // Nothing refused was touched.
    EXPECT_EQ(readBytes(outside), "keep");
    EXPECT_TRUE(fs::exists(state.dataFolder / "Gospodar.dbf"));
}

}  // namespace
}  // namespace rarove::app
