// The new-year roll-over of a generated commune into an initialised folder, against a
// reference measured in the same run: the same files copied, and in SQLite's own tables
// (journal_mode=DELETE, synchronous=FULL) the same balance, due and debit rows read and the
// same PAG8 and carried rows written in one transaction.
//
// The old year is the demo commune, assessed, with sale and purchase debits, fines and
// payments added. Two sizes (RAROVE_BENCH_SMALL, default 500, and RAROVE_BENCH_LARGE,
// default 5000 households) give the time per household at each. At the end, the schema
// upgrade of the large commune taken back to the oldest layout.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/support/old_layouts.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "app/schema_upgrade.h"
#include "app/settings.h"
#include "app/startup.h"
#include "collect/year_rollover.h"
#include "commune_sizes.h"
#include "db/database.h"
#include "register/demo_commune.h"

namespace {

using namespace rarove;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Elapsed time in seconds as a double. b is expected to be the later point, since steady_clock
// never goes back.
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A function-local static map, shared by all benchmarks and main, holding the best time per key:
// "rollover N", "sqlite N" and "upgrade".
std::map<std::string, double>& best() {
    static std::map<std::string, double> b;
    return b;
}
// Keeps the smallest time seen for a key. For iterations of 0.42, 0.40 and 0.45 s the value kept
// is 0.40.
void note(const std::string& name, double s) {
    auto it = best().find(name);
    if (it == best().end() || s < it->second) best()[name] = s;
}

// Empties the target first, so no file from an earlier run lingers and copy_file never finds one
// in the way. Only top-level regular files are copied; subfolders are skipped.
void copyFiles(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

// The old year (a program folder) and an initialised new one, kept pristine beside them.
struct Years {
    // base comes from bench::benchFolder for this size. oldHome and newHome are program folders,
    // and pristine holds a copy of the new year's Data folder.
    fs::path base, oldHome, newHome, pristine;
    int households;

    // Removing base first means each run builds from nothing. The fixed seed and village count
    // make every run generate the same commune for a given size.
    explicit Years(int n) : base(bench::benchFolder("rollover", n)), households(n) {
        fs::remove_all(base);
        oldHome = base / "old";
        newHome = base / "new";
        pristine = base / "pristine";
        app::MemoryRegistry registry;
        reg::DemoOptions options;
        options.households = n;
        options.villages = 8;
        options.seed = 2009;
        std::unique_ptr<db::Database> db;
        // The database is returned through the last argument so the extra rows below can be added
        // to the assessed old year.
        reg::createDemoCommune(oldHome, registry, options, {}, &db);
        // Sales and purchases, fines, payments.
        db->transaction([&] {
            // Every tenth household gets a purchase debit whose IDDEB equals its IDGOS. At 500
            // households that is 50 rows.
            db->execute(
                "INSERT INTO Debit (IDDEB, IDGOS, GRUPA, CATEG, PENDATA, SUMAINI, SUMAC, FISIER, "
                "CAMP1, VAL1) SELECT IDGOS, IDGOS, 'Impozit pe cladiri', 'Cumparare', "
                "'2009-07-15', 500, 500, 'PAG5', 'AUTO1', '1' FROM Gospodar WHERE IDGOS % 10 = 0");
            // Every twentieth household gets a sale debit. The 100000 offset keeps these IDDEB
            // values apart from the purchase rows above, for example 100020 for household 20.
            db->execute(
                "INSERT INTO Debit (IDDEB, IDGOS, GRUPA, CATEG, PENDATA, SUMAINI, SUMAC, FISIER, "
                "CAMP1, VAL1) SELECT 100000 + IDGOS, IDGOS, 'Impozit pe mijloace de transport', "
                "'Vanzare', '2009-03-01', 0, 0, 'PAG1', 'L1A', '0,5' FROM Gospodar WHERE IDGOS % "
                "20 = 0");
            // Every seventh household gets a fine with 200 still owed, under IDDAT 900000 + IDGOS.
            // At 500 households that is 71 rows.
            db->execute(
                "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, ROL, GRUPA, DENUM, DOCJUS, DINDATA, "
                "SUMA, REST, REDUC) SELECT 900000 + IDGOS, IDGOS, SATUL, ROL, 'Amenzi', "
                "'Amenda', 'PV', '2009-05-10', 0, 200, 0 FROM Gospodar WHERE IDGOS % 7 = 0");
            // Every third balance row has its remaining sum halved, so some balances are partly
            // paid when carried.
            db->execute("UPDATE SoldCalc SET REST = REST / 2 WHERE IDRES % 3 = 0");
        });
        // Closes the old year's database before the new year is started and the old folder is
        // read.
        db.reset();
        app::MemoryRegistry newRegistry;
        // Startup in the empty new program folder initialises the new year. Any outcome other than
        // Ready aborts with its error, and construction fails.
        auto state = app::AppState::forProgramFolder(newHome);
        app::Settings settings;
        auto started = app::runStartup(state, settings, newRegistry);
        if (started.outcome != app::StartupOutcome::Ready) throw std::runtime_error(started.error);
        // The new database is released before its Data folder is copied to pristine.
        started.database.reset();
        copyFiles(newHome / "Data", pristine);
    }
    // Uses error_code so a failed cleanup does not throw from the destructor.
    ~Years() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    // Puts back the untouched new year, so each roll-over iteration writes into the same starting
    // state.
    void restore() { copyFiles(pristine, newHome / "Data"); }
};

// Each size is built once, on first use, outside any timed region, and shared by every benchmark
// that asks for that size. The objects live until static destruction after main returns, when
// their folders are removed.
Years& years(int n) {
    static std::map<int, std::unique_ptr<Years>> all;
    auto& y = all[n];
    if (!y) y = std::make_unique<Years>(n);
    return *y;
}

void check(int rc, sqlite3* db, const char* what) {
    // sqlite3_step reports success as SQLITE_DONE or SQLITE_ROW, so those count as success along
    // with SQLITE_OK.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void BM_Rollover(benchmark::State& state) {
    // The household count comes from the Arg the benchmark was registered with.
    const int n = static_cast<int>(state.range(0));
    auto& y = years(n);
    for (auto _ : state) {
        // The restore is done before t0, so only rollOver is timed.
        y.restore();
        const auto t0 = Clock::now();
        // Rolls the old Data folder into the new one for year 2010, with default options.
        const auto r = collect::rollOver(y.oldHome / "Data", y.newHome / "Data", y.newHome,
                                         std::chrono::year{2010}, {});
        const auto t1 = Clock::now();
        // A count differing from n means some households were not carried, and the run is marked
        // as failed.
        if (r.households != n) state.SkipWithError("not every household was carried");
        state.SetIterationTime(seconds(t0, t1));
        note("rollover " + std::to_string(n), seconds(t0, t1));
        // Shows how many dues were carried, so runs of different sizes can be compared.
        state.counters["carried_dues"] = static_cast<double>(r.carriedDues);
    }
}

// The reference: the same copies, then the same rows read from SQLite's tables and the
// same rows written, in one transaction.
void BM_SqliteReference(benchmark::State& state) {
    // Builds its own SQLite file under base/sqlite, deleting any left from an earlier run.
    const int n = static_cast<int>(state.range(0));
    auto& y = years(n);
    const fs::path folder = y.base / "sqlite";
    fs::create_directories(folder);
    const fs::path file = folder / "reference.db";
    fs::remove(file);
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db, "open");
    // Each table has only the columns the reference reads or writes. Pag8's IDGOS is the primary
    // key, so the UPDATE below finds each household by key.
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                       "CREATE TABLE SoldCalc (IDGOS INTEGER, GRUPA TEXT, SUMA INTEGER, REST "
                       "INTEGER, SCUTIRE INTEGER, DATOR INTEGER, DEPOZ INTEGER, MAJOR INTEGER);"
                       "CREATE TABLE Datorii (IDDAT INTEGER, IDGOS INTEGER, DINDATA TEXT, SATUL "
                       "TEXT, ROL TEXT, GRUPA TEXT, DENUM TEXT, DOCJUS TEXT, NR INTEGER, SUMA "
                       "INTEGER, REST INTEGER, REDUC INTEGER, UM TEXT, CANT NUMERIC, REDUCP "
                       "INTEGER, SCUTIT INTEGER, TIP TEXT, SUMA2 INTEGER, RESTINI INTEGER);"
                       "CREATE TABLE Debit (IDGOS INTEGER, GRUPA TEXT, PENDATA TEXT, SUMAC "
                       "INTEGER);"
                       "CREATE TABLE Pag8 (IDGOS INTEGER PRIMARY KEY, LIN1, LIN2, LIN3, LIN4, "
                       "LIN5, LIN6, LIN7, LIN8, LIN9, LIN10, LIN11, PEN1, PEN2, PEN3, PEN4, "
                       "SOLD1, SOLD2, SOLD3, SOLD4);",
                       nullptr, nullptr, nullptr),
          db, "schema");
    // Loaded before timing: the old year's rows as they stand.
    {
        // The old year is read through the program's own database layer, using base/work.
        db::Database old(y.oldHome / "Data", y.base / "work");
        // One transaction for the whole load, so synchronous=FULL syncs once rather than once per
        // row.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        // Prepares the insert once and runs it once per row read. Every value is bound as text in
        // column order; SQLITE_TRANSIENT makes SQLite copy t, which ends with the loop body.
        const auto load = [&](const char* table, std::vector<std::string> cols, const char* sql) {
            sqlite3_stmt* st = nullptr;
            check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, "prepare");
            old.readRows(db::Folder::Data, table, cols, [&](const std::vector<db::Value>& r) {
                for (std::size_t i = 0; i < r.size(); ++i) {
                    const std::string t = db::toText(r[i]);
                    sqlite3_bind_text(st, static_cast<int>(i + 1), t.c_str(), -1, SQLITE_TRANSIENT);
                }
                check(sqlite3_step(st), db, "insert");
                sqlite3_reset(st);
            });
            sqlite3_finalize(st);
        };
        load("SoldCalc.dbf",
             {"IDGOS", "GRUPA", "SUMA", "REST", "SCUTIRE", "DATOR", "DEPOZ", "MAJOR"},
             "INSERT INTO SoldCalc VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // Datorii gets only five columns, so IDDAT stays NULL in these rows, which keeps them
        // clear of the clean-up DELETE below.
        load("Datorii.dbf", {"IDGOS", "GRUPA", "SUMA", "REST", "REDUC"},
             "INSERT INTO Datorii (IDGOS, GRUPA, SUMA, REST, REDUC) VALUES (?, ?, ?, ?, ?)");
        load("Debit.dbf", {"IDGOS", "GRUPA", "PENDATA", "SUMAC"},
             "INSERT INTO Debit VALUES (?, ?, ?, ?)");
        // OR IGNORE skips a repeated IDGOS instead of failing on the primary key.
        load("Pag8.dbf", {"IDGOS"}, "INSERT OR IGNORE INTO Pag8 (IDGOS) VALUES (?)");
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    // These are the files copied inside the timed region; a name missing from the old year is
    // skipped.
    const std::vector<std::string> copied = {"DefZone.dbf",  "Ini.dbf",    "CODCL.dbf", "s.mpg",
                                             "Gospodar.dbf", "Rarove.ini", "Pag1.dbf",  "Pag2.dbf",
                                             "Pag4.dbf",     "Pag5.dbf",   "Pag6.dbf",  "Pag7.dbf"};
    for (auto _ : state) {
        // The copies folder is recreated before t0, so copy_file always writes a new file and the
        // clean-up is not timed.
        const fs::path copies = y.base / "copies";
        fs::remove_all(copies);
        fs::create_directories(copies);
        const auto t0 = Clock::now();
        for (const auto& name : copied) {
            const auto from = y.oldHome / "Data" / name;
            if (fs::exists(from)) fs::copy_file(from, copies / name);
        }
        // Reading column 0 of every row makes SQLite fetch each row's data. rows counts only rows
        // whose first value is nonzero.
        std::int64_t rows = 0;
        for (const char* sql : {"SELECT * FROM SoldCalc", "SELECT * FROM Datorii",
                                "SELECT * FROM Debit", "SELECT IDGOS FROM Pag8"}) {
            sqlite3_stmt* st = nullptr;
            check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, "prepare");
            while (sqlite3_step(st) == SQLITE_ROW)
                rows += sqlite3_column_int64(st, 0) != 0;
            sqlite3_finalize(st);
        }
        // Preparing the two statements is inside the timed region, as it is part of a roll-over's
        // work.
        sqlite3_stmt* up = nullptr;
        sqlite3_stmt* ins = nullptr;
        check(
            sqlite3_prepare_v2(db,
                               "UPDATE Pag8 SET LIN1=?, LIN2=?, LIN3=?, LIN4=?, LIN5=?, LIN6=?, "
                               "LIN7=?, LIN8=?, LIN9=?, LIN10=?, LIN11=?, PEN1=?, PEN2=?, PEN3=?, "
                               "PEN4=?, SOLD1=?, SOLD2=?, SOLD3=?, SOLD4=? WHERE IDGOS=?",
                               -1, &up, nullptr),
            db, "prepare");
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO Datorii VALUES (?, ?, '2009-05-10', 'SAT', '1', "
                                 "'Amenzi', 'Amenda', 'PV', 0, 0, 200, 0, 'buc', 1, 0, 0, 'M', 0, "
                                 "200)",
                                 -1, &ins, nullptr),
              db, "prepare");
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        // Updates the Pag8 rows for IDGOS 1 to n with 19 values each, bound as (h + c) % 50. For h
        // = 1 and c = 1 the value is 2, and every value is between 0 and 49.
        for (int h = 1; h <= n; ++h) {
            for (int c = 1; c <= 19; ++c)
                sqlite3_bind_int64(up, c, (h + c) % 50);
            sqlite3_bind_int64(up, 20, h);
            check(sqlite3_step(up), db, "update");
            sqlite3_reset(up);
            // Every seventh household, as with the fines added to the old year, gets a carried
            // fine row with IDDAT 1000000 + h.
            if (h % 7 == 0) {
                sqlite3_bind_int64(ins, 1, 1000000 + h);
                sqlite3_bind_int64(ins, 2, h);
                check(sqlite3_step(ins), db, "insert");
                sqlite3_reset(ins);
            }
        }
        // The commit, with its synced write, falls inside the timer.
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        const auto t1 = Clock::now();
        sqlite3_finalize(up);
        sqlite3_finalize(ins);
        // Removes the carried rows after the timer, so each iteration reads and writes the same
        // rows. The Pag8 updates need no undo, since each iteration writes the same values.
        check(sqlite3_exec(db, "DELETE FROM Datorii WHERE IDDAT >= 1000000", nullptr, nullptr,
                           nullptr),
              db, "clean");
        state.SetIterationTime(seconds(t0, t1));
        note("sqlite " + std::to_string(n), seconds(t0, t1));
        state.counters["rows_read"] = static_cast<double>(rows);
    }
    sqlite3_close(db);
}

