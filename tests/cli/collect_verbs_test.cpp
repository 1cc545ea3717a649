// rarove-cli account and pay over an initialised home.
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/file_io.h"
#include "db/ini_file.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;

// Fixture for the pay tests. The home is initialised, ADMIN logs in, and cashier CASIER1 is added
// with password taina, series AB and number 57. It also adds one household at roll 7 in DEAL, a
// building-tax balance and a Paza debt of 30 with IDDAT 5.
class CollectVerbs : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string home = (dir / "home").string();
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};

    // Prepends the home and appends the shared environment after any extra variables, so a single
    // test can add RAROVE_PASSWORD.
    rarove::test::RunResult cli(std::vector<std::string> args, const std::string& input = "",
                                std::vector<std::string> extraEnv = {}) {
        args.insert(args.begin(), {"--home", home});
        extraEnv.insert(extraEnv.end(), env.begin(), env.end());
        return run(cliPath(), args, input, extraEnv);
    }

    std::filesystem::path data() const { return dir / "home" / "Data"; }
    // The files a payment writes, byte for byte.
    std::vector<std::string> written() const {
        std::vector<std::string> files;
        // Rarove.ini is included because it holds the counters, so a refused payment that took a
        // number would show up here.
        for (const char* f : {"Rarove.ini", "Chitante.dbf", "SoldCalc.dbf", "Datorii.dbf",
                              "UndelSold.dbf", "UndelDat.dbf"})
            files.push_back(rarove::db::io::readWholeFile(data() / f));
        return files;
    }

    void SetUp() override {
        ASSERT_EQ(cli({"init"}).status, 0);
        // ADMIN logs in with its password given on standard input.
        ASSERT_EQ(cli({"login", "ADMIN"}, "123\n").status, 0);
        const auto user = cli({"user", "add", "CASIER1", "--role", "CASIER", "--legit", "BV 1",
                               "--seria", "AB", "--nr", "57"},
                              "taina\n");
        ASSERT_EQ(user.status, 0) << user.err;
        ASSERT_EQ(cli({"household", "add", "--village", "DEAL", "--rol", "7", "--name", "pop ion"})
                      .status,
                  0);
        // Seeds SUMA 2000, REDUC 200, DATOR 100 and MAJOR 20 for building tax, the Paza debt of
        // 30, and the two classification codes; the ? placeholders take the values listed after
        // the statement.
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
            // Each statement goes through the sql verb, followed by its parameters.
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
    // At 31.03.2010, 2000 - 200 gives CUR1 1800, DATOR gives RAM1 100, and MAJOR1 is 29 against
    // the stored 20. So DEPLATA is 1800 + 100 + 29 = 1929, and the Paza debt of 30 brings the
    // total to 1959.
    for (const char* part : {"\"CUR1\": 1800", "\"RAM1\": 100", "\"MAJOR1\": 29", "\"RED1\": 200",
                             "\"DEPLATA\": 1929", "\"IDDAT\": 5", "\"Total datorie\": 1959"})
        EXPECT_NE(account.out.find(part), std::string::npos) << part << "\n" << account.out;

    // Here the password comes from RAROVE_PASSWORD with nothing on standard input, and a wrong one
    // fails with status 1.
    const auto wrong = cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", "7", "--date",
                            "31.03.2010", "5=30"},
                           "", {"RAROVE_PASSWORD=gresit"});
    EXPECT_EQ(wrong.status, 1);
    // A zero amount for Paza leaves nothing to pay, so the run is refused.
    const auto nothing = cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", "7",
                              "--date", "31.03.2010", "Paza=0"},
                             "taina\n");
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "Operare\nNu aveti nimic operat!\n");

    // Pays the whole 1929 of building tax and the 30 of debt 5; the payer text is trimmed, its
    // double space collapsed and upper-cased to ION POP.
    const auto paid =
        cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", "7", "--date", "31.03.2010",
             "--payer", " ion  pop ", "Impozit pe cladiri=1929", "IDDAT:5=30"},
            "taina\n");
    ASSERT_EQ(paid.status, 0) << paid.err;
    // The receipt takes series AB and number 57 from the cashier's user record, and code 07.02.01
    // from CODCLF.
    EXPECT_NE(paid.out.find("\tAB\t57\t31.03.2010\tDEAL\t7\tImpozit pe cladiri\t\t07.02.01\t"),
              std::string::npos)
        << paid.out;
    EXPECT_NE(paid.out.find("\tION POP\tCASIER1\tBV 1\t100\t20\t0\t2000\t9\t200\t1929\tC\n"),
              std::string::npos)
        << paid.out;

    // After paying 1929 + 30 nothing is left owing.
    const auto after = cli({"account", "--village", "DEAL", "--rol", "7", "--date", "31.03.2010"});
    EXPECT_NE(after.out.find("Total datorie\t0\n"), std::string::npos) << after.out;
}

