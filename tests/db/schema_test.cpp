/*
 * Checks the fixed table layouts that permanentTables, findTable and counterResets return: table
 * order, field counts and end names, exact field definitions at chosen positions, dBase limits on
 * names and sizes, identifier and counter keys with their resets, and lookups that ignore case and
 * the extension. Each test only reads these results and compares them with lists written out in
 * the test.
 */
#include "db/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace rarove::db {
namespace {

// Works on its own copy and upper-cases each byte; the cast to unsigned char keeps bytes above 127
// from reaching toupper as negative values, which would be undefined.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Entries are matched by position, so a table added or moved in the schema shifts every later
// entry, and the failure shows first as a wrong file name.
TEST(Schema, TablesInCreationOrderWithFieldCountsAndEnds) {
    struct Expected {
        const char* file;
        size_t count;
        const char* first;
        const char* last;
    };
    // Worked out by hand from the naming rules of each table.
    const std::vector<Expected> expected = {
        {"Ini.dbf", 3, "FORMA", "VALOARE"},       {"CODCL.dbf", 5, "IDCOD", "TIP"},
        {"DefZone.dbf", 4, "ID", "RANG"},         {"Gospodar.dbf", 14, "IDGOS", "SCTE"},
        {"Pag1.dbf", 56, "IDGOS", "L11E"},        {"Pag2.dbf", 53, "IDGOS", "INVA2"},
        {"Pag4.dbf", 46, "IDGOS", "AL8E"},        {"Pag5.dbf", 125, "IDGOS", "APA13"},
        {"AutoDet.dbf", 8, "IDGOS", "OBS"},       {"Pag6.dbf", 5, "IDGOS", "LIN4"},
        {"Pag7.dbf", 7, "IDGOS", "LIN6"},         {"Pag8.dbf", 20, "IDGOS", "SOLD4"},
        {"Datorii.dbf", 19, "IDDAT", "RESTINI"},  {"SoldCalc.dbf", 16, "IDRES", "TIP"},
        {"Debit.dbf", 28, "IDDEB", "SUMAC"},      {"Chitante.dbf", 26, "IDCHIT", "TIP"},
        {"UndelDat.dbf", 7, "IDANUL", "RESTINI"}, {"UndelSold.dbf", 12, "IDANUL", "MAJORI"},
        {"UndelDebit.dbf", 4, "IDANUL", "SUMAC"}, {"ChitAnul.dbf", 25, "IDCHIT", "TIP"},
        {"RegCasa.dbf", 6, "IDRC", "INCASAT"},    {"Confirm.dbf", 18, "IDCONF", "SATUL"},
    };
    const auto& tables = permanentTables();
    // ASSERT ends the test when the counts differ, so the loop below never indexes past the end of
    // tables.
    ASSERT_EQ(tables.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(tables[i].file, expected[i].file);
        // ASSERT rather than EXPECT, since front() and back() on an empty field list would be
        // undefined.
        ASSERT_EQ(tables[i].fields.size(), expected[i].count);
        EXPECT_EQ(tables[i].fields.front().name, expected[i].first);
        EXPECT_EQ(tables[i].fields.back().name, expected[i].last);
    }
}

// Fields at fixed positions of the generated and listed tables, with their exact types.
TEST(Schema, FieldsAtTheirPositionsWithExactTypes) {
    struct Expected {
        const char* file;
        size_t index;
        FieldDef field;
    };
    // Positions are zero-based: index 1 of Pag1.dbf is the field right after IDGOS, its first
    // field.
    const std::vector<Expected> expected = {
        {"Pag1.dbf", 1, decimalField("L1A", 8, 4)},
        {"Pag1.dbf", 6, decimalField("L2A", 8, 4)},
        {"Pag2.dbf", 1, decimalField("C1S", 8, 2)},
        {"Pag2.dbf", 4, charField("C1Z", 1)},
        {"Pag2.dbf", 5, charField("C1R", 3)},
        {"Pag2.dbf", 6, decimalField("V1", 8, 0)},
        {"Pag2.dbf", 36, decimalField("NR4", 6, 0)},
        {"Pag2.dbf", 37, decimalField("CAS", 8, 2)},
        {"Pag2.dbf", 42, decimalField("CAS2", 8, 2)},
        {"Pag2.dbf", 47, decimalField("VA1", 8, 0)},
        {"Pag2.dbf", 52, charField("INVA2", 2)},
        {"Pag4.dbf", 5, decimalField("CCE", 8, 4)},
        {"Pag4.dbf", 6, decimalField("AL1A", 8, 4)},
        {"Pag5.dbf", 17, decimalField("ALTE", 6, 0)},
        {"Pag5.dbf", 21, decimalField("ATBNR2", 6, 0)},
        {"Pag5.dbf", 34, decimalField("G1A", 6, 0)},
        {"Pag5.dbf", 49, decimalField("G1B", 6, 0)},
        {"Pag5.dbf", 64, decimalField("GC1A", 6, 0)},
        {"Pag5.dbf", 88, decimalField("GC1B", 6, 0)},
        {"Pag5.dbf", 112, decimalField("APA1", 6, 0)},
        {"Pag8.dbf", 12, decimalField("PEN1", 6, 0)},
        {"Gospodar.dbf", 7, charField("OBS", 100)},
        {"AutoDet.dbf", 4, decimalField("CAPACIT", 6, 0)},
        {"Datorii.dbf", 2, dateField("DINDATA")},
        {"Datorii.dbf", 13, decimalField("CANT", 9, 4)},
        {"Debit.dbf", 10, charField("CAMP1", 6)},
        {"Debit.dbf", 11, charField("VAL1", 10)},
        {"Debit.dbf", 25, charField("VAL8", 10)},
        {"Chitante.dbf", 2, decimalField("IDANUL", 10, 0)},
        {"Chitante.dbf", 10, charField("CODCLAS", 24)},
        {"Confirm.dbf", 3, dateField("DATACONF")},
        {"Ini.dbf", 2, charField("VALOARE", 40)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.file) + " " + e.field.name);
        // The name is given with its extension here; the lookup test at the end shows the
        // extension may also be left off.
        const TableSchema* t = findTable(e.file);
        ASSERT_NE(t, nullptr);
        // Guards the indexing below, so a table shorter than expected fails here instead of
        // reading past its end.
        ASSERT_LT(e.index, t->fields.size());
        EXPECT_EQ(t->fields[e.index], e.field);
    }
}

