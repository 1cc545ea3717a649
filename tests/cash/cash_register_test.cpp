/*
 * Checks CashRegister, which shows one day of the cash register. A day holds per-cashier summary
 * rows built from the Chitante receipts, the manual operations of RegCasa, and the previous
 * balance, received, paid and carried-forward amounts. SetUp inserts receipts of two cashiers on
 * 25.01 and 03.02 and two manual rows, and sets the IDRC counter to 3, so the first added row
 * takes IDRC 3. Each register opens on the shared RegisterChoice and writes the day and operator
 * back into it. Further tests cover a cashier's rights, the order of complaints, modify and remove
 * on a duplicated IDRC, the payments list, printouts from templates and the templates written at
 * startup.
 */
#include "cash/cash_register.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/file_opener.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "cash/spreadsheet_templates.h"
#include "collect/household_account.h"
#include "db/counters.h"
#include "db/database.h"
#include "support/recording_opener.h"
#include "support/temp_dir.h"
#include "support/workbooks.h"

namespace {

namespace fs = std::filesystem;
using namespace rarove;
using namespace rarove::cash;
using namespace std::chrono;

constexpr Date kJan25{year{2010}, January, day{25}};
constexpr Date kFeb03{year{2010}, February, day{3}};
constexpr Date kFeb10{year{2010}, February, day{10}};

// The administrator may pick any operator and reaches the complaints about the row itself.
app::CurrentUser admin() {
    return {"ADMIN", "", app::Role::Admin, ""};
}
// A cashier sees and adds only his own rows and is refused any modify or delete.
app::CurrentUser cashier(const std::string& name = "CASIER1") {
    return {name, "", app::Role::Casier, ""};
}

using rarove::test::RecordingOpener;

// Receipts of two cashiers on 25.01 and 03.02, written as the counter writes them, and the
// manual operations of RegCasa.dbf.
class CashRegisterTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    // The counter file in the data folder; it hands out the IDRC of each added row.
    std::unique_ptr<db::CounterFile> counters;
    // Opened on 25.01 with an empty operator name. Every register this class opens gets it and
    // overwrites it with the last day and operator chosen.
    RegisterChoice choice{kJan25, ""};

    void SetUp() override {
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        int id = 1;
        // Inserts one receipt line with its own IDCHIT.
        auto line = [&](const char* date, const char* who, const char* tip, int total) {
            db().execute(
                "INSERT INTO Chitante (IDCHIT, DATAI, INCANUME, TIP, TOTAL) VALUES (?,?,?,?,?)",
                {std::int64_t{id++}, std::string(date), std::string(who), std::string(tip),
                 std::int64_t{total}});
        };
        // For 25.01 with any operator: received is 300 (CASIER2), and paid is 200 (CASIER1's
        // summary) + 150 (the manual deposit) = 350, so -50 is carried forward. The N and V lines
        // count toward neither.
        db().transaction([&] {
            line("2010-01-25", "CASIER1", "C", 500);
            line("2010-01-25", "CASIER1", "O", -700);  // 0 received, 200 paid
            line("2010-01-25", "CASIER2", "C", 300);
            line("2010-01-25", "CASIER2", "N", 1000);  // notes and transfers never count
            line("2010-01-25", "OPR", "V", 50);
            line("2010-02-03", "CASIER1", "C", 100);
            line("2010-02-03", "CASIER1", "O", -100);  // a zero-sum day
            line("2010-02-03", "CASIER2", "C", 40);
            manual(1, "2010-01-25", "DEPUNERE BANCA", 150, 0, "CASIER1");
            manual(2, "2010-02-03", "INCASARE DIVERSA", 0, 60, "ADMIN");
        });
        // The next added manual row takes IDRC 3 and leaves "4" in the counter.
        counters->set("Server", "IDRC", "3");
    }

    // Inserts a RegCasa row with the IDRC given, without the counter, so tests can make duplicates
    // or rows of other workstations.
    void manual(std::int64_t id, const char* date, const char* doc, int paid, int received,
                const char* who) {
        db().execute(
            "INSERT INTO RegCasa (IDRC, DATAI, DOCJUS, PLATIT, INCASAT, INCANUME) "
            "VALUES (?,?,?,?,?,?)",
            {id, std::string(date), std::string(doc), std::int64_t{paid}, std::int64_t{received},
             std::string(who)});
    }

