// The cash register on a 5 000-household commune with a year of receipts written directly
// (Chitante.dbf lines over 2010 from four cashiers: mostly receipts "C", some payment
// orders "O" with negative totals, some accounting notes "N" and transfers "V") and 2 000
// manual operations in RegCasa.dbf.
//
// Cases, each against a reference in the same run:
//   open/<lines>          opening the register (operators, daily summaries, manual rows)
//   open-sqlite/<lines>   the same grouping of the same rows in SQLite's own tables, rows
//                         read into memory
//   day                   changing the day or the operator of an open register
//   payments/<rows>       "Lista plati" filled into ListPlat.xlsx and saved
//   xlsxwriter/<rows>     libxlsxwriter writing the same cells
//
// Lines: 60 000 and 6 000 (RAROVE_BENCH_LINES sets the larger). A table at the end gives
// the means and the ratios. RAROVE_BENCH_DIR sets where the data is generated (once).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "app/accounts.h"
#include "bench_timing.h"
#include "cash/cash_register.h"
#include "cash/spreadsheet_templates.h"
#include "collect/household_account.h"
#include "commune_data.h"
#include "db/counters.h"

namespace {

using namespace rarove;
namespace fs = std::filesystem;
using bench::Clock;
using bench::cpuMs;
using bench::figures;
using bench::Figures;
using bench::ms;
using bench::note;
using bench::Rng;

// Every generated receipt line belongs to one of this many households.
constexpr int kHouseholds = 5000;
// Rows written to RegCasa.dbf and its SQLite copy, spread over the year.
constexpr int kManualRows = 2000;
// Lines, manual rows and operator changes all draw their cashier from these four names; the
// pointers stay valid for the whole program.
const char* const kCashiers[] = {"CASIER1", "CASIER2", "CASIER3", "CASIER4"};

// A positive RAROVE_BENCH_LINES replaces 60000; anything else falls back to it.
int largeLines() {
    if (const char* e = std::getenv("RAROVE_BENCH_LINES")) {
        const int n = std::atoi(e);
        if (n > 0) return n;
    }
    return 60000;
}
// A tenth of the larger count, by integer division: 60000 gives 6000 and 25 gives 2.
int smallLines() {
    return largeLines() / 10;
}

// dir is the only stored path; the data folder, the work folder and the SQLite file are derived
// from it.
struct Folder {
    fs::path dir;
    fs::path data() const { return dir / "data"; }
    fs::path work() const { return dir / "work"; }
    fs::path sqlite() const { return dir / "reference.sqlite"; }
};

// dayOfYear counts from 1 January 2010 (0 is that day); total is negative for "O" lines; cashier
// points into kCashiers.
struct Line {
    int dayOfYear;
    std::string tip;
    std::int64_t total;
    const char* cashier;
};

// Adds dayOfYear days to 1 January 2010: 0 gives 2010-01-01 and 31 gives 2010-02-01. Callers take
// the month from characters 5–6 of the result and the day from 8–9.
std::string isoDay(int dayOfYear) {
    using namespace std::chrono;
    const auto d = year_month_day{sys_days{year{2010} / January / 1} + days{dayOfYear}};
    return collect::isoDate(d);
}

// The year's receipt lines, in the order the counter appends them (by date).
std::vector<Line> makeLines(int count, std::uint64_t seed) {
    Rng rng(seed);
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Line l;
        // Days rise with i and spread evenly: with 60000 lines, i = 30000 falls on day 182 and the
        // last line on day 364; the 64-bit product keeps i × 365 from overflowing int at large
        // counts.
        l.dayOfYear = static_cast<int>(static_cast<std::int64_t>(i) * 365 / count);
        const auto k = rng.range(0, 99);
        // k below 85 gives "C", 85 to 91 "O", 92 to 96 "N" and the rest "V".
        l.tip = k < 85 ? "C" : k < 92 ? "O" : k < 97 ? "N" : "V";
        // Only "O" lines get a negative total.
        l.total = rng.range(5, 900) * (l.tip == "O" ? -1 : 1);
        l.cashier = kCashiers[rng.range(0, 3)];
        lines.push_back(l);
    }
    return lines;
}

