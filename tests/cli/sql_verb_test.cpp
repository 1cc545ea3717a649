// rarove-cli sql and create-table over a program folder of a test.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/dbf_bytes.h"
#include "db/file_io.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::RunResult;

// No `init` is run: the folder holds only the Data directory made in SetUp, and the CLI gets no
// extra environment. Every test starts with an empty Gospodar table of four columns.
class SqlVerb : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(home.path() / "Data");
        const auto r =
            cli({"create-table", "Gospodar",
                 "(IDGOS DECIMAL(10,0),\n NUMEP CHAR(20), SUMA DECIMAL(8,2), DATAI date)"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home.path().string()});
        return rarove::test::run(rarove::test::cliPath(), args);
    }
    // `--json` goes before the verb when asked for. The parameters follow the statement and fill
    // its `?` marks in order.
    RunResult sql(const std::string& statement, const std::vector<std::string>& params = {},
                  bool json = false) {
        std::vector<std::string> args;
        if (json) args.push_back("--json");
        args.push_back("sql");
        args.push_back(statement);
        args.insert(args.end(), params.begin(), params.end());
        return cli(args);
    }
    // A successful INSERT prints nothing on standard output.
    void insert(const std::vector<std::string>& values) {
        const auto r =
            sql("INSERT INTO Gospodar (IDGOS, NUMEP, SUMA, DATAI) VALUES (?, ?, ?, ?)", values);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
    rarove::test::TempDir home;
};

TEST_F(SqlVerb, PrintsAHeaderAndTabSeparatedRows) {
    EXPECT_TRUE(std::filesystem::exists(home.path() / "Data" / "Gospodar.dbf"));
    // The engine stores no control character ...
    const auto tab = sql("INSERT INTO Gospodar (IDGOS, NUMEP) VALUES (?, ?)", {"1", "Ion\tPop"});
    EXPECT_EQ(tab.status, 1);
    EXPECT_EQ(tab.err,
              "Valoarea \"Ion\\x09Pop\" contine caractere de control in campul NUMEP CHAR(20) "
              "al tabelei Gospodar.dbf\n");
    // The date is given as day.month.year and is printed back as 2010-03-31.
    insert({"1", "Ion Pop", "12.5", "31.03.2010"});
    // ... but a file written by another program may hold one: it is printed escaped.
    const auto table = home.path() / "Data" / "Gospodar.dbf";
    // The raw bytes are edited in place: "Ion Pop" and "Ion\tPop" are both seven bytes, so the
    // record layout stays intact.
    std::string bytes = rarove::db::io::readWholeFile(table);
    bytes.replace(bytes.find("Ion Pop"), 7, "Ion\tPop");
    rarove::db::io::replaceFileAtomically(table, bytes);
    // "NULL" stores a null, which prints as an empty field.
    insert({"2", "007", "-15", "NULL"});  // a negative number is a value, not an option
    // The name is stored with comma-below letters; the expected output reads it back with the
    // cedilla forms Ţ and ţ.
    insert({"-3", "Țuțu", "-0.25", "2010-01-02"});
    // Descending order gives 2, 1, -3, and the alias S becomes the column header.
    const auto r = sql("SELECT IDGOS, NUMEP, SUMA AS S, DATAI FROM Gospodar ORDER BY IDGOS DESC");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "IDGOS\tNUMEP\tS\tDATAI\n"
              "2\t007\t-15\t\n"
              "1\tIon\\tPop\t12.5\t2010-03-31\n"
              "-3\tŢuţu\t-0.25\t2010-01-02\n");
    // A query with no rows still prints its header line.
    const auto none = sql("SELECT IDGOS, NUMEP FROM Gospodar WHERE IDGOS = ?", {"-99"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "IDGOS\tNUMEP\n");
}

TEST_F(SqlVerb, JsonKeysRowsByColumnWithNumbersAndNulls) {
    insert({"1", "Ion \"I\"", "12.5", "31.03.2010"});
    // An empty NUMEP stays "" in JSON, while the empty date and the NULL sum both become null.
    insert({"2", "", "NULL", ""});
    const auto r = sql("SELECT IDGOS, NUMEP, SUMA, DATAI FROM Gospodar", {}, true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "[\n"
              " {\"IDGOS\": 1, \"NUMEP\": \"Ion \\\"I\\\"\", \"SUMA\": 12.5, \"DATAI\": "
              "\"2010-03-31\"},\n"
              " {\"IDGOS\": 2, \"NUMEP\": \"\", \"SUMA\": null, \"DATAI\": null}\n"
              "]\n");
    // --json may follow the verb too; an empty result is an empty array.
    const auto empty = cli({"sql", "SELECT * FROM Gospodar WHERE IDGOS = ?", "7", "--json"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "[]\n");
}

TEST_F(SqlVerb, FailuresGoToStandardErrorWithAFailingStatus) {
    // In order: an unknown column, a value too wide for DECIMAL(8,2), a `?` with no parameter, a
    // missing table, a table that already exists, and an unknown column type.
    const std::vector<std::vector<std::string>> failing = {
        {"sql", "SELECT NOSUCH FROM Gospodar"},
        {"sql", "INSERT INTO Gospodar (SUMA) VALUES (?)", "123456789"},
        {"sql", "SELECT * FROM Gospodar WHERE IDGOS = ?"},
        {"sql", "SELECT * FROM Absent"},
        {"create-table", "Gospodar", "(A CHAR(1))"},
        {"create-table", "Other", "(A WHATEVER)"},
    };
    for (const auto& args : failing) {
        SCOPED_TRACE(args[1]);
        const auto r = cli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
    // The too-wide insert is run again so its message can be checked for the column name and the
    // value.
    const auto tooBig = cli(failing[1]);
    EXPECT_NE(tooBig.err.find("SUMA"), std::string::npos) << tooBig.err;
    EXPECT_NE(tooBig.err.find("123456789"), std::string::npos) << tooBig.err;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Data" / "Other.dbf"));
    // `sql` with no statement is a command-line error, status 2.
    EXPECT_EQ(cli({"sql"}).status, 2);
    const auto count = sql("SELECT COUNT(*) AS N FROM Gospodar");
    // A count of 0 shows that none of the failing inserts left a row behind.
    EXPECT_EQ(count.out, "N\n0\n");
}

TEST_F(SqlVerb, NotesAboutATableGoToStandardErrorOncePerTable) {
    // The header says 5 records, the file holds 2.
    rarove::db::testing::RawTable t;
    t.fields = {{"NUME", 'C', 4}};
    t.records = {" Ana ", " Bob "};
    t.count = 5;
    rarove::db::testing::writeBytes(home.path() / "Data" / "Scurt.dbf",
                                    rarove::db::testing::tableBytes(t));
    // The self-join reads Scurt twice, yet the note below appears only once.
    const auto r = sql("SELECT COUNT(*) AS N FROM Scurt a JOIN Scurt b ON a.NUME = b.NUME");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "N\n2\n");
    EXPECT_EQ(r.err,
              "Nota: Tabela Scurt.dbf: antetul spune 5 inregistrari, fisierul are 2; se "
              "citesc 2\n");
    // Said on failure too; a table without a note says nothing.
    const auto failed = sql("SELECT NOSUCH FROM Scurt");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("Scurt.dbf: antetul"), std::string::npos) << failed.err;
    // Gospodar has nothing wrong in its header, so standard error stays empty.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Gospodar").err, "");
}

}  // namespace
