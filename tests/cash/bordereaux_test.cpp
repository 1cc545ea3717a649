/*
 * Checks how bordereaux are listed, checked, ordered and laid out as sheets. Each test starts the
 * application through runStartup, which must report Ready, and takes over its database. The
 * helpers then insert households into Gospodar, dues into Datorii and debits into Debit, numbering
 * the rows from one shared counter. bordereauList reads the keys and totals back,
 * checkBordereauList may refuse the list, and orderBordereauList sorts it in place. buildBordereau
 * and buildBordereauCentralizer produce sheets, compared as cell texts or saved and read back as
 * workbooks.
 */
#include "cash/bordereaux.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/database.h"
#include "support/sheet_texts.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

using namespace rarove;
using namespace rarove::cash;
using namespace std::chrono;
using Date = std::chrono::year_month_day;
using Rows = std::vector<std::vector<std::string>>;

// The dates of the inserted rows: 01.01 holds the lone debit numbered 0, and 05.05 and 10.05 hold
// all the others. 01.05 and 31.05 bound the centralizer's period.
constexpr Date kJan01{year{2010}, January, day{1}};
constexpr Date kMay01{year{2010}, May, day{1}};
constexpr Date kMay05{year{2010}, May, day{5}};
constexpr Date kMay10{year{2010}, May, day{10}};
constexpr Date kMay31{year{2010}, May, day{31}};

using test::textsOf;

// A negative number gives an empty value, so NR is stored without a number and the key reads back
// with nullopt. 0 and positive numbers are stored as they are.
db::Value nr(int n) {
    return n < 0 ? db::Value{} : db::Value{std::int64_t{n}};
}

// Households 1 and 3 share a name; household 4 was deleted. The dues rows of kind "M" and
// the debits make the bordereaux BD 0/01.01, BD -/05.05, BD 5/05.05, BD 6/10.05, BS 5/05.05
// and BS 6/10.05 (a number of -1 below stands for none).
class BordereauxTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    // Filled in SetUp from the startup result. db() dereferences it, so it is usable only once
    // SetUp has passed its assertion.
    std::unique_ptr<db::Database> database;
    // Shared by dues() and debit(), so within one test no IDDAT or IDDEB value repeats, whichever
    // table a row goes to.
    std::int64_t nextId = 1;

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        // Gives the "Primaria DEAL" first line that every expected sheet below begins with.
        settings.set("PrimariaLab", "DEAL");
    }

    void fullFixture() {
        // All inserts run in one transaction. Traced for BD 5/05.05, total 250: the dues of kind
        // "M" add RESTINI+SUMA2, 30+20 for household 1 and 5 for household 2, while the row of
        // kind "A" is left out. The positive debits add 100+60+25+10. REDUC 15 and the debit of -8
        // go instead to BS 5/05.05, giving 23.
        db().transaction([&] {
            household(1, "5", "POPESCU ION");
            household(2, "7", "ALBU ANA");
            household(3, "9", "POPESCU ION");
            dues(1, 5, "2010-05-05", "Paza", "M", 30, 20, 0);
            dues(1, 5, "2010-05-05", "Iluminat", "M", 0, 0, 15);
            dues(2, -1, "2010-05-05", "Paza", "M", 0, 40, 0);
            dues(2, 5, "2010-05-05", "Paza", "A", 0, 1000, 0);  // the assessment's own
            dues(2, 5, "2010-05-05", "Paza", "M", 5, 0, 0);
            debit(2, 5, "2010-05-05", "Paza", 100);
            debit(3, 5, "2010-05-05", "Amenzi", 60);
            debit(4, 5, "2010-05-05", "Paza", 25);  // household deleted since
            debit(1, 5, "2010-05-05", "Paza", -8);
            debit(1, 5, "2010-05-05", "Amenzi", 10);
            debit(1, 6, "2010-05-10", "Paza", 70);
            // This -70 gives BS 6/10.05 its 70, and in the centralizer it nets BD 6's 70 to 0.
            debit(2, 6, "2010-05-10", "Paza", -70);
            debit(3, 0, "2010-01-01", "Amenzi", 12);
        });
    }

    void household(int id, const char* rol, const char* name) {
        db().execute("INSERT INTO Gospodar (IDGOS, ROL, NUMEP) VALUES (?,?,?)",
                     {std::int64_t{id}, std::string(rol), std::string(name)});
    }
    // restini, suma2 and reduc land in RESTINI, SUMA2 and REDUC. number passes through nr(), so -1
    // leaves NR empty.
    void dues(int id, int number, const char* date, const char* group, const char* tip, int restini,
              int suma2, int reduc) {
        db().execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, NR, DINDATA, GRUPA, TIP, RESTINI, SUMA2, REDUC) "
            "VALUES (?,?,?,?,?,?,?,?,?)",
            {nextId++, std::int64_t{id}, nr(number), std::string(date), std::string(group),
             std::string(tip), std::int64_t{restini}, std::int64_t{suma2}, std::int64_t{reduc}});
    }
    // amount is stored as SUMAINI with its sign; a negative one is listed in a reductions
    // bordereau as its positive value.
    void debit(int id, int number, const char* date, const char* group, int amount) {
        db().execute(
            "INSERT INTO Debit (IDDEB, IDGOS, NR, DINDATA, GRUPA, SUMAINI) VALUES (?,?,?,?,?,?)",
            {nextId++, std::int64_t{id}, nr(number), std::string(date), std::string(group),
             std::int64_t{amount}});
    }

    db::Database& db() { return *database; }
};

