// The household account's arithmetic: the increase rule, instalments, reductions, money on
// account and the entry caps. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include "collect/household_account.h"

namespace {

using namespace std::chrono;
using rarove::collect::AccountRules;
using rarove::collect::CalcMajorari;
using rarove::collect::Date;
using rarove::collect::Grid;
using rarove::collect::HouseholdAccount;
using rarove::collect::TaxRow;

// This builds a date from a year, month and day, and can be used in constant tables.
constexpr Date d(int y, unsigned m, unsigned dd) {
    return Date{year{y}, month{m}, day{dd}};
}

// Each case names itself in `what` and gives the no-increase flag, the due date, the payment date,
// the amount and the expected increase.
struct IncreaseCase {
    const char* what;
    bool noIncrease;
    Date due, date;
    std::int64_t amount, expected;
};

// The expected values follow one rule. Each day late up to 1 July adds 0.1 %, each month from July
// to the payment's month adds 2 %, and the sum is rounded half to even. For example, 1000 due 31
// March and paid 15 October gives 92 days, which is 92, plus 4 months, which is 80, for 172.
TEST(CalcMajorari, TableOfCases) {
    const IncreaseCase cases[] = {
        {"on the due date", false, d(2010, 3, 31), d(2010, 3, 31), 1000, 0},
        {"one day late: 0.1 %", false, d(2010, 3, 31), d(2010, 4, 1), 1000, 1},
        {"half a leu rounds to the even 0", false, d(2010, 3, 31), d(2010, 4, 1), 500, 0},
        {"one and a half lei rounds to the even 2", false, d(2010, 3, 31), d(2010, 4, 1), 1500, 2},
        {"before July: days only", false, d(2010, 1, 1), d(2010, 6, 30), 100, 18},
        {"1 July: 181 days and 1 month", false, d(2010, 1, 1), d(2010, 7, 1), 100, 20},
        {"October, first instalment: 92 days + 4 months", false, d(2010, 3, 31), d(2010, 10, 15),
         1000, 172},
        {"October, second instalment: 0 days + 4 months", false, d(2010, 9, 30), d(2010, 10, 15),
         1000, 80},
        {"January 2011 counts 7 months", false, d(2010, 3, 31), d(2011, 1, 10), 100, 23},
        {"no-increase flag", true, d(2010, 3, 31), d(2010, 10, 15), 1000, 0},
        {"amount not positive", false, d(2010, 3, 31), d(2010, 10, 15), -1000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcMajorari(c.noIncrease, c.due, c.date, c.amount), c.expected) << c.what;
}

// A natural person is typed "FIZICA" and a legal one "JURIDICA". The noIncreases flag is copied to
// the household for the NOTAX cases.
rarove::reg::Household household(bool natural = true, bool noIncreases = false) {
    rarove::reg::Household h;
    h.id = 1;
    h.village = "DEAL";
    h.rol = "7";
    h.name = "POP ION";
    h.type = natural ? "FIZICA" : "JURIDICA";
    h.noIncreases = noIncreases;
    return h;
}

struct TaxCase {
    const char* what;
    Date date;
    TaxRow row;  // source fields only
    bool natural = true, noIncreases = false, bonif50 = false, legalReduction = false;
    // Expected CUR1, RAM1, MAJOR1, RED1, DEPLATA.
    std::int64_t CUR1, RAM1, MAJOR1, RED1, DEPLATA;
};

// This builds building-tax row 1 from its source balances alone. Trailing defaults of 0 let most
// cases give only SUMA, REST and REDUC.
TaxRow tax(std::int64_t suma, std::int64_t rest, std::int64_t reduc, std::int64_t dator = 0,
           std::int64_t depoz = 0, std::int64_t major = 0, std::int64_t scutire = 0) {
    TaxRow t;
    t.IDRES = 1;
    t.GRUPA = "Impozit pe cladiri";
    t.SUMA = suma;
    t.REST = rest;
    t.REDUC = reduc;
    t.DATOR = dator;
    t.DEPOZ = depoz;
    t.MAJOR = major;
    t.SCUTIRE = scutire;
    return t;
}

// Instalments from 51 lei up are split in two, and an amount of 49 is all due with the first. SUMA
// 51 in October gives 25 and 26. Their increases, 4.3 and 2.08, round to 6. Money on account
// beyond DATOR pays the first instalment first: 1600 - 100 = 1500 clears 1000 and leaves a second
// of 500, whose increase is 40.
TEST(HouseholdAccount, MainTaxRows) {
    const TaxCase cases[] = {
        {"31 March: reduction, no increase", d(2010, 3, 31), tax(2000, 2000, 200), true, false,
         false, false, 1800, 0, 0, 200, 1800},
        {"1 April: no reduction, one day on the first instalment", d(2010, 4, 1),
         tax(2000, 2000, 200), true, false, false, false, 2000, 0, 1, 0, 2001},
        {"October: 172 on the first and 80 on the second instalment", d(2010, 10, 15),
         tax(2000, 2000, 200), true, false, false, false, 2000, 0, 252, 0, 2252},
        {"SUMA 49: no reduction without BONIF50", d(2010, 3, 31), tax(49, 49, 5), true, false,
         false, false, 49, 0, 0, 0, 49},
        {"SUMA 49: reduction with BONIF50", d(2010, 3, 31), tax(49, 49, 5), true, false, true,
         false, 44, 0, 0, 5, 44},
        {"SUMA 49 in October: all due with the first instalment", d(2010, 10, 15), tax(49, 49, 5),
         true, false, false, false, 49, 0, 8, 0, 57},
        {"SUMA 51 in October: instalments 25 and 26", d(2010, 10, 15), tax(51, 51, 0), true, false,
         false, false, 51, 0, 6, 0, 57},
        {"SUMA 51, first instalment paid", d(2010, 10, 15), tax(51, 26, 0), true, false, false,
         false, 26, 0, 2, 0, 28},
        {"arrears: increase from 1 January", d(2010, 10, 15), tax(0, 0, 0, 1000), true, false,
         false, false, 0, 1000, 261, 0, 1261},
        {"established MAJOR 30 without arrears, counted once", d(2010, 10, 15),
         tax(2000, 2000, 0, 0, 0, 30), true, false, false, false, 2000, 0, 282, 0, 2282},
        {"DEPOZ above DATOR pays the first instalment", d(2010, 10, 15),
         tax(2000, 2000, 0, 100, 1100), true, false, false, false, 2000, -1000, 80, 0, 1080},
        {"DEPOZ above DATOR and the first instalment lowers the second", d(2010, 10, 15),
         tax(2000, 2000, 0, 100, 1600), true, false, false, false, 2000, -1500, 40, 0, 540},
        {"NOTAX: no increases, established MAJOR left out", d(2010, 10, 15),
         tax(2000, 2000, 0, 1000, 0, 30), true, true, false, false, 2000, 1000, 0, 0, 3000},
        {"legal person without REDUCERE_JURIDICE", d(2010, 3, 31), tax(2000, 2000, 200), false,
         false, false, false, 2000, 0, 0, 0, 2000},
        {"legal person with REDUCERE_JURIDICE", d(2010, 3, 31), tax(2000, 2000, 200), false, false,
         false, true, 1800, 0, 0, 200, 1800},
        {"exemption: nothing current", d(2010, 10, 15), tax(2000, 2000, 200, 0, 0, 0, 2000), true,
         false, false, false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        AccountRules rules;
        rules.BONIF50 = c.bonif50;
        rules.REDUCERE_JURIDICE = c.legalReduction;
        // FARAMAJORARI off: the account still honours NOTAX.
        auto a =
            HouseholdAccount::fromSource(household(c.natural, c.noIncreases), c.date, rules, {});
        a.taxes.push_back(c.row);
        a.recalculate();
        const auto& t = a.taxes.front();
        EXPECT_EQ(t.CUR1, c.CUR1) << c.what;
        EXPECT_EQ(t.RAM1, c.RAM1) << c.what;
        EXPECT_EQ(t.MAJOR1, c.MAJOR1) << c.what;
        EXPECT_EQ(t.RED1, c.RED1) << c.what;
        EXPECT_EQ(t.DEPLATA, c.DEPLATA) << c.what;
        // With only one row, the account's total is that row's DEPLATA.
        EXPECT_EQ(a.totalDue(), c.DEPLATA) << c.what;
    }
}

TEST(HouseholdAccount, DebitsFeesTotalsAndEntryCaps) {
    // On 31 March the purchase, due 1 March, is 30 days late. At 0.1 % on 1000 that is an increase
    // of 30.
    auto a = HouseholdAccount::fromSource(household(), d(2010, 3, 31), AccountRules{}, {});
    rarove::collect::DebitRow bought;
    bought.IDDEB = 1;
    bought.GRUPA = "Vanzare teren";
    bought.CATEG = "Cumparare";
    bought.PENDATA = d(2010, 3, 1);
    bought.SUMAC = 1000;
    auto sold = bought;
    sold.IDDEB = 2;
    sold.CATEG = "Vanzare";
    sold.PENDATA = d(2009, 1, 1);
    a.debits = {bought, sold};
    rarove::collect::FeeRow fee;
    fee.IDDAT = 1;
    fee.GRUPA = "Paza";
    fee.SUMA = 50;
    fee.REST = 30;
    fee.REDUC = 10;
    a.fees = {fee};
    // A fee's due amount is 50 current plus 30 arrears minus the 10 reduction, 70. The tax row
    // holds only money on account.
    a.taxes = {tax(0, 0, 0, 0, 120)};  // money on account only: "Total de plata" -120
    a.recalculate();

    EXPECT_EQ(a.debits[0].MAJOR, 30);  // 30 days at 0.1 %
    EXPECT_EQ(a.debits[0].DEPLATA, 1030);
    EXPECT_EQ(a.debits[1].MAJOR, 0);  // only purchases carry increases
    EXPECT_EQ(a.fees[0].CUR1, 50);
    EXPECT_EQ(a.fees[0].REST1, 30);
    EXPECT_EQ(a.fees[0].DEPLATA, 70);
    EXPECT_EQ(a.taxes[0].DEPLATA, -120);
    EXPECT_EQ(a.totalDue(), 1030 + 1000 + 70 - 120);

    // An entry is capped at the row's due amount: -500 becomes -120 and 100 becomes 70. A debit
    // takes the whole 2000.
    EXPECT_EQ(a.enter(Grid::Taxes, 0, -500), -120);   // a negative cap
    EXPECT_EQ(a.enter(Grid::Fees, 0, 100), 70);       // fees never above what is due
    EXPECT_EQ(a.enter(Grid::Debits, 0, 2000), 2000);  // surplus goes on account at posting
    EXPECT_EQ(a.totalEntered(), -120 + 70 + 2000);
    // Toggling fills the row with its full SUMAC of 1000, and a second toggle clears it again.
    EXPECT_EQ(a.toggleFullAmount(Grid::Debits, 1), 1000);
    EXPECT_EQ(a.toggleFullAmount(Grid::Debits, 1), 0);
    // Recalculating clears every entered amount, so the earlier 1950 drops to 0.
    a.recalculate();
    EXPECT_EQ(a.totalEntered(), 0);
}

}  // namespace
