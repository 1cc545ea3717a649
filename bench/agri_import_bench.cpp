// The import from the agricultural register against a reference measured in the same run.
//
// The bench writes an agricultural register of RAROVE_BENCH_HOUSEHOLDS households (default
// 5 000: a head and two members, six land lines, three animal lines, slow vehicles and four
// building lines each) as dBase tables, packs them with writeBackup, and imports the
// archive into an initialised folder twice: the first import creates every household, the
// second updates them all. The reference inflates the same archive and writes the same
// number of rows (households and page rows, as many per table as the first import wrote)
// into SQLite's own tables of the same widths, in one transaction. Each case runs three
// times on fresh folders; the best time counts. Prints the times and the ratios.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/backup.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/agricultural_import.h"

namespace {

namespace fs = std::filesystem;
using namespace rarove;
using Clock = std::chrono::steady_clock;

// Seconds from t to now on the steady clock, so wall-clock adjustments during a run cannot distort
// the timings.
double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A positive RAROVE_BENCH_HOUSEHOLDS sets the count; unset, zero, negative or non-numeric text
// (atoi gives 0) falls back to 5000, so "200" gives 200 and "abc" gives 5000.
int households() {
    const char* v = std::getenv("RAROVE_BENCH_HOUSEHOLDS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 5000;
}

// The register's tables written by the engine into `folder`, then packed into `archive`.
void writeRegister(const fs::path& folder, const fs::path& archive, int count) {
    fs::create_directories(folder);
    {
        // The Database lives only inside this block, so it is destroyed before writeBackup packs
        // the folder.
        db::Database db(folder, folder / "work");
        // Identificare holds one row per household keyed by CODID; the CAP tables below hold
        // several rows per household under the same CODID.
        db.execute(
            "CREATE TABLE Identificare (CODID DECIMAL(10,0), LOCALIT CHAR(40), STRADA CHAR(40), "
            "NR CHAR(10), ROL DECIMAL(10,0), TIPRA DECIMAL(2,0), ANUL DECIMAL(4,0))");
        db.execute(
            "CREATE TABLE CAP1 (CODID DECIMAL(10,0), COD DECIMAL(3,0), NUMEP CHAR(60), "
            "CNP CHAR(13), MENTIUNI CHAR(100), ANUL DECIMAL(4,0))");
        db.execute(
            "CREATE TABLE CAP2 (CODID DECIMAL(10,0), RAND DECIMAL(3,0), BHA DECIMAL(10,2), "
            "BARI DECIMAL(8,2), IHA DECIMAL(10,2), IARI DECIMAL(8,2), ANUL DECIMAL(4,0))");
        db.execute(
            "CREATE TABLE CAP7 (CODID DECIMAL(10,0), RAND DECIMAL(3,0), NR DECIMAL(6,0), "
            "ANUL DECIMAL(4,0))");
        db.execute("CREATE TABLE CAP9 (CODID DECIMAL(10,0), RAND DECIMAL(3,0), NR DECIMAL(6,0))");
        db.execute(
            "CREATE TABLE CAP10 (CODID DECIMAL(10,0), RAND DECIMAL(3,0), DETALII DECIMAL(10,2))");
        // Each household's village is villages[id % 5]: id 1 gets "VALE", and id 5 gets "DEAL",
        // the one village given a zone in initialisedHome.
        const char* villages[] = {"DEAL", "VALE", "LUNCA", "PADURE", "RAUL MARE"};
        db.transaction([&] {
            for (std::int64_t id = 1; id <= count; ++id) {
                const std::string village = villages[id % 5];
                // The street is "Principala" unless id is a multiple of 3 (id 3 gets an empty
                // street); NR is id % 200 as text, ROL equals id, and TIPRA is 3 for every 17th
                // household and 1 otherwise.
                db.execute("INSERT INTO Identificare VALUES (?, ?, ?, ?, ?, ?, 2010)",
                           {id, village, id % 3 ? std::string("Principala") : std::string(),
                            std::to_string(id % 200), id, std::int64_t{id % 17 == 0 ? 3 : 1}});
                // Three member rows with COD 1 to 3; only COD 1 carries a MENTIUNI text, the
                // others an empty one.
                for (std::int64_t cod = 1; cod <= 3; ++cod)
                    db.execute("INSERT INTO CAP1 VALUES (?, ?, ?, ?, ?, 2010)",
                               {id, cod, "MEMBRU " + std::to_string(id) + " " + std::to_string(cod),
                                std::string("1700101123456"),
                                cod == 1 ? std::string("fara mentiuni") : std::string()});
                for (std::int64_t line : {1, 2, 4, 5, 9, 10})
                    db.execute("INSERT INTO CAP2 VALUES (?, ?, ?, ?, ?, ?, 2010)",
                               {id, line, std::int64_t{line % 3}, std::int64_t{25 + line},
                                std::int64_t{0}, std::int64_t{line == 10 ? 12 : line}});
                // NR = 1 + id % 4, so it cycles through 1 to 4.
                for (std::int64_t line : {1, 11, 14})
                    db.execute("INSERT INTO CAP7 VALUES (?, ?, ?, 2010)",
                               {id, line, std::int64_t{1 + id % 4}});
                db.execute("INSERT INTO CAP9 VALUES (?, 36, ?)", {id, std::int64_t{id % 2}});
                for (std::int64_t line : {1, 2, 3, 13})
                    db.execute("INSERT INTO CAP10 VALUES (?, ?, ?)",
                               {id, line,
                                std::string(line == 3   ? "1980"
                                            : line == 2 ? "3"
                                                        : "85.50")});
            }
        });
    }
    // Packs the folder into the archive that every import and every reference run below reads.
    db::writeBackup(folder, archive);
}

// Members are destroyed in reverse order, so counters goes before db and both before settings and
// state.
struct Home {
    app::AppState state;
    app::Settings settings;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::CounterFile> counters;
};

// Runs start-up on a fresh program folder with an in-memory registry, then adds one zone row, so
// each import starts from an initialised folder.
std::unique_ptr<Home> initialisedHome(const fs::path& folder) {
    auto h = std::make_unique<Home>();
    fs::create_directories(folder);
    h->state = app::AppState::forProgramFolder(folder);
    app::MemoryRegistry registry;
    auto result = app::runStartup(h->state, h->settings, registry);
    // Start-up signals failure with a null database and an error text; the bench stops by
    // throwing.
    if (!result.database) throw std::runtime_error("start-up failed: " + result.error);
    h->db = std::move(result.database);
    // The counter file sits in the data folder that start-up set in the state.
    h->counters = std::make_unique<db::CounterFile>(h->state.dataFolder);
    h->db->execute("INSERT INTO DefZone (ID, LOCALIT, ZONA, RANG) VALUES (1, 'DEAL', 'B', 'II')");
    return h;
}

// Each call builds a new AgriculturalImport over the same home; prepare reads the archive before
// run performs the import and returns the counts main checks.
reg::AgriImportResult importInto(Home& h, const fs::path& archive) {
    reg::AgriculturalImport imp(h.state, *h.db, *h.counters, h.settings);
    imp.prepare(archive);
    return imp.run();
}

// SQLITE_DONE and SQLITE_ROW pass as well as SQLITE_OK, so the same check wraps open, exec and
// step; any other code throws with SQLite's message.
void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Inflates the archive and writes rows[table] rows of `columns[table]` columns into SQLite.
double reference(const fs::path& folder, const fs::path& archive,
                 const std::map<std::string, std::pair<int, std::int64_t>>& tables) {
    fs::create_directories(folder / "ra");
    // The clock starts before extraction, so inflating the archive counts toward the reference
    // time just as it does for the import.
    const auto start = Clock::now();
    db::extractBackup(archive, folder / "ra");
    sqlite3* db = nullptr;
    check(sqlite3_open((folder / "ref.sqlite").c_str(), &db), db, "open");
    for (const auto& [name, shape] : tables) {
        // Each table gets IDGOS plus shape.first - 1 numeric columns: PAG6 with 5 columns becomes
        // IDGOS, F1, F2, F3, F4.
        std::string cols = "IDGOS INTEGER";
        for (int c = 1; c < shape.first; ++c)
            cols += ", F" + std::to_string(c) + " NUMERIC";
        check(sqlite3_exec(db, ("CREATE TABLE " + name + " (" + cols + ")").c_str(), nullptr,
                           nullptr, nullptr),
              db, "create");
    }
    // One transaction around the inserts of all tables, committed once at the end.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const auto& [name, shape] : tables) {
        // One placeholder per column: "?, ?, ?, ?, ?" for 5 columns.
        std::string marks = "?";
        for (int c = 1; c < shape.first; ++c)
            marks += ", ?";
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, ("INSERT INTO " + name + " VALUES (" + marks + ")").c_str(),
                                 -1, &st, nullptr),
              db, "prepare");
        // Rows are numbered 1 to shape.second in IDGOS; every other column gets the text "12.5", a
        // literal, so SQLITE_STATIC is enough. A table with 0 rows is created but stays empty.
        for (std::int64_t r = 1; r <= shape.second; ++r) {
            sqlite3_bind_int64(st, 1, r);
            for (int c = 2; c <= shape.first; ++c)
                sqlite3_bind_text(st, c, "12.5", -1, SQLITE_STATIC);
            check(sqlite3_step(st), db, "insert");
            // Reset lets the prepared statement be stepped again for the next row.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    // The measured time covers extraction, schema, inserts, commit and close.
    return since(start);
}

}  // namespace