// Builds expected lines from (kind, number, date, total) tuples. A number of -1 becomes a key
// without a number, so the expectations read as the class comment writes them.
std::vector<BordereauLine> lines(
    std::initializer_list<std::tuple<BordereauKind, int, Date, std::int64_t>> l) {
    std::vector<BordereauLine> out;
    for (const auto& [kind, number, date, total] : l)
        out.push_back(
            {{kind, number < 0 ? std::nullopt : std::optional<std::int64_t>(number), date}, total});
    return out;
}

constexpr auto BD = BordereauKind::Debits;
constexpr auto BS = BordereauKind::Reductions;

TEST_F(BordereauxTest, TheListJoinsDuesAndDebitsOfOneKindNumberAndDate) {
    fullFixture();
    // In the order read, debits come before reductions, and within the debits BD 0 of 01.01 comes
    // before the three bordereaux that follow it.
    auto list = bordereauList(db());
    // BD 5/05.05: dues 30+20 and 5, debits 100, 60, 25 (deleted household) and 10.
    EXPECT_EQ(list, lines({{BD, 0, kJan01, 12},
                           {BD, -1, kMay05, 40},
                           {BD, 5, kMay05, 250},
                           {BD, 6, kMay10, 70},
                           {BS, 5, kMay05, 23},  // 15 of dues, 8 of a negative debit
                           {BS, 6, kMay10, 70}}));
    EXPECT_NO_THROW(checkBordereauList(list));  // number 0 is listed among others

    // Sorted by total, the list reads 12, 23, 40, 70, 70, 250. BD 6 and BS 6 tie at 70 and stay as
    // in the default list, debits first.
    orderBordereauList(list, BordereauOrder::Tsuma);  // ties keep their order
    EXPECT_EQ(list, lines({{BD, 0, kJan01, 12},
                           {BS, 5, kMay05, 23},
                           {BD, -1, kMay05, 40},
                           {BD, 6, kMay10, 70},
                           {BS, 6, kMay10, 70},
                           {BD, 5, kMay05, 250}}));
    // By number, the key without a number comes first and number 6 last.
    orderBordereauList(list, BordereauOrder::Nr);
    EXPECT_EQ(list.front().key.number, std::nullopt);
    EXPECT_EQ(list.back().key.number, 6);
    // Sorting back by Default must give exactly the list as read, which shows the sorts keep every
    // line and change only the order.
    orderBordereauList(list, BordereauOrder::Default);
    EXPECT_EQ(list, bordereauList(db()));
}

TEST_F(BordereauxTest, ALoneBordereauWithoutARealNumberMeansNoneWasEntered) {
    // Both 0 and -1 (no number) count as no real number; each is tried as the only bordereau.
    for (int number : {0, -1}) {
        // Clears the debits so the list holds only the row inserted next. This test inserts no
        // dues.
        db().execute("DELETE FROM Debit");
        debit(3, number, "2010-01-01", "Amenzi", 12);
        const auto list = bordereauList(db());
        ASSERT_EQ(list.size(), 1u);
        try {
            checkBordereauList(list);
            // Reached only if checkBordereauList returns instead of refusing.
            FAIL() << "number " << number;
        } catch (const app::Refusal& r) {
            EXPECT_STREQ(r.what(), "Nu aveti nici un Borderou introdus!");
            EXPECT_EQ(r.title(), "Alegere Borderou");
        }
    }
    db().execute("DELETE FROM Debit");
    EXPECT_NO_THROW(checkBordereauList(bordereauList(db())));  // an empty list opens
    // A single bordereau with a real number, 4, is accepted.
    debit(3, 4, "2010-01-01", "Amenzi", 12);
    EXPECT_NO_THROW(checkBordereauList(bordereauList(db())));
}

