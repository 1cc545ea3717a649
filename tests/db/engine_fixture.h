// A data folder and a work folder in a fresh temporary directory, with a Database over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/file_io.h"
#include "support/temp_dir.h"

namespace rarove::db::testing {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dataDir());
        reopen();
    }

    // A new Database over the same folders, as another run of the program would have.
    void reopen() {
        db.reset();
        db = std::make_unique<Database>(dataDir(), workDir());
    }

    std::filesystem::path dataDir() const { return dir.path() / "Data"; }
    std::filesystem::path workDir() const { return dir.path() / "Work"; }

    ResultSet q(std::string_view sql, const std::vector<Value>& params = {}) {
        return db->query(sql, params);
    }
    std::int64_t exec(std::string_view sql, const std::vector<Value>& params = {}) {
        return db->execute(sql, params);
    }
    // The single value of a one-row, one-column query.
    Value one(std::string_view sql, const std::vector<Value>& params = {}) {
        auto rs = q(sql, params);
        EXPECT_EQ(rs.size(), 1u) << sql;
        if (rs.size() != 1 || rs.rows[0].empty()) return {};
        return rs.rows[0][0];
    }
    std::string fileBytes(const std::string& name) const {
        return io::readWholeFile(dataDir() / name);
    }

    test::TempDir dir;
    std::unique_ptr<Database> db;
};

inline Value txt(std::string s) {
    return Value{std::move(s)};
}
inline Value num(std::int64_t i) {
    return Value{i};
}
inline Value real(double d) {
    return Value{d};
}
inline const Value kNull{};

}  // namespace rarove::db::testing
