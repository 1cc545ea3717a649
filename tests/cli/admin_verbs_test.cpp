// The administration through the command line: settings and switches, user accounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/file_io.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::RunResult;

// Each test has its own home, passed with --home before every command, and its own registry path,
// set through RAROVE_REGISTRY.
class AdminVerbs : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};

    RunResult cli(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--home", (dir / "home").string()});
        return rarove::test::run(cliPath(), args, input, env);
    }
    void SetUp() override {
        // The home must be initialised before the first login, which reads the administrator's
        // password from standard input.
        ASSERT_EQ(cli({"init"}).status, 0);
        ASSERT_EQ(cli({"login", "ADMIN"}, "123\n").status, 0);  // first run: s.mpg
    }
};

TEST_F(AdminVerbs, SettingSetThenGet) {
    // EC1ZA starts at 40 in a fresh home.
    EXPECT_EQ(cli({"setting", "get", "EC1ZA"}).out, "40\n");
    ASSERT_EQ(cli({"setting", "set", "EC1ZA", "45"}).status, 0);
    EXPECT_EQ(cli({"setting", "get", "EC1ZA"}).out, "45\n");

    // A value set with --form FR12 is read back by a plain get, while asking for it under FRCOMB
    // exits with status 1.
    ASSERT_EQ(cli({"setting", "set", "G1A", "300", "--form", "FR12"}).status, 0);
    EXPECT_EQ(cli({"setting", "get", "G1A"}).out, "300\n");
    EXPECT_EQ(cli({"setting", "get", "G1A", "--form", "FRCOMB"}).status, 1);

    EXPECT_EQ(cli({"setting", "get", "BONIF50"}).out, "NU\n");
    // Setting names are matched without regard to case, and "da" is stored and printed as "DA".
    ASSERT_EQ(cli({"setting", "set", "bonif50", "da"}).status, 0);
    EXPECT_EQ(cli({"setting", "get", "BONIF50"}).out, "DA\n");

    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"setting", "set", "NUEXISTA", "1"}, "Setare necunoscuta: NUEXISTA"},
        {{"setting", "get", "NUEXISTA"}, "Setare necunoscuta: NUEXISTA"},
        {{"setting", "set", "EC1ZA", "12a"}, "Valoarea trebuie sa fie un numar"},
        {{"setting", "set", "ComboBox2", "E"}, "Zona implicita poate fi A, B, C sau D!"},
        {{"setting", "set", "BONIF50", "poate"}, "BONIF50 poate fi DA sau NU!"},
    };
    // Each refused command exits with status 1 and writes its message to standard error; the last
    // line checks that EC1ZA kept 45 through the refusals.
    for (const auto& r : refused) {
        const auto result = cli(r.args);
        EXPECT_EQ(result.status, 1) << r.message;
        EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(cli({"setting", "get", "EC1ZA"}).out, "45\n");
}

TEST_F(AdminVerbs, UserAddThenLoginListAndDelete) {
    // The name "ion  pop" is stored as "ION POP", upper-cased with the double space reduced to
    // one; the password is the line given on standard input.
    const auto added = cli({"user", "add", "ion  pop", "--role", "CASIER", "--legit", "CI 9",
                            "--seria", "TX", "--nr", "5"},
                           "SECRET\n");
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(cli({"login", "ION POP"}, "SECRET\n").out, "ION POP: CASIER\n");
    // An empty password does not match, so the login fails.
    EXPECT_EQ(cli({"login", "ION POP"}, "\n").status, 1);
    EXPECT_EQ(cli({"login", "ADMIN"}, "123\n").status, 0);  // the administrator's record kept
    // The list shows name, role, legit, seria and nr separated by tabs; the administrator is not
    // listed.
    EXPECT_EQ(cli({"user", "list"}).out, "ION POP\tCASIER\tCI 9\tTX\t5\n");

    const auto again = cli({"user", "add", "ION POP", "--role", "OPERATOR DE ROL"}, "X\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "Acest nume mai exista!\n");
    // The ADMIN role cannot be given through user add.
    EXPECT_EQ(cli({"user", "add", "SEF", "--role", "ADMIN"}, "X\n").status, 1);
    EXPECT_EQ(cli({"user", "add", " ", "--role", "CASIER"}, "X\n").err, "Lipseste numele!\n");

    ASSERT_EQ(cli({"user", "delete", "ION POP"}).status, 0);
    EXPECT_EQ(cli({"login", "ION POP"}, "SECRET\n").status, 1);
    EXPECT_EQ(cli({"user", "list"}).out, "");
    // Deleting a name that is gone is refused with its own message.
    EXPECT_EQ(cli({"user", "delete", "ION POP"}).err, "Nu prea mai aveti ce sterge...\n");
}

// A refused user add writes nothing: the texts are checked before anything is saved, and
// s.mpg and Rarove.ini are written both or neither.
TEST_F(AdminVerbs, RefusedUserAddLeavesAccountsAndCountersByteIdentical) {
    const auto data = dir / "home" / "Data";
    // Reads both account files whole, so any change by a refused command shows as a byte
    // difference.
    auto files = [&] {
        return std::vector<std::string>{rarove::db::io::readWholeFile(data / "s.mpg"),
                                        rarove::db::io::readWholeFile(data / "Rarove.ini")};
    };
    const auto before = files();
    // The name becomes a "[NAME]" section in Rarove.ini, as the last check shows, which is why
    // control characters and "]" are refused in it.
    const std::string controlName = "Numele nu poate contine caractere de control sau \"]\"!\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"ION\n[POP]", "--role", "CASIER"}, controlName},
        {{"ION]POP", "--role", "CASIER"}, controlName},
        {{"ION\tPOP", "--role", "CASIER"}, controlName},
        {{"ION\x1bPOP", "--role", "CASIER"}, controlName},
        {{std::string(33, 'A'), "--role", "CASIER"}, "Numele are cel mult 32 de caractere!\n"},
        {{"ION", "--role", "CASIER", "--legit", "CI\n9"},
         "Legitimatia nu poate contine caractere de control!\n"},
        {{"ION", "--role", "CASIER", "--seria", "T\rX"},
         "Seria nu poate contine caractere de control!\n"},
        {{"ION", "--role", "CASIER", "--seria", "ABCDEFGHIJK"},
         "Seria are cel mult 10 caractere!\n"},
        {{"ION", "--role", "CASIER", "--nr", "1\n2"},
         "Numarul chitantei este un numar intreg de cel mult 10 cifre!\n"},
    };
    // Every case exits with status 1 and the exact message, and leaves both files byte-identical.
    for (const auto& r : refused) {
        std::vector<std::string> args = {"user", "add"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        SCOPED_TRACE(r.message);
        const auto out = cli(args, "X\n");
        EXPECT_EQ(out.status, 1);
        EXPECT_EQ(out.err, r.message);
        EXPECT_EQ(files(), before);
    }
    // A name of 32 characters is still taken, both files written.
    ASSERT_EQ(cli({"user", "add", std::string(32, 'B'), "--role", "CASIER"}, "X\n").status, 0);
    EXPECT_NE(files()[0], before[0]);
    EXPECT_NE(files()[1].find("[" + std::string(32, 'B') + "]"), std::string::npos);
}

}  // namespace
