// Confirmation and commit of a posting against a real data folder: numbering, snapshots,
// balances, receipt rows, the checks with their messages, and the refusal of a commit over
// balances another workstation changed meanwhile.
#include <gtest/gtest.h>

#include "collect/payment_commit.h"
#include "collect_fixture.h"

namespace rarove::collect::test {
namespace {

// This fixture computes the fixture household's account, then posts and commits entries through
// the same steps a cashier takes.
class PaymentCommit : public PaymentFolderTest {
protected:
    db::Database& db() { return *database; }

    // The connection can be chosen, so two connections on one folder can each compute the account
    // separately.
    HouseholdAccount account(db::Database& on, Date date = kMarch31) {
        return HouseholdAccount::compute(on, fixtureHousehold(on), date, AccountRules{});
    }
    HouseholdAccount account(Date date = kMarch31) { return account(db(), date); }

    std::int64_t count(const std::string& table) {
        return std::get<std::int64_t>(db().query("SELECT COUNT(*) FROM " + table).rows[0][0]);
    }
    // This returns the first column of the first row as text, or "<no row>" when the query finds
    // nothing.
    std::string value(const std::string& sql, const std::vector<db::Value>& params = {}) {
        const auto rs = db().query(sql, params);
        return rs.empty() ? "<no row>" : db::toText(rs.rows[0][0]);
    }

    // Payment is posted first and the confirmation opened from that posting. The test may then
    // change the confirmation before it is committed with the same posting and counters.
    CommitResult post(HouseholdAccount& a, const std::function<void(Confirmation&)>& set = {},
                      const app::CurrentUser& user = cashier(), db::Database* on = nullptr) {
        auto& d = on ? *on : db();
        auto posting = postPayment(d, *counters, a, user.name);
        auto confirmation = openConfirmation(posting, a);
        if (set) set(confirmation);
        return commitPosting(d, *counters, a, posting, confirmation, user);
    }

