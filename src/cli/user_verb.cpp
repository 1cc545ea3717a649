// rarove-cli user list | user add NAME --role ROLE [--legit TEXT] [--seria S] [--nr N] |
// user delete NAME: the user accounts, edited as the administrator edits them; the new
// user's password is read from standard input.
#include <istream>
#include <ostream>
#include <string>

#include "app/accounts.h"
#include "app/administration.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/text.h"
#include "cli/folders.h"
#include "cli/verbs.h"
#include "db/counters.h"
#include "db/errors.h"

namespace rarove::cli {
namespace {

// The administrator's own record, written first: the last `ADMIN` account named ADMIN.
app::Account adminRecord(const std::filesystem::path& dataFolder) {
    const auto accounts = app::readAccounts(dataFolder);
    // The list is walked backwards, so the last record named ADMIN with the Admin role wins over
    // earlier ones.
    for (auto it = accounts.rbegin(); it != accounts.rend(); ++it)
        if (it->name == "ADMIN" && it->role == app::Role::Admin) return *it;
    throw db::Error("Contul ADMIN lipseste din " + std::string(app::kAccountsFileName) +
                    "; porniti programul o data (rarove-cli login ADMIN).");
}

int runUser(Context& ctx) {
    // The options are removed from the arguments before the positional checks below. The receipt
    // number defaults to "1".
    std::string roleText, legit, series, number = "1";
    const bool hasRole = takeOption(ctx.args, "--role", roleText);
    takeOption(ctx.args, "--legit", legit);
    takeOption(ctx.args, "--seria", series);
    takeOption(ctx.args, "--nr", number);
    if (ctx.args.empty()) throw UsageError("expected list, add or delete");
    const std::string action = ctx.args[0];
    // "list" takes no name. "add" and "delete" take exactly one NAME, so the arguments must be
    // two.
    if (action == "list" ? ctx.args.size() != 1 : ctx.args.size() != 2)
        throw UsageError("expected list, add NAME or delete NAME");
    if (action != "list" && action != "add" && action != "delete")
        throw UsageError("expected list, add or delete");
    if (action == "add" && !hasRole) throw UsageError("add needs --role");

    // The command acts as the stored ADMIN account. Its name and identity document fill
    // state.user, and Administration works on its behalf.
    auto db = openDatabase(ctx);
    db::CounterFile counters(db->dataFolder());
    auto registry = app::openRegistry();
    auto state = app::AppState::forProgramFolder(ctx.home);
    state.dataFolder = db->dataFolder();
    const app::Account self = adminRecord(state.dataFolder);
    state.user = {self.name, "", app::Role::Admin, self.identityDocument};
    app::Settings settings;
    app::Administration admin(state, settings, *db, counters, *registry, self);
    // The users must be loaded before listing, finding, adding or deleting.
    admin.loadUsers();

    if (action == "list") {
        for (const auto& u : admin.users())
            *ctx.out << u.name << "\t" << app::roleName(u.role) << "\t" << u.identityDocument
                     << "\t" << u.series << "\t" << u.nextNumber << "\n";
        return 0;
    }
    const std::string& name = ctx.args[1];
    if (action == "add") {
        const auto role = app::roleFromName(roleText);
        // Only the two operator roles can be added here. An unknown role name, or Admin, stops
        // with exit status 1.
        if (!role || (*role != app::Role::OperatorDeRol && *role != app::Role::Casier)) {
            *ctx.err << "Rangul poate fi OPERATOR DE ROL sau CASIER!\n";
            return 1;
        }
        std::string password;
        // The password is one line of standard input. A trailing '\r' from CRLF input is dropped,
        // and with no input stream the password stays empty.
        if (ctx.in) std::getline(*ctx.in, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
        // addUser judges the new account and its password. When it refuses, its complaint is
        // printed and the exit status is 1.
        const auto outcome = admin.addUser({name, *role, legit, series, number}, password);
        if (!outcome.ok()) {
            *ctx.err << outcome.complaint << "\n";
            return 1;
        }
    } else {
        // The name is tidied and put in upper case before the lookup, so a name typed in lower
        // case still finds its account.
        const auto row = admin.findUser(app::toUpperAscii(app::tidyName(name)));
        // A non-empty complaint stops the deletion and gives exit status 1.
        if (const std::string complaint = admin.checkDeleteUser(row); !complaint.empty()) {
            *ctx.err << (admin.users().empty() ? complaint : "Utilizatorul " + name + " nu exista!")
                     << "\n";
            return 1;
        }
        // This is reached only when checkDeleteUser had nothing to complain of.
        admin.deleteUser(*row);
    }
    // Only the accounts and the receipt series are written; the settings stay as stored.
    admin.saveUsers();
    return 0;
}

const Registration userVerb(
    "user",
    "user list | user add NAME --role \"OPERATOR DE ROL\"|CASIER [--legit TEXT] [--seria S] "
    "[--nr N] (password on standard input) | user delete NAME",
    runUser);

}  // namespace
}  // namespace rarove::cli
