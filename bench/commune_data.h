// A generated commune for the benchmarks: households in Gospodar.dbf and their debts in
// Datorii.dbf, the same for a given seed and size on every machine, plus the same rows in a
// plain SQLite database for the reference figures.
//
// The debts are appended in the order the office produces them: each year the yearly
// assessment adds every household's items household after household, and the items of the
// year (fines, increments, certificates, corrections) then arrive for households in no
// particular order. A household's rows are therefore spread over the whole file.
//
// The folder is generated once and kept under the temporary folder (or RAROVE_BENCH_DIR),
// so repeated runs reuse it.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/codepage.h"
#include "db/database.h"
#include "db/dbf_table.h"
#include "db/schema.h"

namespace rarove::bench {

// ---------------------------------------------------------------- sizes

struct CommuneSize {
    // Produces a reproducible commune, households and their yearly debts derived only from a seed
    // and sizes, written either as raw dBase bytes or through the engine's INSERT path, and always
    // also into a SQLite file. Rng drives every choice, and makeHouseholds and forEachDebt draw
    // from it in a fixed order, so changing the number or order of draws changes every later row.
    // RecordWriter lays out one fixed-width record and DbfFileWriter streams records after the
    // engine's empty-table header, patching the record count at the end. prepareCommune ties these
    // together under benchRoot and writes a completion marker last, so a half-written folder is
    // rebuilt.
    int households = 5000;
    int years = 5;             // 2020 ...
    int assessedPerYear = 24;  // rows of the yearly assessment per household
    int inYearPerYear = 6;     // rows added during the year per household
    std::uint64_t seed = 20240917;

    // With the defaults each household gets 5*(24+6) = 150 debt rows, and debtRows() gives
    // 5000*150 = 750000; the 64-bit product keeps large communes from overflowing.
    int rowsPerHousehold() const { return years * (assessedPerYear + inYearPerYear); }
    std::int64_t debtRows() const {
        return static_cast<std::int64_t>(households) * rowsPerHousehold();
    }
};

// RAROVE_BENCH_HOUSEHOLDS picks a smaller commune for a smoke pass (default 5000).
inline CommuneSize communeSizeFromEnv() {
    CommuneSize s;
    // atoi returns 0 for non-numeric text, so such values and non-positive counts keep the
    // default.
    if (const char* e = std::getenv("RAROVE_BENCH_HOUSEHOLDS")) {
        const int n = std::atoi(e);
        if (n > 0) s.households = n;
    }
    return s;
}

// ---------------------------------------------------------------- random numbers

// splitmix64: the same sequence on every platform and standard library.
class Rng {
public:
    // The whole sequence is fixed by the seed, and every later draw depends on how many draws came
    // before it.
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        // The state advances by a fixed odd increment and is then mixed by shifts and multiplies;
        // the output depends only on the state.
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // [lo, hi]
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        // Inclusive on both ends: range(2, 6) yields one of the 5 values 2..6. Requires hi >= lo.
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // chance(20) is true when the 0..99 draw is below 20, i.e. 20 times in 100.
    bool chance(int percent) { return range(0, 99) < percent; }
    // Takes a single draw and reduces it modulo the array length.
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[next() % N];
    }

private:
    std::uint64_t s_;
};

// ---------------------------------------------------------------- rows

struct Household {
    // idgos is 1000 plus the household's index; tip is "PJ" for companies and "PF" otherwise; the
    // strings map to Gospodar columns in householdParams order.
    std::int64_t idgos = 0;
    std::string satul, rol, numep, cnp, adresa, tip, obs, notax, scclad, sccc, scti, scauto;
    std::int64_t scte = 0;
};

// satul views the household's own string and grupa, denum and um view the constant item tables, so
// a Debt is valid only while its Household lives.
struct Debt {
    std::int64_t iddat = 0, idgos = 0;
    int year = 0, month = 1, day = 1;
    std::string_view satul, grupa, denum, um;
    std::string rol, docjus;
    std::int64_t nr = 0, suma = 0, rest = 0, reduc = 0;
    // Example: 2500 stands for 0.25; debtParams divides by 10000 before binding.
    std::int64_t cant = 0;  // ten-thousandths
    std::int64_t reducp = 0, scutit = 0;
    // 'D' for assessed rows, 'A' for fines, 'M' for the other in-year rows.
    char tip = 'D';
    std::int64_t suma2 = 0, restini = 0;

