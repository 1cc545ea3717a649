/*
 * Drives the cash verbs of the command-line tool over a home whose receipts, one register entry
 * and three accounts are written directly in SetUp. Each run passes the password on standard input
 * and points the registry and output folders through the environment. That lets the tests check
 * that nothing lands in the output folder unless a path is given. The tests cover how daily
 * summaries and carried balances are computed, what a cashier may see and change compared with the
 * administrator, and the messages for refused entries and periods.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/accounts.h"
#include "db/counters.h"
#include "db/database.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using rarove::test::cliPath;
using rarove::test::run;

// A home with receipts of two cashiers on 25.01 and 03.02.2010, a manual payment of 150
// and the accounts ADMIN (123), CASIER1 (1) and CASIER2 (2).
class CashVerbsTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string home = (dir / "home").string();
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string(),
                                    "RAROVE_OUTPUT=" + (dir / "out").string()};

    void SetUp() override {
        ASSERT_EQ(run(cliPath(), {"--home", home, "init"}, "", env).status, 0);
        const fs::path data = dir / "home" / "Data";
        {
            // The database is closed at the end of this block, before the counter and account
            // files are written and before any command-line run.
            rarove::db::Database db(data, dir / "home");
            db.execute(
                "INSERT INTO Chitante (IDCHIT, DATAI, INCANUME, TIP, TOTAL) VALUES "
                "(1, '2010-01-25', 'CASIER1', 'C', 500), (2, '2010-01-25', 'CASIER1', 'O', -700),"
                "(3, '2010-01-25', 'CASIER2', 'C', 300), (4, '2010-01-25', 'CASIER2', 'N', 90),"
                "(5, '2010-02-03', 'CASIER2', 'C', 40)");
            db.execute(
                "INSERT INTO RegCasa (IDRC, DATAI, DOCJUS, PLATIT, INCASAT, INCANUME) VALUES "
                "(1, '2010-01-25', 'DEPUNERE BANCA', 150, 0, 'CASIER1')");
        }
        // Sets the register counter so the entry added later gets IDRC 2, after entry 1 inserted
        // above.
        rarove::db::CounterFile(data).set("Server", "IDRC", "2");
        using rarove::app::Account;
        using rarove::app::Role;
        using rarove::app::StoredPassword;
        // Passwords are stored from clear text; the cli helper sends the matching one on standard
        // input.
        rarove::app::writeAccounts(
            data, {Account{"ADMIN", StoredPassword::fromClearText("123"), Role::Admin, ""},
                   Account{"CASIER1", StoredPassword::fromClearText("1"), Role::Casier, ""},
                   Account{"CASIER2", StoredPassword::fromClearText("2"), Role::Casier, ""}});
    }

    rarove::test::RunResult cli(std::vector<std::string> args, const std::string& password,
                                bool json = false) {
        args.insert(args.begin(), {"--home", home});
        if (json) args.push_back("--json");
        // The password and a newline make up all of standard input; an empty password still sends
        // the newline.
        return run(cliPath(), args, password + "\n", env);
    }
};

TEST_F(CashVerbsTest, CashRegisterListsTheDayWithItsBalances) {
    // The lower-case user name is accepted for the ADMIN account.
    const auto r = cli({"cash-register", "--user", "admin", "--date", "03.02.2010"}, "123");
    ASSERT_EQ(r.status, 0) << r.err;
    // 25.01: CASIER1 0 / 200 and 0 / 150, CASIER2 300 / 0: -50 carried to 03.02.
    EXPECT_EQ(r.out,
              "Sold precedent : -50\n"
              "IDRC\tDATAI\tDOCJUS\tPLATIT\tINCASAT\tINCANUME\n"
              "-1\t03.02.2010\tCentralizator zilnic\t0\t40\tCASIER2\n"
              "Total incasat : 40\n"
              "Total platit : 0\n"
              "De reportat : -10\n");

    // Filtered on CASIER1 for 25.01, the summary row pays 200, the net of 500 received and 700
    // paid out, and the manual entry adds 150. That gives 350 paid and, with no earlier balance,
    // -350 carried.
    const auto j = cli({"cash-register", "--user", "ADMIN", "--date", "25.01.2010", "--operator",
                        "CASIER1", "--xlsx", (dir / "reg.xlsx").string()},
                       "123", true);
    ASSERT_EQ(j.status, 0) << j.err;
    const auto doc = json::parse(j.out);
    EXPECT_EQ(doc, json::parse(R"({"DATA": "25.01.2010", "OPERATOR": "CASIER1",
        "SOLDPRECEDENT": 0, "rows": [
        {"IDRC": -1, "DATAI": "25.01.2010", "DOCJUS": "Centralizator zilnic", "PLATIT": 200,
         "INCASAT": 0, "INCANUME": "CASIER1"},
        {"IDRC": 1, "DATAI": "25.01.2010", "DOCJUS": "DEPUNERE BANCA", "PLATIT": 150,
         "INCASAT": 0, "INCANUME": "CASIER1"}],
        "TOTALINCASAT": 0, "TOTALPLATIT": 350, "DEREPORTAT": -350})"));
    // Keys in the order given.
    EXPECT_EQ(j.out.find("\"DATA\""), 1u);
    const auto book = rarove::test::readWorkbook(dir / "reg.xlsx");
    // The workbook written by --xlsx is read back and checked at fixed cells.
    EXPECT_EQ(book["cells"]["C4"]["v"], "la data de 25.01.2010");
    EXPECT_EQ(book["cells"]["B10"]["v"], "DEPUNERE BANCA");
    EXPECT_EQ(book["cells"]["B15"]["v"], "CASIER1");
    EXPECT_FALSE(fs::exists(dir / "out"));  // nothing opened, nothing in the output folder
}

TEST_F(CashVerbsTest, ACashierIsLockedOnHimselfAndMayOnlyAdd) {
    // Without --operator a cashier sees only his own day: CASIER2's summary shows 300 collected,
    // and the N-kind receipt of 90 is not counted in it.
    const auto own = cli({"cash-register", "--user", "CASIER2", "--date", "25.01.2010"}, "2");
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_NE(own.out.find("-1\t25.01.2010\tCentralizator zilnic\t0\t300\tCASIER2\n"),
              std::string::npos);
    EXPECT_EQ(own.out.find("CASIER1"), std::string::npos);

    // A cashier asking for another operator's register is refused.
    const auto other =
        cli({"cash-register", "--user", "CASIER2", "--date", "25.01.2010", "--operator", "CASIER1"},
            "2");
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err, "Nu aveti ce cauta aici!\n");

    // The document text is upper-cased and its double space collapsed, giving a PLATA row of 35
    // under the logged-in cashier.
    const auto added = cli({"cash-entry", "add", "--user", "CASIER2", "--date", "03.02.2010",
                            "--doc", "plata  curier", "--kind", "PLATA", "--amount", "35"},
                           "2", true);
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(json::parse(added.out), json::parse(R"({"IDRC": 2, "DATAI": "03.02.2010",
        "DOCJUS": "PLATA CURIER", "PLATIT": 35, "INCASAT": 0, "INCANUME": "CASIER2"})"));

    // A cashier may not modify even the entry he just added, IDRC 2.
    const auto refused =
        cli({"cash-entry", "modify", "2", "--user", "CASIER2", "--amount", "5"}, "2");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Nu aveti ce cauta aici!\n");
    // A wrong password for CASIER2 fails with status 1, and the message names the account.
    const auto wrong = cli({"cash-entry", "add", "--user", "CASIER2", "--date", "03.02.2010",
                            "--doc", "X", "--kind", "PLATA", "--amount", "35"},
                           "gresit");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Nume sau parola gresita pentru CASIER2\n");
}

TEST_F(CashVerbsTest, EntriesAreModifiedAndDeletedByTheAdministrator) {
    // 150 paid becomes 150 received; date, document and amount are kept.
    const auto modified =
        cli({"cash-entry", "modify", "1", "--user", "ADMIN", "--kind", "INCASARE"}, "123");
    ASSERT_EQ(modified.status, 0) << modified.err;
    EXPECT_EQ(modified.out,
              "IDRC\tDATAI\tDOCJUS\tPLATIT\tINCASAT\tINCANUME\n"
              "1\t25.01.2010\tDEPUNERE BANCA\t0\t150\tCASIER1\n");
    // IDRC -1 is the daily summary row shown in listings, and it cannot be deleted.
    const auto summary = cli({"cash-entry", "delete", "-1", "--user", "ADMIN"}, "123");
    EXPECT_EQ(summary.status, 1);
    EXPECT_EQ(summary.err, "Nu puteti sterge linia selectata!\n");
    // No entry 7 exists, so there is nothing to delete.
    const auto missing = cli({"cash-entry", "delete", "7", "--user", "ADMIN"}, "123");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Nu aveti ce sterge!\n");
    // A document made only of a space counts as missing.
    const auto noDoc = cli({"cash-entry", "modify", "1", "--user", "ADMIN", "--doc", " "}, "123");
    EXPECT_EQ(noDoc.status, 1);
    EXPECT_EQ(noDoc.err, "Lipseste Documentul justificativ!\n");

    // In JSON mode the delete verb returns the removed entry.
    const auto deleted = cli({"cash-entry", "delete", "1", "--user", "ADMIN"}, "123", true);
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(json::parse(deleted.out)["DOCJUS"], "DEPUNERE BANCA");
    // The deleted entry no longer appears in that day's register.
    const auto after = cli({"cash-register", "--user", "ADMIN", "--date", "25.01.2010"}, "123");
    EXPECT_EQ(after.out.find("DEPUNERE"), std::string::npos) << after.out;
}

TEST_F(CashVerbsTest, PaymentsListNumbersThePaymentsOfThePeriod) {
    // Adds a second payment dated 02.02, so the list spans two entries.
    ASSERT_EQ(cli({"cash-entry", "add", "--user", "ADMIN", "--date", "02.02.2010", "--doc",
                   "CURIER", "--kind", "PLATA", "--amount", "20"},
                  "123")
                  .status,
              0);
    // Only register entries with PLATIT are numbered, and the receipt summary rows (such as
    // CASIER1's 200 on 25.01) are left out, so 150 + 20 gives TOTAL 170.
    const auto r = cli({"payments-list", "--user", "ADMIN", "--from", "01.01.2010", "--to",
                        "31.03.2010", "--xlsx", (dir / "plati.xlsx").string()},
                       "123");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "01.01.2010 - 31.03.2010\n"
              "NRCRT\tDATAI\tDOCJUS\tPLATIT\n"
              "1\t25.01.2010\tDEPUNERE BANCA\t150\n"
              "2\t02.02.2010\tCURIER\t20\n"
              "TOTAL : 170\n");
    EXPECT_TRUE(fs::exists(dir / "plati.xlsx"));

    // CASIER2 owns none of these payments, so his list is empty with a total of 0.
    const auto own =
        cli({"payments-list", "--user", "CASIER2", "--from", "01.01.2010", "--to", "31.03.2010"},
            "2", true);
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(json::parse(own.out),
              json::parse(R"({"PERIOADA": "01.01.2010 - 31.03.2010", "rows": [], "TOTAL": 0})"));

    // A start date after the end date is refused.
    const auto wrong = cli(
        {"payments-list", "--user", "ADMIN", "--from", "02.02.2010", "--to", "01.02.2010"}, "123");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Perioada incorecta!\n");
}

}  // namespace
