// The collection centralizers and the bordereaux on a 5 000-household commune: a year of
// receipts written directly (60 000 Chitante.dbf lines in about 15 000 documents, from four
// cashiers, of kinds "C", "O", "V" and "N", over the four taxes and four fees, natural and
// legal persons) and 30 000 debit rows in 300 bordereaux.
//
// Cases, for each report over the whole year:
//   data/<n>        the sheet built in memory (reading, grouping, cells)
//   whole/<n>       the same and the .xlsx saved
//   sqlite/<n>      reference (a): the same lines in a plain SQLite table, the same
//                   aggregates and orders read into memory
//   xlsxwriter/<n>  reference (b): libxlsxwriter alone writing the same cells
// and bordereau/detail, bordereau/centralizer (the whole sheet, saved).
//
// A table at the end gives the means and the ratios. RAROVE_BENCH_DIR sets where the data
// is generated (once).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "app/accounts.h"
#include "app/settings.h"
#include "bench_timing.h"
#include "cash/bordereaux.h"
#include "cash/cash_register.h"
#include "cash/centralizers.h"
#include "collect/household_account.h"
#include "commune_data.h"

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

// Generates a year of receipts, debit rows and a classification table as dBase files once, along
// with a SQLite copy of the receipts, then times six centralizer reports four ways and the two
// bordereau sheets. folder() builds the data lazily on first use, so whichever case runs first
// pays for generation, always outside its timed loop. Each case opens its own Run over the shared
// folder, records per-iteration wall times and processor time through note(), and main reads those
// figures back by case name to print means and ratios after every benchmark has run.
constexpr int kHouseholds = 5000;
constexpr int kDocuments = 15000;
constexpr int kLines = 60000;
constexpr int kBordereaux = 300;
constexpr int kBordereauRows = 30000;
// One cashier is drawn uniformly per document and written as the receipt's INCANUME, which reports
// 3 and 4 group by in the SQLite reference.
const char* const kCashiers[] = {"CASIER1", "CASIER2", "CASIER3", "CASIER4"};
// One classification entry: a display name plus separate codes for natural (F) and legal (J)
// persons, chosen per receipt line from the household type.
struct Group {
    const char* name;
    const char* codeF;
    const char* codeJ;
};
// Position matters: indexes 0..3 are treated as taxes (increase and bonus on receipts, "I" in
// CODCL) and indexes 4..7 as fees, the only groups drawn for debit rows.
const Group kGroups[] = {
    {"Impozit pe cladiri", "21.A.07.01.00", "21.A.07.01.01"},
    {"Impozit pe teren intravilan", "21.A.07.02.01", "21.A.07.02.02"},
    {"Impozit pe teren extravilan", "21.A.07.02.03", "21.A.07.02.04"},
    {"Impozit pe mijloace de transport", "21.A.16.02.02", "21.A.16.02.03"},
    {"Paza", "21.A.36.02.50", "21.A.36.02.51"},
    {"Iluminat", "21.A.36.02.05", "21.A.36.02.06"},
    {"Apa potabila", "21.A.33.02.08", "21.A.33.02.09"},
    {"Amenzi", "21.A.35.02.01", "21.A.35.02.02"},
};
// The same year is the generation span, since dayOfYear counts days from kFrom, and the from/to of
// every report request; the SQLite WHERE clause repeats these bounds as ISO text.
constexpr cash::Date kFrom{std::chrono::year{2010}, std::chrono::January, std::chrono::day{1}};
constexpr cash::Date kTo{std::chrono::year{2010}, std::chrono::December, std::chrono::day{31}};

// The marker check in folder() reuses any complete folder under this name, so data written by
// different generation code under the same name would be kept as is.
struct Folder {
    fs::path dir;
    fs::path data() const { return dir / "data"; }
    fs::path work() const { return dir / "work"; }
    fs::path sqlite() const { return dir / "reference.sqlite"; }
    // The output folder is named by process id, so two benchmark processes running at once never
    // overwrite each other's .xlsx files.
    fs::path out() const { return dir / ("out-" + std::to_string(::getpid())); }
};