// Generates the data once per line count: a folder holding the "complete" marker is reused as it
// is, any other is cleared and rebuilt.
Folder prepare(int lineCount) {
    Folder f;
    f.dir = bench::benchRoot() / ("cashreg-v1-" + std::to_string(lineCount));
    if (fs::exists(f.dir / "complete")) return f;
    fs::remove_all(f.dir);
    fs::create_directories(f.data());
    fs::create_directories(f.work());
    bench::CommuneSize size;
    size.households = kHouseholds;
    const auto households = bench::makeHouseholds(size);
    const auto lines = makeLines(lineCount, 20100101);

    sqlite3* ref = nullptr;
    sqlite3_open(f.sqlite().c_str(), &ref);
    // Journal and sync are off and all inserts share one transaction, since building the reference
    // is not timed.
    bench::sqliteExec(ref, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    bench::sqliteExec(ref,
                      "CREATE TABLE Chitante(IDCHIT INTEGER, IDGOS INTEGER, DATAI TEXT, SATUL "
                      "TEXT, ROL TEXT, GRUPA TEXT, NUMEP TEXT, INCANUME TEXT, TOTAL INTEGER, "
                      "CURENT INTEGER, TIP TEXT)");
    bench::sqliteExec(ref,
                      "CREATE TABLE RegCasa(IDRC INTEGER, DATAI TEXT, DOCJUS TEXT, INCANUME "
                      "TEXT, PLATIT INTEGER, INCASAT INTEGER)");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(ref, "INSERT INTO Chitante VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &ins,
                       nullptr);
    {
        // The DBF layout comes from the engine's own table definition; the numbers passed to the
        // writer are field positions in that list.
        const auto& fields = db::findTable("Chitante")->fields;
        bench::DbfFileWriter out(f.data() / "Chitante.dbf", fields);
        bench::RecordWriter w(fields);
        // A separate seed picks each line's household, apart from the sequence that made the
        // lines.
        Rng rng(7);
        std::int64_t id = 1;
        for (const auto& l : lines) {
            const auto& h = households[static_cast<size_t>(rng.range(0, kHouseholds - 1))];
            const std::string date = isoDay(l.dayOfYear);
            w.clear();
            w.scaled(0, id);
            w.scaled(1, h.idgos);
            w.scaled(4, id);
            // Month and day are parsed back from the ISO date built above.
            w.date(5, 2010, std::atoi(date.substr(5, 2).c_str()),
                   std::atoi(date.substr(8, 2).c_str()));
            w.text(6, h.satul);
            w.text(7, h.rol);
            w.text(8, "Impozit pe cladiri");
            w.text(11, h.numep);
            w.text(16, l.cashier);
            // The total goes into two fields, as the SQLite row carries it in both TOTAL and
            // CURENT.
            w.scaled(21, l.total);
            w.scaled(24, l.total);
            w.text(25, l.tip);
            out.add(w.bytes());
            // The same values go to SQLite, with the cashier in INCANUME and the date as ISO text.
            bench::bindValues(
                ins, {db::Value{id}, db::Value{h.idgos}, db::Value{date}, db::Value{h.satul},
                      db::Value{h.rol}, db::Value{std::string("Impozit pe cladiri")},
                      db::Value{h.numep}, db::Value{std::string(l.cashier)}, db::Value{l.total},
                      db::Value{l.total}, db::Value{l.tip}});
            bench::stepDone(ref, ins);
            ++id;
        }
        // Closes the table after its last record; the file is complete only after this.
        out.finish();
    }
    sqlite3_finalize(ins);
    // The Chitante statement has been finalized, so the same handle now takes the RegCasa insert.
    sqlite3_prepare_v2(ref, "INSERT INTO RegCasa VALUES(?,?,?,?,?,?)", -1, &ins, nullptr);
    {
        const auto& fields = db::findTable("RegCasa")->fields;
        bench::DbfFileWriter out(f.data() / "RegCasa.dbf", fields);
        bench::RecordWriter w(fields);
        Rng rng(11);
        for (int i = 0; i < kManualRows; ++i) {
            // Manual rows spread over the year too: row 1000 of 2000 falls on day 182.
            const int dayOfYear = i * 365 / kManualRows;
            const std::string date = isoDay(dayOfYear);
            // Paid rows carry the amount in PLATIT and 0 in INCASAT, the others the reverse; doc
            // reads "PLATA 5" or "INCASARE 5" for row 5.
            const bool paid = rng.chance(60);
            const std::int64_t amount = rng.range(10, 5000);
            const std::string doc = (paid ? "PLATA " : "INCASARE ") + std::to_string(i);
            const char* who = kCashiers[rng.range(0, 3)];
            w.clear();
            w.scaled(0, i + 1);
            w.date(1, 2010, std::atoi(date.substr(5, 2).c_str()),
                   std::atoi(date.substr(8, 2).c_str()));
            w.text(2, doc);
            w.text(3, who);
            w.scaled(4, paid ? amount : 0);
            w.scaled(5, paid ? 0 : amount);
            out.add(w.bytes());
            bench::bindValues(ins, {db::Value{std::int64_t{i + 1}}, db::Value{date}, db::Value{doc},
                                    db::Value{std::string(who)}, db::Value{paid ? amount : 0},
                                    db::Value{paid ? 0 : amount}});
            bench::stepDone(ref, ins);
        }
        out.finish();
    }
    sqlite3_finalize(ins);
    bench::sqliteExec(ref, "COMMIT");
    sqlite3_close(ref);
    // The spreadsheet templates go into the data folder, which BM_Payments passes to
    // writePaymentsList.
    cash::writeMissingTemplates(f.data());
    // Written last, so a build interrupted before this point is redone on the next run.
    std::ofstream(f.dir / "complete") << "ok\n";
    return f;
}

// Every register opened here uses this user with the Admin role.
app::CurrentUser admin() {
    return {"ADMIN", "", app::Role::Admin, ""};
}

// The database and counters are opened once, outside the loop; each iteration times only the
// construction of a register for 15 June 2010 with an empty operator choice.
void BM_Open(benchmark::State& state, int lines) {
    const auto f = prepare(lines);
    db::Database database(f.data(), f.work());
    db::CounterFile counters(f.data());
    std::vector<double> times;
    // Processor time spans the whole loop, including the register's destruction at the end of each
    // iteration that the wall times leave out; note divides it by the iteration count.
    const double cpu0 = cpuMs();
    std::size_t rows = 0;
    for (auto _ : state) {
        cash::RegisterChoice choice{std::chrono::year{2010} / std::chrono::June / 15, ""};
        const auto t0 = Clock::now();
        cash::CashRegister reg(database, counters, admin(), choice);
        const auto t1 = Clock::now();
        // Read after t1, so counting rows is not timed; the last count becomes the rows counter.
        rows = reg.rows().size();
        times.push_back(ms(t0, t1));
    }
    state.counters["rows"] = static_cast<double>(rows);
    note("open/" + std::to_string(lines), times, cpuMs() - cpu0);
}

// The same grouping and the same rows read from SQLite's own tables into memory.
void BM_OpenSqlite(benchmark::State& state, int lines) {
    const auto f = prepare(lines);
    sqlite3* ref = nullptr;
    sqlite3_open_v2(f.sqlite().c_str(), &ref, SQLITE_OPEN_READONLY, nullptr);
    // A Row holds either a daily summary (a = total of the "C" and "O" lines, b = their number, c
    // = 0) or a manual row (a = PLATIT, b = INCASAT, c = IDRC).
    struct Row {
        std::string date, who, doc;
        std::int64_t a = 0, b = 0, c = 0;
    };
    std::vector<double> times;
    const double cpu0 = cpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::vector<Row> rows;
        sqlite3_stmt* st = nullptr;
        // Preparing is inside the timed span. Groups by date and cashier; TIP IN ('C','O') yields
        // 1 or 0, so its SUM counts those lines while the CASE sums only their totals.
        sqlite3_prepare_v2(ref,
                           "SELECT DATAI, INCANUME, SUM(CASE WHEN TIP IN ('C','O') THEN TOTAL "
                           "ELSE 0 END), SUM(TIP IN ('C','O')) FROM Chitante GROUP BY DATAI, "
                           "INCANUME",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "",
                            sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3), 0});
        sqlite3_finalize(st);
        sqlite3_prepare_v2(ref,
                           "SELECT rowid, IDRC, DATAI, DOCJUS, PLATIT, INCASAT, INCANUME FROM "
                           "RegCasa",
                           -1, &st, nullptr);
        // Every RegCasa row is read; column 6 gives INCANUME, column 3 DOCJUS and column 1 IDRC.
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 6)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                            sqlite3_column_int64(st, 4), sqlite3_column_int64(st, 5),
                            sqlite3_column_int64(st, 1)});
        sqlite3_finalize(st);
        // Keeps the compiler from discarding the rows as unused.
        benchmark::DoNotOptimize(rows.data());
        times.push_back(ms(t0, Clock::now()));
    }
    sqlite3_close(ref);
    note("open-sqlite/" + std::to_string(lines), times, cpuMs() - cpu0);
}

