/*
 * Checks the centralizer reports that buildCentralizer makes from the Chitante receipt lines of a
 * period: by group, by code, the receipt list, the cashier totals, the code totals and the
 * compensations. SetUp gives six groups their natural- and legal-person codes in CODCL.dbf and
 * inserts receipt lines, repeating the IDCHIT, series, number and date across the lines of one
 * receipt. Each line splits its amount into arrears, arrears increase, deposit, current, increase
 * and reduction, and its TOTAL is their sum less the reduction. build() fills a CentralizerRequest
 * that defaults to the administrator, any operator, no transfers and March 2010. The sheets are
 * compared as cell texts, and the last test saves one through saveAndOpen and reads the workbook
 * back.
 */
#include "cash/centralizers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/file_opener.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/database.h"
#include "support/recording_opener.h"
#include "support/sheet_texts.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

namespace fs = std::filesystem;
using namespace rarove;
using namespace rarove::cash;
using namespace std::chrono;
using Date = std::chrono::year_month_day;
using Rows = std::vector<std::vector<std::string>>;

// The period every report uses unless a test passes another.
constexpr Date kMar01{year{2010}, March, day{1}};
constexpr Date kMar31{year{2010}, March, day{31}};

app::CurrentUser admin() {
    return {"ADMIN", "", app::Role::Admin, ""};
}
app::CurrentUser cashier(const std::string& name) {
    return {name, "", app::Role::Casier, ""};
}

// The cells of a sheet as texts: numbers as whole numbers, "" for an empty cell; every
// row without its trailing empty cells.
using test::textsOf;

// Reads a 1-based cell. A column past the row's end gives "", since rows lose their trailing empty
// cells, while a row past the end throws from at().
std::string cell(const Rows& rows, int row, int column) {
    const auto& r = rows.at(static_cast<size_t>(row - 1));
    return static_cast<size_t>(column) <= r.size() ? r[static_cast<size_t>(column - 1)] : "";
}