// Refused payments write nothing and use up no number: every check, the fit of every
// value in its field included, runs before a number is taken. The command line refuses an
// amount the entry rules would change, a payer longer than its field, and a date outside
// the working year.
TEST_F(CollectVerbs, RefusedPaymentsWriteNothingAndTakeNoNumber) {
    // Arguments shared by every case; each case appends its own amounts or options.
    const std::vector<std::string> base = {"pay",   "--user", "casier1", "--village", "DEAL",
                                           "--rol", "7",      "--date",  "31.03.2010"};
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of standard error
    };
    // 1000000 has seven digits where DECIMAL(6,0) holds six, and 12345678901 has eleven against
    // ten. -100 and 45 are refused because the entry rules would turn them into 1929, the full
    // due, and 30, the debt.
    const std::vector<Case> cases = {
        {{"Impozit pe cladiri=1000000"},
         1,
         "Valoarea 1000000 nu incape in campul TOTAL DECIMAL(6,0) al tabelei Chitante.dbf"},
        {{"Impozit pe cladiri=1000000000000"}, 1, "nu incape in campul"},
        {{"Impozit pe cladiri=-100"}, 1, "Impozit pe cladiri: -100 devine 1929\n"},
        {{"IDDAT:5=45"}, 1, "IDDAT:5: 45 devine 30\n"},
        {{"--payer", "\xff\xfe", "IDDAT:5=30"}, 1, "contine caractere care nu se pot scrie"},
        {{"--payer", "ION\nPOP", "IDDAT:5=30"},
         1,
         "Valoarea \"ION\\x0APOP\" contine caractere de control in campul PLATNUME"},
        {{"--payer", std::string(41, 'A'), "IDDAT:5=30"},
         1,
         "Platitorul are cel mult 40 de caractere!"},
        {{"--payer", std::string(10000, 'A'), "IDDAT:5=30"},
         1,
         "Platitorul are cel mult 40 de caractere!"},
        {{"--kind", "VIRAMENT", "--number", "12345678901", "IDDAT:5=30"},
         1,
         "nu incape in campul NR DECIMAL(10,0)"},
    };
    // A byte snapshot of the six files, compared after every refused run.
    const auto before = written();
    for (const auto& c : cases) {
        auto args = base;
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Labels failures with the last argument, which is the amount or option under test.
        SCOPED_TRACE(args.back());
        const auto r = cli(args, "taina\n");
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(written(), before);
    }
    // Dates the screen's date control does not take.
    for (const char* date :
         {"01.01.0001", "01.01.1900", "31.12.2009", "01.01.2011", "31.12.9999"}) {
        SCOPED_TRACE(date);
        const auto r = cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", "7", "--date",
                            date, "IDDAT:5=30"},
                           "taina\n");
        // Out-of-range dates fail with status 2 rather than the 1 of the refusals above, whether
        // far outside 2010 or one day on either side of it.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--date must lie between 01.01.2010 and 31.12.2010"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(written(), before);
    }
    // The next payment takes the numbers the refused ones would have taken.
    const auto paid = cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", "7", "--date",
                           "31.12.2010", "IDDAT:5=30"},
                          "taina\n");
    // IDCHIT 1 and IDANUL 1 show that no refused run used up an identifier, and number 57 is still
    // the next receipt number.
    ASSERT_EQ(paid.status, 0) << paid.err;
    EXPECT_NE(paid.out.find("CHITANTA\tIDCHIT 1\tIDANUL 1\n"), std::string::npos) << paid.out;
    EXPECT_NE(paid.out.find("\tAB\t57\t31.12.2010\t"), std::string::npos) << paid.out;
}

