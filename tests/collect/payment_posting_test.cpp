// Distribution of typed amounts over a household's rows, the document kind, grouping and
// moving a grouped line's amount between its parts. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include "collect/payment_posting.h"

namespace {

using namespace std::chrono;
using rarove::collect::AccountRules;
using rarove::collect::Date;
using rarove::collect::DocumentKind;
using rarove::collect::DocumentLine;
using rarove::collect::HouseholdAccount;
using rarove::collect::NewTaxBalance;
using rarove::collect::TaxRow;

// Shorthand so the cases below can write a date as d(2010, 3, 31).
constexpr Date d(int y, unsigned m, unsigned dd) {
    return Date{year{y}, month{m}, day{dd}};
}

// Every row gets IDRES 7 and the group "Impozit pe cladiri", so each expected NewTaxBalance starts
// with 7 and each expected line uses line()'s default group. The remaining values follow tax()'s
// argument order (SUMA, REST, REDUC, DATOR, DEPOZ, MAJOR), and the expected balances below list
// theirs in that same order after the 7.
TaxRow tax(std::int64_t suma, std::int64_t rest, std::int64_t reduc, std::int64_t dator = 0,
           std::int64_t depoz = 0, std::int64_t major = 0) {
    TaxRow t;
    t.IDRES = 7;
    t.GRUPA = "Impozit pe cladiri";
    t.SUMA = suma;
    t.REST = rest;
    t.REDUC = reduc;
    t.DATOR = dator;
    t.DEPOZ = depoz;
    t.MAJOR = major;
    return t;
}

// DOCJUS is the explanation that groupLines compares: two fees of one GRUPA with equal DOCJUS end
// up as one grouped line.
rarove::collect::FeeRow fee(std::int64_t id, const std::string& group, const std::string& docjus,
                            std::int64_t suma, std::int64_t rest = 0, std::int64_t reduc = 0) {
    rarove::collect::FeeRow f;
    f.IDDAT = id;
    f.GRUPA = group;
    f.DOCJUS = docjus;
    f.SUMA = suma;
    f.REST = rest;
    f.REDUC = reduc;
    return f;
}

// recalculate runs after the source rows are replaced. That way derived values, such as the
// DEPLATA checked in the increases test, come from these rows and not from the empty source.
// noIncreases goes on the household and faraMajorari goes on the rules, so the two switches reach
// different inputs.
HouseholdAccount account(Date date, std::vector<TaxRow> taxes,
                         std::vector<rarove::collect::FeeRow> fees = {},
                         std::vector<rarove::collect::DebitRow> debits = {},
                         bool noIncreases = false, bool faraMajorari = false) {
    rarove::reg::Household h;
    h.id = 1;
    h.name = "POP ION";
    h.type = "FIZICA";
    h.noIncreases = noIncreases;
    AccountRules rules;
    rules.FARAMAJORARI = faraMajorari;
    auto a = HouseholdAccount::fromSource(h, date, rules, {});
    a.taxes = std::move(taxes);
    a.fees = std::move(fees);
    a.debits = std::move(debits);
    a.recalculate();
    return a;
}

// Parts come in the order restanta, majorest, depozit, curent, major, reducere. changeLineSplit
// takes its six values in the same order. sumOfParts subtracts the reduction: for the first case,
// 2000 - 200 = 1800, which is the typed amount.
DocumentLine line(std::string tip, std::int64_t restanta, std::int64_t majorest,
                  std::int64_t depozit, std::int64_t curent, std::int64_t major,
                  std::int64_t reducere, std::string denum = "",
                  std::string grupa = "Impozit pe cladiri") {
    DocumentLine l;
    l.GRUPA = std::move(grupa);
    l.DENUM = std::move(denum);
    l.TIP = std::move(tip);
    l.RESTANTA = restanta;
    l.MAJOREST = majorest;
    l.DEPOZIT = depozit;
    l.CURENT = curent;
    l.MAJOR = major;
    l.REDUCERE = reducere;
    return l;
}

// Each case has one tax row at one date, the amount typed on it, and the expected receipt lines
// and new balance.
struct TaxPostingCase {
    const char* what;
    Date date;
    TaxRow row;
    std::int64_t paid;
    std::vector<DocumentLine> lines;
    NewTaxBalance balance;
};

// Worked checks: in the arrears case, 75 is split 100:20:30 into 50, 10 and 15, leaving DATOR 50
// and MAJOR 10. In the money-on-account case, 2000 on account less 100 arrears, 20 increases and
// 1800 tax after the reduction leaves 80, and with the 50 typed that gives DEPOZ 130.
TEST(PaymentPosting, MainTaxDistribution) {
    const TaxPostingCase cases[] = {
        {"exactly the total before 31 March",
         d(2010, 3, 31),
         tax(2000, 2000, 200),
         1800,
         {line("C", 0, 0, 0, 2000, 0, 200)},
         {7, 2000, 0, 200, 0, 0, 0}},
        {"one leu less: no reduction",
         d(2010, 3, 31),
         tax(2000, 2000, 200),
         1799,
         {line("C", 0, 0, 0, 1799, 0, 0)},
         {7, 2000, 201, 200, 0, 0, 0}},
        {"more than the total in October: surplus on account",
         d(2010, 10, 15),
         tax(2000, 2000, 200),
         2300,
         {line("C", 0, 0, 48, 2000, 252, 0)},
         {7, 2000, 0, 0, 0, 48, 0}},
        {"arrears 100, increases 20, new increase 30, paid 75",
         d(2010, 12, 15),
         tax(0, 0, 0, 100, 0, 20),
         75,
         {line("C", 50, 10, 0, 0, 15, 0)},
         {7, 0, 0, 0, 50, 0, 10}},
        {"November, less than the first instalment and its increase",
         d(2010, 11, 15),
         tax(2000, 2000, 200),
         596,
         {line("C", 0, 0, 0, 500, 96, 0)},
         {7, 2000, 1500, 0, 0, 0, 0}},
        {"mid-year, the first instalment in full, part of the second",
         d(2010, 5, 1),
         tax(2000, 2000, 0),
         1500,
         {line("C", 0, 0, 0, 1469, 31, 0)},
         {7, 2000, 531, 0, 0, 0, 0}},
        {"money on account left after the dues takes the whole amount",
         d(2010, 3, 15),
         tax(2000, 2000, 200, 100, 2000, 20),
         50,
         {line("C", 0, 0, 50, 0, 0, 0)},
         {7, 2000, 0, 200, 0, 130, 0}},
    };
    // A fresh account per case, so no case sees another's ACHITAT or balances.
    for (const auto& c : cases) {
        auto a = account(c.date, {c.row});
        a.taxes[0].ACHITAT = c.paid;
        const auto dist = rarove::collect::distributePayment(a);
        EXPECT_EQ(dist.kind, DocumentKind::Receipt) << c.what;
        EXPECT_EQ(dist.lines, c.lines) << c.what;
        ASSERT_EQ(dist.FinalTmp.size(), 1u) << c.what;
        EXPECT_EQ(dist.FinalTmp[0], c.balance) << c.what;
        // Whatever the split, the document's parts, with the reduction subtracted, must add up to
        // exactly what was typed.
        std::int64_t total = 0;
        for (const auto& l : dist.lines)
            total += l.sumOfParts();
        EXPECT_EQ(total, c.paid) << c.what;
    }
}

TEST(PaymentPosting, MoneyOnAccountSettlesRowsWithNothingTyped) {
    // 500 on account: pays arrears 100 and increases 20, then 380 of the year's tax.
    auto a = account(d(2010, 3, 15), {tax(2000, 2000, 200, 100, 500, 20)},
                     {fee(3, "Paza", "Taxa paza", 30)});
    // The fee gets 10 typed so that the payment is not refused as empty. The only document line is
    // that fee's. The tax row is settled from money on account alone, and 2000 - 380 leaves REST
    // 1620.
    a.fees[0].ACHITAT = 10;
    auto dist = rarove::collect::distributePayment(a);
    ASSERT_EQ(dist.lines.size(), 1u);
    EXPECT_EQ(dist.lines[0].GRUPA, "Paza");
    EXPECT_EQ(dist.FinalTmp[0], (NewTaxBalance{7, 2000, 1620, 200, 0, 0, 0}));

    // Less on account than arrears with increases: used up against both in proportion.
    a = account(d(2010, 3, 15), {tax(0, 0, 0, 100, 30, 50)}, {fee(3, "Paza", "Taxa paza", 30)});
    // 30 on account against 100 arrears and 50 increases is taken as 20 and 10, leaving 80 and 40.
    a.fees[0].ACHITAT = 10;
    dist = rarove::collect::distributePayment(a);
    EXPECT_EQ(dist.FinalTmp[0], (NewTaxBalance{7, 0, 0, 0, 80, 0, 40}));
}

TEST(PaymentPosting, IncreasesChargedUnlessNoIncreaseSwitchIsOn) {
    // NOTAX "DA": the account shows no increases whatever the switch; the posting charges
    // them unless FARAMAJORARI is on.
    for (const bool faraMajorari : {false, true}) {
        // With the household's switch on, DEPLATA shows only the 100 arrears, not the 20
        // increases. Of the 150 typed, 100 and 20 go to arrears and increases, and the remaining
        // 30 becomes either a new increase or, with FARAMAJORARI on, money on account.
        auto a = account(d(2010, 12, 15), {tax(0, 0, 0, 100, 0, 20)}, {}, {}, true, faraMajorari);
        EXPECT_EQ(a.taxes[0].DEPLATA, 100);
        a.taxes[0].ACHITAT = 150;
        const auto dist = rarove::collect::distributePayment(a);
        const auto expected =
            faraMajorari ? line("C", 100, 20, 30, 0, 0, 0) : line("C", 100, 20, 0, 0, 30, 0);
        EXPECT_EQ(dist.lines, std::vector<DocumentLine>{expected}) << faraMajorari;
    }
}

TEST(PaymentPosting, KindsAndRefusals) {
    // The 120 on account is not a typed amount, so with nothing in ACHITAT the first call must be
    // refused.
    auto a =
        account(d(2010, 3, 31), {tax(0, 0, 0, 0, 120)},
                {fee(1, "Apa potabila", "Contract 1", 100), fee(2, "Paza", "Contract 2", 100)});
    try {
        rarove::collect::distributePayment(a);
        ADD_FAILURE() << "nothing typed was accepted";
    } catch (const rarove::collect::Refusal& r) {
        EXPECT_EQ(r.title(), "Operare");
        EXPECT_STREQ(r.what(), "Nu aveti nimic operat!");
    }
    // -30 and +50 net to 20, not 0, so the accounting note is refused.
    a.fees[0].ACHITAT = -30;
    a.fees[1].ACHITAT = 50;
    try {
        rarove::collect::distributePayment(a);
        ADD_FAILURE() << "an unbalanced note was accepted";
    } catch (const rarove::collect::Refusal& r) {
        EXPECT_STREQ(r.what(), "Nota contabila nu se inchide cu 0!");
    }

    // Accounting note moving 50 from one fee to another.
    a.fees[0].ACHITAT = -50;
    // -50 and +50 net to 0, which makes the document an accounting note and not a receipt.
    auto dist = rarove::collect::distributePayment(a);
    EXPECT_EQ(dist.kind, DocumentKind::AccountingNote);
    // Series "AB" and number 57 are what a receipt would carry. The lambda supplies CODCLAS from
    // the group name.
    const rarove::collect::GroupingContext context{"AB", 57,
                                                   [](const std::string& g) { return "COD " + g; }};
    auto grouped = rarove::collect::groupLines(dist.lines, context);
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(grouped[0].GRUPA, "Apa potabila");
    EXPECT_EQ(grouped[0].TIP, "N");
    // A note's lines ignore the context's series and number and carry "N.C.", an empty series and
    // number 0.
    EXPECT_EQ(grouped[0].DOCJUS, "N.C.");
    EXPECT_EQ(grouped[0].SERIA, "");
    EXPECT_EQ(grouped[0].NR, 0);
    EXPECT_EQ(grouped[0].CURENT, -50);
    EXPECT_EQ(grouped[0].TOTAL, -50);
    EXPECT_EQ(grouped[1].GRUPA, "Paza");
    EXPECT_EQ(grouped[1].CURENT, 50);
    EXPECT_EQ(grouped[1].TOTAL, 50);
    EXPECT_EQ(grouped[1].CODCLAS, "COD Paza");
    ASSERT_EQ(dist.FTaxe.size(), 2u);
    EXPECT_EQ(dist.FTaxe[0].REST, 50);  // taken back: owed again
    // Fee 2 had SUMA 100 and nothing left from before, so the 50 moved onto it comes off SUMA: 100
    // - 50.
    EXPECT_EQ(dist.FTaxe[1].SUMA, 50);

    // Only negative amounts: money on account paid back by payment order.
    a.fees[0].ACHITAT = a.fees[1].ACHITAT = 0;
    // The fees are reset to 0 so that only the tax row carries an amount. With every typed amount
    // negative, the document is a payment order.
    a.taxes[0].ACHITAT = -120;
    dist = rarove::collect::distributePayment(a);
    EXPECT_EQ(dist.kind, DocumentKind::PaymentOrder);
    grouped = rarove::collect::groupLines(dist.lines, context);
    ASSERT_EQ(grouped.size(), 1u);
    EXPECT_EQ(grouped[0].DOCJUS, "O.P.");
    EXPECT_EQ(grouped[0].TIP, "O");
    EXPECT_EQ(grouped[0].DEPOZIT, -120);
    EXPECT_EQ(dist.FinalTmp[0].DEPOZ, 0);
}

TEST(PaymentPosting, DebitsAndGroupedFees) {
    rarove::collect::DebitRow debit;
    debit.IDDEB = 4;
    debit.GRUPA = "Vanzare teren";
    debit.DOCJUS = "Contract 9";
    debit.CATEG = "Cumparare";
    debit.PENDATA = d(2010, 3, 1);
    debit.SUMAC = 1000;  // 30 days: increase 30, total 1030
    struct Case {
        std::int64_t paid, curent, major, sumac;
    };
    // The 1030 case pays the debit and its increase exactly. In the 1100 case the 70 over goes
    // into CURENT and drives SUMAC to -70. In the 515 case half is paid, split 500 and 15 in the
    // 1000:30 proportion, which leaves SUMAC 500.
    for (const auto& c :
         {Case{1030, 1000, 30, 0}, Case{1100, 1070, 30, -70}, Case{515, 500, 15, 500}}) {
        auto a = account(d(2010, 3, 31), {}, {}, {debit});
        a.debits[0].ACHITAT = c.paid;
        const auto dist = rarove::collect::distributePayment(a);
        ASSERT_EQ(dist.lines.size(), 1u);
        EXPECT_EQ(dist.lines[0].CURENT, c.curent) << c.paid;
        EXPECT_EQ(dist.lines[0].MAJOR, c.major) << c.paid;
        // The line's DENUM is the debit's DOCJUS.
        EXPECT_EQ(dist.lines[0].DENUM, "Contract 9");
        EXPECT_EQ(dist.FDebit[0].SUMAC, c.sumac) << c.paid;
    }

    // Two fees of one kind with the same explanation: one grouped line.
    auto a = account(d(2010, 3, 31), {},
                     {fee(1, "Paza", "Taxa paza", 30), fee(2, "Paza", "Taxa paza", 30, 10)});
    // Fee 2 owes 10 left from before, so its 25 pays that 10 first and the remaining 15 comes off
    // SUMA.
    a.fees[0].ACHITAT = 30;
    a.fees[1].ACHITAT = 25;
    const auto dist = rarove::collect::distributePayment(a);
    const auto grouped = rarove::collect::groupLines(
        dist.lines, {"AB", 57, [](const std::string&) { return std::string("21.A"); }});
    ASSERT_EQ(grouped.size(), 1u);
    EXPECT_EQ(grouped[0].DOCJUS, "CHITANTA");
    EXPECT_EQ(grouped[0].SERIA, "AB");
    EXPECT_EQ(grouped[0].NR, 57);
    // RESTANTA 10 is fee 2's old REST. CURENT 45 is 30 + 15, and TOTAL 55 is both typed amounts
    // together.
    EXPECT_EQ(grouped[0].RESTANTA, 10);
    EXPECT_EQ(grouped[0].CURENT, 45);
    EXPECT_EQ(grouped[0].TOTAL, 55);
    EXPECT_EQ(dist.FTaxe[1].SUMA, 15);  // 30 - (25 - 10)
    EXPECT_EQ(dist.FTaxe[1].REST, 0);
}

TEST(PaymentPosting, MovingAnAmountBetweenPartsKeepsTheTotal) {
    rarove::collect::Posting p;
    auto l = line("C", 100, 10, 0, 40, 0, 0);
    // TOTAL is set by hand to 100 + 10 + 40, the sum every later split must keep.
    l.TOTAL = 150;
    p.lines = {l};
    // Here 10 of CURENT moves to DEPOZIT, and the total stays 150.
    rarove::collect::changeLineSplit(p, "Impozit pe cladiri", {100, 10, 10, 30, 0, 0});
    EXPECT_EQ(p.lines[0].DEPOZIT, 10);
    EXPECT_EQ(p.lines[0].CURENT, 30);
    try {
        // 100 + 10 + 10 + 40 = 160, not 150, so the split is refused and the line keeps its
        // previous parts.
        rarove::collect::changeLineSplit(p, "Impozit pe cladiri", {100, 10, 10, 40, 0, 0});
        ADD_FAILURE() << "a changed total was stored";
    } catch (const rarove::collect::Refusal& r) {
        EXPECT_EQ(r.title(), "Detalii / Modificari");
        EXPECT_STREQ(r.what(),
                     "Suma totala incasata trebuie sa fie 150!\r\nAcum aveti suma 160. Mai "
                     "studiati problema...");
    }
    EXPECT_EQ(p.lines[0].CURENT, 30);
    // A reduction counts negatively.
    rarove::collect::changeLineSplit(p, "Impozit pe cladiri", {0, 0, 0, 160, 0, 10});
    EXPECT_EQ(p.lines[0].REDUCERE, 10);

    const auto a = account(d(2010, 3, 31), {tax(100, 100, 0)});
    // This is true for the group of the account's tax row and false for "Paza", which has no row
    // in this account.
    EXPECT_TRUE(rarove::collect::lineDetailsAvailable(a, "Impozit pe cladiri"));
    EXPECT_FALSE(rarove::collect::lineDetailsAvailable(a, "Paza"));
}

}  // namespace
