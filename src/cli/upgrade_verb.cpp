// rarove-cli upgrade: creation of the missing tables, the pack of Datorii.dbf and the schema
// upgrade on the home's local data folder.
#include <ostream>

#include "app/app_state.h"
#include "app/schema_upgrade.h"
#include "app/settings.h"
#include "app/startup.h"
#include "cli/json_output.h"
#include "cli/verbs.h"
#include "db/counters.h"
#include "db/database.h"

namespace rarove::cli {
namespace {

// Brings the home's local data folder up to date in three steps, in this order: create the missing
// tables, pack Datorii.dbf, then upgrade the schema.
int runUpgrade(Context& ctx) {
    if (!ctx.args.empty()) throw UsageError("upgrade takes no arguments");
    auto state = app::AppState::forProgramFolder(ctx.home);
    // The local data folder is created if needed and then used as the data folder, so the
    // database, counters and upgrade all work there.
    std::filesystem::create_directories(state.localDataFolder());
    state.dataFolder = state.localDataFolder();
    db::Database db(state.dataFolder, state.programFolder);
    db::CounterFile counters(state.dataFolder);
    app::Settings settings;
    std::vector<std::string> created;
    // The callback records the name of every table that createMissingTables creates. These names
    // are reported as "created" in JSON mode.
    app::StartupContext sc{state, db, counters, settings,
                           [&](std::string_view a) { created.emplace_back(a); }};
    // Tables are created before the pack and the schema upgrade, so both steps see the completed
    // folder.
    app::createMissingTables(sc, app::standardStartupHooks());
    db.packTable(db::Folder::Data, "Datorii.dbf");
    std::vector<std::string> statuses;
    app::UpgradeCallbacks cb;
    // Status messages are kept for the JSON report and also printed as they come in text mode.
    // Actions are only printed, and only in text mode.
    cb.status = [&](std::string_view s) {
        statuses.emplace_back(s);
        if (!ctx.json) *ctx.out << s << "\n";
    };
    cb.action = [&](std::string_view a) {
        if (!ctx.json) *ctx.out << a << "\n";
    };
    const auto result = app::upgradeSchema(db, cb);
    // JSON mode writes a single object once the upgrade has finished, with nothing printed before
    // it.
    if (ctx.json) {
        Json steps = Json::array();
        for (const auto& s : result.steps)
            steps.push_back(s);
        Json made = Json::array();
        for (const auto& c : created)
            made.push_back(c);
        Json status = Json::array();
        for (const auto& s : statuses)
            status.push_back(s);
        printJson(*ctx.out, Json{{"created", made},
                                 {"current", result.wasCurrent},
                                 {"steps", steps},
                                 {"status", status},
                                 {"householdTableEmpty", result.householdTableEmpty}});
        return 0;
    }
    // In text mode the statuses and actions are already printed. This adds the current-level line
    // when nothing needed upgrading, and always the household-table line.
    if (result.wasCurrent) *ctx.out << "Dosarul de date este la nivelul curent.\n";
    *ctx.out << "Tabela gospodariilor goala la actualizare: "
             << (result.householdTableEmpty ? "DA" : "NU") << "\n";
    return 0;
}

// The static Registration adds the verb to the registry when the program starts.
const Registration upgradeVerb(
    "upgrade",
    "upgrade   create missing tables, pack Datorii.dbf and bring an old local data folder to "
    "the current layout",
    runUpgrade);

}  // namespace
}  // namespace rarove::cli
