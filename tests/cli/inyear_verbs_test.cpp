// rarove-cli fee, debit and confirmation: the in-year claims of a household and the debit
// confirmations from the command line, refusals on stderr with status 1 and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;

// Fixture with three households: DEAL 7 (IDGOS 1, with an address), DEAL 8 and VALE 1, so the
// village fee and the filters have rows to reach and rows to miss.
class InYearVerbs : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string home = (dir / "home").string();
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};

    // Takes args by value so --home can go in front of the caller's arguments; standard input
    // stays empty, so any question has to come back as a refusal.
    rarove::test::RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home});
        return run(cliPath(), args, "", env);
    }

    void SetUp() override {
        ASSERT_EQ(cli({"init"}).status, 0);
        ASSERT_EQ(cli({"household", "add", "--village", "DEAL", "--rol", "7", "--name", "POP ION",
                       "--address", "Str. Mare 1"})
                      .status,
                  0);
        ASSERT_EQ(
            cli({"household", "add", "--village", "DEAL", "--rol", "8", "--name", "ANA"}).status,
            0);
        ASSERT_EQ(
            cli({"household", "add", "--village", "VALE", "--rol", "1", "--name", "DAN"}).status,
            0);
    }
};

TEST_F(InYearVerbs, FeesAddedChangedAndDeleted) {
    // The output is the new IDDAT and a newline; the next line strips the newline so the id can go
    // into SQL and into later arguments.
    const auto added = cli({"fee", "add", "--village", "DEAL", "--rol", "7", "--claim", "Paza",
                            "--current", "100", "--date", "01.03.2010", "--explanation", "HCL 5"});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::string id = added.out.substr(0, added.out.size() - 1);
    // 30 lei collected at the counter.
    ASSERT_EQ(cli({"sql", "UPDATE Datorii SET SUMA = 70 WHERE IDDAT = " + id}).status, 0);

    // With part of the fee paid, changing its claim is refused, while changing the current amount
    // is allowed.
    const auto claim = cli({"fee", "set", id, "--claim", "Iluminat"});
    EXPECT_EQ(claim.status, 1);
    EXPECT_EQ(claim.err,
              "Modificare taxa\nAveti taiata chitanta pe aceasta taxa/amenda!\n"
              "Nu puteti sa-i modificati Grupa!\n");
    ASSERT_EQ(cli({"fee", "set", id, "--current", "120"}).status, 0);
    const auto listed = cli({"fee", "list", "--village", "DEAL", "--rol", "7", "--json"});
    // SUMA shows the new 120 while SUMA2 becomes 150, the 120 plus the 30 already collected; GRUPA
    // and DENUM both take the claim name.
    EXPECT_EQ(
        listed.out,
        "[\n {\"IDDAT\": " + id +
            ", \"IDGOS\": 1, \"DINDATA\": \"01.03.2010\", \"SATUL\": \"DEAL\", \"ROL\": "
            "\"7\", \"GRUPA\": \"Paza\", \"DENUM\": \"Paza\", \"DOCJUS\": \"HCL 5\", \"NR\": "
            "0, \"SUMA\": 120, \"REST\": 0, \"REDUC\": 0, \"SUMA2\": 150, \"RESTINI\": 0}\n]\n");
    // Deleting is refused for the same paid part.
    const auto deleted = cli({"fee", "delete", id});
    EXPECT_EQ(deleted.status, 1);
    EXPECT_EQ(deleted.err,
              "Stergere taxa / amenda\nAveti taiata chitanta pe aceasta taxa/amenda!\n"
              "Nu puteti s-o stergeti!\n");
    // An unknown id and an add with no amount each get their own message.
    EXPECT_EQ(cli({"fee", "delete", "999"}).err, "Nu aveti ce sterge!\n");
    EXPECT_EQ(cli({"fee", "add", "--village", "DEAL", "--rol", "7", "--claim", "Paza"}).err,
              "Adaugare creanta\nNu ati trecut nici o suma!\n");

    // The village fee: every household of DEAL, none of VALE.
    const auto village =
        cli({"fee", "village", "--village", "DEAL", "--fee", "Iluminat", "--amount", "25"});
    ASSERT_EQ(village.status, 0) << village.err;
    EXPECT_EQ(village.out, "2\n");
    EXPECT_NE(cli({"fee", "list", "--village", "DEAL", "--rol", "8"}).out.find("01.01.2010\tDEAL"),
              std::string::npos);
    EXPECT_EQ(cli({"fee", "list", "--village", "VALE", "--rol", "1"}).out.find("Iluminat"),
              std::string::npos);
}

