// CREATE, ALTER, DROP and PACK TABLE and CREATE INDEX as the program writes them.
#include <gtest/gtest.h>

#include "db/errors.h"
#include "engine_fixture.h"

namespace rarove::db::testing {
namespace {

using Rows = std::vector<std::vector<Value>>;

class Ddl : public EngineTest {};

// Quoted names with a .dbf suffix, mixed-case keywords, spaces inside parentheses, CRLF and tabs
// are all accepted. Field names come back upper-cased (rol as ROL), the table is looked up as
// gospodar, and the file keeps the case written.
TEST_F(Ddl, CreateTableTakesFieldListsAsWritten) {
    exec(
        "create table \"Gospodar.dbf\" (IDGOS  decimal( 10 , 0 ),\n"
        "   SATUL CHAR(32),\r\n"
        "rol char (9) ,\n"
        "\tSUMA Decimal(8,4), DATAI Date\n"
        ")");
    EXPECT_EQ(db->tableFields(Folder::Data, "gospodar"),
              (std::vector<FieldDef>{decimalField("IDGOS", 10), charField("SATUL", 32),
                                     charField("ROL", 9), decimalField("SUMA", 8, 4),
                                     dateField("DATAI")}));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "Gospodar.dbf"));

    exec("CREATE TABLE Ini (FORMA CHAR(12), NUME CHAR(32), VALOARE CHAR(40) )");
    // The work. prefix puts the file in workDir() instead of the data folder.
    exec("CREATE TABLE work.ImpTmp (A CHAR(1))");
    EXPECT_TRUE(std::filesystem::exists(workDir() / "ImpTmp.dbf"));
    EXPECT_EQ(one("SELECT COUNT(*) FROM Ini"), num(0));

    // Each statement must be refused with a message containing the given word. They cover a name
    // that exists in another case, a field repeated in another case, an unknown type, widths and
    // decimals out of range, an 11-character name, an empty list and an unclosed parenthesis.
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"CREATE TABLE gospodar (A CHAR(1))", "exista"},
        {"CREATE TABLE T1 (A CHAR(1), a DATE)", "A"},
        {"CREATE TABLE T2 (A BLOB)", "BLOB"},
        {"CREATE TABLE T3 (A CHAR(255))", "A"},
        {"CREATE TABLE T4 (A DECIMAL(6,5))", "A"},
        {"CREATE TABLE T5 (ABCDEFGHIJK CHAR(1))", "ABCDEFGHIJK"},
        {"CREATE TABLE T6 ()", ""},
        {"CREATE TABLE T7 (A CHAR(1)", ""},
    };
    for (const auto& [sql, word] : refused) {
        SCOPED_TRACE(sql);
        try {
            exec(sql);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // For an empty word, find returns 0, so those cases check only that the statement
            // throws.
            EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
        }
    }
    // A refused CREATE leaves no table behind.
    for (const char* t : {"T1", "T2", "T3", "T4", "T5", "T6", "T7"})
        EXPECT_FALSE(db->tableExists(Folder::Data, t)) << t;
}

