// Table files other programs wrote, made byte by byte: odd but readable ones are read, damaged
// ones are refused with a FormatError, and no header makes the parser crash or read astray.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

#include "db/dbf_table.h"
#include "db/errors.h"
#include "dbf_bytes.h"
#include "engine_fixture.h"

namespace rarove::db::testing {
namespace {

// One field descriptor written exactly as given, with no checks, so tests can build descriptors
// the engine never writes.
struct RawField {
    std::string name;  // the eleven name bytes as another program wrote them
    // Stored unchanged at descriptor byte 11, so lower-case or unknown type letters reach the
    // parser.
    char type;
    // Written as a single byte at descriptor offset 16.
    int length;
    // Written as a single byte at descriptor offset 17.
    int decimals = 0;
};

struct RawOptions {
    long count = -1;         // header record count; -1 for the number of records
    bool endMarker = true;   // 0x1A after the last record
    bool terminator = true;  // 0x0D after the field descriptors
    // When set, header byte 28 is 1.
    bool productionIndex = false;
    int recordLength = -1;  // -1 for one plus the field widths
};

// Builds a table file: a 32-byte header, 32 bytes per field descriptor, an optional 0x0D, the
// records as given and an optional 0x1A. With kFields the record length is 1+8+6+8+8 = 31 and the
// header 32+4*32+1 = 161.
std::string makeDbf(const std::vector<RawField>& fields, const std::vector<std::string>& records,
                    const RawOptions& o = {}) {
    int recordLength = 1;
    for (const auto& f : fields)
        recordLength += f.length;
    // An override lets the header disagree with the field widths, which is how a record too short
    // for its fields is made.
    if (o.recordLength >= 0) recordLength = o.recordLength;
    // The header length written at bytes 8..9 counts the terminator only when one is present.
    const size_t header = 32 + 32 * fields.size() + (o.terminator ? 1 : 0);
    std::string b(header, '\0');
    b[0] = 0x03;
    b[1] = 110;
    b[2] = 5;
    b[3] = 17;
    // A negative count stands for the number of records actually appended.
    const auto count = static_cast<std::uint32_t>(o.count < 0 ? records.size() : o.count);
    // The count goes little-endian into bytes 4..7.
    for (int i = 0; i < 4; ++i)
        b[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    // Header length little-endian in bytes 8..9 and record length in bytes 10..11.
    b[8] = static_cast<char>(header & 0xFF);
    b[9] = static_cast<char>(header >> 8);
    b[10] = static_cast<char>(recordLength & 0xFF);
    b[11] = static_cast<char>(recordLength >> 8);
    b[28] = o.productionIndex ? 1 : 0;
    // Byte 29 gets 0xC8, the same code-page mark the engine writes for code page 1250.
    b[29] = static_cast<char>(0xC8);
    for (size_t i = 0; i < fields.size(); ++i) {
        char* d = &b[32 + 32 * i];
        const auto& f = fields[i];
        // At most eleven name bytes are copied; the rest stay NUL from the zero-filled header, so
        // NULs and garbage inside a name pass through as given.
        std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 11));
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
    }
    // The terminator is the last byte of the header.
    if (o.terminator) b[header - 1] = 0x0D;
    // Records are appended verbatim and never checked against the record length.
    for (const auto& r : records)
        b += r;
    if (o.endMarker) b += '\x1A';
    return b;
}

// Truncates, so a test can overwrite an earlier file of the same name.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// NAME C(8), SUMA N(6,0), COTA N(8,2), DATA D
const std::vector<RawField> kFields = {
    {"NAME", 'C', 8}, {"SUMA", 'N', 6}, {"COTA", 'N', 8, 2}, {"DATA", 'D', 8}};

// One record for kFields: the flag byte, where '*' marks a deleted row, then each value padded
// with blanks or cut to 8, 6, 8 and 8 bytes, 31 bytes in all.
std::string record(const std::string& name, const std::string& suma, const std::string& cota,
                   const std::string& data, char flag = ' ') {
    auto pad = [](std::string s, size_t n) {
        s.resize(n, ' ');
        return s;
    };
    return std::string(1, flag) + pad(name, 8) + pad(suma, 6) + pad(cota, 8) + pad(data, 8);
}

class ForeignFiles : public EngineTest {
protected:
    // Files written into the data folder are read through SQL by their stem as the table name.
    void put(const std::string& name, const std::string& bytes) {
        writeFile(dataDir() / name, bytes);
    }
    std::vector<std::vector<Value>> all(const std::string& table) {
        return q("SELECT * FROM " + table).rows;
    }
};

TEST_F(ForeignFiles, RecordCountIsTheSmallerOfHeaderAndFileAndAppendsFollowTheLastRecord) {
    const std::vector<std::string> recs = {record("A", "    12", "    1.50", "20100105"),
                                           record("B", "    -3", "   -0.25", "20091231")};
    RawOptions big;
    // Two records but a count of ten; the readable count must become two.
    big.count = 10;  // a crash during an append left a count the file does not hold
    RawOptions noEnd;
    noEnd.endMarker = false;
    RawOptions noTerminator;
    noTerminator.terminator = false;
    const std::vector<std::pair<const char*, RawOptions>> cases = {
        {"Big", big}, {"NoEnd", noEnd}, {"NoTerm", noTerminator}};
    for (const auto& [name, opts] : cases) {
        SCOPED_TRACE(name);
        put(std::string(name) + ".dbf", makeDbf(kFields, recs, opts));
        const std::vector<std::vector<Value>> expected = {
            {txt("A"), num(12), real(1.5), txt("2010-01-05")},
            {txt("B"), num(-3), real(-0.25), txt("2009-12-31")}};
        EXPECT_EQ(all(name), expected);
        // The append must land right after the last real record in each variant.
        exec(std::string("INSERT INTO ") + name + " (NAME, SUMA) VALUES (?, ?)",
             {txt("C"), num(7)});
        EXPECT_EQ(one(std::string("SELECT COUNT(*) FROM ") + name), num(3));
        const std::string bytes = fileBytes(std::string(name) + ".dbf");
        // Only byte 8 is read, which is enough here because both header lengths, 161 and 160, fit
        // in one byte.
        const size_t header = static_cast<unsigned char>(bytes[8]);
        EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 3);
        // Three records of 31 bytes plus one end marker: the append overwrites nothing, the count
        // is rewritten to 3 and 0x1A is written even for the file that had none.
        ASSERT_EQ(bytes.size(), header + 3 * 31 + 1);
        // Flag byte plus the eight blank-padded NAME bytes of the appended row.
        EXPECT_EQ(bytes.substr(header + 2 * 31, 9), " C       ");
        EXPECT_EQ(bytes.back(), '\x1A');
    }
}