// The schema upgrade of the large commune taken back to the oldest layout.
void BM_UpgradeOldest(benchmark::State& state) {
    // Uses the large size's commune, built by years() if the other benchmarks have not already
    // built it.
    auto& y = years(bench::largeSize());
    for (auto _ : state) {
        const fs::path folder = y.base / "oldest";
        // Each iteration starts from a fresh copy of the old year, taken back to the oldest
        // layout.
        copyFiles(y.oldHome / "Data", folder);
        {
            // The inner scope closes the database after makeOldestLayout, so the upgrade starts
            // from a freshly opened folder.
            db::Database db(folder, y.base / "work");
            test::makeOldestLayout(db);
        }
        // Opening the database is not timed; t0 is taken after it.
        db::Database db(folder, y.base / "work");
        const auto t0 = Clock::now();
        // Each step with the time it took, to see where the upgrade spends it.
        auto last = t0;
        app::UpgradeCallbacks cb;
        // Prints each step's time since the previous step, or since t0 for the first, as the
        // upgrade reports it.
        cb.action = [&](std::string_view step) {
            const auto now = Clock::now();
            std::printf("  %7.3f s  %.*s\n", seconds(last, now), static_cast<int>(step.size()),
                        step.data());
            last = now;
        };
        app::upgradeSchema(db, cb);
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        note("upgrade", seconds(t0, t1));
    }
}

