/*
 * Drives the household and page verbs of rarove-cli through one household's life: adding it with
 * its checks, listing, changing fields, setting a page and deleting. Each call runs the CLI afresh
 * against the home that SetUp initialised, so state passes between steps only through that home's
 * files. Later steps address the household by the ROL that set gives it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;

class HouseholdVerbs : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string home = (dir / "home").string();
    // Keeps the registry file inside the temporary directory, away from any real settings.
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};

    // Takes args by value so --home can go in front of the caller's arguments without touching the
    // caller's vector.
    rarove::test::RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home});
        return run(cliPath(), args, "", env);
    }

    void SetUp() override { ASSERT_EQ(cli({"init"}).status, 0); }
};

TEST_F(HouseholdVerbs, AddListSetPageAndDeleteRoundTrip) {
    // Village and name are given in lower case, and the listings below show them stored in upper
    // case. The trailing KEY=VALUE arguments set those columns directly, and the output is the new
    // IDGOS.
    const auto added =
        cli({"household", "add", "--village", "deal", "--rol", "7", "--name", "pop ion", "--cnp",
             "1800101221144", "--address", "Str. 1", "SCCLAD=DA", "SCTE=25"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "1\n");
    // The same ROL 7 is accepted in another village, and a three-digit CNP passes with --type
    // JURIDICA.
    ASSERT_EQ(cli({"household", "add", "--village", "VALE", "--rol", "7", "--name", "ANA", "--type",
                   "JURIDICA", "--cnp", "183"})
                  .status,
              0);

    // ROL 7 now exists in DEAL, even though it was added as "deal".
    const auto dup = cli({"household", "add", "--village", "DEAL", "--rol", "7", "--name", "X"});
    EXPECT_EQ(dup.status, 1);
    EXPECT_EQ(dup.err, "Numarul de ROL exista deja in localitatea aleasa!\n");
    // Under the default type, a two-digit CNP is refused.
    const auto badCnp =
        cli({"household", "add", "--village", "DEAL", "--rol", "8", "--name", "X", "--cnp", "12"});
    EXPECT_EQ(badCnp.status, 1);
    EXPECT_EQ(badCnp.err, "CNP / CUI incorect!\n");

    const auto listed = cli({"household", "list", "--village", "DEAL", "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("\"NUMEP\": \"POP ION\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"SCCLAD\": \"DA\""), std::string::npos);
    EXPECT_NE(listed.out.find("\"SCTE\": 25"), std::string::npos);
    // Filtering on DEAL leaves out the VALE household.
    EXPECT_EQ(listed.out.find("ANA"), std::string::npos);

    const auto set = cli(
        {"household", "set", "--village", "DEAL", "--rol", "7", "ROL=9", "NUMEP=Pop Ion Vasile"});
    ASSERT_EQ(set.status, 0) << set.err;
    const auto all = cli({"household", "list"});
    EXPECT_EQ(all.out,
              "IDGOS\tSATUL\tROL\tNUMEP\tCNP\tADRESA\tTIP\n"
              "1\tDEAL\t9\tPOP ION VASILE\t1800101221144\tStr. 1\tFIZICA\n"
              "2\tVALE\t7\tANA\t183\t\tJURIDICA\n");

    // On page 7 of roll 9, LIN2 given as 3.6 comes back as 4, and the lines never set read 0.
    const auto page = cli({"page", "set", "--village", "DEAL", "--rol", "9", "7", "LIN2=3.6"});
    ASSERT_EQ(page.status, 0) << page.err;
    const auto got = cli({"page", "get", "--village", "DEAL", "--rol", "9", "7"});
    EXPECT_EQ(got.out, "LIN1=0\nLIN2=4\nLIN3=0\nLIN4=0\nLIN5=0\nLIN6=0\n");
    // A page holding both SOLD2 and PEN2 is refused.
    const auto refused =
        cli({"page", "set", "--village", "DEAL", "--rol", "9", "11", "SOLD2=5", "PEN2=1"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Nu puteti avea si sold si restanta!\n");

    ASSERT_EQ(cli({"household", "delete", "--village", "DEAL", "--rol", "9"}).status, 0);
    EXPECT_EQ(cli({"household", "list"}).out,
              "IDGOS\tSATUL\tROL\tNUMEP\tCNP\tADRESA\tTIP\n2\tVALE\t7\tANA\t183\t\tJURIDICA\n");
    // A second delete of the same roll finds nothing and is refused.
    const auto gone = cli({"household", "delete", "--village", "DEAL", "--rol", "9"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "Nu aveti ce sterge!\n");
    // Page 12 is rejected as a usage error with status 2, not as a refusal.
    EXPECT_EQ(cli({"page", "get", "--village", "VALE", "--rol", "7", "12"}).status, 2);
}

}  // namespace