    std::string isoDate() const {
        char b[16];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", year, month, day);
        return b;
    }
};

namespace detail {

inline constexpr std::string_view kVillages[] = {"Mihăileni", "Valea Seacă",    "Brăești",
                                                 "Dumbrava",  "Poiana Mărului", "Slătioara",
                                                 "Costești",  "Lunca Mare"};
// How many households of every hundred live in each village.
inline constexpr int kVillageShare[] = {24, 17, 14, 12, 10, 9, 8, 6};

inline constexpr std::string_view kSurnames[] = {
    "Popescu", "Ionescu",  "Popa",     "Rusu",   "Munteanu", "Ştefan",    "Constantin",
    "Stan",    "Moldovan", "Dumitru",  "Lungu",  "Tănase",   "Ungureanu", "Matei",
    "Ciobanu", "Vasile",   "Gheorghe", "Şerban", "Toma",     "Cristea"};
inline constexpr std::string_view kFirstNames[] = {
    "Ion",     "Maria",   "Gheorghe", "Elena",   "Vasile", "Ana",     "Constantin", "Ioana",
    "Nicolae", "Mihaela", "Dumitru",  "Florica", "Petru",  "Aurelia", "Costică",    "Viorica"};
inline constexpr std::string_view kStreets[] = {"Principală", "Bisericii", "Şcolii",    "Morii",
                                                "Livezii",    "Pădurii",   "Izvorului", "Gării"};

struct Item {
    std::string_view grupa, denum, um;
    std::int64_t minSum, maxSum;
    // A maxCant of 0 means the item has no quantity, and makeDebt then sets cant to 0.
    std::int64_t minCant, maxCant;  // ten-thousandths
};

// The yearly assessment of one household: buildings, land, vehicles, services.
inline constexpr Item kAssessed[] = {
    {"Impozit pe clădiri persoane fizice", "Clădire locuinţă C1", "mp", 40, 900, 400000, 2500000},
    {"Impozit pe clădiri persoane fizice", "Clădire anexă C2", "mp", 5, 120, 100000, 600000},
    {"Impozit pe teren intravilan", "Teren curţi construcţii", "mp", 4, 90, 2000000, 15000000},
    {"Impozit pe teren intravilan", "Teren arabil intravilan", "mp", 3, 60, 5000000, 30000000},
    {"Impozit pe teren extravilan", "Teren arabil extravilan", "ha", 10, 220, 2500, 80000},
    {"Impozit pe teren extravilan", "Păşune", "ha", 5, 80, 1000, 40000},
    {"Impozit pe teren extravilan", "Fâneaţă", "ha", 5, 70, 1000, 30000},
    {"Taxa asupra mijloacelor de transport", "Autoturism până la 1600 cmc", "cmc", 30, 300,
     12000000, 16000000},
    {"Taxa de salubrizare", "Salubrizare gospodărie", "pers", 60, 240, 10000, 60000},
    {"Taxa pentru folosirea terenurilor proprietate publică", "Ocupare domeniu public", "mp", 10,
     150, 100000, 500000},
    {"Impozit pe clădiri persoane fizice", "Clădire anexă C3", "mp", 5, 80, 50000, 300000},
    {"Impozit pe teren extravilan", "Livadă", "ha", 10, 90, 1000, 20000},
};
inline constexpr Item kInYear[] = {
    {"Amenzi", "Amendă contravenţională", "buc", 100, 2500, 10000, 10000},
    {"Majorări de întârziere", "Majorări impozit clădiri", "lei", 1, 90, 0, 0},
    {"Majorări de întârziere", "Majorări impozit teren", "lei", 1, 60, 0, 0},
    {"Taxe extrajudiciare de timbru", "Certificat de atestare fiscală", "buc", 5, 15, 10000, 10000},
    {"Taxa de salubrizare", "Regularizare salubrizare", "pers", 10, 120, 10000, 40000},
    {"Chirii şi concesiuni", "Chirie păşune comunală", "ha", 50, 900, 10000, 200000},
};

// Left-pads with zeros and never truncates: (7, 3) gives "007", (12345, 3) stays "12345".
inline std::string padDigits(std::int64_t v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

}  // namespace detail

inline std::vector<Household> makeHouseholds(const CommuneSize& size) {
    using namespace detail;
    Rng rng(size.seed);
    std::vector<Household> out;
    out.reserve(static_cast<size_t>(size.households));
    int roleInVillage[8] = {};
    for (int i = 0; i < size.households; ++i) {
        Household h;
        h.idgos = 1000 + i;
        // Cumulative subtraction picks the village: r = 30 minus 24 leaves 6, which is below 17,
        // so v = 1. v is capped at 7, so the last village takes any remainder.
        int r = static_cast<int>(rng.range(0, 99)), v = 0;
        while (v < 7 && r >= kVillageShare[v])
            r -= kVillageShare[v++];
        h.satul = kVillages[v];
        // The role is the village number and a running count within that village, e.g. "2/1" for
        // the first household of the second village.
        h.rol = std::to_string(v + 1) + "/" + std::to_string(++roleInVillage[v]);
        // About 3% of households are companies, with an 8-digit code instead of a personal number.
        const bool company = rng.chance(3);
        if (company) {
            h.numep = "SC " + std::string(rng.pick(kSurnames)) + " Agro SRL";
            h.cnp = std::to_string(rng.range(10000000, 49999999));
            h.tip = "PJ";
        } else {
            h.numep = std::string(rng.pick(kSurnames)) + " " + std::string(rng.pick(kFirstNames));
            if (rng.chance(30)) h.numep += " " + std::string(rng.pick(kFirstNames));
            // A 13-digit number built from a 1-digit prefix and zero-padded groups of 6, 2 and 4
            // digits.
            h.cnp = std::to_string(rng.range(1, 2)) + padDigits(rng.range(400101, 991231), 6) +
                    padDigits(rng.range(1, 52), 2) + padDigits(rng.range(0, 9999), 4);
            h.tip = "PF";
        }
        h.adresa =
            "Str. " + std::string(rng.pick(kStreets)) + " nr. " + std::to_string(rng.range(1, 240));
        if (rng.chance(10)) h.obs = "Proprietar plecat în străinătate; corespondenţa la fiu";
        h.notax = rng.chance(2) ? "DA" : "NU";
        h.scclad = rng.chance(4) ? "DA" : "NU";
        h.sccc = "NU";
        h.scti = rng.chance(3) ? "DA" : "NU";
        h.scauto = "NU";
        // About 5% of households get an scte value of 10..300; the rest get 0.
        h.scte = rng.chance(5) ? rng.range(10, 300) : 0;
        out.push_back(std::move(h));
    }
    return out;
}

namespace detail {

inline Debt makeDebt(Rng& rng, const Household& h, const Item& it, int year, bool assessed,
                     std::int64_t iddat) {
    Debt d;
    d.iddat = iddat;
    d.idgos = h.idgos;
    d.year = year;
    // Assessed rows fall in January, days 5..31, and in-year rows in February to December, days
    // 1..28, so every generated date exists.
    if (assessed) {
        d.month = 1;
        d.day = static_cast<int>(rng.range(5, 31));
    } else {
        d.month = static_cast<int>(rng.range(2, 12));
        d.day = static_cast<int>(rng.range(1, 28));
    }
    d.satul = h.satul;
    d.rol = h.rol;
    d.grupa = it.grupa;
    d.denum = it.denum;
    d.um = it.um;
    d.nr = rng.range(1, 9999);
    d.docjus = (assessed ? "Decl. " : "PV ") + std::to_string(d.nr) + "/" + std::to_string(year);
    // The multiplier is 1 for the first three years and 2 for the fourth and fifth, since (year -
    // 2020)/3 is integer division.
    d.suma = rng.range(it.minSum, it.maxSum) * (1 + (year - 2020) / 3);
    // Older years are mostly paid; the current one mostly not.
    const int paidPercent = 95 - (year - 2020) * 15;
    // An unpaid row keeps between half and all of its sum: for suma 100, rest is 50..100.
    d.rest = rng.chance(paidPercent) ? 0 : d.suma - rng.range(0, d.suma / 2);
    // About 40% of assessed rows get a 10% reduction, recorded as reducp 10, and restini is the
    // sum minus that reduction.
    d.reduc = assessed && rng.chance(40) ? d.suma / 10 : 0;
    d.cant = it.maxCant > 0 ? rng.range(it.minCant, it.maxCant) : 0;
    d.reducp = d.reduc > 0 ? 10 : 0;
    d.scutit = rng.chance(2) ? d.suma : 0;
    d.tip = assessed ? 'D' : (it.grupa == "Amenzi" ? 'A' : 'M');
    d.suma2 = d.suma;
    d.restini = d.suma - d.reduc;
    return d;
}

}  // namespace detail

// Calls fn(const Debt&) for every debt row in the order the rows were appended.
template <typename Fn>
void forEachDebt(const CommuneSize& size, const std::vector<Household>& households, Fn&& fn) {
    using namespace detail;
    // A separate generator, so debts do not depend on how many draws makeHouseholds took.
    Rng rng(size.seed ^ 0xD47011ULL);
    std::int64_t iddat = 1;
    const size_t assessedKinds = std::size(kAssessed);
    std::vector<std::uint32_t> inYear;
    for (int y = 0; y < size.years; ++y) {
        const int year = 2020 + y;
        for (const Household& h : households) {
            // k % 12 cycles through the assessed kinds in order for every household.
            for (int k = 0; k < size.assessedPerYear; ++k)
                fn(makeDebt(rng, h, kAssessed[static_cast<size_t>(k) % assessedKinds], year, true,
                            iddat++));
        }
        // Each household index appears inYearPerYear times; the shuffle then scatters a
        // household's in-year rows across the year's block.
        inYear.clear();
        for (std::uint32_t i = 0; i < households.size(); ++i)
            for (int k = 0; k < size.inYearPerYear; ++k)
                inYear.push_back(i);
        // Fisher-Yates shuffle: position i-1 swaps with a draw from 0..i-1, walking down to
        // position 1.
        for (size_t i = inYear.size(); i > 1; --i)  // Fisher-Yates
            std::swap(inYear[i - 1], inYear[static_cast<size_t>(rng.next() % i)]);
        for (std::uint32_t i : inYear)
            fn(makeDebt(rng, households[i], rng.pick(kInYear), year, false, iddat++));
    }
}

// The values of a debt row in the field order of Datorii.dbf, as bound parameters.
inline std::vector<db::Value> debtParams(const Debt& d) {
    using db::Value;
    // The order must match both the Datorii columns and the 19 placeholders of kSqliteDatorii;
    // cant is bound as a real.
    return {Value{d.iddat},
            Value{d.idgos},
            Value{d.isoDate()},
            Value{std::string(d.satul)},
            Value{d.rol},
            Value{std::string(d.grupa)},
            Value{std::string(d.denum)},
            Value{d.docjus},
            Value{d.nr},
            Value{d.suma},
            Value{d.rest},
            Value{d.reduc},
            Value{std::string(d.um)},
            Value{static_cast<double>(d.cant) / 10000.0},
            Value{d.reducp},
            Value{d.scutit},
            Value{std::string(1, d.tip)},
            Value{d.suma2},
            Value{d.restini}};
}

// Fourteen values in Gospodar column order, one per placeholder in the INSERT statements.
inline std::vector<db::Value> householdParams(const Household& h) {
    using db::Value;
    return {Value{h.idgos},  Value{h.satul}, Value{h.rol},    Value{h.numep}, Value{h.cnp},
            Value{h.adresa}, Value{h.tip},   Value{h.obs},    Value{h.notax}, Value{h.scclad},
            Value{h.sccc},   Value{h.scti},  Value{h.scauto}, Value{h.scte}};
}

// ---------------------------------------------------------------- dBase bytes

// Fills fixed-width fields of one record the way dBase stores them.
class RecordWriter {
public:
    // Offsets start at 1 because byte 0 of a dBase record is the deletion flag, left blank for a
    // live record. The writer keeps a reference to fields, so the field list must outlive it.
    explicit RecordWriter(const std::vector<db::FieldDef>& fields) : fields_(fields) {
        int offset = 1;
        for (const auto& f : fields) {
            offsets_.push_back(offset);
            offset += f.length;
        }
        record_.assign(static_cast<size_t>(offset), ' ');
    }
    // Blanks the whole record, deletion flag included, so fields not set afterwards stay empty.
    void clear() { std::memset(record_.data(), ' ', record_.size()); }
    const std::string& bytes() const { return record_; }

