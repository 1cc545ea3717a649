// The ROL page: the lines of households with the main taxes only, with fees, debits and
// every kind of document, and without increases (worked out by hand), and the page as the
// roll register writes it into a spreadsheet.
#include "collect/rol_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "docs/docs_fixture.h"
#include "docs/roll_lists.h"
#include "support/workbooks.h"

namespace rarove::collect::test {
namespace {

using Amount = std::optional<std::int64_t>;
// Marks the empty amount cells of a blank line.
constexpr Amount kNone = std::nullopt;

// One expected ROL line: section, line number within the section, document text, and amounts, with
// kNone where the cell is empty.
struct Expected {
    const char* grupa;
    int linia;
    const char* docjus;
    Amount debit, credit, sold, major;
};

// Compares line by line in order; the trace names the index, section and document, so a failing
// field points at its line.
void expectLines(const std::vector<RolLine>& lines, const std::vector<Expected>& expected) {
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        const auto& e = expected[i];
        SCOPED_TRACE("line " + std::to_string(i) + ": " + e.grupa + " / " + e.docjus);
        EXPECT_EQ(l.GRUPA, e.grupa);
        EXPECT_EQ(l.LINIA, e.linia);
        EXPECT_EQ(l.DOCJUS, e.docjus);
        EXPECT_EQ(l.DEBIT, e.debit);
        EXPECT_EQ(l.CREDIT, e.credit);
        EXPECT_EQ(l.SOLD, e.sold);
        EXPECT_EQ(l.MAJOR, e.major);
    }
}

// Builds the inputs of a ROL page in the docs fixture's database; each helper inserts one row of
// its table.
class RolPageTest : public docs::test::DocsFolder {
protected:
    // Opening row in SoldCalc with TIP 'I'. DATORI shows as the L.R. / L.P. line's debit and
    // MAJORI as its increase, e.g. 100 and 20 for household 1.
    void start(std::int64_t idres, std::int64_t idgos, const std::string& grupa,
               std::int64_t datori, std::int64_t depozi, std::int64_t majori) {
        db().execute(
            "INSERT INTO SoldCalc (IDRES, IDGOS, GRUPA, DATORI, DEPOZI, MAJORI, TIP) VALUES "
            "(?, ?, ?, ?, ?, ?, 'I')",
            {idres, idgos, grupa, datori, depozi, majori});
    }
    // A Datorii.dbf row; NR and DINDATA NULL when not given.
    void due(std::int64_t iddat, std::int64_t idgos, const std::string& grupa,
             const std::string& denum, const std::string& docjus, db::Value nr, db::Value dindata,
             std::int64_t suma2, std::int64_t reduc, std::int64_t restini, db::Value cant = {},
             const std::string& um = "") {
        db().execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, GRUPA, DENUM, DOCJUS, NR, DINDATA, SUMA2, REDUC, "
            "RESTINI, CANT, UM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {iddat, idgos, grupa, denum, docjus, nr, dindata, suma2, reduc, restini, cant, um});
    }
    // Chitante row; MAJOR, MAJOREST and REDUCERE default to 0 for a plain payment.
    void receipt(std::int64_t idchit, std::int64_t idgos, const std::string& grupa,
                 const std::string& tip, std::int64_t nr, const std::string& datai,
                 std::int64_t total, std::int64_t major = 0, std::int64_t majorest = 0,
                 std::int64_t reducere = 0) {
        db().execute(
            "INSERT INTO Chitante (IDCHIT, IDGOS, GRUPA, TIP, NR, DATAI, TOTAL, MAJOR, MAJOREST, "
            "REDUCERE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {idchit, idgos, grupa, tip, nr, datai, total, major, majorest, reducere});
    }

    // Finds the household as the roll lists select it, so the page is built from the record the
    // register export uses; throws when the id is not selected.
    reg::Household householdOf(std::int64_t id) {
        for (auto& h : docs::selectRollHouseholds(db(), {}, docs::RangeRule::Lists))
            if (h.id == id) return h;
        throw std::runtime_error("no household");
    }

    // Household 1: the four main taxes only, with quantities.
    void mainTaxesOnly() {
        household(1, "DEAL", "1", "Pop Ion");
        start(1, 1, "Impozit pe cladiri", 100, 0, 20);
        start(2, 1, "Impozit pe teren intravilan", 0, 0, 0);
        start(3, 1, "Impozit pe teren extravilan", 0, 0, 0);
        start(4, 1, "Impozit pe mijloace de transport", 0, 0, 0);
        // Quantities in IDDAT order, whatever the order they were added in.
        due(12, 1, "Impozit pe teren intravilan", "Teren intravilan", "", {}, {}, 35, 0, 0, 0.5,
            "ha");
        // IDDAT 11 is added second, yet it comes first in PATRIMONIU.
        due(11, 1, "Impozit pe cladiri", "Cladiri", "", {}, {}, 500, 0, 0, 80.0, "mp");
        // Without a quantity, this due is left out of PATRIMONIU, though it still debits 93.
        due(13, 1, "Impozit pe teren extravilan", "Teren arabil", "", {}, {}, 93, 0, 0, {}, "ha");
        due(14, 1, "Impozit pe mijloace de transport", "Autoturisme", "", {}, {}, 200, 0, 0, 1.0,
            "buc");
    }

    // Household 3: no increases; arrears with increases and a payment that carries some.
    void withoutIncreases() {
        // The last argument DA sets the switch that this file's no-increase test depends on.
        household(3, "DEAL", "3", "Dinu Vasile", "1800101221144", "FIZICA", "DA");
        start(30, 3, "Impozit pe cladiri", 100, 0, 20);
        // Total 130 with a MAJOR of 30; under the switch, the whole 130 is credited.
        receipt(30, 3, "Impozit pe cladiri", "C", 201, "2010-05-02", 130, 30);
        // A fee debited without a number.
        due(31, 3, "Taxa apa", "Apa", "", {}, std::string("2010-01-01"), 5, 0, 0);
    }
};

// Each main tax gets its opening line, its Debit 2010 line and three blank lines; AMENZI ends the
// page with only its opening line.
TEST_F(RolPageTest, MainTaxesOnlyLeaveThreeBlankLinesButNotAfterTheLastSection) {
    mainTaxesOnly();
    const auto page = rolPage(db(), householdOf(1));
    EXPECT_EQ(page.SATUL, "DEAL");
    EXPECT_EQ(page.ROL, "1");
    EXPECT_EQ(page.NUMEP, "Pop Ion");
    EXPECT_EQ(page.ADRESA, "Str. Mare 1");
    // Quantities appear in IDDAT order, 80.0 printed as 80 and 1.0 as 1, each entry ending with ";
    // ".
    EXPECT_EQ(page.PATRIMONIU, "Cladiri = 80 mp; Teren intravilan = 0.5 ha; Autoturisme = 1 buc; ");
    // Main taxes come in a fixed order rather than alphabetically, and each line's SOLD carries on
    // from the line above: 100 + 500 = 600.
    const std::vector<Expected> expected = {
        {"IMPOZIT PE CLADIRI", 1, "L.R. / L.P.", 100, 0, 100, 20},
        {"IMPOZIT PE CLADIRI", 2, "Debit 2010", 500, 0, 600, 0},
        {"IMPOZIT PE CLADIRI", 3, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE CLADIRI", 4, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE CLADIRI", 5, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE TEREN INTRAVILAN", 1, "L.R. / L.P.", 0, 0, 0, 0},
        {"IMPOZIT PE TEREN INTRAVILAN", 2, "Debit 2010", 35, 0, 35, 0},
        {"IMPOZIT PE TEREN INTRAVILAN", 3, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE TEREN INTRAVILAN", 4, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE TEREN INTRAVILAN", 5, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE TEREN EXTRAVILAN", 1, "L.R. / L.P.", 0, 0, 0, 0},
        {"IMPOZIT PE TEREN EXTRAVILAN", 2, "Debit 2010", 93, 0, 93, 0},
        {"IMPOZIT PE TEREN EXTRAVILAN", 3, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE TEREN EXTRAVILAN", 4, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE TEREN EXTRAVILAN", 5, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE MIJLOACE DE TRANSPORT", 1, "L.R. / L.P.", 0, 0, 0, 0},
        {"IMPOZIT PE MIJLOACE DE TRANSPORT", 2, "Debit 2010", 200, 0, 200, 0},
        {"IMPOZIT PE MIJLOACE DE TRANSPORT", 3, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE MIJLOACE DE TRANSPORT", 4, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE MIJLOACE DE TRANSPORT", 5, " ", kNone, kNone, kNone, kNone},
        {"AMENZI", 1, "L.R. / L.P.", 0, 0, 0, 0},
    };
    expectLines(page.lines, expected);
}

// One household with a fee debited and reduced, a fee with arrears only, a fine in Debit.dbf and
// one document of each TIP.
TEST_F(RolPageTest, FeesDebitsAndEveryDocumentKind) {
    household(2, "DEAL", "2", "Ana Pop");
    start(20, 2, "Impozit pe cladiri", 300, 0, 40);
    due(21, 2, "Impozit pe cladiri", "Cladiri", "", {}, {}, 1000, 0, 0);
    // A fee debited and reduced in the year, and a fee with arrears only.
    due(22, 2, "Paza", "Paza", "Taxa paza", std::int64_t{12}, std::string("2010-02-01"), 60, 10, 0);
    due(23, 2, "Iluminat", "Iluminat", "Iluminat 2009", {}, std::string("2009-12-01"), 0, 0, 25);
    // A fine debited in Debit.dbf: it lands in the fines section.
    db().execute(
        "INSERT INTO Debit (IDDEB, IDGOS, GRUPA, NR, DINDATA, SUMAINI, SUMAC) VALUES "
        "(1, 2, 'Amenzi', 7, '2010-03-05', 150, 150)");
    receipt(1, 2, "Impozit pe cladiri", "C", 101, "2010-03-10", 440, 30, 10);
    // A TIP N document with a REDUCERE of 50.
    receipt(2, 2, "Impozit pe cladiri", "N", 5, "2010-03-20", 450, 0, 0, 50);
    receipt(3, 2, "Paza", "O", 77, "2010-04-01", 50);
    receipt(4, 2, "Impozit pe teren extravilan", "V", 9, "2010-04-02", 20);
    receipt(5, 2, "Paza", "C", 103, "2010-04-02", 0);  // a zero TOTAL: no line
    // An empty TIP is printed as a receipt, Chit.
    receipt(6, 2, "Iluminat", "", 102, "2010-04-03", 25);

    // PATRIMONIU is empty because no due of household 2 has a quantity. The last section, PAZA,
    // gets no blank lines, and ILUMINAT's arrears line reads "L.R./L.P." without spaces.
    const auto page = rolPage(db(), householdOf(2));
    EXPECT_EQ(page.PATRIMONIU, "");
    // Chit.101 credits 440 - 30 - 10 = 400, leaving SOLD 1300 - 400 = 900. N.C.5 debits -50 and
    // credits 450, leaving 900 - 50 - 450 = 400. PAZA debits 60, the BS line reduces by 10, and
    // O.P.77 credits 50, leaving 0.
    const std::vector<Expected> expected = {
        {"IMPOZIT PE CLADIRI", 1, "L.R. / L.P.", 300, 0, 300, 40},
        {"IMPOZIT PE CLADIRI", 2, "Debit 2010", 1000, 0, 1300, 0},
        // The increase paid is credited apart; the reduction is a negative debit.
        {"IMPOZIT PE CLADIRI", 3, "Chit.101/10.03.2010", 0, 400, 900, 40},
        {"IMPOZIT PE CLADIRI", 4, "N.C.5/20.03.2010", -50, 450, 400, 0},
        {"IMPOZIT PE CLADIRI", 5, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE CLADIRI", 6, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE CLADIRI", 7, " ", kNone, kNone, kNone, kNone},
        // A section with only a document: two placeholders of zeros.
        {"IMPOZIT PE TEREN EXTRAVILAN", 1, "L.R. / L.P.", 0, 0, 0, 0},
        {"IMPOZIT PE TEREN EXTRAVILAN", 2, "Debit 2010", 0, 0, 0, 0},
        {"IMPOZIT PE TEREN EXTRAVILAN", 3, "Viram.9/02.04.2010", 0, 20, -20, 0},
        {"IMPOZIT PE TEREN EXTRAVILAN", 4, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE TEREN EXTRAVILAN", 5, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE TEREN EXTRAVILAN", 6, " ", kNone, kNone, kNone, kNone},
        // Other sections in alphabetical order; fines have no "Debit" line.
        {"AMENZI", 1, "L.R. / L.P.", 0, 0, 0, 0},
        {"AMENZI", 3, "BD 7/05.03.2010", 150, 0, 150, 0},
        {"AMENZI", 4, " ", kNone, kNone, kNone, kNone},
        {"AMENZI", 5, " ", kNone, kNone, kNone, kNone},
        {"AMENZI", 6, " ", kNone, kNone, kNone, kNone},
        // Arrears then a payment: the placeholder debits nothing and keeps the balance.
        {"ILUMINAT", 1, "L.R./L.P.", 25, 0, 25, 0},
        {"ILUMINAT", 2, "Debit 2010", 0, 0, 25, 0},
        {"ILUMINAT", 3, "Chit.102/03.04.2010", 0, 25, 0, 0},
        {"ILUMINAT", 4, " ", kNone, kNone, kNone, kNone},
        {"PAZA", 1, "L.R. / L.P.", 0, 0, 0, 0},
        {"PAZA", 2, "BD 12/01.02.2010", 60, 0, 60, 0},
        {"PAZA", 3, "BS 12/01.02.2010", -10, 0, 50, 0},
        {"PAZA", 4, "O.P.77/01.04.2010", 0, 50, 0, 0},
    };
    expectLines(page.lines, expected);
}

// The opening MAJORI of 20 shows as 0, and the whole 130 is credited against a balance of 100,
// leaving -30. Cladiri, the one main tax with an opening row, is the only one shown.
TEST_F(RolPageTest, NoIncreaseFlagCreditsTheWholeTotal) {
    withoutIncreases();
    const std::vector<Expected> expected = {
        {"IMPOZIT PE CLADIRI", 1, "L.R. / L.P.", 100, 0, 100, 0},
        {"IMPOZIT PE CLADIRI", 2, "Debit 2010", 0, 0, 100, 0},
        {"IMPOZIT PE CLADIRI", 3, "Chit.201/02.05.2010", 0, 130, -30, 0},
        {"IMPOZIT PE CLADIRI", 4, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE CLADIRI", 5, " ", kNone, kNone, kNone, kNone},
        {"IMPOZIT PE CLADIRI", 6, " ", kNone, kNone, kNone, kNone},
        {"AMENZI", 1, "L.R. / L.P.", 0, 0, 0, 0},
        {"AMENZI", 2, " ", kNone, kNone, kNone, kNone},
        {"AMENZI", 3, " ", kNone, kNone, kNone, kNone},
        {"AMENZI", 4, " ", kNone, kNone, kNone, kNone},
        {"TAXA APA", 1, "L.R. / L.P.", 0, 0, 0, 0},
        {"TAXA APA", 2, "BD /01.01.2010", 5, 0, 5, 0},
    };
    // TAXA APA, the last section, ends on its BD line, whose empty number gives "BD /" followed by
    // the date.
    expectLines(rolPage(db(), householdOf(3)).lines, expected);
}

// documentText maps TIP to a prefix, with an empty TIP reading as Chit.; wrapWords breaks at
// spaces to fit the width, keeping punctuation with its word and returning no lines for blank
// input.
TEST(RolPageTexts, DocumentsDatesAndWrapping) {
    EXPECT_EQ(documentText("C", "12", "01.02.2010"), "Chit.12/01.02.2010");
    EXPECT_EQ(documentText("", "12", "01.02.2010"), "Chit.12/01.02.2010");
    EXPECT_EQ(documentText("N", "3", "01.02.2010"), "N.C.3/01.02.2010");
    EXPECT_EQ(documentText("O", "4", "01.02.2010"), "O.P.4/01.02.2010");
    EXPECT_EQ(documentText("V", "5", "01.02.2010"), "Viram.5/01.02.2010");

    EXPECT_TRUE(wrapWords("", 10).empty());
    EXPECT_TRUE(wrapWords("   ", 10).empty());
    EXPECT_EQ(wrapWords("aa bb cc; dd", 5), (std::vector<std::string>{"aa bb", "cc;", "dd"}));
    // A word longer than the width stands alone.
    EXPECT_EQ(wrapWords("a bbbbbbb c", 5), (std::vector<std::string>{"a", "bbbbbbb", "c"}));
}

// Two households go into one workbook. Each page has locality, ROL, taxpayer, address, an optional
// patrimony row, a two-row column header and the lines, with two empty rows between pages.
TEST_F(RolPageTest, RollRegisterWritesThePagesOneUnderAnother) {
    mainTaxesOnly();
    withoutIncreases();
    const auto file = dir / "rol.xlsx";
    // The export opens the written file once, as the fixture's opener records.
    const auto result =
        docs::exportRollRegister(db(), {"DEAL", 0, 0}, docs::ReportOutput{dir.path(), file, true});
    EXPECT_EQ(result.households, 2u);
    ASSERT_EQ(opener->opened, std::vector<std::filesystem::path>{file});
    const auto book = rarove::test::readWorkbook(file);
    const auto& cells = book["cells"];
    // Missing cells read as JSON null, so empty cells compare equal to nullptr.
    auto value = [&](const std::string& at) -> nlohmann::json {
        return cells.contains(at) ? cells[at]["v"] : nlohmann::json();
    };
    // The first household from row 1.
    EXPECT_EQ(value("A1"), "Localitatea : DEAL");
    EXPECT_EQ(value("J1"), "Nr.ROL");
    EXPECT_EQ(value("J2"), "1");
    EXPECT_EQ(value("B3"), "Contribuabil:");
    EXPECT_EQ(value("D3"), "Pop Ion");
    EXPECT_EQ(value("B4"), "Adresa:");
    EXPECT_EQ(value("D4"), "Str. Mare 1");
    // The patrimony text appears without PATRIMONIU's trailing space.
    EXPECT_EQ(value("A5"), "Cladiri = 80 mp; Teren intravilan = 0.5 ha; Autoturisme = 1 buc;");
    EXPECT_EQ(value("A6"), "TIP");
    EXPECT_EQ(value("D6"), "Documentul pe baza caruia");
    EXPECT_EQ(value("G6"), "DEBIT");
    EXPECT_EQ(value("H6"), "CREDIT");
    EXPECT_EQ(value("I6"), "SOLD");
    EXPECT_EQ(value("J6"), "MAJ.");
    EXPECT_EQ(value("A7"), "IMPOZIT");
    EXPECT_EQ(value("D7"), "se face debitarea sau incasarea");
    EXPECT_EQ(cells["A6"]["border"], "t");
    EXPECT_EQ(cells["J7"]["border"], "b");
    // Lines start on row 8, right under the two header rows 6 and 7.
    EXPECT_EQ(value("A8"), "IMPOZIT PE CLADIRI");
    EXPECT_EQ(value("D8"), "L.R. / L.P.");
    EXPECT_EQ(value("G8"), 100);
    EXPECT_EQ(value("H8"), nullptr);  // 0 leaves the cell empty
    EXPECT_EQ(value("I8"), 100);
    EXPECT_EQ(value("J8"), 20);
    EXPECT_EQ(value("A9"), nullptr);  // the section name only when it changes
    EXPECT_EQ(value("D9"), "Debit 2010");
    EXPECT_EQ(value("G9"), 500);
    EXPECT_EQ(value("I9"), 600);
    // Cladiri's five lines fill rows 8 to 12, so the next section starts on 13; its zero debit
    // leaves G13 empty.
    EXPECT_EQ(value("A13"), "IMPOZIT PE TEREN INTRAVILAN");
    EXPECT_EQ(value("D13"), "L.R. / L.P.");
    EXPECT_EQ(value("G13"), nullptr);
    // Row 28 holds the 21st line, AMENZI, the last line of household 1.
    EXPECT_EQ(value("A28"), "AMENZI");
    // Two rows below the page's last, and one more: the second household from row 31,
    // without a patrimony row.
    EXPECT_EQ(value("A29"), nullptr);
    EXPECT_EQ(value("A30"), nullptr);
    // Rows 29 and 30 stay empty and the second page starts on 31. Lacking a patrimony row, its
    // header starts at 35 and its lines at 37, one row earlier relative to the page than on the
    // first.
    EXPECT_EQ(value("A31"), "Localitatea : DEAL");
    EXPECT_EQ(value("J32"), "3");
    EXPECT_EQ(value("D33"), "Dinu Vasile");
    EXPECT_EQ(value("A35"), "TIP");
    EXPECT_EQ(value("A37"), "IMPOZIT PE CLADIRI");
    EXPECT_EQ(value("G37"), 100);
    // MAJ 0 under the no-increase switch leaves J37 empty.
    EXPECT_EQ(value("J37"), nullptr);
    EXPECT_EQ(value("D38"), "Debit 2010");
    EXPECT_EQ(value("G38"), nullptr);
    EXPECT_EQ(value("I38"), 100);
    EXPECT_EQ(value("D39"), "Chit.201/02.05.2010");
    EXPECT_EQ(value("H39"), 130);
    EXPECT_EQ(value("I39"), -30);
    // Cladiri's six lines are rows 37 to 42, AMENZI's four are rows 43 to 46, and TAXA APA starts
    // on 47.
    EXPECT_EQ(value("A43"), "AMENZI");
    EXPECT_EQ(value("D43"), "L.R. / L.P.");
    EXPECT_EQ(value("A47"), "TAXA APA");
    EXPECT_EQ(value("D48"), "BD /01.01.2010");
    // Nothing is written after the last line of the last page.
    EXPECT_EQ(value("A49"), nullptr);
    // Column A's width is set by the export and compared with a tolerance.
    EXPECT_NEAR(book["widths"]["A"].get<double>(), 12.71, 0.01);
}

}  // namespace
}  // namespace rarove::collect::test
