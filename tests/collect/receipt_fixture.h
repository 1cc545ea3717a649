// Households with dues and balances, and documents posted the way the posting commit
// writes them: undo snapshots of the rows it touches, the new balances, then one
// Chitante.dbf row per line under one IDCHIT and one IDANUL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/schema.h"

namespace rarove::collect::test {

// The tables a posting and a cancellation touch.
inline const std::vector<std::string>& receiptTables() {
    // The list is a function-local static, so the reference returned stays valid. The crash tests
    // walk it in this order when copying, comparing and reporting tables.
    static const std::vector<std::string> t = {"Gospodar.dbf", "Datorii.dbf",   "SoldCalc.dbf",
                                               "Debit.dbf",    "Chitante.dbf",  "ChitAnul.dbf",
                                               "UndelDat.dbf", "UndelSold.dbf", "UndelDebit.dbf"};
    return t;
}

// Every name in receiptTables() must be known to db::findTable, because its result is used without
// a check. All nine tables go in the data folder.
inline void createReceiptTables(db::Database& db) {
    for (const auto& name : receiptTables()) {
        const auto* t = db::findTable(name);
        db.createTable(db::Folder::Data, t->file, t->fields);
    }
}

// Every row of a table, every field, in a fixed order.
inline db::ResultSet allRows(db::Database& db, const std::string& table) {
    // Ordering by the first two fields gives the same row order for equal contents, so two folders
    // can be compared row by row whatever order the rows were inserted in.
    const auto* t = db::findTable(table);
    return db.query("SELECT * FROM \"" + t->file + "\" ORDER BY " + t->fields[0].name + ", " +
                    t->fields[1].name);
}

inline std::vector<std::vector<db::Value>> tableRows(db::Database& db, const std::string& table) {
    return allRows(db, table).rows;
}

// A household `idgos` with two balance rows (IDRES idgos*10+1, +2), two dues rows (IDDAT
// idgos*10+1, +2) and one debit (IDDEB idgos*10+1); every amount distinct.
inline void writeHousehold(db::Database& db, std::int64_t idgos, const std::string& village,
                           const std::string& rol, const std::string& name) {
    // k spaces households 100 apart. For idgos 2, k is 200 and balance row 22 has SUMA 400, REST
    // 380 and DATOR 300.
    const std::int64_t k = idgos * 100;
    // The household and all its rows are written in one transaction.
    db.transaction([&] {
        db.execute(
            "INSERT INTO \"Gospodar.dbf\" (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP) VALUES "
            "(?, ?, ?, ?, ?, ?, ?)",
            {idgos, village, rol, name, std::string("1800101123456"),
             std::string("STR. MARE NR. ") + std::to_string(idgos), std::string("FIZICA")});
        // Balance row i takes group i, so its two rows belong to different groups.
        const char* groups[] = {"Impozit pe cladiri", "Impozit pe teren intravilan"};
        for (std::int64_t i = 1; i <= 2; ++i) {
            db.execute(
                "INSERT INTO \"SoldCalc.dbf\" (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, "
                "REDUC, SCUTIRE, DATOR, DEPOZ, MAJOR, DATORI, DEPOZI, MAJORI, TIP) VALUES (?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {idgos * 10 + i, idgos, village, rol, std::string(groups[i - 1]), k + 100 * i,
                 k + 90 * i, k + 10 * i, i, k + 50 * i, 3 * i, 7 * i, k + 60 * i, 4 * i, 8 * i,
                 std::string("I")});
            // Both dues rows are "Apa potabila" and are told apart by DENUM. SUMA2 and RESTINI are
            // one step above SUMA and REST (41 and 21 against 40 and 20), so a snapshot that
            // swapped those columns would show.
            db.execute(
                "INSERT INTO \"Datorii.dbf\" (IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, "
                "DOCJUS, NR, SUMA, REST, REDUC, UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, RESTINI) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {idgos * 10 + i, idgos, std::string("2010-01-01"), village, rol,
                 std::string("Apa potabila"), std::string("Apa ") + std::to_string(i),
                 std::string("DECIZIE"), i, k + 40 * i, k + 20 * i, 2 * i, std::string("buc"),
                 1.5 * static_cast<double>(i), std::int64_t{0}, std::int64_t{0}, std::string("M"),
                 k + 41 * i, k + 21 * i});
        }
        // The single debit starts with SUMAC equal to SUMAINI.
        db.execute(
            "INSERT INTO \"Debit.dbf\" (IDDEB, IDGOS, GRUPA, DOCJUS, NR, CATEG, DENUM, DINDATA, "
            "SUMAINI, SUMAC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {idgos * 10 + 1, idgos, std::string("Amenzi"), std::string("PV"), std::int64_t{12},
             std::string("Amenda"), std::string("Amenda circulatie"), std::string("2010-02-01"),
             k + 30, k + 30});
    });
}

// The fields map onto Chitante's RESTANTA, MAJOREST, DEPOZIT, CURENT, MAJOR, REDUCERE and TOTAL,
// in that order.
struct PostedLine {
    std::string group;
    std::int64_t arrears = 0, arrearsIncreases = 0, advance = 0, current = 0, currentIncreases = 0,
                 reduction = 0, total = 0;
};