    // Text is converted to code page 1250 and copied left-aligned, truncated to the field length;
    // characters outside the code page throw.
    void text(int field, std::string_view utf8) {
        std::string cp;
        if (!db::utf8ToCp1250(utf8, cp)) throw std::runtime_error("text outside code page 1250");
        const auto& f = fields_[static_cast<size_t>(field)];
        std::memcpy(at(field), cp.data(), std::min(cp.size(), static_cast<size_t>(f.length)));
    }
    // A number held in units of 10^-decimals of the field.
    void scaled(int field, std::int64_t v) {
        const auto& f = fields_[static_cast<size_t>(field)];
        char buf[32];
        int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v < 0 ? -v : v));
        std::string s(buf, static_cast<size_t>(n));
        if (f.decimals > 0) {
            if (static_cast<int>(s.size()) <= f.decimals)
                s.insert(0, static_cast<size_t>(f.decimals + 1) - s.size(), '0');
            s.insert(s.size() - static_cast<size_t>(f.decimals), ".");
        }
        if (v < 0) s.insert(0, "-");
        if (static_cast<int>(s.size()) > f.length) throw std::runtime_error("number too wide");
        std::memcpy(at(field) + f.length - static_cast<int>(s.size()), s.data(), s.size());
    }
    // Writes eight characters in YYYYMMDD order at the field's offset.
    void date(int field, int y, int m, int d) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        std::memcpy(at(field), buf, 8);
    }