TEST_F(ForeignFiles, OddFieldNamesAndEmptyValuesOfOtherPrograms) {
    // Lower-case names, garbage after the NUL that ends a name, blanks around it.
    const std::vector<RawField> fields = {{std::string("nume\0XYZ", 8), 'C', 8},
                                          {std::string(" suma\0\x7F", 7), 'n', 6},
                                          {"Cota", 'N', 8, 2},
                                          {"data", 'D', 8}};
    // Five records whose numbers and dates are blank, NUL-filled, starred, a lone sign or dot,
    // doubly dotted or with inner blanks, or an impossible date; all must read as NULL. The last
    // holds "007", "1.5 " with a trailing blank and 30 February, so only its date is NULL.
    const std::vector<std::string> recs = {
        record("x", "      ", "        ", "        "),
        std::string(" x       ") + std::string(6, '\0') + std::string(8, '\0') +
            std::string(8, '\0'),
        record("x", "******", "********", "00000000"),
        record("x", "  -   ", "   .    ", "0"),
        record("x", "   1 2", "  1.2.3 ", "2010023 "),
        record("x", "   007", "    1.5 ", "20100230"),
    };
    put("Odd.dbf", makeDbf(fields, recs));
    // Table and field names are matched regardless of case, so "odd" finds Odd.dbf and "nume"
    // finds the field.
    auto rs = q("SELECT nume, SUMA, cota, DATA FROM odd");
    // Column names come back upper-cased, cut at the NUL and stripped of the surrounding blanks.
    ASSERT_EQ(rs.columns, (std::vector<std::string>{"NUME", "SUMA", "COTA", "DATA"}));
    ASSERT_EQ(rs.size(), recs.size());
    for (size_t i = 0; i + 1 < rs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rs.rows[i], (std::vector<Value>{txt("x"), kNull, kNull, kNull}));
    }
    EXPECT_EQ(rs.rows.back(), (std::vector<Value>{txt("x"), num(7), real(1.5), kNull}));
    // Five of the six SUMA values are NULL; the lookup next finds the one row whose "   007" reads
    // as 7.
    EXPECT_EQ(one("SELECT COUNT(*) FROM Odd WHERE SUMA IS NULL"), num(5));
    EXPECT_EQ(one("SELECT COUNT(*) FROM Odd WHERE SUMA = ?", {num(7)}), num(1));
}

