/*
 * Reads, edits and deletes single rows of Datorii.dbf or SoldCalc.dbf by rowid, and lists ROL
 * values that occur more than once among boat dues or building-tax balances. A caller reads rows
 * with readVerificationRows and keeps the values it shows. It turns typed texts into values with
 * typedValue, then passes the shown values and the changes to changeVerificationRow or
 * deleteVerificationRow. Those read the row again inside their transaction and refuse with
 * kStaleRow when it is gone or differs, so an edit never lands on a row changed since it was
 * shown.
 */
#include "app/database_verification.h"

#include <charconv>

#include "app/refusal.h"
#include "app/text.h"
#include "db/database.h"
#include "db/errors.h"

namespace rarove::app {
namespace {

std::string quoted(VerifiedTable table) {
    return "\"" + std::string(verifiedTableFile(table)) + "\"";
}

Refusal stale() {
    return Refusal(RefusalKind::Error, std::string(kVerificationTitle), std::string(kStaleRow), "");
}

// The row, then a check that it still holds what was shown; part of the caller's unit.
void checkUnchanged(db::Database& db, VerifiedTable table, std::int64_t recordNumber,
                    const std::vector<db::Value>& shown) {
    const auto now = readVerificationRow(db, table, recordNumber);
    // A row no longer found and a row with any differing value both throw the stale refusal, so
    // the UPDATE or DELETE after this check never runs.
    if (!now || *now != shown) throw stale();
}

// Takes an optional sign, digits, and an optional point with digits, with at least one digit in
// all. "-12", "3.", ".5" and "+.5" pass; ".", "1e5", "1,5" and "" do not.
bool readsAsNumber(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    bool any = i > digits;
    if (i < s.size() && s[i] == '.') {
        const std::size_t after = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        any = any || i > after;
    }
    return any && i == s.size();
}

}  // namespace

std::string_view verifiedTableFile(VerifiedTable table) {
    // Any table other than Dues maps to SoldCalc.dbf.
    return table == VerifiedTable::Dues ? "Datorii.dbf" : "SoldCalc.dbf";
}

std::optional<VerifiedTable> verifiedTableNamed(std::string_view name) {
    std::string n = toUpperAscii(name);
    // A trailing ".DBF" in any case is dropped, so "datorii" and "Datorii.dbf" both name Dues. A
    // bare ".DBF" is kept whole and matches nothing.
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".DBF") == 0) n.resize(n.size() - 4);
    if (n == "DATORII") return VerifiedTable::Dues;
    if (n == "SOLDCALC") return VerifiedTable::Balances;
    return std::nullopt;
}

VerificationRows readVerificationRows(db::Database& db, VerifiedTable table, std::string_view rol) {
    VerificationRows result;
    result.fields = db.tableFields(db::Folder::Data, verifiedTableFile(table));
    std::string sql = "SELECT rowid, * FROM " + quoted(table);
    std::vector<db::Value> params;
    // An empty rol selects every row of the table.
    if (!rol.empty()) {
        sql += " WHERE ROL = ?";
        params.emplace_back(std::string(rol));
    }
    sql += " ORDER BY rowid";
    const auto rs = db.query(sql, params);
    for (const auto& r : rs.rows) {
        // The leading rowid column goes to recordNumbers, so each entry of rows holds only the
        // table's own columns.
        result.recordNumbers.push_back(std::get<std::int64_t>(r.at(0)));
        result.rows.emplace_back(r.begin() + 1, r.end());
    }
    return result;
}

std::optional<std::vector<db::Value>> readVerificationRow(db::Database& db, VerifiedTable table,
                                                          std::int64_t recordNumber) {
    const auto rs = db.query("SELECT * FROM " + quoted(table) + " WHERE rowid = ?", {recordNumber});
    if (rs.empty()) return std::nullopt;
    return rs.rows.front();
}

