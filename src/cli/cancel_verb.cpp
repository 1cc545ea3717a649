// rarove-cli cancel IDCHIT --user U: cancels a document as the history's "Anuleaza" does,
// for a user whose password comes from RAROVE_PASSWORD or the first line of standard input.
#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>

#include "app/accounts.h"
#include "cli/folders.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "collect/receipt_history.h"

namespace rarove::cli {
namespace {

int runCancel(Context& ctx) {
    std::string user;
    if (!takeOption(ctx.args, "--user", user)) throw UsageError("expected --user NAME");
    if (ctx.args.size() != 1) throw UsageError("expected the document's IDCHIT");
    std::int64_t idchit = 0;
    try {
        size_t used = 0;
        idchit = std::stoll(ctx.args[0], &used);
        if (used != ctx.args[0].size()) throw std::invalid_argument("IDCHIT");
    } catch (const std::exception&) {
        throw UsageError("IDCHIT must be a whole number");
    }
    const std::string password = readPassword(ctx);

    auto db = openDatabase(ctx);
    // No account is created here: a data folder without accounts has nobody to cancel.
    if (!app::findAccountsFile(db->dataFolder())) {
        *ctx.err << "Nume sau parola gresita pentru " << user << "\n";
        return 1;
    }
    const auto login = app::login(db->dataFolder(), user, password);
    if (!login.ok) {
        *ctx.err << "Nume sau parola gresita pentru " << login.tidiedName << "\n";
        return 1;
    }
    try {
        const auto scope = collect::scopeOfDocument(*db, idchit);
        if (!scope) {
            // Checked in this order by the core as well: the role before the document.
            if (!collect::canCancelDocuments(login.user.role))
                return printRefusal(
                    ctx, app::Refusal::hint(std::string(collect::kNotAllowedToCancel), "Anuleaza"));
            return printRefusal(
                ctx, app::Refusal(app::RefusalKind::Error, std::string(collect::kCancelTitle),
                                  std::string(collect::kNothingToCancel), "Grid"));
        }
        *ctx.out << collect::cancelQuestion(*db, login.user.role, *scope, idchit) << "\n";
        collect::cancelDocument(*db, login.user.role, *scope, idchit);
    } catch (const app::Refusal& r) {
        return printRefusal(ctx, r);
    }
    *ctx.out << collect::kCancelledTitle << "\n" << collect::kCancelled << "\n";
    return 0;
}

const Registration cancelVerb(
    "cancel",
    "cancel IDCHIT --user NAME   cancel a document (ADMIN; password from RAROVE_PASSWORD or "
    "standard input)",
    runCancel);

}  // namespace
}  // namespace rarove::cli
