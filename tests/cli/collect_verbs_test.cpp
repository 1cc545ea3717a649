// rarove-cli account and pay over an initialised home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;

class CollectVerbs : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string home = (dir / "home").string();
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};

    rarove::test::RunResult cli(std::vector<std::string> args, const std::string& input = "",
                                std::vector<std::string> extraEnv = {}) {
        args.insert(args.begin(), {"--home", home});
        extraEnv.insert(extraEnv.end(), env.begin(), env.end());
        return run(cliPath(), args, input, extraEnv);
    }

    void SetUp() override {
        ASSERT_EQ(cli({"init"}).status, 0);
        ASSERT_EQ(cli({"login", "ADMIN"}, "123\n").status, 0);
        const auto user = cli({"user", "add", "CASIER1", "--role", "CASIER", "--legit", "BV 1",
                               "--seria", "AB", "--nr", "57"},
                              "taina\n");
        ASSERT_EQ(user.status, 0) << user.err;
        ASSERT_EQ(cli({"household", "add", "--village", "DEAL", "--rol", "7", "--name", "pop ion"})
                      .status,
                  0);
        const std::vector<std::vector<std::string>> sql = {
            {"INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, SCUTIRE, "
             "DATOR, DEPOZ, MAJOR, TIP) VALUES (1, 1, 'DEAL', '7', 'Impozit pe cladiri', 2000, "
             "2000, 200, 0, 100, 0, 20, 'I')"},
            {"INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DOCJUS, SUMA, REST, REDUC) VALUES "
             "(5, 1, 'Paza', 'Taxa paza', 30, 0, 0)"},
            {"UPDATE CODCL SET CODCLF = ?, CODCLJ = ? WHERE GRUPA IN ('Impozit pe cladiri', "
             "'Paza')",
             "07.02.01", "07.02.02"}};
        for (auto s : sql) {
            s.insert(s.begin(), "sql");
            const auto r = cli(s);
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
};

TEST_F(CollectVerbs, AccountThenReceiptThenAccountAgain) {
    const auto account =
        cli({"--json", "account", "--village", "DEAL", "--rol", "7", "--date", "31.03.2010"});
    ASSERT_EQ(account.status, 0) << account.err;
    for (const char* part : {"\"CUR1\": 1800", "\"RAM1\": 100", "\"MAJOR1\": 29", "\"RED1\": 200",
                             "\"DEPLATA\": 1929", "\"IDDAT\": 5", "\"Total datorie\": 1959"})
        EXPECT_NE(account.out.find(part), std::string::npos) << part << "\n" << account.out;

    const auto wrong = cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", "7", "--date",
                            "31.03.2010", "5=30"},
                           "", {"RAROVE_PASSWORD=gresit"});
    EXPECT_EQ(wrong.status, 1);
    const auto nothing = cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", "7",
                              "--date", "31.03.2010", "Paza=0"},
                             "taina\n");
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "Operare\nNu aveti nimic operat!\n");

    const auto paid =
        cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", "7", "--date", "31.03.2010",
             "--payer", " ion  pop ", "Impozit pe cladiri=1929", "IDDAT:5=30"},
            "taina\n");
    ASSERT_EQ(paid.status, 0) << paid.err;
    EXPECT_NE(paid.out.find("\tAB\t57\t31.03.2010\tDEAL\t7\tImpozit pe cladiri\t\t07.02.01\t"),
              std::string::npos)
        << paid.out;
    EXPECT_NE(paid.out.find("\tION POP\tCASIER1\tBV 1\t100\t20\t0\t2000\t9\t200\t1929\tC\n"),
              std::string::npos)
        << paid.out;

    const auto after = cli({"account", "--village", "DEAL", "--rol", "7", "--date", "31.03.2010"});
    EXPECT_NE(after.out.find("Total datorie\t0\n"), std::string::npos) << after.out;
}

}  // namespace
