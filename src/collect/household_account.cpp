/*
 * Builds a household's account from three queries, readSourceRows for the SoldCalc, Datorii and
 * Debit rows, and fromSource turns each value row, by column position, into a TaxRow, FeeRow or
 * DebitRow. recalculate then fills the computed fields of every row from its source fields and the
 * account date. enter and toggleFullAmount reach a row's ACHITAT and DEPLATA through entered, and
 * the totals sum over the three sets. All money rounding goes through divideHalfEven.
 */
#include "collect/household_account.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "app/app_state.h"
#include "app/settings.h"
#include "app/text.h"
#include "db/database.h"

namespace rarove::collect {

using namespace std::chrono;

// ---- fixed point ----

std::int64_t divideHalfEven(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0) throw std::invalid_argument("divideHalfEven: impartire la 0");
    // Moving the sign to the numerator lets the floor step below assume a positive denominator:
    // divideHalfEven(5, -2) works on -5 / 2.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    std::int64_t q = numerator / denominator;
    std::int64_t r = numerator % denominator;
    // C++ division truncates toward zero; this turns it into floor division so r lies in [0,
    // denominator): -5 / 2 gives q -2, r -1, adjusted to q -3, r 1.
    if (r < 0) {  // floor division
        q -= 1;
        r += denominator;
    }
    // q <= exact < q + 1; r / denominator is the fraction.
    if (2 * r > denominator || (2 * r == denominator && (q % 2 != 0))) ++q;
    // Ties go to the even neighbour: 5/2 gives q 2 (even, kept), 7/2 gives 3 then 4, and -5/2
    // gives -3 then -2.
    return q;
}

std::int64_t ratio4(std::int64_t numerator, std::int64_t denominator) {
    // ratio4(1, 3) is divideHalfEven(10000, 3) = 3333. The product numerator x 10 000 must fit in
    // 64 bits.
    return divideHalfEven(numerator * kFixedScale, denominator);
}

std::int64_t applyRatio(std::int64_t ratio, std::int64_t lei) {
    // applyRatio(3333, 90) is divideHalfEven(299970, 10000) = 30, from 29.997 rounded.
    return divideHalfEven(ratio * lei, kFixedScale);
}

// ---- dates ----

