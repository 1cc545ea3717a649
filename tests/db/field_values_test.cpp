// Every field type and its edge values through SQL: what is stored, what reads back, and
// what is refused.
#include <gtest/gtest.h>

#include <fstream>

#include "db/errors.h"
#include "engine_fixture.h"

namespace rarove::db::testing {
namespace {

class FieldValues : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        exec(
            "CREATE TABLE T (C CHAR(10), N DECIMAL(6,0), M DECIMAL(8,4), P DECIMAL(9,4), "
            "R DECIMAL(8,2), D DATE)");
    }
    // Inserts value into field and reads the field of the new row back.
    Value roundTrip(const std::string& field, const Value& value) {
        exec("INSERT INTO T (" + field + ") VALUES (?)", {value});
        ++rows;
        return one("SELECT " + field + " FROM T WHERE rowid = ?", {num(rows)});
    }
    std::int64_t rows = 0;
};

struct Case {
    const char* field;
    Value in;
    Value out;
};

TEST_F(FieldValues, ValuesReadBackAsStored) {
    const std::vector<Case> cases = {
        // CHAR: trailing blanks go, leading blanks stay, blank is "" and never NULL.
        {"C", txt("abc   "), txt("abc")},
        {"C", txt("  lead"), txt("  lead")},
        {"C", txt(""), txt("")},
        {"C", kNull, txt("")},
        {"C", txt("1234567890"), txt("1234567890")},
        {"C", num(-42), txt("-42")},
        // Ten letters of code page 1250 fill ten bytes; comma-below letters become cedillas.
        {"C", txt("ăâîșțĂÂÎȘȚ"), txt("ăâîşţĂÂÎŞŢ")},
        {"C", txt("€őŁžÖ"), txt("€őŁžÖ")},
        // DECIMAL(6,0): the whole range of an amount in lei.
        {"N", num(-99999), num(-99999)},
        {"N", num(999999), num(999999)},
        {"N", num(0), num(0)},
        {"N", kNull, kNull},
        {"N", txt(" 42 "), num(42)},
        {"N", txt(""), kNull},
        {"N", real(12.5), num(12)},
        {"N", real(13.5), num(14)},
        {"N", real(-2.5), num(-2)},
        // Four decimals: half to even at the last decimal.
        {"M", real(0.00005), real(0.0)},
        {"M", real(0.00015), real(0.0002)},
        {"M", real(0.00025), real(0.0002)},
        {"M", real(0.000251), real(0.0003)},
        {"M", real(1.23456), real(1.2346)},
        {"M", real(-99.9999), real(-99.9999)},
        {"M", real(999.9999), real(999.9999)},
        {"M", num(12), real(12.0)},
        {"M", txt("0.00035"), real(0.0004)},
        {"P", real(1234.5678), real(1234.5678)},
        {"P", real(-0.00004), real(0.0)},
        {"R", real(0.125), real(0.12)},
        {"R", real(0.135), real(0.14)},
        {"R", real(12345.67), real(12345.67)},
        {"R", real(-1234.56), real(-1234.56)},
        // A whole part that fits with fewer decimals keeps the decimals that fit, rounded
        // half to even at the last one kept: "1000.000", "1234.568", "-123457".
        {"M", num(1000), real(1000.0)},
        {"M", num(2840), real(2840.0)},
        {"M", txt("1234.5685"), real(1234.568)},
        {"M", txt("1234.5675"), real(1234.568)},
        {"M", txt("-123456.785"), real(-123457.0)},  // the sign takes a place too
        {"M", txt("1234567.5"), real(1234568.0)},
        {"M", num(12345678), real(12345678.0)},
        {"P", real(9999.99995), real(10000.0)},
        {"R", real(99999.995), real(100000.0)},
        // DATE: ISO text in SQL, "dd.MM.yyyy" accepted on the way in.
        {"D", txt("2010-03-31"), txt("2010-03-31")},
        {"D", txt("31.03.2010"), txt("2010-03-31")},
        {"D", txt("2012-02-29"), txt("2012-02-29")},
        {"D", txt(""), kNull},
        {"D", kNull, kNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + toText(c.in));
        const Value got = roundTrip(c.field, c.in);
        EXPECT_EQ(got.index(), c.out.index()) << toText(got);
        EXPECT_EQ(got, c.out) << toText(got);
    }
}

TEST_F(FieldValues, ValuesThatDoNotFitAreRefusedNamingTableFieldAndValue) {
    const std::vector<std::tuple<const char*, Value, const char*>> cases = {
        {"C", txt("12345678901"), "12345678901"},
        {"C", txt("ăâîșțĂÂÎȘȚx"), "ăâîșțĂÂÎȘȚx"},  // eleven bytes in code page 1250
        {"C", txt("Жанна"), "Жанна"},              // not in code page 1250
        {"C", txt("a😀"), "a😀"},
        {"N", num(1234567), "1234567"},
        {"N", num(-100000), "-100000"},
        {"N", real(999999.5), "999999.5"},  // rounds up to seven digits
        {"N", txt("12a"), "12a"},
        // The whole part itself does not fit, even without decimals.
        {"M", num(123456789), "123456789"},
        {"M", txt("99999999.5"), "99999999.5"},  // rounds up to nine digits
        {"M", real(-12345678.0), "-12345678"},
        {"P", num(1234567890), "1234567890"},
        {"R", real(123456789.0), "123456789"},
        {"D", txt("2010-02-30"), "2010-02-30"},
        {"D", txt("30.02.2010"), "30.02.2010"},
        {"D", txt("2010-13-01"), "2010-13-01"},
        {"D", txt("31/03/2010"), "31/03/2010"},
        {"D", num(20100331), "20100331"},
    };
    for (const auto& [field, value, shown] : cases) {
        SCOPED_TRACE(std::string(field) + " <- " + shown);
        try {
            exec(std::string("INSERT INTO T (") + field + ") VALUES (?)", {value});
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(shown), std::string::npos) << m;
            EXPECT_NE(m.find(std::string(" ") + field + " "), std::string::npos) << m;
            EXPECT_NE(m.find("T.dbf"), std::string::npos) << m;
        }
    }
    // A refused value leaves nothing behind, not even the other fields of its row.
    EXPECT_THROW(exec("INSERT INTO T (C, N) VALUES (?, ?)", {txt("ok"), num(1234567)}), Error);
    EXPECT_EQ(one("SELECT COUNT(*) FROM T"), num(0));
    EXPECT_EQ(fileBytes("T.dbf").size(), static_cast<size_t>(32 + 6 * 32 + 1 + 1));
}