// Row B carries the '*' flag, so only A and C stay visible and survive packing.
TEST_F(ForeignFiles, PackRemovesDeletedRowsTheIndexFlagAndTheIndexFile) {
    const std::vector<std::string> recs = {record("A", "1", "", ""), record("B", "2", "", "", '*'),
                                           record("C", "3", "", "")};
    RawOptions flagged;
    flagged.productionIndex = true;
    put("Flag.dbf", makeDbf(kFields, recs, flagged));
    put("Plain.dbf", makeDbf(kFields, recs));
    // Index files whose stems match the tables only when case is ignored; Other.mdx belongs to no
    // packed table and must remain.
    writeFile(dataDir() / "FLAG.MDX", "index");
    writeFile(dataDir() / "plain.mdx", "index");
    writeFile(dataDir() / "Other.mdx", "index");

    // The flag is read straight from header byte 28.
    EXPECT_TRUE(DbfTable::open(dataDir() / "Flag.dbf")->hasProductionIndexFlag());
    EXPECT_EQ(q("SELECT NAME FROM Flag").rows,
              (std::vector<std::vector<Value>>{{txt("A")}, {txt("C")}}));
    for (const char* t : {"Flag", "Plain"}) {
        SCOPED_TRACE(t);
        exec(std::string("PACK TABLE ") + t);
        const std::string bytes = fileBytes(std::string(t) + ".dbf");
        // Packing clears the flag byte and rewrites the count to the two live rows.
        EXPECT_EQ(bytes[28], '\0');
        EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 2);
        // 161 header bytes, two records of 31 and the end marker: 224 bytes.
        EXPECT_EQ(bytes.size(), 32 + 4 * 32 + 1 + 2 * 31 + 1u);
        EXPECT_EQ(q(std::string("SELECT NAME, SUMA FROM ") + t).rows,
                  (std::vector<std::vector<Value>>{{txt("A"), num(1)}, {txt("C"), num(3)}}));
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "FLAG.MDX"));
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "plain.mdx"));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "Other.mdx"));
}

TEST_F(ForeignFiles, UnreadableFilesAreRefusedWithAFormatError) {
    const std::string good = makeDbf(kFields, {record("A", "1", "", "")});
    RawOptions shortRecord;
    shortRecord.recordLength = 30;  // the writer forgot the deletion flag
    std::string hugeHeader = good;
    // Byte 9 is the high byte of the header length, so it now reads at least 0x7F00, far beyond
    // the file.
    hugeHeader[9] = 0x7F;  // header longer than the file
    // Each case pairs a file with a word its message must contain; the message must also name the
    // file.
    const std::vector<std::tuple<const char*, std::string, const char*>> cases = {
        {"Narrow", makeDbf(kFields, {}, shortRecord), "inregistrarea"},
        {"Short", good.substr(0, 20), "antet"},
        {"HalfHeader", good.substr(0, 100), "antet"},
        {"HugeHeader", hugeHeader, "antet"},
        {"Empty", "", "antet"},
    };
    for (const auto& [name, bytes, word] : cases) {
        SCOPED_TRACE(name);
        put(std::string(name) + ".dbf", bytes);
        try {
            // Opening happens on the first query, so the refusal is expected here.
            q(std::string("SELECT * FROM ") + name);
            ADD_FAILURE() << "read";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(word), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string(name) + ".dbf"), std::string::npos)
                << e.what();
        }
    }
    // The engine is still usable after the refusals.
    put("Good.dbf", good);
    // A refusal must not leave the engine broken for other tables.
    EXPECT_EQ(one("SELECT NAME FROM Good"), txt("A"));
}