struct Posting {
    std::int64_t idgos = 0;  // -1: a document without debit (no snapshots, no balances)
    // The commit code checks idanul, not idgos. With the default -1, no snapshots or balance
    // changes are written, and the Chitante rows are stored with IDANUL -1.
    std::int64_t idanul = -1;
    std::int64_t idchit = 0;
    std::string tip = "C";
    std::string series = "AB";
    std::int64_t number = 1;
    std::string date = "2010-03-15";
    std::string village, rol, holder = "POPESCU ION", payer = "POPESCU ION", cashier = "CASIER1";
    // Each total equals its parts with the reduction subtracted: 10 + 2 + 0 + 30 + 1 - 3 = 40, and
    // 5 + 15 = 20.
    std::vector<PostedLine> lines = {{"Impozit pe cladiri", 10, 2, 0, 30, 1, 3, 40},
                                     {"Apa potabila", 0, 0, 5, 15, 0, 0, 20}};
};

// Writes a posting the way the commit does. For a household: snapshots of all its balance
// rows, of its dues and of its debits, then each of those rows lowered by `paid`.
inline void post(db::Database& db, const Posting& p, std::int64_t paid = 5) {
    // Snapshots, balance changes and document rows are written in one transaction, all or none.
    db.transaction([&] {
        if (p.idanul != -1) {
            // Snapshots are taken before the updates below, so they hold the pre-payment values
            // that a cancellation finds again by IDANUL. Taken after, they would hold the lowered
            // values.
            db.execute(
                "INSERT INTO \"UndelSold.dbf\" (IDANUL, IDRES, SUMA, REST, REDUC, SCUTIRE, "
                "DATOR, DEPOZ, MAJOR, DATORI, DEPOZI, MAJORI) SELECT ?, IDRES, SUMA, REST, REDUC, "
                "SCUTIRE, DATOR, DEPOZ, MAJOR, DATORI, DEPOZI, MAJORI FROM \"SoldCalc.dbf\" WHERE "
                "IDGOS=?",
                {p.idanul, p.idgos});
            db.execute(
                "INSERT INTO \"UndelDat.dbf\" (IDANUL, IDDAT, SUMA, REST, REDUC, SUMA2, RESTINI) "
                "SELECT ?, IDDAT, SUMA, REST, REDUC, SUMA2, RESTINI FROM \"Datorii.dbf\" WHERE "
                "IDGOS=?",
                {p.idanul, p.idgos});
            db.execute(
                "INSERT INTO \"UndelDebit.dbf\" (IDANUL, IDDEB, SUMAINI, SUMAC) SELECT ?, IDDEB, "
                "SUMAINI, SUMAC FROM \"Debit.dbf\" WHERE IDGOS=?",
                {p.idanul, p.idgos});
            // REDUC is overwritten with `paid` rather than lowered, and MAJOR drops by 1 whatever
            // `paid` is. For household 1 with paid 5, row 11 goes from REST 190, REDUC 110, DATOR
            // 150, DEPOZ 3, MAJOR 7 to 185, 5, 145, 8, 6.
            db.execute(
                "UPDATE \"SoldCalc.dbf\" SET REST=REST-?, REDUC=?, DATOR=DATOR-?, DEPOZ=DEPOZ+?, "
                "MAJOR=MAJOR-? WHERE IDGOS=?",
                {paid, paid, paid, paid, std::int64_t{1}, p.idgos});
            // Both SUMA and REST of every dues row drop by the same amount.
            db.execute("UPDATE \"Datorii.dbf\" SET SUMA=SUMA-?, REST=REST-? WHERE IDGOS=?",
                       {paid, paid, p.idgos});
            db.execute("UPDATE \"Debit.dbf\" SET SUMAC=SUMAC-? WHERE IDGOS=?", {paid, p.idgos});
        }
        // Every line becomes one row under the same IDCHIT, IDANUL, series and number. DENUM is
        // derived from the group, and the classification code, identity data and document kind are
        // the same on every row.
        for (const auto& l : p.lines)
            db.execute(
                "INSERT INTO \"Chitante.dbf\" (IDCHIT, IDGOS, IDANUL, SERIA, NR, DATAI, SATUL, "
                "ROL, GRUPA, DENUM, CODCLAS, NUMEP, CNP, ADRESA, TIPF, PLATNUME, INCANUME, "
                "LEGITIMA, RESTANTA, MAJOREST, DEPOZIT, CURENT, MAJOR, REDUCERE, TOTAL, TIP) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?)",
                {p.idchit,
                 p.idgos,
                 p.idanul,
                 p.series,
                 p.number,
                 p.date,
                 p.village,
                 p.rol,
                 l.group,
                 "Item " + l.group,
                 std::string("21.02.01"),
                 p.holder,
                 std::string("1800101123456"),
                 std::string("STR. MARE"),
                 std::string("F"),
                 p.payer,
                 p.cashier,
                 std::string("CI AB 123"),
                 l.arrears,
                 l.arrearsIncreases,
                 l.advance,
                 l.current,
                 l.currentIncreases,
                 l.reduction,
                 l.total,
                 p.tip});
    });
}

}  // namespace rarove::collect::test
