// Tables of other programs in formats Python's dbf package does not write, made byte by byte:
// Visual FoxPro varchars and null flags, dBase 7 descriptors and types, language drivers,
// memo files damaged or missing, duplicate and unreadable columns; and the promise that a
// table the engine does not fully know is never written.
#include <gtest/gtest.h>

#include "db/dbf_table.h"
#include "db/errors.h"
#include "dbf_bytes.h"
#include "engine_fixture.h"

namespace rarove::db::testing {
namespace {

// Fixture helpers that put raw table bytes into the work folder, read query rows and drain the
// engine's notes, so each test can build a foreign table byte by byte and then look only at what
// the engine reports.
class ForeignFormats : public EngineTest {
protected:
    // create_directories does nothing when the work folder already exists, so every test can call
    // this for each table it writes.
    void putWork(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(workDir());
        writeBytes(workDir() / name, bytes);
    }
    std::vector<std::vector<Value>> rows(const std::string& sql) { return q(sql).rows; }
    std::string joinedNotes() {
        std::string all;
        for (const auto& n : db->takeNotes())
            all += n + "\n";
        return all;
    }
};

// Wraps raw bytes in a Value, so binary columns can be compared byte for byte. Expected texts go
// through txt instead.
Value blob(std::string bytes) {
    return Value{std::move(bytes)};
}

TEST_F(ForeignFormats, VisualFoxProVarcharsNullFlagsAndTheBacklink) {
    // Bits of _NullFlags: NUME null 0, DESCR length 1 and null 2, BIN length 3, NR null 4.
    RawTable t;
    t.version = 0x32;
    t.languageDriver = 0x03;  // 1252
    // The fifth element is a per-field flag byte. NUME, DESCR and NR get the same one and BIN gets
    // none, which is what the nullable checks below read back. _NullFlags is one byte whose bits
    // follow the comment above.
    t.fields = {{"NUME", 'C', 6, 0, 0x02},
                {"DESCR", 'V', 8, 0, 0x02},
                {"BIN", 'Q', 4},
                {"NR", 'I', 4, 0, 0x02},
                {"_NullFlags", '0', 1, 0, 0x05}};
    t.afterTerminator = std::string(263, '\0');
    // Tracing the flag bytes: "\x0A" sets bits 1 and 3, so DESCR takes its length 4 from its last
    // byte ("café") and BIN takes length 2 from its last byte. "\x11" sets bits 0 and 4, so NUME
    // and NR are null while DESCR and BIN use their full widths. "\x0C" sets bits 2 and 3, so
    // DESCR is null and BIN's length byte 0 gives an empty blob, and 0xFFFFFFF9 reads as the
    // signed value -7.
    t.records = {
        " Ana   " + std::string("caf\xE9\0\0\0\x04", 8) + std::string("\x01\x02\0\x02", 4) +
            le(42, 4) + "\x0A",
        " " + std::string(6, ' ') + "12345678" + std::string("\xFF\x00\xFF\x00", 4) + le(0, 4) +
            "\x11",
        " Bob   " + std::string(8, '\0') + std::string(4, '\0') + le(0xFFFFFFF9u, 4) + "\x0C",
        // A length byte beyond the width: the text stops one byte short of the width.
        " Cip   " + std::string("abcdefg\xC8", 8) + std::string("\0\0\0\x01", 4) + le(5, 4) +
            "\x0A",
    };
    putWork("Vfp.dbf", tableBytes(t));
    auto rs = q("SELECT * FROM work.Vfp");
    // The _NullFlags field is kept out of the result columns even though it is a field of the
    // table.
    EXPECT_EQ(rs.columns, (std::vector<std::string>{"NUME", "DESCR", "BIN", "NR"}));
    const std::vector<std::vector<Value>> expected = {
        {txt("Ana"), txt("café"), blob(std::string("\x01\x02", 2)), num(42)},
        {kNull, txt("12345678"), blob(std::string("\xFF\x00\xFF\x00", 4)), kNull},
        {txt("Bob"), kNull, blob(""), num(-7)},
        {txt("Cip"), txt("abcdefg"), blob(std::string(1, '\0')), num(5)},
    };
    EXPECT_EQ(rs.rows, expected);
    // Row 2 has a null NR and row 3 has a null DESCR, so the count is 2.
    EXPECT_EQ(one("SELECT COUNT(*) FROM work.Vfp WHERE NR IS NULL OR DESCR IS NULL"), num(2));
    EXPECT_EQ(one("SELECT typeof(BIN) FROM work.Vfp WHERE NUME = ?", {txt("Ana")}), txt("blob"));
    const auto fields = db->tableFields(Folder::Work, "Vfp");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_TRUE(fields[0].nullable);
    EXPECT_FALSE(fields[2].nullable);
    EXPECT_EQ(fields[1].type, FieldType::VarChar);
}

TEST_F(ForeignFormats, DBase7DescriptorsTypesAndMemos) {
    // Memo blocks of 64 bytes; the second memo spans two blocks.
    std::vector<std::uint32_t> blocks;
    // The first memo fits in one 64-byte block. The 100-byte second memo needs two blocks, so the
    // blocks start at 8 and 9.
    const std::string memo = dbt4Bytes(64, {"Caf\xE9 cr\xE8me", std::string(100, 'x')}, &blocks);
    ASSERT_EQ(blocks, (std::vector<std::uint32_t>{8, 9}));
    RawTable t;
    t.version = 0x8C;
    t.languageDriver = 0x57;  // 1252
    t.fields = {{"DENUMIREA_COMPLETA_PROPRIETAR", 'C', 12},
                {"CANTITATE", 'N', 10, 3},
                {"NUMAR", 'I', 4},
                {"CONTOR", '+', 4},
                {"MOMENT", '@', 8},
                {"VALOARE", 'O', 8},
                {"NOTA", 'M', 10},
                {"ACTIV", 'L', 1},
                {"DATA", 'D', 8}};
    t.afterTerminator = std::string(48, '\0');  // the properties area
    // Julian day 2455287 is 2010-03-31; 13:45:07 is 49 507 000 ms after midnight.
    t.records = {
        " Ionescu     " + rightAligned("12.500", 10) + le(1000000, 4) + le(1, 4) + le(2455287, 4) +
            le(49507000, 4) + leDouble(2.5) + rightAligned("8", 10) + "T" + "20100331",
        " Pop         " + rightAligned("-0.125", 10) + le(0xFFFFFFFFu, 4) + le(2, 4) +
            le(2455287, 4) + le(86401000, 4) + leDouble(-0.125) + rightAligned("9", 10) + "F" +
            "        ",
        " " + std::string(12, ' ') + std::string(10, ' ') + le(0, 4) + le(3, 4) + le(0, 8) +
            leDouble(0) + std::string(10, ' ') + "?" + "00000000",
    };
    putWork("Dbase7.dbf", tableBytes(t));
    writeBytes(workDir() / "dbase7.DBT", memo);  // found whatever the letter case
    auto rs = q("SELECT * FROM work.Dbase7");
    EXPECT_EQ(rs.columns,
              (std::vector<std::string>{"DENUMIREA_COMPLETA_PROPRIETAR", "CANTITATE", "NUMAR",
                                        "CONTOR", "MOMENT", "VALOARE", "NOTA", "ACTIV", "DATA"}));
    // Row 3 shows how blanks read. A blank C field reads as an empty text, not null. Blank N,
    // all-zero MOMENT, blank memo, '?' logical and both blank and "00000000" dates read as null. A
    // zero double stays 0.
    const std::vector<std::vector<Value>> expected = {
        {txt("Ionescu"), real(12.5), num(1000000), num(1), txt("2010-03-31T13:45:07"), real(2.5),
         txt("Café crème"), num(1), txt("2010-03-31")},
        {txt("Pop"), real(-0.125), num(-1), num(2), txt("2010-04-01T00:00:01"), real(-0.125),
         txt(std::string(100, 'x')), num(0), kNull},
        {txt(""), kNull, num(0), num(3), kNull, real(0), kNull, kNull, kNull},
    };
    EXPECT_EQ(rs.rows, expected);
    EXPECT_EQ(one("SELECT CANTITATE FROM work.Dbase7 WHERE NUMAR = ?", {num(-1)}), real(-0.125));
    // A well-formed table with a memo file found produces no notes.
    EXPECT_EQ(joinedNotes(), "");
}

TEST_F(ForeignFormats, LanguageDriversNameTheCodePageOfTablesFromElsewhere) {
    // Expected texts worked out from the code page charts.
    const std::vector<std::tuple<unsigned char, std::string, std::string>> cases = {
        {0x65, "\x88\xA2\xA0\xAD", "Иван"},       // 866
        {0x26, "\x8F\xA5\xE2\xE0", "Петр"},       // 866
        {0xC9, "\xC8\xE2\xE0\xED", "Иван"},       // 1251
        {0x03, "caf\xE9 \x80", "café €"},         // 1252
        {0x57, "\xC6\xF8", "Æø"},                 // 1252
        {0x01, "\x82\xA4\xE1", "éñß"},            // 437
        {0x02, "\x9B\xD2", "øÊ"},                 // 850
        {0x64, "\xC7\xAD\xEE\x83\x8C", "ăşţâî"},  // 852
        {0x69, "\x86\x92\x9E\xA7\x8F", "ąłśżĄ"},  // Mazovia
        {0x00, "\xAA\xFE\xE3", "Şţă"},            // none: 1250
        {0xC8, "\xAA\xFE\xE3", "Şţă"},            // 1250
        {0x4D, "\xAA\xFE\xE3", "Şţă"},            // a page we have no table for: 1250
    };
    // n serves both as the trace label and as the suffix of a unique table name for each case.
    int n = 0;
    for (const auto& [driver, bytes, text] : cases) {
        SCOPED_TRACE(n);
        RawTable t;
        t.languageDriver = driver;
        t.fields = {{"NUME", 'C', 12}};
        // The second record is plain "x", which is the same byte in every listed page. It checks
        // that a second row reads and that the equality count below matches only one row.
        t.records = {" " + padded(bytes, 12), " " + padded("x", 12)};
        const std::string name = "Cp" + std::to_string(n++);
        putWork(name + ".dbf", tableBytes(t));
        EXPECT_EQ(rows("SELECT NUME FROM work." + name),
                  (std::vector<std::vector<Value>>{{txt(text)}, {txt("x")}}));
        // The equality index compares texts in the table's own code page.
        EXPECT_EQ(one("SELECT COUNT(*) FROM work." + name + " WHERE NUME = ?", {txt(text)}),
                  num(1));
    }
    // The unknown driver byte 0x4D falls back to 1250, as the matching case expects, and leaves a
    // note naming the byte.
    EXPECT_NE(joinedNotes().find("0x4D"), std::string::npos);

    // The data folder's own tables are 1250 whatever their byte says, and stay writable.
    RawTable ours;
    // In the work folder, 0x65 decodes as 866 (first case above). Here, in the data folder, the
    // same bytes decode as 1250, as for driver 0x00, and the insert is accepted. The plain 866
    // table Rusa in the last test is refused every write.
    ours.languageDriver = 0x65;
    ours.fields = {{"NUME", 'C', 12}};
    ours.records = {" " + padded("\xAA\xFE\xE3", 12)};
    writeBytes(dataDir() / "Vechi.dbf", tableBytes(ours));
    EXPECT_EQ(one("SELECT NUME FROM Vechi"), txt("Şţă"));
    exec("INSERT INTO Vechi (NUME) VALUES (?)", {txt("Ţară")});
    EXPECT_EQ(one("SELECT COUNT(*) FROM Vechi WHERE NUME = ?", {txt("Ţară")}), num(1));
}

TEST_F(ForeignFormats, DamagedOrMissingMemoFilesReadAsNull) {
    std::vector<std::uint32_t> blocks;
    // Each entry gives a type, the data and, for "lung", a declared length of 100000 that runs
    // past the end of the file. The type-0 entry is the picture that must read as null.
    const std::string fpt =
        fptBytes(64, {{1, "Salut"}, {0, "\x89PNG"}, {1, "lung", 100000}, {1, "ultim"}}, &blocks);
    ASSERT_EQ(blocks.size(), 4u);
    // A memo reference is the block number right-aligned in the 10-byte width of the M field.
    auto memoRef = [](std::uint32_t block) { return rightAligned(std::to_string(block), 10); };
    RawTable t;
    t.version = 0xF5;
    t.languageDriver = 0x02;
    t.fields = {{"ID", 'N', 3}, {"NOTA", 'M', 10}};
    t.records = {" " + rightAligned("1", 3) + memoRef(blocks[0]),
                 " " + rightAligned("2", 3) + memoRef(blocks[1]),    // a picture
                 " " + rightAligned("3", 3) + memoRef(blocks[2]),    // longer than the file
                 " " + rightAligned("4", 3) + memoRef(99999),        // beyond the end
                 " " + rightAligned("5", 3) + std::string(10, ' '),  // no memo
                 " " + rightAligned("6", 3) + "12a4567890",          // not a block number
                 " " + rightAligned("7", 3) + memoRef(blocks[3])};
    putWork("Memos.dbf", tableBytes(t));
    // The memo file name is upper case while the table is "Memos.dbf", so the lookup must not
    // depend on letter case.
    writeBytes(workDir() / "MEMOS.FPT", fpt);
    EXPECT_EQ(rows("SELECT ID, NOTA FROM work.Memos"),
              (std::vector<std::vector<Value>>{{num(1), txt("Salut")},
                                               {num(2), kNull},
                                               {num(3), kNull},
                                               {num(4), kNull},
                                               {num(5), kNull},
                                               {num(6), kNull},
                                               {num(7), txt("ultim")}}));
    // One bad memo is enough to leave notes naming both the memo file and the column.
    const std::string notes = joinedNotes();
    EXPECT_NE(notes.find("MEMOS.FPT"), std::string::npos) << notes;
    EXPECT_NE(notes.find("NOTA"), std::string::npos) << notes;

    // Without its memo file the table still reads; the memo column is unreadable, and only a
    // caller that needs it gets an error naming table and column.
    putWork("Fara.dbf", tableBytes(t));
    EXPECT_EQ(one("SELECT COUNT(*) FROM work.Fara WHERE NOTA IS NULL"), num(7));
    const auto fields = db->tableFields(Folder::Work, "Fara");
    EXPECT_TRUE(fields[0].readable);
    EXPECT_FALSE(fields[1].readable);
    EXPECT_NE(joinedNotes().find("Fara.dbf"), std::string::npos);
    try {
        // Asking for the unreadable column is an error, while reading only ID (below) succeeds.
        db->readRows(Folder::Work, "Fara", {"ID", "NOTA"}, [](const std::vector<Value>&) {});
        ADD_FAILURE() << "read";
    } catch (const SqlError& e) {
        EXPECT_NE(std::string(e.what()).find("Fara.dbf"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("NOTA"), std::string::npos) << e.what();
    }
    std::vector<std::vector<Value>> got;
    db->readRows(Folder::Work, "Fara", {"ID"}, [&](const auto& row) { got.push_back(row); });
    ASSERT_EQ(got.size(), 7u);
    // readRows gives numbers as exact text, so ID 7 arrives as "7" rather than num(7).
    EXPECT_EQ(got[6], std::vector<Value>{txt("7")});
}

TEST_F(ForeignFormats, DuplicateAndUnreadableColumnsKeepTheTableReadable) {
    RawTable t;
    t.version = 0x05;
    t.fields = {{"point_id", 'C', 3}, {"POINT_ID", 'N', 3}, {"Point_Id", 'C', 2},
                {"X", 'C', 1},        {"X_2", 'C', 1},      {"x", 'C', 1},
                {"OLE", 'G', 10},     {"POZA", 'P', 10},    {"BLOB", 'W', 10},
                {"BIN", 'B', 10},     {"CIUDAT", 'X', 3},   {"SCURT", 'I', 2}};
    // Record layout in field order: "P01", "  7", "ab", one byte each for X, X_2 and x, ten blanks
    // for OLE, the right-aligned values 1, 2 and 3 for POZA, BLOB and BIN, "xyz" for CIUDAT and
    // two bytes for SCURT.
    t.records = {" P01" + rightAligned("7", 3) + "ab" + "123" + std::string(10, ' ') +
                 rightAligned("1", 10) + rightAligned("2", 10) + rightAligned("3", 10) + "xyz" +
                 std::string("\x01\x00", 2)};
    putWork("Gis.dbf", tableBytes(t));
    auto rs = q("SELECT * FROM work.Gis");
    EXPECT_EQ(rs.columns,
              (std::vector<std::string>{"POINT_ID", "POINT_ID_2", "POINT_ID_3", "X", "X_2", "X_3",
                                        "OLE", "POZA", "BLOB", "BIN", "CIUDAT", "SCURT"}));
    EXPECT_EQ(rs.rows, (std::vector<std::vector<Value>>{{txt("P01"), num(7), txt("ab"), txt("1"),
                                                         txt("2"), txt("3"), kNull, kNull, kNull,
                                                         kNull, kNull, kNull}}));
    EXPECT_EQ(db->tableFields(Folder::Work, "Gis")[1].name, "POINT_ID_2");
    // The notes mention the renamed column, the unsupported type letter and the odd column.
    const std::string notes = joinedNotes();
    EXPECT_NE(notes.find("POINT_ID_2"), std::string::npos) << notes;
    EXPECT_NE(notes.find("'G'"), std::string::npos) << notes;
    EXPECT_NE(notes.find("CIUDAT"), std::string::npos) << notes;
    // Opening the table directly lists the same six columns in field order, separately from the
    // engine's notes.
    EXPECT_EQ(DbfTable::open(workDir() / "Gis.dbf")->unreadableColumns(),
              (std::vector<std::string>{"OLE", "POZA", "BLOB", "BIN", "CIUDAT", "SCURT"}));
    try {
        db->readRows(Folder::Work, "Gis", {"POINT_ID", "POZA"}, [](const auto&) {});
        ADD_FAILURE() << "read";
    } catch (const SqlError& e) {
        EXPECT_NE(std::string(e.what()).find("POZA"), std::string::npos) << e.what();
    }
}

TEST_F(ForeignFormats, DBaseIIIsRefusedAndATableWithoutFieldsHasNoColumns) {
    // A 600-byte file with only its first two bytes set. The engine must refuse it with a
    // FormatError naming the format and the file, instead of reading garbage.
    std::string dbase2(600, '\0');
    dbase2[0] = 0x02;
    dbase2[1] = 3;
    putWork("Vechi2.dbf", dbase2);
    try {
        q("SELECT * FROM work.Vechi2");
        ADD_FAILURE() << "read";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("dBase II"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Vechi2.dbf"), std::string::npos) << e.what();
    }
    RawTable empty;
    // A table with no fields has records that are only the deletion byte. The '*' record is
    // deleted, so COUNT sees 2. SELECT * fails because there is no column to list.
    empty.records = {" ", " ", "*"};
    putWork("Gol.dbf", tableBytes(empty));
    EXPECT_EQ(one("SELECT COUNT(*) FROM work.Gol"), num(2));
    EXPECT_TRUE(db->tableFields(Folder::Work, "Gol").empty());
    try {
        q("SELECT * FROM work.Gol");
        ADD_FAILURE() << "read";
    } catch (const SqlError& e) {
        EXPECT_NE(std::string(e.what()).find("niciun camp"), std::string::npos) << e.what();
    }
    EXPECT_EQ(joinedNotes(), "");  // the end marker is not a fourth record
}

TEST_F(ForeignFormats, RecordCountsThatDisagreeAreNotedOncePerTable) {
    RawTable t;
    t.fields = {{"NUME", 'C', 4}};
    t.records = {" Ana ", " Bob "};
    // Header counts disagree with the two records written. With a count of 5 the engine reads the
    // 2 records present, so the self-join gives 2×2 = 4. With a count of 1 it reads only 1 record.
    t.count = 5;
    writeBytes(dataDir() / "Scurt.dbf", tableBytes(t));
    t.count = 1;
    writeBytes(dataDir() / "Lung.dbf", tableBytes(t));
    EXPECT_EQ(one("SELECT COUNT(*) FROM Scurt a JOIN Scurt b"), num(4));
    EXPECT_EQ(one("SELECT COUNT(*) FROM Lung"), num(1));
    // Scurt is opened twice in the join but gives one note, which includes the header count 5.
    const auto notes = db->takeNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("Scurt.dbf"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("5"), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find("Lung.dbf"), std::string::npos) << notes[1];
    // Reading Scurt again adds no note, so a table is noted only once.
    EXPECT_EQ(one("SELECT COUNT(*) FROM Scurt"), num(2));
    EXPECT_TRUE(db->takeNotes().empty());
}

TEST_F(ForeignFormats, ReadRowsGivesNumbersExactly) {
    RawTable t;
    t.version = 0x30;
    t.fields = {{"SUMA", 'N', 20, 4}, {"COTA", 'F', 8, 3}, {"BANI", 'Y', 8}, {"NR", 'N', 4}};
    t.afterTerminator = std::string(263, '\0');
    // The 19-digit SUMA keeps all its digits as text. "-0.0000" loses its sign, and "-.5" gains a
    // leading zero. The Y integers are read with four decimals: 123456 gives "12.3456" and -5000
    // gives "-0.5000". "+007" gives "7". Blank and "********" read as null.
    t.records = {
        " " + rightAligned("12345678901234.5678", 20) + rightAligned("0.100", 8) + le(123456, 8) +
            rightAligned("+007", 4),
        " " + rightAligned("-0.0000", 20) + rightAligned("-.5", 8) +
            le(static_cast<std::uint64_t>(-5000), 8) + "    ",
        " " + rightAligned("99999999999999999999", 20) + "********" + le(0, 8) + "  -3",
    };
    putWork("Exact.dbf", tableBytes(t));
    std::vector<std::vector<Value>> got;
    // An empty column list returns every column, and the lower-case name "exact" finds Exact.dbf.
    db->readRows(Folder::Work, "exact", {}, [&](const auto& row) { got.push_back(row); });
    EXPECT_EQ(got, (std::vector<std::vector<Value>>{
                       {txt("12345678901234.5678"), txt("0.100"), txt("12.3456"), txt("7")},
                       {txt("0.0000"), txt("-0.5"), txt("-0.5000"), kNull},
                       {txt("99999999999999999999"), kNull, txt("0.0000"), txt("-3")}}));
    // In SQL currency stays exact text too.
    EXPECT_EQ(one("SELECT BANI FROM work.Exact WHERE NR = ?", {num(7)}), txt("12.3456"));
}

// Every change to a table the engine only reads is refused, naming the table, and leaves
// the file and its memo file byte for byte as they were.
TEST_F(ForeignFormats, WritesToTablesOfOtherFormatsAreRefusedBeforeAByteChanges) {
    // A table the engine reads but must refuse to change, with an optional memo file and the
    // folder it lives in.
    struct Case {
        std::string name;
        RawTable table;
        std::string memoName;
        std::string memo;
        Folder folder = Folder::Work;
    };
    std::vector<Case> cases;
    {
        Case c{"Memo", {}, "Memo.dbt", ""};
        c.table.version = 0x83;
        c.table.fields = {{"NUME", 'C', 4}, {"NOTA", 'M', 10}};
        c.table.records = {" Ana " + std::string(10, ' ')};
        // Memo file bytes that must still be identical after all the refused statements.
        c.memo = std::string(512, '\0') + "text\x1A\x1A";
        cases.push_back(c);
    }
    {
        Case c{"Fox", {}, "", ""};
        c.table.version = 0x30;
        c.table.fields = {{"NUME", 'C', 4}, {"NR", 'I', 4}};
        c.table.afterTerminator = std::string(263, '\0');
        c.table.records = {" Ana " + le(1, 4)};
        cases.push_back(c);
    }
    {
        Case c{"Rusa", {}, "", ""};  // plain dBase III, texts in 866
        c.table.languageDriver = 0x65;
        c.table.fields = {{"NUME", 'C', 4}};
        c.table.records = {" Ana "};
        cases.push_back(c);
    }
    {
        Case c{"Versiune7", {}, "", ""};  // dBase 7 with only C fields
        c.table.version = 0x04;
        c.table.fields = {{"NUME", 'C', 4}};
        c.table.records = {" Ana "};
        cases.push_back(c);
    }
    {
        Case c{"Foto", {}, "", "", Folder::Data};  // the data folder guards as well
        c.table.fields = {{"NUME", 'C', 4}, {"POZA", 'G', 10}};
        c.table.records = {" Ana " + std::string(10, ' ')};
        cases.push_back(c);
    }
    {
        Case c{"Nimic", {}, "", ""};
        c.table.records = {" "};
        cases.push_back(c);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Work tables are referred to with the "work." prefix and data tables unqualified.
        const auto dir = c.folder == Folder::Work ? workDir() : dataDir();
        std::filesystem::create_directories(dir);
        const std::string bytes = tableBytes(c.table);
        writeBytes(dir / (c.name + ".dbf"), bytes);
        if (!c.memoName.empty()) writeBytes(dir / c.memoName, c.memo);
        const std::string ref = (c.folder == Folder::Work ? "work." : "") + c.name;
        // The list includes statements that would match no rows (WHERE 0, a missing name). These
        // must be refused as well, so the check cannot depend on finding rows.
        const std::vector<std::string> statements = {
            "INSERT INTO " + ref + " (NUME) VALUES ('Bob')",
            "UPDATE " + ref + " SET NUME = 'Bob'",
            "UPDATE " + ref + " SET NUME = 'Bob' WHERE NUME = 'nimeni'",
            "DELETE FROM " + ref,
            "DELETE FROM " + ref + " WHERE 0",
            "ALTER TABLE " + ref + " ADD EXTRA CHAR(2)",
            "ALTER TABLE " + ref + " DROP NUME",
            "PACK TABLE " + ref,
            "DROP TABLE " + ref,
        };
        for (const auto& sql : statements) {
            // Nimic has no fields, so statements naming NUME are skipped. Both ALTER statements
            // are still tried and must be refused.
            if (c.name == "Nimic" && sql.find("NUME") != std::string::npos &&
                sql.find("ALTER") == std::string::npos)
                continue;  // no column to name
            SCOPED_TRACE(sql);
            try {
                exec(sql);
                ADD_FAILURE() << "written";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.name + ".dbf"), std::string::npos)
                    << e.what();
            }
        }
        // A refused insert inside a transaction must surface as an error from the transaction as
        // well.
        EXPECT_THROW(
            db->transaction([&] { exec("INSERT INTO " + ref + " (NUME) VALUES ('Bob')"); }), Error);
        // Byte-for-byte comparison shows that none of the refused statements touched the table or
        // its memo file.
        EXPECT_EQ(io::readWholeFile(dir / (c.name + ".dbf")), bytes);
        if (!c.memoName.empty()) {
            EXPECT_EQ(io::readWholeFile(dir / c.memoName), c.memo);
        }
        // The refusal also holds when the table is opened directly, outside the engine.
        EXPECT_THROW(DbfTable::open(dir / (c.name + ".dbf"))->requireWritable(), ReadOnlyError);
    }
    // The refusals leave the engine usable, and what the read-only tables hold copies into
    // a table of ours; their field lists do not make a table of ours.
    exec("CREATE TABLE work.Nou (NUME CHAR(4))");
    // Reading from refused tables still works after all the errors. Rusa's ASCII "Ana" copies
    // unchanged, and Memo's NUME copies without its memo column.
    exec("INSERT INTO work.Nou (NUME) SELECT NUME FROM work.Rusa");
    exec("INSERT INTO work.Nou (NUME) SELECT NUME FROM work.Memo");
    EXPECT_EQ(rows("SELECT NUME FROM work.Nou"),
              (std::vector<std::vector<Value>>{{txt("Ana")}, {txt("Ana")}}));
    // A field list taken from a read-only foreign table is rejected for a new table, and no file
    // is left behind.
    EXPECT_THROW(db->createTable(Folder::Work, "Copie", db->tableFields(Folder::Work, "Memo")),
                 SqlError);
    EXPECT_FALSE(std::filesystem::exists(workDir() / "Copie.dbf"));
}

}  // namespace
}  // namespace rarove::db::testing