    // The refusal a commit gives, "" when it goes through.
    std::string refusal(HouseholdAccount& a, const std::function<void(Confirmation&)>& set,
                        const app::CurrentUser& user = cashier()) {
        // A commit that goes through returns "". Only a Refusal is caught, so other errors still
        // fail the test.
        try {
            post(a, set, user);
        } catch (const Refusal& r) {
            return r.what();
        }
        return "";
    }
};

TEST_F(PaymentCommit, ReceiptTakesTheCashiersNumberAndWritesEveryPart) {
    auto a = account();
    ASSERT_EQ(a.taxes[0].DEPLATA, 1929);  // 100 + 20 + 9 (89 days) + 2000 - 200
    a.enter(Grid::Taxes, 0, 1929);
    a.enter(Grid::Fees, 0, 30);
    auto r = post(a);
    // A cash receipt is printed. Both lines share receipt number 57 and the cashier's counter
    // moves on to 58.
    EXPECT_TRUE(r.print());
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(count("Chitante"), 2);
    EXPECT_EQ(counters->peek("CASIER1", "CHIT"), "58");

    auto rs = db().query(
        "SELECT IDCHIT, IDGOS, IDANUL, SERIA, NR, DATAI, SATUL, ROL, GRUPA, DENUM, CODCLAS, "
        "NUMEP, CNP, ADRESA, TIPF, PLATNUME, INCANUME, LEGITIMA, RESTANTA, MAJOREST, DEPOZIT, "
        "CURENT, MAJOR, REDUCERE, TOTAL, TIP FROM Chitante ORDER BY TOTAL DESC");
    // The rows are ordered by TOTAL descending, so the tax line of 1929 comes before the fee of
    // 30. Both carry the same IDCHIT, series, number, payer and TIP "C".
    const std::vector<std::vector<std::string>> expected = {{"1",
                                                             "1",
                                                             "1",
                                                             "AB",
                                                             "57",
                                                             "2010-03-31",
                                                             "DEAL",
                                                             "7",
                                                             "Impozit pe cladiri",
                                                             "",
                                                             "07.02.01",
                                                             "POP ION",
                                                             "1800101221144",
                                                             "Str. 1",
                                                             "F",
                                                             "POP ION",
                                                             "CASIER1",
                                                             "BV 123456",
                                                             "100",
                                                             "20",
                                                             "0",
                                                             "2000",
                                                             "9",
                                                             "200",
                                                             "1929",
                                                             "C"},
                                                            {"1",
                                                             "1",
                                                             "1",
                                                             "AB",
                                                             "57",
                                                             "2010-03-31",
                                                             "DEAL",
                                                             "7",
                                                             "Paza",
                                                             "Taxa paza",
                                                             "36.02.50",
                                                             "POP ION",
                                                             "1800101221144",
                                                             "Str. 1",
                                                             "F",
                                                             "POP ION",
                                                             "CASIER1",
                                                             "BV 123456",
                                                             "0",
                                                             "0",
                                                             "0",
                                                             "30",
                                                             "0",
                                                             "0",
                                                             "30",
                                                             "C"}};
    ASSERT_EQ(rs.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        for (size_t k = 0; k < expected[i].size(); ++k)
            EXPECT_EQ(db::toText(rs.rows[i][k]), expected[i][k]) << rs.columns[k];

    // New balances; the snapshots hold the old ones under the posting's IDANUL.
    EXPECT_EQ(value("SELECT REST || '/' || DATOR || '/' || MAJOR || '/' || REDUC || '/' || DEPOZ "
                    "FROM SoldCalc WHERE IDRES = 1"),
              "0/0/0/200/0");
    // The guard fee's collected 30 leaves SUMA at 0. UndelDat keeps its old SUMA and SUMA2 under
    // IDANUL 1.
    EXPECT_EQ(value("SELECT SUMA || '/' || REST FROM Datorii WHERE IDDAT = 1"), "0/0");
    EXPECT_EQ(count("UndelSold"), 2);
    EXPECT_EQ(value("SELECT IDANUL || '/' || REST || '/' || DATOR || '/' || MAJOR || '/' || "
                    "DATORI FROM UndelSold WHERE IDRES = 1"),
              "1/2000/100/20/100");
    EXPECT_EQ(value("SELECT IDANUL || '/' || SUMA || '/' || SUMA2 FROM UndelDat"), "1/30/30");
    // No debit was paid, so no debit snapshot is taken.
    EXPECT_EQ(count("UndelDebit"), 0);

    // The next receipt of the cashier: 58.
    a = account();
    a.enter(Grid::Debits, 0, 1030);
    r = post(a);
    ASSERT_EQ(r.rows.size(), 1u);
    // The next commit takes number 58 from the cashier's counter. The receipt and the posting both
    // get identifier 2.
    EXPECT_EQ(r.rows[0].NR, 58);
    EXPECT_EQ(r.IDCHIT, 2);
    EXPECT_EQ(r.IDANUL, 2);
    EXPECT_EQ(counters->peek("CASIER1", "CHIT"), "59");
    EXPECT_EQ(value("SELECT SUMAC FROM Debit WHERE IDDEB = 1"), "0");
    // The debit's old SUMAC of 1000 is kept under the new IDANUL, while the debit itself drops to
    // 0.
    EXPECT_EQ(value("SELECT IDANUL || '/' || SUMAINI || '/' || SUMAC FROM UndelDebit"),
              "2/1000/1000");
}

TEST_F(PaymentCommit, TransferKeepsTheReceiptNumber) {
    auto a = account();
    a.enter(Grid::Debits, 0, 1030);
    // A transfer lets the number be typed. It is stored as typed, with series "-" and TIP "V", is
    // not printed, and leaves the cashier's counter at 57.
    const auto r = post(a, [](Confirmation& c) {
        c.choice = "VIRAMENT";
        EXPECT_TRUE(numberEditable(c));
        c.number = "12";
    });
    EXPECT_EQ(r.kind, DocumentKind::Transfer);
    EXPECT_FALSE(r.print());
    EXPECT_EQ(value("SELECT TIP || '/' || TRIM(SERIA) || '/' || NR FROM Chitante"), "V/-/12");
    EXPECT_EQ(counters->peek("CASIER1", "CHIT"), "57");
}

TEST_F(PaymentCommit, ChecksRefuseWithTheirMessagesAndWriteNothing) {
    auto a = account();
    // An accounting note: 30 moved from the guard fee to the debit.
    a.enter(Grid::Fees, 0, -30);
    a.enter(Grid::Debits, 0, 30);
    EXPECT_EQ(refusal(a, [](Confirmation& c) { c.number = "0"; }), kWrongNumber);
    EXPECT_EQ(refusal(a, [](Confirmation& c) { c.number = "abc"; }), kWrongNumber);

    a.clearEntered();
    a.enter(Grid::Fees, 0, 30);
    EXPECT_EQ(refusal(a, [](Confirmation& c) { c.payer = "   "; }), kMissingPayer);
    // A user whose role is Necunoscut counts as not logged in.
    EXPECT_EQ(refusal(a, {}, {"X", "", app::Role::Necunoscut, ""}), kNotLoggedIn);

    // Once 2009 is closed, a confirmation dated 31 December 2009 is refused with the closed-year
    // message.
    counters->set("VARIABILE", "ANINCHIS", "2009");
    EXPECT_EQ(refusal(a, [](Confirmation& c) { c.date = Date{std::chrono::year{2009} / 12 / 31}; }),
              "Anul 2009 este inchis!\r\nNu mai puteti lucra in el! Adios...");

    // Without a classification code for the fee's group, the commit is refused with the message
    // naming the group.
    db().execute("UPDATE CODCL SET CODCLF = '' WHERE GRUPA = 'Paza'");
    EXPECT_EQ(refusal(a, {}),
              "Nu aveti Contul la Paza!\r\nApasati pe butonul Coduri clasificare si adaugati-l!");
    EXPECT_EQ(count("Chitante"), 0);
    EXPECT_EQ(count("UndelSold"), 0);
    EXPECT_EQ(value("SELECT SUMA FROM Datorii"), "30");
    // None of the refused commits wrote a receipt or a snapshot, or moved the posting counter.
    EXPECT_EQ(counters->peek("SERVER", "IDANUL"), "1");

    // A posting whose only amount changed nothing has no line.
    auto b = account();
    // An amount on a row that changes nothing leaves the posting without lines.
    // emptyPostingRefusal gives the refusal for such a posting before any commit.
    b.taxes[1].ACHITAT = -10;
    auto empty = postPayment(db(), *counters, b, "CASIER1");
    ASSERT_TRUE(emptyPostingRefusal(empty));
    EXPECT_STREQ(emptyPostingRefusal(empty)->what(),
                 "Nu ati facut nici o operatiune!\r\nNu aveti ce opera...");

    // The code added, the closed year 2009 does not stop a posting of 2010; the payer is
    // stored tidied.
    db().execute("UPDATE CODCL SET CODCLF = '36.02.50' WHERE GRUPA = 'Paza'");
    auto posting = postPayment(db(), *counters, a, "CASIER1");
    auto confirmation = openConfirmation(posting, a);
    confirmation.payer = "  ion   popescu  ";
    // The line's code is cleared and then read again from CODCL, so the commit stores the code
    // added above.
    posting.lines[0].CODCLAS.clear();
    refreshClassificationCodes(db(), posting, a);
    const auto r = commitPosting(db(), *counters, a, posting, confirmation, cashier());
    // The payer is stored in capitals, with blanks trimmed and collapsed.
    EXPECT_EQ(r.rows[0].PLATNUME, "ION POPESCU");
    EXPECT_EQ(value("SELECT PLATNUME || '/' || CODCLAS FROM Chitante"), "ION POPESCU/36.02.50");
}

TEST_F(PaymentCommit, BalancesChangedByAnotherWorkstationAreNotOverwritten) {
    // Two workstations on one folder compute the same household's account.
    db::Database other(state.dataFolder, dir / "other");
    auto mine = account();
    auto theirs = account(other);
    theirs.enter(Grid::Taxes, 0, 1000);
    post(theirs, {}, cashier(), &other);
    EXPECT_EQ(value("SELECT REST FROM SoldCalc WHERE IDRES = 1"), "1129");

    // Committing mine would write balances computed before their payment.
    mine.enter(Grid::Taxes, 0, 1929);
    // Mine was computed before their payment, so the commit is refused. It writes no balance or
    // receipt and leaves IDANUL at 2.
    EXPECT_EQ(refusal(mine, {}), kStaleAccount);
    EXPECT_EQ(value("SELECT REST FROM SoldCalc WHERE IDRES = 1"), "1129");
    EXPECT_EQ(value("SELECT COUNT(DISTINCT IDCHIT) FROM Chitante"), "1");
    EXPECT_EQ(counters->peek("SERVER", "IDANUL"), "2");

    // Recalculated, the account shows what is left and the payment goes through.
    mine = account();
    // The recalculated account owes 1929 - 1000 = 929, and paying that clears REST and DATOR.
    EXPECT_EQ(mine.taxes[0].DEPLATA, 929);
    mine.enter(Grid::Taxes, 0, 929);
    post(mine);
    EXPECT_EQ(value("SELECT REST || '/' || DATOR FROM SoldCalc WHERE IDRES = 1"), "0/0");
}

}  // namespace
}  // namespace rarove::collect::test
