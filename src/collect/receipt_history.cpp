/*
 * Reads and changes the posted documents of Chitante.dbf: the history of one scope (one household
 * by IDGOS, or the rows without one), header changes, cancellation with restoring of balances, and
 * the list of cancelled documents kept in ChitAnul.dbf. Each scoped query appends
 * scope.rowFilter() after its own conditions and binds scope.filterParams() after its own
 * parameters, so the placeholder order and the value order must stay matched. The role check comes
 * before any read or write in the changing calls. Modification and cancellation run inside
 * db.transaction, so a refusal thrown midway leaves the tables as they were.
 */
#include "collect/receipt_history.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "app/refusal.h"
#include "app/text.h"

namespace rarove::collect {
namespace {

using app::Refusal;
using app::RefusalKind;

std::int64_t asInt(const db::Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    // Doubles are rounded half away from zero: 2.5 reads as 3.
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    if (auto* s = std::get_if<std::string>(&v)) {
        try {
            // stoll reads a leading number and ignores what follows, so "12abc" reads as 12; text
            // with no leading number reads as 0.
            return std::stoll(*s);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

std::string asText(const db::Value& v) {
    return db::toText(v);
}

// An identifier field read back: NULL stays none.
std::optional<std::int64_t> asId(const db::Value& v) {
    // Keeps NULL apart from 0 so that an unset IDANUL or IDGOS can be told from a stored value.
    if (db::isNull(v)) return std::nullopt;
    return asInt(v);
}

// Appends " nr.<number> / " and the date as displayFromIsoDate shows it, so kind "O.P. seria X"
// with number 7 gives "O.P. seria X nr.7 / " followed by the date.
std::string withNumberAndDate(std::string text, std::int64_t number, std::string_view isoDate) {
    text += " nr.";
    text += std::to_string(number);
    text += " / ";
    text += db::displayFromIsoDate(isoDate);
    return text;
}

// The lines of a query over Chitante.dbf or ChitAnul.dbf with the lower grid's columns.
constexpr const char* kLineColumns =
    "IDCHIT, GRUPA, RESTANTA, MAJOREST AS PENR, DEPOZIT, CURENT, MAJOR AS PENA, REDUCERE, "
    "TOTAL";

// Reads the increase columns by their aliases PENR and PENA, so every query fed here must select
// kLineColumns as written.
std::vector<HistoryLine> readLines(const db::ResultSet& rs) {
    std::vector<HistoryLine> lines;
    lines.reserve(rs.size());
    for (size_t r = 0; r < rs.size(); ++r) {
        HistoryLine l;
        l.idchit = asInt(rs.at(r, "IDCHIT"));
        l.group = asText(rs.at(r, "GRUPA"));
        l.arrears = asInt(rs.at(r, "RESTANTA"));
        l.arrearsIncreases = asInt(rs.at(r, "PENR"));
        l.advance = asInt(rs.at(r, "DEPOZIT"));
        l.current = asInt(rs.at(r, "CURENT"));
        l.currentIncreases = asInt(rs.at(r, "PENA"));
        l.reduction = asInt(rs.at(r, "REDUCERE"));
        l.total = asInt(rs.at(r, "TOTAL"));
        lines.push_back(std::move(l));
    }
    return lines;
}

// Every field of a cancelled row, in the order of ChitAnul.dbf: all the receipt's fields
// but the undo identifier.
constexpr const char* kCancelledFields =
    "IDCHIT, IDGOS, SERIA, NR, DATAI, SATUL, ROL, GRUPA, DENUM, CODCLAS, NUMEP, CNP, ADRESA, "
    "TIPF, PLATNUME, INCANUME, LEGITIMA, RESTANTA, MAJOREST, DEPOZIT, CURENT, MAJOR, "
    "REDUCERE, TOTAL, TIP";

void requireCancelRole(app::Role role) {
    // Only Admin may cancel; the refusal's hint names the control it concerns.
    if (!canCancelDocuments(role))
        throw Refusal::hint(std::string(kNotAllowedToCancel), "Anuleaza");
}

void requireModifyRole(app::Role role) {
    if (!canModifyDocuments(role))
        throw Refusal::hint(std::string(kNotAllowedToModify), "Modifica");
}

// The document's own parameters go first because its queries read "IDCHIT=? AND " followed by the
// scope filter.
std::vector<db::Value> withParams(std::vector<db::Value> first,
                                  const std::vector<db::Value>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The rows of the document inside the scope: IDANUL and the label of the first row.
struct DocumentFirstRow {
    std::int64_t idanul = kNoUndo;
    std::string label;
};

std::optional<DocumentFirstRow> firstRowInScope(db::Database& db, const HistoryScope& scope,
                                                std::int64_t idchit) {
    const auto rs =
        db.query("SELECT IDANUL, SERIA, NR, DATAI, TIP FROM \"Chitante.dbf\" WHERE IDCHIT=? AND " +
                     scope.rowFilter(),
                 withParams({idchit}, scope.filterParams()));
    // No row means the document is not in this scope (or does not exist), which callers turn into
    // a refusal.
    if (rs.empty()) return std::nullopt;
    DocumentFirstRow first;
    // An empty undo identifier names no snapshot: nothing to put back.
    first.idanul = asId(rs.at(0, "IDANUL")).value_or(kNoUndo);
    first.label = historyLabel(asText(rs.at(0, "TIP")), asText(rs.at(0, "SERIA")),
                               asInt(rs.at(0, "NR")), asText(rs.at(0, "DATAI")));
    return first;
}

Refusal nothingToCancel() {
    return Refusal(RefusalKind::Error, std::string(kCancelTitle), std::string(kNothingToCancel),
                   "Grid");
}

}  // namespace

// ---- scope ----

std::string HistoryScope::rowFilter() const {
    // With a household the filter binds one IDGOS value; without one it matches rows whose IDGOS
    // is NULL or -1 and binds nothing, the same test scopeOfDocument uses.
    return household ? "IDGOS=?" : "(IDGOS IS NULL OR IDGOS=-1)";
}

std::vector<db::Value> HistoryScope::filterParams() const {
    if (household) return {*household};
    return {};
}

// ---- labels ----

std::string historyLabel(std::string_view tip, std::string_view series, std::int64_t number,
                         std::string_view isoDate) {
    // An empty type is labelled like a receipt, and an unknown type is shown as stored.
    std::string kind;
    if (tip.empty() || tip == "C")
        kind = "CHIT.";
    else if (tip == "N")
        kind = "N.C.";
    else if (tip == "O")
        kind = "O.P.";
    else if (tip == "V")
        kind = "VIRAM.";
    else
        kind = std::string(tip);
    return withNumberAndDate(kind + " seria " + std::string(series), number, isoDate);
}

std::string cancelledLabel(std::string_view tip, std::string_view series, std::int64_t number,
                           std::string_view isoDate) {
    std::string kind;
    if (tip == "C")
        kind = "Chit.";
    else if (tip == "N")
        kind = "N.C.";
    else if (tip == "O")
        kind = "O.P.";
    else
        kind = std::string(tip);
    // Unlike historyLabel, no " seria " is inserted and "V" has no case of its own, so a transfer
    // shows as "V" followed by its series.
    return withNumberAndDate(kind + std::string(series), number, isoDate);
}

// ---- history ----

std::vector<HistoryLine> ReceiptHistory::linesOf(std::int64_t idchit) const {
    std::vector<HistoryLine> out;
    for (const auto& l : lines)
        if (l.idchit == idchit) out.push_back(l);
    return out;
}

const HistoryDocument* ReceiptHistory::find(std::int64_t idchit) const {
    for (const auto& d : documents)
        if (d.idchit == idchit) return &d;
    return nullptr;
}

ReceiptHistory loadHistory(db::Database& db, const HistoryScope& scope) {
    // Lines and documents come from two separate queries over the same scope; linesOf later
    // matches them by IDCHIT.
    ReceiptHistory h;
    h.lines = readLines(db.query(
        std::string("SELECT ") + kLineColumns + " FROM \"Chitante.dbf\" WHERE " + scope.rowFilter(),
        scope.filterParams()));

    // Each row with its label, grouped the way the upper grid groups them.
    using Key = std::tuple<std::int64_t, std::int64_t, std::string, std::string, std::string>;
    // Rows are summed per key, so a document whose rows differ in IDANUL, label, payer or cashier
    // becomes several entries. Because the map orders by key, documents come out ordered by IDCHIT
    // first, not by the query's DATAI order.
    std::map<Key, std::int64_t> sums;
    db.forEach(
        "SELECT IDCHIT, IDANUL, SERIA, NR, DATAI, PLATNUME, INCANUME, TOTAL, TIP FROM "
        "\"Chitante.dbf\" WHERE " +
            scope.rowFilter() + " ORDER BY DATAI, IDCHIT",
        scope.filterParams(), [&](const db::Row& row) {
            const std::int64_t idchit = asInt(row.value(0));
            const std::int64_t idanul = asId(row.value(1)).value_or(kNoUndo);
            const std::string label =
                historyLabel(row.text(8), row.text(2), asInt(row.value(3)), row.text(4));
            sums[Key{idchit, idanul, label, row.text(5), row.text(6)}] += asInt(row.value(7));
        });
    for (const auto& [key, sum] : sums) {
        HistoryDocument d;
        std::tie(d.idchit, d.idanul, d.label, d.payer, d.cashier) = key;
        d.sum = sum;
        h.documents.push_back(std::move(d));
    }
    return h;
}

// ---- roles ----

bool canModifyDocuments(app::Role role) {
    // Every logged-in role except Casier may change headers.
    return app::isLoggedIn(role) && role != app::Role::Casier;
}

bool canCancelDocuments(app::Role role) {
    return role == app::Role::Admin;
}

// ---- modification ----

DocumentHeader documentHeader(db::Database& db, app::Role role, std::int64_t idchit) {
    requireModifyRole(role);
    const auto rs =
        db.query("SELECT DATAI, SERIA, NR FROM \"Chitante.dbf\" WHERE IDCHIT=?", {idchit});
    if (rs.empty()) throw Refusal::hint(std::string(kNothingToModify), "Grid");
    DocumentHeader h;
    h.date = asText(rs.at(0, "DATAI"));
    h.series = asText(rs.at(0, "SERIA"));
    h.number = asInt(rs.at(0, "NR"));
    return h;
}

std::int64_t modifyDocument(db::Database& db, app::Role role, std::int64_t idchit,
                            const DocumentHeader& header) {
    std::int64_t changed = 0;
    db.transaction([&] {
        // Reused for its checks only: a refused role or a missing document throws inside the
        // transaction before anything is written.
        documentHeader(db, role, idchit);  // the role, then the document
        // The number must be positive; the series is stored trimmed and upper-cased and the date
        // as given.
        if (header.number <= 0) throw Refusal::hint(std::string(kWrongNumber), "Numarul");
        // Every row of the document gets the new header, and the count of updated rows is
        // returned.
        changed = db.execute(
            "UPDATE \"Chitante.dbf\" SET DATAI=?, SERIA=?, NR=? WHERE IDCHIT=?",
            {header.date, app::toUpperAscii(app::trim(header.series)), header.number, idchit});
    });
    return changed;
}

// ---- cancellation ----

std::optional<HistoryScope> scopeOfDocument(db::Database& db, std::int64_t idchit) {
    const auto rs = db.query("SELECT IDGOS FROM \"Chitante.dbf\" WHERE IDCHIT=?", {idchit});
    if (rs.empty()) return std::nullopt;
    const auto idgos = asId(rs.at(0, "IDGOS"));
    // IDGOS NULL or -1 means the rows without a household, matching HistoryScope::rowFilter.
    if (!idgos || *idgos == -1) return HistoryScope::withoutDebit();
    return HistoryScope::ofHousehold(*idgos);
}

std::string cancelQuestion(db::Database& db, app::Role role, const HistoryScope& scope,
                           std::int64_t idchit) {
    requireCancelRole(role);
    const auto first = firstRowInScope(db, scope, idchit);
    if (!first) throw nothingToCancel();
    return "Stergem chitanta " + first->label + " ?";
}

CancelResult cancelDocument(db::Database& db, app::Role role, const HistoryScope& scope,
                            std::int64_t idchit) {
    requireCancelRole(role);
    CancelResult result;
    // Everything below, the checks included, is one unit of work: no other workstation can
    // post for the household between the check that this is its last document and the
    // restoring of the balances, and a failure at any step leaves the data as it was.
    db.transaction([&] {
        const auto first = firstRowInScope(db, scope, idchit);
        if (!first) throw nothingToCancel();
        const std::int64_t idanul = first->idanul;
        // An IDANUL names the snapshot rows to put back; without it the document is only moved.
        const bool undo = idanul != kNoUndo;
        const auto params = scope.filterParams();

        if (undo) {
            // Only the last document of the scope may put balances back: an older one's
            // snapshots predate the later postings.
            const auto last = db.query(
                "SELECT MAX(IDCHIT) AS LAST FROM \"Chitante.dbf\" WHERE " + scope.rowFilter(),
                params);
            // The highest IDCHIT in the scope counts as the last document: cancelling document 40
            // while 42 exists in the same scope is refused.
            if (asInt(last.rows.at(0).at(0)) != idchit)
                throw Refusal(RefusalKind::Error, std::string(kOnlyLastTitle),
                              std::string(kOnlyLast), "Grid");
        }

        // Every field of every row of the document, the item name included.
        db.execute(std::string("INSERT INTO \"ChitAnul.dbf\" (") + kCancelledFields + ") SELECT " +
                       kCancelledFields + " FROM \"Chitante.dbf\" WHERE IDCHIT=?",
                   {idchit});
        result.rowsMoved = db.execute("DELETE FROM \"Chitante.dbf\" WHERE IDCHIT=?", {idchit});
        // Without an undo identifier the balances stay as they are and restored remains false.
        if (!undo) return;

        // Each snapshot row puts its values back on the row of the scope it was taken from.
        auto restore = [&](const char* snapshot, const char* table, const char* key,
                           std::initializer_list<const char*> fields) {
            // For Debit.dbf this builds columns "IDDEB, SUMAINI, SUMAC" and assignments
            // "SUMAINI=?, SUMAC=?"; the key comes first so it can be split off each row.
            std::string columns = key, assignments;
            for (const char* f : fields) {
                columns += std::string(", ") + f;
                assignments += std::string(assignments.empty() ? "" : ", ") + f + "=?";
            }
            const auto rows = db.query(
                "SELECT " + columns + " FROM \"" + snapshot + "\" WHERE IDANUL=? ORDER BY " + key,
                {idanul});
            for (const auto& row : rows.rows) {
                // Values follow the placeholders of the UPDATE: the field values, then the scope's
                // parameters, then the key taken from the row's front.
                std::vector<db::Value> values(row.begin() + 1, row.end());
                values.insert(values.end(), params.begin(), params.end());
                values.push_back(row.front());
                // A snapshot row whose key no longer matches a row in the scope updates nothing
                // and adds 0.
                result.restoredRows +=
                    db.execute("UPDATE \"" + std::string(table) + "\" SET " + assignments +
                                   " WHERE " + scope.rowFilter() + " AND " + key + "=?",
                               values);
            }
        };
        restore("UndelDat.dbf", "Datorii.dbf", "IDDAT",
                {"SUMA", "REST", "REDUC", "SUMA2", "RESTINI"});
        restore("UndelSold.dbf", "SoldCalc.dbf", "IDRES",
                {"SUMA", "REST", "REDUC", "SCUTIRE", "DATOR", "DEPOZ", "MAJOR", "DATORI", "DEPOZI",
                 "MAJORI"});
        restore("UndelDebit.dbf", "Debit.dbf", "IDDEB", {"SUMAINI", "SUMAC"});
        // The used snapshots are deleted so the same IDANUL cannot be restored twice.
        db.execute(
            "DELETE FROM \"UndelDat.dbf\" WHERE IDANUL=?; DELETE FROM \"UndelSold.dbf\" WHERE "
            "IDANUL=?; DELETE FROM \"UndelDebit.dbf\" WHERE IDANUL=?",
            {idanul, idanul, idanul});
        result.restored = true;
    });
    return result;
}

// ---- cancelled documents ----

std::vector<CancelledDocument> loadCancelled(db::Database& db, CancelledSort sort) {
    std::vector<CancelledDocument> list;
    db.forEach(
        "SELECT IDCHIT, TIP, SERIA, NR, DATAI, SATUL, ROL, NUMEP, INCANUME, SUM(TOTAL) AS TSUMA "
        "FROM \"ChitAnul.dbf\" GROUP BY IDCHIT, TIP, SERIA, NR, DATAI, SATUL, ROL, NUMEP, "
        "INCANUME ORDER BY DATAI, IDCHIT",
        {}, [&](const db::Row& r) {
            CancelledDocument d;
            d.idchit = asInt(r.value(0));
            d.tip = r.text(1);
            d.series = r.text(2);
            d.number = asInt(r.value(3));
            d.date = r.text(4);
            d.village = r.text(5);
            d.rol = r.text(6);
            d.holder = r.text(7);
            d.cashier = r.text(8);
            d.sum = asInt(r.value(9));
            d.label = cancelledLabel(d.tip, d.series, d.number, d.date);
            list.push_back(std::move(d));
        });
    // Stable sorting keeps the query's DATAI, IDCHIT order among equal keys.
    auto byText = [&](std::string CancelledDocument::*field) {
        std::stable_sort(list.begin(), list.end(),
                         [field](const auto& a, const auto& b) { return a.*field < b.*field; });
    };
    switch (sort) {
        case CancelledSort::None:
            // None keeps the query order.
            break;
        case CancelledSort::Document:
            byText(&CancelledDocument::label);
            break;
        case CancelledSort::Village:
            byText(&CancelledDocument::village);
            break;
        case CancelledSort::Rol:
            byText(&CancelledDocument::rol);
            break;
        case CancelledSort::Holder:
            byText(&CancelledDocument::holder);
            break;
        case CancelledSort::Cashier:
            byText(&CancelledDocument::cashier);
            break;
        case CancelledSort::Sum:
            std::stable_sort(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.sum < b.sum; });
            break;
    }
    return list;
}

std::vector<HistoryLine> cancelledLines(db::Database& db, std::int64_t idchit) {
    return readLines(db.query(std::string("SELECT ") + kLineColumns +
                                  " FROM \"ChitAnul.dbf\" WHERE IDCHIT=? ORDER BY IDCHIT",
                              {idchit}));
}

CancelledSummary cancelledSummary(const std::vector<CancelledDocument>& list,
                                  std::string_view municipality) {
    // An empty list is refused rather than printed as an empty summary.
    if (list.empty()) throw Refusal::hint(std::string(kNothingToList), "Listeaza");
    CancelledSummary s;
    s.header = "Primaria " + std::string(municipality);
    s.title = std::string(kCancelledSummaryTitle);
    int position = 0;
    for (const auto& d : list) {
        // Positions are numbered from 1 in list order, and the total adds every document's sum.
        s.rows.push_back({++position, d.label, d.cashier, d.holder, d.sum, d.rol, d.village});
        s.total += d.sum;
    }
    return s;
}

}  // namespace rarove::collect
