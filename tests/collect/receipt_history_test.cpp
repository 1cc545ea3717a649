/*
 * Exercises the receipt history against a real database in a temporary folder: posting documents,
 * listing them per household or among documents without a debit, reading and modifying a
 * document's header, and cancelling documents. Each test posts through the fixture's post,
 * snapshots every receipt table with everything(), calls the history functions, and compares
 * snapshots to prove exactly which rows changed. Cancelling moves a document's Chitante.dbf rows
 * into ChitAnul.dbf. For a household document, it also brings the balance tables back to their
 * state before that posting. The cancelled list and its summary are then read back from what was
 * cancelled.
 */
#include "collect/receipt_history.h"

#include <gtest/gtest.h>

#include <map>

#include "collect/receipt_fixture.h"
#include "db/counters.h"
#include "db/file_io.h"
#include "app/refusal.h"
#include "support/temp_dir.h"

namespace rarove::collect::test {
namespace {

namespace fs = std::filesystem;
using app::Role;

// Each test gets a fresh temporary folder, the receipt tables and two households, so no state is
// shared between tests.
class ReceiptHistoryTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::unique_ptr<db::Database> database;

    // The data folder must exist before Database is built on it; the work folder is only passed
    // along here.
    void SetUp() override {
        fs::create_directories(dir / "data");
        database = std::make_unique<db::Database>(dir / "data", dir / "work");
        createReceiptTables(db());
        // Households 1 and 2 carry the village and rol that posting() copies into each document,
        // keyed by the same number.
        writeHousehold(db(), 1, "DEALU", "12", "POPESCU ION");
        writeHousehold(db(), 2, "VALEA", "7", "IONESCU ANA");
    }

    db::Database& db() { return *database; }

    // Snapshot of every receipt table keyed by table name; comparing two snapshots with == checks
    // every row of every table at once.
    std::map<std::string, std::vector<std::vector<db::Value>>> everything() {
        std::map<std::string, std::vector<std::vector<db::Value>>> all;
        for (const auto& t : receiptTables())
            all[t] = tableRows(db(), t);
        return all;
    }

    // Builds a household document; fields not set here keep Posting's defaults. NR is 50 + idchit,
    // so document 30 gets nr.80, which the expected questions, headers and labels rely on.
    Posting posting(std::int64_t idgos, std::int64_t idanul, std::int64_t idchit) {
        Posting p;
        p.idgos = idgos;
        p.idanul = idanul;
        p.idchit = idchit;
        p.number = 50 + idchit;
        // Village and rol follow the household key so the document matches what SetUp wrote for
        // household 1 or 2.
        p.village = idgos == 1 ? "DEALU" : "VALEA";
        p.rol = idgos == 1 ? "12" : "7";
        return p;
    }

    // Builds a document of no household: idgos -1 and kNoUndo as idanul. It has one line whose
    // current and total are 10 * idchit, e.g. 400 for document 40, and NR equal to idchit; the
    // cancelled sums and totals below are traced from these numbers.
    Posting withoutDebit(std::int64_t idchit, std::string tip, std::string date) {
        Posting p;
        p.idgos = -1;
        p.idanul = kNoUndo;
        p.idchit = idchit;
        p.tip = std::move(tip);
        p.date = std::move(date);
        p.number = idchit;
        p.holder = "STRAIN " + std::to_string(idchit);
        p.lines = {{"Taxa pe pasune", 0, 0, 0, 10 * idchit, 0, 0, 10 * idchit}};
        return p;
    }