TEST_F(InYearVerbs, DebitChangedOnlyAfterTheQuestion) {
    // The output is the new debit id, 1, the first debit of this home.
    const auto added = cli({"debit",      "add",
                            "--village",  "DEAL",
                            "--rol",      "7",
                            "--tax",      "Impozit pe teren intravilan",
                            "--category", "Cumparare",
                            "--value",    "200",
                            "--item",     "Teren arabil",
                            "--zone",     "B",
                            "--area",     "0.5",
                            "--date",     "14.03.2010"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "1\n");
    // The expected listing row up to its last two columns, which read value and SUMAC, both 200
    // right after the add.
    const std::string row =
        "1\t1\tImpozit pe teren intravilan\t\t0\tCumparare\tTeren arabil\t14.03.2010\t"
        "15.03.2010\tPAG4\tAL1B\t0.5\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    EXPECT_NE(
        cli({"debit", "list", "--village", "DEAL", "--rol", "7"}).out.find(row + "200\t200\n"),
        std::string::npos);
    // Lowering SUMAC to 150, below the value, marks part of the debit as collected, which is what
    // brings the question below.
    ASSERT_EQ(cli({"sql", "UPDATE Debit SET SUMAC = 150"}).status, 0);

    // Without --yes: the question, nothing changed.
    const auto asked = cli({"debit", "set", "1", "--value", "250"});
    EXPECT_EQ(asked.status, 1);
    EXPECT_EQ(asked.err,
              "Modifica debit\nLa acest debit s-a taiat chitanta/OP/N.C.!\n"
              "Sunteti sigur ca doriti modificarea?\n");
    EXPECT_NE(cli({"debit", "list", "--village", "DEAL", "--rol", "7"}).out.find("200\t150\n"),
              std::string::npos);
    // With --yes the change goes through: value 250 and SUMAC 200, that is 150 raised by the 50
    // the value grew.
    ASSERT_EQ(cli({"debit", "set", "1", "--value", "250", "--yes"}).status, 0);
    EXPECT_NE(
        cli({"debit", "list", "--village", "DEAL", "--rol", "7"}).out.find(row + "250\t200\n"),
        std::string::npos);

    // Deleting is refused while the collection stands.
    const auto refused = cli({"debit", "delete", "1"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "Stergere Debit\nLa debitul selectat s-a operat o incasare!\n"
              "Anulati mai intai chitanta sau N.C.!\n");
    // A value of 0 is refused; the count below shows debit 1 is still the only row.
    const auto bad = cli({"debit", "add", "--village", "DEAL", "--rol", "7", "--tax",
                          "Impozit pe cladiri", "--category", "Reducere", "--value", "0"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Lipseste Valoarea Impozitului (Debitului)!\n");
    EXPECT_EQ(cli({"sql", "SELECT COUNT(*) FROM Debit"}).out, "COUNT(*)\n1\n");
}

TEST_F(InYearVerbs, ConfirmationAddedPrintedAndDeleted) {
    // The next confirmation number is set to 500, and 0 is refused as a number.
    ASSERT_EQ(cli({"confirmation", "number", "500"}).out, "500\n");
    EXPECT_EQ(cli({"confirmation", "number", "0"}).err, "Numar de Confirmare Debit incorect!\n");
    const auto codes = cli({"confirmation", "codes"});
    ASSERT_EQ(codes.status, 0);
    // The codes listing starts with code 1, the one the add below uses.
    EXPECT_EQ(codes.out.substr(0, 2), "1\t");

    // The list stops at --amount so it can be finished once with a refused amount and once with an
    // accepted one.
    std::vector<std::string> add = {"confirmation",
                                    "add",
                                    "--village",
                                    "DEAL",
                                    "--rol",
                                    "7",
                                    "--bordereau",
                                    "14",
                                    "--address-number",
                                    "3021",
                                    "--code",
                                    "1",
                                    "--recipient",
                                    "ipj olt",
                                    "--date",
                                    "10.05.2010",
                                    "--bordereau-date",
                                    "02.05.2010",
                                    "--address-date",
                                    "03.05.2010",
                                    "--amount"};
    auto refusedAdd = add;
    refusedAdd.push_back("0.5");
    EXPECT_EQ(cli(refusedAdd).err, "Mai trebuie si-o suma pe aici...\n");
    EXPECT_EQ(cli({"confirmation", "number"}).out, "500\n");  // no number taken
    add.push_back("1250");
    const auto added = cli(add);
    ASSERT_EQ(added.status, 0) << added.err;
    // add prints the confirmation id and the number it took, after which the counter reads 501.
    EXPECT_EQ(added.out, "1 500\n");
    EXPECT_EQ(cli({"confirmation", "number"}).out, "501\n");

    const auto out = (dir / "c.rtf").string();
    const auto printed = cli({"confirmation", "print", "1", "--out", out, "--json"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // print lists placeholder pairs: [SUMATEXT] holds the 1250 written out as one word, and the
    // recipient given as "ipj olt" is stored in upper case.
    EXPECT_NE(printed.out.find("[\"[SUMATEXT]\", \"unamiidouasutecincizeci\"]"), std::string::npos)
        << printed.out;
    EXPECT_NE(printed.out.find("[\"[NUMEDEST]\", \"IPJ OLT\"]"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(out));

    // The name search with "pop" finds the stored upper-case POP ION.
    EXPECT_NE(cli({"confirmation", "list", "--name", "pop"}).out.find("\tPOP ION\t"),
              std::string::npos);
    ASSERT_EQ(cli({"confirmation", "delete", "1"}).status, 0);
    // Deleting confirmation 1 leaves the counter at 501; the number it took is not handed back.
    EXPECT_EQ(cli({"confirmation", "number"}).out, "501\n");
}

}  // namespace
