/*
 * Gathers what one household owes on a date from three tables, all read by its IDGOS and in table
 * order. SoldCalc rows become tax lines completed by collect::computeTaxRow under a fixed set of
 * document rules. Each Datorii row is read once and can feed both the quantity list and the fee
 * lines. Debit rows are completed by collect::computeDebitRow. Every computed DEPLATA is added to
 * one running total, and nothing is kept between calls.
 */
#include "docs/household_amounts.h"

#include <charconv>
#include <cmath>
#include <string>

#include "app/app_state.h"
#include "app/text.h"
#include "db/database.h"

namespace rarove::docs {

namespace {

const char* const kTaxQuery =
    "SELECT IDRES, GRUPA, SUMA, REST, REDUC, SCUTIRE, DATOR, DEPOZ, MAJOR, TIP "
    "FROM SoldCalc WHERE IDGOS = ?";
// The WHERE clause admits a row either for its quantity (CANT above 0) or as a fee outside the
// four groups bound to the last four placeholders. A row can therefore arrive for its quantity
// alone, which is why the fee test is repeated in the callback.
const char* const kDueQuery =
    "SELECT IDDAT, GRUPA, DENUM, DOCJUS, NR, TIP, SUMA, DINDATA, SUMA2, RESTINI, REST, REDUC, "
    "SATUL, CANT, UM FROM Datorii WHERE IDGOS = ? AND (IFNULL(CANT, 0) > 0 OR "
    "((IFNULL(SUMA, 0) <> 0 OR IFNULL(REST, 0) <> 0 OR IFNULL(REDUC, 0) > 0) "
    "AND IFNULL(GRUPA, '') NOT IN (?, ?, ?, ?)))";
const char* const kDebitQuery =
    "SELECT IDDEB, GRUPA, DOCJUS, NR, CATEG, DENUM, DINDATA, PENDATA, SUMAINI, SUMAC "
    "FROM Debit WHERE IDGOS = ?";

// A DECIMAL value times 10 000.
std::int64_t scaledFromValue(const db::Value& v) {
    // Integers and doubles are scaled the same way, for example 2.5 gives 25000. Text is trimmed
    // and parsed, so " 1.25 " gives 12500. Any other kind of value, and text that does not parse,
    // gives 0.
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i * 10000;
    if (const auto* d = std::get_if<double>(&v)) return std::llround(*d * 10000.0);
    if (const auto* s = std::get_if<std::string>(&v)) {
        const auto t = app::trim(*s);
        double d = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
        // The whole trimmed text must be consumed, so a value such as "3 ha" counts as 0 rather
        // than 3.
        if (ec == std::errc() && p == t.data() + t.size()) return std::llround(d * 10000.0);
    }
    return 0;
}

// The account's rules as the documents apply them.
collect::AccountRules documentRules() {
    // These rules are set here and do not depend on the settings: the reduction for a small yearly
    // tax is always granted, a legal person never gets one, and increases are governed by NOTAX.
    collect::AccountRules rules;
    rules.year = app::kWorkingYear;
    rules.BONIF50 = true;
    rules.REDUCERE_JURIDICE = false;
    rules.FARAMAJORARI = true;
    return rules;
}

}  // namespace

HouseholdAmounts householdAmounts(db::Database& db, const reg::Household& household, Date date) {
    using collect::leiFromValue;
    using collect::textFromValue;
    HouseholdAmounts a;
    const auto rules = documentRules();
    const bool natural = household.type == reg::kPersonNatural;

    db.forEach(kTaxQuery, {household.id}, [&](const db::Row& r) {
        collect::TaxRow t;
        t.IDRES = leiFromValue(r.value(0));
        t.GRUPA = textFromValue(r.value(1));
        t.SUMA = leiFromValue(r.value(2));
        t.REST = leiFromValue(r.value(3));
        t.REDUC = leiFromValue(r.value(4));
        t.SCUTIRE = leiFromValue(r.value(5));
        t.DATOR = leiFromValue(r.value(6));
        t.DEPOZ = leiFromValue(r.value(7));
        t.MAJOR = leiFromValue(r.value(8));
        t.TIP = textFromValue(r.value(9));
        // The computation fills DEPLATA, and the other computed fields, from the row, the date,
        // the household's NOTAX flag and whether it is a natural person.
        collect::computeTaxRow(t, date, household.noIncreases, natural, rules);
        a.total += t.DEPLATA;
        a.taxes.push_back(std::move(t));
    });

    // The household id comes first, then the first four entries of app::kTaxKinds, in the same
    // order as the placeholders of kDueQuery.
    std::vector<db::Value> dueParams = {household.id};
    for (std::size_t k = 0; k < 4; ++k)
        dueParams.emplace_back(std::string(app::kTaxKinds[k]));
    db.forEach(kDueQuery, dueParams, [&](const db::Row& r) {
        // CANT is read scaled by 10 000 so that fractional quantities survive, for example 0.75
        // becomes 7500.
        const auto cant = scaledFromValue(r.value(13));
        if (cant > 0)
            a.quantities.push_back(QuantityRow{textFromValue(r.value(12)),
                                               textFromValue(r.value(1)), textFromValue(r.value(2)),
                                               textFromValue(r.value(14)), cant});
        // Fees: SUMA<>0 OR REST<>0 OR REDUC>0, outside the four main tax kinds.
        collect::FeeRow f;
        f.GRUPA = textFromValue(r.value(1));
        f.SUMA = leiFromValue(r.value(6));
        f.REST = leiFromValue(r.value(10));
        f.REDUC = leiFromValue(r.value(11));
        // A row that came in only for its quantity, or that belongs to a main tax kind, stops here
        // and adds nothing to the fees or the total.
        if (!(f.SUMA != 0 || f.REST != 0 || f.REDUC > 0) || collect::isMainTaxKind(f.GRUPA)) return;
        f.IDDAT = leiFromValue(r.value(0));
        f.DENUM = textFromValue(r.value(2));
        f.DOCJUS = textFromValue(r.value(3));
        f.NR = leiFromValue(r.value(4));
        f.TIP = textFromValue(r.value(5));
        f.DINDATA = collect::dateFromValue(r.value(7));
        f.SUMA2 = leiFromValue(r.value(8));
        f.RESTINI = leiFromValue(r.value(9));
        // For example, SUMA 100, REDUC 10 and REST 30 give CUR1 90, REST1 30 and DEPLATA 120.
        f.CUR1 = f.SUMA - f.REDUC;
        f.REST1 = f.REST;
        f.DEPLATA = f.REST + f.CUR1;
        a.total += f.DEPLATA;
        a.fees.push_back(std::move(f));
    });

    db.forEach(kDebitQuery, {household.id}, [&](const db::Row& r) {
        collect::DebitRow d;
        d.IDDEB = leiFromValue(r.value(0));
        d.GRUPA = textFromValue(r.value(1));
        d.DOCJUS = textFromValue(r.value(2));
        d.NR = leiFromValue(r.value(3));
        d.CATEG = textFromValue(r.value(4));
        d.DENUM = textFromValue(r.value(5));
        d.DINDATA = collect::dateFromValue(r.value(6));
        d.PENDATA = collect::dateFromValue(r.value(7));
        d.SUMAINI = leiFromValue(r.value(8));
        d.SUMAC = leiFromValue(r.value(9));
        // The debit's DEPLATA, including any increase, is computed for the requested date before
        // it is added to the total.
        collect::computeDebitRow(d, date);
        a.total += d.DEPLATA;
        a.debits.push_back(std::move(d));
    });
    return a;
}

}  // namespace rarove::docs
