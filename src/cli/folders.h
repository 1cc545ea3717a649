// Opening the data folder of the home given to rarove-cli.
#pragma once

#include <memory>

#include "cli/verbs.h"
#include "db/database.h"

namespace rarove::cli {

// The data folder is home/Data; working tables live in the home folder itself.
std::unique_ptr<db::Database> openDatabase(const Context& ctx);

}  // namespace rarove::cli
