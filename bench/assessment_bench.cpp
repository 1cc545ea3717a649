// The yearly assessment of a whole generated commune, each household its own durable unit
// of work, against a reference measured in the same run: SQLite's own tables receiving the
// same number of due rows, one transaction per household (journal_mode=DELETE,
// synchronous=FULL), statements prepared once.
//
// Cases: "assess" (the first assessment: every due and balance row created), "reassess"
// (the same pages again: nothing changes, nothing is written) and "sqlite" (the
// reference). A table at the end gives the best time of each and the ratio assess/sqlite.
//
// RAROVE_BENCH_HOUSEHOLDS sets the commune's size (default 5000, about 740 000 due rows);
// RAROVE_BENCH_DIR the folder the communes are generated in (default: the temporary
// folder). Every run generates its communes afresh.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/registry.h"
#include "app/settings.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/assessment.h"
#include "register/demo_commune.h"

namespace {

using namespace rarove;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A positive RAROVE_BENCH_HOUSEHOLDS sets the commune's size; unset, zero, negative or non-numeric
// values give 5000.
int households() {
    if (const char* e = std::getenv("RAROVE_BENCH_HOUSEHOLDS")) {
        const int n = std::atoi(e);
        if (n > 0) return n;
    }
    return 5000;
}

// An empty RAROVE_BENCH_DIR counts as unset; the process id and case name make the folder unique,
// as in ".../rarove-assessment-bench-1234-assess".
fs::path benchFolder(const std::string& name) {
    const char* e = std::getenv("RAROVE_BENCH_DIR");
    fs::path base = e && *e ? fs::path(e) : fs::temp_directory_path();
    return base / ("rarove-assessment-bench-" + std::to_string(::getpid()) + "-" + name);
}

// A function-local static, so the benchmark functions and main share one map of best seconds per
// case name.
std::map<std::string, double>& best() {
    static std::map<std::string, double> b;
    return b;
}
// Rows written per case, assigned on every iteration, so the last iteration's count stands.
std::map<std::string, std::int64_t>& rowsWritten() {
    static std::map<std::string, std::int64_t> r;
    return r;
}
// Stores the first time seen for a name, and afterwards only a smaller one.
void note(const std::string& name, double s) {
    auto it = best().find(name);
    if (it == best().end() || s < it->second) best()[name] = s;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A generated, not yet assessed commune in its own program folder.
struct Commune {
    // The program folder, removed both before generation and at destruction.
    fs::path home;
    // Filled by createDemoCommune through the pointer passed to it.
    std::unique_ptr<db::Database> db;
    app::Settings settings;

    // Any folder left under the same name is removed first; the options fix the seed and eight
    // villages, and assess = false leaves the dues for the bench to compute.
    explicit Commune(const std::string& name) : home(benchFolder(name)) {
        fs::remove_all(home);
        app::MemoryRegistry registry;
        reg::DemoOptions options;
        options.households = households();
        options.villages = 8;
        options.seed = 2010;
        options.assess = false;
        reg::createDemoCommune(home, registry, options, {}, &db);
        // This counter file serves only to load the settings; BM_Assess opens its own.
        db::CounterFile counters(db->dataFolder());
        settings.load(*db, counters, registry);
    }
    // The database is closed before its folder is deleted; the error_code overload keeps the
    // destructor from throwing when removal fails.
    ~Commune() {
        db.reset();
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

// Generation in the constructor is not timed; only the two assessment passes between t0, t1 and t2
// are.
void BM_Assess(benchmark::State& state) {
    for (auto _ : state) {
        Commune commune("assess");
        db::CounterFile counters(commune.db->dataFolder());
        reg::Assessment assessment(*commune.db, counters, commune.settings);
        assessment.setIdentifierBlock(160 * 64);

        const auto t0 = Clock::now();
        // With no village given, the first pass must cover the whole commune, which the check
        // below compares with households().
        const auto first = assessment.assessVillage(std::nullopt);
        const auto t1 = Clock::now();
        // The second pass over unchanged pages must create and update no due rows.
        const auto again = assessment.assessVillage(std::nullopt);
        const auto t2 = Clock::now();

        // On failure the case is marked with an error, but the times below are still noted.
        if (first.assessed != households() || again.writes.dueRowsUpdated != 0 ||
            again.writes.dueRowsCreated != 0)
            state.SkipWithError("the assessment did not assess every household once");
        // Only the first pass is reported as the iteration's time; the second goes to the summary
        // and to the reassess_s counter.
        state.SetIterationTime(seconds(t0, t1));
        note("assess", seconds(t0, t1));
        note("reassess", seconds(t1, t2));
        // Due rows plus balance rows created by the first pass, the count the summary divides by
        // the time.
        rowsWritten()["assess"] = first.writes.dueRowsCreated + first.writes.balanceRowsCreated;
        state.counters["due_rows"] = first.writes.dueRowsCreated;
        state.counters["reassess_s"] = seconds(t1, t2);
    }
}

// OK, DONE and ROW all pass, so one helper wraps open, exec and step.
void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Computing dues from a default household, default pages and default rates gives the list whose
// length sets how many due rows each household gets here, with their group, name and unit; each
// iteration builds a fresh database and times only the inserts.
void BM_SqliteReference(benchmark::State& state) {
    // The names of one household's due rows, as the assessment writes them.
    const auto dues =
        reg::computeDues(reg::AssessedHousehold{}, reg::HouseholdPages{}, reg::Rates{});
    for (auto _ : state) {
        // Each iteration starts from an empty folder, so the database file is new.
        const fs::path folder = benchFolder("sqlite");
        fs::remove_all(folder);
        fs::create_directories(folder);
        sqlite3* db = nullptr;
        check(sqlite3_open((folder / "reference.db").c_str(), &db), db, "open");
        // The indexes exist before any insert, so their upkeep is part of the measured time.
        check(sqlite3_exec(db,
                           "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                           "CREATE TABLE Datorii (IDDAT INTEGER, IDGOS INTEGER, DINDATA TEXT, "
                           "SATUL TEXT, ROL TEXT, GRUPA TEXT, DENUM TEXT, DOCJUS TEXT, NR INTEGER, "
                           "SUMA INTEGER, REST INTEGER, REDUC INTEGER, UM TEXT, CANT NUMERIC, "
                           "REDUCP INTEGER, SCUTIT INTEGER, TIP TEXT, SUMA2 INTEGER, RESTINI "
                           "INTEGER);"
                           "CREATE INDEX DatoriiIdgos ON Datorii (IDGOS);"
                           "CREATE TABLE SoldCalc (IDRES INTEGER, IDGOS INTEGER, SATUL TEXT, ROL "
                           "TEXT, GRUPA TEXT, SUMA INTEGER, REST INTEGER, REDUC INTEGER, SCUTIRE "
                           "INTEGER, DATOR INTEGER, DEPOZ INTEGER, MAJOR INTEGER, DATORI INTEGER, "
                           "DEPOZI INTEGER, MAJORI INTEGER, TIP TEXT);"
                           "CREATE INDEX SoldCalcIdgos ON SoldCalc (IDGOS);",
                           nullptr, nullptr, nullptr),
              db, "schema");
        sqlite3_stmt* due = nullptr;
        sqlite3_stmt* balance = nullptr;
        // Twelve placeholders; DINDATA, DOCJUS, NR, REST, SCUTIT, TIP and RESTINI are constants in
        // the SQL.
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO Datorii VALUES (?, ?, '2010-01-01', ?, ?, ?, ?, '', "
                                 "NULL, ?, 0, ?, ?, ?, ?, 0, 'A', ?, 0)",
                                 -1, &due, nullptr),
              db, "prepare");
        // Eight placeholders; the seven counters after REDUC are zero and TIP is 'M'.
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO SoldCalc VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, "
                                 "0, 0, 0, 'M')",
                                 -1, &balance, nullptr),
              db, "prepare");
        const std::string village = "VALEA MARE";
        // iddat and idres keep counting across households, so identifiers stay distinct in the
        // whole table.
        std::int64_t iddat = 1, idres = 1, rows = 0;
        // Schema creation and preparing stay outside the timed span.
        const auto t0 = Clock::now();
        for (int h = 1; h <= households(); ++h) {
            // One transaction per household; under synchronous=FULL each COMMIT waits for the data
            // to reach storage.
            check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
            // rol lives until this household's rows are stepped, which SQLITE_STATIC requires of
            // the bound buffer.
            const std::string rol = std::to_string(h);
            for (const auto& d : dues) {
                sqlite3_bind_int64(due, 1, iddat++);
                sqlite3_bind_int64(due, 2, h);
                sqlite3_bind_text(due, 3, village.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(due, 4, rol.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(due, 5, d.group.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(due, 6, d.name.c_str(), -1, SQLITE_STATIC);
                // For h = 200: SUMA and SUMA2 are 6, REDUC is 4 and CANT is (200 % 13) × 0.25 =
                // 1.25.
                sqlite3_bind_int64(due, 7, h % 97);
                sqlite3_bind_int64(due, 8, h % 7);
                sqlite3_bind_text(due, 9, d.unit.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_double(due, 10, (h % 13) * 0.25);
                sqlite3_bind_int64(due, 11, 10);
                sqlite3_bind_int64(due, 12, h % 97);
                check(sqlite3_step(due), db, "insert");
                sqlite3_reset(due);
                ++rows;
            }
            // Four balance rows per household, one per group constant.
            for (const auto group : {reg::kGroupLand, reg::kGroupBuildings, reg::kGroupUrbanLand,
                                     reg::kGroupTransport}) {
                const std::string g(group);
                sqlite3_bind_int64(balance, 1, idres++);
                sqlite3_bind_int64(balance, 2, h);
                sqlite3_bind_text(balance, 3, village.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(balance, 4, rol.c_str(), -1, SQLITE_STATIC);
                // g is destroyed at the end of each loop pass, so it is bound SQLITE_TRANSIENT and
                // SQLite keeps its own copy.
                sqlite3_bind_text(balance, 5, g.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(balance, 6, h % 500);
                sqlite3_bind_int64(balance, 7, h % 500);
                sqlite3_bind_int64(balance, 8, h % 50);
                check(sqlite3_step(balance), db, "insert");
                sqlite3_reset(balance);
                ++rows;
            }
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        }
        // Stops the clock before finalizing and closing.
        const auto t1 = Clock::now();
        sqlite3_finalize(due);
        sqlite3_finalize(balance);
        sqlite3_close(db);
        fs::remove_all(folder);
        state.SetIterationTime(seconds(t0, t1));
        note("sqlite", seconds(t0, t1));
        // Equals households × (dues.size() + 4).
        rowsWritten()["sqlite"] = rows;
    }
}

// One iteration per case, timed by the values passed to SetIterationTime and reported in seconds.
BENCHMARK(BM_Assess)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SqliteReference)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nAssessment of %d households (best of the run)\n", households());
    // The map is ordered by name, so cases print as assess, reassess, sqlite; reassess has no row
    // count and prints its time only.
    for (const auto& [name, s] : best()) {
        auto rows = rowsWritten().find(name);
        std::printf("  %-10s %8.2f s", name.c_str(), s);
        // Rows per second divide the recorded rows by the best seconds.
        if (rows != rowsWritten().end())
            std::printf("  %9lld rows  %8.0f rows/s", static_cast<long long>(rows->second),
                        static_cast<double>(rows->second) / s);
        std::printf("\n");
    }
    // The ratio prints only when both cases ran, which a benchmark filter can prevent.
    if (best().count("assess") && best().count("sqlite"))
        std::printf("  ratio assess/sqlite: %.2f\n", best()["assess"] / best()["sqlite"]);
    return 0;
}