    db::Database& db() { return *database; }
    CashRegister open(const app::CurrentUser& user) {
        return CashRegister(db(), *counters, user, choice);
    }
    // Ordered by rowid, that is insertion order, so rows[i] below is the i-th row inserted.
    db::ResultSet stored() {
        return db().query(
            "SELECT IDRC, DATAI, DOCJUS, PLATIT, INCASAT, INCANUME FROM RegCasa ORDER BY rowid");
    }
};

// (DOCJUS, PLATIT, INCASAT, INCANUME) of a day's rows.
using Line = std::tuple<std::string, std::int64_t, std::int64_t, std::string>;
// Reduces a day view's rows to the four fields compared.
std::vector<Line> lines(const DayView& v) {
    std::vector<Line> out;
    for (const auto& r : v.rows)
        out.emplace_back(r.DOCJUS, r.PLATIT, r.INCASAT, r.INCANUME);
    return out;
}

TEST_F(CashRegisterTest, DayViewsCarryTheBalanceFromDayToDay) {
    std::vector<int> steps;
    // The callback receives the progress values of opening, in order.
    CashRegister reg(db(), *counters, admin(), choice, [&](int p) { steps.push_back(p); });
    EXPECT_EQ(steps, (std::vector<int>{5, 60, 80, 100}));
    // The first entry stands for any operator. OPR is listed even though its only receipt is a
    // transfer, while ADMIN, who wrote only a manual row, is not.
    EXPECT_EQ(reg.operators(),
              (std::vector<std::string>{" * indiferent *", "CASIER1", "CASIER2", "OPR"}));
    EXPECT_FALSE(reg.operatorLocked());
    struct Case {
        Date day;
        const char* op;
        std::int64_t previous, received, paid, carried;
        std::vector<Line> rows;
    };
    const std::string sum(kDailySummary);
    // Traces for 03.02: any operator starts from -50, receives 60 (manual) + 0 (CASIER1 nets
    // 100-100) + 40, and carries 50. CASIER1 alone starts from -350, the 200 + 150 he paid on
    // 25.01, and CASIER2 starts from his 300.
    const Case cases[] = {
        // The first day: nothing before it. 25.01 comes before 03.02 as dates.
        {kJan25,
         "",
         0,
         300,
         350,
         -50,
         {{sum, 200, 0, "CASIER1"},
          {"DEPUNERE BANCA", 150, 0, "CASIER1"},
          {sum, 0, 300, "CASIER2"}}},
        {kFeb03,
         "",
         -50,
         100,
         0,
         50,
         {{"INCASARE DIVERSA", 0, 60, "ADMIN"}, {sum, 0, 0, "CASIER1"}, {sum, 0, 40, "CASIER2"}}},
        {kFeb10, "", 50, 0, 0, 50, {}},
        // One operator: his balance and his rows only.
        {kFeb03, "CASIER1", -350, 0, 0, -350, {{sum, 0, 0, "CASIER1"}}},
        {kFeb03, "CASIER2", 300, 40, 0, 340, {{sum, 0, 40, "CASIER2"}}},
        {kJan25, "OPR", 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(collect::displayDate(c.day) + " " + c.op);
        reg.setDay(c.day);
        // An empty operator in a case means any operator.
        reg.setOperator(*c.op ? std::string_view(c.op) : kAnyOperator);
        const auto& v = reg.view();
        EXPECT_EQ(v.previousBalance, c.previous);
        EXPECT_EQ(v.received, c.received);
        EXPECT_EQ(v.paid, c.paid);
        EXPECT_EQ(v.carriedForward(), c.carried);
        EXPECT_EQ(lines(v), c.rows);
        // The centralizers read the last choice.
        EXPECT_EQ(choice.day, c.day);
        // For any operator the choice keeps an empty name.
        EXPECT_EQ(choice.operatorName, c.op);
    }
    // The last case left 25.01, before which nothing was recorded.
    EXPECT_EQ(previousBalanceLine(reg.view()), "Sold precedent : 0");
    reg.setOperator(kAnyOperator);
    reg.setDay(kFeb03);
    // 50 is 03.02's -50 + 100 - 0, after a fixed label.
    EXPECT_EQ(carriedForwardLine(reg.view()), "De reportat : 50");
    EXPECT_EQ(receivedLine(reg.view()), "Total incasat : 100");
    EXPECT_EQ(paidLine(reg.view()), "Total platit : 0");
}

// Runs f and expects an app::Refusal with this message pointing at this control. ADD_FAILURE lets
// the test go on when nothing is thrown.
void expectHint(const std::function<void()>& f, std::string_view message,
                std::string_view control) {
    try {
        f();
        ADD_FAILURE() << "no complaint, expected " << message;
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.what(), std::string(message));
        EXPECT_EQ(r.control(), control);
    }
}

