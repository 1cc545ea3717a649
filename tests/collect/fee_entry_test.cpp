// Fees and fines entered by hand: the check of "&Memoreaza", the normalised fields, the
// claims each mode offers and the Datorii.dbf row a fee added from the account becomes.
#include "collect/fee_entry.h"

#include <gtest/gtest.h>

#include "collect_fixture.h"

namespace rarove::collect::test {
namespace {

TEST(FeeEntryCheck, ExactlyOneAmountOfAtLeastOneLeu) {
    struct Case {
        const char* current;
        const char* arrears;
        const char* reduction;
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
        SCOPED_TRACE(std::string(c.current) + " / " + c.arrears + " / " + c.reduction);
        FeeEntryInput in;
        in.claim = "Apa potabila";
        in.current = c.current;
        in.arrears = c.arrears;
        in.reduction = c.reduction;
        try {
            const FeeEntry e = checkFeeEntry(in);
            ASSERT_EQ(c.outcome, Case::Accepted);
            EXPECT_EQ(e.current, c.SUMA);
            EXPECT_EQ(e.arrears, c.REST);
            EXPECT_EQ(e.reduction, c.REDUC);
        } catch (const app::Refusal& r) {
            ASSERT_NE(c.outcome, Case::Accepted) << r.what();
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
    e = checkFeeEntry(in);
    EXPECT_EQ(e.explanation, std::string(49, 'a'));
    in.explanation = "x  " + std::string(60, 'y');
    EXPECT_EQ(checkFeeEntry(in).explanation, "x " + std::string(48, 'y'));
    // A letter with a diacritic counts as one character, never half of one.
    in.explanation = std::string(49, 'a') + "\xC8\x98" + "tefan";
    EXPECT_EQ(checkFeeEntry(in).explanation, std::string(49, 'a') + "\xC8\x98");
}

class FeeEntryDb : public PaymentFolderTest {
protected:
    void SetUp() override {
        PaymentFolderTest::SetUp();
        if (HasFatalFailure()) return;
        // The fixture's rows were written with identifiers of their own.
        counters->set("Server", "IDDAT", "100");
    }
};

TEST_F(FeeEntryDb, ClaimsOfEachMode) {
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
    counters->set("Server", "IDDAT", "77");
    const reg::Household h = fixtureHousehold(db());
    const auto before = HouseholdAccount::compute(db(), h, kMarch31, AccountRules{});

    FeeEntryInput in;
    in.date = Date{std::chrono::year{2010}, std::chrono::March, std::chrono::day{15}};
    in.claim = "Apa potabila";
    in.number = "12";
    in.explanation = " Apa  martie ";
    in.current = "40";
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
    EXPECT_EQ(stored,
              (std::vector<std::string>{"77", "1", "2010-03-15", "DEAL", "7", "Apa potabila",
                                        "Apa potabila", "Apa martie", "12", "40", "0", "0", "buc",
                                        "1", "0", "0", "M", "40", "0"}));

    const auto after = HouseholdAccount::compute(db(), h, kMarch31, AccountRules{});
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
    const auto arrearsId = addFeeRow(db(), *counters, h, checkFeeEntry(in));
    in.arrears = "0";
    in.reduction = "25";
    const auto reductionId = addFeeRow(db(), *counters, h, checkFeeEntry(in));
    EXPECT_NE(arrearsId, reductionId);

    const auto account = HouseholdAccount::compute(db(), h, kMarch31, AccountRules{});
    const FeeRow* arrears = nullptr;
    const FeeRow* reduction = nullptr;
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
    EXPECT_EQ(reduction->DEPLATA, -25);
}

}  // namespace
}  // namespace rarove::collect::test
