// Fees and fines entered by hand: the check of "&Memoreaza", the normalised fields, the
// claims each mode offers and the Datorii.dbf row a fee added from the account becomes.
#include "collect/fee_entry.h"

#include <gtest/gtest.h>

#include "collect_fixture.h"
#include "db/errors.h"
#include "db/file_io.h"

namespace rarove::collect::test {
namespace {

using std::chrono::year;

// Each case types the three amount fields as text, and the check keeps whole lei only: 40.75 is
// stored as 40 and 1.99 as 1. More than one field holding an amount is refused as a hint. A
// fraction counts here, so "0.5" with "100" is refused. When no field reaches one leu, the entry
// is refused as an error: "0.40" alone would store 0.
TEST(FeeEntryCheck, ExactlyOneAmountOfAtLeastOneLeu) {
    struct Case {
        const char* current;
        const char* arrears;
        const char* reduction;
        // Accepted cases also carry the SUMA, REST and REDUC the entry must hold. The other two
        // outcomes only choose which refusal text, kind and control are checked.
        enum { Accepted, Several, None } outcome;
        std::int64_t SUMA = 0, REST = 0, REDUC = 0;
    };
    const Case cases[] = {
        {"100", "50", "0", Case::Several},
        {"100", "50", "10", Case::Several},
        {"0", "40", "5", Case::Several},
        {"0.5", "100", "", Case::Several},  // a typed fraction is an amount too
        {"0", "0", "0", Case::None},
        {"", "", "", Case::None},
        {"0.40", "0", "0", Case::None},  // would be stored as 0: nothing to add
        {"40", "0", "0", Case::Accepted, 40, 0, 0},
        {"0", "250", "0", Case::Accepted, 0, 250, 0},
        {"0", "0", "25", Case::Accepted, 0, 0, 25},  // a reduction alone is accepted
        {"40.75", "", "", Case::Accepted, 40, 0, 0},
        {"", "", "1.99", Case::Accepted, 0, 0, 1},
    };
    for (const auto& c : cases) {
        // The cases have no names, so the three typed strings label any failure inside the loop.
        SCOPED_TRACE(std::string(c.current) + " / " + c.arrears + " / " + c.reduction);
        FeeEntryInput in;
        in.claim = "Apa potabila";
        in.current = c.current;
        in.arrears = c.arrears;
        in.reduction = c.reduction;
        try {
            const FeeEntry e = checkFeeEntry(in);
            // A check that goes through must belong to an Accepted case, and the assertion stops
            // the test at the first case that should have been refused.
            ASSERT_EQ(c.outcome, Case::Accepted);
            EXPECT_EQ(e.current, c.SUMA);
            EXPECT_EQ(e.arrears, c.REST);
            EXPECT_EQ(e.reduction, c.REDUC);
        } catch (const app::Refusal& r) {
            // A refusal of an Accepted case fails here, and the refusal's message is printed with
            // it.
            ASSERT_NE(c.outcome, Case::Accepted) << r.what();
            // A Several refusal is a hint that points the dialog at kFeeReductionControl. A None
            // refusal is an error with its own title.
            if (c.outcome == Case::Several) {
                EXPECT_EQ(r.kind(), app::RefusalKind::Hint);
                EXPECT_STREQ(r.what(), "Nu puteti avea mai mult de-o operatie simultan!");
                EXPECT_EQ(r.control(), kFeeReductionControl);
            } else {
                EXPECT_EQ(r.kind(), app::RefusalKind::Error);
                EXPECT_EQ(r.title(), "Adaugare creanta");
                EXPECT_STREQ(r.what(), "Nu ati trecut nici o suma!");
            }
        }
    }
}

// The number is read as an integer, so leading zeros go, a blank number is 0, and ten digits still
// fit, beyond a 32-bit range. Runs of blanks in the explanation become one and both ends are
// trimmed.
TEST(FeeEntryCheck, NormalisesNumberAndExplanation) {
    FeeEntryInput in;
    in.date = kMarch31;
    in.claim = "Amenzi circulatie";
    in.current = "150";
    in.number = "00123";
    in.explanation = "   Proces   verbal  nr.  5  ";
    FeeEntry e = checkFeeEntry(in);
    EXPECT_EQ(e.number, 123);
    EXPECT_EQ(e.explanation, "Proces verbal nr. 5");
    EXPECT_EQ(e.claim, "Amenzi circulatie");
    EXPECT_EQ(e.date, kMarch31);

    in.number = "";
    EXPECT_EQ(checkFeeEntry(in).number, 0);
    in.number = "9999999999";
    EXPECT_EQ(checkFeeEntry(in).number, 9999999999);

    // Cut to 50 characters after the spaces are made single, and no blank left at the cut.
    in.explanation = std::string(49, 'a') + "    b" + std::string(20, 'c');
    // The blanks collapse to 49 'a', " b" and 20 'c', which is 71 characters. The cut at 50 ends
    // on the single blank, and that blank is dropped, leaving the 49 'a'.
    e = checkFeeEntry(in);
    EXPECT_EQ(e.explanation, std::string(49, 'a'));
    // "x  " becomes "x ", so the 62 characters left are cut to "x " plus 48 'y'.
    in.explanation = "x  " + std::string(60, 'y');
    EXPECT_EQ(checkFeeEntry(in).explanation, "x " + std::string(48, 'y'));
    // A letter with a diacritic counts as one character, never half of one.
    in.explanation = std::string(49, 'a') + "\xC8\x98" + "tefan";
    // The two-byte letter is the fiftieth character. The cut keeps it whole and drops only
    // "tefan".
    EXPECT_EQ(checkFeeEntry(in).explanation, std::string(49, 'a') + "\xC8\x98");
}

// This fixture adds only the IDDAT counter on top of the payment folder, so that new fee rows
// start at 100 and clear the fixture's own identifiers.
class FeeEntryDb : public PaymentFolderTest {
protected:
    void SetUp() override {
        PaymentFolderTest::SetUp();
        // When the base setup failed fatally, this returns before the counters are touched.
        if (HasFatalFailure()) return;
        // The fixture's rows were written with identifiers of their own.
        counters->set("Server", "IDDAT", "100");
    }
};

TEST_F(FeeEntryDb, ClaimsOfEachMode) {
    // These rows hold a repeated name (30 and 34), a blank group (33) and a TIP 'I' row (32).
    // "Amenajare teren" appears in neither expected list. Lowercase "amenda PSI" sorts after every
    // capitalised name and "PSI" comes before "Paza", so the names come out in byte order.
    db().execute(
        "INSERT INTO CODCL (IDCOD, GRUPA, CODCLF, CODCLJ, TIP) VALUES "
        "(30, 'Amenzi circulatie', '', '', 'T'), (31, 'amenda PSI', '', '', 'T'), "
        "(32, 'Amenajare teren', '', '', 'I'), (33, '', '', '', 'T'), "
        "(34, 'Amenzi circulatie', '', '', 'T'), (35, 'Taxa apa', '', '', 'T')");
    // Seeded fees plus those above, one of each name, the main taxes and blanks left out.
    EXPECT_EQ(feeClaimNames(db(), FeeClaimMode::General),
              (std::vector<std::string>{"Amenzi circulatie", "Apa potabila", "Concesionari",
                                        "Cumparare teren", "Iluminat", "PSI", "Paza", "Taxa apa",
                                        "Taxa pe pasune", "Vehicule lente", "amenda PSI"}));
    // The account's mode: the drinking-water fee and the fines, whatever their case.
    EXPECT_EQ(feeClaimNames(db(), FeeClaimMode::Restricted),
              (std::vector<std::string>{"Amenzi circulatie", "Apa potabila", "amenda PSI"}));
}

TEST_F(FeeEntryDb, WaterFeeAddedFromTheAccountShowsAmongFeesAndFines) {
    // The counter set here is the identifier the new row takes. Adding the row moves the counter
    // on by one.
    counters->set("Server", "IDDAT", "77");
    const reg::Household h = fixtureHousehold(db());
    // This account is taken before the fee is added, so the number of fee rows and the total can
    // be compared afterwards.
    const auto before = HouseholdAccount::compute(db(), h, kMarch31, AccountRules{});

    FeeEntryInput in;
    in.date = Date{std::chrono::year{2010}, std::chrono::March, std::chrono::day{15}};
    in.claim = "Apa potabila";
    in.number = "12";
    in.explanation = " Apa  martie ";
    in.current = "40";
    // The entry goes through the same check the dialog uses before it is written, so the
    // explanation reaches the row already tidied.
    const std::int64_t id = addFeeRow(db(), *counters, h, checkFeeEntry(in));
    EXPECT_EQ(id, 77);
    EXPECT_EQ(counters->peek("Server", "IDDAT"), "78");

    const auto rs = db().query(
        "SELECT IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, DOCJUS, NR, SUMA, REST, REDUC, "
        "UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, RESTINI FROM Datorii WHERE IDDAT = 77");
    ASSERT_EQ(rs.size(), 1u);
    std::vector<std::string> stored;
    for (const auto& v : rs.rows[0])
        stored.push_back(db::toText(v));
    // DINDATA is the entry's date and SATUL and ROL come from the household. GRUPA and DENUM both
    // take the claim, and DOCJUS takes the tidied explanation. UM is "buc", CANT is 1 and TIP is
    // "M". SUMA2 repeats SUMA as the initial current amount, and RESTINI is 0 because no arrears
    // were typed.
    EXPECT_EQ(stored,
              (std::vector<std::string>{"77", "1", "2010-03-15", "DEAL", "7", "Apa potabila",
                                        "Apa potabila", "Apa martie", "12", "40", "0", "0", "buc",
                                        "1", "0", "0", "M", "40", "0"}));

    const auto after = HouseholdAccount::compute(db(), h, kMarch31, AccountRules{});
    // The new row is appended after the household's existing fees, which is why the last row is
    // the one checked.
    ASSERT_EQ(after.fees.size(), before.fees.size() + 1);
    const FeeRow& row = after.fees.back();
    EXPECT_EQ(row.IDDAT, 77);
    EXPECT_EQ(row.GRUPA, "Apa potabila");
    EXPECT_EQ(row.CUR1, 40);  // " TAXE / AMENZI": "Curent" 40
    EXPECT_EQ(row.REST1, 0);
    EXPECT_EQ(row.DEPLATA, 40);
    EXPECT_EQ(after.totalDue(), before.totalDue() + 40);
}

TEST_F(FeeEntryDb, ArrearsAndReductionAreStoredAsAccepted) {
    const reg::Household h = fixtureHousehold(db());
    FeeEntryInput in;
    in.date = kMarch31;
    in.claim = "Amenzi circulatie";
    in.arrears = "250";
    // One input makes two rows: first arrears alone, then, with the arrears set back to 0, a
    // reduction alone. Each passes the one-amount check.
    const auto arrearsId = addFeeRow(db(), *counters, h, checkFeeEntry(in));
    in.arrears = "0";
    in.reduction = "25";
    const auto reductionId = addFeeRow(db(), *counters, h, checkFeeEntry(in));
    EXPECT_NE(arrearsId, reductionId);

    const auto account = HouseholdAccount::compute(db(), h, kMarch31, AccountRules{});
    const FeeRow* arrears = nullptr;
    const FeeRow* reduction = nullptr;
    // The fixture's household already has fees, so the two new rows are picked out by their
    // identifiers.
    for (const auto& f : account.fees) {
        if (f.IDDAT == arrearsId) arrears = &f;
        if (f.IDDAT == reductionId) reduction = &f;
    }
    ASSERT_NE(arrears, nullptr);
    EXPECT_EQ(arrears->REST, 250);
    EXPECT_EQ(arrears->RESTINI, 250);  // the initial arrears equal the arrears at creation
    EXPECT_EQ(arrears->SUMA2, 0);
    EXPECT_EQ(arrears->DEPLATA, 250);
    // The reduction the dialog accepted is the row: written as 0 it would add nothing.
    ASSERT_NE(reduction, nullptr);
    EXPECT_EQ(reduction->REDUC, 25);
    // A reduction is due negatively, so this row alone lowers what the household owes by 25.
    EXPECT_EQ(reduction->DEPLATA, -25);
}

// ---- the register's in-year fees and fines ----

class InYearFees : public FeeEntryDb {
protected:
    // A TIP "M" row with the amounts given (SUMA2, RESTINI the initial ones).
    std::int64_t fee(std::int64_t id, const std::string& grupa, const std::string& date,
                     std::int64_t suma, std::int64_t suma2, std::int64_t rest = 0,
                     std::int64_t restini = 0) {
        // Every row goes to household 1 in village DEAL, role 7, with TIP "M", the TIP the fee
        // list shows.
        db().execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, ROL, GRUPA, DENUM, DINDATA, SUMA, SUMA2, "
            "REST, RESTINI, REDUC, TIP) VALUES (?, 1, 'DEAL', '7', ?, ?, ?, ?, ?, ?, ?, 0, 'M')",
            {id, grupa, grupa, date, suma, suma2, rest, restini});
        return id;
    }
    // The stored item is turned back into dialog input and checked again, so each change starts
    // from what the row holds.
    FeeEntry entryOf(const FeeItem& item) { return checkFeeEntry(feeInputFromItem(item)); }
    // This counts the Datorii rows matching a WHERE fragment that the test supplies.
    std::int64_t rows(const std::string& where, const std::vector<db::Value>& params = {}) {
        return std::get<std::int64_t>(
            db().query("SELECT COUNT(*) FROM Datorii WHERE " + where, params).rows[0][0]);
    }
};

TEST_F(InYearFees, ListHoldsTheHouseholdsFeesAndFinesInOrder) {
    // The rows are inserted out of date order, and two share a date, to show the list's ordering.
    fee(12, "Paza", "2010-02-01", 30, 30);
    fee(11, "Amenzi circulatie", "2010-05-01", 100, 100);
    fee(10, "Amenzi circulatie", "2010-05-01", 50, 50);
    fee(13, "Amenzi circulatie", "2010-01-20", 70, 70);
    std::vector<std::int64_t> ids;
    for (const auto& f : listFeeItems(db(), 1))
        ids.push_back(f.IDDAT);
    // The fixture's row of the assessment (no TIP "M") is not among them.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{13, 10, 11, 12}));
    // An identifier that no household has gives an empty list rather than a refusal.
    EXPECT_TRUE(listFeeItems(db(), -2).empty());
    // The fixture's row with IDDAT 1 is not found as a fee item, just as it is left out of the
    // list.
    EXPECT_FALSE(findFeeItem(db(), 1));
}

TEST_F(InYearFees, ChangeKeepsTheCollectedPart) {
    // 100 lei of which 30 collected, changed to 120: SUMA 120, SUMA2 150.
    fee(20, "Amenzi circulatie", "2010-03-01", 70, 100);
    FeeItem item = *findFeeItem(db(), 20);
    EXPECT_TRUE(item.touched());
    FeeEntry e = entryOf(item);
    e.current = 120;
    // The collected 30 is kept, so the new SUMA of 120 makes SUMA2 120 + 30 = 150.
    changeFeeItem(db(), item, e);
    item = *findFeeItem(db(), 20);
    EXPECT_EQ(item.SUMA, 120);
    EXPECT_EQ(item.SUMA2, 150);
    EXPECT_EQ(item.GRUPA, "Amenzi circulatie");

    // Its claim cannot change any more.
    e = entryOf(item);
    e.claim = "Paza";
    e.current = 5;
    // Once part of a fee is collected its claim is locked, and the change is refused with
    // kFeeClaimLocked.
    try {
        changeFeeItem(db(), item, e);
        ADD_FAILURE() << "changed";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Modificare taxa");
        EXPECT_EQ(r.what(), std::string(kFeeClaimLocked));
    }
    // The refused change leaves the stored row exactly as it was read.
    EXPECT_EQ(*findFeeItem(db(), 20), item);

    // Arrears 60 of 80, changed to 100: RESTINI 120.
    fee(21, "Paza", "2010-03-01", 0, 0, 60, 80);
    item = *findFeeItem(db(), 21);
    e = entryOf(item);
    e.arrears = 100;
    changeFeeItem(db(), item, e);
    item = *findFeeItem(db(), 21);
    EXPECT_EQ(item.REST, 100);
    EXPECT_EQ(item.RESTINI, 120);

    // An untouched fee takes a new claim in GRUPA and DENUM; a blank claim keeps its own.
    fee(22, "Paza", "2010-03-01", 40, 40);
    item = *findFeeItem(db(), 22);
    e = entryOf(item);
    // A blank claim keeps the row's own GRUPA and DENUM, while the explanation still goes to
    // DOCJUS.
    e.claim = "";
    e.explanation = "x";
    changeFeeItem(db(), item, e);
    item = *findFeeItem(db(), 22);
    EXPECT_EQ(item.GRUPA, "Paza");
    EXPECT_EQ(item.DENUM, "Paza");
    EXPECT_EQ(item.DOCJUS, "x");
    e.claim = "Iluminat";
    changeFeeItem(db(), item, e);
    item = *findFeeItem(db(), 22);
    EXPECT_EQ(item.GRUPA, "Iluminat");
    EXPECT_EQ(item.DENUM, "Iluminat");
    // Nothing was collected on this row, so SUMA2 stays equal to SUMA at 40 through the rename.
    EXPECT_EQ(item.SUMA2, 40);
}

TEST_F(InYearFees, DeleteOnlyWhatNoReceiptTouched) {
    // REST 10 of RESTINI 25 shows that a receipt collected 15, so the row cannot be deleted.
    fee(30, "Paza", "2010-03-01", 0, 0, 10, 25);  // arrears partly collected
    try {
        deleteFeeItem(db(), *findFeeItem(db(), 30));
        ADD_FAILURE() << "deleted";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Stergere taxa / amenda");
        EXPECT_EQ(r.what(), std::string(kFeeDeleteLocked));
    }
    EXPECT_TRUE(findFeeItem(db(), 30));
    fee(31, "Paza", "2010-03-01", 25, 25);
    deleteFeeItem(db(), *findFeeItem(db(), 31));
    EXPECT_FALSE(findFeeItem(db(), 31));
}

TEST_F(InYearFees, RowPaidAtAnotherWorkstationIsNeitherChangedNorDeleted) {
    fee(40, "Paza", "2010-03-01", 50, 50);
    const FeeItem opened = *findFeeItem(db(), 40);
    {
        // A second connection with its own work folder stands for another workstation. It zeroes
        // SUMA as a payment would.
        db::Database other(state.dataFolder, dir / "other-work");
        other.execute("UPDATE Datorii SET SUMA = 0 WHERE IDDAT = 40");
    }
    FeeEntry e = entryOf(opened);
    e.current = 80;
    // Both the change and the delete use the item read before the other write. Each finds the row
    // no longer matches it and is refused with the same message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                changeFeeItem(db(), opened, e);
            else
                deleteFeeItem(db(), opened);
            ADD_FAILURE() << "written";
        } catch (const app::Refusal& r) {
            EXPECT_EQ(r.what(), std::string("Datele au fost modificate de alt utilizator. "
                                            "Reluati operatia."));
        }
    }
    const FeeItem now = *findFeeItem(db(), 40);
    EXPECT_EQ(now.SUMA, 0);
    // The other workstation's SUMA of 0 survives, and SUMA2 keeps the initial 50.
    EXPECT_EQ(now.SUMA2, 50);
}

