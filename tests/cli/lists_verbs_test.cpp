// rarove-cli rol-page, rol-register, arrears-list, credits-list, collect-list and matricol
// over an initialised home.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

using rarove::test::cliPath;
using rarove::test::run;
using Json = nlohmann::ordered_json;

// Each test gets a fresh temporary home, with the registry and the default output folder out
// inside the same directory.
class ListVerbs : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::string home = (dir / "home").string();
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string(),
                                    "RAROVE_OUTPUT=" + (dir / "out").string()};

    // Takes args by value so --home can go in front of the caller's arguments, including a leading
    // --json.
    rarove::test::RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home});
        return run(cliPath(), args, "", env);
    }

    void SetUp() override {
        ASSERT_EQ(cli({"init"}).status, 0);
        // Household 1 has a buildings row in SoldCalc with DATORI 40, a Datorii line of 80 mp and
        // a Pag2 building row; household 2 has only a SoldCalc row with a 300 deposit.
        const std::vector<std::string> sql = {
            "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX) VALUES "
            "(1, 'DEAL', '10', 'Pop Ana', '2800101221144', 'Str. 1', 'FIZICA', 'NU'), "
            "(2, 'DEAL', '5', 'Ion Credit', '1800101221144', 'Str. 2', 'FIZICA', 'NU')",
            "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, SCUTIRE, "
            "DATOR, DEPOZ, MAJOR, DATORI, DEPOZI, MAJORI, TIP) VALUES "
            "(1, 1, 'DEAL', '10', 'Impozit pe cladiri', 1000, 1000, 100, 0, 0, 0, 0, 40, 0, 0, "
            "'I'), (2, 2, 'DEAL', '5', 'Impozit pe cladiri', 100, 100, 0, 0, 0, 300, 0, 0, 300, 0, "
            "'I')",
            "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, ROL, GRUPA, DENUM, DOCJUS, SUMA2, CANT, UM) "
            "VALUES (1, 1, 'DEAL', '10', 'Impozit pe cladiri', 'Cladiri', '', 1000, 80, 'mp')",
            "INSERT INTO Pag2 (IDGOS, C1S, C1A, C1C) VALUES (1, 80, 1970, 0)"};
        for (const auto& s : sql) {
            const auto r = cli({"sql", s});
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
};

TEST_F(ListVerbs, RolPageAsJson) {
    const auto r = cli({"--json", "rol-page", "--village", "DEAL", "--rol", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = Json::parse(r.out);
    EXPECT_EQ(doc["SATUL"], "DEAL");
    EXPECT_EQ(doc["ROL"], "10");
    EXPECT_EQ(doc["NUMEP"], "Pop Ana");
    EXPECT_EQ(doc["ADRESA"], "Str. 1");
    // PATRIMONIU is built from the Datorii line as DENUM = CANT UM, ending in "; ".
    EXPECT_EQ(doc["PATRIMONIU"], "Cladiri = 80 mp; ");
    const auto& lines = doc["LINII"];
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], Json::parse(R"({"GRUPA": "IMPOZIT PE CLADIRI", "LINIA": 1,
        "DOCJUS": "L.R. / L.P.", "DEBIT": 40, "CREDIT": 0, "SOLD": 40, "MAJOR": 0})"));
    EXPECT_EQ(lines[1]["DOCJUS"], "Debit 2010");
    EXPECT_EQ(lines[1]["SOLD"], 1040);
    // A line with no data has a single space for DOCJUS and null amounts.
    EXPECT_EQ(lines[2]["DOCJUS"], " ");
    EXPECT_TRUE(lines[2]["DEBIT"].is_null());
    EXPECT_TRUE(lines[2]["MAJOR"].is_null());
    EXPECT_EQ(lines[5]["GRUPA"], "AMENZI");

    // An unknown roll is a refusal with status 1; a missing --rol is a usage error with status 2.
    const auto missing = cli({"rol-page", "--village", "DEAL", "--rol", "99"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(cli({"rol-page", "--village", "DEAL"}).status, 2);
#ifndef RAROVE_CLI_PRINTS
    // Builds without RAROVE_CLI_PRINTS reject --pdf as a usage error.
    EXPECT_EQ(
        cli({"rol-page", "--village", "DEAL", "--rol", "10", "--pdf", (dir / "p.pdf").string()})
            .status,
        2);
#endif
}

TEST_F(ListVerbs, EveryReportWritesItsFile) {
    // Each case gives the arguments, the stem of the default file name and the count of households
    // reported; a count of 0 means an empty selection.
    struct Case {
        std::vector<std::string> args;
        std::string stem;
        int households;
    };
    // --inclusiv-plusuri takes the collect list from 1 to 2 households, and
    // --inclusiv-fara-patrimoniu does the same for locuinte, where only household 1 has a Pag2
    // row.
    const std::vector<Case> cases = {
        {{"rol-register"}, "ROL", 2},
        {{"arrears-list", "--excludem"}, "Ramas", 1},
        {{"credits-list", "--village", "DEAL", "--from", "5", "--to", "5"}, "Ramas", 1},
        {{"collect-list", "--date", "15.03.2010"}, "DeIncasat", 1},
        {{"collect-list", "--date", "15.03.2010", "--inclusiv-plusuri"}, "DeIncasat", 2},
        {{"matricol", "--kind", "locuinte"}, "MatricT", 1},
        {{"matricol", "--kind", "LOCUINTE", "--inclusiv-fara-patrimoniu"}, "MatricT", 2},
        {{"matricol", "--kind", "cumulat"}, "MatricT", 2},
        {{"matricol", "--kind", "terenuri", "--inclusiv-fara-patrimoniu"}, "MatT", 0},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        // --json goes first so every case reports households and file.
        args.insert(args.begin(), "--json");
        const auto r = cli(args);
        SCOPED_TRACE(c.args.front() + " " + c.stem);
        if (c.households == 0) {
            // No land line: the empty selection's message, nothing written.
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("Nu exista nici un ROL in intervalul specificat!"),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        const auto doc = Json::parse(r.out);
        EXPECT_EQ(doc["households"], c.households);
        const std::filesystem::path file = doc["file"].get<std::string>();
        // Default files go to the output folder as the stem followed by 0 and .xlsx.
        EXPECT_EQ(file, dir / "out" / (c.stem + "0.xlsx"));
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    // A chosen file, and the text output.
    const auto file = dir / "register.xlsx";
    // The range 6 to 20 takes only roll 10. The text output is the file path, then the household
    // count, and cell J2 holds that ROL.
    const auto r = cli({"rol-register", "--from", "6", "--to", "20", "--xlsx", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, file.string() + "\n1\n");
    const auto book = rarove::test::readWorkbook(file);
    EXPECT_EQ(book["cells"]["J2"]["v"], "10");
}

TEST_F(ListVerbs, RefusalsGoToStandardError) {
    // LUNCA has no households, so the selection is empty.
    auto r = cli({"rol-register", "--village", "LUNCA"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Selectare ROL-uri"), std::string::npos);
    EXPECT_NE(r.err.find("Nu exista nici un ROL in intervalul specificat!"), std::string::npos);
    r = cli({"arrears-list", "--from", "9", "--to", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Interval incorect!"), std::string::npos);
    r = cli({"collect-list", "--village", "LUNCA", "--date", "15.03.2010"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Nu exista nici un ROL in LUNCA!"), std::string::npos);
    // A file that cannot be written is told, never reported as written.
    const auto unwritable = dir / "missing" / "l.xlsx";
    // The parent folder of the chosen file does not exist; the error names the path and stdout
    // stays empty.
    r = cli({"matricol", "--kind", "cumulat", "--xlsx", unwritable.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(unwritable.string()), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    // An unknown kind and a non-numeric --from are usage errors with status 2.
    EXPECT_EQ(cli({"matricol", "--kind", "case"}).status, 2);
    EXPECT_EQ(cli({"rol-register", "--from", "x"}).status, 2);
    // No refusal in this test may leave a file in the output folder; the folder may be missing or
    // empty.
    EXPECT_FALSE(std::filesystem::exists(dir / "out") && !std::filesystem::is_empty(dir / "out"));
}

#ifdef RAROVE_CLI_PRINTS
// The printed pages as PDF files, read back with pdftotext.
TEST_F(ListVerbs, PagesAsPdf) {
    // pdftotext with -layout and "-" writes the text to standard output, which run captures.
    const auto pdfText = [](const std::filesystem::path& pdf) {
        return run("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"}).out;
    };
    const auto page = dir / "page.pdf";
    auto r = cli({"rol-page", "--village", "DEAL", "--rol", "10", "--pdf", page.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto text = pdfText(page);
    EXPECT_NE(text.find("Pop Ana"), std::string::npos);
    EXPECT_NE(text.find("Debit 2010"), std::string::npos);
    EXPECT_NE(text.find("1040"), std::string::npos);

    const auto listing = dir / "register.pdf";
    r = cli({"--json", "rol-register", "--pdf", listing.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out)["households"], 2);
    text = pdfText(listing);
    // Each household from a new page, in roll order: 5 before 10.
    const auto feed = text.find('\f');
    ASSERT_NE(feed, std::string::npos);
    EXPECT_NE(text.substr(0, feed).find("Ion Credit"), std::string::npos);
    EXPECT_NE(text.substr(feed).find("Pop Ana"), std::string::npos);
    // --pdf and --xlsx together are a usage error.
    EXPECT_EQ(cli({"rol-register", "--pdf", listing.string(), "--xlsx", "x.xlsx"}).status, 2);
}
#endif

}  // namespace
