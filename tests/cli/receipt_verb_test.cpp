// rarove-cli receipt IDCHIT --pdf FILE over an initialised home, read back with pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "db/ini_file.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using rarove::test::RunResult;

// Counts the non-overlapping matches of `pattern` in `text`. `std::regex::multiline` lets `^` and
// `$` match at every line break, which the dash-line pattern below relies on. Most callers expect
// 2, because the PDF holds two copies of the receipt.
int countMatches(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern, std::regex::multiline);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

class ReceiptVerb : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    // `env` is built from `dir`, which is declared above it and therefore initialised first.
    std::vector<std::string> env = {"RAROVE_REGISTRY=" + (dir / "registry").string()};

    // GTEST_SKIP leaves SetUp, and the test body is then not run. Otherwise the home is
    // initialised, four header settings are stored, and four receipt rows are written.
    void SetUp() override {
#ifndef RAROVE_CLI_PRINTS
        GTEST_SKIP() << "rarove-cli is built without the GUI: no receipt verb";
#endif
        ASSERT_EQ(cli({"init"}).status, 0);
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"JudetulLab", "Iasi"},
                                                              {"PrimariaLab", "Primaria Lunca"},
                                                              {"CUILab", "RO998877"},
                                                              {"LocalitateaLab", "Lunca"}}) {
            const auto r = cli({"setting", "set", name, value});
            ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        }
        // A legal person's receipt of two claims (one claim on two rows), and an
        // accounting note.
        addRow(7, "C", "Impozit pe cladiri", "5", "-12");
        addRow(7, "C", "Impozit pe cladiri", "20", "0");
        addRow(7, "C", "Amenzi", "100", "0");
        // Document 8 has only a row of type N, which the refusal test expects to produce no
        // receipt.
        addRow(8, "N", "Impozit pe cladiri", "30", "0");
    }

    RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", (dir / "home").string()});
        return rarove::test::run(rarove::test::cliPath(), args, "", env);
    }
    // The five `?` bind in order to IDCHIT, GRUPA, CURENT, RESTANTA and TIP. Series, number, date,
    // ROL, the payer and TIPF 'J' are the same on every row.
    void addRow(int idchit, const std::string& tip, const std::string& grupa,
                const std::string& curent, const std::string& restanta) {
        const auto r =
            cli({"sql",
                 "INSERT INTO Chitante (IDCHIT, SERIA, NR, DATAI, ROL, GRUPA, DENUM, "
                 "CODCLAS, NUMEP, CNP, TIPF, INCANUME, CURENT, RESTANTA, TIP) VALUES (?, "
                 "'LU', 31, '2010-06-30', '0007', ?, 'Plata', '5502', 'AGRO SRL', "
                 "'12345678', 'J', 'CASIER', ?, ?, ?)",
                 std::to_string(idchit), grupa, curent, restanta, tip});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Runs pdftotext through /usr/bin/env so it is found on PATH. `-layout` keeps a row's amounts
    // on one line, which the `\s+` patterns need, and `-` sends the text to standard output.
    std::string pdfText(const fs::path& pdf) {
        const auto r =
            rarove::test::run("/usr/bin/env", {"pdftotext", "-layout", pdf.string(), "-"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    // The settings file read back after the first receipt to check the stored PE_VERSO value.
    fs::path ini() const {
        return dir / "home" / "Data" / "Rarove.ini";
    }
};

TEST_F(ReceiptVerb, WritesBothCopiesOfTheReceiptAsPdf) {
    const auto pdf = dir / "out.pdf";
    const auto r = cli({"receipt", "7", "--pdf", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = pdfText(pdf);

    // Every pattern is expected twice, once per copy. The value passed as CNP prints as the
    // registration code, and the personal-number field shows a dash. Totals: 100 + 25 = 125
    // current, 12 arrears, 137 overall.
    for (const char* s :
         {"Judetul Iasi", "Primaria Lunca", "Cod inregistrare fiscala \\(C\\.U\\.I\\.\\): RO998877",
          "LUNCA", "AGRO SRL", "\\bPJ\\b", "30\\.06\\.2010", "Cod numeric personal\\s+-(\\s|$)",
          "Cod unic de inregistrare\\s+12345678",
          "Amenzi - Plata\\s+5502\\s+100\\s+0\\s+0\\s+0\\s+100",
          "Impozit pe cladiri - Plata\\s+5502\\s+25\\s+12\\s+0\\s+0\\s+37",
          "T ?O ?T ?A ?L\\s+125\\s+12\\s+0\\s+0\\s+137", "aplicat pe verso"})
        EXPECT_EQ(countMatches(text, s), 2) << s;
    // Six lines made only of seven dashes per copy, so twelve in all.
    EXPECT_EQ(countMatches(text, "^\\s*-(\\s+-){6}\\s*$"), 2 * 6);

    // The missing switch was stored as "DA"; once it is "NU" the note is gone.
    EXPECT_EQ(rarove::db::IniFile::load(ini()).get("Server", "PE_VERSO"), "DA");
    // Once PE_VERSO is NU, the receipt is printed again into the same file.
    ASSERT_EQ(cli({"setting", "set", "PE_VERSO", "NU"}).status, 0);
    ASSERT_EQ(cli({"receipt", "7", "--pdf", pdf.string()}).status, 0);
    const std::string without = pdfText(pdf);
    EXPECT_EQ(countMatches(without, "aplicat pe verso"), 0);
    // The totals stay the same; only the verso note goes away.
    EXPECT_EQ(countMatches(without, "T ?O ?T ?A ?L\\s+125\\s+12\\s+0\\s+0\\s+137"), 2);
}

TEST_F(ReceiptVerb, RefusesDocumentsWithoutReceiptRowsAndBadCommandLines) {
    const auto pdf = dir / "none.pdf";
    // A document whose only row is of type N is refused with status 1, and no PDF is created.
    const auto note = cli({"receipt", "8", "--pdf", pdf.string()});
    EXPECT_EQ(note.status, 1);
    EXPECT_NE(note.err.find("Chitanta nu contine nimic!"), std::string::npos) << note.err;
    EXPECT_FALSE(fs::exists(pdf));

    // A missing `--pdf`, a non-numeric id and a missing id are command-line errors with status 2,
    // and none of them writes the file.
    EXPECT_EQ(cli({"receipt", "7"}).status, 2);
    EXPECT_EQ(cli({"receipt", "x7", "--pdf", pdf.string()}).status, 2);
    EXPECT_EQ(cli({"receipt", "--pdf", pdf.string()}).status, 2);
    EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
