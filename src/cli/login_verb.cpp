// rarove-cli login NAME: checks the password read from standard input.
#include <istream>
#include <ostream>
#include <string>

#include "app/accounts.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "app/startup.h"
#include "cli/verbs.h"

namespace rarove::cli {
namespace {

// Exactly one argument, the user name, is accepted. The password is the first line of standard
// input, and a trailing '\r' is dropped so that Windows line ends still match. Without an input
// stream the password stays empty.
int runLogin(Context& ctx) {
    if (ctx.args.size() != 1) throw UsageError("expected the user name");
    std::string password;
    if (ctx.in) std::getline(*ctx.in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();

    auto registry = app::openRegistry();
    auto state = app::AppState::forProgramFolder(ctx.home);
    // A message from choosing the data folder goes to standard error but does not stop the login.
    if (auto message = app::chooseDataFolder(state, *registry)) {
        *ctx.err << message->title << "\n";
        for (const auto& line : message->lines)
            *ctx.err << "  " << line << "\n";
    }
    const std::string firstPassword = app::firstRunPassword(*registry);
    const auto result = app::login(state.dataFolder, ctx.args[0], password, firstPassword);
    if (result.firstRun)
        *ctx.out << app::kFirstRunTitle << "\n" << app::firstRunMessage(firstPassword) << "\n";
    if (!result.upgradeError.empty()) *ctx.err << result.upgradeError << "\n";
    // Wrong credentials give exit status 1. Success prints the name and role and returns 0.
    if (!result.ok) {
        *ctx.err << "Nume sau parola gresita pentru " << result.tidiedName << "\n";
        return 1;
    }
    *ctx.out << result.user.name << ": " << app::roleName(result.user.role) << "\n";
    return 0;
}

const Registration loginVerb(
    "login",
    "login NAME   check the password given on standard input; prints the role "
    "(exit 0 when it logs in, 1 otherwise)",
    runLogin);

}  // namespace
}  // namespace rarove::cli