TEST_F(InYearFees, VillageFeeForEveryHouseholdOfTheVillage) {
    // Together with the fixture's household 1, DEAL now has three households, 1, 2 and 3.
    // Household 4 lives in VALE.
    db().execute(
        "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP) VALUES (2, 'DEAL', '8', 'ANA'), "
        "(3, 'DEAL', '9', 'VASILE'), (4, 'VALE', '1', 'DAN')");
    counters->set("Server", "IDDAT", "500");
    std::vector<std::size_t> steps;
    // The callback is called once after each household, with the count done so far and the total.
    // The counter moves by one identifier per household.
    const auto added = addVillageFee(db(), *counters, "DEAL", "Iluminat", 25, year{2010},
                                     [&](std::size_t done, std::size_t total) {
                                         EXPECT_EQ(total, 3u);
                                         steps.push_back(done);
                                     });
    EXPECT_EQ(added, 3u);
    EXPECT_EQ(steps, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(counters->peek("Server", "IDDAT"), "503");
    const auto rs = db().query(
        "SELECT IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, DOCJUS, NR, SUMA, REST, REDUC, "
        "UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, RESTINI FROM Datorii WHERE IDDAT >= 500 "
        "ORDER BY IDDAT");
    ASSERT_EQ(rs.size(), 3u);
    std::vector<std::string> first;
    for (const auto& v : rs.rows[0])
        first.push_back(db::toText(v));
    // A village fee is dated 1 January of the given year. It has a blank DOCJUS, NR 0, and a SUMA2
    // equal to its SUMA.
    EXPECT_EQ(first, (std::vector<std::string>{"500", "1", "2010-01-01", "DEAL", "7", "Iluminat",
                                               "Iluminat", "", "0", "25", "0", "0", "buc", "1", "0",
                                               "0", "M", "25", "0"}));
    // Identifiers are handed out in household order, so the third row belongs to household 3,
    // whose ROL is 9.
    EXPECT_EQ(rs.rows[2][1], db::Value(std::int64_t{3}));
    EXPECT_EQ(rs.rows[2][4], db::Value(std::string("9")));
    EXPECT_EQ(rows("IDGOS = 4"), 0);  // the other village is untouched

    // Again, and with 0: each run adds a row to every household.
    EXPECT_EQ(addVillageFee(db(), *counters, "DEAL", "Iluminat", 0, year{2010}), 3u);
    // The runs are not checked for duplicates: two runs give six "Iluminat" rows, three of them
    // with SUMA 0.
    EXPECT_EQ(rows("GRUPA = 'Iluminat'"), 6);
    EXPECT_EQ(rows("GRUPA = 'Iluminat' AND SUMA = 0"), 3);
    // A blank village is refused; a village without households adds nothing.
    EXPECT_THROW(addVillageFee(db(), *counters, " ", "Iluminat", 5, year{2010}), app::Refusal);
    EXPECT_EQ(addVillageFee(db(), *counters, "NICIUNUL", "Iluminat", 5, year{2010}), 0u);
    // The fees offered are the CODCL groups of TIP "T".
    const auto names = villageFeeNames(db());
    // "Cumparare teren" is offered, but the main tax "Impozit pe cladiri" is not.
    EXPECT_NE(std::find(names.begin(), names.end(), "Cumparare teren"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Impozit pe cladiri"), names.end());
}

TEST_F(InYearFees, VillageFeeFailingMidRunAddsToNobody) {
    db().execute("INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP) VALUES (2, 'DEAL', '8', 'ANA')");
    const auto before = rows("1 = 1");
    const auto counter = counters->peek("Server", "IDDAT");
    bool failed = false;
    try {
        addVillageFee(db(), *counters, "DEAL", "Iluminat", 25, year{2010},
                      [](std::size_t done, std::size_t) {
                          // Once the first household is done, the next file write fails, and the
                          // db::Error reaches the caller.
                          if (done == 1) db::io::setFaultAfter(0);  // the next write fails
                      });
    } catch (const db::Error&) {
        failed = true;
    }
    // The fault is switched off outside the try, so later writes in this process work whether or
    // not the call threw.
    db::io::setFaultAfter(-1);
    EXPECT_TRUE(failed);
    // No row and no counter advance from the failed run remain, including the first household's
    // row.
    EXPECT_EQ(rows("1 = 1"), before);
    EXPECT_EQ(counters->peek("Server", "IDDAT"), counter);
    // The same process goes on working.
    EXPECT_EQ(addVillageFee(db(), *counters, "DEAL", "Iluminat", 25, year{2010}), 2u);
}

}  // namespace
}  // namespace rarove::collect::test
