// The roll register export and the cumulative matricol register of a whole commune, on
// assessed demo communes with about two receipts per household added by the setup.
//
// The reference, measured in the same run over the same households: the same rows read
// from SQLite's own tables (a copy of the data folder's tables, indexed by IDGOS) and the
// same cells written directly with libxlsxwriter. Targets: under 10 s for 5000
// households, within 5 times the reference, and roughly linear in the households.
//
// Cases: "rol-register/<n>", "rol-reference/<n>", "matricol/<n>", "matricol-reference/<n>".
// A table at the end gives the times, the cost per household and the ratios.
// RAROVE_BENCH_SMALL / RAROVE_BENCH_LARGE set the sizes (default 500 and 5000),
// RAROVE_BENCH_DIR the folder the communes are generated in.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/registry.h"
#include "app/settings.h"
#include "app/text.h"
#include "collect/household_account.h"
#include "collect/rol_page.h"
#include "commune_sizes.h"
#include "db/counters.h"
#include "db/database.h"
#include "docs/matricol.h"
#include "docs/notices.h"
#include "docs/roll_lists.h"
#include "register/demo_commune.h"

namespace {

using namespace rarove;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Wall-clock seconds between two steady-clock readings, as a double, so sub-second differences are
// kept.
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
// Processor time used by the process so far, in seconds; only the difference of two readings is
// meaningful, which is how measure uses it.
double cpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The best wall-clock and best processor seconds seen for one case, plus the household count of
// its latest iteration.
struct Figures {
    double best = 0, bestCpu = 0;
    std::size_t households = 0;
};
// Keyed by "case/size", for example "matricol/500"; the table printed at the end of main reads it
// after the runs.
std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> f;
    return f;
}
// operator[] creates a zeroed entry on first use, and households == 0 marks that entry as fresh so
// the first iteration is always recorded. Later iterations only lower the minima. Wall and
// processor minima are kept independently, so best and bestCpu can come from different iterations:
// wall times 2.1, 1.9, 2.0 with processor times 1.5, 1.6, 1.4 give 1.9 and 1.4.
void note(const std::string& name, double s, double cpu, std::size_t households) {
    auto& f = figures()[name];
    if (f.households == 0 || s < f.best) f.best = s;
    if (f.households == 0 || cpu < f.bestCpu) f.bestCpu = cpu;
    f.households = households;
}

// SQLITE_OK, SQLITE_DONE and SQLITE_ROW all count as success; any other code throws with the
// connection's last error message prefixed by what.
void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The columns of each table the reports read, copied into SQLite's own tables.
const std::vector<std::pair<std::string, std::vector<std::string>>> kCopied = {
    {"Gospodar", {"IDGOS", "SATUL", "ROL", "NUMEP", "CNP", "ADRESA", "TIP", "NOTAX"}},
    {"SoldCalc", {"IDRES", "IDGOS", "GRUPA", "SUMA", "DATORI", "DEPOZI", "MAJORI"}},
    {"Datorii",
     {"IDDAT", "IDGOS", "GRUPA", "DENUM", "DOCJUS", "NR", "DINDATA", "SUMA2", "REDUC", "RESTINI",
      "CANT", "UM"}},
    {"Debit", {"IDDEB", "IDGOS", "GRUPA", "NR", "DINDATA", "SUMAINI"}},
    {"Chitante",
     {"IDCHIT", "IDGOS", "GRUPA", "TIP", "NR", "DATAI", "TOTAL", "MAJOR", "MAJOREST", "REDUCERE"}},
    {"Pag2",
     {"IDGOS", "C1S", "C1A", "C1C", "C2S", "C2A", "C2C", "C3S", "C3A", "C3C", "C4S", "C4A", "C4C",
      "CAS", "CAA", "CAC"}},
};

// An assessed demo commune with two receipts a household, and its reference copy.
struct Commune {
    // Created by bench::benchFolder; wiped before the demo commune is generated and again in the
    // destructor.
    fs::path home;
    std::unique_ptr<db::Database> db;
    app::MemoryRegistry registry;
    app::Settings settings;
    // In-memory SQLite copy of the kCopied tables that the reference functions query.
    sqlite3* ref = nullptr;
    int size;

