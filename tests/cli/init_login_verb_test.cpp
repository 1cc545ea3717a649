/*
 * Checks init and login of rarove-cli. init builds the home's Data tables and a registry file,
 * reporting each table's row count and the IDGOS counter. login reads the password from standard
 * input. The first login creates the accounts and admits whatever is typed; after it only the
 * first-run password works, which is 123 unless PAROLAINITIALA in the registry file says
 * otherwise. A server named in the registry that cannot be reached only draws a warning, and init
 * still builds the local home.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using rarove::test::cliPath;
using rarove::test::run;

TEST(InitAndLoginVerbs, InitPreparesAnEmptyHomeAndAdminLogsInWithTheFirstRunPassword) {
    rarove::test::TempDir dir;
    const auto home = (dir / "home").string();
    const std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};

    // init gets nothing on standard input, and the lines it prints carry each created table's row
    // count.
    const auto init = run(cliPath(), {"--home", home, "init"}, "", env);
    ASSERT_EQ(init.status, 0) << init.err;
    EXPECT_NE(init.out.find("Creat Ini.dbf (336 randuri)"), std::string::npos) << init.out;
    EXPECT_NE(init.out.find("Creat CODCL.dbf (11 randuri)"), std::string::npos);
    EXPECT_NE(init.out.find("Contor IDGOS = 1"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "home" / "Data" / "Confirm.dbf"));
    EXPECT_TRUE(fs::exists(dir / "registry" / "Software_Norvalt_41.ini"));
    EXPECT_EQ(init.err, "");

    // "124\n" is fed as the typed password.
    const auto wrongFirst = run(cliPath(), {"--home", home, "login", "ADMIN"}, "124\n", env);
    // The first login creates the accounts file and logs in whatever was typed.
    EXPECT_EQ(wrongFirst.status, 0) << wrongFirst.err;
    EXPECT_NE(wrongFirst.out.find("PRIMA PORNIRE"), std::string::npos);

    // The account now holds the first-run password 123, whatever was typed at the first login.
    const auto admin = run(cliPath(), {"--home", home, "login", "ADMIN"}, "123\n", env);
    EXPECT_EQ(admin.status, 0) << admin.err;
    EXPECT_EQ(admin.out, "ADMIN: ADMIN\n");

    // A wrong password fails with status 1 and prints nothing.
    const auto wrong = run(cliPath(), {"--home", home, "login", "ADMIN"}, "124\n", env);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "");

    // login without a user name is a usage error, status 2.
    EXPECT_EQ(run(cliPath(), {"--home", home, "login"}, "", env).status, 2);
}

TEST(InitAndLoginVerbs, InitReportsAnUnusableServerAndWorksLocally) {
    rarove::test::TempDir dir;
    const auto registry = dir / "registry";
    fs::create_directories(registry);
    {
        // The registry file is written by hand before init, with a SERVER folder that does not
        // exist.
        std::ofstream(registry / "Software_Norvalt_41.ini")
            << "[Software\\Norvalt\\41]\nSERVER=" << (dir / "nowhere").string() << "\n";
    }
    const auto init = run(cliPath(), {"--home", (dir / "home").string(), "init"}, "",
                          {"RAROVE_REGISTRY=" + registry.string()});
    // The warning goes to stderr, yet the status is 0 and the local tables are still created.
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_NE(init.err.find("Conectare server"), std::string::npos);
    EXPECT_NE(init.err.find("NU este accesibila sau este incompleta!"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "home" / "Data" / "Gospodar.dbf"));
}

}  // namespace

// The first-run password is a setting of the program's key; the built-in one is only the
// default.
TEST(InitAndLoginVerbs, FirstRunPasswordComesFromTheSetting) {
    rarove::test::TempDir dir;
    const auto registry = dir / "registry";
    fs::create_directories(registry);
    {
        // CRLF line endings here, unlike the previous test, so the registry reader has to accept
        // them.
        std::ofstream(registry / "Software_Norvalt_41.ini")
            << "[Software\\Norvalt\\41]\r\nPAROLAINITIALA=907\r\n";
    }
    const auto home = (dir / "home").string();
    const std::vector<std::string> env = {"RAROVE_REGISTRY=" + registry.string()};
    ASSERT_EQ(run(cliPath(), {"--home", home, "init"}, "", env).status, 0);
    const auto first = run(cliPath(), {"--home", home, "login", "ADMIN"}, "x\n", env);
    // The first login names the password taken from the setting.
    EXPECT_NE(first.out.find("parola 907"), std::string::npos) << first.out;
    EXPECT_EQ(run(cliPath(), {"--home", home, "login", "ADMIN"}, "907\n", env).status, 0);
    // Once the setting is 907, the built-in 123 no longer opens the account.
    EXPECT_EQ(run(cliPath(), {"--home", home, "login", "ADMIN"}, "123\n", env).status, 1);
}