// Mutated and cut copies of a valid file: each opens and reads, or throws a db::Error.
TEST(ForeignFilesFuzz, DamagedHeadersOpenOrThrowNeverCrash) {
    // No Database here: DbfTable is opened directly on each damaged file.
    test::TempDir dir;
    const std::vector<RawField> fields = {
        {"NAME", 'C', 8}, {"SUMA", 'N', 6}, {"COTA", 'N', 8, 2}, {"DATA", 'D', 8}, {"OK", 'L', 1}};
    // The fifth field is a one-byte logical, so each record gets one extra byte; the middle record
    // is flagged deleted.
    const std::string base = makeDbf(fields, {record("Ana", "12", "1.25", "20100101") + "T",
                                              record("Bob", "-3", "0.50", "20091231", '*') + "F",
                                              record("Cip", "", "", "") + "?"});
    // 32 + 5*32 + 1 = 193, so the terminator sits at byte 192.
    const size_t headerLength = 32 + 32 * fields.size() + 1;
    // A fixed seed gives the same mutations on every run, so a failure can be repeated.
    std::mt19937 rng(20100331);
    // Returns a uniform index from 0 to n-1; n must not be zero.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // Bytes a damaged header most often gets wrong: counts, lengths, types, widths, decimals.
    std::vector<size_t> hot = {4, 5, 6, 7, 8, 9, 10, 11, headerLength - 1};
    // Per descriptor: the first and last name bytes, the type, the width and the decimals.
    for (size_t f = 0; f < fields.size(); ++f)
        for (size_t k : {0, 10, 11, 16, 17})
            hot.push_back(32 + 32 * f + k);

    int opened = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = base;
        // Between one and four bytes change each round.
        const int mutations = 1 + static_cast<int>(pick(4));
        for (int m = 0; m < mutations; ++m) {
            // One time in three any byte of the file, otherwise one of the hot header bytes.
            const size_t at = pick(3) == 0 ? pick(bytes.size()) : hot[pick(hot.size())];
            const unsigned char values[] = {0x00, 0x01, 0x0D, 0x1A, 0x20, 0x7F, 0x80, 0xFF};
            // Half the time a byte value parsers treat specially, otherwise any byte.
            bytes[at] = static_cast<char>(pick(2) == 0 ? values[pick(sizeof values)] : pick(256));
        }
        // One round in four also cuts the file to a random length, from empty to whole.
        if (pick(4) == 0) bytes.resize(pick(bytes.size() + 1));
        // A new file each round: rewriting one file in place makes the file system flush it.
        const auto path = dir.path() / ("Fuzz" + std::to_string(round) + ".dbf");
        writeFile(path, bytes);
        try {
            auto t = DbfTable::open(path);
            // Reads every record the header claims; each must come back at the declared length,
            // even from a cut file.
            for (std::uint32_t r = 0; r < t->recordCount(); ++r) {
                const std::string rec = t->readRecord(r);
                ASSERT_EQ(rec.size(), t->recordLength());
                for (int f = 0; f < static_cast<int>(t->fields().size()); ++f) {
                    CellOutput out;
                    // Results are ignored: decoding must only end normally or throw an Error.
                    t->decode(rec.data(), f, out);
                }
            }
            // The equality index of one field, built over the damaged records (a damaged
            // header can leave no field at all).
            if (!t->fields().empty()) {
                const int f = static_cast<int>(pick(t->fields().size()));
                CellInput in;
                // Kind follows the field type, and both text and i are filled so either kind has a
                // value to look for.
                in.kind = t->fields()[static_cast<size_t>(f)].type == FieldType::Char
                              ? CellInput::Kind::Text
                              : CellInput::Kind::Integer;
                in.text = "Ana";
                in.i = 12;
                // Any record number the index offers must lie within the record count.
                for (auto recno : t->candidates(f, in))
                    EXPECT_LT(recno, t->recordCount());
            }
            ++opened;
        } catch (const Error&) {
            ++refused;
        }
        // The file is removed each round so thousands of rounds leave no files behind.
        std::filesystem::remove(path);
    }
    // Both outcomes happen, or the mutations missed the parser.
    EXPECT_GT(opened, 100);
    // Both thresholds must hold, so the mutations keep reaching both the accepting and the
    // refusing paths of the parser.
    EXPECT_GT(refused, 100);
}