// Receipt lines of March 2010 (and one day on each side), from two cashiers, of every
// kind. The classification codes are chosen so that the order of the code list (taxes in
// the tax kinds' order, then fees by CODCLF, natural- before legal-person code) differs
// from the alphabetical order and from the order of CODCL.dbf.
class CentralizersTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;

    // One Chitante line; the lines of one receipt repeat its id, series, number and date.
    struct L {
        int id;
        const char* seria;
        int nr;
        const char *date, *who, *tip, *rol, *name, *group, *code, *tipf;
        int restanta, majorest, depozit, curent, major, reducere, total;
    };

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        settings.set("PrimariaLab", "DEAL");
        settings.set("ContabilLab", "POPA MARIA");
        // Sets both codes of one group by its GRUPA. Amenzi gets none, so its lines' code ZZZ
        // matches no entry of the code list.
        auto codes = [&](const char* group, const char* f, const char* j) {
            db().execute("UPDATE \"CODCL.dbf\" SET CODCLF = ?, CODCLJ = ? WHERE GRUPA = ?",
                         {std::string(f), std::string(j), std::string(group)});
        };
        codes("Impozit pe cladiri", "CLF", "CLJ");
        codes("Impozit pe teren intravilan", "TIF", "TIJ");
        codes("Impozit pe mijloace de transport", "MTF", "MTJ");
        codes("Impozit pe teren extravilan", "TEF", "TEJ");
        codes("Iluminat", "ILF", "AAJ");
        codes("Paza", "PZF", "PZJ");
        // Receipt 1 (AB 10) totals 147 + 55 + 15 = 217 and receipt 2 (O.P. 3) totals 1200 + 40 =
        // 1240. Receipts 3 and 4 share O.P. 7, receipt 7 (AB 13) sums to 0, and receipt 13 has two
        // tax lines. The CLF line shows the sum: 50 + 5 + 0 + 100 + 2 - 10 = 147.
        const std::vector<L> lines = {
            // id seria nr date who tip rol name group code tipf
            //   restanta majorest depozit curent major reducere total
            {1, "AB", 10, "2010-03-01", "CASIER1", "C", "12", "POP ION", "Impozit pe cladiri",
             "CLF", "F", 50, 5, 0, 100, 2, 10, 147},
            {1, "AB", 10, "2010-03-01", "CASIER1", "C", "12", "POP ION", "Paza", "PZF", "F", 20, 0,
             5, 30, 0, 0, 55},
            {1, "AB", 10, "2010-03-01", "CASIER1", "C", "12", "POP ION", "Paza", "PZF", "F", 0, 0,
             0, 15, 0, 0, 15},
            {2, " - ", 3, "2010-03-01", "CASIER1", "O", "40", "SC ALFA SRL", "Impozit pe cladiri",
             "CLJ", "J", 0, 0, 200, 1000, 0, 0, 1200},
            {2, " - ", 3, "2010-03-01", "CASIER1", "O", "40", "SC ALFA SRL", "Paza", "PZJ", "J", 0,
             0, 0, 40, 0, 0, 40},
            // A debit of 100 paid with its increase of 10.
            {3, " - ", 7, "2010-03-05", "CASIER2", "O", "41", "SC BETA SRL", "Iluminat", "AAJ", "J",
             0, 0, 0, 100, 10, 0, 110},
            {4, " - ", 7, "2010-03-05", "CASIER2", "O", "42", "SC GAMA SRL", "Iluminat", "AAJ", "J",
             0, 0, 0, 30, 0, 0, 30},
            {5, "AB", 11, "2010-03-31", "CASIER2", "C", "13", "ION ANA", "Amenzi", "ZZZ", "F", 0, 0,
             0, 900000, 0, 0, 900000},
            {6, "AB", 12, "2010-03-31", "CASIER1", "C", "14", "VASILE DAN", "Amenzi", "ZZZ", "F", 0,
             0, 0, 200000, 0, 0, 200000},
            {7, "AB", 13, "2010-03-10", "CASIER1", "C", "15", "DUMA ION", "Iluminat", "ILF", "F", 0,
             0, 0, 25, 0, 0, 25},
            {7, "AB", 13, "2010-03-10", "CASIER1", "C", "15", "DUMA ION", "Iluminat", "ILF", "F", 0,
             0, 0, -25, 0, 0, -25},
            {13, "AB", 14, "2010-03-20", "CASIER2", "C", "18", "IONESCU ION",
             "Impozit pe mijloace de transport", "MTF", "F", 0, 0, 0, 70, 0, 0, 70},
            {13, "AB", 14, "2010-03-20", "CASIER2", "C", "18", "IONESCU ION",
             "Impozit pe teren extravilan", "TEF", "F", 0, 0, 0, 20, 0, 0, 20},
            // Outside the period.
            {8, "AB", 9, "2010-02-28", "CASIER1", "C", "12", "POP ION", "Paza", "PZF", "F", 0, 0, 0,
             999, 0, 0, 999},
            {9, "AB", 15, "2010-04-01", "CASIER1", "C", "12", "POP ION", "Paza", "PZF", "F", 0, 0,
             0, 888, 0, 0, 888},
            // A transfer and two accounting notes.
            {10, " - ", 20, "2010-03-15", "CASIER1", "V", "19", "MUNTEANU IOAN",
             "Impozit pe cladiri", "CLF", "F", 0, 0, 0, 300, 0, 0, 300},
            {11, " - ", 21, "2010-03-15", "CASIER2", "N", "16", "RADU MIHAI",
             "Impozit pe teren intravilan", "TIF", "F", 0, 0, 0, 60, 0, 0, 60},
            {12, " - ", 22, "2010-03-15", "CASIER1", "N", "17", "DUMA ION", "Paza", "PZF", "F", 5,
             0, 0, 0, 0, 0, 5},
        };
        // All lines are inserted in one transaction.
        db().transaction([&] {
            for (const auto& l : lines)
                db().execute(
                    "INSERT INTO Chitante (IDCHIT, SERIA, NR, DATAI, INCANUME, TIP, ROL, NUMEP, "
                    "GRUPA, CODCLAS, TIPF, RESTANTA, MAJOREST, DEPOZIT, CURENT, MAJOR, REDUCERE, "
                    "TOTAL) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {std::int64_t{l.id}, std::string(l.seria), std::int64_t{l.nr},
                     std::string(l.date), std::string(l.who), std::string(l.tip),
                     std::string(l.rol), std::string(l.name), std::string(l.group),
                     std::string(l.code), std::string(l.tipf), std::int64_t{l.restanta},
                     std::int64_t{l.majorest}, std::int64_t{l.depozit}, std::int64_t{l.curent},
                     std::int64_t{l.major}, std::int64_t{l.reducere}, std::int64_t{l.total}});
        });
    }

    db::Database& db() { return *database; }
    // Left-out arguments ask for the administrator, " * indiferent *", transfers off and 01.03 to
    // 31.03.
    SpreadsheetWriter build(Centralizer report, const app::CurrentUser& user = admin(),
                            const std::string& op = " * indiferent *", bool transfers = false,
                            Date from = kMar01, Date to = kMar31) {
        CentralizerRequest request;
        request.report = report;
        request.from = from;
        request.to = to;
        request.transfers = transfers;
        request.operatorName = op;
        return buildCentralizer(db(), settings, user, request);
    }
};

