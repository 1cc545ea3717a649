// Our files read by independent dBase readers (Python's dbfread and dbf), and theirs by us.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "support/process.h"

namespace rarove::db::testing {
namespace {

const std::string kPython = "/usr/bin/python3";

test::RunResult python(const std::string& script, const std::filesystem::path& file) {
    return test::run(kPython, {"-c", script, file.string()});
}

class DbfInterop : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is missing";
    }
};

// One line per live row, fields separated by '|', None for an empty value.
const char* kDbfreadScript = R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1250'):
    print('|'.join('None' if v is None else str(v) for v in r.values()))
)";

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

TEST_F(DbfInterop, OurFilesReadByIndependentReaders) {
    exec(
        "CREATE TABLE Gospodar (IDGOS DECIMAL(10,0), NUMEP CHAR(40), SUMA DECIMAL(6,0), "
        "COTA DECIMAL(8,4), DATAI DATE)");
    const std::string insert =
        "INSERT INTO Gospodar (IDGOS, NUMEP, SUMA, COTA, DATAI) VALUES (?, ?, ?, ?, ?)";
    exec(insert, {num(1), txt("Șerban Țuțuianu"), num(-99999), real(0.00015), txt("31.03.2010")});
    exec(insert, {num(2), txt("sters"), num(5), real(1), txt("2010-01-01")});
    exec(insert, {num(3), txt(""), kNull, kNull, kNull});
    exec(insert, {num(9999999999), txt("Ana  "), num(999999), real(-99.9999), txt("2012-02-29")});
    exec("DELETE FROM Gospodar WHERE IDGOS = ?", {num(2)});

    const auto viaDbfread = python(kDbfreadScript, dataDir() / "Gospodar.dbf");
    ASSERT_EQ(viaDbfread.status, 0) << viaDbfread.err;
    EXPECT_EQ(viaDbfread.out,
              "1|Şerban Ţuţuianu|-99999|0.0002|2010-03-31\n"
              "3||None|None|None\n"
              "9999999999|Ana|999999|-99.9999|2012-02-29\n");

    const auto viaDbf = python(kDbfScript, dataDir() / "Gospodar.dbf");
    ASSERT_EQ(viaDbf.status, 0) << viaDbf.err;
    EXPECT_EQ(viaDbf.out,
              "cp1250 4\n"
              "1|Şerban Ţuţuianu|-99999|0.0002|2010-03-31\n"
              "3||None|None|None\n"
              "9999999999|Ana|999999|-99.9999|2012-02-29\n");
}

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
    const auto r = python(kDbfreadScript, dataDir() / "Ext.dbf");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Ştefan ţară|12.5|7|2010-03-31|True\n"
              "Ana|None|None|None|None\n"
              "Őrs|-0.25|-4|1999-12-01|False\n"
              "Nou|3.14|12|2010-01-02|None\n");
}

}  // namespace
}  // namespace rarove::db::testing