    // Row count of one table; the name is quoted because table names carry the .dbf extension.
    std::int64_t count(const std::string& table) {
        return std::get<std::int64_t>(
            db().query("SELECT COUNT(*) FROM \"" + table + "\"").rows.at(0).at(0));
    }
};

// Runs fn and returns the refusal it throws (fails the test when it throws none).
template <typename Fn>
app::Refusal refusalOf(Fn&& fn) {
    try {
        fn();
    } catch (const app::Refusal& r) {
        return r;
    }
    // Reached only when fn returned normally; the empty hint keeps the return type, and any text
    // check on it then fails as well.
    ADD_FAILURE() << "no refusal";
    return app::Refusal::hint("", "");
}

// Posting and then cancelling the only document of household 1 must restore its balances while
// household 2's later posting stays intact.
TEST_F(ReceiptHistoryTest, CancellingTheOnlyDocumentRestoresEveryRowAndMovesEveryField) {
    const auto before = everything();
    // Document 30 with idanul 7; its NR is 80 (50 + 30), which the question text below shows.
    post(db(), posting(1, 7, 30));
    // Another household posts later; its rows and snapshots must survive the cancellation.
    post(db(), posting(2, 8, 31), 9);
    // Captured now so that, after cancelling, only the snapshot rows of household 2's posting are
    // kept, those whose first column is its idanul 8.
    const auto otherAfterPosting = tableRows(db(), "UndelSold.dbf");
    // A reassessment after the posting is undone too: the rows come back as before it.
    db().execute("UPDATE \"SoldCalc.dbf\" SET SUMA=SUMA+500 WHERE IDGOS=1");
    const auto posted = allRows(db(), "Chitante.dbf");

    const auto scope = HistoryScope::ofHousehold(1);
    // The question is built from the document's label: series AB, nr.80 and the posting date.
    EXPECT_EQ(cancelQuestion(db(), Role::Admin, scope, 30),
              "Stergem chitanta CHIT. seria AB nr.80 / 15.03.2010 ?");
    const auto result = cancelDocument(db(), Role::Admin, scope, 30);
    EXPECT_EQ(result.rowsMoved, 2);
    EXPECT_TRUE(result.restored);
    EXPECT_EQ(result.restoredRows, 5);

    // Household 1 exactly as before its posting; household 2 as after its own.
    for (const char* table : {"SoldCalc.dbf", "Datorii.dbf", "Debit.dbf"}) {
        // Rows are compared by position, so this relies on the restore keeping table order; column
        // 1 is compared with household 1's key.
        const auto now = tableRows(db(), table);
        const auto& was = before.at(table);
        ASSERT_EQ(now.size(), was.size()) << table;
        for (size_t i = 0; i < now.size(); ++i) {
            const bool household1 = now[i][1] == db::Value(std::int64_t{1});
            if (household1)
                EXPECT_EQ(now[i], was[i]) << table << " row " << i;
            else
                EXPECT_NE(now[i], was[i]) << table << " row " << i;
        }
    }
    // These counts are what remains in the undo tables after household 1's document is gone.
    EXPECT_EQ(count("UndelDat.dbf"), 2);
    EXPECT_EQ(count("UndelDebit.dbf"), 1);
    EXPECT_EQ(count("Chitante.dbf"), 2);  // household 2's document only

    // Household 2's snapshots are still there, as its posting wrote them.
    std::vector<std::vector<db::Value>> otherSnapshots;
    // Only rows whose first column is idanul 8 belong to household 2's posting.
    for (const auto& row : otherAfterPosting)
        if (row[0] == db::Value(std::int64_t{8})) otherSnapshots.push_back(row);
    EXPECT_EQ(tableRows(db(), "UndelSold.dbf"), otherSnapshots);

    // Every field of the cancelled rows, the item name included, landed in ChitAnul.dbf.
    const auto moved = allRows(db(), "ChitAnul.dbf");
    // One moved row for each Chitante.dbf row of document 30.
    ASSERT_EQ(moved.size(), 2u);
    for (size_t m = 0; m < moved.size(); ++m) {
        // Each posted item is named "Item " followed by its group, so this shows DENUM was carried
        // over with its row.
        EXPECT_EQ(db::toText(moved.at(m, "DENUM")), "Item " + db::toText(moved.at(m, "GRUPA")));
        // Each moved row is matched to its posted row by IDCHIT and GRUPA. It must match exactly
        // one and agree in every ChitAnul.dbf column.
        size_t matches = 0;
        for (size_t r = 0; r < posted.size(); ++r) {
            if (posted.at(r, "IDCHIT") != moved.at(m, "IDCHIT") ||
                posted.at(r, "GRUPA") != moved.at(m, "GRUPA"))
                continue;
            ++matches;
            for (const auto& column : moved.columns)
                EXPECT_EQ(moved.at(m, column), posted.at(r, column)) << column;
        }
        EXPECT_EQ(matches, 1u);
    }
    // With 25 columns, the loop above covers ChitAnul.dbf's whole layout, not a subset.
    EXPECT_EQ(moved.columns.size(), 25u);
    // The household register is left exactly as it was before any posting.
    EXPECT_EQ(tableRows(db(), "Gospodar.dbf"), before.at("Gospodar.dbf"));
}

// With two documents of household 1, only the one with the highest IDCHIT may be cancelled, and
// each cancellation rolls the balances back one posting.
TEST_F(ReceiptHistoryTest, OnlyTheLastDocumentOfTheHouseholdCancelsThenTheOneBefore) {
    const auto before = everything();
    post(db(), posting(1, 7, 30), 5);
    const auto afterFirst = everything();
    // Document 32 with idanul 9 is now the last by IDCHIT.
    post(db(), posting(1, 9, 32), 11);
    // A later date on the older document does not make it the last: IDCHIT decides.
    modifyDocument(db(), Role::Admin, 30, {"2010-12-01", "AB", 80});
    const auto afterSecond = everything();

    const auto scope = HistoryScope::ofHousehold(1);
    // The question is asked first; the rule is checked on confirmation.
    EXPECT_NO_THROW(cancelQuestion(db(), Role::Admin, scope, 30));
    // The refusal is an Error titled Anulare, and the snapshot comparison shows it changed
    // nothing.
    const auto older = refusalOf([&] { cancelDocument(db(), Role::Admin, scope, 30); });
    EXPECT_EQ(older.kind(), app::RefusalKind::Error);
    EXPECT_EQ(older.title(), "Anulare");
    EXPECT_STREQ(older.what(), "Nu puteti anula decat ultima chitanta!");
    EXPECT_EQ(everything(), afterSecond);

    // Cancelling 32 returns balances and balance snapshots to their state after the first posting.
    cancelDocument(db(), Role::Admin, scope, 32);
    auto now = everything();
    for (const char* t : {"SoldCalc.dbf", "Datorii.dbf", "Debit.dbf", "UndelSold.dbf"})
        EXPECT_EQ(now.at(t), afterFirst.at(t)) << t;
    // Now 30 is the last, so it cancels and every balance and undo table is back to before any
    // posting.
    cancelDocument(db(), Role::Admin, scope, 30);
    now = everything();
    for (const char* t : {"SoldCalc.dbf", "Datorii.dbf", "Debit.dbf", "Chitante.dbf",
                          "UndelSold.dbf", "UndelDat.dbf", "UndelDebit.dbf"})
        EXPECT_EQ(now.at(t), before.at(t)) << t;
    // Each document's two rows went to ChitAnul.dbf: 2 + 2 = 4.
    EXPECT_EQ(count("ChitAnul.dbf"), 4);
}

// Documents without a debit form their own list, cancel in any order and leave every balance and
// undo table unchanged.
TEST_F(ReceiptHistoryTest, DocumentsWithoutDebitCancelInAnyOrderAndTouchNoBalance) {
    post(db(), posting(1, 7, 30));
    post(db(), withoutDebit(40, "C", "2010-04-01"));
    post(db(), withoutDebit(41, "O", "2010-04-02"));
    // A row written with no household at all belongs to the same list.
    post(db(), withoutDebit(42, "C", "2010-04-03"));
    // Clearing IDGOS by SQL makes a row with no household at all, which the list must still
    // include.
    db().execute("UPDATE \"Chitante.dbf\" SET IDGOS=NULL WHERE IDCHIT=42");
    const auto balances = everything();

    const auto scope = HistoryScope::withoutDebit();
    const auto history = loadHistory(db(), scope);
    // Household 1's document 30 is not in this list; of the three, 40 comes first and 42 last.
    ASSERT_EQ(history.documents.size(), 3u);
    EXPECT_EQ(history.documents[0].idchit, 40);
    EXPECT_EQ(history.documents[2].idchit, 42);

    // Not a document of this household's list.
    const auto elsewhere =
        refusalOf([&] { cancelDocument(db(), Role::Admin, HistoryScope::ofHousehold(1), 40); });
    // Document 40 is not in household 1's list, so cancelling it there is refused as having
    // nothing to delete.
    EXPECT_EQ(elsewhere.title(), "Anulare chitanta");
    EXPECT_STREQ(elsewhere.what(), "Nu aveti ce sterge!");

    // The order 40, 42, 41 is not IDCHIT order, so this proves the last-document rule is not
    // applied to this list; each document has a single line to move.
    for (std::int64_t id : {40, 42, 41}) {
        const auto r = cancelDocument(db(), Role::Admin, scope, id);
        EXPECT_EQ(r.rowsMoved, 1) << id;
        EXPECT_FALSE(r.restored);
    }
    const auto now = everything();
    for (const char* t : {"SoldCalc.dbf", "Datorii.dbf", "Debit.dbf", "UndelSold.dbf",
                          "UndelDat.dbf", "UndelDebit.dbf"})
        EXPECT_EQ(now.at(t), balances.at(t)) << t;
    // After three single-line cancellations, ChitAnul.dbf holds 3 rows and the list is empty, so
    // even the question for 40 is refused.
    EXPECT_EQ(count("Chitante.dbf"), 2);  // the household's document
    EXPECT_EQ(count("ChitAnul.dbf"), 3);
    EXPECT_TRUE(loadHistory(db(), scope).documents.empty());
    EXPECT_STREQ(refusalOf([&] { cancelQuestion(db(), Role::Admin, scope, 40); }).what(),
                 "Nu aveti ce sterge!");
}

// Role rights: Admin modifies and cancels, OperatorDeRol only modifies, and refused calls must
// leave the database untouched.
TEST_F(ReceiptHistoryTest, RolesDecideWhoModifiesAndWhoCancels) {
    struct Case {
        Role role;
        bool modify, cancel;
    };
    // Each case gives a role and whether it may modify and cancel; roleName labels a failing case.
    for (const Case c : {Case{Role::Admin, true, true}, Case{Role::OperatorDeRol, true, false},
                         Case{Role::Casier, false, false}, Case{Role::Necunoscut, false, false}}) {
        EXPECT_EQ(canModifyDocuments(c.role), c.modify) << app::roleName(c.role);
        EXPECT_EQ(canCancelDocuments(c.role), c.cancel) << app::roleName(c.role);
    }

    post(db(), posting(1, 7, 30));
    const auto posted = everything();
    const auto scope = HistoryScope::ofHousehold(1);
    // Both roles are refused with a Hint pointing at the Anuleaza control, for the question as
    // well as for the cancellation.
    for (Role role : {Role::OperatorDeRol, Role::Casier}) {
        const auto r = refusalOf([&] { cancelDocument(db(), role, scope, 30); });
        EXPECT_EQ(r.kind(), app::RefusalKind::Hint);
        EXPECT_EQ(r.control(), "Anuleaza");
        EXPECT_STREQ(r.what(), "Nu-i voie aici!");
        EXPECT_STREQ(refusalOf([&] { cancelQuestion(db(), role, scope, 30); }).what(),
                     "Nu-i voie aici!");
    }
    // A cashier may neither modify nor read the header, refused with a different text and the
    // focus on Modifica.
    const auto cashier = refusalOf([&] {
        modifyDocument(db(), Role::Casier, 30, {"2010-03-16", "AB", 9});
    });
    EXPECT_STREQ(cashier.what(), "Nu aveti voie aici!");
    EXPECT_EQ(cashier.control(), "Modifica");
    EXPECT_STREQ(refusalOf([&] { documentHeader(db(), Role::Casier, 30); }).what(),
                 "Nu aveti voie aici!");
    // None of the refused calls wrote anything.
    EXPECT_EQ(everything(), posted);

    // The operator may modify.
    EXPECT_EQ(modifyDocument(db(), Role::OperatorDeRol, 30, {"2010-03-16", "AB", 9}), 2);
}

// Modifying rewrites DATAI, SERIA and NR on every row of the document, normalises the series and
// validates the number, without touching the counter file.
TEST_F(ReceiptHistoryTest, ModifyingSetsDateSeriesAndNumberOnEveryRowAndLeavesTheCounter) {
    db::CounterFile counters(db().dataFolder());
    counters.set("CASIER1", "SERIA", "AB");
    counters.set("CASIER1", "CHIT", "58");
    counters.set("SERVER", "IDCHIT", "31");
    // The counter file's exact bytes, kept to prove below that modifying does not rewrite it.
    const std::string ini = db::io::readWholeFile(counters.path());
    post(db(), posting(1, 7, 30));
    const auto posted = everything();

    // Header of document 30 as posted: NR 80 is 50 + 30.
    const auto header = documentHeader(db(), Role::Admin, 30);
    EXPECT_EQ(header.date, "2010-03-15");
    EXPECT_EQ(header.series, "AB");
    EXPECT_EQ(header.number, 80);

    // Returns 2, the rows updated; the series " xy9 " is stored trimmed and upper-cased as XY9.
    EXPECT_EQ(modifyDocument(db(), Role::Admin, 30, {"2010-05-20", " xy9 ", 123}), 2);
    const auto rows = allRows(db(), "Chitante.dbf");
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows.at(r, "DATAI"), db::Value(std::string("2010-05-20")));
        EXPECT_EQ(rows.at(r, "SERIA"), db::Value(std::string("XY9")));
        EXPECT_EQ(rows.at(r, "NR"), db::Value(std::int64_t{123}));
    }
    // The history label is rebuilt from the new values, with the date shown as dd.mm.yyyy.
    EXPECT_EQ(loadHistory(db(), HistoryScope::ofHousehold(1)).documents.at(0).label,
              "CHIT. seria XY9 nr.123 / 20.05.2010");
    // Nothing but the three fields changed; the counter file was not even rewritten.
    auto now = everything();
    now.erase("Chitante.dbf");
    auto was = posted;
    was.erase("Chitante.dbf");
    EXPECT_EQ(now, was);
    // Same bytes and the same CHIT value, so the new number 123 did not move the counter.
    EXPECT_EQ(db::io::readWholeFile(counters.path()), ini);
    EXPECT_EQ(counters.peek("CASIER1", "CHIT"), "58");

    // Zero and negative numbers are refused with the focus on Numarul.
    for (std::int64_t bad : {0, -4}) {
        const auto r = refusalOf([&] {
            modifyDocument(db(), Role::Admin, 30, {"2010-05-21", "AB", bad});
        });
        EXPECT_STREQ(r.what(), "Numar incorect!");
        EXPECT_EQ(r.control(), "Numarul");
    }
    // An unknown IDCHIT is refused as a Hint, not an Error.
    const auto missing = refusalOf([&] {
        modifyDocument(db(), Role::Admin, 99, {"2010-05-21", "AB", 1});
    });
    EXPECT_STREQ(missing.what(), "Nu aveti ce modifica!");
    EXPECT_EQ(missing.kind(), app::RefusalKind::Hint);
    // After the refusals, the rows still hold the values of the successful modification.
    EXPECT_EQ(allRows(db(), "Chitante.dbf").rows, rows.rows);
}