// The register is opened once before the loop; each iteration times a single change of day or of
// operator.
void BM_Day(benchmark::State& state) {
    const auto f = prepare(largeLines());
    db::Database database(f.data(), f.work());
    db::CounterFile counters(f.data());
    cash::RegisterChoice choice{std::chrono::year{2010} / std::chrono::June / 15, ""};
    cash::CashRegister reg(database, counters, admin(), choice);
    Rng rng(3);
    std::vector<double> times;
    const double cpu0 = cpuMs();
    int i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // i is incremented after the test, so iterations 0, 2, 4 and so on set a random day of
        // 2010 and the odd ones change the operator.
        if (i++ % 2 == 0) {
            using namespace std::chrono;
            reg.setDay(
                year_month_day{sys_days{year{2010} / January / 1} + days{rng.range(0, 364)}});
        } else {
            reg.setOperator(i % 4 == 1 ? std::string_view(cash::kAnyOperator)
                                       : std::string_view(kCashiers[rng.range(0, 3)]));
        }
        times.push_back(ms(t0, Clock::now()));
        // Reading the view after the timing keeps the change from being discarded without
        // measuring the read.
        benchmark::DoNotOptimize(reg.view().rows.size());
    }
    note("day", times, cpuMs() - cpu0);
}

// Row i (from 0) gets number i + 1, a date i × 365 / count days after 1 January 2010, and an
// amount 10 + i % 990, from 10 to 999.
cash::PaymentsList paymentRows(int count) {
    cash::PaymentsList list;
    using namespace std::chrono;
    list.from = year{2010} / January / 1;
    list.to = year{2010} / December / 31;
    for (int i = 0; i < count; ++i)
        list.rows.push_back({i + 1, year_month_day{sys_days{list.from} + days{i * 365 / count}},
                             "ORDIN DE PLATA NR " + std::to_string(i + 1) + " FURNIZOR SERVICII",
                             10 + i % 990});
    return list;
}

