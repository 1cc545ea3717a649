/*
 * Builds the debit details of one household in memory from three queries. These are its Datorii
 * dues with a non-zero current or arrears amount, every Debit row it has, and one start-of-year
 * row for each SoldCalc balance with non-zero arrears. describedRow fills the five leading columns
 * that the first two queries share, and quantity reads CANT as a scaled fixed-point number. The
 * combined rows are then stable-sorted by group, name and date. Nothing is written to the
 * database.
 */
#include "collect/debit_details.h"

#include <algorithm>
#include <tuple>

#include "db/database.h"
#include "register/numbers.h"

namespace rarove::collect {

// CANT is read with the register's scale but stored and compared in kFixedScale units, so the two
// scales must be the same.
static_assert(reg::kScale == kFixedScale);

namespace {

std::optional<std::int64_t> optionalLei(const db::Value& v) {
    if (db::isNull(v)) return std::nullopt;
    return leiFromValue(v);
}

// A row whose first five columns are DINDATA, GRUPA, DENUM, DOCJUS, NR.
DebitDetailRow describedRow(const std::vector<db::Value>& r) {
    DebitDetailRow d;
    d.DINDATA = dateFromValue(r[0]);
    d.GRUPA = textFromValue(r[1]);
    d.DENUM = textFromValue(r[2]);
    d.DOCJUS = textFromValue(r[3]);
    d.NR = optionalLei(r[4]);
    return d;
}

std::optional<std::int64_t> quantity(const db::Value& v) {
    if (db::isNull(v)) return std::nullopt;
    // CANT goes through its text form and reg::readScaled, so a CANT of 2.5 is held as 2.5 times
    // the scale. A null field gives no quantity.
    return reg::readScaled(db::toText(v));
}

}  // namespace

std::vector<DebitDetailRow> debitDetails(db::Database& db, std::int64_t idgos,
                                         std::chrono::year workingYear) {
    std::vector<DebitDetailRow> rows;
    // IFNULL counts a null amount as 0, so a row whose SUMA2 and RESTINI are both null or zero is
    // left out.
    const auto dues = db.query(
        "SELECT DINDATA, GRUPA, DENUM, DOCJUS, NR, SUMA2, RESTINI, CANT, UM FROM Datorii "
        "WHERE IDGOS = ? AND (IFNULL(SUMA2, 0) <> 0 OR IFNULL(RESTINI, 0) <> 0)",
        {idgos});
    for (const auto& r : dues.rows) {
        DebitDetailRow d = describedRow(r);
        d.SUMA2 = leiFromValue(r[5]);
        d.RESTINI = leiFromValue(r[6]);
        d.CANT = quantity(r[7]);
        // A CANT of zero is shown as one unit. A blank CANT is nullopt, which never compares equal
        // to 0, so it stays empty.
        if (d.CANT == 0) d.CANT = kFixedScale;
        d.UM = textFromValue(r[8]);
        rows.push_back(std::move(d));
    }

    // Debit rows are taken whatever their amount, with no filter on SUMAINI.
    const auto debits = db.query(
        "SELECT DINDATA, GRUPA, DENUM, DOCJUS, NR, SUMAINI FROM Debit WHERE IDGOS = ?", {idgos});
    for (const auto& r : debits.rows) {
        DebitDetailRow d = describedRow(r);
        d.SUMA2 = leiFromValue(r[5]);
        d.RESTINI = 0;
        d.CANT = kFixedScale;
        d.UM = std::string(kDebitDetailsNoUnit);
        rows.push_back(std::move(d));
    }

    const Date startOfYear{workingYear, std::chrono::January, std::chrono::day{1}};
    // Null parts of the balance count as 0 in the SQL. A balance of DATORI 500, DEPOZI 200 and
    // SCUTIRE 300 gives 0 and is skipped below.
    const auto balances = db.query(
        "SELECT GRUPA, IFNULL(DATORI, 0) - IFNULL(DEPOZI, 0) - IFNULL(SCUTIRE, 0) FROM SoldCalc "
        "WHERE IDGOS = ?",
        {idgos});
    for (const auto& r : balances.rows) {
        const std::int64_t arrears = leiFromValue(r[1]);
        if (arrears == 0) continue;
        // Arrears rows have no DOCJUS or NR, so these keep their defaults.
        DebitDetailRow d;
        d.DINDATA = startOfYear;
        d.GRUPA = textFromValue(r[0]);
        d.DENUM = std::string(kDebitDetailsArrearsName);
        d.SUMA2 = 0;
        d.RESTINI = arrears;
        d.CANT = kFixedScale;
        d.UM = std::string(kDebitDetailsNoUnit);
        rows.push_back(std::move(d));
    }

    // ORDER BY GRUPA, DENUM, DINDATA: a row without a date comes first among its equals.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        // Undated rows all share the same empty date, so they tie among themselves. The stable
        // sort then keeps them in query order: dues first, then debits, then arrears.
        const auto key = [](const DebitDetailRow& r) {
            return std::make_tuple(
                std::cref(r.GRUPA), std::cref(r.DENUM), r.DINDATA.has_value(),
                r.DINDATA ? std::chrono::sys_days(*r.DINDATA) : std::chrono::sys_days{});
        };
        return key(a) < key(b);
    });
    return rows;
}

}  // namespace rarove::collect
