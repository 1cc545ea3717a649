/*
 * Keeps the classification table CODCL.dbf: creates and seeds it when missing, lists and finds
 * rows, and checks, adds, modifies and deletes groups through ClassificationCodes. Every read
 * turns result rows into ClassificationCode values through rowOf, which reads the columns by name
 * and maps NULL to empty text. Adds and modifies run check() and the write inside one
 * db_.transaction. New identifiers come from the IDCOD key of the "Server" section of the counter
 * file, the same counter that numbers the seed rows.
 */
#include "cash/classification_codes.h"

#include <string>
#include <utility>

#include "app/text.h"
#include "app/validators.h"
#include "cash/classification_seed.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/value.h"

namespace rarove::cash {

namespace {

constexpr std::string_view kCounterSection = "Server";
constexpr std::string_view kCounterKey = "IDCOD";

std::string textOf(const db::Value& v) {
    return db::isNull(v) ? std::string() : db::toText(v);
}

// Reads a numeric column whatever form the driver returns it in: a double is truncated toward
// zero, a text is parsed with std::stoll, and any other kind, NULL included, gives 0.
std::int64_t integerOf(const db::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return std::stoll(*s);
    return 0;
}

ClassificationCode rowOf(const db::ResultSet& rs, size_t i) {
    return ClassificationCode{integerOf(rs.at(i, "IDCOD")), textOf(rs.at(i, "GRUPA")),
                              textOf(rs.at(i, "CODCLF")), textOf(rs.at(i, "CODCLJ")),
                              textOf(rs.at(i, "TIP"))};
}

// Each order ends on IDCOD so that ties keep identifier order; TipGrupa, and any value the switch
// does not name, fall through to the kind-then-name order.
std::string_view orderBy(ClassificationOrder order) {
    switch (order) {
        case ClassificationOrder::Grupa:
            return " ORDER BY GRUPA, IDCOD";
        case ClassificationOrder::CodClF:
            return " ORDER BY CODCLF, IDCOD";
        case ClassificationOrder::CodClJ:
            return " ORDER BY CODCLJ, IDCOD";
        case ClassificationOrder::TipGrupa:
            break;
    }
    return " ORDER BY TIP, GRUPA, IDCOD";
}

constexpr std::string_view kSelect = "SELECT IDCOD, GRUPA, CODCLF, CODCLJ, TIP FROM \"CODCL.dbf\"";

// The prefix test is case-sensitive, but check() upper-cases both codes before calling it, so a
// code typed in lower case is tested as well.
bool isTreasuryAccount(std::string_view code) {
    return code.starts_with("RO");
}

}  // namespace

std::size_t ensureClassificationTable(db::Database& db, db::CounterFile& counters) {
    // An existing table is left as it is, whatever rows it holds, and 0 is returned.
    if (db.tableExists(db::Folder::Data, kClassificationTable)) return 0;
    const db::TableSchema* schema = db::findTable(kClassificationTable);
    db.createTable(db::Folder::Data, schema->file, schema->fields);
    const auto& seed = classificationSeed();
    // All seed rows go in under one transaction; identifiers are taken from the counter rather
    // than from the seed rows, so the counter stays ahead of every stored identifier.
    db.transaction([&] {
        for (const auto& row : seed) {
            const std::int64_t id = std::stoll(counters.allocate(kCounterSection, kCounterKey));
            db.execute(
                "INSERT INTO \"CODCL.dbf\" (IDCOD, GRUPA, CODCLF, CODCLJ, TIP) VALUES (?, ?, ?, ?, "
                "?)",
                {id, row.grupa, row.codClF, row.codClJ, row.tip});
        }
    });
    return seed.size();
}

std::vector<ClassificationCode> ClassificationCodes::list(ClassificationOrder order) const {
    const auto rs = db_.query(std::string(kSelect) + std::string(orderBy(order)));
    std::vector<ClassificationCode> out;
    out.reserve(rs.size());
    for (size_t i = 0; i < rs.size(); ++i)
        out.push_back(rowOf(rs, i));
    return out;
}

std::optional<ClassificationCode> ClassificationCodes::find(std::int64_t idCod) const {
    // Only the first matching row is read.
    const auto rs = db_.query(std::string(kSelect) + " WHERE IDCOD = ?", {idCod});
    if (rs.empty()) return std::nullopt;
    return rowOf(rs, 0);
}

std::optional<EntryProblem> ClassificationCodes::check(
    ClassificationEntry& entry, std::optional<std::int64_t> modifying) const {
    entry.grupa = app::tidyName(entry.grupa);
    entry.codClF = app::toUpperAscii(app::tidyName(entry.codClF));
    entry.codClJ = app::toUpperAscii(app::tidyName(entry.codClJ));

    if (entry.grupa.empty()) return EntryProblem{EntryField::Grupa, std::string(kMissingGroupName)};
    if (entry.codClF.empty()) return EntryProblem{EntryField::CodClF, std::string(kMissingCode)};
    if (entry.codClJ.empty()) return EntryProblem{EntryField::CodClJ, std::string(kMissingCode)};
    if (isTreasuryAccount(entry.codClF) && !app::isValidIban(entry.codClF))
        return EntryProblem{EntryField::CodClF, std::string(kWrongAccount)};
    if (isTreasuryAccount(entry.codClJ) && !app::isValidIban(entry.codClJ))
        return EntryProblem{EntryField::CodClJ, std::string(kWrongAccount)};

    // The name is compared upper-cased on both sides; with `modifying` set, that row is left out,
    // so a row that keeps its own name is not its own duplicate.
    std::string sql = "SELECT COUNT(*) FROM \"CODCL.dbf\" WHERE UPPER(GRUPA) = ?";
    std::vector<db::Value> params{app::toUpperAscii(entry.grupa)};
    if (modifying) {
        sql += " AND IDCOD <> ?";
        params.emplace_back(*modifying);
    }
    // COUNT(*) always yields one row, so rows[0][0] exists even when nothing matches.
    if (integerOf(db_.query(sql, params).rows[0][0]) != 0)
        return EntryProblem{EntryField::Grupa, std::string(kDuplicateGroup)};
    return std::nullopt;
}

ClassificationCode ClassificationCodes::add(ClassificationEntry entry) {
    ClassificationCode stored;
    // The check and the insert form one unit of work, so two workstations cannot add the
    // same name at once.
    db_.transaction([&] {
        // check() runs inside the transaction and before the counter is touched, so a refused
        // entry throws without using up an identifier.
        if (auto problem = check(entry)) throw ClassificationEntryError(std::move(*problem));
        const std::int64_t id = std::stoll(counters_.allocate(kCounterSection, kCounterKey));
        // `entry` has been tidied by check(), so the returned row holds the texts as stored, not
        // as typed.
        stored = ClassificationCode{id, entry.grupa, entry.codClF, entry.codClJ, "T"};
        db_.execute(
            "INSERT INTO \"CODCL.dbf\" (IDCOD, GRUPA, CODCLF, CODCLJ, TIP) VALUES (?, ?, ?, ?, ?)",
            {stored.idCod, stored.grupa, stored.codClF, stored.codClJ, stored.tip});
    });
    return stored;
}

ClassificationCode ClassificationCodes::modify(std::int64_t idCod, std::string codClF,
                                               std::string codClJ) {
    ClassificationCode stored;
    db_.transaction([&] {
        auto row = find(idCod);
        if (!row)
            throw ClassificationEntryError(
                EntryProblem{EntryField::Grupa, std::string(kNothingToModify)});
        // The entry carries the stored name, so check() tests that name against the other rows;
        // the UPDATE never writes the name.
        ClassificationEntry entry{row->grupa, std::move(codClF), std::move(codClJ)};
        if (auto problem = check(entry, idCod)) throw ClassificationEntryError(std::move(*problem));
        db_.execute("UPDATE \"CODCL.dbf\" SET CODCLF = ?, CODCLJ = ? WHERE IDCOD = ?",
                    {entry.codClF, entry.codClJ, idCod});
        // The returned row keeps the stored name and kind and takes the tidied, upper-cased codes.
        stored = *row;
        stored.codClF = entry.codClF;
        stored.codClJ = entry.codClJ;
    });
    return stored;
}

bool ClassificationCodes::remove(std::int64_t idCod) {
    // The protection test comes before any database work, so an identifier up to 12 throws even
    // when no such row exists.
    if (!deletable(idCod)) throw ClassificationDeleteRefused();
    bool deleted = false;
    db_.transaction(
        [&] { deleted = db_.execute("DELETE FROM \"CODCL.dbf\" WHERE IDCOD = ?", {idCod}) > 0; });
    return deleted;
}

std::string classificationCode(db::Database& db, std::string_view group, bool naturalPerson) {
    auto rs =
        db.query("SELECT CODCLF, CODCLJ FROM \"CODCL.dbf\" WHERE GRUPA = ?", {std::string(group)});
    if (rs.empty()) return {};
    // Index 0 is CODCLF and 1 is CODCLJ in the SELECT; a NULL code gives "" just like a missing
    // group.
    return db::isNull(rs.rows[0][naturalPerson ? 0 : 1])
               ? std::string()
               : db::toText(rs.rows[0][naturalPerson ? 0 : 1]);
}

}  // namespace rarove::cash