// ChitAnul.dbf must equal Chitante.dbf with IDANUL removed, in the same order: 26 fields less one
// gives 25. Comparing whole FieldDef vectors checks types, lengths and decimals as well as names.
TEST(Schema, CancelledDocumentsAreReceiptsWithoutTheUndoSnapshot) {
    std::vector<FieldDef> receipt = findTable("Chitante.dbf")->fields;
    std::erase_if(receipt, [](const FieldDef& f) { return f.name == "IDANUL"; });
    ASSERT_EQ(receipt.size(), 25u);
    EXPECT_EQ(findTable("ChitAnul.dbf")->fields, receipt);
}

// dBase limits: names of at most 10 letters, digits or underscores, starting with a
// letter, unique in their table; sizes a dBase header can hold.
TEST(Schema, EveryFieldFitsDbaseAndIsUniqueInItsTable) {
    for (const TableSchema& t : permanentTables()) {
        // Rebuilt for each table, so a name may repeat across tables but not within one.
        std::set<std::string> seen;
        for (const FieldDef& f : t.fields) {
            SCOPED_TRACE(t.file + " " + f.name);
            // Names must already be upper case, so a name and its upper-cased copy must match.
            EXPECT_EQ(f.name, upper(f.name));
            // ASSERT stops before f.name[0] is read on an empty name.
            ASSERT_FALSE(f.name.empty());
            EXPECT_LE(f.name.size(), 10u);
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(f.name[0])));
            EXPECT_TRUE(std::all_of(f.name.begin(), f.name.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            }));
            EXPECT_TRUE(seen.insert(f.name).second) << "duplicate field";
            switch (f.type) {
                case FieldType::Char:
                    EXPECT_TRUE(f.length >= 1 && f.length <= 254 && f.decimals == 0);
                    break;
                case FieldType::Numeric:
                    EXPECT_TRUE(f.length >= 1 && f.length <= 20);
                    // A field with decimals needs room for the point and at least one digit before
                    // it: DECIMAL(8,4) passes because 4 <= 8 - 2 = 6.
                    EXPECT_TRUE(f.decimals == 0 || f.decimals <= f.length - 2);
                    break;
                case FieldType::Date:
                    EXPECT_EQ(f.length, 8);
                    break;
                // Any other FieldType fails here, so a new type needs its own case before the
                // schema may use it.
                default:
                    ADD_FAILURE() << "type not created by this system";
            }
        }
    }
}

