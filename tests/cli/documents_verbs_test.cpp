// rarove-cli notices and document over an initialised home.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;
using Json = nlohmann::ordered_json;

// Each test gets a fresh temporary home, with the registry and the output folder inside the same
// temporary directory.
class DocumentVerbs : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string home = (dir / "home").string();
    std::filesystem::path output = dir / "out";
    // RAROVE_OUTPUT is where generated files land when no --out is given; the expected paths below
    // are built from output, the same folder.
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string(),
                                    "RAROVE_OUTPUT=" + (dir / "out").string()};

    // Takes args by value so --home can go in front of the caller's arguments, including a leading
    // --json, without touching the caller's vector.
    rarove::test::RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home});
        return run(cliPath(), args, "", env);
    }

    void SetUp() override {
        // Every test relies on these three settings and the three households with their SoldCalc
        // rows, so SetUp stops at the first failing step and prints its stderr.
        ASSERT_EQ(cli({"init"}).status, 0);
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"JudetulLab", "Olt"}, {"PrimariaLab", "Primaria Deal"}, {"CUILab", "4221306"}}) {
            const auto r = cli({"setting", "set", name, value});
            ASSERT_EQ(r.status, 0) << r.err;
        }
        // Household 1 owes 1000 with a REDUC of 100, household 2 owes 100 but has a DEPOZ of 300,
        // and household 3 is a JURIDICA one with 400 and a REDUC of 40.
        const std::vector<std::string> sql = {
            "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX) VALUES "
            "(1, 'DEAL', '10', 'Pop Ana', '2800101221144', 'Str. 1', 'FIZICA', 'NU'), "
            "(2, 'DEAL', '5', 'Ion Credit', '1800101221144', 'Str. 2', 'FIZICA', 'NU'), "
            "(3, 'DEAL', '7', 'SC Lemn SRL', '4221306', 'Str. 3', 'JURIDICA', 'NU')",
            "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, SCUTIRE, "
            "DATOR, DEPOZ, MAJOR, TIP) VALUES "
            "(1, 1, 'DEAL', '10', 'Impozit pe cladiri', 1000, 1000, 100, 0, 0, 0, 0, 'I'), "
            "(2, 2, 'DEAL', '5', 'Impozit pe cladiri', 100, 100, 0, 0, 0, 300, 0, 'I'), "
            "(3, 3, 'DEAL', '7', 'Impozit pe cladiri', 400, 400, 40, 0, 0, 0, 0, 'I')"};
        for (const auto& s : sql) {
            const auto r = cli({"sql", s});
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
};

TEST_F(DocumentVerbs, NoticesAsTextAndAsJson) {
    // The range 5 to 10 takes in all three rolls, so it is compared as numbers: "7" lies between
    // "5" and "10" only numerically.
    const auto text = cli({"notices", "--village", "DEAL", "--from", "5", "--to", "10", "--date",
                           "15.03.2010", "--number", "21", "--regdate", "02.05.2010"});
    ASSERT_EQ(text.status, 0) << text.err;
    // Text order of ROL: "10", "5", "7"; the credit of "5" gets no number.
    EXPECT_EQ(text.out,
              (output / "Instiintare0.rtf").string() +
                  "\n21\t10\tPop Ana\t900\n-\t5\tIon Credit\t-200\n22\t7\tSC Lemn SRL\t400\n");
    EXPECT_TRUE(std::filesystem::exists(output / "Instiintare0.rtf"));

    const auto out = (dir / "titlu.rtf").string();
    // Without --from, --to or --number the whole village is taken and numbering starts at 1; --out
    // sends the file to the chosen path.
    const auto json = cli({"--json", "notices", "--kind", "titlu", "--village", "DEAL", "--date",
                           "15.03.2010", "--regdate", "02.05.2010", "--out", out});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = Json::parse(json.out);
    EXPECT_EQ(doc["file"], out);
    // Only the two rolls with something to pay become documents; the credit roll goes to skipped.
    ASSERT_EQ(doc["documents"].size(), 2u);
    const auto& first = doc["documents"][0];
    EXPECT_EQ(first["IDGOS"], 1);
    EXPECT_EQ(first["ROL"], "10");
    EXPECT_EQ(first["NUMEP"], "Pop Ana");
    EXPECT_EQ(first["Nr"], 1);
    EXPECT_EQ(first["Total"], 900);
    // The pairs are placeholder and value in a fixed order: [Nr] holds the number as text, and
    // [Data] takes --regdate, not --date.
    EXPECT_EQ(first["pairs"][0], Json::array({"[Judet]", "Olt"}));
    EXPECT_EQ(first["pairs"][2], Json::array({"[Nr]", "1"}));
    EXPECT_EQ(first["pairs"][3], Json::array({"[Data]", "02.05.2010"}));
    EXPECT_EQ(doc["documents"][1]["Nr"], 2);
    // The second document is the JURIDICA household, whose identifier placeholder reads C.F.
    EXPECT_EQ(doc["documents"][1]["pairs"][7], Json::array({"[TIPCNP]", "C.F."}));
    EXPECT_EQ(doc["skipped"],
              Json::parse(R"([{"IDGOS": 2, "ROL": "5", "NUMEP": "Ion Credit", "Total": -200}])"));
    std::ifstream in(out, std::ios::binary);
    const std::string rtf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file written at --out holds the text of the titlu kind.
    EXPECT_NE(rtf.find("TITLU EXECUTORIU"), std::string::npos);
}

