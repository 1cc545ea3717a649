// The data engine against two references measured in the same run:
//  - sqlite: SQLite's own tables holding the same rows (a file database, with an index on
//    IDGOS), statements prepared once and reused;
//  - plain:  a C++ loop that read()s the .dbf file in 1 MB blocks and parses the
//    fixed-width fields it needs - the practical floor for a file of this shape.
// At the end a table gives the best time of each case and the ratios engine/sqlite and
// engine/plain.
//
// RAROVE_BENCH_HOUSEHOLDS=200 makes a small commune for a smoke pass (default 5000
// households, 150 debt rows each). RAROVE_BENCH_INSERT_SECONDS (default 45) caps each durable
// insert case: when the cap is reached the figure is extrapolated to all households and
// marked so; 0 removes the cap.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "commune_data.h"
#include "db/database.h"

namespace {

using namespace rarove;
using Clock = std::chrono::steady_clock;

// Built on the first call and then shared by every case; main calls this before any case runs, so
// generating the commune never falls inside a timed span.
const bench::Commune& commune() {
    static const bench::Commune c = bench::prepareCommune(bench::communeSizeFromEnv());
    return c;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// ---------------------------------------------------------------- results of the run

struct Figure {
    // best holds the smallest time noted so far; set tells "no time yet" apart from a real zero;
    // extrapolated marks an insert run stopped at the cap and scaled up.
    double best = 0;
    bool extrapolated = false;
    bool set = false;
};
// case -> variant -> figure
std::map<std::string, std::map<std::string, Figure>>& figures() {
    // Both levels are std::map, so variants come out in alphabetical order; that is the order
    // printSummary prints them.
    static std::map<std::string, std::map<std::string, Figure>> f;
    return f;
}
// Case names in the order they were first noted, since figures() would otherwise print cases
// alphabetically.
std::vector<std::string>& caseOrder() {
    static std::vector<std::string> v;
    return v;
}
// Keeps only the fastest time per case and variant, together with that run's extrapolated flag.
// Example: times 2.0, 1.5 and 1.8 leave best 1.5.
void note(const std::string& name, const std::string& variant, double s,
          bool extrapolated = false) {
    // A linear search is enough here, because there are only a handful of case names.
    if (std::find(caseOrder().begin(), caseOrder().end(), name) == caseOrder().end())
        caseOrder().push_back(name);
    Figure& f = figures()[name][variant];
    if (!f.set || s < f.best) f = {s, extrapolated, true};
}
// Free text keyed by label, such as query plans, printed after the summary table.
std::map<std::string, std::string>& notes() {
    static std::map<std::string, std::string> n;
    return n;
}

// Checksums of the answers, so the three ways are seen to compute the same thing.
std::map<std::string, std::map<std::string, long long>>& checks() {
    // Keyed by query kind, then by variant. Each case stores the checksum from its last iteration.
    static std::map<std::string, std::map<std::string, long long>> c;
    return c;
}

// ---------------------------------------------------------------- the plain reader

struct DbfLayout {
    // Filled from the 32-byte file header: count comes from bytes 4-7, headerLength from bytes 8-9
    // and recordLength from bytes 10-11, all little-endian.
    std::uint32_t headerLength = 0, recordLength = 0, count = 0;
    // Offsets start at 1 because byte 0 of every record is the deletion flag that plainScan tests
    // for '*'.
    std::map<std::string, std::pair<int, int>> fields;  // name -> offset, length
    // map::at throws std::out_of_range when the file has no field of that name.
    std::pair<int, int> field(const std::string& n) const { return fields.at(n); }
};

// Reads the fixed header, then the descriptor area in one pread. Each 32-byte descriptor gives a
// name and a length. Offsets are the running sum of the lengths: fields of length 6 and 8 land at
// offsets 1 and 7.
DbfLayout readLayout(int fd) {
    char head[32];
    if (::pread(fd, head, 32, 0) != 32) throw std::runtime_error("short header");
    // Assembles a little-endian 16-bit value from two header bytes, taking them as unsigned so a
    // byte at or above 0x80 does not sign-extend.
    auto u16 = [&](int at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(head[at]) |
                                          (static_cast<unsigned char>(head[at + 1]) << 8));
    };
    DbfLayout l;
    l.count = u16(4) | (u16(6) << 16);
    l.headerLength = u16(8);
    l.recordLength = u16(10);
    std::string descriptors(l.headerLength - 32, '\0');
    if (::pread(fd, descriptors.data(), descriptors.size(), 32) !=
        static_cast<ssize_t>(descriptors.size()))
        throw std::runtime_error("short header");
    int offset = 1;
    // Stops at the 0x0D terminator or when fewer than 32 bytes remain, whichever comes first.
    for (size_t i = 0; i + 32 <= descriptors.size() && descriptors[i] != 0x0D; i += 32) {
        const int len = static_cast<unsigned char>(descriptors[i + 16]);
        // The name is at most 11 bytes and ends at the first NUL, so padding bytes never become
        // part of the key.
        l.fields[std::string(descriptors.data() + i, strnlen(descriptors.data() + i, 11))] = {
            offset, len};
        offset += len;
    }
    return l;
}

// A right-aligned whole number field.
inline long long parseInt(const char* p, int len) {
    // Skips the left padding, takes an optional minus sign, then reads digits up to the first
    // non-digit. So "  -42" gives -42, "  12.50" gives 12, and an all-blank field gives 0.
    int i = 0;
    while (i < len && p[i] == ' ')
        ++i;
    bool neg = false;
    if (i < len && p[i] == '-') {
        neg = true;
        ++i;
    }
    long long v = 0;
    for (; i < len && p[i] >= '0' && p[i] <= '9'; ++i)
        v = v * 10 + (p[i] - '0');
    return neg ? -v : v;
}

// Owns one descriptor and closes it in the destructor. Copying is deleted so the descriptor is
// closed exactly once. Mode 0644 only matters when the flags include O_CREAT.
class FileHandle {
public:
    explicit FileHandle(const std::filesystem::path& p, int flags = O_RDONLY)
        : fd_(::open(p.c_str(), flags | O_CLOEXEC, 0644)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + p.string());
    }
    ~FileHandle() { ::close(fd_); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Calls fn(record) for every live record, reading the file with read() in 1 MB blocks.
template <typename Fn>
void plainScan(int fd, const DbfLayout& l, Fn&& fn) {
    // Only whole records fit in the buffer, so no record straddles two reads. With recordLength
    // 100, perBlock is 10485 and the buffer holds 1048500 bytes.
    const size_t perBlock = (1u << 20) / l.recordLength;
    std::vector<char> buf(perBlock * l.recordLength);
    // Skips the header so that the first read starts at record 0.
    if (::lseek(fd, l.headerLength, SEEK_SET) < 0) throw std::runtime_error("seek");
    std::uint32_t left = l.count;
    while (left > 0) {
        // The last block is short: it reads only the records left, up to perBlock.
        const size_t want = std::min<size_t>(perBlock, left) * l.recordLength;
        size_t got = 0;
        // read() may return fewer bytes than asked, so the loop repeats until the block is full.
        // End of file before count records, or an error, throws.
        while (got < want) {
            const ssize_t n = ::read(fd, buf.data() + got, want - got);
            if (n <= 0) throw std::runtime_error("short read");
            got += static_cast<size_t>(n);
        }
        const std::uint32_t records = static_cast<std::uint32_t>(want / l.recordLength);
        for (std::uint32_t k = 0; k < records; ++k) {
            const char* rec = buf.data() + static_cast<size_t>(k) * l.recordLength;
            // Deleted records are skipped but still count toward left, since count includes them.
            if (rec[0] != '*') fn(rec);
        }
        left -= records;
    }
}

// ---------------------------------------------------------------- SQLite helpers

struct SqliteDb {
    sqlite3* db = nullptr;
    // Opens read-only unless other flags are given; the insert case opens read-write with create.
    explicit SqliteDb(const std::filesystem::path& p, int flags = SQLITE_OPEN_READONLY) {
        if (sqlite3_open_v2(p.c_str(), &db, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("sqlite open " + p.string());
    }
    ~SqliteDb() { sqlite3_close_v2(db); }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
};

struct Stmt {
    sqlite3_stmt* st = nullptr;
    // Prepares on construction and finalizes on destruction. A failed prepare throws with SQLite's
    // message.
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

// Each EXPLAIN QUERY PLAN row carries its detail text in column 3. The rows are joined with "; "
// and stored in notes(), outside any timed span.
void printPlan(sqlite3* db, const char* label, const std::string& sql) {
    Stmt st(db, ("EXPLAIN QUERY PLAN " + sql).c_str());
    std::string plan;
    while (sqlite3_step(st.st) == SQLITE_ROW)
        plan += std::string(plan.empty() ? "" : "; ") +
                reinterpret_cast<const char*>(sqlite3_column_text(st.st, 3));
    notes()[label] = plan;
}

// Runs one timed body per iteration and keeps the best time under name/variant.
template <typename Body>
void timed(benchmark::State& state, const std::string& name, const std::string& variant,
           Body&& body) {
    // Each iteration is timed with steady_clock and reported with SetIterationTime, which the
    // cases use because they are registered with UseManualTime. note() keeps the fastest
    // iteration.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        body();
        const double s = seconds(t0, Clock::now());
        state.SetIterationTime(s);
        note(name, variant, s);
    }
}

// ================================================================ full scan

const char* kScanSql = "SELECT IDGOS, SUM(SUMA) FROM Datorii GROUP BY IDGOS";

void BM_Scan_Engine(benchmark::State& state) {
    // The database is opened before timing, so only the query itself is measured.
    db::Database database(commune().data(), commune().work());
    long long check = 0;
    timed(state, "scan GROUP BY IDGOS", "engine", [&] {
        check = 0;
        database.forEach(kScanSql, {},
                         [&](const db::Row& r) { check += r.integer(0) ^ r.integer(1); });
    });
    checks()["scan"]["engine"] = check;
    state.SetItemsProcessed(state.iterations() * commune().size.debtRows());
}

void BM_Scan_Sqlite(benchmark::State& state) {
    SqliteDb s(commune().sqlite());
    printPlan(s.db, "sqlite plan, scan", kScanSql);
    long long check = 0;
    timed(state, "scan GROUP BY IDGOS", "sqlite", [&] {
        check = 0;
        // The statement is prepared inside the timed body, so each iteration includes the prepare
        // cost.
        Stmt st(s.db, kScanSql);
        while (sqlite3_step(st.st) == SQLITE_ROW)
            check += sqlite3_column_int64(st.st, 0) ^ sqlite3_column_int64(st.st, 1);
    });
    checks()["scan"]["sqlite"] = check;
    state.SetItemsProcessed(state.iterations() * commune().size.debtRows());
}

// SQLite walks its IDGOS index for the GROUP BY when it has one; this is the same query
// reading the table in order instead. The faster of the two is the reference.
void BM_Scan_SqliteNoIndex(benchmark::State& state) {
    SqliteDb s(commune().sqlite());
    // NOT INDEXED stops SQLite from using the IDGOS index, so it reads the table in rowid order.
    const char* sql = "SELECT IDGOS, SUM(SUMA) FROM Datorii NOT INDEXED GROUP BY IDGOS";
    printPlan(s.db, "sqlite plan, scan without index", sql);
    long long check = 0;
    timed(state, "scan GROUP BY IDGOS", "sqlite, table order", [&] {
        check = 0;
        Stmt st(s.db, sql);
        while (sqlite3_step(st.st) == SQLITE_ROW)
            check += sqlite3_column_int64(st.st, 0) ^ sqlite3_column_int64(st.st, 1);
    });
    checks()["scan"]["sqlite, table order"] = check;
    state.SetItemsProcessed(state.iterations() * commune().size.debtRows());
}

void BM_Scan_Plain(benchmark::State& state) {
    long long check = 0;
    timed(state, "scan GROUP BY IDGOS", "plain", [&] {
        // Opening the file and reading its layout are part of each timed iteration.
        FileHandle f(commune().data() / "Datorii.dbf");
        const DbfLayout l = readLayout(f.fd());
        const auto [idOff, idLen] = l.field("IDGOS");
        const auto [sumOff, sumLen] = l.field("SUMA");
        // Groups are created on first sight of an IDGOS, and the sums accumulate per key.
        std::unordered_map<long long, long long> sums;
        plainScan(f.fd(), l, [&](const char* rec) {
            sums[parseInt(rec + idOff, idLen)] += parseInt(rec + sumOff, sumLen);
        });
        check = 0;
        for (const auto& [id, sum] : sums)
            check += id ^ sum;
    });
    checks()["scan"]["plain"] = check;
    state.SetItemsProcessed(state.iterations() * commune().size.debtRows());
}

// ================================================================ lookup by household

constexpr int kLookups = 1000;
const char* kLookupSql =
    "SELECT IDDAT, DINDATA, GRUPA, DENUM, SUMA, REST FROM Datorii WHERE IDGOS=?";

std::vector<std::int64_t> lookupKeys() {
    // The fixed seed 7 gives every variant the same key sequence. Keys are offset by 1000, the
    // same base debtsByHousehold subtracts, and a key may repeat.
    bench::Rng rng(7);
    std::vector<std::int64_t> keys;
    for (int i = 0; i < kLookups; ++i)
        keys.push_back(1000 + rng.range(0, commune().size.households - 1));
    return keys;
}

void BM_Lookup_Engine(benchmark::State& state) {
    db::Database database(commune().data(), commune().work());
    const auto keys = lookupKeys();
    // The first lookup builds the in-memory index of IDGOS: timed on its own.
    const auto t0 = Clock::now();
    // The result is discarded. This one call is timed apart so that building the index does not
    // inflate the per-lookup figure.
    database.query(kLookupSql, {db::Value{keys[0]}});
    note("first lookup (builds index)", "engine", seconds(t0, Clock::now()));
    long long check = 0;
    std::string name = "lookup IDGOS=? (per lookup)";
    for (auto _ : state) {
        check = 0;
        const auto a = Clock::now();
        for (auto k : keys) {
            database.forEach(kLookupSql, {db::Value{k}}, [&](const db::Row& r) {
                // Mixes integer columns with text lengths. The plain variant measures lengths in
                // bytes, so its total is left out, as noted below.
                check +=
                    r.integer(0) + r.integer(4) + r.integer(5) +
                    static_cast<long long>(r.text(1).size() + r.text(2).size() + r.text(3).size());
            });
        }
        const double s = seconds(a, Clock::now());
        state.SetIterationTime(s);
        note(name, "engine", s / kLookups);
    }
    checks()["lookup"]["engine"] = check;
    // Reports the best iteration, in microseconds per lookup.
    state.counters["us_per_lookup"] = figures()[name]["engine"].best * 1e6;
}

void BM_Lookup_Sqlite(benchmark::State& state) {
    SqliteDb s(commune().sqlite());
    printPlan(s.db, "sqlite plan, lookup", kLookupSql);
    const auto keys = lookupKeys();
    // Prepared once outside the loop. Each key is bound in place of the last, and sqlite3_reset
    // after the rows lets the statement run again.
    Stmt st(s.db, kLookupSql);
    long long check = 0;
    std::string name = "lookup IDGOS=? (per lookup)";
    for (auto _ : state) {
        check = 0;
        const auto a = Clock::now();
        for (auto k : keys) {
            sqlite3_bind_int64(st.st, 1, k);
            while (sqlite3_step(st.st) == SQLITE_ROW) {
                check += sqlite3_column_int64(st.st, 0) + sqlite3_column_int64(st.st, 4) +
                         sqlite3_column_int64(st.st, 5);
                for (int c = 1; c <= 3; ++c) {
                    // The length comes from sqlite3_column_bytes. Building a std::string copies
                    // the text, so the cost of materialising the value is counted.
                    const auto* p = sqlite3_column_text(st.st, c);
                    check += static_cast<long long>(
                        std::string(reinterpret_cast<const char*>(p),
                                    static_cast<size_t>(sqlite3_column_bytes(st.st, c)))
                            .size());
                }
            }
            sqlite3_reset(st.st);
        }
        const double sec = seconds(a, Clock::now());
        state.SetIterationTime(sec);
        note(name, "sqlite", sec / kLookups);
    }
    checks()["lookup"]["sqlite"] = check;
    state.counters["us_per_lookup"] = figures()[name]["sqlite"].best * 1e6;
}

// The floor for a lookup: record numbers from an index held in memory (built before the
// clock starts), then one pread() per record and the fields parsed.
void BM_Lookup_Plain(benchmark::State& state) {
    FileHandle f(commune().data() / "Datorii.dbf");
    const DbfLayout l = readLayout(f.fd());
    const auto [idOff, idLen] = l.field("IDGOS");
    // Built before the clock starts. It maps each IDGOS to its record numbers, including deleted
    // records, which the timed loop filters out when it reads them.
    std::unordered_map<long long, std::vector<std::uint32_t>> index;
    {
        std::uint32_t recno = 0;
        const size_t perBlock = (1u << 20) / l.recordLength;
        std::vector<char> buf(perBlock * l.recordLength);
        // Reads whole records at explicit offsets with pread, so the file position is never used.
        for (std::uint32_t first = 0; first < l.count;
             first += static_cast<std::uint32_t>(perBlock)) {
            const size_t n = std::min<size_t>(perBlock, l.count - first);
            if (::pread(f.fd(), buf.data(), n * l.recordLength,
                        l.headerLength + static_cast<off_t>(first) * l.recordLength) !=
                static_cast<ssize_t>(n * l.recordLength))
                throw std::runtime_error("short read");
            for (size_t k = 0; k < n; ++k, ++recno)
                index[parseInt(buf.data() + k * l.recordLength + idOff, idLen)].push_back(recno);
        }
    }
    const auto [iddOff, iddLen] = l.field("IDDAT");
    const auto [sumOff, sumLen] = l.field("SUMA");
    const auto [restOff, restLen] = l.field("REST");
    const auto [dateOff, dateLen] = l.field("DINDATA");
    const auto [grOff, grLen] = l.field("GRUPA");
    const auto [denOff, denLen] = l.field("DENUM");
    const auto keys = lookupKeys();
    // One record-sized buffer, reused for every pread.
    std::string rec(l.recordLength, ' ');
    long long check = 0;
    std::string name = "lookup IDGOS=? (per lookup)";
    // Returns the field length without trailing spaces.
    auto trimmed = [](const char* p, int len) {
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return static_cast<long long>(len);
    };
    for (auto _ : state) {
        check = 0;
        const auto a = Clock::now();
        for (auto k : keys) {
            // operator[] adds an empty list for a key with no records, and the loop then does
            // nothing for it.
            for (std::uint32_t r : index[k]) {
                if (::pread(f.fd(), rec.data(), l.recordLength,
                            l.headerLength + static_cast<off_t>(r) * l.recordLength) !=
                    static_cast<ssize_t>(l.recordLength))
                    throw std::runtime_error("short read");
                // A record deleted after indexing still has its number in the list; the flag byte
                // is checked before parsing.
                if (rec[0] == '*') continue;
                check += parseInt(&rec[static_cast<size_t>(iddOff)], iddLen) +
                         parseInt(&rec[static_cast<size_t>(sumOff)], sumLen) +
                         parseInt(&rec[static_cast<size_t>(restOff)], restLen) + (dateLen + 2) +
                         trimmed(&rec[static_cast<size_t>(grOff)], grLen) +
                         trimmed(&rec[static_cast<size_t>(denOff)], denLen);
            }
        }
        const double sec = seconds(a, Clock::now());
        state.SetIterationTime(sec);
        note(name, "plain", sec / kLookups);
    }
    (void)check;  // byte lengths differ from UTF-8 ones: not compared
    state.counters["us_per_lookup"] = figures()[name]["plain"].best * 1e6;
}

// ================================================================ join by village

const char* kJoinSql =
    "SELECT g.SATUL, SUM(d.SUMA), COUNT(*) FROM Gospodar g JOIN Datorii d ON d.IDGOS = g.IDGOS "
    "GROUP BY g.SATUL";

void BM_Join_Engine(benchmark::State& state) {
    db::Database database(commune().data(), commune().work());
    {
        // Asks the engine for its own plan, in the same form as SQLite's, and keeps the detail
        // text from column 3.
        std::string plan;
        database.forEach(std::string("EXPLAIN QUERY PLAN ") + kJoinSql, {},
                         [&](const db::Row& r) { plan += (plan.empty() ? "" : "; ") + r.text(3); });
        notes()["engine plan, join"] = plan;
    }
    long long check = 0;
    timed(state, "join Gospodar x Datorii by SATUL", "engine", [&] {
        check = 0;
        database.forEach(kJoinSql, {},
                         [&](const db::Row& r) { check += r.integer(1) + r.integer(2); });
    });
    checks()["join"]["engine"] = check;
}

void BM_Join_Sqlite(benchmark::State& state) {
    SqliteDb s(commune().sqlite());
    printPlan(s.db, "sqlite plan, join", kJoinSql);
    long long check = 0;
    timed(state, "join Gospodar x Datorii by SATUL", "sqlite", [&] {
        check = 0;
        Stmt st(s.db, kJoinSql);
        while (sqlite3_step(st.st) == SQLITE_ROW)
            check += sqlite3_column_int64(st.st, 1) + sqlite3_column_int64(st.st, 2);
    });
    checks()["join"]["sqlite"] = check;
}

void BM_Join_Plain(benchmark::State& state) {
    long long check = 0;
    timed(state, "join Gospodar x Datorii by SATUL", "plain", [&] {
        // village maps an IDGOS to a village number, names maps a number back to its name, and
        // byName gives each distinct name one number.
        std::unordered_map<long long, int> village;
        std::vector<std::string> names;
        std::map<std::string, int> byName;
        {
            FileHandle g(commune().data() / "Gospodar.dbf");
            const DbfLayout l = readLayout(g.fd());
            const auto [idOff, idLen] = l.field("IDGOS");
            const auto [satOff, satLen] = l.field("SATUL");
            plainScan(g.fd(), l, [&](const char* rec) {
                // SATUL is cut at its trailing spaces so that padded copies of one name share a
                // single number.
                int len = satLen;
                while (len > 0 && rec[satOff + len - 1] == ' ')
                    --len;
                // try_emplace inserts only an unseen name, giving it the next number names.size().
                // A repeated name keeps its first number.
                auto [it, fresh] =
                    byName.try_emplace(std::string(rec + satOff, static_cast<size_t>(len)),
                                       static_cast<int>(names.size()));
                if (fresh) names.push_back(it->first);
                // If an IDGOS appears twice in Gospodar, the later record's village wins.
                village[parseInt(rec + idOff, idLen)] = it->second;
            });
        }
        std::vector<long long> sum(names.size()), count(names.size());
        FileHandle f(commune().data() / "Datorii.dbf");
        const DbfLayout l = readLayout(f.fd());
        const auto [idOff, idLen] = l.field("IDGOS");
        const auto [sumOff, sumLen] = l.field("SUMA");
        plainScan(f.fd(), l, [&](const char* rec) {
            auto it = village.find(parseInt(rec + idOff, idLen));
            // Debts whose household is absent from Gospodar are dropped, which matches the inner
            // join.
            if (it == village.end()) return;
            sum[static_cast<size_t>(it->second)] += parseInt(rec + sumOff, sumLen);
            ++count[static_cast<size_t>(it->second)];
        });
        check = 0;
        for (size_t i = 0; i < names.size(); ++i)
            check += sum[i] + count[i];
    });
    checks()["join"]["plain"] = check;
}

// ================================================================ inserting

// The generated rows grouped by household, as one household's unit of work inserts them.
const std::vector<std::vector<bench::Debt>>& debtsByHousehold() {
    // Generated once and shared by all insert cases, so every variant inserts the same rows in the
    // same order.
    static const std::vector<bench::Household> households = bench::makeHouseholds(commune().size);
    static const std::vector<std::vector<bench::Debt>> grouped = [] {
        std::vector<std::vector<bench::Debt>> g(households.size());
        bench::forEachDebt(commune().size, households, [&](const bench::Debt& d) {
            // Slot idgos - 1000 requires household ids to run from 1000 upward without gaps. IDGOS
            // 1003 goes to slot 3.
            g[static_cast<size_t>(d.idgos - 1000)].push_back(d);
        });
        return g;
    }();
    return grouped;
}

double insertCapSeconds() {
    const char* e = std::getenv("RAROVE_BENCH_INSERT_SECONDS");
    // When the variable is unset the cap is 45 seconds. atof turns a non-number into 0, which
    // removes the cap.
    return e ? std::atof(e) : 45.0;
}

std::filesystem::path freshFolder(const std::string& name) {
    const auto dir = bench::benchRoot() / "insert" / name;
    // Removes the previous run's files so each insert case starts from an empty folder with data
    // and work subfolders.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "work");
    return dir;
}

// Runs body(household) for each household in turn, stopping at the cap; notes the time,
// extrapolated to all households when stopped early.
template <typename Body>
void insertHouseholds(benchmark::State& state, const std::string& variant, bool capped, Body&& body,
                      const std::function<void()>& finish = {}) {
    const auto& groups = debtsByHousehold();
    const std::string name = "insert " + std::to_string(commune().size.debtRows()) + " rows";
    const double cap = insertCapSeconds();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        size_t done = 0;
        for (const auto& g : groups) {
            body(g);
            ++done;
            // The clock is read only every 50 households, so a run can pass the cap by up to 49
            // households. Uncapped variants always finish.
            if (capped && cap > 0 && (done % 50) == 0 && seconds(t0, Clock::now()) > cap) break;
        }
        // finish runs inside the timed span, so a final COMMIT is counted.
        if (finish) finish();
        double s = seconds(t0, Clock::now());
        const bool partial = done < groups.size();
        // Scales up by the share left undone. For example, 1000 of 5000 households in 45 s becomes
        // 225 s, marked as extrapolated.
        if (partial) s *= static_cast<double>(groups.size()) / static_cast<double>(done);
        state.SetIterationTime(s);
        note(name, variant, s, partial);
        state.counters["households_done"] = static_cast<double>(done);
    }
}

void BM_Insert_EnginePerHousehold(benchmark::State& state) {
    const auto dir = freshFolder("engine-per-household");
    db::Database database(dir / "data", dir / "work");
    // Creates an empty Datorii in the data folder from the registered field list, the same list
    // the plain case writes.
    database.createTable(db::Folder::Data, "Datorii", db::findTable("Datorii")->fields);
    insertHouseholds(
        state, "engine, unit per household", true, [&](const std::vector<bench::Debt>& rows) {
            // One transaction per household, so every household pays its own commit.
            database.transaction([&] {
                for (const auto& d : rows)
                    database.execute(bench::kSqliteInsertDatorii, bench::debtParams(d));
            });
        });
}

// Not capped: every row goes into one transaction, and the time is never extrapolated.
void BM_Insert_EngineOneUnit(benchmark::State& state) {
    const auto dir = freshFolder("engine-one-unit");
    db::Database database(dir / "data", dir / "work");
    database.createTable(db::Folder::Data, "Datorii", db::findTable("Datorii")->fields);
    // One unit around everything: the row cost without the per-unit commits.
    const auto& groups = debtsByHousehold();
    const std::string name = "insert " + std::to_string(commune().size.debtRows()) + " rows";
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The case is registered with one iteration; a second iteration would insert every row
        // again into the same table.
        database.transaction([&] {
            for (const auto& g : groups)
                for (const auto& d : g)
                    database.execute(bench::kSqliteInsertDatorii, bench::debtParams(d));
        });
        const double s = seconds(t0, Clock::now());
        state.SetIterationTime(s);
        note(name, "engine, one unit", s);
    }
}

void sqliteInsert(benchmark::State& state, bool perHousehold) {
    const auto dir = freshFolder(perHousehold ? "sqlite-per-household" : "sqlite-one-tx");
    SqliteDb s(dir / "insert.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A rollback journal with full syncs at each commit, so the SQLite commits are durable like
    // the other variants.
    bench::sqliteExec(s.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    bench::sqliteExec(s.db, bench::kSqliteDatorii);
    Stmt st(s.db, bench::kSqliteInsertDatorii);
    // For one transaction, BEGIN happens before timing and COMMIT runs in finish inside the timed
    // span. Passing capped = perHousehold means this variant is never stopped early.
    if (!perHousehold) bench::sqliteExec(s.db, "BEGIN");
    insertHouseholds(
        state, perHousehold ? "sqlite, tx per household" : "sqlite, one tx", perHousehold,
        [&](const std::vector<bench::Debt>& rows) {
            if (perHousehold) bench::sqliteExec(s.db, "BEGIN");
            for (const auto& d : rows) {
                bench::bindValues(st.st, bench::debtParams(d));
                bench::stepDone(s.db, st.st);
            }
            if (perHousehold) bench::sqliteExec(s.db, "COMMIT");
        },
        [&] {
            if (!perHousehold) bench::sqliteExec(s.db, "COMMIT");
        });
}
void BM_Insert_SqliteOneTx(benchmark::State& state) {
    sqliteInsert(state, false);
}
void BM_Insert_SqlitePerHousehold(benchmark::State& state) {
    sqliteInsert(state, true);
}

// The floor of a durable append per household: the records and the end marker written
// with one pwrite(), the record count in the header with another, then one fdatasync().
void BM_Insert_PlainPerHousehold(benchmark::State& state) {
    const auto dir = freshFolder("plain-per-household");
    const auto& fields = db::findTable("Datorii")->fields;
    const auto path = dir / "data" / "Datorii.dbf";
    {
        // The empty table's bytes come from the same field list, and the file is closed before it
        // is reopened for appending.
        const std::string empty = db::DbfTable::emptyFileBytes(fields);
        FileHandle f(path, O_RDWR | O_CREAT | O_TRUNC);
        if (::pwrite(f.fd(), empty.data(), empty.size(), 0) != static_cast<ssize_t>(empty.size()))
            throw std::runtime_error("write");
    }
    FileHandle f(path, O_RDWR);
    // The layout is read back from the bytes just written, so the record offsets follow
    // emptyFileBytes.
    const DbfLayout l = readLayout(f.fd());
    bench::RecordWriter w(fields);
    std::uint32_t count = 0;
    std::string tail;
    insertHouseholds(
        state, "plain, sync per household", true, [&](const std::vector<bench::Debt>& rows) {
            tail.clear();
            for (const auto& d : rows) {
                bench::fillDebt(w, d);
                tail += w.bytes();
            }
            // The end marker follows the new records. The next household's write starts at the
            // marker's position and overwrites it.
            tail.push_back(0x1A);
            // The offset follows from the records written so far. With headerLength 289,
            // recordLength 100 and count 150, the write starts at byte 15289.
            const off_t at = l.headerLength + static_cast<off_t>(count) * l.recordLength;
            if (::pwrite(f.fd(), tail.data(), tail.size(), at) != static_cast<ssize_t>(tail.size()))
                throw std::runtime_error("write");
            count += static_cast<std::uint32_t>(rows.size());
            char n[4];
            // Writes count little-endian into bytes 4-7, where readLayout reads the record count.
            for (int i = 0; i < 4; ++i)
                n[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
            if (::pwrite(f.fd(), n, 4, 4) != 4) throw std::runtime_error("write");
            // One fdatasync per household covers both writes before the next household starts.
            if (::fdatasync(f.fd()) != 0) throw std::runtime_error("sync");
        });
}

// ---------------------------------------------------------------- registration

#define RAROVE_CASE(fn, iters) \
    BENCHMARK(fn)->Iterations(iters)->UseManualTime()->Unit(benchmark::kMillisecond)

// Read cases run three iterations and keep the best. Insert cases run once, because each writes
// into the table its folder holds.
RAROVE_CASE(BM_Scan_Engine, 3);
RAROVE_CASE(BM_Scan_Sqlite, 3);
RAROVE_CASE(BM_Scan_SqliteNoIndex, 3);
RAROVE_CASE(BM_Scan_Plain, 3);
RAROVE_CASE(BM_Lookup_Engine, 3);
RAROVE_CASE(BM_Lookup_Sqlite, 3);
RAROVE_CASE(BM_Lookup_Plain, 3);
RAROVE_CASE(BM_Join_Engine, 3);
RAROVE_CASE(BM_Join_Sqlite, 3);
RAROVE_CASE(BM_Join_Plain, 3);
RAROVE_CASE(BM_Insert_EngineOneUnit, 1);
RAROVE_CASE(BM_Insert_SqliteOneTx, 1);
RAROVE_CASE(BM_Insert_EnginePerHousehold, 1);
RAROVE_CASE(BM_Insert_SqlitePerHousehold, 1);
RAROVE_CASE(BM_Insert_PlainPerHousehold, 1);

// Prints one row per variant under each case. Only engine variants get ratios, and a ratio above 1
// means the engine was slower: 12 ms against 8 ms prints 1.50x.
void printSummary() {
    std::printf("\n%-36s %-28s %12s %10s %10s\n", "case", "variant", "best", "/sqlite", "/plain");
    for (const auto& name : caseOrder()) {
        auto& row = figures()[name];
        // The fastest variant of that kind is the reference.
        auto ref = [&](const std::string& prefix) -> const Figure* {
            const Figure* best = nullptr;
            for (const auto& [v, f] : row)
                if (v.rfind(prefix, 0) == 0 && f.set && (!best || f.best < best->best)) best = &f;
            return best;
        };
        for (const auto& [variant, f] : row) {
            const bool isEngine = variant.rfind("engine", 0) == 0;
            // The insert case compares like with like: one unit with one transaction, a unit
            // per household with a transaction per household.
            const Figure* sq = ref("sqlite");
            const Figure* pl = ref("plain");
            // Per-household engine inserts compare against SQLite's per-household transactions.
            // The one-unit figure compares only with one SQLite transaction, and has no plain
            // reference because the plain case syncs per household.
            if (variant.find("per household") != std::string::npos) {
                sq = row.count("sqlite, tx per household") ? &row["sqlite, tx per household"]
                                                           : nullptr;
            } else if (variant.find("one unit") != std::string::npos) {
                sq = row.count("sqlite, one tx") ? &row["sqlite, one tx"] : nullptr;
                pl = nullptr;
            }
            // Per-lookup cases print in microseconds; all others print in milliseconds.
            const double scale = name.find("per lookup") != std::string::npos ? 1e6 : 1e3;
            char best[64];
            std::snprintf(best, sizeof best, "%.1f %s%s", f.best * scale,
                          scale == 1e6 ? "us" : "ms", f.extrapolated ? "*" : "");
            char rs[32] = "", rp[32] = "";
            if (isEngine && sq && sq->set) std::snprintf(rs, sizeof rs, "%.2fx", f.best / sq->best);
            if (isEngine && pl && pl->set) std::snprintf(rp, sizeof rp, "%.2fx", f.best / pl->best);
            std::printf("%-36s %-28s %12s %10s %10s\n", name.c_str(), variant.c_str(), best, rs,
                        rp);
        }
    }
    std::printf("(* stopped at the RAROVE_BENCH_INSERT_SECONDS cap and extrapolated)\n");
    // Prints every variant's checksum side by side; equal values show the variants computed the
    // same answers.
    for (const auto& [what, c] : checks()) {
        std::printf("check %s:", what.c_str());
        for (const auto& [v, x] : c)
            std::printf(" %s=%lld", v.c_str(), x);
        std::printf("\n");
    }
    for (const auto& [k, v] : notes())
        std::printf("%s: %s\n", k.c_str(), v.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Google Benchmark consumes its own flags first, and any argument left over ends the program
    // with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Preparing the commune here keeps its cost out of every case's timing.
    const auto& c = commune();
    std::fprintf(stderr, "commune: %d households, %lld debt rows, in %s\n", c.size.households,
                 static_cast<long long>(c.size.debtRows()), c.dir.c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after Shutdown, when every case has recorded its figures.
    printSummary();
    return 0;
}