// Report 1 over every cashier: the blocks by tax kind index, group, person type and code,
// one row per document (series, number, then document), amounts added into their cells.
TEST_F(CentralizersTest, ByGroupPutsEveryLeuInTheCellOfItsGroupPersonTypeAndCode) {
    // Rows 1-10 are the heading. The data rows follow from row 11, one per document, and the last
    // row holds the totals.
    const auto rows = textsOf(build(Centralizer::ByGroup));
    // Blocks: cladiri F 4-8, cladiri J 9-13, extravilan F 14-18, transport F 19-23, then the
    // fees Amenzi 24, Iluminat F 25, Iluminat J 26, Paza F 27, Paza J 28; TOTAL 29.
    struct Case {
        int row, column;
        std::string value;
    };
    // Each case names one cell, by 1-based row and column, and its text.
    const std::vector<Case> cases = {
        {1, 1, "PRIMARIA DEAL"},
        {2, 1, "Casier"},
        {2, 2, ""},
        {3, 1, "Perioada"},
        {3, 2, "01.03.2010 - 31.03.2010"},
        {5, 4, "CENTRALIZATOR DE INCASARI SI PLATI"},
        {7, 3, "Nr.chit."},
        {8, 1, "ROL"},
        {8, 2, "Titular"},
        {8, 3, "Borderou"},
        {9, 3, "O.P."},
        {7, 6, "Impozit pe cladiri"},
        {8, 6, "persoane fizice"},
        {9, 6, "CLF"},
        {10, 4, "Curent"},
        {10, 5, "Bonif."},
        {10, 6, "Ram."},
        {10, 7, "Major."},
        {10, 8, "Total"},
        {7, 11, "Impozit pe cladiri"},
        {8, 11, "persoane juridice"},
        {9, 11, "CLJ"},
        {7, 16, "Impozit pe teren extravilan"},
        {7, 21, "Impozit pe mijloace de transport"},
        {7, 24, "Amenzi"},
        {9, 24, "ZZZ"},
        {10, 24, "F.Debit"},
        {7, 25, "Iluminat"},
        {9, 25, "ILF"},
        {9, 26, "AAJ"},
        {7, 27, "Paza"},
        {9, 27, "PZF"},
        {9, 28, "PZJ"},
        {7, 29, "TOTAL"},
        {8, 29, "general"},
        // The payment orders first (their series begins with a blank); the two numbered 7
        // stay two rows.
        {11, 1, "40"},
        {11, 2, "SC ALFA SRL"},
        {11, 3, "O.P. - 3 /01.03.2010"},
        {11, 9, "1200"},  // current 1000 + deposit 200
        {11, 10, "0"},
        {11, 13, "1200"},
        {11, 28, "40"},
        {11, 29, "1240"},
        {12, 3, "O.P. - 7 /05.03.2010"},
        {12, 26, "110"},  // the debit with its increase
        {12, 29, "110"},
        {13, 1, "42"},
        {13, 3, "O.P. - 7 /05.03.2010"},
        {13, 26, "30"},
        {14, 3, "AB 10 /01.03.2010"},
        {14, 4, "100"},
        {14, 5, "10"},
        {14, 6, "50"},
        {14, 7, "7"},  // 5 on arrears + 2 on the current year
        {14, 8, "147"},
        {14, 9, ""},
        {14, 27, "70"},  // two fee lines of one group: arrears 20 + current 30 + deposit 5, 15
        {14, 29, "217"},
        {15, 3, "AB 11 /31.03.2010"},  // the last day of the period counts
        {15, 24, "900000"},
        {16, 24, "200000"},
        {17, 25, "0"},  // a document that sums to 0 keeps its row here
        {17, 29, "0"},
        {18, 3, "AB 14 /20.03.2010"},
        {18, 14, "20"},
        {18, 19, "70"},
        {18, 29, "90"},
        {19, 2, "Totaluri :"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cell(rows, c.row, c.column), c.value) << "row " << c.row << " col " << c.column;
    // Ten heading rows, eight documents (O.P. 3, the two O.P. 7 and AB 10 to AB 14) and the totals
    // row. Lines outside the period, the transfer and the notes add no rows.
    EXPECT_EQ(rows.size(), 19u);
    const std::vector<std::string> totals = {
        "",  "Totaluri :", "",     "100",     "10", "50",  "7",  "147", "1200",   "0",
        "0", "0",          "1200", "20",      "0",  "0",   "0",  "20",  "70",     "0",
        "0", "0",          "70",   "1100000", "0",  "140", "70", "40",  "1101687"};
    // The tax blocks total Curent 100, Bonif. 10, Ram. 50, Major. 7 and Total 147 for CLF, and
    // 1200 for CLJ. The fee columns hold 1100000 (ZZZ), 0 (ILF), 140 (AAJ), 70 (PZF) and 40 (PZJ).
    // The general total is 217 + 1240 + 140 + 1100000 + 0 + 90 = 1101687.
    EXPECT_EQ(rows[18], totals);
}

TEST_F(CentralizersTest, ACashierGetsHisOwnLinesAndTheAdministratorTheOperatorChosen) {
    struct Case {
        app::CurrentUser user;
        std::string op;
        std::string shownCashier;
        std::vector<std::string> documents;  // column 3 of the rows
        std::string total;
    };
    // CASIER1's own receipts total 1240 + 217 + 200000 + 0 = 201457; CASIER2's total 110 + 30 +
    // 900000 + 90 = 900230. A cashier asking for any operator gets only his own lines, and his own
    // name in row 2.
    const std::vector<Case> cases = {
        {cashier("CASIER1"),
         " * indiferent *",
         "CASIER1",
         {"O.P. - 3 /01.03.2010", "AB 10 /01.03.2010", "AB 12 /31.03.2010", "AB 13 /10.03.2010"},
         "201457"},
        {cashier("CASIER1"),
         "CASIER1",
         "CASIER1",
         {"O.P. - 3 /01.03.2010", "AB 10 /01.03.2010", "AB 12 /31.03.2010", "AB 13 /10.03.2010"},
         "201457"},
        {admin(),
         "CASIER2",
         "CASIER2",
         {"O.P. - 7 /05.03.2010", "O.P. - 7 /05.03.2010", "AB 11 /31.03.2010", "AB 14 /20.03.2010"},
         "900230"},
    };
    for (const auto& c : cases) {
        const auto rows = textsOf(build(Centralizer::ByGroup, c.user, c.op));
        EXPECT_EQ(cell(rows, 2, 2), c.shownCashier);
        std::vector<std::string> documents;
        // Runs from row 11 up to the row before the totals; r is 0-based, hence r + 1.
        for (size_t r = 10; r + 1 < rows.size(); ++r)
            documents.push_back(cell(rows, static_cast<int>(r) + 1, 3));
        EXPECT_EQ(documents, c.documents) << c.user.name << " / " << c.op;
        EXPECT_EQ(rows.back().back(), c.total) << c.user.name << " / " << c.op;
    }
    try {
        // A cashier naming another operator is refused.
        build(Centralizer::ByGroup, cashier("CASIER1"), "CASIER2");
        FAIL() << "a cashier named another operator";
    } catch (const app::Refusal& r) {
        EXPECT_STREQ(r.what(), "Nu aveti ce cauta aici!");
    }
    // A user with an unknown role is refused too.
    EXPECT_THROW(build(Centralizer::ByGroup, {"", "", app::Role::Necunoscut, ""}), app::Refusal);
    try {
        // A reversed period is refused whichever report is asked for.
        build(Centralizer::ReceiptList, admin(), "", false, kMar31, kMar01);
        FAIL() << "a period that ends before it starts";
    } catch (const app::Refusal& r) {
        EXPECT_STREQ(r.what(), "Perioada incorecta!");
    }
}

// Report 2: an unknown code first, then the taxes in the tax kinds' order (not CODCL.dbf
// order, not alphabetical), then the fees by CODCLF with each natural- before its
// legal-person code; transfers only when ticked.
TEST_F(CentralizersTest, ByCodeFollowsTheCodeListAndTakesTransfersOnlyWhenTicked) {
    const auto rows = textsOf(build(Centralizer::ByCode));
    // ZZZ 4; CLF 5-9; CLJ 10-14; TEF 15-19; MTF 20-24; ILF 25; AAJ 26; PZF 27; PZJ 28; 29.
    std::vector<std::string> row7(29);
    for (auto [column, text] : std::vector<std::pair<int, std::string>>{{1, "R.O.L."},
                                                                        {2, "Titular"},
                                                                        {3, "Nr.chit."},
                                                                        {4, "ZZZ"},
                                                                        {7, "CLF"},
                                                                        {12, "CLJ"},
                                                                        {17, "TEF"},
                                                                        {22, "MTF"},
                                                                        {25, "ILF"},
                                                                        {26, "AAJ"},
                                                                        {27, "PZF"},
                                                                        {28, "PZJ"},
                                                                        {29, "TOTAL"}})
        row7[static_cast<size_t>(column - 1)] = text;
    EXPECT_EQ(rows[6], row7);
    EXPECT_EQ(cell(rows, 5, 4), "CENTRALIZATOR DE INCASARI SI PLATI PE NUMAR DE CONT");
    EXPECT_EQ(cell(rows, 8, 3), "Borderou, O.P");
    EXPECT_EQ(cell(rows, 8, 4), "F.Debit");
    EXPECT_EQ(cell(rows, 8, 9), "Total.");
    EXPECT_EQ(cell(rows, 8, 29), "general");
    EXPECT_EQ(cell(rows, 9, 3), "O.P. - 3 /01.03.2010");  // data from row 9
    EXPECT_EQ(cell(rows, 12, 5), "100");                  // AB 10: CLF current
    EXPECT_EQ(cell(rows, 12, 27), "70");
    // Eight heading rows, the same eight documents from row 9, and the totals in row 17.
    EXPECT_EQ(rows.size(), 17u);
    EXPECT_EQ(cell(rows, 17, 2), "Totaluri :");
    EXPECT_EQ(cell(rows, 17, 4), "1100000");
    EXPECT_EQ(cell(rows, 17, 26), "140");
    EXPECT_EQ(cell(rows, 17, 29), "1101687");

    // With transfers ticked, the V receipt of 15.03 (O.P. 20, CLF current 300) joins; the N notes
    // stay out.
    const auto ticked = textsOf(build(Centralizer::ByCode, admin(), "", true));
    // It comes after the two O.P. 7 rows, at row 12, which pushes the totals to row 18.
    EXPECT_EQ(cell(ticked, 12, 3), "O.P. - 20 /15.03.2010");
    EXPECT_EQ(cell(ticked, 12, 5), "300");
    // CLF current is 100 + 300 = 400, and the grand total is 1101687 + 300.
    EXPECT_EQ(cell(ticked, 18, 5), "400");
    EXPECT_EQ(cell(ticked, 18, 29), "1101987");
    // The ticked box means nothing to report 1.
    EXPECT_EQ(textsOf(build(Centralizer::ByGroup, admin(), "", true)).back().back(), "1101687");
}

TEST_F(CentralizersTest, ReceiptListHasOneRowPerReceiptNumberLeavingOutZeroSums) {
    const auto rows = textsOf(build(Centralizer::ReceiptList));
    // Receipts 3 and 4 share series " - " and number 7 and make one row of 110 + 30 = 140. AB 13,
    // which sums to 0, has no row. The series prints without its surrounding blanks.
    const Rows expected = {
        {"PRIMARIA DEAL"},
        {"Casier"},
        {"Perioada", "01.03.2010 - 31.03.2010"},
        {},
        {"", "", "LISTA CHITANTELOR ELIBERATE"},
        {},
        {"Nr.Crt.", "Seria", "Numar", "Data", "Incasator", "Total"},
        {"1", "-", "3", "01.03.2010", "CASIER1", "1240"},
        {"2", "-", "7", "05.03.2010", "CASIER2", "140"},
        {"3", "AB", "10", "01.03.2010", "CASIER1", "217"},
        {"4", "AB", "11", "31.03.2010", "CASIER2", "900000"},
        {"5", "AB", "12", "31.03.2010", "CASIER1", "200000"},
        {"6", "AB", "14", "20.03.2010", "CASIER2", "90"},
        {},
        {"", "", "", "", "TOTAL", "1101687"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(CentralizersTest, CashierTotalsBreakOnGroupPersonTypeAndCode) {
    const auto rows = textsOf(build(Centralizer::CashierTotals, cashier("CASIER1")));
    // Blocks follow the group name; within Iluminat the natural-person code ILF comes before AAJ.
    // Each block lists its cashiers, then a TOTAL row, and the zero-sum receipt still gives
    // Iluminat ILF a row of 0.
    const Rows expected = {
        {"PRIMARIA DEAL"},
        {},
        {"", "BORDEROU CENTRALIZATOR"},
        {"", "perioada 01.03.2010 - 31.03.2010"},
        {},
        {"Denumire creanta", "Cod clasificare", "Tip persoana", "Incasator", "Suma"},
        {"Amenzi", "ZZZ", "Fizica", "CASIER1", "200000"},
        {"", "", "", "CASIER2", "900000"},
        {"", "", "", "TOTAL", "1100000"},
        {"Iluminat", "ILF", "Fizica", "CASIER1", "0"},
        {"", "", "", "TOTAL", "0"},
        {"Iluminat", "AAJ", "Juridica", "CASIER2", "140"},
        {"", "", "", "TOTAL", "140"},
        {"Impozit pe cladiri", "CLF", "Fizica", "CASIER1", "147"},
        {"", "", "", "TOTAL", "147"},
        {"Impozit pe cladiri", "CLJ", "Juridica", "CASIER1", "1200"},
        {"", "", "", "TOTAL", "1200"},
        {"Impozit pe mijloace de transport", "MTF", "Fizica", "CASIER2", "70"},
        {"", "", "", "TOTAL", "70"},
        {"Impozit pe teren extravilan", "TEF", "Fizica", "CASIER2", "20"},
        {"", "", "", "TOTAL", "20"},
        {"Paza", "PZF", "Fizica", "CASIER1", "70"},
        {"", "", "", "TOTAL", "70"},
        {"Paza", "PZJ", "Juridica", "CASIER1", "40"},
        {"", "", "", "TOTAL", "40"},
        {},
        {"", "", "", "TOTAL GENERAL", "1101687"},
        {"", "Contabil,"},
        {"", "POPA MARIA"},
    };
    EXPECT_EQ(rows, expected);  // every cashier, whoever asks
}

TEST_F(CentralizersTest, CodeTotalsLeaveZerosEmptyAndAgreeWithTheCashierTotals) {
    const Rows head = {
        {"PRIMARIA DEAL"},
        {},
        {"", "CENTRALIZATOR TOTAL CONTURI"},
        {"", "perioada 01.03.2010 - 31.03.2010"},
        {},
        {"", "Cod clasificare", "Curent", "Bonificatie", "Restanta", "Majorari", "TOTAL"},
    };
    Rows expected = head;
    // Codes come in alphabetical order. Deposits count as current: PZF Curent is 30 + 5 + 15 = 50,
    // and CLJ is 1000 + 200 = 1200. CLF Majorari is 5 + 2 = 7. ILF, all zeros, keeps only its
    // code.
    for (const auto& more : Rows{
             {"", "AAJ", "130", "", "", "10", "140"},
             {"", "CLF", "100", "10", "50", "7", "147"},
             {"", "CLJ", "1200", "", "", "", "1200"},
             {"", "ILF"},
             {"", "MTF", "70", "", "", "", "70"},
             {"", "PZF", "50", "", "20", "", "70"},
             {"", "PZJ", "40", "", "", "", "40"},
             {"", "TEF", "20", "", "", "", "20"},
             {"", "ZZZ", "1100000", "", "", "", "1100000"},
             {"", "TOTAL", "1101610", "10", "70", "17", "1101687"},
             {},
             {"", "Contabil,"},
             {"", "POPA MARIA"},
         })
        expected.push_back(more);
    // TOTAL row: 1101610 - 10 + 70 + 17 = 1101687.
    EXPECT_EQ(textsOf(build(Centralizer::CodeTotals)), expected);

    const auto ticked = textsOf(build(Centralizer::CodeTotals, admin(), "", true));
    // ticked[7] is the CLF row, where the transfer's 300 is added to Curent and TOTAL.
    EXPECT_EQ(ticked[7], (std::vector<std::string>{"", "CLF", "400", "10", "50", "7", "447"}));
    // ticked[15] is the TOTAL row.
    EXPECT_EQ(ticked[15].back(), "1101987");
}

TEST_F(CentralizersTest, CompensationsTakeTheAccountingNotesOnly) {
    // Only the N receipts 11 and 12 appear.
    const auto rows = textsOf(build(Centralizer::Compensations));
    EXPECT_EQ(cell(rows, 5, 4), "CENTRALIZATOR COMPENSARI");
    EXPECT_EQ(cell(rows, 7, 3), "Nr.O.P.");
    EXPECT_EQ(cell(rows, 9, 3), " ");
    // Intravilan F 4-8, Paza F 9; no "TOTAL general" column.
    EXPECT_EQ(rows[10], (std::vector<std::string>{"16", "RADU MIHAI", "O.P. - 21 /15.03.2010", "60",
                                                  "0", "0", "0", "60"}));
    EXPECT_EQ(rows[11], (std::vector<std::string>{"17", "DUMA ION", "O.P. - 22 /15.03.2010", "", "",
                                                  "", "", "", "5"}));
    EXPECT_EQ(rows[12],
              (std::vector<std::string>{"", "Totaluri :", "", "60", "0", "0", "0", "60", "5"}));
    EXPECT_EQ(rows.size(), 13u);

    // For CASIER1 only his note of 5 remains, so no tax block is built and Paza moves to column 4.
    const auto own = textsOf(build(Centralizer::Compensations, cashier("CASIER1")));
    EXPECT_EQ(own[10][1], "DUMA ION");
    EXPECT_EQ(own[11], (std::vector<std::string>{"", "Totaluri :", "", "5"}));
}

// The workbook as the spreadsheet program reads it: fonts, alignment, borders, widths,
// margins, and numbers as number cells.
TEST_F(CentralizersTest, TheSavedWorkbookCarriesTheLookOfTheSheet) {
    // ScopedFileOpener makes saveAndOpen open through the recording opener for this scope.
    auto opener = std::make_shared<rarove::test::RecordingOpener>();
    app::ScopedFileOpener scoped(opener);
    // The name is the prefix "Bord" with index 0, in a folder under the test's own.
    const auto file = saveAndOpen(build(Centralizer::ByGroup), dir / "out", "Bord");
    EXPECT_EQ(file.filename(), "Bord0.xlsx");
    EXPECT_EQ(opener->opened, std::vector<fs::path>{file});

    const auto book = rarove::test::readWorkbook(file);
    ASSERT_FALSE(book.is_null());
    EXPECT_EQ(book["margins"], nlohmann::json::parse("[0.6, 0.4, 0.3, 0.4]"));
    const auto& w = book["widths"];
    // Each width as read back is the width set plus 0.71, within 0.01.
    for (auto [column, width] : std::vector<std::pair<std::string, double>>{
             {"A", 8}, {"B", 20}, {"C", 28}, {"D", 6}, {"H", 6}, {"X", 8}, {"AB", 8}, {"AC", 7}})
        EXPECT_NEAR(w[column].get<double>(), width + 0.71, 0.01) << column;
    const auto& c = book["cells"];
    EXPECT_EQ(c["A1"]["font"], "Arial");
    // Point sizes are pixels times 0.75: 13 px gives 9.75 and 16 px gives 12.
    EXPECT_EQ(c["A1"]["size"], 9.75);  // 13 px
    EXPECT_EQ(c["D5"]["font"], "Arial Black");
    EXPECT_EQ(c["D5"]["size"], 12.0);  // 16 px
    EXPECT_EQ(c["D5"]["bold"], true);
    EXPECT_EQ(c["B3"]["font"], "Arial Black");
    EXPECT_EQ(c["F9"]["bold"], true);  // the code
    EXPECT_EQ(c["F9"]["font"], "Arial");
    EXPECT_EQ(c["F7"]["bold"], false);
    // Boxed cells are sampled across heading rows 7-10 and out to column AC.
    for (const char* boxed : {"A7", "B8", "E9", "AC10", "N7"})
        EXPECT_EQ(c[boxed]["border"], "tblr") << boxed;
    EXPECT_EQ(c["A11"]["v"], "40");  // ROL is text
    EXPECT_EQ(c["A11"]["t"], "s");
    EXPECT_EQ(c["A11"]["align"], "right");
    // The holder's name in a data row is bold.
    EXPECT_EQ(c["B11"]["bold"], true);
    EXPECT_EQ(c["AC11"]["v"], 1240);
    EXPECT_EQ(c["AC11"]["t"], "n");
    EXPECT_EQ(c["AC19"]["v"], 1101687);     // above what a DECIMAL(6,0) holds
    EXPECT_EQ(c["E12"]["border"], "tblr");  // an empty bordered cell of a row
    EXPECT_TRUE(c["E12"]["v"].is_null());
}

}  // namespace
