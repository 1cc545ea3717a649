// Our files read by independent dBase readers (Python's dbfread and dbf), and theirs by us:
// tables Python's dbf package writes in the formats of other programs (dBase III with memo,
// Clipper, FoxPro, Visual FoxPro with nulls) are compared value by value with what dbfread
// reads from the same files.
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "dbf_bytes.h"
#include "engine_fixture.h"
#include "support/process.h"

namespace rarove::db::testing {
namespace {

// Every script runs under this interpreter, and the fixture's SetUp skips each test when the file
// is absent.
const std::string kPython = "/usr/bin/python3";

// Runs the script with python3 -c, so inside the script sys.argv[1] is the file or folder and the
// extra arguments follow as sys.argv[2:]; the caller checks status, out and err of the result.
test::RunResult python(const std::string& script, const std::filesystem::path& file,
                       const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"-c", script, file.string()};
    args.insert(args.end(), more.begin(), more.end());
    return test::run(kPython, args);
}

// Adds to the engine fixture only the check for the interpreter.
class DbfInterop : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // GTEST_SKIP marks the test skipped rather than failed, and the test body does not run.
        if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is missing";
    }
};

// One line per live row, fields separated by '|', None for an empty value.
const char* kDbfreadScript = R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1250'):
    print('|'.join('None' if v is None else str(v) for v in r.values()))
)";

// Prints the code page the dbf package reads from the header and len(t), which counts deleted
// records too, so the four rows inserted below give 4 while only three lines follow. Text values
// are right-trimmed because character fields come back padded to their width.
const char* kDbfScript = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open()
print(str(t.codepage).split()[0], len(t))
for r in t:
    if dbf.is_deleted(r):
        continue
    out = []
    for v in r:
        if isinstance(v, str):
            v = v.rstrip()
        out.append('None' if v is None else str(v))
    print('|'.join(out))
t.close()
)";

// The engine writes a table and both Python readers must see the same live rows; the comma-below
// letters come back in their cedilla forms, the ones cp1250 holds.
TEST_F(DbfInterop, OurFilesReadByIndependentReaders) {
    exec(
        "CREATE TABLE Gospodar (IDGOS DECIMAL(10,0), NUMEP CHAR(40), SUMA DECIMAL(6,0), "
        "COTA DECIMAL(8,4), DATAI DATE)");
    const std::string insert =
        "INSERT INTO Gospodar (IDGOS, NUMEP, SUMA, COTA, DATAI) VALUES (?, ?, ?, ?, ?)";
    // Worked edge values: the date 31.03.2010 is taken day first and read as 2010-03-31, and
    // 0.00015 in a field of four decimals reads back as 0.0002.
    exec(insert, {num(1), txt("Șerban Țuțuianu"), num(-99999), real(0.00015), txt("31.03.2010")});
    exec(insert, {num(2), txt("sters"), num(5), real(1), txt("2010-01-01")});
    // An empty text stays an empty text for both readers, while the null decimals and date read as
    // None.
    exec(insert, {num(3), txt(""), kNull, kNull, kNull});
    // These values fill their fields exactly: 9999999999 fills all ten digits of IDGOS, 999999
    // fills SUMA(6,0), and -99.9999 takes all eight places of COTA.
    exec(insert, {num(9999999999), txt("Ana  "), num(999999), real(-99.9999), txt("2012-02-29")});
    // The deleted row stays in the file: dbfread leaves it out, and the dbf script skips it
    // through is_deleted.
    exec("DELETE FROM Gospodar WHERE IDGOS = ?", {num(2)});

    const auto viaDbfread = python(kDbfreadScript, dataDir() / "Gospodar.dbf");
    ASSERT_EQ(viaDbfread.status, 0) << viaDbfread.err;
    EXPECT_EQ(viaDbfread.out,
              "1|Şerban Ţuţuianu|-99999|0.0002|2010-03-31\n"
              "3||None|None|None\n"
              "9999999999|Ana|999999|-99.9999|2012-02-29\n");

    const auto viaDbf = python(kDbfScript, dataDir() / "Gospodar.dbf");
    ASSERT_EQ(viaDbf.status, 0) << viaDbf.err;
    // Both readers print the same rows, and the 4 is the record count including the deleted row.
    EXPECT_EQ(viaDbf.out,
              "cp1250 4\n"
              "1|Şerban Ţuţuianu|-99999|0.0002|2010-03-31\n"
              "3||None|None|None\n"
              "9999999999|Ana|999999|-99.9999|2012-02-29\n");
}

