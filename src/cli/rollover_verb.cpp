// rarove-cli rollover: builds the new year in the home's local data folder from the previous
// installation's data.
#include <ostream>

#include "app/app_state.h"
#include "app/previous_year.h"
#include "app/refusal.h"
#include "app/registry.h"
#include "cli/json_output.h"
#include "cli/verbs.h"
#include "collect/year_rollover.h"

namespace rarove::cli {
namespace {

// Options are read first; any argument left over is refused before a folder is looked for or
// touched.
int runRollover(Context& ctx) {
    std::string from;
    const bool hasFrom = takeOption(ctx.args, "--from", from);
    collect::RolloverChoice choice;
    // Arrears and fees are carried unless the matching --no- flag is given.
    choice.carryArrears = !takeFlag(ctx.args, "--no-arrears");
    choice.carryFees = !takeFlag(ctx.args, "--no-fees");
    if (!ctx.args.empty()) throw UsageError("unexpected argument " + ctx.args.front());

    std::filesystem::path oldData;
    if (hasFrom) {
        // --from names the old home, and the old data folder is that home's local data folder
        // under the same folder name.
        oldData = std::filesystem::path(from) / app::kLocalDataFolderName;
    } else {
        // Without --from the previous edition's registry entry is asked; when it names no folder,
        // the verb exits with 1 and suggests --from.
        const auto found = app::previousYearDataFolder(*app::openPreviousEditionRegistry());
        if (!found) {
            *ctx.err << "Nu se gaseste dosarul de date al anului trecut (cheia "
                     << app::kPreviousEditionKey << ", valoarea " << app::kRegPreviousProgramFolder
                     << "); folositi --from.\n";
            return 1;
        }
        oldData = *found;
    }
    const auto state = app::AppState::forProgramFolder(ctx.home);
    auto& out = *ctx.out;
    std::string lastCaption;
    collect::RolloverResult result;
    try {
        // The new year is built in this home's local data folder for the working year.
        result = collect::rollOver(oldData, state.localDataFolder(), state.programFolder,
                                   app::kWorkingYear, choice,
                                   [&](std::string_view caption, std::size_t, std::size_t) {
                                       // The progress callback ignores the counts and prints a
                                       // caption only when it changes, and never in JSON mode, so
                                       // stdout stays a single JSON document.
                                       if (caption == lastCaption) return;
                                       lastCaption = caption;
                                       if (!ctx.json) out << caption << "\n";
                                   });
    } catch (const app::Refusal& r) {
        *ctx.err << r.title() << ": " << r.what() << "\n";
        return 1;
    }
    if (ctx.json) {
        Json files = Json::array();
        for (const auto& f : result.filesCopied)
            files.push_back(f);
        printJson(out, Json{{"files", files},
                            {"debits", result.debitsRead},
                            {"debitsApplied", result.debitsApplied},
                            {"pageRowsCreated", result.pageRowsCreated},
                            {"carried", result.carried},
                            {"households", result.households},
                            {"pag8Rows", result.pag8RowsWithAmounts},
                            {"pag8RowsCreated", result.pag8RowsCreated},
                            {"carriedDues", result.carriedDues}});
        return 0;
    }
    out << "Fisiere copiate: " << result.filesCopied.size() << "\n"
        << "Debite de vanzare si cumparare: " << result.debitsRead << " (aplicate "
        << result.debitsApplied << ", pagini create " << result.pageRowsCreated << ")\n";
    // The household, Pag8 and dues counts are shown only when result.carried is set.
    if (result.carried)
        out << "Gospodarii: " << result.households << "\n"
            << "Randuri Pag8 cu ramasite: " << result.pag8RowsWithAmounts << " (create "
            << result.pag8RowsCreated << ")\n"
            << "Taxe si amenzi preluate in Datorii: " << result.carriedDues << "\n";
    // Only the text before the first carriage return of the completion message is printed; with
    // none, find gives npos and the whole message is kept.
    out << std::string(
               app::kPreviousYearImportDone.substr(0, app::kPreviousYearImportDone.find('\r')))
        << "\n";
    return 0;
}

const Registration rolloverVerb(
    "rollover",
    "rollover [--from OLD_HOME] [--no-arrears] [--no-fees]   build the new year in the local "
    "data folder from last year's (OLD_HOME/Data; by default the previous edition's folder)",
    runRollover);

}  // namespace
}  // namespace rarove::cli