// chrono month and day convert explicitly only to unsigned, hence the double casts before handing
// plain ints to the record writer.
void setDate(bench::RecordWriter& w, int field, const cash::Date& d) {
    w.date(field, static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
           static_cast<int>(static_cast<unsigned>(d.day())));
}
// Adds n days to kFrom through sys_days, so chrono handles month lengths: n = 0 gives the first
// day of the year and n = 364 the last day of a non-leap year.
cash::Date dayOfYear(int n) {
    using namespace std::chrono;
    return year_month_day{sys_days{kFrom} + days{n}};
}

// A function-local static, so generation runs at most once per process. If the "complete" marker
// exists the folder is returned untouched; otherwise any partial folder is deleted and everything
// is regenerated, and the marker is written last so an interrupted run starts over.
const Folder& folder() {
    static const Folder made = [] {
        Folder f;
        f.dir = bench::benchRoot() / "centralizers-v1";
        if (fs::exists(f.dir / "complete")) return f;
        fs::remove_all(f.dir);
        fs::create_directories(f.data());
        fs::create_directories(f.work());
        bench::CommuneSize size;
        size.households = kHouseholds;
        const auto households = bench::makeHouseholds(size);
        {
            const auto& fields = db::findTable("Gospodar")->fields;
            bench::DbfFileWriter out(f.data() / "Gospodar.dbf", fields);
            bench::RecordWriter w(fields);
            for (const auto& h : households) {
                bench::fillHousehold(w, h);
                out.add(w.bytes());
            }
            out.finish();
        }
        {
            // Written with no records, only the header and end marker, because these reports read
            // receipts and debits, not debts.
            bench::DbfFileWriter out(f.data() / "Datorii.dbf", db::findTable("Datorii")->fields);
            out.finish();
        }
        {
            const auto& fields = db::findTable("CODCL")->fields;
            bench::DbfFileWriter out(f.data() / "CODCL.dbf", fields);
            bench::RecordWriter w(fields);
            // CODCL ids run 1..8 in kGroups order; ids 1..4 get kind "I" and the rest "T",
            // matching the tax/fee split used for receipts.
            int id = 1;
            for (const auto& g : kGroups) {
                w.clear();
                w.scaled(0, id);
                w.text(1, g.name);
                w.text(2, g.codeF);
                w.text(3, g.codeJ);
                w.text(4, id <= 4 ? "I" : "T");
                out.add(w.bytes());
                ++id;
            }
            out.finish();
        }

        // The SQLite reference is filled in the same loop as Chitante.dbf, so both hold identical
        // lines; journaling and syncing are off and everything is one transaction to keep
        // generation quick.
        sqlite3* ref = nullptr;
        sqlite3_open(f.sqlite().c_str(), &ref);
        bench::sqliteExec(ref, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
        bench::sqliteExec(ref,
                          "CREATE TABLE Chitante(IDCHIT INTEGER, SERIA TEXT, NR INTEGER, DATAI "
                          "TEXT, ROL TEXT, NUMEP TEXT, GRUPA TEXT, CODCLAS TEXT, TIPF TEXT, "
                          "INCANUME TEXT, RESTANTA INTEGER, MAJOREST INTEGER, DEPOZIT INTEGER, "
                          "CURENT INTEGER, MAJOR INTEGER, REDUCERE INTEGER, TOTAL INTEGER, TIP "
                          "TEXT)");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(ref, "INSERT INTO Chitante VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &ins, nullptr);
        {
            const auto& fields = db::findTable("Chitante")->fields;
            bench::DbfFileWriter out(f.data() / "Chitante.dbf", fields);
            bench::RecordWriter w(fields);
            // A fixed seed makes every generation produce the same receipts.
            Rng rng(20100101);
            int line = 0;
            for (int doc = 1; doc <= kDocuments; ++doc) {
                const auto& h = households[static_cast<size_t>(rng.range(0, kHouseholds - 1))];
                // Documents are spread evenly over the year: document d falls on day
                // (d-1)*365/15000, so document 1 gets day 0 and document 15000 gets 5474635/15000
                // = 364.
                const auto date =
                    dayOfYear(static_cast<int>(std::int64_t{doc - 1} * 365 / kDocuments));
                // k in 0..99 gives 80% kind C, 10% O, 5% N and 5% V; only C documents get the
                // series "DM".
                const auto k = rng.range(0, 99);
                const std::string tip = k < 80 ? "C" : k < 90 ? "O" : k < 95 ? "N" : "V";
                const std::string seria = tip == "C" ? "DM" : " - ";
                const char* cashier = kCashiers[rng.range(0, 3)];
                // Households of type "PJ" are legal persons and every other type natural; this
                // picks codeJ or codeF and the TIPF letter.
                const bool natural = h.tip != "PJ";
                // Four lines a document on average, the last documents taking the rest.
                const int count =
                    doc == kDocuments ? kLines - line : static_cast<int>(rng.range(2, 6));
                // The line < kLines guard caps the total at exactly kLines, so if earlier
                // documents reach it first the remaining documents get no lines.
                for (int i = 0; i < count && line < kLines; ++i, ++line) {
                    const auto& g = kGroups[static_cast<size_t>(rng.range(0, 7))];
                    // Pointer difference gives the group's index in kGroups.
                    const bool tax = &g - kGroups < 4;
                    const std::int64_t arrears = rng.range(0, 200), current = rng.range(1, 900);
                    const std::int64_t increase = tax ? rng.range(0, 30) : 0;
                    // Bonus is a tenth of current on about 20% of tax lines. Example: arrears 50,
                    // current 300, increase 10, bonus 30 gives 330, negated to -330 on about 10%
                    // of kind O lines.
                    const std::int64_t bonus = tax && rng.chance(20) ? current / 10 : 0;
                    const std::int64_t total = (arrears + current + increase - bonus) *
                                               (tip == "O" && rng.chance(10) ? -1 : 1);
                    w.clear();
                    // The document number serves both as the receipt id (field 0) and the receipt
                    // number (field 4); fields not set here stay blank from clear().
                    w.scaled(0, doc);
                    w.scaled(1, h.idgos);
                    w.text(3, seria);
                    w.scaled(4, doc);
                    setDate(w, 5, date);
                    w.text(6, h.satul);
                    w.text(7, h.rol);
                    w.text(8, g.name);
                    w.text(10, natural ? g.codeF : g.codeJ);
                    w.text(11, h.numep);
                    w.text(14, natural ? "F" : "J");
                    w.text(16, cashier);
                    w.scaled(18, arrears);
                    w.scaled(21, current);
                    w.scaled(22, increase);
                    w.scaled(23, bonus);
                    w.scaled(24, total);
                    w.text(25, tip);
                    out.add(w.bytes());
                    // The SQLite row mirrors the dBase line: the date becomes ISO text so string
                    // comparison in the WHERE follows date order, the cashier goes into INCANUME,
                    // the increase into MAJOR, and the two zero columns stand for the dBase fields
                    // left blank.
                    bench::bindValues(
                        ins,
                        {db::Value{std::int64_t{doc}}, db::Value{seria},
                         db::Value{std::int64_t{doc}}, db::Value{collect::isoDate(date)},
                         db::Value{h.rol}, db::Value{h.numep}, db::Value{std::string(g.name)},
                         db::Value{std::string(natural ? g.codeF : g.codeJ)},
                         db::Value{std::string(natural ? "F" : "J")},
                         db::Value{std::string(cashier)}, db::Value{arrears},
                         db::Value{std::int64_t{0}}, db::Value{std::int64_t{0}}, db::Value{current},
                         db::Value{increase}, db::Value{bonus}, db::Value{total}, db::Value{tip}});
                    bench::stepDone(ref, ins);
                }
            }
            out.finish();
        }
        sqlite3_finalize(ins);
        bench::sqliteExec(ref, "COMMIT");
        sqlite3_close(ref);
        {
            const auto& fields = db::findTable("Debit")->fields;
            bench::DbfFileWriter out(f.data() / "Debit.dbf", fields);
            bench::RecordWriter w(fields);
            Rng rng(5);
            for (int i = 0; i < kBordereauRows; ++i) {
                // b = i*300/30000 = i/100, so each run of 100 consecutive rows forms one bordereau
                // numbered b+1 from 1 to 300, dated day b*365/300; for example, b = 149 falls on
                // day 181.
                const int b = i * kBordereaux / kBordereauRows;
                const auto& h = households[static_cast<size_t>(rng.range(0, kHouseholds - 1))];
                w.clear();
                w.scaled(0, i + 1);
                w.scaled(1, h.idgos);
                // Only fee groups (indexes 4..7) are drawn for debit rows.
                w.text(2, kGroups[static_cast<size_t>(rng.range(4, 7))].name);
                w.scaled(4, b + 1);
                setDate(w, 7, dayOfYear(b * 365 / kBordereaux));
                // The amount is 5..500, negated on every row of every fourth bordereau (b % 4 ==
                // 3).
                w.scaled(26, rng.range(5, 500) * (b % 4 == 3 ? -1 : 1));
                out.add(w.bytes());
            }
            out.finish();
        }
        std::ofstream(f.dir / "complete") << "ok\n";
        return f;
    }();
    return made;
}

// Each case gets its own Database and Settings over the shared folder; both labels are set before
// any sheet is built.
struct Run {
    std::unique_ptr<db::Database> db;
    app::Settings settings;
    Run() : db(std::make_unique<db::Database>(folder().data(), folder().work())) {
        settings.set("PrimariaLab", "COMUNEI BENCH");
        settings.set("ContabilLab", "CONTABIL");
    }
};

// The report number is cast straight to the Centralizer enum, so 1..6 must match its values;
// transfers are included and any operator is accepted.
cash::CentralizerRequest request(int report) {
    cash::CentralizerRequest r;
    r.report = static_cast<cash::Centralizer>(report);
    r.from = kFrom;
    r.to = kTo;
    r.transfers = true;
    r.operatorName = std::string(cash::kAnyOperator);
    return r;
}

const app::CurrentUser kAdmin{"ADMIN", "", app::Role::Admin, ""};

void BM_Data(benchmark::State& state, int report) {
    Run run;
    std::vector<double> times;
    const double cpu0 = cpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Only the in-memory build is timed; the rows counter is taken from the built sheet's
        // lastRow().
        const auto sheet = cash::buildCentralizer(*run.db, run.settings, kAdmin, request(report));
        times.push_back(ms(t0, Clock::now()));
        state.counters["rows"] = sheet.lastRow();
    }
    note("data/" + std::to_string(report), times, cpuMs() - cpu0);
}

void BM_Whole(benchmark::State& state, int report) {
    Run run;
    fs::create_directories(folder().out());
    const auto file = folder().out() / ("r" + std::to_string(report) + ".xlsx");
    std::vector<double> times;
    const double cpu0 = cpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Build plus save, overwriting r<n>.xlsx each iteration; main subtracts the data mean from
        // this one to get the file step.
        cash::buildCentralizer(*run.db, run.settings, kAdmin, request(report)).save(file);
        times.push_back(ms(t0, Clock::now()));
    }
    note("whole/" + std::to_string(report), times, cpuMs() - cpu0);
}