// The reverse direction: the dbf package writes a dBase III table in cp1250 into the data folder,
// the engine reads it, and then dbfread reads back a row the engine adds.
TEST_F(DbfInterop, TheirFilesReadByUs) {
    const char* writer = R"(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'NUME C(20); SUMA N(8,2); NR N(5,0); DATA D; ACTIV L',
              codepage='cp1250', dbf_type='db3')
t.open(mode=dbf.READ_WRITE)
t.append(('Ştefan ţară', 12.5, 7, datetime.date(2010, 3, 31), True))
t.append(('sters', -1, 1, None, False))
t.append(('Ana', None, None, None, None))
t.append(('Őrs', -0.25, -4, datetime.date(1999, 12, 1), False))
for r in t:
    if r.nume.strip() == 'sters':
        dbf.delete(r)
t.close()
)";
    const auto w = python(writer, dataDir() / "Ext.dbf");
    ASSERT_EQ(w.status, 0) << w.err;

    // The deleted row is absent; dates come back as ISO text, the logical as 1 or 0, and the
    // values appended as None come back as nulls.
    auto rs = q("SELECT NUME, SUMA, NR, DATA, ACTIV FROM Ext");
    const std::vector<std::vector<Value>> expected = {
        {txt("Ştefan ţară"), real(12.5), num(7), txt("2010-03-31"), num(1)},
        {txt("Ana"), kNull, kNull, kNull, kNull},
        {txt("Őrs"), real(-0.25), num(-4), txt("1999-12-01"), num(0)},
    };
    EXPECT_EQ(rs.rows, expected);
    EXPECT_EQ(one("SELECT COUNT(*) FROM Ext WHERE NUME = ?", {txt("Ştefan ţară")}), num(1));

    // A row we add to their file is read by them too.
    exec("INSERT INTO Ext (NUME, SUMA, NR, DATA) VALUES (?, ?, ?, ?)",
         {txt("Nou"), real(3.14159), num(12), txt("02.01.2010")});
    // The added row passes 3.14159 into N(8,2) and the date day first, so dbfread shows 3.14 and
    // 2010-01-02; ACTIV was not given and reads as None.
    const auto r = python(kDbfreadScript, dataDir() / "Ext.dbf");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Ştefan ţară|12.5|7|2010-03-31|True\n"
              "Ana|None|None|None|None\n"
              "Őrs|-0.25|-4|1999-12-01|False\n"
              "Nou|3.14|12|2010-01-02|None\n");
}

// Tables written by Python's dbf package in the formats of other programs, into the folder
// given; one line per table name.
const char* kForeignWriter = R"(
import sys, os, dbf, datetime, decimal
os.chdir(sys.argv[1])
def table(name, fields, cp, kind, rows, delete=()):
    t = dbf.Table(name + '.dbf', fields, codepage=cp, dbf_type=kind)
    t.open(mode=dbf.READ_WRITE)
    for r in rows:
        t.append(r)
    for i, r in enumerate(t):
        if i in delete:
            dbf.delete(r)
    t.close()
    print(name)
d = datetime.date
table('D3memo', 'NUME C(20); NOTA M; SUMA N(10,2); NR N(5,0); DATA D; ACTIV L', 'cp1252', 'db3', [
    ('Caf\u00e9 cr\u00e8me', 'memo \u00e9crit ' * 50, 12.5, 7, d(2010, 3, 31), True),
    ('gol', '', None, None, None, None),
    ('sters', 'x', 1, 1, d(2000, 1, 1), False),
    ('\u00c6ble', 'scurt', -0.25, -4, d(1999, 12, 1), False)], delete=(2,))
table('D3rus', 'NUME C(20); SUMA N(8,2)', 'cp866', 'db3', [
    ('\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432', 100.75), ('\u0401\u0436', -3)])
table('D3dos', 'NUME C(12); CANT N(6,1)', 'cp437', 'db3', [('\u00e9\u00f1\u00df\u00fc', 2.5)])
table('Clipper', 'NUME C(300); NOTA M; DATA D', 'cp850', 'clp', [
    ('\u00f8' * 10 + 'x' * 290, 'memo clipper', d(2012, 2, 29)), ('', '', None)])
table('Fox', 'NUME C(16); NOTA M; COTA F(10,3); SUMA N(9,2); DATA D; ACTIV L; FOTO G', 'cp852', 'fp', [
    ('\u0103\u015f\u0163\u00e2\u00ee \u0102\u015e\u0162', 'not\u0103 fox', 1.125, -12.5, d(2011, 5, 6), True, b'\x89PNG'),
    ('', '', None, None, None, None, b'')])
