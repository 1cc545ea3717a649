// rarove-cli assess [--village V] [--rol R]: the yearly assessment of one household, of a
// village or of every household.
#include <ostream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "app/settings.h"
#include "app/text.h"
#include "cli/folders.h"
#include "cli/json_output.h"
#include "cli/verbs.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/assessment.h"

namespace rarove::cli {
namespace {

// With --rol the households are looked up by ROL, narrowed to one village when --village is also
// given; without --rol the village, or every household when no village is given, is assessed as a
// whole.
int runAssess(Context& ctx) {
    std::string village, rol;
    const bool hasVillage = takeOption(ctx.args, "--village", village);
    const bool hasRol = takeOption(ctx.args, "--rol", rol);
    // Both options are taken first, so anything left is a usage error raised before the database
    // is opened.
    if (!ctx.args.empty()) throw UsageError("unexpected argument " + ctx.args.front());
    // Trimmed so that stray spaces around the values do not make the ROL or village lookup miss.
    village = app::trim(village);
    rol = app::trim(rol);

    // Settings are loaded from the database, the counters and the registry before the Assessment
    // is built, since it takes all three.
    auto db = openDatabase(ctx);
    db::CounterFile counters(db->dataFolder());
    auto registry = app::openRegistry();
    app::Settings settings;
    settings.load(*db, counters, *registry);
    reg::Assessment assessment(*db, counters, settings);

    reg::AssessmentRun run;
    if (hasRol) {
        std::vector<std::int64_t> ids;
        // Ordering by SATUL, IDGOS keeps the order of households stable between runs.
        const std::string sql =
            hasVillage ? "SELECT IDGOS FROM Gospodar WHERE ROL = ? AND SATUL = ? "
                         "ORDER BY SATUL, IDGOS"
                       : "SELECT IDGOS FROM Gospodar WHERE ROL = ? ORDER BY SATUL, IDGOS";
        // The parameters follow the placeholders: ROL first, then SATUL only when the village
        // condition is in the query.
        std::vector<db::Value> params{rol};
        if (hasVillage) params.emplace_back(village);
        db->forEach(sql, params, [&](const db::Row& r) { ids.push_back(r.integer(0)); });
        // No matching household: the message goes to the error stream, exit code 1, and nothing is
        // assessed.
        if (ids.empty()) {
            *ctx.err << "Nu exista ROL-ul " << rol
                     << (hasVillage ? " in localitatea " + village : std::string()) << ".\n";
            return 1;
        }
        run = assessment.assessHouseholds(ids);
    } else {
        // The identifier block is set only on this path, not when households are chosen by ROL.
        assessment.setIdentifierBlock(160 * 64);
        run = assessment.assessVillage(hasVillage ? std::optional<std::string>(village)
                                                  : std::nullopt);
    }

    auto& out = *ctx.out;
    // JSON gives the counts and the due and balance rows created or updated; text prints each
    // refusal, then the summary.
    if (ctx.json) {
        printJson(out, Json{{"assessed", run.assessed},
                            {"refused", run.refused},
                            {"refusals", run.refusals},
                            {"dueRowsCreated", run.writes.dueRowsCreated},
                            {"dueRowsUpdated", run.writes.dueRowsUpdated},
                            {"balanceRowsCreated", run.writes.balanceRowsCreated},
                            {"balanceRowsUpdated", run.writes.balanceRowsUpdated}});
    } else {
        for (const auto& r : run.refusals)
            out << reg::kAssessTitle << ": " << r << "\n";
        out << reg::summaryMessage(run.assessed, run.refused) << "\n";
    }
    // Refusals still return 0; only a missing ROL returns 1.
    return 0;
}

const Registration assessVerb(
    "assess",
    "assess [--village V] [--rol R]   assess the year's dues of one household, a village or "
    "all households; prints successes and refusals",
    runAssess);

}  // namespace
}  // namespace rarove::cli
