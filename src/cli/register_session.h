// What the household and page verbs of rarove-cli share: the open data folder with its
// counters, settings and village list, reading FIELD=VALUE arguments, printing a refusal.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/accounts.h"
#include "app/refusal.h"
#include "app/settings.h"
#include "cli/verbs.h"
#include "db/counters.h"
#include "db/database.h"

namespace rarove::cli {

struct RegisterSession {
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::CounterFile> counters;
    app::Settings settings;
    // The register's village list: Sate.lst of the data folder, else built from the tables.
    std::vector<std::string> villages;

    // Opens the data folder of the home (it must have been initialised) and loads the
    // settings as the program does at start-up.
    static RegisterSession open(const Context& ctx);
};

// "FIELD=VALUE" arguments, in order; throws UsageError for any other argument.
std::vector<std::pair<std::string, std::string>> assignments(const std::vector<std::string>& args);

// Prints a refusal on the error stream (its title first for an error message, each "\r"
// a new line) and returns the exit status 1.
int printRefusal(const Context& ctx, const app::Refusal& refusal);

// The password of the user a verb acts for: the environment variable RAROVE_PASSWORD,
// else the first line of standard input.
std::string readPassword(const Context& ctx);

// Logs `name` in on the data folder with readPassword() (the login form types names in
// upper case). On failure prints "Nume sau parola gresita pentru <name>" and returns
// nothing; a data folder without accounts logs nobody in (and creates none).
std::optional<app::CurrentUser> loginUser(const Context& ctx,
                                          const std::filesystem::path& dataFolder,
                                          const std::string& name);

}  // namespace rarove::cli