private:
    char* at(int field) { return record_.data() + offsets_[static_cast<size_t>(field)]; }
    const std::vector<db::FieldDef>& fields_;
    std::vector<int> offsets_;
    std::string record_;
};

// Field indexes follow the Datorii schema, in the same order as debtParams.
inline void fillDebt(RecordWriter& w, const Debt& d) {
    w.clear();
    w.scaled(0, d.iddat);
    w.scaled(1, d.idgos);
    w.date(2, d.year, d.month, d.day);
    w.text(3, d.satul);
    w.text(4, d.rol);
    w.text(5, d.grupa);
    w.text(6, d.denum);
    w.text(7, d.docjus);
    w.scaled(8, d.nr);
    w.scaled(9, d.suma);
    w.scaled(10, d.rest);
    w.scaled(11, d.reduc);
    w.text(12, d.um);
    w.scaled(13, d.cant);
    w.scaled(14, d.reducp);
    w.scaled(15, d.scutit);
    w.text(16, std::string_view(&d.tip, 1));
    w.scaled(17, d.suma2);
    w.scaled(18, d.restini);
}

// Fields 1..12 take the twelve texts in schema order, and field 13 the numeric scte.
inline void fillHousehold(RecordWriter& w, const Household& h) {
    w.clear();
    w.scaled(0, h.idgos);
    const std::string* texts[] = {&h.satul, &h.rol,   &h.numep,  &h.cnp,  &h.adresa, &h.tip,
                                  &h.obs,   &h.notax, &h.scclad, &h.sccc, &h.scti,   &h.scauto};
    for (int i = 0; i < 12; ++i)
        w.text(i + 1, *texts[i]);
    w.scaled(13, h.scte);
}

