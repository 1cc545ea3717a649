// The verbs rollover, upgrade and verify from the command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;
using Json = nlohmann::json;

// Each test gets its own temporary folder, and its registry path lives inside it. Every run
// receives that path through RAROVE_REGISTRY, so no test reads another's registry. `dir` must stay
// declared above `registry`: members are initialised in declaration order, and `registry`'s
// initializer already uses `dir`.
class MaintenanceVerbs : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string registry = (dir / "registry").string();

    // `args` is taken by value so that putting `--home <home>` in front never changes the caller's
    // vector. Standard input is always empty here.
    rarove::test::RunResult cli(const std::string& home, std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home});
        return run(cliPath(), args, "", {"RAROVE_REGISTRY=" + registry});
    }
    // Creates a folder by running `init` in it. This uses EXPECT rather than ASSERT because
    // gtest's ASSERT macros only compile in functions returning void; a failed init is recorded
    // but the path is still returned.
    std::string home(const std::string& name) {
        const auto h = (dir / name).string();
        const auto r = cli(h, {"init"});
        EXPECT_EQ(r.status, 0) << r.err;
        return h;
    }
    // The ASSERT here only leaves this helper on failure, not the calling test, so a failed
    // statement shows up as a test failure while the test body goes on.
    void sql(const std::string& h, const std::string& statement) {
        const auto r = cli(h, {"sql", statement});
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

// The old edition holds one household with its Pag8 row, a building-tax balance of 100 and a fine
// in Datorii with a rest of 50.
TEST_F(MaintenanceVerbs, RolloverCarriesOrRefusesWithTheReason) {
    const auto oldHome = home("old");
    sql(oldHome,
        "INSERT INTO Gospodar (IDGOS, SATUL, ROL, TIP, NOTAX) VALUES (1, 'DEAL', '1', 'FIZICA', "
        "'NU')");
    sql(oldHome, "INSERT INTO Pag8 (IDGOS) VALUES (1)");
    sql(oldHome,
        "INSERT INTO SoldCalc (IDRES, IDGOS, GRUPA, SUMA, REST) VALUES (1, 1, 'Impozit pe "
        "cladiri', 100, 100)");
    sql(oldHome,
        "INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DENUM, SUMA, REST, REDUC) VALUES (1, 1, "
        "'Amenzi', 'Amenda', 0, 50, 0)");
    const auto newHome = home("new");

    // `--json` sits before the verb and `--no-fees` is one more flag after `--from`; the output is
    // one JSON object of counts.
    auto r = cli(newHome, {"--json", "rollover", "--from", oldHome, "--no-fees"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = Json::parse(r.out);
    EXPECT_TRUE(j["carried"].get<bool>());
    EXPECT_EQ(j["households"], 1);
    EXPECT_EQ(j["pag8Rows"], 1);
    EXPECT_EQ(j["carriedDues"], 0);  // fines stay behind without the second box
    // The output is compared as exact text: a header line, then one tab-separated line per row.
    r = cli(newHome, {"sql", "SELECT LIN2, PEN2 FROM Pag8"});
    EXPECT_EQ(r.out, "LIN2\tPEN2\n100\t19\n");

    // Households are there now: a second roll-over is refused, nothing changed.
    r = cli(newHome, {"rollover", "--from", oldHome});
    // A refused roll-over exits with 1 and gives its reason on standard error.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("are deja gospodarii"), std::string::npos) << r.err;
    // Without --from and without the previous edition's key: told where to point.
    r = cli(home("third"), {"rollover"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--from"), std::string::npos) << r.err;
}

TEST_F(MaintenanceVerbs, UpgradeReportsACurrentFolderAndTheFlag) {
    const auto h = home("prog");
    auto r = cli(h, {"--json", "upgrade"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = Json::parse(r.out);
    EXPECT_TRUE(j["current"].get<bool>());
    EXPECT_TRUE(j["householdTableEmpty"].get<bool>());
    // For a folder already at the current level, `steps` is an empty list.
    EXPECT_TRUE(j["steps"].empty());

    // An older folder: without the marker and the building numbers.
    sql(h, "DELETE FROM Ini WHERE NUME = 'EC11ZE'");
    r = cli(h, {"sql", "ALTER TABLE Pag2 DROP NR1, DROP NR2, DROP NR3, DROP NR4"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(h, {"upgrade"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("16: Pag2.dbf: adaugat NR1, NR2, NR3, NR4"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Tabela gospodariilor goala la actualizare: DA"), std::string::npos);
    // A second upgrade finds nothing left to do.
    r = cli(h, {"upgrade"});
    EXPECT_NE(r.out.find("Dosarul de date este la nivelul curent."), std::string::npos) << r.out;
}

TEST_F(MaintenanceVerbs, VerifyShowsChangesAndDeletesRows) {
    const auto h = home("prog");
    // Two rows share ROL '12' and one has '13', so the filters and the duplicate count below have
    // exactly one pair to find.
    sql(h,
        "INSERT INTO Datorii (IDDAT, ROL, DENUM, SUMA, REST) VALUES (1, '12', 'Vapoare', 10, "
        "10), (2, '12', 'Vapoare', 10, 10), (3, '13', 'Vapoare', 5, 5)");
    // Only the two rows with ROL 12 come back, each as an object that carries a `rowid` next to
    // its columns.
    auto r = cli(h, {"--json", "verify", "rows", "Datorii", "--rol", "12"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = Json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    // The rowid goes onto the command line as text for the `set` and `delete` calls below.
    const std::string second = std::to_string(j[1]["rowid"].get<std::int64_t>());
    EXPECT_EQ(j[1]["IDDAT"], 2);

    // The table name is given in lower case and still resolves. Only ROL 12 has more than one row,
    // so it is the single line under the header.
    r = cli(h, {"verify", "duplicates", "datorii"});
    EXPECT_EQ(r.out, "ROL\tNR\n12\t2\n");

    // Several COLUMN=VALUE pairs go in one call; SUMA is not named and stays at 10.
    r = cli(h, {"verify", "set", "Datorii", second, "REST=4", "DENUM=Barci"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(h, {"sql", "SELECT DENUM, SUMA, REST FROM Datorii WHERE IDDAT = 2"});
    EXPECT_EQ(r.out, "DENUM\tSUMA\tREST\nBarci\t10\t4\n");
    // Too wide for DECIMAL(6,0): the engine's message, nothing written.
    r = cli(h, {"verify", "set", "Datorii", second, "REST=1234567"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());

    // Deleting by rowid removes only IDDAT 2. Repeating the delete with the same rowid fails with
    // status 1.
    r = cli(h, {"verify", "delete", "Datorii", second});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(h, {"sql", "SELECT IDDAT FROM Datorii ORDER BY IDDAT"});
    EXPECT_EQ(r.out, "IDDAT\n1\n3\n");
    r = cli(h, {"verify", "delete", "Datorii", second});
    EXPECT_EQ(r.status, 1);
}

}  // namespace