// One folder per process under the bench root, e.g. payments1000.xlsx; every iteration overwrites
// the same file.
fs::path outputFile(const char* what, int rows) {
    const auto dir = bench::benchRoot() / ("cashreg-out-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / (std::string(what) + std::to_string(rows) + ".xlsx");
}

void BM_Payments(benchmark::State& state, int rows) {
    // Only the data folder with its templates is needed here; the smaller line count keeps a cache
    // build short.
    const auto f = prepare(smallLines());
    const auto list = paymentRows(rows);
    const auto target = outputFile("payments", rows);
    std::vector<double> times;
    const double cpu0 = cpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        cash::writePaymentsList(list, f.data(), target);
        times.push_back(ms(t0, Clock::now()));
    }
    note("payments/" + std::to_string(rows), times, cpuMs() - cpu0);
}

// The same cells written by libxlsxwriter directly: heading, column heads, the numbered
// rows with a date format, the total.
void BM_Xlsxwriter(benchmark::State& state, int rows) {
    // The same list as BM_Payments, so both write the same rows.
    const auto list = paymentRows(rows);
    const auto target = outputFile("xlsxwriter", rows);
    std::vector<double> times;
    const double cpu0 = cpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // A new workbook per iteration; it is closed inside the timed span, so writing the file
        // counts.
        lxw_workbook* wb = workbook_new(target.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Lista_Plati");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format* cell = workbook_add_format(wb);
        format_set_border(cell, LXW_BORDER_THIN);
        lxw_format* date = workbook_add_format(wb);
        format_set_border(date, LXW_BORDER_THIN);
        format_set_num_format(date, "dd.mm.yyyy");
        // Rows and columns are zero-based here: row 1, column 3 is cell D2.
        worksheet_write_string(ws, 1, 3, "LISTA PLATILOR", bold);
        worksheet_write_string(ws, 2, 3, "efectuate in perioada", nullptr);
        worksheet_write_string(ws, 3, 3, list.period().c_str(), bold);
        const char* heads[] = {"Nr", "Data", "Document justificativ", "Suma"};
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(ws, 5, static_cast<lxw_col_t>(c + 1), heads[c], bold);
        worksheet_write_string(ws, 6, 1, "crt.", bold);
        worksheet_write_string(ws, 6, 2, "platii", bold);
        // Data rows start at index 7, spreadsheet row 8, below the two heading rows.
        lxw_row_t r = 7;
        for (size_t i = 0; i < list.rows.size(); ++i, ++r) {
            const auto& p = list.rows[i];
            worksheet_write_number(ws, r, 1, static_cast<double>(i + 1), cell);
            // The date is written as a day serial number and shown through the dd.mm.yyyy format.
            worksheet_write_number(ws, r, 2, static_cast<double>(cash::serialDay(p.DATAI)), date);
            worksheet_write_string(ws, r, 3, p.DOCJUS.c_str(), cell);
            worksheet_write_number(ws, r, 4, static_cast<double>(p.PLATIT), cell);
        }
        worksheet_write_string(ws, r, 3, "TOTAL", bold);
        // After 1000 rows r is 1007, so the total sits in spreadsheet row 1008 and reads
        // =SUM(E7:E1007), a range covering every amount in column E.
        const std::string sum = "=SUM(E7:E" + std::to_string(r) + ")";
        worksheet_write_formula(ws, r, 4, sum.c_str(), bold);
        // Closing writes the .xlsx file, so the file's writing is part of the measured time.
        workbook_close(wb);
        times.push_back(ms(t0, Clock::now()));
    }
    note("xlsxwriter/" + std::to_string(rows), times, cpuMs() - cpu0);
}

