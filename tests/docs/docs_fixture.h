// A started data folder (the default templates written by the start-up) with helpers that
// add households and their balance, due and debit rows, and an opener that records what
// the documents ask to open.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/file_opener.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/database.h"
#include "support/recording_opener.h"
#include "support/temp_dir.h"

namespace rarove::docs::test {

// Test support for the document tests. The fixture runs the start-up on a fresh temporary program
// folder, so the database and the default templates exist, keeps the database, and sets the
// county, town hall, CUI and mayor settings. For the fixture's lifetime, file opening goes to a
// recorder. Helpers insert Gospodar and SoldCalc rows with defaults for the rarely varied columns,
// read a whole file as bytes and count how often a text occurs.
inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // The search restarts one past each match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

using rarove::test::RecordingOpener;

class DocsFolder : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    // Uses dir, which is built first because members are built in declaration order.
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    // Installs opener for the fixture's lifetime, so whatever the documents ask to open is
    // recorded in opener->opened.
    app::ScopedFileOpener scopedOpener{opener};

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        // A fatal failure here returns from this SetUp only, so derived fixtures check
        // HasFatalFailure after calling it.
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        settings.set("JudetulLab", "Olt");
        settings.set("PrimariaLab", "Primaria Deal");
        settings.set("CUILab", "4221306");
        settings.set("PrimarLab", "Ion Vasile");
    }

    db::Database& db() { return *database; }

    void household(std::int64_t id, const std::string& village, const std::string& rol,
                   const std::string& name, const std::string& cnp = "1800101221144",
                   const std::string& tip = "FIZICA", const std::string& notax = "NU",
                   const std::string& address = "Str. Mare 1") {
        db().execute(
            "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?)",
            {id, village, rol, name, cnp, address, tip, notax});
    }
    // One SoldCalc.dbf row.
    void balance(std::int64_t idres, std::int64_t idgos, const std::string& grupa,
                 std::int64_t suma, std::int64_t rest, std::int64_t reduc, std::int64_t dator = 0,
                 std::int64_t depoz = 0, std::int64_t major = 0, std::int64_t scutire = 0) {
        // TIP is always 'I'; scutire is the last parameter but fills a column placed before DATOR.
        db().execute(
            "INSERT INTO SoldCalc (IDRES, IDGOS, GRUPA, SUMA, REST, REDUC, SCUTIRE, DATOR, DEPOZ, "
            "MAJOR, TIP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'I')",
            {idres, idgos, grupa, suma, rest, reduc, scutire, dator, depoz, major});
    }
};

}  // namespace rarove::docs::test