// Tables of other programs with memo files: a Visual FoxPro table (varchar, varbinary, null
// flags, binary fields, a memo in an .fpt) and a dBase 7 one (48-byte descriptors, a memo in a
// dBase IV .dbt). Mutated tables and memo files open and read, or throw a db::Error.
TEST(ForeignFilesFuzz, DamagedForeignTablesAndMemoFilesNeverCrash) {
    test::TempDir dir;
    // A valid table, its memo file, the memo's extension and the descriptor bytes most worth
    // mutating.
    struct Base {
        std::string table;
        std::string memo;
        std::string memoExtension;
        std::vector<size_t> hot;
    };
    std::vector<Base> bases;
    {
        std::vector<std::uint32_t> blocks;
        // The block numbers placed in blocks are later written into the NOTA fields of the two
        // records.
        const std::string fpt = fptBytes(64, {{1, "Salut"}, {1, std::string(200, 'x')}}, &blocks);
        RawTable t;
        t.version = 0x32;
        t.languageDriver = 0x65;
        t.fields = {
            {"NUME", 'C', 6, 0, 0x02}, {"DESCR", 'V', 8, 0, 0x02}, {"BIN", 'Q', 4},
            {"NR", 'I', 4, 0, 0x02},   {"BANI", 'Y', 8},           {"CAND", 'T', 8},
            {"DBL", 'B', 8},           {"NOTA", 'M', 4},           {"_NullFlags", '0', 1, 0, 5}};
        t.afterTerminator = std::string(263, '\0');
        // Little-endian values sized to NR (4), BANI (8), CAND (two times 4) and DBL (8), shared
        // by both records.
        const std::string tail =
            le(42, 4) + le(123456, 8) + le(2455287, 4) + le(1000, 4) + leDouble(2.5);
        // Per record: flag, NUME 6, DESCR 8, BIN 4, the shared tail, the NOTA block number in 4
        // bytes and one byte for _NullFlags.
        t.records = {" Ana   " + std::string("abc\0\0\0\0\x03", 8) + "\x01\x02\x03\x02" + tail +
                         le(blocks[0], 4) + "\x0A",
                     " Bob   12345678" + std::string(4, '\0') + tail + le(blocks[1], 4) + "\x15"};
        Base b{tableBytes(t), fpt, ".fpt", {}};
        for (size_t f = 0; f < t.fields.size(); ++f)
            for (size_t k : {0, 11, 16, 17, 18})
                b.hot.push_back(32 + 32 * f + k);
        bases.push_back(b);
    }
    {
        std::vector<std::uint32_t> blocks;
        const std::string dbt = dbt4Bytes(64, {"Nota", std::string(150, 'y')}, &blocks);
        RawTable t;
        t.version = 0x8C;
        // A field name longer than eleven bytes, which the 48-byte descriptors hold.
        t.fields = {{"DENUMIRE_LUNGA_A_CAMPULUI", 'C', 8},
                    {"ID", '+', 4},
                    {"MOMENT", '@', 8},
                    {"VAL", 'O', 8},
                    {"NOTA", 'M', 10}};
        t.afterTerminator = std::string(40, '\0');
        // NAME 8, ID 4, MOMENT 8, VAL 8 and the memo block number as blank-padded decimal text in
        // 10 bytes; Bob's MOMENT is all zero bytes.
        t.records = {" Ana     " + le(1, 4) + le(2455287, 4) + le(5, 4) + leDouble(1.5) +
                         rightAligned(std::to_string(blocks[0]), 10),
                     " Bob     " + le(2, 4) + le(0, 8) + leDouble(-2) +
                         rightAligned(std::to_string(blocks[1]), 10)};
        Base b{tableBytes(t), dbt, ".dbt", {}};
        // Descriptors are taken to start at byte 68 and lie 48 bytes apart; each adds its first
        // byte and bytes 32 to 34.
        for (size_t f = 0; f < t.fields.size(); ++f)
            for (size_t k : {0, 32, 33, 34})
                b.hot.push_back(68 + 48 * f + k);
        bases.push_back(b);
    }
    std::mt19937 rng(20240331);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const unsigned char values[] = {0x00, 0x01, 0x02, 0x0D, 0x1A, 0x20, 0x7F, 0x80, 0xFF};
    // Unlike the first fuzz, this one skips empty inputs and sends one round in five through
    // truncation.
    auto mutate = [&](std::string& bytes, const std::vector<size_t>& hot) {
        const int mutations = 1 + static_cast<int>(pick(4));
        for (int m = 0; m < mutations && !bytes.empty(); ++m) {
            size_t at = hot.empty() || pick(3) == 0 ? pick(bytes.size()) : hot[pick(hot.size())];
            // A hot offset past the end of a memo falls back to a random byte.
            if (at >= bytes.size()) at = pick(bytes.size());
            bytes[at] = static_cast<char>(pick(2) == 0 ? values[pick(sizeof values)] : pick(256));
        }
        if (pick(5) == 0) bytes.resize(pick(bytes.size() + 1));
    };
    int opened = 0, refused = 0;
    for (int round = 0; round < 2000; ++round) {
        // Rounds alternate between the two base tables.
        const Base& base = bases[static_cast<size_t>(round) % bases.size()];
        std::string table = base.table;
        std::string memo = base.memo;
        // Table, memo file or both; memo headers and block headers are hot in the memo.
        const size_t what = pick(3);
        if (what != 1) mutate(table, base.hot);
        if (what != 0) mutate(memo, {0, 1, 2, 3, 6, 7, 20, 21, 512, 516, 519, 576, 580, 583});
        const std::string stem = "Fuzz" + std::to_string(round);
        // The memo is written under the table's stem, next to it, with the matching extension.
        writeFile(dir.path() / (stem + ".dbf"), table);
        writeFile(dir.path() / (stem + base.memoExtension), memo);
        try {
            auto t = DbfTable::open(dir.path() / (stem + ".dbf"));
            for (std::uint32_t r = 0; r < t->recordCount(); ++r) {
                const std::string rec = t->readRecord(r);
                ASSERT_EQ(rec.size(), t->recordLength());
                for (int f = 0; f < static_cast<int>(t->fields().size()); ++f) {
                    CellOutput out;
                    t->decode(rec.data(), f, out);
                    // Both decoders run on every field of every record.
                    t->decodeExact(rec.data(), f, out);
                }
            }
            if (!t->fields().empty()) {
                const int f = static_cast<int>(pick(t->fields().size()));
                CellInput in;
                in.kind = CellInput::Kind::Text;
                in.text = "Ana";
                for (auto recno : t->candidates(f, in))
                    EXPECT_LT(recno, t->recordCount());
            }
            // Every table of these formats that opens must be read-only.
            EXPECT_TRUE(t->isReadOnly());
            t->takeNotes();
            ++opened;
        } catch (const Error&) {
            ++refused;
        }
        std::filesystem::remove(dir.path() / (stem + ".dbf"));
        std::filesystem::remove(dir.path() / (stem + base.memoExtension));
    }
    EXPECT_GT(opened, 100);
    // Fewer refusals are required here than in the first fuzz.
    EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace rarove::db::testing
