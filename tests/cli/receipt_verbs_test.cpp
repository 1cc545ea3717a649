/*
 * Runs the history and cancel verbs against a home prepared in three steps: `init` through the
 * CLI, then a household and one posted receipt written directly through Database with the collect
 * test helpers, then two accounts. The listing is checked as text and as JSON. Cancelling is tried
 * as an operator, with a wrong password, as the admin, and again once nothing is left. The
 * password comes either from RAROVE_PASSWORD or from standard input. After the cancel the test
 * reopens the folder and counts rows in two tables.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/accounts.h"
#include "collect/receipt_fixture.h"
#include "db/database.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using rarove::test::cliPath;
using rarove::test::run;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ReceiptVerbs, HistoryShowsTheDocumentAndOnlyAnAdminCancelsIt) {
    rarove::test::TempDir dir;
    const auto home = (dir / "home").string();
    const std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};
    ASSERT_EQ(run(cliPath(), {"--home", home, "init"}, "", env).status, 0);
    const fs::path data = dir / "home" / "Data";
    {
        rarove::db::Database db(data, dir / "home");
        rarove::collect::test::writeHousehold(db, 1, "DEALU", "12", "POPESCU ION");
        rarove::collect::test::Posting p;
        p.idgos = 1;
        p.idanul = 7;
        p.idchit = 30;
        p.number = 57;
        p.village = "DEALU";
        p.rol = "12";
        rarove::collect::test::post(db, p);
    }
    using rarove::app::Account;
    using rarove::app::StoredPassword;
    // The accounts are ADMIN with password 123 in the Admin role, and OPR with 456 as an operator
    // of roles.
    rarove::app::writeAccounts(
        data, {Account{"ADMIN", StoredPassword::fromClearText("123"), rarove::app::Role::Admin, ""},
               Account{"OPR", StoredPassword::fromClearText("456"),
                       rarove::app::Role::OperatorDeRol, ""}});

    const std::vector<std::string> history = {"--home", home,    "history", "--village",
                                              "DEALU",  "--rol", "12"};
    const auto text = run(cliPath(), history, "", env);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "30  CHIT. seria AB nr.57 / 15.03.2010  Suma 60")) << text.out;
    EXPECT_TRUE(contains(text.out, "    Apa potabila  Rest. 0")) << text.out;
    auto json = history;
    json.push_back("--json");
    const auto listed = run(cliPath(), json, "", env);
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(contains(listed.out,
                         "\"IDCHIT\": 30, \"IDANUL\": 7, \"DOCJUS\": \"CHIT. seria AB "
                         "nr.57 / 15.03.2010\", \"SUMA\": 60"))
        << listed.out;
    EXPECT_TRUE(contains(listed.out, "{\"GRUPA\": \"Impozit pe cladiri\", \"RESTANTA\": 10"));

    // Returns a copy of the base environment with RAROVE_PASSWORD added, so the password does not
    // have to come from standard input.
    auto withEnv = [&](std::string password) {
        auto e = env;
        e.push_back("RAROVE_PASSWORD=" + password);
        return e;
    };
    const std::vector<std::string> cancel = {"--home", home, "cancel", "30", "--user"};
    // Builds the cancel command for receipt 30 with `--user` followed by the given name.
    auto as = [&](const std::string& user) {
        auto a = cancel;
        a.push_back(user);
        return a;
    };
    // The operator gives the right password and is still refused with status 1, because of the
    // role.
    const auto operatorTry = run(cliPath(), as("OPR"), "", withEnv("456"));
    EXPECT_EQ(operatorTry.status, 1);
    EXPECT_TRUE(contains(operatorTry.err, "Nu-i voie aici!")) << operatorTry.err;
    // The wrong password arrives on standard input. The history still lists nr.57, so nothing was
    // removed.
    const auto wrongPassword = run(cliPath(), as("ADMIN"), "999\n", env);
    EXPECT_EQ(wrongPassword.status, 1);
    EXPECT_TRUE(contains(run(cliPath(), history, "", env).out, "nr.57"));

    // The admin's password is read from standard input. Standard output carries the question, the
    // step and the confirmation, and the JSON history is then an empty array.
    const auto admin = run(cliPath(), as("ADMIN"), "123\n", env);
    ASSERT_EQ(admin.status, 0) << admin.err;
    EXPECT_EQ(admin.out,
              "Stergem chitanta CHIT. seria AB nr.57 / 15.03.2010 ?\nAnulare operatiune\n"
              "Operatiunea a fost anulata!\n");
    EXPECT_EQ(run(cliPath(), json, "", env).out, "[]\n");

    // A second cancel of the same receipt fails with status 1 and an exact two-line message.
    const auto again = run(cliPath(), as("ADMIN"), "", withEnv("123"));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "Anulare chitanta\nNu aveti ce sterge!\n");
    {
        rarove::db::Database db(data, dir / "home");
        // Both counts are read straight from the files after the cancel: 2 rows in ChitAnul.dbf
        // and none in UndelSold.dbf.
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM \"ChitAnul.dbf\"").rows[0][0],
                  rarove::db::Value(std::int64_t{2}));
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM \"UndelSold.dbf\"").rows[0][0],
                  rarove::db::Value(std::int64_t{0}));
    }
    // An unknown village or rol makes history fail with status 1; cancel without `--user` is a
    // command-line error with status 2.
    EXPECT_EQ(
        run(cliPath(), {"--home", home, "history", "--village", "NICIUNDE", "--rol", "1"}, "", env)
            .status,
        1);
    EXPECT_EQ(run(cliPath(), {"--home", home, "cancel", "30"}, "", env).status, 2);
}

}  // namespace
