// rarove-cli import-agri FILE [--check]: imports the households and declaration pages of a
// saved copy of the agricultural register (".ra"). Like restore, it needs no login.
#include <ostream>

#include "app/app_state.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "register/agricultural_import.h"

namespace rarove::cli {
namespace {

// Turns every carriage return into a newline, so a "\r\n" pair prints as two line breaks; used for
// the question text of --check.
std::string lines(std::string text) {
    for (auto& c : text)
        if (c == '\r') c = '\n';
    return text;
}

int runImportAgri(Context& ctx) {
    // --check is taken out first, so the single remaining argument is the file.
    const bool check = takeFlag(ctx.args, "--check");
    if (ctx.args.size() != 1) throw UsageError("expected the agricultural register's FILE");
    auto session = RegisterSession::open(ctx);
    // The import gets its own AppState whose data folder is set to the session database's, so both
    // work on the same folder.
    app::AppState state = app::AppState::forProgramFolder(ctx.home);
    state.dataFolder = session.db->dataFolder();
    reg::AgriculturalImport import(state, *session.db, *session.counters, session.settings);
    try {
        // prepare takes the file and returns the number of households waiting to be imported; with
        // --check they are discarded and only that count is reported.
        const std::int64_t waiting = import.prepare(ctx.args[0]);
        if (check) {
            import.discard();
            if (ctx.json)
                printJson(*ctx.out, Json{{"households", waiting}});
            else
                *ctx.out << lines(reg::agriQuestionText(waiting)) << "\n";
            return 0;
        }
        // run carries out the import that prepare set up, so prepare must come first.
        const auto result = import.run();
        if (ctx.json) {
            Json steps = Json::array();
            for (const auto& s : result.steps)
                steps.push_back(Json{{"caption", s.caption}, {"rows", s.rows}});
            Json pages = Json::object();
            // Page numbers become strings because JSON object keys are strings.
            for (const auto& [page, rows] : result.pageRows)
                pages[std::to_string(page)] = rows;
            printJson(*ctx.out, Json{{"households", waiting},
                                     {"created", result.created},
                                     {"updated", result.updated},
                                     {"withoutHead", result.withoutHead},
                                     {"pages", pages},
                                     {"initialised", result.initialised},
                                     {"steps", steps},
                                     {"message", std::string(reg::kAgriDone)}});
        } else {
            for (const auto& s : result.steps)
                *ctx.out << s.caption << "\t" << s.rows << "\n";
            *ctx.out << "Gospodarii create: " << result.created
                     << ", actualizate: " << result.updated
                     << ", fara cap de gospodarie: " << result.withoutHead << "\n";
            *ctx.out << reg::kAgriDone << "\n";
        }
        return 0;
    } catch (const app::Refusal& refusal) {
        return printRefusal(ctx, refusal);
    }
}

const Registration importAgriVerb(
    "import-agri",
    "import-agri FILE [--check]   import households and pages from an agricultural register "
    "(.ra)",
    runImportAgri);

}  // namespace
}  // namespace rarove::cli
