// What the household and page verbs of rarove-cli share: the open data folder with its
// counters, settings and village list, reading FIELD=VALUE arguments, printing a refusal.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace rarove::cli