// Writes a whole table: header from the engine, then the records, then the end marker.
class DbfFileWriter {
public:
    // The engine's empty-table header is written without its trailing end marker byte, so records
    // follow the header directly.
    DbfFileWriter(const std::filesystem::path& path, const std::vector<db::FieldDef>& fields)
        : out_(path, std::ios::binary | std::ios::trunc) {
        if (!out_) throw std::runtime_error("cannot write " + path.string());
        header_ = db::DbfTable::emptyFileBytes(fields);
        header_.pop_back();  // the end marker follows the records
        out_.write(header_.data(), static_cast<std::streamsize>(header_.size()));
    }
    void add(const std::string& record) {
        buffer_ += record;
        ++count_;
        // Records are buffered and written in chunks of about 1 MiB.
        if (buffer_.size() >= (1u << 20)) flush();
    }
    // Must be called last: it appends the end marker and patches the record count little-endian at
    // byte offset 4. Without it the file keeps the empty header's count and has no end marker.
    void finish() {
        buffer_.push_back(0x1A);
        flush();
        char n[4];
        for (int i = 0; i < 4; ++i)
            n[i] = static_cast<char>((count_ >> (8 * i)) & 0xFF);
        out_.seekp(4);
        out_.write(n, 4);
        out_.close();
        if (!out_) throw std::runtime_error("write failed");
    }

private:
    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }
    std::ofstream out_;
    std::string header_, buffer_;
    std::uint32_t count_ = 0;
};