TEST_F(Ddl, AlterTableAddsAndDropsKeepingTheOtherFields) {
    exec(
        "CREATE TABLE Datorii (IDDAT DECIMAL(10,0), DELA DATE, GRUPA CHAR(20), SUMA DECIMAL(6,0), "
        "REST DECIMAL(6,0))");
    const Rows rows = {{num(1), txt("2010-01-01"), txt("Impozit"), num(0), num(15)},
                       {num(2), kNull, txt("Taxa"), num(10), num(-3)},
                       {num(3), txt("2010-02-02"), txt("șters"), num(1), num(1)}};
    for (const auto& r : rows)
        exec("INSERT INTO Datorii (IDDAT, DELA, GRUPA, SUMA, REST) VALUES (?, ?, ?, ?, ?)", r);
    // Row 3 stays in the file with its deleted flag until PACK.
    exec("DELETE FROM Datorii WHERE IDDAT = ?", {num(3)});

    // One statement drops DELA from the middle and adds three fields, which go to the end in the
    // order given; the commas, spaces and newline vary.
    exec(
        "ALTER TABLE Datorii DROP DELA, ADD RESTINI DECIMAL(6,0),ADD INV1 CHAR(2),\n ADD INV2 "
        "CHAR(2)");
    EXPECT_EQ(db->tableFields(Folder::Data, "Datorii"),
              (std::vector<FieldDef>{decimalField("IDDAT", 10), charField("GRUPA", 20),
                                     decimalField("SUMA", 6), decimalField("REST", 6),
                                     decimalField("RESTINI", 6), charField("INV1", 2),
                                     charField("INV2", 2)}));
    // The added decimal reads as null and the added character fields as empty text.
    EXPECT_EQ(q("SELECT * FROM Datorii").rows,
              (Rows{{num(1), txt("Impozit"), num(0), num(15), kNull, txt(""), txt("")},
                    {num(2), txt("Taxa"), num(10), num(-3), kNull, txt(""), txt("")}}));
    // Row 1 has SUMA 0, so its RESTINI takes REST, 15; the next statement gives row 2, with SUMA
    // 10, a RESTINI of 0.
    exec("UPDATE Datorii SET RESTINI = REST WHERE SUMA = ?", {num(0)});
    exec("UPDATE Datorii SET RESTINI = ? WHERE SUMA <> ?", {num(0), num(0)});
    exec("UPDATE Datorii SET INV1 = ?, INV2 = ?", {txt("NU"), txt("NU")});
    EXPECT_EQ(
        q("SELECT IDDAT, RESTINI, INV1, INV2 FROM Datorii").rows,
        (Rows{{num(1), num(15), txt("NU"), txt("NU")}, {num(2), num(0), txt("NU"), txt("NU")}}));
    // The deleted row kept its flag through the rewrite.
    exec("PACK TABLE Datorii");
    EXPECT_EQ(one("SELECT COUNT(*) FROM Datorii"), num(2));
    // The header is 32 + 7 × 32 + 1 = 257 bytes and a record 1 + 52 = 53, so two records and the
    // end-of-file byte give 364. A third, deleted record would make the file longer.
    const size_t header = 32 + 7 * 32 + 1, length = 1 + 10 + 20 + 6 + 6 + 6 + 2 + 2;
    EXPECT_EQ(fileBytes("Datorii.dbf").size(), header + 2 * length + 1);

    // These cases are an unknown field, an existing name, a field added twice in another case, a
    // valid ADD paired with a failing DROP, an unsupported RENAME and a table that does not exist.
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"ALTER TABLE Datorii DROP NOSUCH", "NOSUCH"},
        {"ALTER TABLE Datorii ADD REST DECIMAL(6,0)", "REST"},
        {"ALTER TABLE Datorii ADD X CHAR(2), ADD x CHAR(2)", "X"},
        {"ALTER TABLE Datorii ADD Y CHAR(2), DROP NOSUCH", "NOSUCH"},
        {"ALTER TABLE Datorii RENAME TO D2", ""},
        {"ALTER TABLE Absent ADD A CHAR(1)", "Absent"},
    };
    for (const auto& [sql, word] : refused) {
        SCOPED_TRACE(sql);
        try {
            exec(sql);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
        }
    }
    // A refused ALTER leaves the table as it was.
    EXPECT_EQ(db->tableFields(Folder::Data, "Datorii").size(), 7u);
    // The count is unchanged, so the ADD paired with the failing DROP did not take effect.
    EXPECT_EQ(one("SELECT COUNT(*) FROM Datorii"), num(2));
}