table('VfpNull', 'NUME C(10) null; NOTA M null; NR I null; BANI Y null; DBL B null; CAND T null; '
      'DATA D null; ALT N(6,2); OK L null', 'cp1251', 'vfp', [
    ('\u0410\u043d\u044f', 'vfp \u043c\u0435\u043c\u043e', 42, decimal.Decimal('12.3456'), 2.5,
     datetime.datetime(2010, 3, 31, 13, 45, 7), d(2010, 1, 2), 1.25, True),
    (dbf.Null, dbf.Null, dbf.Null, dbf.Null, dbf.Null, dbf.Null, dbf.Null, None, dbf.Null),
    ('', '', 0, decimal.Decimal('0'), 0.0, None, None, 0, False)])
table('VfpNum', 'NUME C(8); NR I; BANI Y; DBL B; CAND T', 'cp1250', 'vfp', [
    ('\u015ea', 2147483646, decimal.Decimal('-123456789012345.6789'), -1.5e-7,
     datetime.datetime(1901, 1, 1, 0, 0, 0)),
    ('b', -2147483647, decimal.Decimal('900000000000000.0001'), 1e300,
     datetime.datetime(2099, 12, 31, 23, 59, 59)),
    ('c', 0, decimal.Decimal('-0.0001'), 0.1, datetime.datetime(2000, 2, 29, 12, 0, 1))])
)";

// The live rows of each table as dbfread reads them, one JSON line per table: values as
// JSON, decimals with four places, dates and date-times in ISO form, binary memos null
// (the engine does not read them), and Visual FoxPro's null flags applied by hand (dbfread
// leaves them to the caller). A table dbfread cannot read gives its error.
const char* kForeignReader = R"(
import sys, os, json, datetime, decimal, dbfread
for name in sys.argv[2:]:
    path = os.path.join(sys.argv[1], name + '.dbf')
    try:
        # dbfread asks for a memo file for every B column, also Visual FoxPro's doubles.
        t = dbfread.DBF(path, ignore_missing_memofile=True)
        nullable = [f.name for f in t.fields if f.type != '0' and (f.reserved1 & 0xFF) & 2]
        flagField = [f.name for f in t.fields if f.type == '0']
        rows = []
        for r in t:
            flags = int.from_bytes(r[flagField[0]], 'little') if flagField else 0
            out = []
            for f in t.fields:
                if f.type == '0':
                    continue
                v = r[f.name]
                if f.name in nullable and flags >> nullable.index(f.name) & 1:
                    v = None
                if isinstance(v, bytes):
                    v = None
                elif isinstance(v, decimal.Decimal):
                    v = format(v, '.4f')
                elif isinstance(v, datetime.datetime):
                    v = v.isoformat(timespec='seconds')
                elif isinstance(v, datetime.date):
                    v = v.isoformat()
                out.append(v)
            rows.append(out)
        print(json.dumps({'name': name, 'ok': True, 'rows': rows,
                          'columns': [f.name for f in t.fields if f.type != '0']}))
    except Exception as e:
        print(json.dumps({'name': name, 'ok': False, 'error': repr(e)}))
)";

// Compares one value printed by kForeignReader with one engine value. A JSON null matches only a
// null, and a boolean matches the integers 1 or 0, the form the engine gives logicals. A string
// matches only the same text, so decimals, which the reader prints as four-place strings, must
// match as text. Numbers are compared exactly, as integers or as doubles; any other pairing is
// false.
bool sameValue(const nlohmann::json& theirs, const Value& ours) {
    if (theirs.is_null()) return isNull(ours);
    if (theirs.is_boolean()) return ours == Value{std::int64_t{theirs.get<bool>() ? 1 : 0}};
    if (theirs.is_string()) return ours == Value{theirs.get<std::string>()};
    if (theirs.is_number()) {
        // Integers are compared as int64 when both sides are integers, so no precision is lost
        // through a double.
        if (auto* i = std::get_if<std::int64_t>(&ours))
            return theirs.is_number_integer() ? theirs.get<std::int64_t>() == *i
                                              : theirs.get<double>() == static_cast<double>(*i);
        if (auto* d = std::get_if<double>(&ours)) return theirs.get<double>() == *d;
    }
    return false;
}