// ---------------------------------------------------------------- SQLite reference

inline void sqliteExec(sqlite3* db, const char* sql) {
    // On failure SQLite's message is freed and rethrown together with the statement text.
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(std::string("sqlite: ") + m + " in " + sql);
    }
}

inline constexpr const char* kSqliteDatorii =
    "CREATE TABLE Datorii(IDDAT INTEGER, IDGOS INTEGER, DINDATA TEXT, SATUL TEXT, ROL TEXT, "
    "GRUPA TEXT, DENUM TEXT, DOCJUS TEXT, NR INTEGER, SUMA INTEGER, REST INTEGER, REDUC INTEGER, "
    "UM TEXT, CANT REAL, REDUCP INTEGER, SCUTIT INTEGER, TIP TEXT, SUMA2 INTEGER, "
    "RESTINI INTEGER)";
inline constexpr const char* kSqliteGospodar =
    "CREATE TABLE Gospodar(IDGOS INTEGER, SATUL TEXT, ROL TEXT, NUMEP TEXT, CNP TEXT, "
    "ADRESA TEXT, TIP TEXT, OBS TEXT, NOTAX TEXT, SCCLAD TEXT, SCCC TEXT, SCTI TEXT, "
    "SCAUTO TEXT, SCTE INTEGER)";
inline constexpr const char* kSqliteInsertDatorii =
    "INSERT INTO Datorii VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// SQLite parameters are 1-based. The three known alternatives bind as integer, real or text, and
// anything else binds NULL; SQLITE_TRANSIENT makes SQLite copy the text, so the temporary vector
// can go right after.
inline void bindValues(sqlite3_stmt* st, const std::vector<db::Value>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        const auto& v = values[i];
        if (auto* n = std::get_if<std::int64_t>(&v))
            sqlite3_bind_int64(st, k, *n);
        else if (auto* x = std::get_if<double>(&v))
            sqlite3_bind_double(st, k, *x);
        else if (auto* s = std::get_if<std::string>(&v))
            sqlite3_bind_text(st, k, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, k);
    }
}

// For statements that return no rows; reset allows reuse with new bindings.
inline void stepDone(sqlite3* db, sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(st);
}

// ---------------------------------------------------------------- the generated folder

struct Commune {
    CommuneSize size;
    std::filesystem::path dir;  // holds data/, work/ and reference.sqlite
    std::filesystem::path data() const { return dir / "data"; }
    std::filesystem::path work() const { return dir / "work"; }
    std::filesystem::path sqlite() const { return dir / "reference.sqlite"; }
};

// A non-empty RAROVE_BENCH_DIR wins; otherwise rarove-bench under the system temporary folder.
inline std::filesystem::path benchRoot() {
    if (const char* e = std::getenv("RAROVE_BENCH_DIR"); e && *e) return e;
    return std::filesystem::temp_directory_path() / "rarove-bench";
}

// Writes the dBase files by building their bytes directly.
inline void writeDbfFiles(const CommuneSize& size, const std::vector<Household>& households,
                          const std::filesystem::path& data) {
    // Debts are streamed straight from forEachDebt into the file, so the 750000 default rows are
    // never held in memory at once.
    const auto& gosFields = db::findTable("Gospodar")->fields;
    const auto& datFields = db::findTable("Datorii")->fields;
    {
        DbfFileWriter out(data / "Gospodar.dbf", gosFields);
        RecordWriter w(gosFields);
        for (const auto& h : households) {
            fillHousehold(w, h);
            out.add(w.bytes());
        }
        out.finish();
    }
    DbfFileWriter out(data / "Datorii.dbf", datFields);
    RecordWriter w(datFields);
    forEachDebt(size, households, [&](const Debt& d) {
        fillDebt(w, d);
        out.add(w.bytes());
    });
    out.finish();
}