// Reference (a): the report's aggregates and orders over the same lines in SQLite.
void BM_Sqlite(benchmark::State& state, int report) {
    sqlite3* ref = nullptr;
    sqlite3_open_v2(folder().sqlite().c_str(), &ref, SQLITE_OPEN_READONLY, nullptr);
    // Report 6 reads only kind N; reports 2 and 5 read C, O and V; the rest read C and O.
    // Comparing ISO date text against the year bounds works because that format sorts in date
    // order.
    const std::string kinds = report == 6                    ? "('N')"
                              : (report == 2 || report == 5) ? "('C','O','V')"
                                                             : "('C','O')";
    const std::string where =
        " FROM Chitante WHERE DATAI >= '2010-01-01' AND DATAI <= "
        "'2010-12-31' AND TIP IN " +
        kinds;
    std::vector<std::string> queries;
    // Reports 1 and 6 get a group list plus the ordered detail lines; report 2 the same keyed by
    // code only; report 3 a sum per document and cashier; report 4 a sum per group, type, code and
    // cashier; any other report (here 5) gets sums per code.
    switch (report) {
        case 1:
        case 6:
            queries = {"SELECT GRUPA, CODCLAS, TIPF" + where + " GROUP BY GRUPA, CODCLAS, TIPF",
                       "SELECT IDCHIT, ROL, NUMEP, SERIA, NR, DATAI, GRUPA, CODCLAS, TIPF, "
                       "RESTANTA, MAJOREST+MAJOR, DEPOZIT, CURENT, REDUCERE, TOTAL" +
                           where + " ORDER BY SERIA, NR, IDCHIT, GRUPA"};
            break;
        case 2:
            queries = {"SELECT CODCLAS" + where + " GROUP BY CODCLAS",
                       "SELECT IDCHIT, ROL, NUMEP, SERIA, NR, DATAI, CODCLAS, RESTANTA, "
                       "MAJOREST+MAJOR, DEPOZIT, CURENT, REDUCERE, TOTAL" +
                           where + " ORDER BY SERIA, NR, IDCHIT, CODCLAS"};
            break;
        case 3:
            queries = {"SELECT SERIA, NR, DATAI, INCANUME, SUM(TOTAL)" + where +
                       " GROUP BY SERIA, NR, DATAI, INCANUME ORDER BY SERIA, NR"};
            break;
        case 4:
            queries = {"SELECT GRUPA, CODCLAS, TIPF, INCANUME, SUM(TOTAL)" + where +
                       " GROUP BY GRUPA, CODCLAS, TIPF, INCANUME ORDER BY GRUPA, TIPF, CODCLAS, "
                       "INCANUME"};
            break;
        default:
            queries = {
                "SELECT CODCLAS, SUM(CURENT)+SUM(DEPOZIT), SUM(REDUCERE), SUM(RESTANTA), "
                "SUM(MAJOREST)+SUM(MAJOR), SUM(TOTAL)" +
                where + " GROUP BY CODCLAS ORDER BY CODCLAS"};
    }
    std::vector<double> times;
    const double cpu0 = cpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Every column is read as text into a vector of rows, so the reference also pays for
        // materializing its result; a NULL column becomes an empty string.
        std::vector<std::vector<std::string>> rows;
        for (const auto& q : queries) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(ref, q.c_str(), -1, &st, nullptr);
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int c = 0; c < columns; ++c) {
                    const auto* t = sqlite3_column_text(st, c);
                    row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
                }
                rows.push_back(std::move(row));
            }
            sqlite3_finalize(st);
        }
        // Keeps the compiler from discarding rows and the work that filled them.
        benchmark::DoNotOptimize(rows.data());
        times.push_back(ms(t0, Clock::now()));
    }
    sqlite3_close(ref);
    note("sqlite/" + std::to_string(report), times, cpuMs() - cpu0);
}