TEST_F(BordereauxTest, DetailedBordereauHasOneRowPerHouseholdWithPositiveAmounts) {
    fullFixture();
    struct Case {
        BordereauKey key;
        Rows expected;
    };
    // Each case pairs a key with the expected cell texts of its sheet, row by row, with trailing
    // empty cells dropped.
    const std::vector<Case> cases = {
        // Groups Amenzi (3) and Paza (4); "S U M A" over column 2/2+3 = 4. Household 4 is
        // gone, so the sheet totals 225 of the listed 250; namesakes stay two rows.
        {{BD, 5, kMay05},
         {{"Primaria DEAL"},
          {},
          {"", "BORDEROU DE DEBITE"},
          {"", "Nr.5 din 05.05.2010"},
          {},
          {"NR", "", "", "S U M A", "TOTAL"},
          {"ROL", "NUMELE SI PRENUMELE", "Amenzi", "Paza"},
          {"7", "ALBU ANA", "", "105", "105"},
          {"5", "POPESCU ION", "10", "50", "60"},
          {"9", "POPESCU ION", "60", "", "60"},
          {"", "TOTAL", "70", "155", "225"}}},
        {{BS, 5, kMay05},
         {{"Primaria DEAL"},
          {},
          {"", "BORDEROU DE SCADERI"},
          {"", "Nr.5 din 05.05.2010"},
          {},
          {"NR", "", "", "S U M A", "TOTAL"},
          {"ROL", "NUMELE SI PRENUMELE", "Iluminat", "Paza"},
          {"5", "POPESCU ION", "15", "8", "23"},
          {"", "TOTAL", "15", "8", "23"}}},
        // Without number: NR IS NULL, and nothing between "Nr." and " din ".
        {{BD, std::nullopt, kMay05},
         {{"Primaria DEAL"},
          {},
          {"", "BORDEROU DE DEBITE"},
          {"", "Nr. din 05.05.2010"},
          {},
          {"NR", "", "S U M A", "TOTAL"},
          {"ROL", "NUMELE SI PRENUMELE", "Paza"},
          {"7", "ALBU ANA", "40", "40"},
          {"", "TOTAL", "40", "40"}}},
    };
    // bordereauName labels a failing case.
    for (const auto& c : cases)
        EXPECT_EQ(textsOf(buildBordereau(db(), settings, c.key)), c.expected)
            << bordereauName(c.key);
}

TEST_F(BordereauxTest, CentralizerAddsDuesAndSignedDebitsPerNumberAndDate) {
    fullFixture();
    // Traced for 5/05.05: Amenzi is 60+10 = 70 and Paza is dues 50+5 plus debits 100+25-8 = 172,
    // for a row total of 242. The grand total is 40+242+0 = 282. The 01.01 debit lies outside the
    // period.
    const Rows expected = {
        {"Primaria DEAL"},
        {},
        {"", "BORDEROU CENTRALIZATOR 01.05.2010 - 31.05.2010"},
        {},
        {},
        {"Nr.", "", "", "S U M A", "TOTAL"},
        {"crt.", "Borderou", "Amenzi", "Paza"},
        {"1", " / 05.05.2010", "", "40", "40"},
        // Paza: dues 50 + 5, debits 100 + 25 - 8; the deleted household counts here.
        {"2", "5 / 05.05.2010", "70", "172", "242"},
        {"3", "6 / 10.05.2010", "", "0"},  // nets to 0: no row total
        {"", "TOTAL", "70", "212", "282"},
    };
    EXPECT_EQ(textsOf(buildBordereauCentralizer(db(), settings, kMay01, kMay31)), expected);

    // Nothing in the period: the frame and a zero total.
    const Rows empty = {{"Primaria DEAL"},
                        {},
                        {"", "BORDEROU CENTRALIZATOR 01.06.2010 - 30.06.2010"},
                        {},
                        {},
                        {"Nr.", "", "TOTAL"},
                        {"crt.", "Borderou"},
                        {"", "TOTAL", "0"}};
    // June holds no rows, so only the frame and a total of 0 are built.
    EXPECT_EQ(textsOf(buildBordereauCentralizer(db(), settings, {year{2010}, June, day{1}},
                                                {year{2010}, June, day{30}})),
              empty);
    try {
        // An end date before the start date is refused with the message below.
        buildBordereauCentralizer(db(), settings, kMay31, kMay01);
        FAIL() << "a period that ends before it starts";
    } catch (const app::Refusal& r) {
        EXPECT_STREQ(r.what(), "Perioada incorecta!");
    }
}