// The same through the engine: INSERT statements, one unit of work per batch of rows.
inline void writeThroughEngine(const CommuneSize& size, const std::vector<Household>& households,
                               const std::filesystem::path& data, const std::filesystem::path& work,
                               size_t batch) {
    // Households go in as one transaction and debts in batches of batch rows; pending holds Debt
    // copies whose views still point into households, which live for the whole call.
    db::Database database(data, work);
    database.createTable(db::Folder::Data, "Gospodar", db::findTable("Gospodar")->fields);
    database.createTable(db::Folder::Data, "Datorii", db::findTable("Datorii")->fields);
    database.transaction([&] {
        for (const auto& h : households)
            database.execute("INSERT INTO Gospodar VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             householdParams(h));
    });
    std::vector<Debt> pending;
    auto flush = [&] {
        database.transaction([&] {
            for (const auto& d : pending)
                database.execute(kSqliteInsertDatorii, debtParams(d));
        });
        pending.clear();
    };
    forEachDebt(size, households, [&](const Debt& d) {
        pending.push_back(d);
        if (pending.size() >= batch) flush();
    });
    // Writes the last partial batch.
    if (!pending.empty()) flush();
}

inline void writeSqliteReference(const CommuneSize& size, const std::vector<Household>& households,
                                 const std::filesystem::path& file) {
    // The old file is removed first, so the CREATE TABLE statements do not meet existing tables.
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    sqliteExec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
    sqliteExec(db, kSqliteGospodar);
    sqliteExec(db, kSqliteDatorii);
    sqliteExec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Gospodar VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st,
                       nullptr);
    for (const auto& h : households) {
        bindValues(st, householdParams(h));
        stepDone(db, st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, kSqliteInsertDatorii, -1, &st, nullptr);
    forEachDebt(size, households, [&](const Debt& d) {
        bindValues(st, debtParams(d));
        stepDone(db, st);
    });
    sqlite3_finalize(st);
    // Indexes are built after the bulk insert, and ANALYZE runs after the commit so the planner
    // has statistics for the reference queries.
    sqliteExec(db, "CREATE INDEX DatoriiIdgos ON Datorii(IDGOS)");
    sqliteExec(db, "CREATE INDEX GospodarIdgos ON Gospodar(IDGOS)");
    sqliteExec(db, "COMMIT");
    sqliteExec(db, "ANALYZE");
    sqlite3_close(db);
}

// The generated commune of this size, made when it is not there yet. Set
// RAROVE_BENCH_GENERATE=engine to write the dBase files through the engine instead.
inline Commune prepareCommune(const CommuneSize& size) {
    Commune c;
    c.size = size;
    // The seed and household count are part of the folder name, so each size keeps its own folder;
    // the defaults give commune-v1-20240917-5000.
    c.dir = benchRoot() /
            ("commune-v1-" + std::to_string(size.seed) + "-" + std::to_string(size.households));
    const auto marker = c.dir / "complete";
    if (std::filesystem::exists(marker)) return c;
    std::filesystem::remove_all(c.dir);
    std::filesystem::create_directories(c.data());
    std::filesystem::create_directories(c.work());
    const auto households = makeHouseholds(size);
    const auto t0 = std::chrono::steady_clock::now();
    const char* how = std::getenv("RAROVE_BENCH_GENERATE");
    // Only the exact value "engine" selects the engine path; anything else writes bytes directly.
    const bool viaEngine = how && std::string_view(how) == "engine";
    if (viaEngine)
        writeThroughEngine(size, households, c.data(), c.work(), 50000);
    else
        writeDbfFiles(size, households, c.data());
    const auto t1 = std::chrono::steady_clock::now();
    // The SQLite reference is rebuilt in both modes, after the dBase files.
    writeSqliteReference(size, households, c.sqlite());
    const auto t2 = std::chrono::steady_clock::now();
    std::fprintf(stderr, "generated %s: dBase files %.2f s (%s), SQLite reference %.2f s\n",
                 c.dir.c_str(), std::chrono::duration<double>(t1 - t0).count(),
                 viaEngine ? "engine, 50000 rows per unit" : "bytes written directly",
                 std::chrono::duration<double>(t2 - t1).count());
    // The marker comes last, so a run that stops before this point is regenerated from scratch
    // next time.
    std::ofstream(marker) << "ok\n";
    return c;
}

}  // namespace rarove::bench