// The dbf package writes seven tables in other programs' formats, and five more are built byte by
// byte. One run of the reader then prints a JSON line per table, in the order the names were
// passed. Tables written by the dbf package must be read by dbfread with the same values the
// engine reads. For the hand-made tables the results are only counted and printed.
TEST_F(DbfInterop, TablesOfOtherProgramsReadAsDbfreadReadsThem) {
    // The writer changes into this folder, so it must exist first.
    std::filesystem::create_directories(workDir());
    const auto w = python(kForeignWriter, workDir());
    ASSERT_EQ(w.status, 0) << w.err;
    std::vector<std::string> written;
    // The writer prints a newline after each name, so each search for a newline finds one and the
    // loop ends exactly at the end of the output.
    for (size_t at = 0; at < w.out.size();) {
        const size_t nl = w.out.find('\n', at);
        written.push_back(w.out.substr(at, nl - at));
        at = nl + 1;
    }
    // There are seven calls of table() in kForeignWriter.
    ASSERT_EQ(written.size(), 7u);

    // Tables of what Python's dbf package does not write, made byte by byte.
    std::vector<std::string> handMade;
    {
        // The record is the flag byte, eight bytes for NUME and NR right-aligned in three places:
        // 1 + 8 + 3 = 12, the record length tableBytes derives.
        RawTable t;  // Cyrillic texts under the language driver of 866
        t.languageDriver = 0x65;
        t.fields = {{"NUME", 'C', 8}, {"NR", 'N', 3}};
        t.records = {" \x88\xA2\xA0\xAD    " + rightAligned("12", 3)};
        writeBytes(workDir() / "Rus866.dbf", tableBytes(t));
        handMade.push_back("Rus866");
    }
    {
        // The two names differ only in case; the record " P01  7" is the flag, "P01" and "  7".
        RawTable t;  // two columns of one name
        t.fields = {{"POINT_ID", 'C', 3}, {"point_id", 'N', 3}};
        t.records = {" P01  7"};
        writeBytes(workDir() / "Dublu.dbf", tableBytes(t));
        handMade.push_back("Dublu");
    }
    {
        // fptBytes with 64-byte blocks keeps the first 512 bytes, eight blocks, for the header, so
        // the memo "bun" starts at block 8, as the first record says. The header then gives
        // ceil((512 + 8 + 3) / 64) = 9 as the next free block, so block 500 in the second record
        // lies past the end of the file.
        RawTable t;  // a memo block beyond the end of the .fpt
        t.version = 0xF5;
        t.fields = {{"ID", 'N', 2}, {"NOTA", 'M', 10}};
        t.records = {" 1" + rightAligned("8", 10), " 2" + rightAligned("500", 10)};
        writeBytes(workDir() / "Rupt.dbf", tableBytes(t));
        writeBytes(workDir() / "Rupt.fpt", fptBytes(64, {{1, "bun"}}));
        handMade.push_back("Rupt");
    }
    {
        // Version 0x04 makes tableBytes write the 68-byte header and 48-byte descriptors, whose 32
        // name bytes hold the 21-character name whole; ID holds 5 as four little-endian bytes.
        RawTable t;  // dBase 7 descriptors
        t.version = 0x04;
        t.fields = {{"DENUMIRE_FOARTE_LUNGA", 'C', 6}, {"ID", 'I', 4}};
        t.records = {" Ana   " + le(5, 4)};
        writeBytes(workDir() / "Dbase7.dbf", tableBytes(t));
        handMade.push_back("Dbase7");
    }
    {
        // The 263 zero bytes follow the terminator as afterTerminator, and the flags 5 mark
        // _NullFlags as a system field holding binary data. The record takes 1 + 6 + 1 = 8 bytes,
        // matching the two field lengths.
        RawTable t;  // Visual FoxPro varchar
        t.version = 0x32;
        t.fields = {{"TEXT", 'V', 6}, {"_NullFlags", '0', 1, 0, 5}};
        t.afterTerminator = std::string(263, '\0');
        t.records = {std::string(" abc\0\0\x03\x01", 8)};
        writeBytes(workDir() / "Varchar.dbf", tableBytes(t));
        handMade.push_back("Varchar");
    }

    // The names go in as one argument list, and the reader's lines come back in that same order,
    // so each line is matched to its name by position below.
    std::vector<std::string> all = written;
    all.insert(all.end(), handMade.begin(), handMade.end());
    const auto r = python(kForeignReader, workDir(), all);
    ASSERT_EQ(r.status, 0) << r.err;
    int readByDbfread = 0, sameValues = 0, handReadByDbfread = 0, handSame = 0;
    std::string notByDbfread, notSame;
    size_t at = 0;
    for (const auto& name : all) {
        SCOPED_TRACE(name);
        const size_t nl = r.out.find('\n', at);
        // This stops the test if the reader printed fewer lines than names.
        ASSERT_NE(nl, std::string::npos);
        const auto theirs = nlohmann::json::parse(r.out.substr(at, nl - at));
        at = nl + 1;
        const bool python = std::find(written.begin(), written.end(), name) != written.end();
        // The engine is queried before dbfread's answer is looked at, so a table dbfread refuses
        // must still open in the engine; work. names the folder of workDir().
        const auto ours = q("SELECT * FROM work." + name);  // the engine reads every one
        if (!theirs["ok"].get<bool>()) {
            // Only a hand-made table may be refused by dbfread.
            EXPECT_FALSE(python) << theirs["error"];
            notByDbfread += " " + name;
            continue;
        }
        ++(python ? readByDbfread : handReadByDbfread);
        // The reader leaves out the '0' null-flag columns, so the column counts agree only when
        // the engine does not list them either.
        bool same = theirs["rows"].size() == ours.rows.size() &&
                    theirs["columns"].size() == ours.columns.size();
        // The row loop stops after the first row with a difference, but every differing column of
        // that row is still reported.
        for (size_t row = 0; same && row < ours.rows.size(); ++row)
            for (size_t col = 0; col < ours.columns.size(); ++col)
                if (!sameValue(theirs["rows"][row][col], ours.rows[row][col])) {
                    same = false;
                    if (python)
                        ADD_FAILURE() << "row " << row << " column " << ours.columns[col]
                                      << ": dbfread " << theirs["rows"][row][col].dump()
                                      << ", engine " << toText(ours.rows[row][col]);
                }
        // A difference in a hand-made table is only listed in the summary line, never a failure.
        if (python) {
            EXPECT_TRUE(same) << "rows " << ours.rows.size();
        }
        if (same)
            ++(python ? sameValues : handSame);
        else
            notSame += " " + name;
    }
    EXPECT_EQ(readByDbfread, 7);
    EXPECT_EQ(sameValues, 7);
    // The bracketed tag lines this summary up with gtest's own output.
    std::cout << "[ figures  ] tables written by Python's dbf: dbfread reads " << readByDbfread
              << " of " << written.size() << ", the engine reads " << sameValues
              << " of them with the same values; hand-made: dbfread reads " << handReadByDbfread
              << " of " << handMade.size() << " (the same values in " << handSame
              << "), the engine reads all " << handMade.size()
              << "; not read by dbfread:" << notByDbfread << "; other values in dbfread:" << notSame
              << "\n";
}

