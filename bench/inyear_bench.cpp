// The register's in-year page on a demo commune whose households all live in one village:
// the fee added to the whole village as one durable unit of work (one row per household),
// against SQLite inserting the same rows into its own table in one transaction, in the same
// run; and opening the in-year page of one household (its fees and fines, its debits), which
// should cost the same on a small and on a large commune.
//
// Cases: "village_fee/<large>", "sqlite/<large>", "page/<small>", "page/<large>". A table at
// the end gives the best and mean time of each, the ratio village_fee/sqlite and the ratio
// page large/small.
//
// RAROVE_BENCH_SMALL and RAROVE_BENCH_LARGE set the two sizes (default 500 and 5000);
// RAROVE_BENCH_DIR the folder the communes are generated in (default: the temporary folder).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "bench_timing.h"
#include "collect/fee_entry.h"
#include "commune_sizes.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/debits.h"
#include "register/demo_commune.h"
#include "register/households.h"

namespace {

using namespace rarove;
namespace fs = std::filesystem;
using bench::Clock;
using bench::cpuMs;
using bench::figures;
using bench::Figures;
using bench::ms;
using bench::note;

// An assessed demo commune of one village in its own program folder, kept for the run.
struct Commune {
    fs::path home;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::CounterFile> counters;
    app::MemoryRegistry registry;
    app::Settings settings;
    std::string village;
    std::vector<reg::Household> households;