TEST_F(CashRegisterTest, ACashierSeesHisOwnAddsAndIsRefusedTheRest) {
    auto reg = open(cashier());
    // A cashier's operator list holds only himself, and the choice is locked.
    EXPECT_EQ(reg.operators(), std::vector<std::string>{"CASIER1"});
    EXPECT_TRUE(reg.operatorLocked());
    EXPECT_EQ(reg.operatorName(), "CASIER1");
    EXPECT_EQ(reg.view().paid, 350);  // his summary and his payment only
    expectHint([&] { reg.setOperator("CASIER2"); }, kNotAllowed, RegisterControl::Operator);
    expectHint([&] { reg.setOperator(kAnyOperator); }, kNotAllowed, RegisterControl::Operator);

    // rows.at(1) is his own manual deposit. Owning it still does not let him modify or delete it.
    const CashRow own = reg.view().rows.at(1);
    EXPECT_EQ(own.DOCJUS, "DEPUNERE BANCA");
    expectHint([&] { reg.checkModify(&own); }, kNotAllowed, RegisterControl::Modify);
    // With no row chosen, the cashier still gets the not-allowed refusal rather than the
    // empty-choice one the administrator gets.
    expectHint([&] { reg.checkModify(nullptr); }, kNotAllowed, RegisterControl::Modify);
    expectHint([&] { reg.modify(own, reg.modifyDefaults(own)); }, kNotAllowed,
               RegisterControl::Modify);
    expectHint([&] { reg.remove(own); }, kNotAllowed, RegisterControl::Delete);

    // The document is trimmed, its inner blanks collapsed to one and upper-cased. IDRC comes from
    // the counter and INCANUME from the user.
    const auto row = reg.add({kJan25, " plata   furnizor ", EntryKind::Plata, 25});
    EXPECT_EQ(row.IDRC, 3);
    EXPECT_EQ(row.DOCJUS, "PLATA FURNIZOR");
    EXPECT_EQ(row.INCANUME, "CASIER1");
    // The earlier 350 plus the new 25.
    EXPECT_EQ(reg.view().paid, 375);
    EXPECT_EQ(reg.view().rows.size(), 3u);
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_EQ(counters->peek("Server", "IDRC"), "4");

    // The suggestions and the list of payments hold his rows only.
    db().execute(
        "INSERT INTO RegCasa (IDRC, DATAI, DOCJUS, PLATIT, INCASAT, INCANUME) "
        "VALUES (9, '2010-01-26', 'ALT DOCUMENT', 5, 0, 'CASIER2')");
    EXPECT_EQ(reg.documentSuggestions(),
              (std::vector<std::string>{"DEPUNERE BANCA", "PLATA FURNIZOR"}));
    // Only his two payments count, 150 + 25 = 175; CASIER2's 5 is left out.
    const auto list = paymentsList(db(), cashier(), kJan25, kFeb10);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.total(), 175);
}

TEST_F(CashRegisterTest, ComplaintsComeInOrderAndARefusalWritesNothing) {
    auto reg = open(admin());
    // rows.at(0) is CASIER1's summary row of 25.01.
    const CashRow summary = reg.view().rows.at(0);
    ASSERT_TRUE(summary.summary());
    // The administrator is told why: no row is chosen, or the row is a summary, which can be
    // neither modified nor deleted.
    expectHint([&] { reg.checkModify(nullptr); }, kNoOperationToModify, RegisterControl::Modify);
    expectHint([&] { reg.checkModify(&summary); }, kOnlyManualModified, RegisterControl::Modify);
    expectHint([&] { reg.checkDelete(nullptr); }, kNoOperationToDelete, RegisterControl::Delete);
    expectHint([&] { reg.checkDelete(&summary); }, kSummaryNotDeleted, RegisterControl::Delete);

    // A snapshot of the table, to show that none of the refused adds and modifies below writes
    // anything.
    const auto before = stored().rows;
    expectHint(
        [&] {
            // A blank document with a zero amount draws the document complaint, so the document is
            // checked before the amount.
            reg.add({kJan25, "   ", EntryKind::Plata, 0});
        },
        kNoDocument, RegisterControl::Document);
    expectHint(
        [&] {
            reg.add({kJan25, "CHITANTA", EntryKind::Plata, 0});
        },
        kNoAmount, RegisterControl::Amount);
    expectHint(
        [&] {
            // A negative amount counts as no amount too.
            reg.add({kJan25, "CHITANTA", EntryKind::Plata, -5});
        },
        kNoAmount, RegisterControl::Amount);
    expectHint(
        [&] {
            // 1000000 is too large. The next case passes the amount check with 1 and fails on its
            // 51-character document.
            reg.add({kJan25, "CHITANTA", EntryKind::Plata, 1000000});
        },
        kAmountTooLarge, RegisterControl::Amount);
    expectHint(
        [&] {
            reg.add({kJan25, std::string(51, 'A'), EntryKind::Plata, 1});
        },
        kDocumentTooLong, RegisterControl::Document);
    const CashRow manual = reg.view().rows.at(1);
    expectHint(
        [&] {
            // modify checks its entry as add does.
            reg.modify(manual, {kJan25, "", EntryKind::Plata, 10});
        },
        kNoDocument, RegisterControl::Document);
    EXPECT_EQ(stored().rows, before);
    EXPECT_EQ(counters->peek("Server", "IDRC"), "3");  // no identifier taken

    // Nobody logged in opens nothing.
    EXPECT_THROW(open({"", "", app::Role::Necunoscut, ""}), app::Refusal);
}

