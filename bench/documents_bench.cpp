// Payment notices of a whole commune: for every village, the notices of all its households
// on one date (selection, amounts of each household, the merge into one document per
// village). The reference, measured in the same run over the same households, is the
// household account the cashier's screen computes (HouseholdAccount::compute): the notices
// should cost no more than twice that, and the whole commune of 5000 households less than
// 5 seconds.
//
// Cases: "notices/<households>" and "account/<households>", each one pass over the whole
// commune per iteration. A table at the end gives the whole commune's time, the cost per
// household and the ratio notices/account, for a small and a large commune.
//
// RAROVE_BENCH_SMALL and RAROVE_BENCH_LARGE set the two sizes (default 500 and 5000);
// RAROVE_BENCH_DIR the folder the communes are generated in (default: the temporary
// folder). Every run generates (and assesses) its communes afresh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/registry.h"
#include "app/settings.h"
#include "collect/household_account.h"
#include "commune_sizes.h"
#include "db/counters.h"
#include "db/database.h"
#include "docs/notices.h"
#include "register/demo_commune.h"

namespace {

using namespace rarove;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::largeSize;
using bench::smallSize;

fs::path benchFolder(int households) {
    return bench::benchFolder("documents", households);
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Best time of a case (seconds, wall clock and processor) and the households it went over.
// On a shared machine the processor time is the steadier figure.
struct Figures {
    double best = 0, bestCpu = 0;
    std::size_t households = 0;
};
std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> f;
    return f;
}
void note(const std::string& name, double s, double cpu, std::size_t households) {
    auto& f = figures()[name];
    if (f.households == 0 || s < f.best) f.best = s;
    if (f.households == 0 || cpu < f.bestCpu) f.bestCpu = cpu;
    f.households = households;
}

double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

const collect::Date kDate{std::chrono::year{2010}, std::chrono::October, std::chrono::day{15}};

// An assessed demo commune in its own program folder, kept for the whole run.
struct Commune {
    fs::path home;
    std::unique_ptr<db::Database> db;
    app::MemoryRegistry registry;
    app::Settings settings;
    std::vector<std::string> villages;

    explicit Commune(int size) : home(benchFolder(size)) {
        fs::remove_all(home);
        reg::DemoOptions options;
        options.households = size;
        options.villages = 8;
        options.seed = 2010;
        auto made = reg::createDemoCommune(home, registry, options, {}, &db);
        db::CounterFile counters(db->dataFolder());
        settings.load(*db, counters, registry);
        villages = made.villages;
    }
    ~Commune() {
        db.reset();
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    docs::NoticeSelection selection(const std::string& village) const {
        docs::NoticeSelection s;
        s.village = village;
        s.toRol = 1;
        s.date = kDate;
        s.registrationDate = kDate;
        return s;
    }
};

Commune& commune(int size) {
    static std::map<int, std::unique_ptr<Commune>> made;
    auto& c = made[size];
    if (!c) c = std::make_unique<Commune>(size);
    return *c;
}

void BM_Notices(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    auto& c = commune(size);
    const auto out = c.home / "Output";
    for (auto _ : state) {
        std::size_t households = 0, documents = 0;
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        for (const auto& v : c.villages) {
            docs::NoticeRequest request;
            request.selection = c.selection(v);
            request.outputFolder = out;
            const auto run = docs::generateNotices(*c.db, c.settings, request, {}, false);
            households += run.entries.size();
            for (const auto& e : run.entries)
                documents += e.number ? 1 : 0;
        }
        const auto t1 = Clock::now();
        if (households != static_cast<std::size_t>(size) || documents == 0)
            state.SkipWithError("the notices did not go over the whole commune");
        state.SetIterationTime(seconds(t0, t1));
        state.counters["documents"] = static_cast<double>(documents);
        note("notices/" + std::to_string(size), seconds(t0, t1), cpuSeconds() - c0, households);
    }
}

void BM_Account(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    auto& c = commune(size);
    const auto rules = collect::AccountRules::from(c.settings);
    std::vector<reg::Household> households;
    for (const auto& v : c.villages) {
        auto in = docs::selectHouseholds(*c.db, c.selection(v));
        households.insert(households.end(), in.begin(), in.end());
    }
    for (auto _ : state) {
        std::int64_t due = 0;
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        for (const auto& h : households)
            due += collect::HouseholdAccount::compute(*c.db, h, kDate, rules).totalDue();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(due);
        state.SetIterationTime(seconds(t0, t1));
        note("account/" + std::to_string(size), seconds(t0, t1), cpuSeconds() - c0,
             households.size());
    }
}

void registerAll() {
    for (const int size : {smallSize(), largeSize()}) {
        for (auto* fn : {&BM_Account, &BM_Notices}) {
            benchmark::RegisterBenchmark(fn == &BM_Account ? "account" : "notices", fn)
                ->Arg(size)
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nNotices of the whole commune (best of 3; wall clock, then processor time)\n");
    std::printf("  %-10s %9s %9s %13s %13s %11s\n", "households", "notices s", "cpu s",
                "notices ms/h", "account ms/h", "ratio");
    for (const int size : {smallSize(), largeSize()}) {
        const auto n = figures().find("notices/" + std::to_string(size));
        const auto a = figures().find("account/" + std::to_string(size));
        if (n == figures().end() || a == figures().end()) continue;
        const auto per = [](double s, std::size_t h) { return 1000 * s / static_cast<double>(h); };
        const auto& N = n->second;
        const auto& A = a->second;
        std::printf("  %-10d %9.2f %9.2f %6.3f/%6.3f %6.3f/%6.3f %5.2f/%5.2f\n", size, N.best,
                    N.bestCpu, per(N.best, N.households), per(N.bestCpu, N.households),
                    per(A.best, A.households), per(A.bestCpu, A.households), N.best / A.best,
                    N.bestCpu / A.bestCpu);
    }
    return 0;
}