// Every refusal must exit with status 1, put its exact message on stderr and leave stdout empty.
TEST_F(DocumentVerbs, RefusalsGoToStandardErrorAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The cases are: no village, a reversed range, a zero range, a range with no rolls, an unknown
    // roll, and a document with no village.
    const std::vector<Case> cases = {
        {{"notices", "--date", "15.03.2010"}, "Nu aveti nici o localitate selectata!\n"},
        {{"notices", "--village", "DEAL", "--from", "5", "--to", "3", "--date", "15.03.2010"},
         "Interval incorect!\n"},
        {{"notices", "--village", "DEAL", "--from", "0", "--to", "0", "--date", "15.03.2010"},
         "Nu ati ales intervalul!\n"},
        {{"notices", "--village", "DEAL", "--from", "200", "--to", "300", "--date", "15.03.2010"},
         "Listare Formular\nNu exista nici un ROL in conditiile alese!\n"},
        {{"document", "CERTIFICAT", "--village", "DEAL", "--rol", "99"},
         "Nu exista Titularul in satul ales!\n"},
        {{"document", "ADRESA", "--rol", "10"}, "Nu ati ales Localitatea!\n"},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // Removing the SOMATIE template from the home's Data folder makes that kind fail, and the
    // message names the full missing path.
    std::filesystem::remove(dir / "home" / "Data" / "Somatie.rtf");
    const auto missing =
        cli({"notices", "--kind", "SOMATIE", "--village", "DEAL", "--date", "15.03.2010"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Listare\nVa lipseste fisierul " +
                               (dir / "home" / "Data" / "Somatie.rtf").string() +
                               " !\nActualizati programul!\n");
    // Nothing creates the output folder beforehand, so its absence shows that none of the refusals
    // above wrote a file.
    EXPECT_FALSE(std::filesystem::exists(output)) << "something was written";
    // A missing required option is a usage error, status 2, kept apart from the refusals' status
    // 1.
    EXPECT_EQ(cli({"notices", "--village", "DEAL"}).status, 2);  // --date is required
}

TEST_F(DocumentVerbs, CertificateWithItsPairs) {
    const auto r = cli({"--json", "document", "CERTIFICAT", "--village", "DEAL", "--rol", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = Json::parse(r.out);
    EXPECT_EQ(doc["file"], (output / "Cert0.rtf").string());
    // The pairs come in this order; [PRIMAR] is empty since SetUp sets no such setting, and the
    // rest come from the three settings and household 1.
    EXPECT_EQ(doc["pairs"], Json::parse(R"([["[JUDET]", "Olt"], ["[PRIMARIA]", "Primaria Deal"],
        ["[PRIMAR]", ""], ["[CUI]", "4221306"], ["[ROL]", "10"], ["[DL]", "doamna"],
        ["[NUMEP]", "Pop Ana"], ["[ADRESA]", "Str. 1"], ["[CNP]", "2800101221144"]])"));
    const auto text = cli({"document", "aferent", "--village", "DEAL", "--rol", "7"});
    ASSERT_EQ(text.status, 0) << text.err;
    // In text mode only the written file's path is printed.
    EXPECT_EQ(text.out, (output / "Cert0.rtf").string() + "\n");  // the first was deletable
}

}  // namespace