// Manual time with three iterations per size; note keeps the best of the three for the summary.
BENCHMARK(BM_Rollover)
    ->Arg(bench::smallSize())
    ->Arg(bench::largeSize())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SqliteReference)
    ->Arg(bench::smallSize())
    ->Arg(bench::largeSize())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// One iteration, since each run rebuilds and upgrades a copy of the large commune.
BENCHMARK(BM_UpgradeOldest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Runs the registered benchmarks, then prints a summary from the best times kept by note.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int small = bench::smallSize(), large = bench::largeSize();
    // A key with no time, as when a benchmark was left out by a filter, reads as 0.
    const auto get = [](const std::string& k) {
        const auto it = best().find(k);
        return it == best().end() ? 0.0 : it->second;
    };
    const double rs = get("rollover " + std::to_string(small));
    const double rl = get("rollover " + std::to_string(large));
    const double ql = get("sqlite " + std::to_string(large));
    // The ratio is the roll-over time over the reference time, guarded against a zero reference.
    // For 2.0 s against 0.5 s it prints 4.00.
    std::printf("\nroll-over %d households: %.3f s, reference %.3f s, ratio %.2f\n", large, rl, ql,
                ql > 0 ? rl / ql : 0.0);
    // Time per household at each size and their ratio. With 0.25 s at 500 (500 us) and 3.0 s at
    // 5000 (600 us) the ratio is 1.20, so above 1 means each household costs more in the larger
    // commune.
    std::printf("per household: %.1f us at %d, %.1f us at %d, ratio %.2f\n", rs / small * 1e6,
                small, rl / large * 1e6, large, rs > 0 ? (rl / large) / (rs / small) : 0.0);
    std::printf("upgrade of %d households from the oldest layout: %.3f s\n", large, get("upgrade"));
    return 0;
}
