/*
 * Opens the data folder for the register verbs and holds the argument, refusal and login helpers
 * they share. open creates the database first, because the counter file, the settings load and the
 * village list all read from it. The village file is preferred, and the list is built from the
 * tables only when reading that file gives nothing.
 */
#include "cli/register_session.h"

#include <cstdlib>
#include <istream>

#include "app/registry.h"
#include "app/startup.h"
#include "app/text.h"
#include "cli/folders.h"
#include "register/households.h"

namespace rarove::cli {

RegisterSession RegisterSession::open(const Context& ctx) {
    RegisterSession s;
    s.db = openDatabase(ctx);
    s.counters = std::make_unique<db::CounterFile>(s.db->dataFolder());
    auto registry = app::openRegistry();
    s.settings.load(*s.db, *s.counters, *registry);
    if (auto listed = reg::readVillageFile(s.db->dataFolder()))
        s.villages = std::move(*listed);
    else
        s.villages = app::buildVillageList(*s.db);
    return s;
}

std::vector<std::pair<std::string, std::string>> assignments(const std::vector<std::string>& args) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& a : args) {
        const auto eq = a.find('=');
        // The first '=' splits, so NAME=a=b gives NAME and "a=b"; "=x" and an argument without '='
        // are refused, while "NAME=" gives an empty value.
        if (eq == std::string::npos || eq == 0)
            throw UsageError("expected FIELD=VALUE, got '" + a + "'");
        out.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    }
    return out;
}

int printRefusal(const Context& ctx, const app::Refusal& refusal) {
    auto& err = *ctx.err;
    // Only error refusals get their title line; carriage returns in the text become new lines, so
    // "a\rb" prints on two lines.
    if (refusal.kind() == app::RefusalKind::Error) err << refusal.title() << "\n";
    std::string text = refusal.what();
    for (auto& c : text)
        if (c == '\r') c = '\n';
    err << text << "\n";
    return 1;
}

std::string readPassword(const Context& ctx) {
    // A set environment variable wins even when it is empty; without it and without an input
    // stream, the password is empty.
    if (const char* env = std::getenv("RAROVE_PASSWORD")) return env;
    std::string password;
    if (ctx.in) std::getline(*ctx.in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

std::optional<app::CurrentUser> loginUser(const Context& ctx,
                                          const std::filesystem::path& dataFolder,
                                          const std::string& name) {
    const std::string password = readPassword(ctx);
    // With no accounts file login is not tried; the same wrong-password message is printed with
    // the tidied name.
    if (!app::findAccountsFile(dataFolder)) {
        *ctx.err << "Nume sau parola gresita pentru " << app::tidyName(name) << "\n";
        return std::nullopt;
    }
    const auto result = app::login(dataFolder, app::toUpperAscii(name), password);
    if (!result.ok) {
        *ctx.err << "Nume sau parola gresita pentru " << result.tidiedName << "\n";
        return std::nullopt;
    }
    return result.user;
}

}  // namespace rarove::cli