TEST_F(CashRegisterTest, ModifyAndDeleteTouchOnlyTheChosenRow) {
    // An older folder holds two rows with IDRC 1.
    manual(1, "2010-01-25", "DEPUNERE BANCA", 150, 0, "CASIER1");
    auto reg = open(admin());
    // The day now holds CASIER1's summary, the two rows with IDRC 1, and CASIER2's summary.
    auto day = reg.view().rows;
    ASSERT_EQ(day.size(), 4u);
    const CashRow first = day[1], twin = day[2];
    ASSERT_EQ(first.IDRC, 1);
    ASSERT_EQ(twin.IDRC, 1);

    // 150 paid becomes 150 received; the author stays.
    auto entry = reg.modifyDefaults(first);
    // modifyDefaults fills the entry from the row: a payment of 150 on its date.
    EXPECT_EQ(entry.kind, EntryKind::Plata);
    EXPECT_EQ(entry.amount, 150);
    EXPECT_EQ(entry.date, kJan25);
    entry.kind = EntryKind::Incasare;
    // Only the chosen row changes, although its twin shares IDRC 1. By insertion order, stored
    // rows[0] is the chosen row and rows[2] the twin.
    const auto changed = reg.modify(first, entry);
    EXPECT_EQ(changed.PLATIT, 0);
    EXPECT_EQ(changed.INCASAT, 150);
    EXPECT_EQ(changed.INCANUME, "CASIER1");
    auto rows = stored().rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][3], db::Value{std::int64_t{0}});
    EXPECT_EQ(rows[0][4], db::Value{std::int64_t{150}});
    EXPECT_EQ(rows[0][5], db::Value{std::string("CASIER1")});
    EXPECT_EQ(rows[2][3], db::Value{std::int64_t{150}});  // the twin is untouched
    EXPECT_EQ(rows[2][4], db::Value{std::int64_t{0}});
    // Received is 300 + 150 = 450; paid is 200 + the twin's 150 = 350.
    EXPECT_EQ(reg.view().received, 450);
    EXPECT_EQ(reg.view().paid, 350);

    // Moved to another day, the row leaves this day's view.
    entry.date = kFeb10;
    // Passes the row returned by the previous modify, now an income dated 25.01.
    reg.modify(changed, entry);
    // Three rows remain, and rows[1] is the twin, still a payment.
    EXPECT_EQ(reg.view().rows.size(), 3u);
    EXPECT_EQ(reg.modifyDefaults(reg.view().rows[1]).kind, EntryKind::Plata);

    // The question quotes the row's DOCJUS.
    EXPECT_EQ(CashRegister::deleteQuestion(twin), "Stergem operatiunea DEPUNERE BANCA ?");
    // Removes the twin only; the first row, now dated 10.02, stays.
    reg.remove(twin);
    rows = stored().rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], db::Value{std::string("2010-02-10")});  // the first one stays
    // Only the 200 of CASIER1's summary remains paid on 25.01.
    EXPECT_EQ(reg.view().paid, 200);
}