// Each idField must name a DECIMAL(10,0) field of its own table, and each counterKey must belong
// to a table with an id and to no other table.
TEST(Schema, IdentifiersAndCountersNameExistingFields) {
    std::set<std::string> keys;
    for (const TableSchema& t : permanentTables()) {
        SCOPED_TRACE(t.file);
        if (!t.idField.empty()) {
            const FieldDef* id = t.findField(t.idField);
            ASSERT_NE(id, nullptr);
            EXPECT_EQ(*id, decimalField(t.idField, 10, 0));
        }
        if (!t.counterKey.empty()) {
            EXPECT_FALSE(t.idField.empty());
            EXPECT_TRUE(keys.insert(t.counterKey).second) << "counter shared by two tables";
        }
    }
    // Lookups without the extension: DefZone's counter key is upper-cased, Pag1 has no key, and
    // Ini has no id field.
    EXPECT_EQ(findTable("DefZone")->counterKey, "DEFZONE");
    EXPECT_EQ(findTable("Pag1")->counterKey, "");
    EXPECT_EQ(findTable("Ini")->idField, "");

    std::vector<std::string> resetKeys;
    // Each reset must point at an existing field of a table whose counter key is the reset's key.
    for (const CounterReset& r : counterResets()) {
        SCOPED_TRACE(r.key);
        resetKeys.push_back(r.key);
        const TableSchema* t = findTable(r.file);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->findField(r.field), nullptr);
        EXPECT_EQ(t->counterKey, r.key);
    }
    // Compared in order, so counterResets must return the keys in exactly this sequence.
    EXPECT_EQ(resetKeys, (std::vector<std::string>{"IDGOS", "IDDAT", "IDRES", "IDDEB", "IDCHIT",
                                                   "IDRC", "IDANUL", "IDCOD", "IDCONF"}));
}

TEST(Schema, FindTableIgnoresCaseAndExtension) {
    for (const char* spelling : {"Gospodar.dbf", "GOSPODAR.dbf", "gospodar", "Gospodar.DBF"}) {
        const TableSchema* t = findTable(spelling);
        ASSERT_NE(t, nullptr) << spelling;
        EXPECT_EQ(t->file, "Gospodar.dbf");
    }
    // The stored file keeps its own spelling, CODCL.dbf, whatever spelling finds it.
    ASSERT_NE(findTable("CodCL.dbf"), nullptr);
    EXPECT_EQ(findTable("CodCL.dbf")->file, "CODCL.dbf");
    // Only one trailing .dbf is dropped: ".db", a doubled extension, an empty name and a bare
    // extension find nothing.
    for (const char* absent : {"Pag3.dbf", "Gospodar.db", "Gospodar.dbf.dbf", "", ".dbf"}) {
        EXPECT_EQ(findTable(absent), nullptr) << absent;
    }
    // findField also ignores case and returns the field under its stored upper-case name; a name
    // not in the table gives null.
    EXPECT_EQ(findTable("Pag1")->findField("l11e")->name, "L11E");
    EXPECT_EQ(findTable("Pag1")->findField("L12A"), nullptr);
}

}  // namespace
}  // namespace rarove::db