// Row 6 of a sheet of N groups: the frame, "TOTAL" in column N+3 and "S U M A" over the
// middle of the group columns, in column trunc(N/2)+3; the widths and the fonts.
TEST_F(BordereauxTest, TheFrameFitsAnyNumberOfGroups) {
    // A separate folder for the workbooks saved in this test.
    rarove::test::TempDir out;
    household(1, "5", "POPESCU ION");
    const char* groups[] = {"A", "B", "C", "D"};
    for (int n = 1; n <= 4; ++n) {
        // Each pass starts with no debits and adds n groups of 10 for household 1. The one
        // household row (row 8) and the total row (row 9) therefore both total 10*n.
        db().execute("DELETE FROM Debit");
        for (int g = 0; g < n; ++g)
            debit(1, 8, "2010-05-05", groups[g], 10);
        const auto sheet = buildBordereau(db(), settings, {BD, 8, kMay05});
        const auto file = out / ("b" + std::to_string(n) + ".xlsx");
        sheet.save(file);
        const auto book = rarove::test::readWorkbook(file);
        ASSERT_FALSE(book.is_null());
        const auto& c = book["cells"];
        // Maps column 1 to "A", 2 to "B" and so on. One letter is enough, since n+3 is at most 7.
        auto at = [](int column, int row) {
            return std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row);
        };
        // For n = 1..4 this gives columns 3, 4, 4 and 5; for example, n = 4 puts "S U M A" in E6
        // and "TOTAL" in G6.
        const int sum = n / 2 + 3;
        EXPECT_EQ(c[at(sum, 6)]["v"], "S U M A") << n;
        EXPECT_EQ(c[at(sum, 6)]["border"], "t") << n;
        EXPECT_EQ(c[at(n + 3, 6)]["v"], "TOTAL") << n;
        EXPECT_EQ(c[at(n + 3, 6)]["border"], "tlr") << n;
        EXPECT_EQ(c[at(n + 3, 8)]["v"], 10 * n) << n;
        EXPECT_EQ(c[at(n + 3, 9)]["v"], 10 * n) << n;
        EXPECT_EQ(c[at(3, 7)]["v"], "A") << n;
        EXPECT_EQ(c[at(3, 7)]["border"], "tblr") << n;
        // The widths, margins, fonts and borders are checked once, on the widest sheet.
        if (n == 4) {
            EXPECT_EQ(book["margins"], nlohmann::json::parse("[0.6, 0.4, 0.3, 0.4]"));
            const auto& w = book["widths"];
            for (auto [column, width] : std::vector<std::pair<std::string, double>>{
                     {"A", 7}, {"B", 26}, {"C", 9}, {"F", 9}, {"G", 10}})
                EXPECT_NEAR(w[column].get<double>(), width + 0.71, 0.01) << column;
            EXPECT_EQ(c["A1"]["font"], "Arial");
            EXPECT_EQ(c["A1"]["size"], 9.0);  // 12 px
            EXPECT_EQ(c["A1"]["align"], "left");
            EXPECT_EQ(c["B3"]["size"], 12.0);  // 16 px, bold
            EXPECT_EQ(c["B3"]["bold"], true);
            EXPECT_EQ(c["A6"]["v"], "NR");
            EXPECT_EQ(c["A6"]["bold"], true);
            EXPECT_EQ(c["A6"]["border"], "tlr");
            EXPECT_EQ(c["C6"]["border"], "tl");
            EXPECT_EQ(c["F6"]["border"], "tr");
            EXPECT_EQ(c["B7"]["border"], "blr");
            EXPECT_EQ(c["C7"]["bold"], false);
            EXPECT_EQ(c["A8"]["v"], "5");
            EXPECT_EQ(c["A8"]["t"], "s");
            EXPECT_EQ(c["A8"]["align"], "right");
            EXPECT_EQ(c["B8"]["align"], "left");
            EXPECT_EQ(c["C8"]["border"], "b");
            EXPECT_EQ(c["C8"]["t"], "n");
            EXPECT_EQ(c["G8"]["bold"], true);
            EXPECT_EQ(c["B9"]["v"], "TOTAL");
            EXPECT_EQ(c["B9"]["bold"], true);
        }
    }
}

}  // namespace
