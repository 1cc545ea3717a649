// The cashier's counter on a small and on a large commune: recomputing one household's
// account (what the screen does on every change of household or date) and posting plus
// committing one payment (posting, confirmation checks, the durable unit of work with the
// counters, snapshots, balances and receipt rows). Both should cost the same whatever the
// commune's size: the engine answers a household's rows from its per-column index.
//
// Cases: "account/<households>" and "commit/<households>", each over households chosen at
// random with a fixed seed. A table at the end gives the mean and the worst time of each
// and the ratio large/small.
//
// RAROVE_BENCH_SMALL and RAROVE_BENCH_LARGE set the two sizes (default 500 and 5000);
// RAROVE_BENCH_DIR the folder the communes are generated in (default: the temporary
// folder). Every run generates (and assesses) its communes afresh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/accounts.h"
#include "app/registry.h"
#include "app/settings.h"
#include "bench_timing.h"
#include "collect/household_account.h"
#include "collect/payment_commit.h"
#include "collect/payment_posting.h"
#include "commune_sizes.h"
#include "db/counters.h"
#include "db/database.h"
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

using bench::largeSize;
using bench::smallSize;

fs::path benchFolder(int households) {
    return bench::benchFolder("counter", households);
}

const app::CurrentUser& cashier() {
    static const app::CurrentUser user{"CASIER1", "", app::Role::Casier, "BV 123456"};
    return user;
}

// An assessed demo commune in its own program folder, kept for the whole run.
struct Commune {
    fs::path home;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::CounterFile> counters;
    app::MemoryRegistry registry;
    app::Settings settings;
    std::vector<reg::Household> households;

    explicit Commune(int size) : home(benchFolder(size)) {
        fs::remove_all(home);
        reg::DemoOptions options;
        options.households = size;
        options.villages = 8;
        options.seed = 2010;
        auto made = reg::createDemoCommune(home, registry, options, {}, &db);
        counters = std::make_unique<db::CounterFile>(db->dataFolder());
        settings.load(*db, *counters, registry);
        counters->set(cashier().name, "SERIA", "BN");
        counters->set(cashier().name, "CHIT", "1");
        reg::HouseholdRegister reg(*db, *counters, settings, made.villages);
        for (const auto& v : made.villages) {
            auto in = reg.list(reg::HouseholdFilter{v, {}});
            households.insert(households.end(), in.begin(), in.end());
        }
        if (households.size() != static_cast<std::size_t>(size))
            throw std::runtime_error("the commune does not hold the households it was made with");
    }
    ~Commune() {
        db.reset();
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

Commune& commune(int size) {
    static std::map<int, std::unique_ptr<Commune>> made;
    auto& c = made[size];
    if (!c) c = std::make_unique<Commune>(size);
    return *c;
}

const collect::Date kDate{std::chrono::year{2010}, std::chrono::October, std::chrono::day{15}};

void BM_Account(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    auto& c = commune(size);
    const auto rules = collect::AccountRules::from(c.settings);
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, c.households.size() - 1);
    std::vector<double> times;
    std::int64_t due = 0;
    for (auto _ : state) {
        const auto& h = c.households[pick(rng)];
        const auto t0 = Clock::now();
        const auto account = collect::HouseholdAccount::compute(*c.db, h, kDate, rules);
        const auto t1 = Clock::now();
        due += account.totalDue();
        times.push_back(ms(t0, t1));
        state.SetIterationTime(ms(t0, t1) / 1000.0);
    }
    if (due <= 0) state.SkipWithError("no household of the commune owes anything");
    note("account/" + std::to_string(size), times);
}

void BM_Commit(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    auto& c = commune(size);
    const auto rules = collect::AccountRules::from(c.settings);
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> pick(0, c.households.size() - 1);
    std::vector<double> times;
    for (auto _ : state) {
        // A household with a main tax still due pays one leu of it.
        auto account =
            collect::HouseholdAccount::compute(*c.db, c.households[pick(rng)], kDate, rules);
        std::size_t row = 0;
        while (row < account.taxes.size() && account.taxes[row].DEPLATA <= 0)
            ++row;
        if (row == account.taxes.size()) {
            state.SetIterationTime(0);
            continue;
        }
        account.enter(collect::Grid::Taxes, row, 1);

        const auto t0 = Clock::now();
        auto posting = collect::postPayment(*c.db, *c.counters, account, cashier().name);
        auto confirmation = collect::openConfirmation(posting, account);
        const auto result =
            collect::commitPosting(*c.db, *c.counters, account, posting, confirmation, cashier());
        const auto t1 = Clock::now();
        if (result.rows.empty()) state.SkipWithError("the commit wrote no receipt row");
        times.push_back(ms(t0, t1));
        state.SetIterationTime(ms(t0, t1) / 1000.0);
    }
    if (times.empty())
        state.SkipWithError("no household had a main tax due");
    else
        note("commit/" + std::to_string(size), times);
}

void registerAll() {
    for (const int size : {smallSize(), largeSize()}) {
        benchmark::RegisterBenchmark("account", BM_Account)
            ->Arg(size)
            ->Iterations(300)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("commit", BM_Commit)
            ->Arg(size)
            ->Iterations(100)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const std::string small = std::to_string(smallSize()), large = std::to_string(largeSize());
    std::printf("\nThe counter, %s and %s households (mean / worst, ms)\n", small.c_str(),
                large.c_str());
    for (const char* what : {"account", "commit"}) {
        const auto s = figures().find(std::string(what) + "/" + small);
        const auto l = figures().find(std::string(what) + "/" + large);
        if (s == figures().end() || l == figures().end()) continue;
        std::printf("  %-8s %7.2f / %7.2f   %7.2f / %7.2f   ratio of means %.2f\n", what,
                    s->second.mean, s->second.worst, l->second.mean, l->second.worst,
                    l->second.mean / s->second.mean);
    }
    return 0;
}
