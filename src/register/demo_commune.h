// A demo commune: localities with their zone and rank, a full set of rates and reductions,
// households of both person types with their declaration pages (land, buildings of
// various ages and materials, vehicles of several classes with their details, animals,
// fees, some opening arrears and credits), and then the assessment of them all.
//
// The same seed and sizes give the same data folder contents on every machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/accounts.h"
#include "register/assessment.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {
class Registry;
class Settings;
}  // namespace rarove::app

namespace rarove::reg {

struct DemoOptions {
    int households = 200;
    int villages = 3;
    std::uint64_t seed = 1;
    // Households written per unit of work.
    int batch = 250;
    // Assess every household once the pages are written.
    bool assess = true;
};

struct DemoResult {
    std::vector<std::string> villages;
    int households = 0;
    int legalPersons = 0;
    std::int64_t vehicleDetails = 0;  // AutoDet.dbf rows
    AssessmentRun assessment;         // empty when not assessed
};

// The demo's fiscal code of the municipality (a valid one).
inline constexpr std::string_view kDemoFiscalCode = "43058570";

// The users a demo data folder starts with; `./run.sh` tells them.
struct DemoUser {
    std::string_view name;
    std::string_view password;
    app::Role role;
    std::string_view identityDocument;
    std::string_view receiptSeries;  // the series of the user's receipts; none when empty
};
inline constexpr DemoUser kDemoUsers[] = {
    {"ADMIN", "123", app::Role::Admin, "", ""},
    {"CASIER", "1234", app::Role::Casier, "BV 100200", "DM"},
};

// The village names the generator uses, for k villages.
std::vector<std::string> demoVillageNames(int count);

// Writes the municipality's identity and the rates into the settings store (and saves them
// to Ini.dbf), the localities to
// DefZone.dbf and the households with their pages. The data folder must be initialised
// and hold no household yet (throws std::runtime_error otherwise).
DemoResult generateDemoCommune(db::Database& db, db::CounterFile& counters, app::Settings& settings,
                               const DemoOptions& options);

// Runs the start-up sequence on the program folder `home` (creating the data folder and
// its tables when needed), gives a folder without accounts the demo users (kDemoUsers, with
// their receipt series), generates the commune and, when asked, assesses it. The open
// data folder is handed back through `database` when given.
DemoResult createDemoCommune(const std::filesystem::path& home, app::Registry& registry,
                             const DemoOptions& options, const AssessmentProgress& progress = {},
                             std::unique_ptr<db::Database>* database = nullptr);

}  // namespace rarove::reg