TEST_F(CashRegisterTest, ARowDeletedElsewhereIsSaidSoAndTheRegisterReadAgain) {
    auto reg = open(admin());
    // rows.at(1) is the manual deposit with IDRC 1.
    const CashRow row = reg.view().rows.at(1);
    // Another workstation deletes it, and adds a row of its own.
    db().execute("DELETE FROM RegCasa WHERE IDRC = 1");
    manual(5, "2010-01-25", "ALTA STATIE", 0, 7, "CASIER2");
    EXPECT_EQ(reg.view().rows.size(), 3u);  // the open register does not follow others
    try {
        // The stored row is gone, so the change is refused as an error and nothing is written.
        reg.modify(row, {kJan25, "DEPUNERE BANCA", EntryKind::Incasare, 150});
        FAIL() << "a change never stored was shown";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.kind(), app::RefusalKind::Error);
        EXPECT_EQ(r.title(), kModifyOperationTitle);
        EXPECT_EQ(r.what(), std::string(kDeletedElsewhere));
    }
    // Left are the 03.02 manual row and the other workstation's row.
    EXPECT_EQ(stored().size(), 2u);
    // After the refusal the view has been read again: the deposit is gone and ALTA STATIE shows.
    std::vector<std::string> docs;
    for (const auto& r : reg.view().rows)
        docs.push_back(r.DOCJUS);
    EXPECT_EQ(docs, (std::vector<std::string>{std::string(kDailySummary),
                                              std::string(kDailySummary), "ALTA STATIE"}));
}

TEST_F(CashRegisterTest, PaymentsListTakesManualPaymentsOfThePeriod) {
    // 24.01 lies before the period; the two 03.02 rows fall on its last day, which counts.
    manual(4, "2010-01-24", "INAINTE", 10, 0, "ADMIN");
    manual(3, "2010-02-03", "A DOUA", 20, 0, "CASIER2");
    manual(6, "2010-02-03", "A TREIA", 30, 0, "CASIER2");
    const auto list = paymentsList(db(), admin(), kJan25, kFeb03);
    std::vector<std::pair<std::int64_t, std::string>> got;
    for (const auto& r : list.rows)
        got.emplace_back(r.IDRC, r.DOCJUS);
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::string>>{
                       {1, "DEPUNERE BANCA"}, {3, "A DOUA"}, {6, "A TREIA"}}));
    // 150 + 20 + 30. The 60 received on 03.02 is not a payment.
    EXPECT_EQ(list.total(), 200);
    EXPECT_EQ(list.period(), "25.01.2010 - 03.02.2010");
    // A one-day period without payments gives an empty list rather than a refusal.
    EXPECT_TRUE(paymentsList(db(), admin(), kFeb10, kFeb10).rows.empty());
    expectHint([&] { paymentsList(db(), admin(), kFeb03, kJan25); }, kWrongPeriod,
               RegisterControl::PeriodStart);
}