db::Value typedValue(const db::FieldDef& field, std::string_view typed) {
    // Numbers and dates are read from the trimmed text, while other field types get the text
    // exactly as typed.
    const std::string t = trim(typed);
    switch (field.type) {
        case db::FieldType::Numeric:
        case db::FieldType::Float: {
            // Empty becomes NULL, and a text that does not read as a number is returned as that
            // text.
            if (t.empty()) return db::Value{};
            if (!readsAsNumber(t)) return t;
            // Without a point the text becomes an integer: "+42" gives 42, with the '+' skipped
            // because from_chars does not take it. A value beyond int64 fails from_chars and falls
            // through to stod, as does "7." or "-0.5".
            if (t.find('.') == std::string::npos) {
                std::int64_t v = 0;
                const char* b = t.data() + (t[0] == '+' ? 1 : 0);
                const auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
                if (ec == std::errc() && p == t.data() + t.size()) return v;
            }
            return std::stod(t);
        }
        case db::FieldType::Date:
            if (t.empty()) return db::Value{};
            // A text already shaped as yyyy-mm-dd passes unchanged. Others are converted from the
            // display form, and one that will not convert is kept as the trimmed text.
            if (t.size() == 10 && t[4] == '-' && t[7] == '-') return t;
            try {
                return db::isoFromDisplayDate(t);
            } catch (const db::Error&) {
                return t;
            }
        default:
            return std::string(typed);
    }
}

void changeVerificationRow(db::Database& db, VerifiedTable table, std::int64_t recordNumber,
                           const std::vector<db::Value>& shown,
                           const std::vector<std::pair<std::string, db::Value>>& changes) {
    if (changes.empty()) return;
    const auto fields = db.tableFields(db::Folder::Data, verifiedTableFile(table));
    std::string set;
    std::vector<db::Value> params;
    std::vector<std::pair<std::string, db::Value>> checked;
    // Each name is matched to a header field ignoring case, and the header's spelling goes into
    // the SQL. An unknown name refuses before anything is checked or written.
    for (const auto& [name, value] : changes) {
        const db::FieldDef* field = nullptr;
        for (const auto& f : fields)
            if (toUpperAscii(f.name) == toUpperAscii(name)) field = &f;
        if (!field)
            throw Refusal::hint(
                "Campul " + name + " nu exista in " + std::string(verifiedTableFile(table)) + ".",
                name);
        // The name comes from the table's header, never from outside.
        set += (set.empty() ? "" : ", ") + field->name + " = ?";
        params.push_back(value);
        checked.emplace_back(field->name, value);
    }
    // A value the field cannot hold: the engine's message, nothing written.
    db.checkValues(db::Folder::Data, verifiedTableFile(table), checked);
    // The rowid goes last, matching the WHERE placeholder after the SET list.
    params.emplace_back(recordNumber);
    // The stale check and the UPDATE run in one transaction, so the row is compared and changed as
    // one unit of work.
    db.transaction([&] {
        checkUnchanged(db, table, recordNumber, shown);
        db.execute("UPDATE " + quoted(table) + " SET " + set + " WHERE rowid = ?", params);
    });
}

void deleteVerificationRow(db::Database& db, VerifiedTable table, std::int64_t recordNumber,
                           const std::vector<db::Value>& shown) {
    db.transaction([&] {
        checkUnchanged(db, table, recordNumber, shown);
        db.execute("DELETE FROM " + quoted(table) + " WHERE rowid = ?", {recordNumber});
    });
}

std::vector<DuplicateRol> duplicateRols(db::Database& db, VerifiedTable table) {
    const bool dues = table == VerifiedTable::Dues;
    // Dues count rows whose DENUM is "Vapoare", and balances count rows whose GRUPA is "Impozit pe
    // cladiri", grouped and ordered by ROL.
    const auto rs = db.query("SELECT ROL, COUNT(*) AS NR FROM " + quoted(table) + " WHERE " +
                                 (dues ? "DENUM" : "GRUPA") + " = ? GROUP BY ROL ORDER BY ROL",
                             {std::string(dues ? "Vapoare" : "Impozit pe cladiri")});
    std::vector<DuplicateRol> result;
    for (const auto& r : rs.rows) {
        const std::int64_t n = std::get<std::int64_t>(r.at(1));
        // Groups of one are skipped, so a ROL seen 3 times is listed with 3. A NULL ROL is listed
        // as an empty name.
        if (n == 1) continue;
        result.push_back({db::isNull(r.at(0)) ? std::string() : db::toText(r.at(0)), n});
    }
    return result;
}

}  // namespace rarove::app