// Fields added with their values in the same rewrite: computed from the record as it was
// (the dropped field included), deleted records left blank, and a value too wide or a
// text field refused with the table left as it was.
TEST_F(Ddl, AlterTableFillsTheAddedFieldsFromTheRecordAsItWas) {
    exec(
        "CREATE TABLE Datorii (IDDAT DECIMAL(10,0), DELA CHAR(4), SUMA DECIMAL(6,0), "
        "REST DECIMAL(6,0))");
    const Rows rows = {{num(1), txt("7"), num(0), num(15)},
                       {num(2), kNull, num(10), num(-3)},
                       {num(3), txt("9"), kNull, kNull},
                       {num(4), txt("1"), num(1), num(1)}};
    for (const auto& r : rows)
        exec("INSERT INTO Datorii (IDDAT, DELA, SUMA, REST) VALUES (?, ?, ?, ?)", r);
    exec("DELETE FROM Datorii WHERE IDDAT = ?", {num(4)});
    // Each refused call must leave the file identical to these bytes.
    const auto original = fileBytes("Datorii.dbf");

    using Fill = std::vector<std::optional<std::int64_t>>;
    // Calls alterTable directly, adding the given fields and dropping DELA; the fill callback
    // returns one optional integer per added field.
    const auto refused = [&](const std::vector<FieldDef>& add, Database::AlterFill fill,
                             const char* word) {
        try {
            db->alterTable(Folder::Data, "Datorii", add, {"DELA"}, fill);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
        }
        EXPECT_EQ(fileBytes("Datorii.dbf"), original);
    };
    // 123 does not fit DECIMAL(2,0), so the error names NR.
    refused(
        {decimalField("NR", 2)}, [](const auto&) { return Fill{123}; }, "NR");
    refused(
        {charField("NOTE", 2)}, [](const auto&) { return Fill{1}; }, "NOTE");
    // Two values for one added field are refused with the table's name.
    refused(
        {decimalField("NR", 6)},
        [](const auto&) {
            return Fill{1, 2};
        },
        "Datorii");
    // Asking the record for an unknown field X throws an error naming X.
    refused(
        {decimalField("NR", 6)},
        [](const auto& before) { return Fill{std::get<std::int64_t>(before("X"))}; }, "X");

    std::vector<std::int64_t> seen;
    // The callback reads DELA even though this same call drops it.
    db->alterTable(
        Folder::Data, "Datorii", {decimalField("RESTINI", 6), decimalField("CE", 8, 4)}, {"DELA"},
        [&](const auto& before) {
            seen.push_back(std::get<std::int64_t>(before("IDDAT")));
            const Value suma = before("SUMA"), dela = before("DELA");
            // A blank text field reads as an empty text.
            const std::string d = toText(dela);
            // DELA "7" gives CE 7, which reads as real 7.0 because CE has four decimals; a blank
            // DELA leaves CE null.
            const std::optional<std::int64_t> ce =
                d.empty() ? std::nullopt : std::optional<std::int64_t>(std::stoll(d));
            // Row 3 has a null SUMA, so RESTINI stays null.
            if (isNull(suma)) return Fill{std::nullopt, ce};
            // Row 1 has SUMA 0 and takes REST, 15; row 2 has SUMA 10 and gets 0.
            return Fill{
                std::get<std::int64_t>(suma) == 0 ? std::get<std::int64_t>(before("REST")) : 0, ce};
        });
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));  // not the deleted record
    EXPECT_EQ(
        q("SELECT IDDAT, RESTINI, CE FROM Datorii").rows,
        (Rows{{num(1), num(15), real(7.0)}, {num(2), num(0), kNull}, {num(3), kNull, real(9.0)}}));
    // PACK removes the deleted row 4, which the rewrite kept blank.
    exec("PACK TABLE Datorii");
    EXPECT_EQ(one("SELECT COUNT(*) FROM Datorii"), num(3));
}

TEST_F(Ddl, DropTableIndexAndStructureOutsideUnitsOfWork) {
    exec("CREATE TABLE Tmp (A CHAR(1))");
    exec("INSERT INTO Tmp (A) VALUES (?)", {txt("x")});
    exec("CREATE INDEX A ON Tmp (A)");
    // An index on the unknown column B is refused.
    EXPECT_THROW(exec("CREATE INDEX B ON Tmp (B)"), SqlError);
    // The structure does not change in the middle of a unit of work.
    EXPECT_THROW(db->transaction([&] { exec("DROP TABLE Tmp"); }), SqlError);
    // The refused DROP left the table and its row in place.
    EXPECT_EQ(one("SELECT A FROM Tmp"), txt("x"));

    // The name is matched without regard to case.
    exec("DROP TABLE tmp");
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "Tmp.dbf"));
    EXPECT_THROW(q("SELECT * FROM Tmp"), SqlError);
    EXPECT_THROW(exec("DROP TABLE Tmp"), SqlError);
    EXPECT_NO_THROW(exec("DROP TABLE IF EXISTS Tmp"));
    // A table made again under the same name is a new table.
    exec("CREATE TABLE Tmp (B DECIMAL(6,0))");
    // Only B is listed; A, the old field, is gone.
    EXPECT_EQ(q("SELECT * FROM Tmp").columns, std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace rarove::db::testing