    explicit Commune(int size) : home(bench::benchFolder("inyear", size)) {
        fs::remove_all(home);
        reg::DemoOptions options;
        options.households = size;
        options.villages = 1;
        options.seed = 2010;
        auto made = reg::createDemoCommune(home, registry, options, {}, &db);
        counters = std::make_unique<db::CounterFile>(db->dataFolder());
        settings.load(*db, *counters, registry);
        village = made.villages.at(0);
        reg::HouseholdRegister reg(*db, *counters, settings, made.villages);
        households = reg.list(reg::HouseholdFilter{village, {}});
        if (households.size() != static_cast<std::size_t>(size))
            throw std::runtime_error("the commune does not hold the households it was made with");
        // A debit for every tenth household, so the page has both lists to read.
        for (std::size_t i = 0; i < households.size(); i += 10) {
            reg::DebitFields f;
            reg::resetDebitFields(
                f, {std::chrono::year{2010}, std::chrono::March, std::chrono::day{14}},
                app::kWorkingYear, "A", "IV");
            f.tax = 2;
            f.extravilanArea = "0.5";
            f.value = "40";
            reg::addDebit(*db, *counters, households[i], f, app::kWorkingYear);
        }
    }
    ~Commune() {
        db.reset();
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    std::int64_t dueRows() {
        return std::get<std::int64_t>(db->query("SELECT COUNT(*) FROM Datorii").rows[0][0]);
    }
};

std::map<int, std::unique_ptr<Commune>>& communes() {
    static std::map<int, std::unique_ptr<Commune>> made;
    return made;
}

Commune& commune(int size) {
    auto& c = communes()[size];
    if (!c) c = std::make_unique<Commune>(size);
    return *c;
}

void BM_VillageFee(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    auto& c = commune(size);
    state.counters["due_rows"] = static_cast<double>(c.dueRows());
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto added = collect::addVillageFee(*c.db, *c.counters, c.village, "Iluminat", 25,
                                                  app::kWorkingYear);
        const auto t1 = Clock::now();
        if (added != c.households.size()) state.SkipWithError("not every household got the fee");
        times.push_back(ms(t0, t1));
        state.SetIterationTime(ms(t0, t1) / 1000.0);
    }
    note("village_fee/" + std::to_string(size), times);
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The reference: the same rows inserted into a table of SQLite's own file, one transaction,
// with SQLite's default durability.
void BM_Sqlite(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    auto& c = commune(size);
    const fs::path file = c.home / "reference.sqlite";
    fs::remove(file);
    sqlite3* db = nullptr;
    check(sqlite3_open(file.string().c_str(), &db), db, "open");
    check(sqlite3_exec(db,
                       "CREATE TABLE Datorii (IDDAT INTEGER, IDGOS INTEGER, DINDATA TEXT, SATUL "
                       "TEXT, ROL TEXT, GRUPA TEXT, DENUM TEXT, DOCJUS TEXT, NR INTEGER, SUMA "
                       "INTEGER, REST INTEGER, REDUC INTEGER, UM TEXT, CANT INTEGER, REDUCP "
                       "INTEGER, SCUTIT INTEGER, TIP TEXT, SUMA2 INTEGER, RESTINI INTEGER)",
                       nullptr, nullptr, nullptr),
          db, "create");
    std::vector<double> times;
    std::int64_t id = 1;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO Datorii VALUES (?, ?, '2010-01-01', ?, ?, "
                                 "'Iluminat', 'Iluminat', '', 0, 25, 0, 0, 'buc', 1, 0, 0, 'M', "
                                 "25, 0)",
                                 -1, &st, nullptr),
              db, "prepare");
        for (const auto& h : c.households) {
            sqlite3_bind_int64(st, 1, id++);
            sqlite3_bind_int64(st, 2, h.id);
            sqlite3_bind_text(st, 3, c.village.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, h.rol.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(st), db, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        const auto t1 = Clock::now();
        times.push_back(ms(t0, t1));
        state.SetIterationTime(ms(t0, t1) / 1000.0);
    }
    sqlite3_close(db);
    note("sqlite/" + std::to_string(size), times);
}

void BM_Page(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    auto& c = commune(size);
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::size_t> pick(0, c.households.size() - 1);
    std::vector<double> times;
    std::size_t rows = 0;
    // The register has been working on this data folder: the engine's in-memory indexes of
    // the household key are built (the first read after a write to a table rebuilds its
    // index, which costs in proportion to the table; that is not the page's cost).
    rows += collect::listFeeItems(*c.db, c.households.front().id).size() +
            reg::listDebits(*c.db, c.households.front().id).size();
    for (auto _ : state) {
        const auto& h = c.households[pick(rng)];
        const auto t0 = Clock::now();
        rows += collect::listFeeItems(*c.db, h.id).size() + reg::listDebits(*c.db, h.id).size();
        const auto t1 = Clock::now();
        times.push_back(ms(t0, t1));
        state.SetIterationTime(ms(t0, t1) / 1000.0);
    }
    benchmark::DoNotOptimize(rows);
    note("page/" + std::to_string(size), times);
}

void registerAll() {
    const int small = bench::smallSize(), large = bench::largeSize();
    benchmark::RegisterBenchmark("village_fee", BM_VillageFee)
        ->Arg(large)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sqlite", BM_Sqlite)
        ->Arg(large)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const int size : {small, large})
        benchmark::RegisterBenchmark("page", BM_Page)
            ->Arg(size)
            ->Iterations(200)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string small = std::to_string(bench::smallSize());
    const std::string large = std::to_string(bench::largeSize());
    std::printf("\n%-22s %12s %12s %12s\n", "case", "best ms", "median ms", "mean ms");
    for (const auto& [name, f] : figures())
        std::printf("%-22s %12.3f %12.3f %12.3f\n", name.c_str(), f.best, f.median, f.mean);
    auto& all = figures();
    if (all.count("village_fee/" + large) && all.count("sqlite/" + large))
        std::printf("village_fee / sqlite (best): %.2f\n",
                    all["village_fee/" + large].best / all["sqlite/" + large].best);
    if (all.count("page/" + small) && all.count("page/" + large))
        std::printf("page %s / %s (median): %.2f\n", large.c_str(), small.c_str(),
                    all["page/" + large].median / all["page/" + small].median);
    std::fflush(stdout);
    communes().clear();
    return 0;
}
