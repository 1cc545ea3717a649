/*
 * Tests the report verbs of the command-line tool that summarise receipts and bordereaux: receipt
 * lists, totals by code and cashier, centralizers and bordereau workbooks. SetUp fills a fresh
 * home with three receipts, one household and one debit row. The output folder comes from
 * RAROVE_OUTPUT, so a run can be checked for whether it wrote a file there. Successful reports
 * print the workbook path and then the table, or give both in JSON, while every refusal must leave
 * the output folder empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/accounts.h"
#include "db/database.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using rarove::test::cliPath;
using rarove::test::run;

// Receipts of CASIER1 and CASIER2 in March 2010, a bordereau numbered 0, and the accounts
// ADMIN (123), CASIER1 (1) and CASIER2 (2).
class CentralizerVerbsTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string home = (dir / "home").string();
    fs::path out = dir / "out";
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string(),
                                    "RAROVE_OUTPUT=" + out.string()};

    void SetUp() override {
        ASSERT_EQ(run(cliPath(), {"--home", home, "init"}, "", env).status, 0);
        // Receipts of 50 and 30 and a V-kind receipt of 7, all on code PZF; with --virament the
        // code total below is 50 + 30 + 7 = 87.
        sql("INSERT INTO Chitante (IDCHIT, SERIA, NR, DATAI, INCANUME, TIP, GRUPA, CODCLAS, "
            "TIPF, CURENT, TOTAL) VALUES "
            "(1, 'AB', 10, '2010-03-01', 'CASIER1', 'C', 'Paza', 'PZF', 'F', 50, 50),"
            "(2, 'AB', 11, '2010-03-02', 'CASIER2', 'C', 'Paza', 'PZF', 'F', 30, 30),"
            "(3, ' - ', 4, '2010-03-02', 'CASIER2', 'V', 'Paza', 'PZF', 'F', 7, 7)");
        sql("INSERT INTO Gospodar (IDGOS, ROL, NUMEP) VALUES (1, '5', 'POPESCU ION')");
        // One debit of 12 in group Amenzi with NR 0, dated 01.01.2010.
        sql("INSERT INTO Debit (IDDEB, IDGOS, NR, DINDATA, GRUPA, SUMAINI) VALUES "
            "(1, 1, 0, '2010-01-01', 'Amenzi', 12)");
        using rarove::app::Account;
        using rarove::app::Role;
        using rarove::app::StoredPassword;
        rarove::app::writeAccounts(
            dir / "home" / "Data",
            {Account{"ADMIN", StoredPassword::fromClearText("123"), Role::Admin, ""},
             Account{"CASIER1", StoredPassword::fromClearText("1"), Role::Casier, ""},
             Account{"CASIER2", StoredPassword::fromClearText("2"), Role::Casier, ""}});
    }

    // Each call opens the database for one statement and closes it at scope end, before the next
    // command-line run.
    void sql(const std::string& statement) {
        rarove::db::Database db(dir / "home" / "Data", dir / "home");
        db.execute(statement);
    }

    // The password defaults to empty, so a newline alone is still sent on standard input.
    rarove::test::RunResult cli(std::vector<std::string> args, const std::string& password = "",
                                bool json = false) {
        args.insert(args.begin(), {"--home", home});
        if (json) args.push_back("--json");
        return run(cliPath(), args, password + "\n", env);
    }

    // True when the output folder was never created or holds nothing.
    bool nothingWritten() const { return !fs::exists(out) || fs::is_empty(out); }
};

TEST_F(CentralizerVerbsTest, AReportIsWrittenToTheOutputFolderAndPrinted) {
    // casier1 in lower case logs in as CASIER1, and only his receipt AB 10 for 50 is listed.
    const auto r = cli(
        {"receipt-list", "--user", "casier1", "--from", "01.03.2010", "--to", "31.03.2010"}, "1");
    ASSERT_EQ(r.status, 0) << r.err;
    // With the output folder empty, the report goes to ListaC0.xlsx there, and its path is the
    // first printed line.
    const auto file = out / "ListaC0.xlsx";
    EXPECT_EQ(r.out, file.string() +
                         "\n"
                         "PRIMARIA \nCasier\tCASIER1\nPerioada\t01.03.2010 - 31.03.2010\n\n"
                         "\t\tLISTA CHITANTELOR ELIBERATE\n\n"
                         "Nr.Crt.\tSeria\tNumar\tData\tIncasator\tTotal\n"
                         "1\tAB\t10\t01.03.2010\tCASIER1\t50\n\n"
                         "\t\t\t\tTOTAL\t50\n");
    EXPECT_TRUE(fs::exists(file));

    // --json: the file and the rows, null for an empty cell; transfers when ticked.
    const auto x = dir / "totals.xlsx";
    // With --xlsx the workbook path is the one given, and the JSON reports that path as its file.
    const auto j = cli({"code-totals", "--from", "01.03.2010", "--to", "31.03.2010", "--virament",
                        "--xlsx", x.string()},
                       "", true);
    ASSERT_EQ(j.status, 0) << j.err;
    const auto doc = json::parse(j.out);
    EXPECT_EQ(doc["file"], x.string());
    // Row 6 holds code PZF, where 87 is 50 + 30 + 7 with the V-kind receipt included.
    EXPECT_EQ(doc["rows"][6], json::parse(R"([null, "PZF", 87, null, null, null, 87])"));
    EXPECT_EQ(doc["rows"][7][1], "TOTAL");
    const auto book = rarove::test::readWorkbook(x);
    ASSERT_FALSE(book.is_null());
    // The workbook cell G7 holds the same 87.
    EXPECT_EQ(book["cells"]["G7"]["v"], 87);
}

TEST_F(CentralizerVerbsTest, RefusalsWriteNothing) {
    // One refusal per report verb: its arguments, the password piped in and a part of the expected
    // message.
    struct Case {
        std::vector<std::string> args;
        std::string password;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"centralizer-by-group", "--user", "CASIER1", "--from", "01.03.2010", "--to", "31.03.2010",
          "--operator", "CASIER2"},
         "1",
         "Nu aveti ce cauta aici!"},
        {{"centralizer-by-code", "--user", "CASIER1", "--from", "01.03.2010", "--to", "31.03.2010"},
         "9",
         "Nume sau parola gresita"},
        {{"cashier-totals", "--from", "02.03.2010", "--to", "01.03.2010"},
         "",
         "Perioada incorecta!"},
        {{"bordereau-centralizer", "--from", "02.03.2010", "--to", "01.03.2010"},
         "",
         "Perioada incorecta!"},
        {{"bordereaux"}, "", "Nu aveti nici un Borderou introdus!"},
        {{"bordereau", "--kind", "BD", "--date", "01.01.2010", "--number", "0"},
         "",
         "Nu aveti nici un Borderou introdus!"},
    };
    // Each case must fail with status 1, show its message and leave the output folder empty.
    for (const auto& c : cases) {
        const auto r = cli(c.args, c.password);
        EXPECT_EQ(r.status, 1) << c.args.front();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args.front() << ": " << r.err;
        EXPECT_TRUE(nothingWritten()) << c.args.front();
    }
}

TEST_F(CentralizerVerbsTest, BordereauxAreListedAndWritten) {
    // Adds a BD debit of 40 with no number and a debit of -3 numbered 9, which the list shows as
    // BS with TSUMA 3.
    sql("INSERT INTO Debit (IDDEB, IDGOS, NR, DINDATA, GRUPA, SUMAINI) VALUES "
        "(2, 1, NULL, '2010-05-05', 'Paza', 40), (3, 1, 9, '2010-05-05', 'Paza', -3)");
    // The default listing puts the dated NR 0 row first, then the two rows of 05.05.2010.
    auto r = cli({"bordereaux"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "TIP\tNR\tDATAB\tTSUMA\n"
              "BD\t0\t01.01.2010\t12\n"
              "BD\t\t05.05.2010\t40\n"
              "BS\t9\t05.05.2010\t3\n");
    // --order TSUMA sorts by amount ascending (3, 12, 40), and a missing number comes back as null
    // in JSON.
    r = cli({"bordereaux", "--order", "TSUMA"}, "", true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out), json::parse(R"([
        {"TIP": "BS", "NR": 9, "DATAB": "05.05.2010", "TSUMA": 3},
        {"TIP": "BD", "NR": 0, "DATAB": "01.01.2010", "TSUMA": 12},
        {"TIP": "BD", "NR": null, "DATAB": "05.05.2010", "TSUMA": 40}])"));

    r = cli({"bordereau", "--kind", "BD", "--date", "05.05.2010"});  // without number
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --number the BD bordereau with no number on that date is chosen, and its workbook
    // path is the first line.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), (out / "Borderou0.xlsx").string());
    EXPECT_NE(r.out.find("\tNr. din 05.05.2010\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("5\tPOPESCU ION\t40\t40\n"), std::string::npos) << r.out;

    // No BS bordereau 8 exists on that date, so the run fails and writes no second workbook.
    r = cli({"bordereau", "--kind", "BS", "--date", "05.05.2010", "--number", "8"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Nu exista borderoul BS nr. 8 din 05.05.2010!"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out / "Borderou1.xlsx"));

    r = cli({"bordereau-centralizer", "--from", "01.01.2010", "--to", "31.12.2010"}, "", true);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = json::parse(r.out);
    // The earlier file is not held open, so its name is taken again.
    EXPECT_EQ(doc["file"], (out / "Borderou0.xlsx").string());
    // The total row gives 12, 37 and 49, where 37 is 40 - 3 and 49 is 12 + 37.
    EXPECT_EQ(doc["rows"].back(), json::parse(R"([null, "TOTAL", 12, 37, 49])"));
}

}  // namespace
