/*
 * Runs the command-line tool end to end over a temporary home. A seeded demo fills households, a
 * second demo into the same home is refused, and the assess verb then runs by village and by roll
 * number. Every run gets the same environment, and each step reads back what the one before it
 * wrote.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;

TEST(DemoAndAssessVerbs, GenerateAssessAndReportRefusals) {
    rarove::test::TempDir dir;
    const auto home = (dir / "home").string();
    // Keeps the registry inside the temporary folder; every run below passes this same
    // environment.
    const std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};

    const auto demo = run(
        cliPath(),
        {"--home", home, "--json", "demo", "--households", "12", "--villages", "2", "--seed", "3"},
        "", env);
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("\"households\": 12"), std::string::npos) << demo.out;
    // In a fresh home all 12 generated households are assessed and none is refused.
    EXPECT_NE(demo.out.find("\"assessed\": 12, \"refused\": 0"), std::string::npos) << demo.out;
    // A second demo into the same folder is refused.
    EXPECT_EQ(run(cliPath(), {"--home", home, "demo", "--households", "1"}, "", env).status, 1);

    // One household loses its roll number: the run over its village refuses it.
    ASSERT_EQ(run(cliPath(),
                  {"--home", home, "sql",
                   "UPDATE Gospodar SET ROL = '', NUMEP = 'FARA ROL' WHERE IDGOS = 1"},
                  "", env)
                  .status,
              0);
    const auto village = run(
        cliPath(), {"--home", home, "sql", "SELECT SATUL FROM Gospodar WHERE IDGOS = 1"}, "", env);
    // The sql verb prints a header line first, so the village is the text between the first and
    // second newline: "SATUL\nDEAL\n" gives DEAL.
    const std::string name = village.out.substr(
        village.out.find('\n') + 1,
        village.out.find('\n', village.out.find('\n') + 1) - village.out.find('\n') - 1);
    const auto assess = run(cliPath(), {"--home", home, "assess", "--village", name}, "", env);
    ASSERT_EQ(assess.status, 0) << assess.err;
    // The household with an empty ROL is refused, and the message names it by its NUMEP text.
    EXPECT_NE(
        assess.out.find("Adaugare la plata: FARA ROL nu are trecut ROL-ul si a fost respins."),
        std::string::npos)
        << assess.out;
    // The closing summary counts exactly one refused roll.
    EXPECT_NE(assess.out.find(" ROL-uri si respinse 1 ROL-uri."), std::string::npos);

    // Roll 2 was already assessed by the demo, so assessing it again refuses nothing and creates
    // or updates no due rows.
    const auto one = run(cliPath(), {"--home", home, "--json", "assess", "--rol", "2"}, "", env);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.out.find("\"refused\": 0"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("\"dueRowsCreated\": 0, \"dueRowsUpdated\": 0"), std::string::npos)
        << one.out;
    // An unknown roll fails with status 1.
    EXPECT_EQ(run(cliPath(), {"--home", home, "assess", "--rol", "9999"}, "", env).status, 1);
}

}  // namespace