    // Order matters: the commune and its settings must exist before receipts are added, and
    // receipts must be added before copyToSqlite so the copy and the data folder hold the same
    // rows. Eight villages and a fixed seed give the same commune for the same size on each run.
    explicit Commune(int households) : home(bench::benchFolder("lists", households)) {
        size = households;
        fs::remove_all(home);
        reg::DemoOptions options;
        options.households = households;
        options.villages = 8;
        options.seed = 2010;
        reg::createDemoCommune(home, registry, options, {}, &db);
        // Only needed to load the settings; it goes out of scope when the constructor ends.
        db::CounterFile counters(db->dataFolder());
        settings.load(*db, counters, registry);
        addReceipts();
        copyToSqlite();
    }
    // The SQLite copy is closed and the engine database released before the folder is removed, so
    // no open file stands in the way; the error_code overload keeps remove_all from throwing in a
    // destructor.
    ~Commune() {
        sqlite3_close(ref);
        db.reset();
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    // Adds two receipts per household (building tax and guard fee) in one engine transaction, with
    // IDCHIT and NR taken from a running counter: the first household gets 1 and 2, the second 3
    // and 4.
    void addReceipts() {
        std::vector<std::pair<std::int64_t, std::string>> households;
        // All households are read into memory first, and only then written in the transaction
        // below.
        db->forEach("SELECT IDGOS, SATUL FROM Gospodar", {}, [&](const db::Row& r) {
            households.emplace_back(collect::leiFromValue(r.value(0)),
                                    collect::textFromValue(r.value(1)));
        });
        std::int64_t id = 0;
        db->transaction([&] {
            for (const auto& [idgos, village] : households) {
                db->execute(
                    "INSERT INTO Chitante (IDCHIT, IDGOS, SATUL, GRUPA, TIP, NR, DATAI, TOTAL, "
                    "MAJOR, MAJOREST, REDUCERE) VALUES (?, ?, ?, 'Impozit pe cladiri', 'C', ?, "
                    "'2010-03-15', 120, 4, 0, 10), (?, ?, ?, 'Paza', 'C', ?, '2010-06-01', 30, 0, "
                    "0, 0)",
                    {id + 1, idgos, village, id + 1, id + 2, idgos, village, id + 2});
                id += 2;
            }
        });
    }

    // For each kCopied table, creates an untyped SQLite table with the listed columns, indexes it
    // on IDGOS and copies every engine row in one transaction. The same column list serves as the
    // SELECT list, so value i of an engine row is bound to placeholder i + 1.
    void copyToSqlite() {
        check(sqlite3_open(":memory:", &ref), ref, "open");
        for (const auto& [table, columns] : kCopied) {
            std::string list, marks;
            for (const auto& c : columns) {
                // Builds "A, B, C" for the columns and "?, ?, ?" for the placeholders, with
                // separators only between items.
                list += (list.empty() ? "" : ", ") + c;
                marks += marks.empty() ? "?" : ", ?";
            }
            // The columns have no declared types, so each value keeps the storage class it is
            // bound with below.
            check(sqlite3_exec(ref, ("CREATE TABLE " + table + " (" + list + ")").c_str(), nullptr,
                               nullptr, nullptr),
                  ref, "create");
            // Every reference query filters on IDGOS = ?, and every copied table has that column.
            check(sqlite3_exec(
                      ref, ("CREATE INDEX " + table + "_IDGOS ON " + table + " (IDGOS)").c_str(),
                      nullptr, nullptr, nullptr),
                  ref, "index");
            sqlite3_stmt* insert = nullptr;
            check(sqlite3_prepare_v2(ref,
                                     ("INSERT INTO " + table + " VALUES (" + marks + ")").c_str(),
                                     -1, &insert, nullptr),
                  ref, "prepare");
            // BEGIN and COMMIT wrap all inserts of one table, so SQLite commits once per table
            // rather than once per row.
            sqlite3_exec(ref, "BEGIN", nullptr, nullptr, nullptr);
            db->forEach("SELECT " + list + " FROM " + table, {}, [&](const db::Row& r) {
                // Each engine value is bound by its variant alternative: integer, double or text,
                // and null for anything else.
                for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
                    const auto v = r.value(i);
                    if (const auto* n = std::get_if<std::int64_t>(&v))
                        sqlite3_bind_int64(insert, i + 1, *n);
                    else if (const auto* d = std::get_if<double>(&v))
                        sqlite3_bind_double(insert, i + 1, *d);
                    else if (const auto* s = std::get_if<std::string>(&v))
                        sqlite3_bind_text(insert, i + 1, s->c_str(), -1, SQLITE_TRANSIENT);
                    else
                        sqlite3_bind_null(insert, i + 1);
                }
                // Reset lets the same prepared insert run for the next row; every placeholder is
                // rebound on each row.
                sqlite3_step(insert);
                sqlite3_reset(insert);
            });
            sqlite3_exec(ref, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_finalize(insert);
        }
    }
};

// Closed at the end of main, while the engine's own statics are still alive.
std::map<int, std::unique_ptr<Commune>>& communes() {
    static std::map<int, std::unique_ptr<Commune>> made;
    return made;
}
// Builds the commune for a size on first request and reuses it afterwards, so generation, receipts
// and the SQLite copy happen once per size and all four cases of that size run on the same data.
Commune& commune(int size) {
    auto& c = communes()[size];
    if (!c) c = std::make_unique<Commune>(size);
    return *c;
}

// ---- the reference: SQLite's own tables and libxlsxwriter directly ----

class Statement {
public:
    // Owns one prepared statement with at most one parameter; a failed prepare throws through
    // check.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        check(sqlite3_prepare_v2(db, sql, -1, &s_, nullptr), db, "prepare");
    }
    ~Statement() { sqlite3_finalize(s_); }
    // Resets before binding, so the statement can run again for the next household whether the
    // previous loop ended at SQLITE_DONE or not.
    Statement& bind(std::int64_t id) {
        sqlite3_reset(s_);
        sqlite3_bind_int64(s_, 1, id);
        return *this;
    }
    // True while rows come back and false at SQLITE_DONE; any error throws.
    bool step() {
        const int rc = sqlite3_step(s_);
        check(rc, db_, "step");
        return rc == SQLITE_ROW;
    }
    std::int64_t integer(int i) const { return sqlite3_column_int64(s_, i); }
    double real(int i) const { return sqlite3_column_double(s_, i); }
    bool null(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
    // sqlite3_column_text returns null for a NULL column, which is read here as an empty string.
    std::string text(int i) const {
        const auto* t = sqlite3_column_text(s_, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

// One Gospodar row as the reference reports need it; number is the roll number that
// docs::rollNumberOf derives from the roll text.
struct RefHousehold {
    std::int64_t id;
    std::string village, rol, name, address;
    bool noIncrease;
    std::optional<std::int64_t> number;
};

// Loads every household, then sorts by village, roll number, roll text and finally IDGOS. Under
// std::optional comparison an empty number sorts before any present one.
std::vector<RefHousehold> refHouseholds(sqlite3* db) {
    std::vector<RefHousehold> out;
    Statement s(db, "SELECT IDGOS, SATUL, ROL, NUMEP, ADRESA, NOTAX FROM Gospodar");
    while (s.step())
        out.push_back({s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4),
                       app::trim(s.text(5)) == "DA", docs::rollNumberOf(s.text(2))});
    std::sort(out.begin(), out.end(), [](const RefHousehold& a, const RefHousehold& b) {
        if (a.village != b.village) return a.village < b.village;
        if (a.number != b.number) return a.number < b.number;
        if (a.rol != b.rol) return a.rol < b.rol;
        return a.id < b.id;
    });
    return out;
}

// Turns "2010-03-15" into "15.03.2010" by position alone; anything shorter than ten characters
// gives an empty string.
std::string isoToDisplay(const std::string& iso) {
    if (iso.size() < 10) return "";
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

// Prepares the five per-household queries once, then for each household in refHouseholds order
// builds its RolEntry list (balances, dues, debits, documents), lets collect::rolLines arrange it
// and writes one block of cells. Returns the number of households so measure can check that the
// whole commune was covered.
std::size_t referenceRollRegister(sqlite3* db, const fs::path& file) {
    // Quantities are scaled by 10000 and rounded to integers before docs::quantityText formats
    // them; only rows with a positive quantity and a blank DOCJUS count as patrimony.
    Statement patrimony(db,
                        "SELECT DENUM, CAST(ROUND(CANT * 10000) AS INTEGER), UM FROM Datorii "
                        "WHERE IDGOS = ? AND IFNULL(CANT, 0) > 0 AND TRIM(IFNULL(DOCJUS, '')) = "
                        "'' ORDER BY IDDAT");
    // The balance is DATORI minus DEPOZI, with a NULL on either side read as zero.
    Statement balances(db,
                       "SELECT GRUPA, IFNULL(DATORI, 0) - IFNULL(DEPOZI, 0), IFNULL(MAJORI, 0) "
                       "FROM SoldCalc WHERE IDGOS = ? ORDER BY IDRES");
    Statement dues(db,
                   "SELECT GRUPA, DINDATA, NR, DOCJUS, SUM(IFNULL(SUMA2, 0)), "
                   "SUM(IFNULL(REDUC, 0)), SUM(IFNULL(RESTINI, 0)) FROM Datorii WHERE IDGOS = ? "
                   "GROUP BY GRUPA, DINDATA, NR, DOCJUS ORDER BY GRUPA, DINDATA, NR, DOCJUS");
    Statement debits(db,
                     "SELECT GRUPA, NR, DINDATA, IFNULL(SUMAINI, 0) FROM Debit WHERE IDGOS = ? "
                     "ORDER BY GRUPA, DINDATA, IDDEB");
    Statement documents(db,
                        "SELECT GRUPA, TIP, NR, DATAI, IFNULL(TOTAL, 0), IFNULL(MAJOR, 0) + "
                        "IFNULL(MAJOREST, 0), IFNULL(REDUCERE, 0) FROM Chitante WHERE IDGOS = ? "
                        "AND IFNULL(TOTAL, 0) <> 0 ORDER BY DATAI, IDCHIT");

    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* normal = workbook_add_format(wb);
    format_set_font_name(normal, "Arial");
    format_set_font_size(normal, 9.75);
    lxw_format* bold = workbook_add_format(wb);
    format_set_font_name(bold, "Arial");
    format_set_font_size(bold, 9.75);
    format_set_bold(bold);
    // Widths for the ten columns, 0 to 9, that the block uses.
    const double widths[] = {12, 12, 13, 11, 12, 13, 10, 10, 10, 10};
    for (int c = 0; c < 10; ++c)
        worksheet_set_column(ws, c, c, widths[c], nullptr);

    const auto households = refHouseholds(db);
    lxw_row_t row = 0;
    for (const auto& h : households) {
        // LINIA records where an entry comes from: 1 for balances and carried rests, 2 for dues, 3
        // for debits, 4 upwards for documents in date order. GRUPA is upper-cased first, and NRCRT
        // is derived from the upper-cased name.
        auto entry = [](std::string group, int line, std::string text, std::int64_t d,
                        std::int64_t c, std::int64_t s, std::int64_t m) {
            collect::RolEntry e;
            e.GRUPA = app::toUpperAscii(group);
            e.NRCRT = app::taxKindIndex(e.GRUPA);
            e.LINIA = line;
            e.DOCJUS = std::move(text);
            e.DEBIT = d;
            e.CREDIT = c;
            e.SOLD = s;
            e.MAJOR = m;
            return e;
        };
        std::string patrimonyText;
        for (patrimony.bind(h.id); patrimony.step();)
            patrimonyText += patrimony.text(0) + " = " + docs::quantityText(patrimony.integer(1)) +
                             " " + patrimony.text(2) + "; ";
        std::vector<collect::RolEntry> entries;
        // A balance goes into both DEBIT and SOLD; the increase is dropped for households marked
        // noIncrease.
        for (balances.bind(h.id); balances.step();)
            entries.push_back(entry(balances.text(0), 1, "L.R. / L.P.", balances.integer(1), 0,
                                    balances.integer(1), h.noIncrease ? 0 : balances.integer(2)));
        for (dues.bind(h.id); dues.step();) {
            const auto group = dues.text(0);
            const auto ts2 = dues.integer(4), treduc = dues.integer(5), tres = dues.integer(6);
            // Main tax kinds get a single line, with yearDebitText standing in for a blank DOCJUS.
            if (collect::isMainTaxKind(group)) {
                auto text = dues.text(3);
                if (app::trim(text).empty()) text = collect::yearDebitText();
                entries.push_back(entry(group, 2, text, ts2, 0, ts2, 0));
                continue;
            }
            // A NULL NR gives an empty prefix, so NR 7 dated 2010-01-01 reads "7/01.01.2010", and
            // a NULL NR on that date reads "/01.01.2010". Each of the three sums adds a line only
            // when positive, and the reduction is entered negated.
            const auto reference =
                (dues.null(2) ? std::string() : dues.text(2)) + "/" + isoToDisplay(dues.text(1));
            if (ts2 > 0) entries.push_back(entry(group, 2, "BD " + reference, ts2, 0, ts2, 0));
            if (treduc > 0)
                entries.push_back(entry(group, 2, "BS " + reference, -treduc, 0, -treduc, 0));
            if (tres > 0) entries.push_back(entry(group, 1, "L.R./L.P.", tres, 0, tres, 0));
        }
        // The comparison uses "AMENZI" in upper case because entry has already upper-cased every
        // group; a zero AMENZI line is added only when none exists.
        if (std::none_of(entries.begin(), entries.end(),
                         [](const collect::RolEntry& e) { return e.GRUPA == "AMENZI"; }))
            entries.push_back(entry("AMENZI", 1, "L.R. / L.P.", 0, 0, 0, 0));
        // A SUMAINI below 1 is labelled "BS", otherwise "BD"; the amount goes to DEBIT only, with
        // SOLD zero.
        for (debits.bind(h.id); debits.step();)
            entries.push_back(entry(debits.text(0), 3,
                                    std::string(debits.integer(3) < 1 ? "BS " : "BD ") +
                                        debits.text(1) + "/" + isoToDisplay(debits.text(2)),
                                    debits.integer(3), 0, 0, 0));
        int line = 4;
        for (documents.bind(h.id); documents.step();) {
            const auto total = documents.integer(4), increase = documents.integer(5);
            const auto text = collect::documentText(documents.text(1), documents.text(2),
                                                    isoToDisplay(documents.text(3)));
            // The reduction becomes a negative debit, and the credit is the total less the
            // increase. The first demo receipt (TOTAL 120, MAJOR 4, MAJOREST 0, REDUCERE 10) gives
            // debit -10, credit 116 and increase 4; for a noIncrease household the credit is 120
            // and the increase 0.
            entries.push_back(entry(documents.text(0), line++, text, -documents.integer(6),
                                    h.noIncrease ? total : total - increase, 0,
                                    h.noIncrease ? 0 : increase));
        }
        const auto lines = collect::rolLines(std::move(entries));

        // Four header rows: village and the "Nr.ROL" label, the roll value, the taxpayer, the
        // address. Wrapped patrimony text follows in column 0.
        worksheet_write_string(ws, row, 0, ("Localitatea : " + h.village).c_str(), bold);
        worksheet_write_string(ws, row, 9, "Nr.ROL", bold);
        worksheet_write_string(ws, row + 1, 9, h.rol.c_str(), bold);
        worksheet_write_string(ws, row + 2, 1, "Contribuabil:", normal);
        worksheet_write_string(ws, row + 2, 3, h.name.c_str(), bold);
        worksheet_write_string(ws, row + 3, 1, "Adresa:", normal);
        worksheet_write_string(ws, row + 3, 3, h.address.c_str(), normal);
        row += 4;
        for (const auto& t : collect::wrapWords(patrimonyText, collect::kPatrimonyWrapWidth))
            worksheet_write_string(ws, row++, 0, t.c_str(), normal);
        const char* const heads[] = {"TIP", "Documentul pe baza caruia", "DEBIT", "CREDIT", "SOLD",
                                     "MAJ."};
        const int headColumns[] = {0, 3, 6, 7, 8, 9};
        for (int i = 0; i < 6; ++i)
            worksheet_write_string(ws, row, headColumns[i], heads[i], bold);
        worksheet_write_string(ws, row + 1, 0, "IMPOZIT", bold);
        worksheet_write_string(ws, row + 1, 3, "se face debitarea sau incasarea", bold);
        row += 2;
        // Points into lines, which stays unchanged during the loop, so the group name is written
        // only on the first line of each group.
        const std::string* section = nullptr;
        for (const auto& l : lines) {
            if (!section || *section != l.GRUPA) {
                worksheet_write_string(ws, row, 0, l.GRUPA.c_str(), bold);
                section = &l.GRUPA;
            }
            // Blank lines still take a row. Zero amounts leave their cell empty, and the four
            // amounts fill columns 6 to 9.
            if (!l.blank()) {
                worksheet_write_string(ws, row, 3, l.DOCJUS.c_str(), normal);
                const std::optional<std::int64_t>* amounts[] = {&l.DEBIT, &l.CREDIT, &l.SOLD,
                                                                &l.MAJOR};
                for (int i = 0; i < 4; ++i)
                    if (**amounts[i] != 0)
                        worksheet_write_number(ws, row, 6 + i, static_cast<double>(**amounts[i]),
                                               normal);
            }
            ++row;
        }
        // Two empty rows separate one household's block from the next.
        row += 2;
    }
    // The file is written only by workbook_close, so its result is checked and a failure throws.
    if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("reference workbook");
    return households.size();
}

// Writes one row per household from row 7 on: building areas and years, building tax, land areas
// per use, land and vehicle taxes, and their sum. Returns the number of households written.
std::size_t referenceMatricol(sqlite3* db, const fs::path& file) {
    Statement pages(db,
                    "SELECT C1S, C1A, C1C, C2S, C2A, C2C, C3S, C3A, C3C, C4S, C4A, C4C, CAS, CAA, "
                    "CAC FROM Pag2 WHERE IDGOS = ?");
    Statement lines(db,
                    "SELECT GRUPA, DENUM, CAST(ROUND(IFNULL(CANT, 0) * 10000) AS INTEGER) FROM "
                    "Datorii WHERE IDGOS = ? AND TRIM(IFNULL(DOCJUS, '')) = '' ORDER BY IDDAT");
    Statement taxes(db,
                    "SELECT GRUPA, IFNULL(SUMA, 0) FROM SoldCalc WHERE IDGOS = ? ORDER BY "
                    "IDRES");
    lxw_workbook* wb = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* normal = workbook_add_format(wb);
    format_set_font_name(normal, "Arial");
    format_set_font_size(normal, 9);
    lxw_format* bold = workbook_add_format(wb);
    format_set_font_name(bold, "Arial");
    format_set_font_size(bold, 9);
    format_set_bold(bold);
    const auto households = refHouseholds(db);
    lxw_row_t row = 7;
    for (const auto& h : households) {
        std::int64_t b[8] = {};
        // Only the first Pag2 row is used. Each triple (S, A, C) with a positive S adds its area
        // ×10000 to slot 0 (triples 1 to 4) or 4 (the CA triple), shifted by 2 when C is non-zero,
        // and keeps the largest A beside it. C2S 1.5, C2A 1990, C2C 0 adds 15000 to b[0] and
        // raises b[1] to at least 1990.
        for (pages.bind(h.id); pages.step();) {
            for (int k = 0; k < 5; ++k) {
                const double a = pages.real(3 * k);
                if (a <= 0) continue;
                const int at = (k < 4 ? 0 : 4) + (pages.integer(3 * k + 2) == 0 ? 0 : 2);
                b[at] += std::llround(a * 10000);
                b[at + 1] = std::max<std::int64_t>(b[at + 1], pages.integer(3 * k + 1));
            }
            break;
        }
        // Slots 0 to 5 are intravilan uses and 7 to 11 extravilan uses, as scaled quantities;
        // slots 6 and 12 later receive the intravilan and extravilan taxes. Pasune and Faneata
        // share slot 5, and names not listed are not counted.
        std::int64_t land[13] = {};
        std::string vehicles;
        for (lines.bind(h.id); lines.step();) {
            const auto group = lines.text(0), denum = lines.text(1);
            const auto cant = lines.integer(2);
            if (group.rfind("Impozit pe teren", 0) == 0) {
                int k = -1;
                if (group == "Impozit pe teren intravilan") {
                    if (denum == "Curti-constructii")
                        k = 0;
                    else if (denum == "Teren arabil")
                        k = 1;
                    else if (denum == "Vie")
                        k = 2;
                    else if (denum == "Livada")
                        k = 3;
                    else if (denum == "Padure")
                        k = 4;
                    else if (denum == "Pasune" || denum == "Faneata")
                        k = 5;
                } else if (denum == "Teren arabil")
                    k = 7;
                else if (denum == "Vie pe rod")
                    k = 8;
                else if (denum == "Livada pe rod")
                    k = 9;
                else if (denum == "Fond forestier sau alt teren")
                    k = 10;
                else if (denum == "Pasuni - fanete")
                    k = 11;
                if (k >= 0) land[k] += cant;
            }
            if ((group == "Impozit pe mijloace de transport" || denum == "Alte autovehicule") &&
                cant > 0)
                vehicles += denum + " " + docs::quantityText(cant) + " buc; ";
        }
        std::int64_t tax[4] = {};
        bool seen[4] = {};
        // Rows come in IDRES order, and only the first row of each of the four groups sets its
        // tax; other groups are ignored.
        for (taxes.bind(h.id); taxes.step();) {
            const auto group = taxes.text(0);
            const int k = group == "Impozit pe cladiri"                 ? 0
                          : group == "Impozit pe teren intravilan"      ? 1
                          : group == "Impozit pe teren extravilan"      ? 2
                          : group == "Impozit pe mijloace de transport" ? 3
                                                                        : -1;
            if (k >= 0 && !seen[k]) {
                tax[k] = taxes.integer(1);
                seen[k] = true;
            }
        }
        // These two slots hold taxes in whole units, so they are written unscaled while the areas
        // are divided by 10000.
        land[6] = tax[1];
        land[12] = tax[2];
        // Roll in column 0, name in 1, building figures in 3 to 10, building tax in 11, land in 12
        // to 24, vehicle tax in 25 and the bold total in 26; zero cells are left empty except the
        // total.
        worksheet_write_string(ws, row, 0, h.rol.c_str(), normal);
        worksheet_write_string(ws, row, 1, h.name.c_str(), normal);
        for (int c = 0; c < 8; ++c)
            if (b[c]) worksheet_write_number(ws, row, 3 + c, b[c] / 10000.0, normal);
        if (tax[0]) worksheet_write_number(ws, row, 11, static_cast<double>(tax[0]), normal);
        for (int k = 0; k < 13; ++k)
            if (land[k])
                worksheet_write_number(
                    ws, row, 12 + k,
                    (k == 6 || k == 12) ? static_cast<double>(land[k]) : land[k] / 10000.0, normal);
        if (tax[3]) worksheet_write_number(ws, row, 25, static_cast<double>(tax[3]), normal);
        worksheet_write_number(ws, row, 26, static_cast<double>(tax[0] + tax[1] + tax[2] + tax[3]),
                               bold);
        benchmark::DoNotOptimize(vehicles);
        ++row;
    }
    if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("reference workbook");
    return households.size();
}

// ---- the cases ----

template <class Run>
void measure(benchmark::State& state, const std::string& name, Run&& run) {
    const int size = static_cast<int>(state.range(0));
    auto& c = commune(size);
    for (auto _ : state) {
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        const std::size_t households = run(c);
        const auto t1 = Clock::now();
        // A report that does not cover every household marks the case as failed.
        if (households != static_cast<std::size_t>(size))
            state.SkipWithError("the report did not go over the whole commune");
        state.SetIterationTime(seconds(t0, t1));
        note(name + "/" + std::to_string(size), seconds(t0, t1), cpuSeconds() - c0, households);
    }
}

// The register's own export, writing ROL.xlsx in the commune's folder; its household count is the
// result checked.
void BM_RollRegister(benchmark::State& state) {
    measure(state, "rol-register", [](Commune& c) {
        return docs::exportRollRegister(*c.db, {}, {c.home, c.home / "ROL.xlsx", false}).households;
    });
}
void BM_RollReference(benchmark::State& state) {
    measure(state, "rol-reference",
            [](Commune& c) { return referenceRollRegister(c.ref, c.home / "ROLref.xlsx"); });
}
// The register's cumulative matricol, written with the commune's loaded settings.
void BM_Matricol(benchmark::State& state) {
    measure(state, "matricol", [](Commune& c) {
        docs::MatricolRequest r;
        r.kind = docs::MatricolKind::Cumulative;
        return docs::writeMatricol(*c.db, c.settings, r, {c.home, c.home / "Matric.xlsx", false})
            .households;
    });
}
void BM_MatricolReference(benchmark::State& state) {
    measure(state, "matricol-reference",
            [](Commune& c) { return referenceMatricol(c.ref, c.home / "Matricref.xlsx"); });
}

}  // namespace

// For each size, small then large, the four cases are registered with each reference before its
// report, three iterations each; the first case of a size builds that size's commune.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
        {"rol-reference", &BM_RollReference},
        {"rol-register", &BM_RollRegister},
        {"matricol-reference", &BM_MatricolReference},
        {"matricol", &BM_Matricol},
    };
    for (const int size : {bench::smallSize(), bench::largeSize()})
        for (const auto& [name, fn] : cases)
            benchmark::RegisterBenchmark(name, fn)->Arg(size)->Iterations(3)->UseManualTime()->Unit(
                benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // figures() is a separate static, so the results outlive the communes for the table below.
    communes().clear();

    std::printf("\nWhole commune, best of 3 (wall clock s / processor s)\n");
    std::printf("  %-20s %-10s %15s %15s %13s\n", "report", "households", "report", "reference",
                "ratio");
    // Pairs each report with its reference and prints, per size, best wall/processor seconds of
    // both and their ratios: 4.00 s against 1.00 s prints 4.00.
    for (const char* report : {"rol-register", "matricol"}) {
        const std::string reference =
            std::string(report) == "rol-register" ? "rol-reference" : "matricol-reference";
        for (const int size : {bench::smallSize(), bench::largeSize()}) {
            const auto r = figures().find(std::string(report) + "/" + std::to_string(size));
            const auto f = figures().find(reference + "/" + std::to_string(size));
            // A pair is skipped when either case did not run, for example when a benchmark filter
            // left it out.
            if (r == figures().end() || f == figures().end()) continue;
            const auto& R = r->second;
            const auto& F = f->second;
            std::printf("  %-20s %-10d %7.2f/%7.2f %7.2f/%7.2f %6.2f/%6.2f\n", report, size, R.best,
                        R.bestCpu, F.best, F.bestCpu, R.best / F.best, R.bestCpu / F.bestCpu);
        }
    }
    return 0;
}