namespace {

// Only plain digits are accepted: text left over after the digits, a sign that from_chars rejects,
// a negative value or an out-of-range value all give nothing.
std::optional<int> number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// Pads to two digits: 7 gives "07", 12 gives "12".
std::string two(unsigned v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

std::optional<Date> parseDisplayDate(std::string_view text) {
    const auto t = app::trim(text);
    const auto a = t.find('.');
    // b stays npos when the first dot is missing, so a single check covers both missing dots.
    const auto b = a == std::string::npos ? a : t.find('.', a + 1);
    if (b == std::string::npos) return std::nullopt;
    const auto d = number(std::string_view(t).substr(0, a));
    const auto m = number(std::string_view(t).substr(a + 1, b - a - 1));
    const auto y = number(std::string_view(t).substr(b + 1));
    // The year must be exactly four characters, while day and month may have any number of digits:
    // "1.2.2024" and "01.02.2024" are read, "1.2.24" is not.
    if (!d || !m || !y || t.size() - b - 1 != 4) return std::nullopt;
    const Date date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    // ok() rejects impossible dates such as 31.02.2024.
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string displayDate(Date d) {
    return two(static_cast<unsigned>(d.day())) + "." + two(static_cast<unsigned>(d.month())) + "." +
           std::to_string(static_cast<int>(d.year()));
}

std::string isoDate(Date d) {
    return std::to_string(static_cast<int>(d.year())) + "-" +
           two(static_cast<unsigned>(d.month())) + "-" + two(static_cast<unsigned>(d.day()));
}

std::optional<Date> dateFromValue(const db::Value& v) {
    const auto* s = std::get_if<std::string>(&v);
    // Only a ten-character text with dashes at positions 4 and 7 is read; NULL or a non-text value
    // gives nothing.
    if (!s || s->size() != 10 || (*s)[4] != '-' || (*s)[7] != '-') return std::nullopt;
    const auto y = number(std::string_view(*s).substr(0, 4));
    const auto m = number(std::string_view(*s).substr(5, 2));
    const auto d = number(std::string_view(*s).substr(8, 2));
    if (!y || !m || !d) return std::nullopt;
    const Date date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

std::int64_t leiFromValue(const db::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    // A double is rounded half away from zero by llround, not half-even.
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    if (const auto* s = std::get_if<std::string>(&v)) {
        const auto t = app::trim(*s);
        std::int64_t r = 0;
        // from_chars stops at the first non-digit, and the end pointer is not checked, so "40.75"
        // reads 40. Text that starts with no number reads 0.
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), r);
        return ec == std::errc() ? r : 0;
    }
    // Any other kind of value, NULL among them, reads 0.
    return 0;
}

std::string textFromValue(const db::Value& v) {
    return db::isNull(v) ? std::string() : db::toText(v);
}

// ---- the increase rule ----

std::int64_t CalcMajorari(bool noIncrease, Date due, Date date, std::int64_t amount) {
    // A due date on or after the calculation date, a non-positive amount or the no-increase flag
    // gives 0.
    if (noIncrease || sys_days(date) <= sys_days(due) || amount <= 0) return 0;
    std::int64_t days = 0, months = 0;
    if (sys_days(date) < sys_days(kIncreaseSwitchDate)) {
        days = (sys_days(date) - sys_days(due)).count();
    } else {
        // From the switch date on, days count only up to 1 July 2010, and months count from July
        // 2010 to the month of `date`, whatever its day.
        days = std::max<std::int64_t>(0, (sys_days(kIncreaseSwitchDate) - sys_days(due)).count());
        // Example: due 1 January 2010 and date 15 March 2011 give days 181 and months 12 + (3 - 6)
        // = 9. With amount 1000, the return below gives 1000 x (181 + 180) / 1000 = 361.
        months = 12 * (static_cast<int>(date.year()) - 2010) +
                 (static_cast<int>(static_cast<unsigned>(date.month())) - 6);
    }
    // amount x days x 0.1 / 100 + amount x months x 2 / 100, in thousandths of a leu: exact.
    return divideHalfEven(amount * (days + 20 * months), 1000);
}

Instalments instalments(std::int64_t SUMA, std::int64_t REST) {
    Instalments i;
    if (SUMA >= 50) {
        i.first = SUMA / 2;
        i.second = SUMA - i.first;
        // SUMA 101 gives first 50 and second 51. With REST 70, 51 < 70, so 19 remains of the first
        // and 51 of the second. With REST 40, 0 remains of the first and 40 of the second.
        if (i.second >= REST) {
            i.firstRemaining = 0;
            i.secondRemaining = REST;
        } else {
            i.firstRemaining = std::max<std::int64_t>(0, REST - i.second);
            i.secondRemaining = i.second;
        }
    } else {
        i.first = SUMA;
        i.firstRemaining = REST;
        i.secondRemaining = 0;
    }
    return i;
}

// ---- rows ----

bool isMainTaxKind(std::string_view group) {
    // Compares with the first four entries of app::kTaxKinds only.
    for (size_t k = 0; k < 4; ++k)
        if (group == app::kTaxKinds[k]) return true;
    return false;
}

AccountRules AccountRules::from(const app::Settings& settings) {
    AccountRules r;
    r.year = app::kWorkingYear;
    r.BONIF50 = settings.reductionUnder50();
    r.REDUCERE_JURIDICE = settings.legalPersonsReduction();
    r.FARAMAJORARI = settings.withoutIncreases();
    return r;
}

void computeTaxRow(TaxRow& row, Date date, bool noIncrease, bool naturalPerson,
                   const AccountRules& rules) {
    // 1 January starts the increases on arrears; 31 March and 30 September are the deadlines of
    // the two instalments.
    const Date jan1 = rules.year / January / 1;
    const Date mar31 = rules.year / March / 31;
    const Date sep30 = rules.year / September / 30;
    const auto inst = instalments(row.SUMA, row.REST);

    // The reduction is dropped under an exemption, for legal persons unless REDUCERE_JURIDICE is
    // set, and for a year's tax under 50 unless BONIF50 is set.
    std::int64_t R = row.SCUTIRE != 0 ? 0 : row.REDUC;
    if (!naturalPerson && !rules.REDUCERE_JURIDICE) R = 0;
    if (row.SUMA < 50 && !rules.BONIF50) R = 0;

    // Negative DATOR or DEPOZ count as 0. A is arrears minus money on account, and a negative A is
    // money on account.
    const std::int64_t A =
        std::max<std::int64_t>(row.DATOR, 0) - std::max<std::int64_t>(row.DEPOZ, 0);
    std::int64_t V = A > 0 ? CalcMajorari(noIncrease, jan1, date, A) : 0;

    std::int64_t C = 0;
    if (row.SCUTIRE == 0) {
        // Until 31 March the reduction comes off a positive REST. After that date the reduction
        // lapses and the unpaid instalments draw increases.
        if (sys_days(date) <= sys_days(mar31)) {
            C = row.REST > 0 ? row.REST - R : row.REST;
        } else {
            C = row.REST;
            R = 0;
            // Money on account pays the first instalment first.
            const std::int64_t P1 = A < 0 ? inst.firstRemaining + A : inst.firstRemaining;
            // Money on account first covers the first instalment: firstRemaining 29 with A -40
            // gives P1 -11, so no increase on the first.
            if (P1 > 0) V += CalcMajorari(noIncrease, mar31, date, P1);
            if (sys_days(date) > sys_days(sep30)) {
                // A negative P1 is money left over, and it comes off the second instalment:
                // secondRemaining 51 with P1 -11 gives P2 40.
                const std::int64_t P2 = P1 < 0 ? inst.secondRemaining + P1 : inst.secondRemaining;
                if (P2 > 0) V += CalcMajorari(noIncrease, sep30, date, P2);
            }
        }
    }
    std::int64_t established = row.MAJOR;
    // The no-increase flag drops the established MAJOR too, not only the new increases.
    if (noIncrease) {
        V = 0;
        established = 0;
    }
    row.CUR1 = C;
    row.RAM1 = A;
    row.RED1 = R;
    row.SCUT1 = row.SCUTIRE;
    row.MAJOR1 = V + established;
    // Example: A 30, C 90, V 5 and MAJOR 10 give DEPLATA 135.
    row.DEPLATA = A + C + V + established;
    row.ACHITAT = 0;
}

void computeFeeRow(FeeRow& row) {
    row.CUR1 = row.SUMA;
    row.REST1 = row.REST;
    // SUMA 100, REST 20 and REDUC 10 give DEPLATA 110.
    row.DEPLATA = row.REST + row.SUMA - row.REDUC;
    row.ACHITAT = 0;
}

void computeDebitRow(DebitRow& row, Date date) {
    row.MAJOR = 0;
    if (row.PENDATA) {
        const std::int64_t days = (sys_days(date) - sys_days(*row.PENDATA)).count();
        // Only a "Cumparare" debit with a penalty date not after the calculation date draws 0.1 %
        // a day: SUMAC 500 over 30 days gives divideHalfEven(15000, 1000) = 15.
        if (days >= 0 && row.SUMAC >= 0 && row.CATEG == "Cumparare")
            row.MAJOR = divideHalfEven(row.SUMAC * days, 1000);
    }
    row.DEPLATA = row.SUMAC + row.MAJOR;
    row.ACHITAT = 0;
}

// ---- reading ----

namespace {

// fromSource reads these columns by position, so the select list and those indexes must change
// together. DATORI, DEPOZI and MAJORI are not mapped to TaxRow, but they stay in source_ and take
// part in the SourceRows comparison.
const char* const kBalanceQuery =
    "SELECT IDRES, GRUPA, SUMA, REST, REDUC, SCUTIRE, DATOR, DEPOZ, MAJOR, TIP, DATORI, DEPOZI, "
    "MAJORI FROM SoldCalc WHERE IDGOS = ?";
// The four placeholders take the four main tax kinds. A NULL GRUPA is compared as '', so such rows
// are kept.
const char* const kDueQuery =
    "SELECT IDDAT, GRUPA, DENUM, DOCJUS, NR, TIP, SUMA, DINDATA, SUMA2, RESTINI, REST, REDUC "
    "FROM Datorii WHERE IDGOS = ? AND (IFNULL(SUMA, 0) + IFNULL(REST, 0) - IFNULL(REDUC, 0)) <> 0 "
    "AND IFNULL(GRUPA, '') NOT IN (?, ?, ?, ?)";
const char* const kDebitQuery =
    "SELECT IDDEB, GRUPA, DOCJUS, NR, CATEG, DENUM, DINDATA, PENDATA, SUMAINI, SUMAC "
    "FROM Debit WHERE IDGOS = ? AND IFNULL(SUMAC, 0) <> 0";

std::vector<std::vector<db::Value>> rowsOf(db::Database& db, const char* sql,
                                           const std::vector<db::Value>& params) {
    return db.query(sql, params).rows;
}

}  // namespace

SourceRows readSourceRows(db::Database& db, std::int64_t idgos) {
    SourceRows s;
    s.balances = rowsOf(db, kBalanceQuery, {idgos});
    std::vector<db::Value> dueParams = {idgos};
    // The names are bound in placeholder order after IDGOS, to match kDueQuery.
    for (size_t k = 0; k < 4; ++k)
        dueParams.emplace_back(std::string(app::kTaxKinds[k]));
    s.dues = rowsOf(db, kDueQuery, dueParams);
    s.debits = rowsOf(db, kDebitQuery, {idgos});
    return s;
}

HouseholdAccount HouseholdAccount::compute(db::Database& db, const reg::Household& household,
                                           Date date, const AccountRules& rules) {
    return fromSource(household, date, rules, readSourceRows(db, household.id));
}

HouseholdAccount HouseholdAccount::fromSource(const reg::Household& household, Date date,
                                              const AccountRules& rules, SourceRows source) {
    HouseholdAccount a;
    a.household_ = household;
    a.date_ = date;
    a.rules_ = rules;
    // source is moved in first, and the rows are read from a.source_, so the account keeps exactly
    // what it was computed from.
    a.source_ = std::move(source);
    const auto L = [](const db::Value& v) { return leiFromValue(v); };
    const auto T = [](const db::Value& v) { return textFromValue(v); };
    // Every row must have at least the columns its query selects; the indexes assume that order.
    for (const auto& r : a.source_.balances) {
        TaxRow t;
        t.IDRES = L(r[0]);
        t.GRUPA = T(r[1]);
        t.SUMA = L(r[2]);
        t.REST = L(r[3]);
        t.REDUC = L(r[4]);
        t.SCUTIRE = L(r[5]);
        t.DATOR = L(r[6]);
        t.DEPOZ = L(r[7]);
        t.MAJOR = L(r[8]);
        t.TIP = T(r[9]);
        a.taxes.push_back(std::move(t));
    }
    for (const auto& r : a.source_.dues) {
        FeeRow f;
        f.IDDAT = L(r[0]);
        f.GRUPA = T(r[1]);
        f.DENUM = T(r[2]);
        f.DOCJUS = T(r[3]);
        f.NR = L(r[4]);
        f.TIP = T(r[5]);
        f.SUMA = L(r[6]);
        f.DINDATA = dateFromValue(r[7]);
        f.SUMA2 = L(r[8]);
        f.RESTINI = L(r[9]);
        f.REST = L(r[10]);
        f.REDUC = L(r[11]);
        a.fees.push_back(std::move(f));
    }
    for (const auto& r : a.source_.debits) {
        DebitRow d;
        d.IDDEB = L(r[0]);
        d.GRUPA = T(r[1]);
        d.DOCJUS = T(r[2]);
        d.NR = L(r[3]);
        d.CATEG = T(r[4]);
        d.DENUM = T(r[5]);
        d.DINDATA = dateFromValue(r[6]);
        d.PENDATA = dateFromValue(r[7]);
        d.SUMAINI = L(r[8]);
        d.SUMAC = L(r[9]);
        a.debits.push_back(std::move(d));
    }
    a.recalculate();
    return a;
}

void HouseholdAccount::recalculate() {
    for (auto& d : debits)
        computeDebitRow(d, date_);
    for (auto& f : fees)
        computeFeeRow(f);
    // reg::kPersonNatural marks a natural person; any other type gets the legal-person reduction
    // rule.
    const bool natural = household_.type == reg::kPersonNatural;
    for (auto& t : taxes)
        computeTaxRow(t, date_, noIncrease(), natural, rules_);
}

std::int64_t HouseholdAccount::totalDue() const {
    std::int64_t s = 0;
    for (const auto& t : taxes)
        s += t.DEPLATA;
    for (const auto& f : fees)
        s += f.DEPLATA;
    for (const auto& d : debits)
        s += d.DEPLATA;
    return s;
}

std::int64_t HouseholdAccount::totalEntered() const {
    std::int64_t s = 0;
    for (const auto& t : taxes)
        s += t.ACHITAT;
    for (const auto& f : fees)
        s += f.ACHITAT;
    for (const auto& d : debits)
        s += d.ACHITAT;
    return s;
}

// Hands back a reference to the row's ACHITAT and its DEPLATA through the out parameter. at()
// throws std::out_of_range for a row past the end.
std::int64_t& HouseholdAccount::entered(Grid grid, std::size_t row, std::int64_t& deplata) {
    switch (grid) {
        case Grid::Taxes:
            deplata = taxes.at(row).DEPLATA;
            return taxes.at(row).ACHITAT;
        case Grid::Fees:
            deplata = fees.at(row).DEPLATA;
            return fees.at(row).ACHITAT;
        case Grid::Debits:
            deplata = debits.at(row).DEPLATA;
            return debits.at(row).ACHITAT;
    }
    // Reached only by a Grid value outside the three enumerators.
    throw std::out_of_range("grid");
}

std::int64_t HouseholdAccount::enter(Grid grid, std::size_t row, std::int64_t amount) {
    std::int64_t deplata = 0;
    auto& achitat = entered(grid, row, deplata);
    achitat = capEnteredAmount(grid, deplata, amount);
    return achitat;
}

std::int64_t HouseholdAccount::toggleFullAmount(Grid grid, std::size_t row) {
    std::int64_t deplata = 0;
    auto& achitat = entered(grid, row, deplata);
    // With DEPLATA 0 the toggle leaves ACHITAT at 0.
    achitat = achitat == deplata ? 0 : deplata;
    return achitat;
}

void HouseholdAccount::clearEntered() {
    for (auto& t : taxes)
        t.ACHITAT = 0;
    for (auto& f : fees)
        f.ACHITAT = 0;
    for (auto& d : debits)
        d.ACHITAT = 0;
}

std::int64_t capEnteredAmount(Grid grid, std::int64_t deplata, std::int64_t achitat) {
    if (grid == Grid::Fees) {
        // The fee cap compares sizes: with DEPLATA 110, a typed 150 or -150 both become 110, and
        // 80 stays 80.
        if (achitat != 0 && std::llabs(deplata) < std::llabs(achitat)) return deplata;
        return achitat;
    }
    // With DEPLATA -100, a typed -150 becomes -100 and -50 stays. A positive amount is never
    // capped.
    if (achitat < 0 && achitat < deplata) return deplata;
    return achitat;
}

}  // namespace rarove::collect