// Reference (b): libxlsxwriter alone writing the report's cells (texts and numbers, with a
// bordered format), rows in order.
void BM_Xlsxwriter(benchmark::State& state, int report) {
    Run run;
    // The cells are built once, outside the timing, so only libxlsxwriter's writing is measured.
    const auto rows = cash::buildCentralizer(*run.db, run.settings, kAdmin, request(report)).rows();
    fs::create_directories(folder().out());
    const auto file = folder().out() / ("x" + std::to_string(report) + ".xlsx");
    std::size_t cells = 0;
    for (const auto& r : rows)
        cells += r.size();
    state.counters["cells"] = static_cast<double>(cells);
    std::vector<double> times;
    const double cpu0 = cpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        lxw_workbook_options options{};
        // In constant-memory mode libxlsxwriter streams each row as it goes, which needs rows
        // written in ascending order; the nested loops keep that order.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Foaie1");
        lxw_format* f = workbook_add_format(wb);
        format_set_font_name(f, "Arial");
        format_set_border(f, LXW_BORDER_THIN);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                const auto& v = rows[r][c];
                // Strings and doubles are written with the bordered format; any other alternative
                // becomes a formatted blank cell.
                if (const auto* s = std::get_if<std::string>(&v))
                    worksheet_write_string(ws, row, col, s->c_str(), f);
                else if (const auto* d = std::get_if<double>(&v))
                    worksheet_write_number(ws, row, col, *d, f);
                else
                    worksheet_write_blank(ws, row, col, f);
            }
        }
        workbook_close(wb);
        times.push_back(ms(t0, Clock::now()));
    }
    note("xlsxwriter/" + std::to_string(report), times, cpuMs() - cpu0);
}