// Our code page tables agree with Python's codecs byte for byte (bytes a code page leaves
// undefined read as the control character of the same value).
TEST_F(DbfInterop, CodePagesAgreeWithPythonCodecs) {
    // Each pair is a language-driver byte written at offset 29 of the header and the Python codec
    // whose decoding the engine must match.
    const std::vector<std::pair<unsigned char, std::string>> pages = {
        {0xC8, "cp1250"}, {0x03, "cp1252"}, {0xC9, "cp1251"}, {0x01, "cp437"},
        {0x02, "cp850"},  {0x64, "cp852"},  {0x65, "cp866"}};
    // All 128 high bytes, in order, fill one CHAR(128) field, so each byte appears once; the
    // leading space in the record is the not-deleted flag.
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += static_cast<char>(b);
    std::vector<std::string> codecs;
    std::filesystem::create_directories(workDir());
    for (const auto& [driver, codec] : pages) {
        RawTable t;
        t.languageDriver = driver;
        t.fields = {{"TEXT", 'C', 128}};
        t.records = {" " + high};
        writeBytes(workDir() / (codec + ".dbf"), tableBytes(t));
        codecs.push_back(codec);
    }
    // With errors='ignore', a byte the codec leaves undefined decodes to an empty string, and `or
    // chr(b)` puts the control character of the same value in its place. json.dumps escapes
    // non-ASCII characters, so the output piped back is plain ASCII.
    const char* script = R"(
import sys, json
for codec in sys.argv[2:]:
    print(json.dumps(''.join(bytes([b]).decode(codec, errors='ignore') or chr(b)
                             for b in range(0x80, 0x100))))
)";
    // The codec names double as table names in the work folder.
    const auto r = python(script, workDir(), codecs);
    ASSERT_EQ(r.status, 0) << r.err;
    size_t at = 0;
    for (const auto& codec : codecs) {
        SCOPED_TRACE(codec);
        const size_t nl = r.out.find('\n', at);
        ASSERT_NE(nl, std::string::npos);
        const auto expected = nlohmann::json::parse(r.out.substr(at, nl - at)).get<std::string>();
        at = nl + 1;
        EXPECT_EQ(one("SELECT TEXT FROM work." + codec), txt(expected));
    }
}

}  // namespace
}  // namespace rarove::db::testing