TEST_F(CashRegisterTest, PrintoutsFillTheTemplatesAndAreOpened) {
    settings.set("PrimariaLab", "DEAL");
    settings.set("ContabilLab", "IONESCU MARIA");
    auto reg = open(admin());
    // 03.02 with any operator: previous balance -50 and three rows, the manual income and two
    // summaries.
    reg.setDay(kFeb03);
    RecordingOpener opener;
    const auto file = reg.print(settings, state.outputFolder, opener);
    // The prefix "Rap" with index 0, in the output folder.
    EXPECT_EQ(file, state.outputFolder / "Rap0.xlsx");
    EXPECT_EQ(opener.opened, std::vector<fs::path>{file});
    const auto book = rarove::test::readWorkbook(file);
    const auto& c = book["cells"];
    EXPECT_EQ(c["A1"]["v"], "Primaria DEAL");
    EXPECT_EQ(c["C4"]["v"], "la data de 03.02.2010");
    // The previous balance lands in C6, and the day's rows start at row 9.
    EXPECT_EQ(c["C6"]["v"], -50);
    EXPECT_EQ(c["B9"]["v"], "INCASARE DIVERSA");
    EXPECT_EQ(c["D9"]["v"], 60);
    EXPECT_EQ(c["C10"]["v"], "CASIER1");
    EXPECT_EQ(c["A11"]["v"], 3);
    // The template's totals in rows 10 and 11 (its C11 reads "=C6+D10-E10") move down two rows for
    // three day rows, to rows 12 and 13.
    EXPECT_EQ(c["D12"]["v"], "=SUM(D8:D11)");
    EXPECT_EQ(c["C13"]["v"], "=C6+D12-E12");
    EXPECT_EQ(c["B16"]["v"], " ");  // " * indiferent *": a blank cashier
    EXPECT_EQ(c["D16"]["v"], "IONESCU MARIA");

    // A period without payments: the heading and no row.
    const auto list = paymentsList(db(), admin(), kFeb10, kFeb10);
    // Built from the ListPlat template in the data folder.
    const auto listed = printPaymentsList(list, state.dataFolder, state.outputFolder, opener);
    // Rap0.xlsx is not held open by a spreadsheet program: its name is taken again.
    EXPECT_EQ(listed, state.outputFolder / "Rap0.xlsx");
    const auto pc = rarove::test::readWorkbook(listed)["cells"];
    EXPECT_EQ(pc["D4"]["v"], "10.02.2010 - 10.02.2010");
    EXPECT_EQ(pc["D8"]["v"], "TOTAL");
    // With no rows, the total sits in row 8 and sums E7:E7 alone, one row above the template's E9
    // sum of E7:E8.
    EXPECT_EQ(pc["E8"]["v"], "=SUM(E7:E7)");

    // Without its template nothing is written and nothing opened.
    fs::remove(state.dataFolder / "RegCasa.xlsx");
    try {
        reg.print(settings, state.outputFolder, opener);
        FAIL() << "printed without a template";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.what(),
                  "Va lipseste fisierul " + (state.dataFolder / "RegCasa.xlsx").string() + " !");
    }
    // Still the two files opened before, so the refused print opened nothing.
    EXPECT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(rarove::test::readWorkbook(listed)["sheet"], "Lista_Plati");  // not taken
    // Nor did the refused print take a new name.
    EXPECT_FALSE(fs::exists(state.outputFolder / "Rap1.xlsx"));
}

TEST_F(CashRegisterTest, StartupWritesMissingTemplatesAndNeverReplacesOne) {
    // runStartup has written both templates.
    EXPECT_TRUE(fs::exists(state.dataFolder / "RegCasa.xlsx"));
    EXPECT_TRUE(fs::exists(state.dataFolder / "ListPlat.xlsx"));
    const auto book = rarove::test::readWorkbook(state.dataFolder / "RegCasa.xlsx");
    EXPECT_EQ(book["sheet"], "RegCasa");
    // Widths as stored, in 1/256 of a character: 1243, 6985, 7460, 3803, 3620.
    const double widths[] = {1243, 6985, 7460, 3803, 3620};
    // Each width read back is the stored width divided by 256, within 1/256.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(book["widths"][std::string(1, char('A' + i))].get<double>(), widths[i] / 256,
                    1.0 / 256);
    EXPECT_EQ(book["cells"]["C11"]["v"], "=C6+D10-E10");
    const auto list = rarove::test::readWorkbook(state.dataFolder / "ListPlat.xlsx");
    EXPECT_EQ(list["sheet"], "Lista_Plati");
    EXPECT_EQ(list["cells"]["C8"]["fmt"], "dd.mm.yyyy");
    EXPECT_EQ(list["cells"]["E9"]["v"], "=SUM(E7:E8)");
    EXPECT_NEAR(list["widths"]["D"].get<double>(), 7277.0 / 256, 1.0 / 256);

    // A restyled template, a lower-case name and an old .xls stay as they are.
    fs::remove(state.dataFolder / "RegCasa.xlsx");
    // A differently cased name counts as RegCasa.xlsx being present.
    std::ofstream(state.dataFolder / "regcasa.XLSX") << "restyled";
    // An .xls does not count as ListPlat.xlsx.
    std::ofstream(state.dataFolder / "ListPlat.xls") << "old";
    fs::remove(state.dataFolder / "ListPlat.xlsx");
    // Returns the paths written; only ListPlat.xlsx is missing by these rules.
    const auto written = writeMissingTemplates(state.dataFolder);
    EXPECT_EQ(written, std::vector<fs::path>{state.dataFolder / "ListPlat.xlsx"});
    EXPECT_FALSE(fs::exists(state.dataFolder / "RegCasa.xlsx"));
    // Reads the first whitespace-delimited word, enough for the one-word contents written above.
    auto text = [](const fs::path& p) {
        std::ifstream in(p);
        std::string s;
        in >> s;
        return s;
    };
    EXPECT_EQ(text(state.dataFolder / "regcasa.XLSX"), "restyled");
    EXPECT_EQ(text(state.dataFolder / "ListPlat.xls"), "old");
}

}  // namespace