void BM_Bordereau(benchmark::State& state, bool detail) {
    Run run;
    fs::create_directories(folder().out());
    const auto file = folder().out() / (detail ? "bd.xlsx" : "bc.xlsx");
    // Bordereau 150 is the one generated for b = 149, dated day 149*365/300 = 181, so the key
    // matches generated rows exactly.
    const cash::BordereauKey key{cash::BordereauKind::Debits, 150,
                                 dayOfYear(149 * 365 / kBordereaux)};
    std::vector<double> times;
    const double cpu0 = cpuMs();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The detail case builds one bordereau; the centralizer case covers the whole year. Both
        // save, so the timing includes the file.
        const auto sheet = detail
                               ? cash::buildBordereau(*run.db, run.settings, key)
                               : cash::buildBordereauCentralizer(*run.db, run.settings, kFrom, kTo);
        sheet.save(file);
        times.push_back(ms(t0, Clock::now()));
        state.counters["rows"] = sheet.lastRow();
    }
    note(detail ? "bordereau/detail" : "bordereau/centralizer", times, cpuMs() - cpu0);
}

// Iteration counts are fixed: three for builds and queries, two for the report cases that save a
// file, three for both bordereau cases.
void registerAll() {
    for (int report = 1; report <= 6; ++report) {
        const std::string n = std::to_string(report);
        benchmark::RegisterBenchmark(("data/" + n).c_str(), BM_Data, report)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("whole/" + n).c_str(), BM_Whole, report)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark(("sqlite/" + n).c_str(), BM_Sqlite, report)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("xlsxwriter/" + n).c_str(), BM_Xlsxwriter, report)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    benchmark::RegisterBenchmark("bordereau/detail", BM_Bordereau, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("bordereau/centralizer", BM_Bordereau, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // figuresOf returns null for a case that did not run, for instance one excluded by a filter;
    // any report missing one of its four cases is skipped.
    const auto get = bench::figuresOf;
    std::printf(
        "\nCentralizers over a year (%d lines): mean wall time, processor time, ms\n"
        "report   data (cpu)         SQLite (a)   data/(a)   file step   xlsxwriter (b)   "
        "file/(b)\n",
        kLines);
    for (int report = 1; report <= 6; ++report) {
        const std::string n = std::to_string(report);
        const auto *data = get("data/" + n), *whole = get("whole/" + n), *a = get("sqlite/" + n),
                   *b = get("xlsxwriter/" + n);
        if (!data || !whole || !a || !b) continue;
        // The file step is whole minus data. Example: data 120 ms and whole 200 ms give 80 ms;
        // against an xlsxwriter mean of 40 ms, file/(b) prints 2.00.
        const double file = whole->mean - data->mean;
        std::printf("  %d   %8.1f (%8.1f)   %8.1f   %6.2f     %8.1f   %8.1f         %5.2f\n",
                    report, data->mean, data->cpu, a->mean, data->mean / a->mean, file, b->mean,
                    file / b->mean);
    }
    for (const char* name : {"bordereau/detail", "bordereau/centralizer"})
        if (const auto* f = get(name))
            std::printf("  %-22s %8.1f / %8.1f, cpu %8.1f\n", name, f->mean, f->worst, f->cpu);
    return 0;
}