// Start-ups while payments run: the counters are raised under the writer lock, never below
// a value a payment holds, so no identifier or receipt number is handed out twice.
TEST_F(CollectVerbs, StartUpsDuringPaymentsHandOutNoIdentifierTwice) {
    // A second household at roll 8, so the two payers work on different accounts at the same time.
    ASSERT_EQ(
        cli({"household", "add", "--village", "DEAL", "--rol", "8", "--name", "ene ana"}).status,
        0);
    ASSERT_EQ(cli({"sql",
                   "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, "
                   "SCUTIRE, DATOR, DEPOZ, MAJOR, TIP) VALUES (2, 2, 'DEAL', '8', 'Impozit pe "
                   "cladiri', 2000, 2000, 200, 0, 0, 0, 0, 'I')"})
                  .status,
              0);
    // Each payer makes five payments of 1, while a third task runs init five times.
    const int payments = 5;
    auto payer = [&](const char* rol) {
        std::vector<std::string> failures;
        for (int i = 0; i < payments; ++i) {
            const auto r = cli({"pay", "--user", "casier1", "--village", "DEAL", "--rol", rol,
                                "--date", "31.03.2010", "Impozit pe cladiri=1"},
                               "taina\n");
            if (r.status != 0) failures.push_back(r.err);
        }
        return failures;
    };
    // std::launch::async starts each task on its own thread, so the three loops overlap.
    auto first = std::async(std::launch::async, payer, "7");
    auto second = std::async(std::launch::async, payer, "8");
    auto starts = std::async(std::launch::async, [&] {
        std::vector<std::string> failures;
        for (int i = 0; i < payments; ++i) {
            const auto r = cli({"init"});
            if (r.status != 0) failures.push_back(r.err);
        }
        return failures;
    });
    // get() waits for each task, and every failed run is reported with its standard error.
    for (auto* f : {&first, &second, &starts})
        for (const auto& failure : f->get())
            ADD_FAILURE() << failure;

    // Opens the data with a separate work folder to read the receipts afterwards.
    rarove::db::Database db(data(), dir / "work");
    const auto rows = db.query("SELECT IDCHIT, IDANUL, NR FROM Chitante");
    // Two payers times five payments gives 10 receipts.
    ASSERT_EQ(rows.size(), static_cast<size_t>(2 * payments));
    std::set<std::int64_t> ids, undo, numbers;
    for (const auto& r : rows.rows) {
        ids.insert(std::get<std::int64_t>(r[0]));
        undo.insert(std::get<std::int64_t>(r[1]));
        numbers.insert(std::get<std::int64_t>(r[2]));
    }
    // Each set has as many entries as there are rows only if no IDCHIT, IDANUL or receipt number
    // repeats.
    EXPECT_EQ(ids.size(), rows.size());
    EXPECT_EQ(undo.size(), rows.size());
    EXPECT_EQ(numbers.size(), rows.size());
    const auto ini = rarove::db::IniFile::load(data() / "Rarove.ini");
    // Each counter stored in Rarove.ini must be above the highest value used, so a later run
    // cannot hand that value out again.
    EXPECT_GT(std::stoll(ini.get("Server", "IDCHIT").value()), *ids.rbegin());
    EXPECT_GT(std::stoll(ini.get("Server", "IDANUL").value()), *undo.rbegin());
    EXPECT_GT(std::stoll(ini.get("CASIER1", "CHIT").value()), *numbers.rbegin());
}

}  // namespace