// A household's list holds only its own documents, ordered by IDCHIT whatever their date or
// posting order, each with a label chosen by TIP and its lines.
TEST_F(ReceiptHistoryTest, HistoryListsDocumentsByIdchitWithLabelsTotalsAndLines) {
    struct Doc {
        std::int64_t idchit;
        std::string tip, series, date, label;
    };
    // These are posted in this order with idanul 1 to 5. TIP C and an empty TIP both read CHIT., N
    // reads N.C., O reads O.P. and V reads VIRAM.; NR is 50 + idchit, e.g. 84 for 34.
    const std::vector<Doc> docs = {
        {34, "C", "AB", "2010-02-01", "CHIT. seria AB nr.84 / 01.02.2010"},
        {31, "N", "-", "2010-06-30", "N.C. seria - nr.81 / 30.06.2010"},
        {33, "O", "-", "2010-01-05", "O.P. seria - nr.83 / 05.01.2010"},
        {32, "V", "-", "2010-03-15", "VIRAM. seria - nr.82 / 15.03.2010"},
        {35, "", "AB", "2010-03-16", "CHIT. seria AB nr.85 / 16.03.2010"},
    };
    std::int64_t idanul = 1;
    for (const auto& d : docs) {
        auto p = posting(1, idanul++, d.idchit);
        p.tip = d.tip;
        p.series = d.series;
        p.date = d.date;
        post(db(), p);
    }
    // Household 2's document 36 and document 37 without debit must not appear.
    post(db(), posting(2, idanul, 36));
    post(db(), withoutDebit(37, "C", "2010-02-02"));

    const auto h = loadHistory(db(), HistoryScope::ofHousehold(1));
    ASSERT_EQ(h.documents.size(), 5u);
    // The list runs from 31 to 35 even though 34 was posted first and 33 carries the earliest
    // date.
    std::int64_t expectedId = 31;
    for (const auto& d : h.documents) {
        EXPECT_EQ(d.idchit, expectedId++);
        // Every fixture document of household 1 is expected to show the same sum, payer and
        // cashier.
        EXPECT_EQ(d.sum, 60);
        EXPECT_EQ(d.payer, "POPESCU ION");
        EXPECT_EQ(d.cashier, "CASIER1");
        const auto it = std::find_if(docs.begin(), docs.end(),
                                     [&](const Doc& x) { return x.idchit == d.idchit; });
        EXPECT_EQ(d.label, it->label);
    }
    // Two lines per document times five documents gives 10.
    EXPECT_EQ(h.lines.size(), 10u);
    const auto lines = h.linesOf(33);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].group, "Impozit pe cladiri");
    EXPECT_EQ(lines[0].arrears, 10);
    EXPECT_EQ(lines[0].arrearsIncreases, 2);
    EXPECT_EQ(lines[0].current, 30);
    EXPECT_EQ(lines[0].currentIncreases, 1);
    EXPECT_EQ(lines[0].reduction, 3);
    EXPECT_EQ(lines[0].total, 40);
    EXPECT_EQ(lines[1].advance, 5);
    // Documents outside the scope have no lines, and find returns nullptr for them.
    EXPECT_TRUE(h.linesOf(37).empty());
    EXPECT_EQ(h.find(36), nullptr);
    // 35 was posted fifth, so its idanul is 5.
    EXPECT_EQ(h.find(35)->idanul, 5);
}

