// rarove-cli init: the start-up sequence without a display.
#include <ostream>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "cli/verbs.h"

namespace rarove::cli {
namespace {

int runInit(Context& ctx) {
    if (!ctx.args.empty()) throw UsageError("init takes no arguments");
    auto registry = app::openRegistry();
    auto state = app::AppState::forProgramFolder(ctx.home);
    app::Settings settings;
    auto& out = *ctx.out;
    // Progress steps with an empty action print nothing; the others print as "step: action" on
    // stdout as they happen.
    const auto result = app::runStartup(state, settings, *registry, app::standardStartupHooks(),
                                        [&](const app::StartupProgress& p) {
                                            if (!p.action.empty())
                                                out << p.step << ": " << p.action << "\n";
                                        });
    // A server-folder problem is reported on stderr even when start-up still ends Ready, because
    // it is printed before the outcome is checked.
    if (result.serverError) {
        *ctx.err << result.serverError->title << "\n";
        for (const auto& line : result.serverError->lines)
            *ctx.err << "  " << line << "\n";
    }
    // Any outcome other than Ready exits 1, naming the failed step and its error.
    if (result.outcome != app::StartupOutcome::Ready) {
        *ctx.err << "Eroare la pasul " << result.failedStep << ": " << result.error << "\n";
        return 1;
    }
    // state now holds the data folder that start-up chose; " (retea)" marks network mode and "
    // (local)" everything else.
    out << "Dosar de date: " << state.dataFolder.string()
        << (state.networkMode() ? " (retea)" : " (local)") << "\n";
    return 0;
}

const Registration initVerb(
    "init",
    "init   run the start-up sequence: choose the data folder, create missing tables, "
    "pack, reset counters (exit 1 when a step fails)",
    runInit);

}  // namespace
}  // namespace rarove::cli