// Registered at run time because the names and arguments depend on RAROVE_BENCH_LINES; each
// opening and spreadsheet case runs for at least 2 s.
void registerAll() {
    for (int lines : {smallLines(), largeLines()}) {
        benchmark::RegisterBenchmark(("open/" + std::to_string(lines)).c_str(), BM_Open, lines)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark(("open-sqlite/" + std::to_string(lines)).c_str(),
                                     BM_OpenSqlite, lines)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
    // The day case keeps the library's default run length and reports microseconds.
    benchmark::RegisterBenchmark("day", BM_Day)->Unit(benchmark::kMicrosecond);
    for (int rows : {1000, 10000}) {
        benchmark::RegisterBenchmark(("payments/" + std::to_string(rows)).c_str(), BM_Payments,
                                     rows)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark(("xlsxwriter/" + std::to_string(rows)).c_str(), BM_Xlsxwriter,
                                     rows)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Looks up each case's figures; a case a filter skipped yields null and its line is left out.
    const auto get = bench::figuresOf;
    std::printf("\nThe cash register: mean / worst wall time, processor time, ms\n");
    for (int lines : {smallLines(), largeLines()}) {
        const auto* ours = get("open/" + std::to_string(lines));
        const auto* ref = get("open-sqlite/" + std::to_string(lines));
        // The ratios divide the register's mean by the reference mean and its processor time by
        // the reference's: 12 ms against 4 ms prints 3.00.
        if (ours && ref)
            std::printf(
                "  open, %6d lines   %7.2f / %7.2f, cpu %6.2f   SQLite %7.2f, cpu %6.2f   "
                "ratio %.2f, cpu %.2f\n",
                lines, ours->mean, ours->worst, ours->cpu, ref->mean, ref->cpu,
                ours->mean / ref->mean, ours->cpu / ref->cpu);
    }
    if (const auto* day = get("day"))
        std::printf("  change of day or operator   %7.3f / %7.3f, cpu %.3f\n", day->mean,
                    day->worst, day->cpu);
    for (int rows : {1000, 10000}) {
        const auto* ours = get("payments/" + std::to_string(rows));
        const auto* ref = get("xlsxwriter/" + std::to_string(rows));
        if (ours && ref)
            std::printf(
                "  Lista plati, %5d rows   %7.2f / %7.2f, cpu %6.2f   libxlsxwriter %7.2f, cpu "
                "%6.2f   ratio %.2f, cpu %.2f\n",
                rows, ours->mean, ours->worst, ours->cpu, ref->mean, ref->cpu,
                ours->mean / ref->mean, ours->cpu / ref->cpu);
    }
    // Ten times the rows costing ten times the time prints 10.00, so this line shows how the
    // list's cost grows with its rows.
    const auto* p1 = get("payments/1000");
    const auto* p10 = get("payments/10000");
    if (p1 && p10)
        std::printf("  10 000 rows / 1 000 rows   %.2f, cpu %.2f\n", p10->mean / p1->mean,
                    p10->cpu / p1->cpu);
    return 0;
}
