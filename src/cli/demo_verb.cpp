// rarove-cli demo --households N --villages K [--seed S]: a generated demo commune,
// assessed.
#include <ostream>
#include <string>

#include "app/registry.h"
#include "cli/json_output.h"
#include "cli/verbs.h"
#include "db/database.h"
#include "register/demo_commune.h"

namespace rarove::cli {
namespace {

// Accepts only text that stoll reads in full and that is at least min. For example, "12" passes,
// "12x" fails because used stops at 2, and "-1" fails the bound when min is 0. Parse failures and
// overflow both turn into the same usage error.
long long number(const std::string& option, const std::string& text, long long min) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used == text.size() && v >= min) return v;
    } catch (const std::exception&) {
    }
    throw UsageError(option + " expects a whole number of at least " + std::to_string(min));
}

int runDemo(Context& ctx) {
    reg::DemoOptions options;
    std::string value;
    // Households may be 0, villages must be at least 1 and the seed must not be negative, so the
    // later casts never see a negative value.
    if (takeOption(ctx.args, "--households", value))
        options.households = static_cast<int>(number("--households", value, 0));
    if (takeOption(ctx.args, "--villages", value))
        options.villages = static_cast<int>(number("--villages", value, 1));
    if (takeOption(ctx.args, "--seed", value))
        options.seed = static_cast<std::uint64_t>(number("--seed", value, 0));
    // Every recognised option has been removed by takeOption, so anything left is unknown.
    if (!ctx.args.empty()) throw UsageError("unexpected argument " + ctx.args.front());

    auto registry = app::openRegistry();
    // The registry is opened first because createDemoCommune takes it together with the home
    // folder.
    const auto result = reg::createDemoCommune(ctx.home, *registry, options);
    auto& out = *ctx.out;
    if (ctx.json) {
        printJson(out, Json{{"households", result.households},
                            {"legalPersons", result.legalPersons},
                            {"villages", result.villages.size()},
                            {"vehicleDetails", result.vehicleDetails},
                            {"assessed", result.assessment.assessed},
                            {"refused", result.assessment.refused},
                            {"dueRows", result.assessment.writes.dueRowsCreated}});
    } else {
        out << "Localitati: " << result.villages.size() << "\n";
        out << "Gospodarii: " << result.households << " (persoane juridice " << result.legalPersons
            << ")\n";
        out << "Detalii vehicule: " << result.vehicleDetails << "\n";
        // The assessment summary reuses the register's own message for the assessed and refused
        // counts.
        out << reg::summaryMessage(result.assessment.assessed, result.assessment.refused) << "\n";
    }
    return 0;
}

const Registration demoVerb(
    "demo",
    "demo --households N --villages K [--seed S]   initialise the data folder when needed, "
    "generate a demo commune and assess it",
    runDemo);

}  // namespace
}  // namespace rarove::cli