int main() {
    const int count = households();
    // The process id in the folder name keeps concurrent runs apart.
    const fs::path root =
        fs::temp_directory_path() / ("rarove-agri-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    const fs::path archive = root / "registru.ra";
    std::printf("Writing an agricultural register of %d households...\n", count);
    writeRegister(root / "tables", archive, count);
    std::printf("Archive: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(archive)));

    // Starting at 1e9 seconds lets the first measured time replace each minimum.
    double first = 1e9, second = 1e9, ref = 1e9;
    reg::AgriImportResult result;
    // Three runs, each on a fresh home; result keeps the last run's first import, whose counts
    // size the reference tables below.
    for (int run = 0; run < 3; ++run) {
        auto home = initialisedHome(root / ("home" + std::to_string(run)));
        auto t = Clock::now();
        result = importInto(*home, archive);
        first = std::min(first, since(t));
        t = Clock::now();
        // The second import runs on the same home, after the first has created every household.
        const auto again = importInto(*home, archive);
        second = std::min(second, since(t));
        // Both imports must reach every household, or the bench throws out of main instead of
        // printing times.
        if (result.created != count || again.updated != count)
            throw std::runtime_error("the imports did not create and update every household");
        // Destroys the Home, and with it the database and counter file, before its folder is
        // removed.
        home.reset();
        fs::remove_all(root / ("home" + std::to_string(run)));
    }
    // The same rows in SQLite: table -> (columns, rows).
    std::map<std::string, std::pair<int, std::int64_t>> tables = {
        {"Gospodar", {14, result.created}},    {"PAG1", {56, result.pageRows[1]}},
        {"PAG2", {53, result.pageRows[2]}},    {"PAG4", {46, result.pageRows[4]}},
        {"PAG6", {5, result.pageRows[6]}},     {"PAG5", {125, result.initialised / 3}},
        {"PAG7", {7, result.initialised / 3}}, {"PAG8", {20, result.initialised / 3}},
    };
    // The reference also runs three times on fresh folders and keeps its best time; the tables map
    // fixes each table's column count and takes its rows from the last first import.
    for (int run = 0; run < 3; ++run) {
        const fs::path folder = root / ("ref" + std::to_string(run));
        ref = std::min(ref, reference(folder, archive, tables));
        fs::remove_all(folder);
    }
    fs::remove_all(root);

    // Sums the rows of all tables in the map, the figure printed as rows per import.
    std::int64_t rows = 0;
    for (const auto& [name, shape] : tables)
        rows += shape.second;
    std::printf("\n%-36s %10s %10s\n", "case", "seconds", "x ref");
    std::printf("%-36s %10.3f %10s\n", "reference (inflate + SQLite rows)", ref, "1.0");
    // The ratios divide the best import time by the best reference time: 3.0 s against 1.5 s
    // prints 2.00.
    std::printf("%-36s %10.3f %10.2f\n", "import, households created", first, first / ref);
    std::printf("%-36s %10.3f %10.2f\n", "import again, households updated", second, second / ref);
    std::printf("\n%d households, %jd rows written per import\n", count,
                static_cast<std::intmax_t>(rows));
    return 0;
}
