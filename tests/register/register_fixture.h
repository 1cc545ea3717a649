// A freshly initialised home for the register's tests: the start-up sequence has created
// every table, loaded the settings and built the village list.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/households.h"
#include "support/temp_dir.h"

namespace rarove::reg::test {

class RegisterTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;
    std::unique_ptr<HouseholdRegister> reg;

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        reg = std::make_unique<HouseholdRegister>(*database, *counters, settings, state.villages);
    }

    db::Database& db() { return *database; }

    std::int64_t addHousehold(const std::string& village, const std::string& rol,
                              const std::string& name) {
        HouseholdInput in;
        in.village = village;
        in.rol = rol;
        in.name = name;
        return reg->add(in);
    }

    std::int64_t count(const std::string& table, const std::string& where = "",
                       const std::vector<db::Value>& params = {}) {
        const auto rs = db().query(
            "SELECT COUNT(*) FROM \"" + table + "\"" + (where.empty() ? "" : " WHERE " + where),
            params);
        return std::get<std::int64_t>(rs.rows.at(0).at(0));
    }

    // One value of a row as text ("" for NULL).
    std::string value(const std::string& table, const std::string& field, std::int64_t id,
                      const std::string& key = "IDGOS") {
        const auto rs =
            db().query("SELECT " + field + " FROM \"" + table + "\" WHERE " + key + " = ?", {id});
        if (rs.empty()) return "<no row>";
        return db::toText(rs.rows.front().front());
    }

    // Reloads the settings after a change of the switches in Rarove.ini.
    void reloadSettings() { settings.load(db(), *counters, registry); }
};

}  // namespace rarove::reg::test