// Control characters never reach a text field: line feed, carriage return, tab, escape and
// NUL are refused as a value that does not fit is, the message showing them by their code.
TEST_F(FieldValues, ControlCharactersInTextsAreRefusedNamingTableAndField) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\nb", "\"a\\x0Ab\""},
        {"a\rb", "\"a\\x0Db\""},
        {"a\tb", "\"a\\x09b\""},
        {"\x1b[2J", "\"\\x1B[2J\""},
        {std::string("a\0b", 3), "\"a\\x00b\""}};
    for (const auto& [value, shown] : cases) {
        SCOPED_TRACE(shown);
        try {
            exec("INSERT INTO T (C) VALUES (?)", {txt(value)});
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Valoarea " + shown +
                                                 " contine caractere de control in campul C "
                                                 "CHAR(10) al tabelei T.dbf");
        }
    }
    // An update is refused the same way and leaves the row as it was.
    exec("INSERT INTO T (C) VALUES (?)", {txt("bun")});
    EXPECT_THROW(exec("UPDATE T SET C = ?", {txt("rau\n")}), Error);
    EXPECT_EQ(one("SELECT C FROM T"), txt("bun"));
    // Printable text, diacritics included, is still stored.
    exec("UPDATE T SET C = ?", {txt("ăâîşţ ~!")});
    EXPECT_EQ(one("SELECT C FROM T"), txt("ăâîşţ ~!"));
}

// The bytes in the file are what another dBase program expects.
TEST_F(FieldValues, StoredBytesAreDbaseLayout) {
    exec("INSERT INTO T (C, N, M, P, R, D) VALUES (?, ?, ?, ?, ?, ?)",
         {txt("Ștefan"), num(-5), real(0.00015), kNull, real(7), txt("01.02.2010")});
    const std::string bytes = fileBytes("T.dbf");
    const size_t header = 32 + 6 * 32 + 1;
    const size_t recordLength = 1 + 10 + 6 + 8 + 9 + 8 + 8;
    ASSERT_EQ(bytes.size(), header + recordLength + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x03);
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 1);  // record count
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8),
              static_cast<int>(header));
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]), recordLength);
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xC8);  // code page 1250
    EXPECT_EQ(bytes[header - 1], '\x0D');
    EXPECT_EQ(bytes.substr(32, 11), std::string("C\0\0\0\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(bytes[32 + 11], 'C');
    EXPECT_EQ(bytes[32 + 2 * 32 + 11], 'N');
    EXPECT_EQ(static_cast<int>(bytes[32 + 2 * 32 + 17]), 4);  // M has four decimals
    EXPECT_EQ(bytes[32 + 5 * 32 + 11], 'D');
    const std::string expected = std::string(" ") + "\xAA" + "tefan    " + "    -5" + "  0.0002" +
                                 "         " + "    7.00" + "20100201";
    EXPECT_EQ(bytes.substr(header, recordLength), expected);
    EXPECT_EQ(bytes.back(), '\x1A');
}

// Dates another program left blank, zero or NUL read as no date; dates compare and sort as dates.
TEST_F(FieldValues, DatesReadAndCompareAsDates) {
    for (const char* d : {"01.02.2010", "15.01.2010", "31.12.2009", "2009-12-30", "2009-12-29"})
        exec("INSERT INTO T (D) VALUES (?)", {txt(d)});
    // Overwrite the last two stored dates the way other programs leave an empty date.
    {
        std::string bytes = fileBytes("T.dbf");
        const size_t header = 32 + 6 * 32 + 1, recordLength = 50, dateAt = 42;
        bytes.replace(header + 3 * recordLength + dateAt, 8, "00000000");
        bytes.replace(header + 4 * recordLength + dateAt, 8, std::string(8, '\0'));
        std::ofstream(dataDir() / "T.dbf", std::ios::binary) << bytes;
    }
    reopen();
    auto rs = q("SELECT D FROM T ORDER BY D");
    std::vector<Value> got;
    for (const auto& r : rs.rows)
        got.push_back(r[0]);
    EXPECT_EQ(got, (std::vector<Value>{kNull, kNull, txt("2009-12-31"), txt("2010-01-15"),
                                       txt("2010-02-01")}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM T WHERE D >= ? AND D <= ?",
                  {txt("2010-01-01"), txt("2010-01-31")}),
              num(1));
    EXPECT_EQ(one("SELECT MAX(D) FROM T"), txt("2010-02-01"));
    EXPECT_EQ(one("SELECT COUNT(*) FROM T WHERE D IS NULL"), num(2));
    EXPECT_EQ(isoFromDisplayDate("31.12.2009"), "2009-12-31");
    EXPECT_EQ(displayFromIsoDate("2009-12-31"), "31.12.2009");
}

}  // namespace
}  // namespace rarove::db::testing
