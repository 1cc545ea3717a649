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
#include <vector>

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

// The village names the generator uses, for k villages.
std::vector<std::string> demoVillageNames(int count);

// Writes the rates into the settings store (and saves them to Ini.dbf), the localities to
// DefZone.dbf and the households with their pages. The data folder must be initialised
// and hold no household yet (throws std::runtime_error otherwise).
DemoResult generateDemoCommune(db::Database& db, db::CounterFile& counters, app::Settings& settings,
                               const DemoOptions& options);

// Runs the start-up sequence on the program folder `home` (creating the data folder and
// its tables when needed), generates the commune and, when asked, assesses it. The open
// data folder is handed back through `database` when given.
DemoResult createDemoCommune(const std::filesystem::path& home, app::Registry& registry,
                             const DemoOptions& options, const AssessmentProgress& progress = {},
                             std::unique_ptr<db::Database>* database = nullptr);

}  // namespace rarove::reg
