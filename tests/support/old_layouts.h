// A data folder taken back to the oldest layout the schema upgrade converts, for the
// upgrade's tests and benchmark.
#pragma once

#include <string>
#include <vector>

#include "db/database.h"
#include "db/field.h"

namespace rarove::test {

// Each name becomes a decimal field 6 wide with no decimals.
inline std::vector<db::FieldDef> decimals(std::initializer_list<const char*> names) {
    std::vector<db::FieldDef> f;
    for (auto n : names)
        f.push_back(db::decimalField(n, 6, 0));
    return f;
}

// Both ends are included: numbered("EC", 1, 11, "ZE") gives EC1ZE to EC11ZE, eleven names; from
// greater than to gives none.
inline std::vector<std::string> numbered(const std::string& stem, int from, int to,
                                         const std::string& suffix = "") {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i)
        v.push_back(stem + std::to_string(i) + suffix);
    return v;
}

// Takes a current folder back to the oldest level the upgrade converts.
inline void makeOldestLayout(db::Database& db) {
    // Every change goes to the data folder; the lambda only fixes that argument and the database.
    const auto alter = [&](const char* t, std::vector<db::FieldDef> add,
                           std::vector<std::string> drop) {
        db.alterTable(db::Folder::Data, t, add, drop);
    };
    // Deletes the Ini rows whose NUME is EC1ZE to EC11ZE.
    for (const auto& n : numbered("EC", 1, 11, "ZE"))
        db.execute("DELETE FROM Ini WHERE NUME = ?", {n});
    alter("Pag1.dbf", {}, numbered("L", 1, 11, "E"));
    {
        // Fifteen columns in all: INV1 to INV4, the seven named ones and NR1 to NR4.
        auto drop = numbered("INV", 1, 4);
        for (auto n : {"INVA1", "INVA2", "CAS2", "CAA2", "CAC2", "CAZ2", "CAR2"})
            drop.emplace_back(n);
        for (auto& n : numbered("NR", 1, 4))
            drop.push_back(n);
        alter("Pag2.dbf", {}, drop);
    }
    {
        // AL1E to AL8E plus CCE, nine columns.
        auto drop = numbered("AL", 1, 8, "E");
        drop.emplace_back("CCE");
        alter("Pag4.dbf", {}, drop);
    }
    // An alter can both add and drop, so an older table gains columns here as well as losing them.
    alter("Gospodar.dbf", {db::decimalField("VOLUM", 6, 0), db::charField("SCUTIT", 2)},
          {"NOTAX", "SCCLAD", "SCCC", "SCTI", "SCAUTO", "SCTE"});
    alter("Debit.dbf", {}, {"NR"});
    alter("Datorii.dbf", {db::charField("DELA", 10)}, {"RESTINI", "IDGOS", "NR"});
    alter("SoldCalc.dbf", decimals({"PENAL", "DOBANDA", "PENALI", "DOBANDAI"}),
          {"IDGOS", "MAJOR", "MAJORI"});
    // Chitante.dbf and ChitAnul.dbf take the identical change.
    for (const char* t : {"Chitante.dbf", "ChitAnul.dbf"})
        alter(t, decimals({"PENREST", "DOBREST", "PENAL", "DOBANDA"}),
              {"IDGOS", "MAJOREST", "MAJOR"});
    alter("UndelDat.dbf",
          {db::charField("DELA", 10), db::dateField("DINDATA"), db::charField("SATUL", 32),
           db::charField("ROL", 9), db::charField("GRUPA", 60), db::charField("DENUM", 50),
           db::charField("DOCJUS", 50), db::charField("UM", 8), db::decimalField("CANT", 9, 4),
           db::decimalField("REDUCP", 6, 0), db::decimalField("SCUTIT", 6, 0),
           db::charField("TIP", 1)},
          {"RESTINI"});
    {
        // Four decimal fields plus SATUL, ROL, GRUPA and TIP; MAJOR and MAJORI are dropped.
        auto add = decimals({"PENAL", "DOBANDA", "PENALI", "DOBANDAI"});
        for (auto f : {db::charField("SATUL", 32), db::charField("ROL", 9),
                       db::charField("GRUPA", 60), db::charField("TIP", 1)})
            add.push_back(f);
        alter("UndelSold.dbf", add, {"MAJOR", "MAJORI"});
    }
    {
        // Additions only: eight fields, then the pairs CAMP1/VAL1 to CAMP8/VAL8, 24 columns in
        // all.
        std::vector<db::FieldDef> add = {
            db::decimalField("IDGOS", 10, 0), db::charField("GRUPA", 60),
            db::charField("DOCJUS", 50),      db::charField("CATEG", 9),
            db::charField("DENUM", 50),       db::dateField("DINDATA"),
            db::dateField("PENDATA"),         db::charField("FISIER", 8)};
        for (int n = 1; n <= 8; ++n) {
            add.push_back(db::charField("CAMP" + std::to_string(n), 6));
            add.push_back(db::charField("VAL" + std::to_string(n), 10));
        }
        alter("UndelDebit.dbf", add, {});
    }
    // AutoDet.dbf only loses SERIEM.
    alter("AutoDet.dbf", {}, {"SERIEM"});
}

}  // namespace rarove::test