// The cancelled list sorts by date by default or by a chosen key, and the summary numbers its rows
// and adds up their sums.
TEST_F(ReceiptHistoryTest, CancelledListSortsAndSummarises) {
    EXPECT_TRUE(loadCancelled(db()).empty());
    // An empty list cannot be summarised: the call refuses instead of returning an empty report.
    EXPECT_STREQ(refusalOf([&] { cancelledSummary({}, "X"); }).what(), "Nu aveti ce lista!");

    post(db(), withoutDebit(40, "C", "2010-04-03"));
    post(db(), withoutDebit(41, "O", "2010-04-01"));
    post(db(), withoutDebit(42, "V", "2010-04-02"));
    auto p = posting(1, 7, 43);
    p.date = "2010-04-02";
    post(db(), p);
    // Three documents without debit cancel from their own scope and 43 from household 1's, so four
    // documents are cancelled.
    for (std::int64_t id : {40, 41, 42})
        cancelDocument(db(), Role::Admin, HistoryScope::withoutDebit(), id);
    cancelDocument(db(), Role::Admin, HistoryScope::ofHousehold(1), 43);

    const auto list = loadCancelled(db());
    ASSERT_EQ(list.size(), 4u);
    std::vector<std::int64_t> ids;
    for (const auto& d : list)
        ids.push_back(d.idchit);
    // By date: 41 (01.04), then 42 and 43, both dated 02.04, then 40 (03.04); the tie keeps 42
    // before 43.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{41, 42, 43, 40}));
    // Cancelled labels differ from history labels: O.P., V or Chit. followed directly by the
    // series. withoutDebit sets no series, yet AB shows.
    EXPECT_EQ(list[0].label, "O.P.AB nr.41 / 01.04.2010");
    EXPECT_EQ(list[1].label, "VAB nr.42 / 02.04.2010");
    EXPECT_EQ(list[3].label, "Chit.AB nr.40 / 03.04.2010");
    EXPECT_EQ(list[2].sum, 60);
    EXPECT_EQ(list[2].village, "DEALU");
    EXPECT_EQ(list[2].rol, "12");

    auto idsOf = [](const std::vector<CancelledDocument>& l) {
        std::vector<std::int64_t> v;
        for (const auto& d : l)
            v.push_back(d.idchit);
        return v;
    };
    // By sum, ascending: 60, 400, 410, 420.
    EXPECT_EQ(idsOf(loadCancelled(db(), CancelledSort::Sum)),
              (std::vector<std::int64_t>{43, 40, 41, 42}));
    // By document text: "Chit.AB nr.40" and "Chit.AB nr.93" sort before "O.P." and "VAB".
    EXPECT_EQ(idsOf(loadCancelled(db(), CancelledSort::Document)),
              (std::vector<std::int64_t>{40, 43, 41, 42}));
    // Ties keep the order by date: the three documents without debit have no village.
    EXPECT_EQ(idsOf(loadCancelled(db(), CancelledSort::Village)),
              (std::vector<std::int64_t>{41, 42, 40, 43}));
    // By holder: POPESCU ION before STRAIN 40, 41 and 42.
    EXPECT_EQ(idsOf(loadCancelled(db(), CancelledSort::Holder)),
              (std::vector<std::int64_t>{43, 40, 41, 42}));

    // The two lines of cancelled document 43 still add up to its sum of 60.
    const auto lines = cancelledLines(db(), 43);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].total + lines[1].total, 60);

    const auto summary = cancelledSummary(list, "COMUNA DEALU");
    EXPECT_EQ(summary.header, "Primaria COMUNA DEALU");
    EXPECT_EQ(summary.title, "CENTRALIZATOR CHITANTE ANULATE");
    ASSERT_EQ(summary.rows.size(), 4u);
    EXPECT_EQ(summary.rows[0].position, 1);
    EXPECT_EQ(summary.rows[3].position, 4);
    // Row 3 is document 43, whose NR is 50 + 43 = 93.
    EXPECT_EQ(summary.rows[2].document, "Chit.AB nr.93 / 02.04.2010");
    EXPECT_EQ(summary.rows[2].cashier, "CASIER1");
    EXPECT_EQ(summary.rows[2].holder, "POPESCU ION");
    EXPECT_EQ(summary.rows[2].village, "DEALU");
    EXPECT_EQ(summary.rows[2].rol, "12");
    EXPECT_EQ(summary.rows[2].sum, 60);
    // The total adds every row: 410 + 420 + 60 + 400 = 1290.
    EXPECT_EQ(summary.total, 410 + 420 + 60 + 400);
}

}  // namespace
}  // namespace rarove::collect::test
