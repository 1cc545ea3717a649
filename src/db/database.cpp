/*
 * Presents dBase files of a data folder and a work folder as virtual tables of an in-memory SQLite
 * connection. prepare declares a table when SQLite reports it missing, the module argument being
 * its index in Impl::tables, then retries. Writing statements run in units of work: beginUnit
 * takes the writer lock and a counter stage, vtabUpdate changes records through DbfTable, and
 * commitUnit passes their pending writes and the counters through the redo log before copying them
 * into the files. Readers outside a unit take the read lock per statement; an epoch tells tables
 * when to re-check their files. runDdl rewrites whole files for structure changes.
 */
#include "db/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "db/backup.h"
#include "db/counters.h"
#include "db/dbf_table.h"
#include "db/errors.h"
#include "db/file_io.h"
#include "db/folder_lock.h"
#include "db/redo_log.h"
#include "db/wait_budget.h"

namespace rarove::db {

// ================================================================ helpers

std::string toText(const Value& v) {
    // A double is written by to_chars in its shortest form that reads back to the same value: 0.1
    // gives "0.1", 1e20 gives "1e+20"; 64 bytes hold any such form.
    if (std::holds_alternative<std::monostate>(v)) return {};
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, *d);
        return std::string(buf, r.ptr);
    }
    return std::get<std::string>(v);
}

// Only the first eight characters of the normalised form are used, read as YYYYMMDD and rejoined
// as YYYY-MM-DD; a text normaliseDate rejects throws ValueError.
std::string isoFromDisplayDate(std::string_view s) {
    auto d = normaliseDate(s);
    if (!d) throw ValueError("Data incorecta: " + std::string(s));
    return d->substr(0, 4) + "-" + d->substr(4, 2) + "-" + d->substr(6, 2);
}

// A text whose length is not 10 comes back unchanged; a 10-character one is rearranged by position
// without checking its digits or separators, so "YYYY-MM-DD" becomes "DD.MM.YYYY".
std::string displayFromIsoDate(std::string_view iso) {
    if (iso.size() != 10) return std::string(iso);
    return std::string(iso.substr(8, 2)) + "." + std::string(iso.substr(5, 2)) + "." +
           std::string(iso.substr(0, 4));
}

namespace {

// Each char goes through unsigned char before tolower, since a negative value other than EOF is
// undefined for it.
std::string lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Comparing sizes first skips the two copies lower() makes when the lengths differ.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lower(a) == lower(b);
}

// An embedded double quote is doubled, the SQL rule, so a"b becomes "a""b" and no name can end the
// identifier early.
std::string quoteIdent(std::string_view s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

// The data folder's own tables are code page 1250 whatever their header says; the work
// folder also holds tables other programs wrote (imports), read in their own code page.
TextEncoding encodingOf(Folder folder) {
    return folder == Folder::Data ? TextEncoding::Ours : TextEncoding::LanguageDriver;
}

// The suffix matches without regard to case and only after a nonempty stem: "x.DBF" gives "x",
// while ".dbf" alone is kept whole.
std::string stripDbf(std::string_view name) {
    if (name.size() > 4 && iequals(name.substr(name.size() - 4), ".dbf"))
        return std::string(name.substr(0, name.size() - 4));
    return std::string(name);
}

// A table name a user or a statement gives must be a plain file name: no folders, no
// parent references, nothing but letters, digits, '_', '-' and at most one ".dbf".
void checkTableName(std::string_view name) {
    // Only the ".dbf" suffix is stripped, so a name with any other dot, a slash or ".." is
    // refused: "../x" and "a.b.dbf" both fail. The stem must have 1 to 64 characters.
    const std::string stem = stripDbf(name);
    bool ok = !stem.empty() && stem.size() <= 64;
    for (char c : stem)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) ok = false;
    if (!ok) throw SqlError("Nume de tabela nepermis: " + std::string(name));
}

}  // namespace

// ================================================================ engine state

struct TableEntry {
    Folder folder = Folder::Data;
    std::filesystem::path path;
    // Opened by entryFor; closed when forget resets the entry's slot.
    std::unique_ptr<DbfTable> table;
    // Every schema and name under which SQLite knows this file, so forget can drop each
    // declaration; a data table can be declared more than once, for example as main beside a work
    // table of the same name.
    std::vector<std::pair<std::string, std::string>> declared;  // schema, name
    // The epoch at which the file was last checked; ensureFresh checks again only when Impl::epoch
    // has moved.
    std::uint64_t checkedEpoch = 0;
    bool stale = false;  // layout changed under us: must be declared again
};

// The engine state behind Database; the SQL module and the authorizer get a pointer to it as their
// aux data, and every virtual table points back to it.
struct Database::Impl {
    Database* self = nullptr;
    sqlite3* db = nullptr;
    DatabaseOptions options;
    std::unique_ptr<FolderLock> lock;
    std::unique_ptr<RedoLog> log;
    // Slots are reset to null by forget but never erased, so the token of every other declared
    // table keeps naming its entry.
    std::vector<std::unique_ptr<TableEntry>> tables;  // index = token in the module arguments
    // Keyed by folder and lower-cased file name, so "CL.DBF" and "cl.dbf" share one entry and one
    // open file.
    std::map<std::pair<Folder, std::string>, size_t> byFile;
    // The authorizer lets schema changes, ATTACH and transactions through only while execInternal
    // has this set.
    bool internalDdl = false;
    std::vector<std::string> notes;    // not yet taken
    std::set<std::string> notesGiven;  // each note is said once
    // Nested beginUnit calls only count; the outermost does the locking, and rollbackUnit sets it
    // back to 0.
    int unitDepth = 0;
    // Set when a writing statement fails inside an explicit unit, so transaction() refuses to
    // commit what is left.
    bool unitFailed = false;
    // While a unit is open: what is left of its lock waits, and the counters it took.
    std::unique_ptr<WaitBudget> unitWaits;
    std::unique_ptr<CounterStage> counterStage;
    // Bumped whenever files may have changed under this process; each table compares it with its
    // checkedEpoch in ensureFresh.
    std::uint64_t epoch = 1;

    TableEntry& entryFor(Folder folder, const std::filesystem::path& path);
    void forget(TableEntry& e);
    void gatherNotes(DbfTable& t);
    void declare(const std::string& schema, const std::string& name);
    bool declared(const std::string& schema, const std::string& name) const;
    sqlite3_stmt* prepare(std::string_view sql, const char** tail);
    void runStatements(std::string_view sql, const std::vector<Value>& params,
                       const std::function<void(sqlite3_stmt*)>& onRow, std::int64_t* changes,
                       const std::function<void(sqlite3_stmt*)>& onQuery = nullptr);
    void beginUnit();
    void commitUnit();
    void rollbackUnit();
    void ensureFresh(TableEntry& e);
    void refuseIfReadOnly() const;
    // Readers of a folder opened read-only take no lock: that would create the lock file.
    bool readsUnlocked() const { return options.readOnly || lock->holdsWriter(); }
    bool runDdl(std::string_view sql);
    void execInternal(const std::string& sql);
    void recoverAsWriter();

    // Prepared statements kept for reuse, by their text: the same statement run for every
    // row of a unit of work is parsed once.
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        // On reuse runStatements advances its position by this many characters, as it did when the
        // statement was prepared.
        size_t consumed = 0;  // length of the text the statement took
        // True while a runStatements call steps it; such a statement is neither reused nor
        // finalized.
        bool busy = false;
        bool doomed = false;  // finalize when released
    };
    std::unordered_map<std::string, Cached> cache;
    void clearCache();
};

// A statement still being stepped cannot be finalized under its caller, so it is only marked
// doomed; its Release in runStatements finalizes and erases it when the step loop ends.
void Database::Impl::clearCache() {
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.busy) {
            it->second.doomed = true;
            ++it;
        } else {
            sqlite3_finalize(it->second.stmt);
            it = cache.erase(it);
        }
    }
}

namespace {

// The log is emptied into the tables once it holds this much.
constexpr std::uint64_t kCheckpointBytes = 32ull << 20;

// ================================================================ the SQL module

struct DbfVtab {
    // base comes first so the sqlite3_vtab pointer SQLite hands back can be cast to the whole
    // struct; DbfCursor keeps its base first for the same reason.
    sqlite3_vtab base;
    Database::Impl* impl;
    // The entry lives in Impl::tables; forget drops this declaration, which deletes this struct,
    // before it resets the entry's slot.
    TableEntry* entry;
};

struct DbfCursor {
    sqlite3_vtab_cursor base;
    DbfVtab* vtab = nullptr;
    // Full scan
    bool scan = true;
    std::uint32_t next = 0;  // next record number to look at
    std::uint32_t end = 0;   // records present when the scan began
    // Up to 1 MiB of consecutive records read in one call, numbers blockFirst to blockFirst +
    // blockCount - 1.
    std::string block;
    std::uint32_t blockFirst = 0;
    std::uint32_t blockCount = 0;
    // Index lookup
    std::vector<std::uint32_t> candidates;
    // Position in candidates, the record numbers the equality index gave, walked in order.
    size_t candidatePos = 0;
    // A run of consecutive candidates read in one go (a household's rows are usually
    // written together, one after the other).
    std::string run;
    std::uint32_t runFirst = 0;
    std::uint32_t runCount = 0;
    // Current record
    std::uint32_t recno = 0;
    // Points into block or run, so it stays valid only until the next read replaces that buffer;
    // vtabColumn decodes from it.
    const char* record = nullptr;
    bool eof = true;
    // Reused for every column decoded, which is why vtabColumn hands SQLite copies.
    CellOutput scratch;
};

// The previous message is freed first, since SQLite shows the one left in zErrMsg.
int setError(sqlite3_vtab* vtab, const std::string& message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
    return SQLITE_ERROR;
}

// Column order equals field order, so the column numbers SQLite passes to xBestIndex, xColumn and
// xUpdate are field indexes. Numeric with no decimals maps to INTEGER and with decimals to REAL;
// Float maps to REAL even with none.
std::string declaration(const DbfTable& t) {
    // A table without fields still needs a column: a hidden one, never returned by *.
    if (t.fields().empty()) return "CREATE TABLE x(\"\" HIDDEN)";
    std::string sql = "CREATE TABLE x(";
    bool first = true;
    for (const auto& f : t.fields()) {
        if (!first) sql += ", ";
        first = false;
        sql += quoteIdent(f.name);
        switch (f.type) {
            case FieldType::Char:
            case FieldType::Date:
            case FieldType::Memo:
            case FieldType::Currency:  // exact text, never a double
            case FieldType::DateTime:
            case FieldType::VarChar:
                sql += " TEXT";
                break;
            case FieldType::Logical:
            case FieldType::Integer:
                sql += " INTEGER";
                break;
            case FieldType::Numeric:
            case FieldType::Float:
                sql += f.decimals == 0 && f.type == FieldType::Numeric ? " INTEGER" : " REAL";
                break;
            case FieldType::Double:
                sql += " REAL";
                break;
            case FieldType::VarBinary:
                sql += " BLOB";
                break;
            case FieldType::Unreadable:
                break;  // always NULL
        }
    }
    return sql + ")";
}

// argv[0] to argv[2] are the module name, schema and table name; argv[3] is the first module
// argument, the token declare() wrote. A token outside the table list, or naming a slot forget has
// reset, is refused.
int vtabConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
                char** err) {
    auto* impl = static_cast<Database::Impl*>(aux);
    if (argc < 4) {
        *err = sqlite3_mprintf("dbf: lipseste tabela");
        return SQLITE_ERROR;
    }
    size_t token = 0;
    const char* arg = argv[3];
    auto res = std::from_chars(arg, arg + std::strlen(arg), token);
    if (res.ec != std::errc() || token >= impl->tables.size() || !impl->tables[token]) {
        *err = sqlite3_mprintf("dbf: tabela necunoscuta");
        return SQLITE_ERROR;
    }
    TableEntry* entry = impl->tables[token].get();
    int rc = sqlite3_declare_vtab(db, declaration(*entry->table).c_str());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("dbf: %s", sqlite3_errmsg(db));
        return rc;
    }
    // DIRECTONLY keeps these tables out of triggers and views, so only statements run directly use
    // them.
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    auto* v = new DbfVtab{};
    v->impl = impl;
    v->entry = entry;
    *out = &v->base;
    return SQLITE_OK;
}

int vtabDisconnect(sqlite3_vtab* vt) {
    delete reinterpret_cast<DbfVtab*>(vt);
    return SQLITE_OK;
}

// idxNum carries the plan to vtabFilter: 0 for a full scan, 1 for a rowid lookup, 2 plus the
// column for an equality lookup in the table's index. A usable rowid equality always wins.
// Otherwise a column's expected rows are records divided by its distinct keys: with 1000 records,
// a column with 500 keys gives 2 rows and cost 12, one with 4 keys 250 rows, so the first is
// chosen.
int vtabBestIndex(sqlite3_vtab* vt, sqlite3_index_info* info) {
    auto* v = reinterpret_cast<DbfVtab*>(vt);
    DbfTable& t = *v->entry->table;
    int rowidConstraint = -1;
    int best = -1;
    double bestRows = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (c.iColumn < 0) {
            rowidConstraint = i;
            continue;
        }
        if (static_cast<size_t>(c.iColumn) >= t.fields().size()) continue;
        const auto& f = t.fields()[static_cast<size_t>(c.iColumn)];
        // The equality index keeps texts, numbers and dates; other types are scanned.
        if (f.type != FieldType::Char && f.type != FieldType::Numeric &&
            f.type != FieldType::Float && f.type != FieldType::Date)
            continue;
        // The index holds exact bytes: text compared under another collation (NOCASE,
        // RTRIM) can equal rows the index does not list under that value.
        if (f.type == FieldType::Char || f.type == FieldType::Date) {
            const char* collation = sqlite3_vtab_collation(info, i);
            if (collation && sqlite3_stricmp(collation, "BINARY") != 0) continue;
        }
        // At least 1, so an empty table still gives a positive estimate.
        const double n = std::max<double>(1, t.recordCount());
        const size_t distinct = t.distinctKeys(c.iColumn);
        // When the table reports no distinct keys the estimate falls back to at most 10 rows.
        const double rows = distinct > 0 ? n / static_cast<double>(distinct) : std::min(n, 10.0);
        if (best < 0 || rows < bestRows) {
            best = i;
            bestRows = rows;
        }
    }
    if (rowidConstraint >= 0) {
        info->aConstraintUsage[rowidConstraint].argvIndex = 1;
        // A rowid picks exactly one record, so SQLite need not test the value again.
        info->aConstraintUsage[rowidConstraint].omit = 1;
        info->idxNum = 1;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    } else if (best >= 0) {
        info->aConstraintUsage[best].argvIndex = 1;
        info->aConstraintUsage[best].omit = 0;  // SQLite checks the value again
        info->idxNum = 2 + info->aConstraint[best].iColumn;
        info->estimatedCost = 10 + bestRows;
        info->estimatedRows = static_cast<sqlite3_int64>(std::max(1.0, bestRows));
    } else {
        info->idxNum = 0;
        // 1000 + 2 x records is always above 10 + rows for any rows up to the record count, so
        // every usable index plan is cheaper than scanning.
        info->estimatedCost = 1000.0 + static_cast<double>(t.recordCount()) * 2;
        info->estimatedRows = std::max<sqlite3_int64>(1, t.recordCount());
    }
    return SQLITE_OK;
}

int vtabOpen(sqlite3_vtab* vt, sqlite3_vtab_cursor** out) {
    // The cursor starts at eof; vtabFilter positions it.
    auto* c = new DbfCursor();
    c->vtab = reinterpret_cast<DbfVtab*>(vt);
    *out = &c->base;
    return SQLITE_OK;
}

int vtabClose(sqlite3_vtab_cursor* cur) {
    delete reinterpret_cast<DbfCursor*>(cur);
    return SQLITE_OK;
}

// Moves to the next live record; sets eof at the end.
void advance(DbfCursor* c) {
    // Both modes skip deleted records but keep recno as the record's number, so rowids stay file
    // positions. A scan reads up to 1 MiB per call: with 100-byte records, 10485 records. An index
    // lookup reads runs of consecutive candidates, up to 256: candidates 7, 8, 9, 20 take one read
    // of three records and one of a single record.
    DbfTable& t = *c->vtab->entry->table;
    const std::uint32_t len = t.recordLength();
    if (c->scan) {
        for (;;) {
            if (c->next >= c->end) {
                c->eof = true;
                return;
            }
            // The buffer is reloaded only when next leaves the range it holds.
            if (c->next < c->blockFirst || c->next >= c->blockFirst + c->blockCount) {
                const std::uint32_t perBlock = std::max<std::uint32_t>(1, (1u << 20) / len);
                c->blockFirst = c->next;
                c->blockCount = std::min(perBlock, c->end - c->next);
                c->block.resize(static_cast<size_t>(c->blockCount) * len);
                t.readRecords(c->blockFirst, c->blockCount, c->block.data());
            }
            const char* rec = c->block.data() + static_cast<size_t>(c->next - c->blockFirst) * len;
            c->recno = c->next++;
            if (!DbfTable::isDeleted(rec)) {
                c->record = rec;
                c->eof = false;
                return;
            }
        }
    }
    for (;;) {
        if (c->candidatePos >= c->candidates.size()) {
            c->eof = true;
            return;
        }
        const std::uint32_t recno = c->candidates[c->candidatePos++];
        const std::uint32_t count = t.recordCount();
        // A candidate past the current record count is skipped, so the index never leads outside
        // the file.
        if (recno >= count) continue;
        if (recno < c->runFirst || recno >= c->runFirst + c->runCount) {
            constexpr std::uint32_t kRunMax = 256;
            std::uint32_t n = 1;
            for (std::size_t pos = c->candidatePos;
                 pos < c->candidates.size() && n < kRunMax && recno + n < count &&
                 c->candidates[pos] == recno + n;
                 ++pos)
                ++n;
            c->run.resize(static_cast<std::size_t>(n) * len);
            t.readRecords(recno, n, c->run.data());
            c->runFirst = recno;
            c->runCount = n;
        }
        const char* rec = c->run.data() + static_cast<std::size_t>(recno - c->runFirst) * len;
        if (DbfTable::isDeleted(rec)) continue;
        c->recno = recno;
        c->record = rec;
        c->eof = false;
        return;
    }
}

// Anything not integer, real or null, blobs included, is passed as text. The text is fetched
// before its byte count, the order SQLite asks for so the count matches the converted value; the
// view points into memory SQLite owns while the value lives.
CellInput inputOf(sqlite3_value* v) {
    CellInput in;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            in.kind = CellInput::Kind::Integer;
            in.i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            in.kind = CellInput::Kind::Real;
            in.d = sqlite3_value_double(v);
            break;
        case SQLITE_NULL:
            in.kind = CellInput::Kind::Null;
            break;
        default: {
            in.kind = CellInput::Kind::Text;
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            in.text = std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
        }
    }
    return in;
}

// ensureFresh runs first: when another process changed the layout, the statement fails here and
// the table is declared anew before the next one. All buffers are reset because one cursor may be
// filtered many times, as the inner side of a join.
int vtabFilter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<DbfCursor*>(cur);
    TableEntry& e = *c->vtab->entry;
    try {
        c->vtab->impl->ensureFresh(e);
        DbfTable& t = *e.table;
        c->candidates.clear();
        c->candidatePos = 0;
        c->runCount = 0;
        c->runFirst = 0;
        c->blockCount = 0;
        c->blockFirst = 0;
        if (idxNum == 0) {
            c->scan = true;
            c->next = 0;
            c->end = t.recordCount();
        } else if (idxNum == 1) {
            c->scan = false;
            if (argc > 0 && sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
                sqlite3_int64 rowid = sqlite3_value_int64(argv[0]);
                // A rowid that is not an integer or lies outside 1 to the record count yields no
                // candidates, so no row.
                if (rowid >= 1 && rowid <= t.recordCount())
                    c->candidates.push_back(static_cast<std::uint32_t>(rowid - 1));
            }
        } else {
            c->scan = false;
            const int field = idxNum - 2;
            if (argc > 0) {
                const auto type = t.fields()[static_cast<size_t>(field)].type;
                sqlite3_value* arg = argv[0];
                CellInput in;
                if (type == FieldType::Numeric || type == FieldType::Float) {
                    // Compare as SQLite would: a text that looks like a number is a number.
                    sqlite3_value* copy = sqlite3_value_dup(arg);
                    const int nt = sqlite3_value_numeric_type(copy);
                    if (nt == SQLITE_INTEGER) {
                        in.kind = CellInput::Kind::Integer;
                        in.i = sqlite3_value_int64(copy);
                    } else if (nt == SQLITE_FLOAT) {
                        in.kind = CellInput::Kind::Real;
                        in.d = sqlite3_value_double(copy);
                    }
                    sqlite3_value_free(copy);
                } else if (sqlite3_value_type(arg) != SQLITE_NULL) {
                    in.kind = CellInput::Kind::Text;
                    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(arg));
                    in.text =
                        std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(arg)));
                }
                // A null input, from NULL or from a non-numeric text against a number field, finds
                // nothing, since equality with it cannot hold.
                if (in.kind != CellInput::Kind::Null) c->candidates = t.candidates(field, in);
            }
        }
        // advance positions the cursor on the first match or sets eof.
        advance(c);
        return SQLITE_OK;
    } catch (const std::exception& ex) {
        // No exception may cross into SQLite; it becomes the table's error message and
        // SQLITE_ERROR.
        return setError(&c->vtab->base, ex.what());
    }
}

int vtabNext(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<DbfCursor*>(cur);
    try {
        advance(c);
        return SQLITE_OK;
    } catch (const std::exception& ex) {
        return setError(&c->vtab->base, ex.what());
    }
}

int vtabEof(sqlite3_vtab_cursor* cur) {
    return reinterpret_cast<DbfCursor*>(cur)->eof ? 1 : 0;
}

int vtabColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col) {
    auto* c = reinterpret_cast<DbfCursor*>(cur);
    // During an UPDATE SQLite asks this for columns the statement does not set; returning no value
    // lets vtabUpdate see them as unchanged and keep their bytes.
    if (sqlite3_vtab_nochange(ctx)) return SQLITE_OK;  // UPDATE keeps the stored bytes
    const DbfTable& t = *c->vtab->entry->table;
    // Only the hidden column of a table without fields lies past the field list.
    if (static_cast<size_t>(col) >= t.fields().size()) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    t.decode(c->record, col, c->scratch);
    switch (c->scratch.kind) {
        case CellOutput::Kind::Null:
            sqlite3_result_null(ctx);
            break;
        case CellOutput::Kind::Integer:
            sqlite3_result_int64(ctx, c->scratch.i);
            break;
        case CellOutput::Kind::Real:
            sqlite3_result_double(ctx, c->scratch.d);
            break;
        case CellOutput::Kind::Text:
            // TRANSIENT makes SQLite copy, because scratch is overwritten by the next column.
            sqlite3_result_text(ctx, c->scratch.text.data(),
                                static_cast<int>(c->scratch.text.size()), SQLITE_TRANSIENT);
            break;
        case CellOutput::Kind::Blob:
            sqlite3_result_blob(ctx, c->scratch.text.data(),
                                static_cast<int>(c->scratch.text.size()), SQLITE_TRANSIENT);
            break;
    }
    return SQLITE_OK;
}

// Rowids are 1-based record numbers: record 0 is rowid 1, the offset vtabFilter and vtabUpdate
// subtract.
int vtabRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<DbfCursor*>(cur)->recno) + 1;
    return SQLITE_OK;
}

// argc 1 is a DELETE of rowid argv[0]; argv[0] NULL is an INSERT; anything else is an UPDATE of
// argv[0], with argv[2] onward the new column values. Changes go through the DbfTable, whose
// pending writes commitUnit collects.
int vtabUpdate(sqlite3_vtab* vt, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    auto* v = reinterpret_cast<DbfVtab*>(vt);
    try {
        if (v->impl->unitDepth == 0) throw Error("Modificare in afara unei unitati de lucru");
        // The table may have been read before this unit took the writer lock (a statement
        // is prepared before its unit starts, and an INSERT opens no cursor): appending
        // after a record count another workstation has since raised would overwrite its rows.
        v->impl->ensureFresh(*v->entry);
        DbfTable& t = *v->entry->table;
        if (argc == 1) {
            const sqlite3_int64 r = sqlite3_value_int64(argv[0]);
            if (r < 1 || r > t.recordCount()) throw Error("Inregistrare inexistenta");
            t.remove(static_cast<std::uint32_t>(r - 1));
            return SQLITE_OK;
        }
        const bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
        // A dBase rowid is the record's position, so an INSERT may not choose one.
        if (insert && sqlite3_value_type(argv[1]) != SQLITE_NULL)
            throw SqlError("Tabelele dBase nu primesc rowid la inserare");
        std::string record;
        std::uint32_t recno = 0;
        if (insert) {
            record = t.blankRecord();
        } else {
            const sqlite3_int64 oldRow = sqlite3_value_int64(argv[0]);
            // Changing the rowid would move the record, so it is refused.
            if (sqlite3_value_int64(argv[1]) != oldRow) throw SqlError("rowid nu se poate schimba");
            if (oldRow < 1 || oldRow > t.recordCount()) throw Error("Inregistrare inexistenta");
            recno = static_cast<std::uint32_t>(oldRow - 1);
            record = t.readRecord(recno);
        }
        const int n = static_cast<int>(t.fields().size());
        // Columns past the fields, such as the hidden one, are ignored; an INSERT starts from a
        // blank record, so fields it does not give stay blank.
        for (int i = 0; i < n && i + 2 < argc; ++i) {
            sqlite3_value* val = argv[i + 2];
            // The no-change mark set through vtabColumn: the field keeps its stored bytes.
            if (!insert && sqlite3_value_nochange(val)) continue;
            t.encode(record.data(), i, inputOf(val));
        }
        if (insert) {
            recno = t.append(std::move(record));
            *rowid = static_cast<sqlite3_int64>(recno) + 1;
        } else {
            t.update(recno, std::move(record));
        }
        return SQLITE_OK;
    } catch (const std::exception& ex) {
        return setError(vt, ex.what());
    }
}

// Called by SQLite before a statement changes the table, even when it changes no row: a
// table the engine only reads refuses here, before anything is written.
int vtabBegin(sqlite3_vtab* vt) {
    auto* v = reinterpret_cast<DbfVtab*>(vt);
    try {
        v->entry->table->requireWritable();
        return SQLITE_OK;
    } catch (const std::exception& ex) {
        return setError(vt, ex.what());
    }
}

// xCreate is the same as xConnect, so CREATE VIRTUAL TABLE only attaches to a file entryFor
// already opened; it never creates one.
sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = vtabConnect;
    m.xConnect = vtabConnect;
    m.xBestIndex = vtabBestIndex;
    m.xDisconnect = vtabDisconnect;
    m.xDestroy = vtabDisconnect;  // forgetting a declaration never deletes the file
    m.xOpen = vtabOpen;
    m.xClose = vtabClose;
    m.xFilter = vtabFilter;
    m.xNext = vtabNext;
    m.xEof = vtabEof;
    m.xColumn = vtabColumn;
    m.xRowid = vtabRowid;
    m.xUpdate = vtabUpdate;
    m.xBegin = vtabBegin;
    return m;
}

// One module object for the whole process; SQLite keeps the pointer, so it must outlive every
// connection, which a namespace-scope constant does.
const sqlite3_module kModule = makeModule();

// Statements from callers may not attach databases, open or end transactions, use savepoints or
// change the schema: units of work take the place of transactions, and every schema change goes
// through runDdl or execInternal. SQLITE_DENY makes the prepare fail with SQLITE_AUTH, which
// prepare() reports as a refused statement.
int authorizer(void* aux, int action, const char*, const char*, const char*, const char*) {
    auto* impl = static_cast<Database::Impl*>(aux);
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            return impl->internalDdl ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
        case SQLITE_CREATE_TABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_INDEX:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_VIEW:
        case SQLITE_ALTER_TABLE:
            return impl->internalDdl ? SQLITE_OK : SQLITE_DENY;
        default:
            return SQLITE_OK;
    }
}

// Splits "no such table: work.X" into schema and name.
bool missingTable(const std::string& message, std::string& schema, std::string& name) {
    // No schema, or one other than main and work, means main: "no such table: WORK.Cl" gives work
    // and "Cl", while "no such table: x.y" gives main and "x.y", which checkTableName in declare
    // then refuses.
    static const std::string prefix = "no such table: ";
    if (message.rfind(prefix, 0) != 0) return false;
    std::string rest = message.substr(prefix.size());
    schema = "main";
    name = rest;
    auto dot = rest.find('.');
    if (dot != std::string::npos) {
        std::string s = rest.substr(0, dot);
        if (iequals(s, "main") || iequals(s, "work")) {
            schema = lower(s);
            name = rest.substr(dot + 1);
        }
    }
    return true;
}

}  // namespace

// ================================================================ Impl

void Database::Impl::execInternal(const std::string& sql) {
    // The previous flag is restored before any error is thrown, so nested calls and failures leave
    // the authorizer as it was. sqlite3_exec runs every statement in the text, as the
    // constructor's two need.
    const bool was = internalDdl;
    internalDdl = true;
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    internalDdl = was;
    if (rc != SQLITE_OK) {
        std::string m = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw SqlError(m);
    }
}

// One entry and one open file per folder and name until forget; a new entry counts as checked in
// the current epoch, since it was just read.
TableEntry& Database::Impl::entryFor(Folder folder, const std::filesystem::path& path) {
    const auto key = std::make_pair(folder, lower(path.filename().string()));
    if (auto it = byFile.find(key); it != byFile.end()) return *tables[it->second];
    auto e = std::make_unique<TableEntry>();
    e->folder = folder;
    e->path = path;
    e->table = DbfTable::open(path, encodingOf(folder));
    e->checkedEpoch = epoch;
    tables.push_back(std::move(e));
    byFile[key] = tables.size() - 1;
    return *tables.back();
}

// notesGiven makes each note text go out once for the life of the Database, even when several
// tables or calls report it.
void Database::Impl::gatherNotes(DbfTable& t) {
    for (auto& n : t.takeNotes())
        if (notesGiven.insert(n).second) notes.push_back(std::move(n));
}

// The cache is cleared first because prepared statements refer to the declarations about to be
// dropped. The slot is reset but not removed, so the tokens of other entries stay valid and this
// one's token is never used again.
void Database::Impl::forget(TableEntry& e) {
    if (e.table) gatherNotes(*e.table);
    clearCache();
    for (const auto& [schema, name] : e.declared) {
        try {
            execInternal("DROP TABLE IF EXISTS " + schema + "." + quoteIdent(name));
        } catch (const std::exception&) {
            // a declaration that cannot be dropped stays harmless: its token dies below
        }
    }
    e.declared.clear();
    const auto key = std::make_pair(e.folder, lower(e.path.filename().string()));
    auto it = byFile.find(key);
    if (it != byFile.end()) {
        tables[it->second].reset();
        byFile.erase(it);
    }
}

// Scans every declaration of every open table; names compare without regard to case.
bool Database::Impl::declared(const std::string& schema, const std::string& name) const {
    for (const auto& e : tables)
        if (e)
            for (const auto& [s, n] : e->declared)
                if (s == schema && iequals(n, name)) return true;
    return false;
}

// Only "work" and "main" reach here, so any schema other than work means the data folder.
void Database::Impl::declare(const std::string& schema, const std::string& name) {
    const Folder folder = schema == "work" ? Folder::Work : Folder::Data;
    checkTableName(name);
    // SQLite looks a name without schema up in every schema, "work" included: the data
    // folder's table of the same name is declared first, so that a plain name never reaches
    // the work folder's file.
    if (folder == Folder::Work && !declared("main", name) && self->findTable(Folder::Data, name))
        declare("main", name);
    auto path = self->findTable(folder, name);
    if (!path)
        throw SqlError("Tabela " + name + " nu exista in dosarul " +
                       (folder == Folder::Work ? self->workFolder_ : self->dataFolder_).string());
    TableEntry& e = entryFor(folder, *path);
    // entryFor has just found or added this key, so the lookup returns its index.
    size_t token = byFile[{folder, lower(path->filename().string())}];
    execInternal("CREATE VIRTUAL TABLE " + schema + "." + quoteIdent(name) + " USING dbf(" +
                 std::to_string(token) + ")");
    e.declared.emplace_back(schema, name);
}

// A file is checked at most once per epoch. When refreshIfChanged reports a change, the entry is
// marked stale and the statement fails; prepare() then forgets the entry, and the next statement
// declares the new layout.
void Database::Impl::ensureFresh(TableEntry& e) {
    if (e.checkedEpoch == epoch) return;
    e.checkedEpoch = epoch;
    if (e.table->refreshIfChanged()) {
        e.stale = true;
        throw SqlError("Structura tabelei " + e.path.filename().string() +
                       " a fost schimbata de alt utilizator. Repetati operatia.");
    }
}

// Each failed prepare that names a missing table declares it and tries again, so a statement over
// five undeclared tables prepares six times. 64 attempts bound the loop; a name no folder holds
// throws from declare().
sqlite3_stmt* Database::Impl::prepare(std::string_view sql, const char** tail) {
    // Tables whose layout changed under us are declared again.
    for (auto& e : tables) {
        // Done before preparing, so no statement is built over a declaration with the old layout.
        if (e && e->stale) forget(*e);
    }
    for (int attempt = 0; attempt < 64; ++attempt) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, tail);
        if (rc == SQLITE_OK) return stmt;
        std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        std::string schema, name;
        if (!missingTable(message, schema, name)) {
            if (rc == SQLITE_AUTH) message = "Instructiune nepermisa: " + std::string(sql);
            // "*" over tables of another program that have no fields at all.
            if (message == "no tables specified")
                message = "Instructiunea nu are nicio coloana de citit: tabela nu are niciun camp";
            throw SqlError(message);
        }
        declare(schema, name);
    }
    throw SqlError("Prea multe tabele intr-o instructiune");
}

// Used by readers that found the log unfinished: recovery needs the writer lock, taken with the
// full timeout and released at once. The epoch moves because recovery rewrote table files.
void Database::Impl::recoverAsWriter() {
    lock->lockWriter(options.lockTimeout);
    try {
        if (log->needsRecovery()) log->recover();
    } catch (...) {
        lock->unlockWriter();
        throw;
    }
    lock->unlockWriter();
    ++epoch;
}

void Database::Impl::refuseIfReadOnly() const {
    if (options.readOnly)
        throw ReadOnlyError("Dosarul " + self->dataFolder().string() +
                            " este deschis doar pentru citire: nu se modifica nimic in el");
}

// A nested call only counts. The outermost refuses a read-only folder, takes the writer lock
// within the unit's allowance, finishes a dead writer's committed unit and opens the counter
// stage; if any step throws, the depth goes back to 0 and the lock and allowance are dropped. The
// epoch moves last, so each table is checked once against its file after the lock is held.
void Database::Impl::beginUnit() {
    refuseIfReadOnly();
    if (unitDepth++ > 0) return;
    unitFailed = false;
    // Every wait of the unit (writer lock, counter file, apply lock) shares one allowance.
    unitWaits = std::make_unique<WaitBudget>(options.lockTimeout);
    try {
        unitWaits->spend([&](std::chrono::milliseconds left) { lock->lockWriter(left); });
        // A writer that died while copying a committed unit into the tables: finish it.
        if (log->needsRecovery()) log->recover();
        counterStage = std::make_unique<CounterStage>(self->dataFolder_, *unitWaits);
    } catch (...) {
        unitDepth = 0;
        lock->unlockWriter();
        unitWaits.reset();
        throw;
    }
    ++epoch;
}

// Also ends a committed unit, since runStatements and transaction call it after commitUnit;
// nothing is pending then, so only the stage, the lock and the allowance go. The depth becomes 0
// whatever its nesting.
void Database::Impl::rollbackUnit() {
    for (auto& e : tables)
        if (e) e->table->discardPendingChanges();
    // The counters the unit took are dropped with it: the counter file never saw them.
    counterStage.reset();
    unitDepth = 0;
    unitFailed = false;
    lock->unlockWriter();
    unitWaits.reset();
    ++epoch;
}

// Data tables and counters go through the log; work tables are written directly afterwards. The
// order is: apply lock, log commit, copying into the tables and the counter file,
// setApplying(false), release, finishCommit. A failure before the log commit drops the data
// tables' pending changes and forgets their file state so the next use re-reads them; after the
// commit the unit stands and log recovery finishes the copy.
void Database::Impl::commitUnit() {
    std::vector<TableEntry*> data, work;
    for (auto& e : tables) {
        if (!e || !e->table->hasPendingChanges()) continue;
        (e->folder == Folder::Data ? data : work).push_back(e.get());
    }
    // A copy, taken while the stage still exists, of the counters to commit.
    const std::vector<CounterChange> counters =
        counterStage ? counterStage->changes() : std::vector<CounterChange>{};
    if (!data.empty() || !counters.empty()) {
        std::vector<FileWrites> unit;
        for (auto* e : data)
            unit.push_back(e->table->pendingWrites());
        auto forgetPending = [&] {
            for (auto* e : data) {
                e->table->discardPendingChanges();
                e->table->forgetFileState();
            }
        };
        // Readers are kept out from the commit point until the tables hold the unit.
        try {
            unitWaits->spend([&](std::chrono::milliseconds left) { lock->lockApply(left); });
        } catch (...) {
            forgetPending();
            throw;
        }
        try {
            log->commit(unit, counters);
        } catch (...) {
            lock->unlockApply();
            forgetPending();
            throw;  // nothing happened
        }
        // The unit has happened. Copying it into the tables is redone from the log if it
        // fails here or if this process dies now.
        try {
            for (const auto& fw : unit)
                RedoLog::writeRegions(self->dataFolder_, fw);
            // The counters the unit took, now that nothing can undo it.
            CounterFile(self->dataFolder_).apply(counters);
            log->setApplying(false);
        } catch (const std::exception& ex) {
            lock->unlockApply();
            forgetPending();
            try {
                log->recover();
            } catch (...) {
                throw IoError(
                    std::string("Operatia a fost salvata in jurnal, dar tabelele nu au putut fi "
                                "actualizate (") +
                    ex.what() + "). Reporniti programul pentru a o incheia.");
            }
            return;
        }
        lock->unlockApply();
        for (auto* e : data)
            e->table->finishCommit();
        // Beyond 32 MiB the log is emptied into the tables.
        if (log->size() > kCheckpointBytes) log->checkpoint();
    }
    for (auto* e : work) {
        // Work tables belong to this workstation alone and are rebuilt at each use.
        try {
            RedoLog::writeRegions(self->workFolder_, e->table->pendingWrites());
        } catch (...) {
            e->table->discardPendingChanges();
            e->table->forgetFileState();
            throw;
        }
        e->table->finishCommit();
    }
}

// Runs each statement of a text in turn. Parameters are used in order across statements: for "A ?;
// B ?, ?" with three values, the first goes to A and the next two to B. Too few values fail at
// binding, too many after the last statement. A writing statement outside a unit runs in an
// implicit unit committed right after it.
void Database::Impl::runStatements(std::string_view sql, const std::vector<Value>& params,
                                   const std::function<void(sqlite3_stmt*)>& onRow,
                                   std::int64_t* changes,
                                   const std::function<void(sqlite3_stmt*)>& onQuery) {
    size_t nextParam = 0;
    const char* p = sql.data();
    const char* end = sql.data() + sql.size();
    while (p < end) {
        const std::string_view remaining(p, static_cast<size_t>(end - p));
        sqlite3_stmt* stmt = nullptr;
        Cached* cached = nullptr;
        // The key is all the text still to run, not just the next statement, so the same script
        // hits the cache at each of its positions.
        auto hit = cache.find(std::string(remaining));
        // A statement busy further up the stack, when a row callback runs SQL again, is not
        // shared: a fresh one is prepared and, its key being present already, left uncached and
        // finalized by Release.
        if (hit != cache.end() && !hit->second.busy && !hit->second.doomed) {
            cached = &hit->second;
            stmt = cached->stmt;
            p += cached->consumed;
        } else {
            const char* tail = nullptr;
            stmt = prepare(remaining, &tail);
            const size_t consumed = tail ? static_cast<size_t>(tail - p) : remaining.size();
            p += consumed;
            // prepare returns no statement for text holding only blanks or comments; the position
            // has still moved past it.
            if (!stmt) continue;  // blank or comment
            if (hit == cache.end()) {
                // At 256 entries the whole cache is emptied rather than choosing what to keep.
                if (cache.size() >= 256) clearCache();
                auto [it, inserted] = cache.emplace(std::string(remaining), Cached{stmt, consumed});
                if (inserted) cached = &it->second;
            }
        }
        if (cached) cached->busy = true;
        // Runs however the step loop ends: a cached statement is reset, unbound and freed for
        // reuse, unless doomed, in which case it is finalized and erased; an uncached one is
        // finalized.
        struct Release {
            Impl* impl;
            sqlite3_stmt* s;
            Cached* cached;
            std::string key;
            ~Release() {
                if (!cached) {
                    sqlite3_finalize(s);
                    return;
                }
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
                cached->busy = false;
                if (cached->doomed) {
                    sqlite3_finalize(s);
                    impl->cache.erase(key);
                }
            }
        } release{this, stmt, cached, cached ? std::string(remaining) : std::string()};
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= count; ++i) {
            if (nextParam >= params.size())
                throw SqlError("Lipseste valoarea parametrului " + std::to_string(i));
            const Value& v = params[nextParam++];
            if (auto* n = std::get_if<std::int64_t>(&v))
                sqlite3_bind_int64(stmt, i, *n);
            else if (auto* d = std::get_if<double>(&v))
                sqlite3_bind_double(stmt, i, *d);
            else if (auto* s = std::get_if<std::string>(&v))
                sqlite3_bind_text(stmt, i, s->data(), static_cast<int>(s->size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, i);
        }
        // Whether the statement writes decides the locking: writers run inside a unit under the
        // writer lock, readers under the read lock unless readsUnlocked.
        const bool writes = !sqlite3_stmt_readonly(stmt);
        const bool implicitUnit = writes && unitDepth == 0;
        if (implicitUnit) beginUnit();
        const bool readLock = !writes && !readsUnlocked();
        if (readLock) {
            lock->lockRead(options.lockTimeout);
            // A reader may not recover the log; it lets go of the read lock, recovers under the
            // writer lock, then reads.
            if (log->needsRecovery()) {
                // A writer died while copying a committed unit into the tables.
                lock->unlockRead();
                recoverAsWriter();
                lock->lockRead(options.lockTimeout);
            }
        }
        // Other processes change files only between units: while this one holds the writer
        // lock, what the tables looked like at its start still holds.
        if (!lock->holdsWriter()) ++epoch;
        try {
            // Called before the first step, so the columns are known even for a query returning no
            // rows.
            if (onQuery && sqlite3_column_count(stmt) > 0) onQuery(stmt);
            for (;;) {
                int rc = sqlite3_step(stmt);
                if (rc == SQLITE_ROW) {
                    if (onRow) onRow(stmt);
                    continue;
                }
                if (rc == SQLITE_DONE) break;
                throw SqlError(sqlite3_errmsg(db));
            }
        } catch (...) {
            // An implicit unit is rolled back; in an explicit unit only a failed write marks it
            // failed, so a failed read leaves the unit usable.
            if (readLock) lock->unlockRead();
            if (implicitUnit)
                rollbackUnit();
            else if (unitDepth > 0 && writes)
                unitFailed = true;
            throw;
        }
        if (readLock) lock->unlockRead();
        // The count of the last statement of the text.
        if (changes) *changes = sqlite3_changes64(db);
        if (implicitUnit) {
            try {
                commitUnit();
            } catch (...) {
                rollbackUnit();
                throw;
            }
            rollbackUnit();  // nothing pending any more: releases the writer lock
        }
    }
    if (nextParam < params.size())
        throw SqlError("Prea multe valori pentru parametrii instructiunii (" +
                       std::to_string(params.size()) + " date, " + std::to_string(nextParam) +
                       " folosite)");
}

// ================================================================ DDL

namespace {

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}
    void skip() {
        for (;;) {
            while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
            if (s_.substr(pos_, 2) == "--") {
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else if (s_.substr(pos_, 2) == "/*") {
                auto e = s_.find("*/", pos_ + 2);
                pos_ = e == std::string_view::npos ? s_.size() : e + 2;
            } else {
                return;
            }
        }
    }
    // A bare word, or a quoted identifier ("..." or [...]).
    std::string word() {
        // Returns an empty string at the end or before punctuation. Inside double quotes a doubled
        // quote stands for one; brackets and backquotes have no escape. A bare word takes letters,
        // digits, '_' and '-' but no '.', so Name.dbf reads as three tokens.
        skip();
        if (pos_ >= s_.size()) return {};
        if (s_[pos_] == '"' || s_[pos_] == '[' || s_[pos_] == '`') {
            const char close = s_[pos_] == '[' ? ']' : s_[pos_];
            std::string out;
            ++pos_;
            while (pos_ < s_.size()) {
                if (s_[pos_] == close) {
                    if (close == '"' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
                        out += '"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    quoted_ = true;
                    return out;
                }
                out += s_[pos_++];
            }
            // A quote never closed throws instead of swallowing the rest of the text.
            throw SqlError("Ghilimele neinchise");
        }
        quoted_ = false;
        size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                    s_[pos_] == '_' || s_[pos_] == '-'))
            ++pos_;
        return std::string(s_.substr(start, pos_ - start));
    }
    bool peek(char c) {
        skip();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    void expect(char c) {
        if (!peek(c)) throw SqlError(std::string("Lipseste '") + c + "'");
        ++pos_;
    }
    // Trailing blanks and semicolons are dropped, so "x (a C(10));  " gives "x (a C(10))".
    std::string_view rest() {
        skip();
        auto r = s_.substr(pos_);
        while (!r.empty() &&
               (std::isspace(static_cast<unsigned char>(r.back())) || r.back() == ';'))
            r.remove_suffix(1);
        return r;
    }
    bool atEnd() { return rest().empty(); }
    // Tells readTableRef whether a dot after the word may split it: a quoted name is taken whole.
    bool lastQuoted() const { return quoted_; }

private:
    std::string_view s_;
    size_t pos_ = 0;
    bool quoted_ = false;
};

struct TableRef {
    Folder folder = Folder::Data;
    std::string name;
};

// Accepts Name, work.Name, main.Name and an unquoted Name.dbf; any other word before a dot is an
// unknown folder. The name then passes the same check as names SQL statements declare.
TableRef readTableRef(Lexer& lx) {
    TableRef r;
    std::string first = lx.word();
    if (first.empty()) throw SqlError("Lipseste numele tabelei");
    if (!lx.lastQuoted() && lx.peek('.')) {
        lx.expect('.');
        std::string second = lx.word();
        if (iequals(first, "work"))
            r.folder = Folder::Work;
        else if (iequals(first, "main"))
            r.folder = Folder::Data;
        else if (iequals(second, "dbf"))
            second.clear();  // an unquoted Name.dbf
        else
            throw SqlError("Dosar necunoscut: " + first);
        r.name = second.empty() ? first : second;
    } else {
        r.name = first;
    }
    checkTableName(r.name);
    return r;
}

// Splits a text at commas outside parentheses.
std::vector<std::string_view> splitTopLevel(std::string_view s) {
    // "ADD a N(10,2), DROP b" splits into "ADD a N(10,2)" and " DROP b": the comma inside the
    // parentheses stays. An empty text gives one empty piece.
    std::vector<std::string_view> out;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] == '(') ++depth;
        if (i < s.size() && s[i] == ')') --depth;
        if (i == s.size() || (s[i] == ',' && depth == 0)) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

}  // namespace

// Returns false for anything else, which then goes to SQLite, where the authorizer refuses other
// schema changes. Handled here: CREATE TABLE, CREATE INDEX, DROP TABLE with optional IF EXISTS,
// PACK TABLE and ALTER TABLE, each naming a table as readTableRef reads it. Copies of the lexer
// look ahead without consuming.
bool Database::Impl::runDdl(std::string_view sql) {
    Lexer lx(sql);
    const std::string w1 = lower(lx.word());
    if (w1 != "create" && w1 != "alter" && w1 != "drop" && w1 != "pack") return false;
    Lexer probe = lx;
    const std::string w2 = lower(probe.word());
    if (w2 == "table") {
        lx.word();
    } else if (w1 == "create" && w2 == "index") {
        lx.word();
        // The index name is read and not used.
        lx.word();  // index name
        if (lower(lx.word()) != "on") throw SqlError("CREATE INDEX: lipseste ON");
        TableRef t = readTableRef(lx);
        lx.expect('(');
        std::string field = lx.word();
        lx.expect(')');
        // addIndex only checks that the field exists; nothing is written.
        self->addIndex(t.folder, t.name, field);
        return true;
    } else {
        return false;
    }
    if (w1 == "create") {
        TableRef t = readTableRef(lx);
        self->createTable(t.folder, t.name, parseFieldList(lx.rest()));
        return true;
    }
    if (w1 == "drop") {
        Lexer probe2 = lx;
        bool ifExists = false;
        if (lower(probe2.word()) == "if" && lower(probe2.word()) == "exists") {
            lx.word();
            lx.word();
            ifExists = true;
        }
        TableRef t = readTableRef(lx);
        if (!lx.atEnd()) throw SqlError("Text in plus dupa DROP TABLE");
        if (ifExists && !self->tableExists(t.folder, t.name)) return true;
        self->dropTable(t.folder, t.name);
        return true;
    }
    if (w1 == "pack") {
        TableRef t = readTableRef(lx);
        if (!lx.atEnd()) throw SqlError("Text in plus dupa PACK TABLE");
        self->packTable(t.folder, t.name);
        return true;
    }
    // ALTER TABLE name ADD f type, DROP f, ...
    TableRef t = readTableRef(lx);
    std::vector<FieldDef> add;
    std::vector<std::string> drop;
    // Each clause is ADD [COLUMN] name type or DROP [COLUMN] name; a DROP with anything after the
    // name is refused.
    for (auto clause : splitTopLevel(lx.rest())) {
        Lexer cl(clause);
        const std::string verb = lower(cl.word());
        Lexer p2 = cl;
        if (lower(p2.word()) == "column") cl.word();
        const std::string field = cl.word();
        if (verb == "add")
            add.push_back(parseFieldType(field, cl.rest()));
        else if (verb == "drop" && cl.atEnd())
            drop.push_back(field);
        else
            throw SqlError("ALTER TABLE: clauza necunoscuta: " + std::string(clause));
    }
    if (add.empty() && drop.empty()) throw SqlError("ALTER TABLE fara nicio modificare");
    self->alterTable(t.folder, t.name, add, drop);
    return true;
}

// ================================================================ Database

Database::Database(std::filesystem::path dataFolder, std::filesystem::path workFolder,
                   DatabaseOptions options)
    : impl_(std::make_unique<Impl>()),
      dataFolder_(std::move(dataFolder)),
      workFolder_(std::move(workFolder)) {
    // The data folder is checked before anything else is set up; errors creating the work folder
    // are ignored here. Double-quoted strings are disabled in DML and DDL so a quoted name is
    // always an identifier, extension loading is off and defensive mode on. The work schema is a
    // second in-memory database, and LIKE compares with regard to case.
    impl_->self = this;
    impl_->options = options;
    if (!std::filesystem::is_directory(dataFolder_))
        throw IoError("Dosarul de date nu exista: " + dataFolder_.string());
    std::error_code ec;
    std::filesystem::create_directories(workFolder_, ec);
    impl_->lock = std::make_unique<FolderLock>(dataFolder_);
    if (sqlite3_open_v2(":memory:", &impl_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        throw SqlError("Nu se poate porni motorul SQL");
    sqlite3_db_config(impl_->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(impl_->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(impl_->db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(impl_->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_create_module_v2(impl_->db, "dbf", &kModule, impl_.get(), nullptr);
    impl_->execInternal("ATTACH DATABASE ':memory:' AS work; PRAGMA case_sensitive_like = ON;");
    sqlite3_set_authorizer(impl_->db, authorizer, impl_.get());
    // Units a dead writer committed but did not finish copying into the tables are
    // finished before anything reads them. When another workstation is writing right now
    // its log is live and stays as it is.
    impl_->log = std::make_unique<RedoLog>(dataFolder_);
    // A read-only opening takes no lock and writes nothing, so it cannot finish an interrupted
    // swap or a log and refuses the folder instead.
    if (options.readOnly) {
        if (hasInterruptedSwap(dataFolder_))
            throw ReadOnlyError("Dosarul " + dataFolder_.string() +
                                " are o mutare de fisiere neincheiata (" +
                                std::string(kSwapRecordName) +
                                "). Deschideti-l o data cu programul, apoi repetati.");
        if (impl_->log->hasRecords() || impl_->log->needsRecovery())
            throw ReadOnlyError("Dosarul " + dataFolder_.string() +
                                " are operatii neincheiate in jurnalul " + kLogName +
                                ". Deschideti-l o data cu programul, apoi repetati.");
        return;
    }
    // A swap of the folder's files (a restore, the new year) that a killed process left
    // half way is finished first: until then the folder holds some old and some new files.
    if (hasInterruptedSwap(dataFolder_) && impl_->lock->tryLockWriter()) {
        try {
            impl_->lock->lockApply(options.lockTimeout);
            try {
                finishInterruptedSwap(dataFolder_);
            } catch (...) {
                impl_->lock->unlockApply();
                throw;
            }
            impl_->lock->unlockApply();
        } catch (...) {
            impl_->lock->unlockWriter();
            throw;
        }
        impl_->lock->unlockWriter();
    }
    // The log too is settled only when the writer lock is free at once.
    if ((impl_->log->hasRecords() || impl_->log->needsRecovery()) && impl_->lock->tryLockWriter()) {
        try {
            impl_->log->settle();
        } catch (...) {
            impl_->lock->unlockWriter();
            throw;
        }
        impl_->lock->unlockWriter();
    }
}

// The log is settled only when no unit is open and no other process writes, and any failure there
// is swallowed, since a destructor must not throw. Cached statements are finalized before the
// tables are cleared and the connection closed.
Database::~Database() {
    // Leave the tables synced and the log empty when nobody else is writing.
    try {
        if (!impl_->options.readOnly && impl_->unitDepth == 0 && impl_->log &&
            impl_->log->hasRecords() && impl_->lock->tryLockWriter()) {
            impl_->log->settle();
            impl_->lock->unlockWriter();
        }
    } catch (...) {
        impl_->lock->unlockWriter();
    }
    if (impl_->db) {
        impl_->clearCache();
        impl_->tables.clear();
        sqlite3_close_v2(impl_->db);
    }
}

bool Database::inTransaction() const {
    return impl_->unitDepth > 0;
}

// A statement runDdl handles gives an empty result. Otherwise the result is that of the last
// statement in the text that has columns, since onQuery clears it at each such statement.
ResultSet Database::query(std::string_view sql, const std::vector<Value>& params) {
    ResultSet rs;
    if (impl_->runDdl(sql)) return rs;
    impl_->runStatements(
        sql, params,
        [&](sqlite3_stmt* st) {
            const int n = sqlite3_column_count(st);
            Row row(st);
            std::vector<Value> values;
            values.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                values.push_back(row.value(i));
            rs.rows.push_back(std::move(values));
        },
        nullptr,
        [&](sqlite3_stmt* st) {
            // Each query starts the result afresh: its columns even without rows.
            rs.columns.clear();
            rs.rows.clear();
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                rs.columns.emplace_back(sqlite3_column_name(st, i));
        });
    return rs;
}

// runDdl is not consulted here, so structure statements go to SQLite, where the authorizer refuses
// them. The Row is valid only during the call.
void Database::forEach(std::string_view sql, const std::vector<Value>& params,
                       const std::function<void(const Row&)>& fn) {
    impl_->runStatements(
        sql, params, [&](sqlite3_stmt* st) { fn(Row(st)); }, nullptr);
}

// A structure statement returns 0; otherwise the change count of the last statement.
std::int64_t Database::execute(std::string_view sql, const std::vector<Value>& params) {
    if (impl_->runDdl(sql)) return 0;
    std::int64_t changes = 0;
    impl_->runStatements(sql, params, nullptr, &changes);
    return changes;
}

// A call inside a unit joins it, and a failure in its body reaches the outer body as an exception.
// The outermost call commits only when no write failed, then releases the lock through
// rollbackUnit; any exception rolls everything back and passes on.
void Database::transaction(const std::function<void()>& body) {
    if (impl_->unitDepth > 0) {
        body();  // joins the unit in progress
        return;
    }
    impl_->beginUnit();
    try {
        body();
        if (impl_->unitFailed)
            throw Error("O instructiune a esuat in timpul operatiei; nimic nu a fost salvat");
        impl_->commitUnit();
    } catch (...) {
        impl_->rollbackUnit();
        throw;
    }
    impl_->rollbackUnit();  // releases the writer lock; nothing is pending
}

// The exact spelling is tried first, sparing a folder listing; otherwise the first name in listing
// order that matches without regard to case. A folder that cannot be listed gives no table.
std::optional<std::filesystem::path> Database::findTable(Folder folder,
                                                         std::string_view name) const {
    checkTableName(name);
    const auto& dir = folder == Folder::Work ? workFolder_ : dataFolder_;
    const std::string want = lower(stripDbf(name)) + ".dbf";
    std::error_code ec;
    // The exact spelling first, then any spelling.
    auto exact = dir / (stripDbf(name) + ".dbf");
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (lower(entry.path().filename().string()) == want && entry.is_regular_file(ec))
            return entry.path();
    }
    return std::nullopt;
}

// Opens the table when needed, and fails when another process changed its layout since the last
// check.
std::vector<FieldDef> Database::tableFields(Folder folder, std::string_view name) {
    auto path = findTable(folder, name);
    if (!path) throw SqlError("Tabela " + std::string(name) + " nu exista");
    TableEntry& e = impl_->entryFor(folder, *path);
    impl_->ensureFresh(e);
    return e.table->fields();
}

namespace {

// Runs a rewrite of table files under the writer lock, outside any unit of work.
template <typename Fn>
void underWriterLock(Database::Impl& impl, FolderLock& lock, std::chrono::milliseconds timeout,
                     Fn fn) {
    // Structure changes are refused in a read-only folder and inside a unit. The cache is cleared
    // because fn may forget declarations that cached statements use.
    impl.refuseIfReadOnly();
    if (impl.unitDepth > 0)
        throw SqlError("Structura tabelelor nu se schimba in timpul unei operatii");
    lock.lockWriter(timeout);
    try {
        // A table file rewritten whole must not have log records pointing into it.
        impl.log->settle();
        impl.clearCache();
        fn();
    } catch (...) {
        lock.unlockWriter();
        throw;
    }
    lock.unlockWriter();
}

}  // namespace

void Database::createTable(Folder folder, std::string_view name,
                           const std::vector<FieldDef>& fields) {
    // The name is checked before locking; the existence test runs under the writer lock, so two
    // processes cannot both create the table, and the file takes the given spelling plus ".dbf".
    checkTableName(name);
    const auto& dir = folder == Folder::Work ? workFolder_ : dataFolder_;
    underWriterLock(*impl_, *impl_->lock, impl_->options.lockTimeout, [&] {
        if (findTable(folder, name)) throw SqlError("Tabela " + std::string(name) + " exista deja");
        DbfTable::create(dir / (stripDbf(name) + ".dbf"), fields);
    });
    // A work table of the same name already declared would catch the plain name.
    if (folder == Folder::Data) {
        std::vector<std::string> shadowing;
        for (const auto& e : impl_->tables)
            if (e && e->folder == Folder::Work)
                for (const auto& [schema, declaredName] : e->declared)
                    if (iequals(stripDbf(declaredName), stripDbf(name)) &&
                        !impl_->declared("main", declaredName))
                        shadowing.push_back(declaredName);
        for (const auto& n : shadowing)
            impl_->declare("main", n);
    }
}

// A file that fails to open with FormatError is no table and is removed anyway; one that opens
// must pass requireWritable. The table is closed and any declaration forgotten before the file
// goes, and the folder is synced so the removal lasts.
void Database::dropTable(Folder folder, std::string_view name) {
    underWriterLock(*impl_, *impl_->lock, impl_->options.lockTimeout, [&] {
        auto path = findTable(folder, name);
        if (!path) throw SqlError("Tabela " + std::string(name) + " nu exista");
        // A table another program wrote stays, with its memo file; a file that is no table
        // at all can go.
        std::unique_ptr<DbfTable> table;
        try {
            table = DbfTable::open(*path, encodingOf(folder));
        } catch (const FormatError&) {
        }
        if (table) table->requireWritable();
        table.reset();
        auto key = std::make_pair(folder, lower(path->filename().string()));
        if (auto it = impl_->byFile.find(key); it != impl_->byFile.end())
            impl_->forget(*impl_->tables[it->second]);
        io::removeFile(*path);
        io::syncDirectory(path->parent_path());
    });
}

namespace {

// Replaces a table file by new bytes written beside it, while readers are kept out.
void replaceTableFile(FolderLock& lock, std::chrono::milliseconds timeout,
                      const std::filesystem::path& path, const std::string& bytes) {
    // The apply lock keeps readers out while the file is swapped, so none sees part of the old and
    // part of the new table.
    lock.lockApply(timeout);
    try {
        io::replaceFileAtomically(path, bytes);
    } catch (...) {
        lock.unlockApply();
        throw;
    }
    lock.unlockApply();
}

}  // namespace

// The new file is built in memory: the header without its end marker, every record with its flag
// byte, deleted ones included, then the marker and the count. Kept fields are copied from their
// old offsets; added fields go at the end, blank unless fill gives a value. With A(10), B(5),
// dropping A and adding C(8): B goes to offset 1, C starts at 6, records are 14 bytes.
void Database::alterTable(Folder folder, std::string_view name, const std::vector<FieldDef>& add,
                          const std::vector<std::string>& drop, const AlterFill& fill) {
    underWriterLock(*impl_, *impl_->lock, impl_->options.lockTimeout, [&] {
        auto path = findTable(folder, name);
        if (!path) throw SqlError("Tabela " + std::string(name) + " nu exista");
        auto old = DbfTable::open(*path, encodingOf(folder));
        old->requireWritable();
        std::vector<FieldDef> fields;
        std::vector<int> sourceField;
        // Every dropped name is checked before anything is built, so a wrong name changes nothing.
        for (const auto& d : drop)
            if (old->fieldIndex(d) < 0)
                throw SqlError("Campul " + d + " nu exista in " + path->filename().string());
        for (size_t i = 0; i < old->fields().size(); ++i) {
            const auto& f = old->fields()[i];
            bool dropped = std::any_of(drop.begin(), drop.end(),
                                       [&](const std::string& d) { return iequals(d, f.name); });
            if (dropped) continue;
            fields.push_back(f);
            sourceField.push_back(static_cast<int>(i));
        }
        for (const auto& a : add) {
            if (std::any_of(fields.begin(), fields.end(),
                            [&](const FieldDef& f) { return iequals(f.name, a.name); }))
                throw SqlError("Campul " + a.name + " exista deja in " + path->filename().string());
            fields.push_back(a);
            sourceField.push_back(-1);
        }
        // fill writes numbers only, so when it is given every added field must be numeric.
        if (fill)
            for (const auto& a : add)
                if (a.type != FieldType::Numeric && a.type != FieldType::Float)
                    throw SqlError("Campul " + a.name + " adaugat in " + path->filename().string() +
                                   " nu este numeric");
        std::string bytes = DbfTable::emptyFileBytes(fields);
        bytes.pop_back();  // the end marker goes after the records
        int recLen = 1;
        for (const auto& f : fields)
            recLen += f.length;
        const std::uint32_t n = old->recordCount();
        const std::size_t oldLen = old->recordLength();
        bytes.reserve(bytes.size() +
                      static_cast<std::size_t>(n) * static_cast<std::size_t>(recLen) + 1);
        // The added fields sit at the end of the new record, in their order.
        const std::size_t firstAdded = fields.size() - add.size();
        std::vector<int> addedOffset;
        {
            int offset = 1;
            for (size_t k = 0; k < fields.size(); ++k) {
                if (k >= firstAdded) addedOffset.push_back(offset);
                offset += fields[k].length;
            }
        }
        CellOutput cell;
        // fill receives a lookup of old values by field name and must return one optional number
        // per added field; an empty one leaves the field blank, and a number the field cannot hold
        // throws ValueError.
        const auto fillAdded = [&](const char* rec, std::string& record) {
            const auto before = [&](std::string_view field) -> Value {
                const int i = old->fieldIndex(field);
                if (i < 0)
                    throw SqlError("Tabela " + path->filename().string() + " nu are campul " +
                                   std::string(field));
                old->decode(rec, i, cell);
                switch (cell.kind) {
                    case CellOutput::Kind::Null:
                        return std::monostate{};
                    case CellOutput::Kind::Integer:
                        return cell.i;
                    case CellOutput::Kind::Real:
                        return cell.d;
                    default:
                        return cell.text;
                }
            };
            const auto values = fill(before);
            if (values.size() != add.size())
                throw SqlError("Valorile campurilor adaugate in " + path->filename().string() +
                               " nu corespund campurilor");
            for (size_t j = 0; j < add.size(); ++j) {
                if (!values[j]) continue;
                const auto& f = add[j];
                const auto text = formatNumber(*values[j], f.length, f.decimals);
                if (!text)
                    throw ValueError("Valoarea " + std::to_string(*values[j]) +
                                     " nu incape in campul " + f.name + " " + f.sqlType() +
                                     " al tabelei " + path->filename().string());
                std::memcpy(&record[static_cast<size_t>(addedOffset[j])], text->data(),
                            text->size());
            }
        };
        // The old records are read a block at a time: one read per record is slow on a
        // table of hundreds of thousands of rows.
        constexpr std::uint32_t kBlock = 4096;
        std::string block;
        std::string out(static_cast<size_t>(recLen), ' ');
        for (std::uint32_t first = 0; first < n; first += kBlock) {
            const std::uint32_t count = std::min(kBlock, n - first);
            block.resize(static_cast<std::size_t>(count) * oldLen);
            old->readRecords(first, count, block.data());
            for (std::uint32_t r = 0; r < count; ++r) {
                const char* rec = block.data() + static_cast<std::size_t>(r) * oldLen;
                std::fill(out.begin(), out.end(), ' ');
                out[0] = rec[0];
                int offset = 1;
                for (size_t k = 0; k < fields.size(); ++k) {
                    if (sourceField[k] >= 0)
                        std::memcpy(&out[static_cast<size_t>(offset)],
                                    rec + old->fieldOffset(sourceField[k]),
                                    static_cast<size_t>(fields[k].length));
                    offset += fields[k].length;
                }
                // Deleted records are carried over but not filled.
                if (fill && !DbfTable::isDeleted(rec)) fillAdded(rec, out);
                bytes += out;
            }
        }
        bytes.push_back(0x1A);
        // The record count goes into bytes 4 to 7, least significant first: 300 records give 0x2C,
        // 0x01, 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes[4 + static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        auto key = std::make_pair(folder, lower(path->filename().string()));
        // Forgotten before the replace, so declarations and cached statements built on the old
        // layout are gone; the old table is closed too.
        if (auto it = impl_->byFile.find(key); it != impl_->byFile.end())
            impl_->forget(*impl_->tables[it->second]);
        old.reset();
        replaceTableFile(*impl_->lock, impl_->options.lockTimeout, *path, bytes);
    });
}

namespace {

// Writes a table file's bytes to "<name>.<dd.MM.yyyy>.orig" beside it (the first free
// name) and syncs the copy.
std::filesystem::path keepOriginal(const std::filesystem::path& path, const std::string& bytes) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[16];
    std::strftime(date, sizeof date, "%d.%m.%Y", &tm);
    std::filesystem::path copy;
    // The first name for which statPath reports no inode is used: when T.dbf.D.orig exists,
    // T.dbf.D_1.orig is tried next, then _2.
    for (int n = 0;; ++n) {
        copy = path;
        copy += std::string(".") + date + (n ? "_" + std::to_string(n) : std::string()) + ".orig";
        if (io::statPath(copy).inode == 0) break;
    }
    io::File f = io::File::open(copy, io::OpenMode::CreateNew);
    f.writeAt(bytes.data(), bytes.size(), 0);
    // The copy is synced, then its folder, so it is on disk before the table is rewritten.
    f.sync();
    f.close();
    io::syncDirectory(path.parent_path());
    return copy;
}

}  // namespace

// Keeps the header and the live records up to the header's count, then writes the new count and
// clears byte 28. Records past that count would be lost, so the whole file as it was is saved
// beside it first: with a 100-byte header, 50-byte records, a 601-byte file and a count of 8, 501
// / 50 = 10 are held and 2 uncounted.
PackResult Database::packTable(Folder folder, std::string_view name) {
    PackResult result;
    underWriterLock(*impl_, *impl_->lock, impl_->options.lockTimeout, [&] {
        auto path = findTable(folder, name);
        if (!path) throw SqlError("Tabela " + std::string(name) + " nu exista");
        auto old = DbfTable::open(*path, encodingOf(folder));
        old->requireWritable();
        const std::string whole = io::readWholeFile(*path);
        std::string bytes = whole.substr(0, old->headerLength());
        const std::uint32_t n = old->recordCount();
        const size_t len = old->recordLength();
        // Records past the header's count would be lost: the original file stays beside.
        const std::uint64_t held = (whole.size() - old->headerLength()) / len;
        if (held > n) {
            result.uncounted = held - n;
            result.original = keepOriginal(*path, whole);
        }
        // A block of records at a time, as the rewrite of ALTER reads them.
        constexpr std::uint32_t kBlock = 4096;
        std::string block;
        std::uint32_t kept = 0;
        bytes.reserve(bytes.size() + static_cast<std::size_t>(n) * len + 1);
        for (std::uint32_t first = 0; first < n; first += kBlock) {
            const std::uint32_t count = std::min(kBlock, n - first);
            block.resize(static_cast<std::size_t>(count) * len);
            old->readRecords(first, count, block.data());
            for (std::uint32_t r = 0; r < count; ++r) {
                const char* rec = block.data() + static_cast<std::size_t>(r) * len;
                if (DbfTable::isDeleted(rec)) continue;
                bytes.append(rec, len);
                ++kept;
            }
        }
        bytes.push_back(0x1A);
        for (int i = 0; i < 4; ++i)
            bytes[4 + static_cast<size_t>(i)] = static_cast<char>((kept >> (8 * i)) & 0xFF);
        bytes[28] = 0;  // no production index any more
        auto key = std::make_pair(folder, lower(path->filename().string()));
        if (auto it = impl_->byFile.find(key); it != impl_->byFile.end())
            impl_->forget(*impl_->tables[it->second]);
        old.reset();
        replaceTableFile(*impl_->lock, impl_->options.lockTimeout, *path, bytes);
        // The index file of the same name would describe records that moved.
        const std::string mdx = lower(stripDbf(path->filename().string())) + ".mdx";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path->parent_path(), ec))
            if (lower(entry.path().filename().string()) == mdx) io::removeFile(entry.path());
        result.kept = kept;
    });
    return result;
}

// The record built here is discarded: each value only goes through encode as an INSERT would put
// it, so the check is whatever encode does with it, and nothing is written. A null value leaves
// the input as CellInput starts.
void Database::checkValues(Folder folder, std::string_view name,
                           const std::vector<std::pair<std::string, Value>>& values) {
    auto path = findTable(folder, name);
    if (!path) throw SqlError("Tabela " + std::string(name) + " nu exista");
    TableEntry& e = impl_->entryFor(folder, *path);
    impl_->ensureFresh(e);
    const DbfTable& table = *e.table;
    std::string record = table.blankRecord();
    for (const auto& [field, value] : values) {
        const int index = table.fieldIndex(field);
        if (index < 0)
            throw SqlError("Campul " + field + " nu exista in " + path->filename().string());
        CellInput in;
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            in.kind = CellInput::Kind::Integer;
            in.i = *i;
        } else if (const auto* d = std::get_if<double>(&value)) {
            in.kind = CellInput::Kind::Real;
            in.d = *d;
        } else if (const auto* t = std::get_if<std::string>(&value)) {
            in.kind = CellInput::Kind::Text;
            in.text = *t;
        }
        table.encode(record.data(), index, in);
    }
}

// Nothing is created: the only effect is the check, without regard to case, that the field exists.
void Database::addIndex(Folder folder, std::string_view name, std::string_view field) {
    auto fields = tableFields(folder, name);
    if (std::none_of(fields.begin(), fields.end(),
                     [&](const FieldDef& f) { return iequals(f.name, field); }))
        throw SqlError("Campul " + std::string(field) + " nu exista in tabela " +
                       std::string(name));
}

// Reads rows straight from the file without SQLite, under the same read lock and recovery steps as
// runStatements. No columns means every field. Deleted records are skipped and blobs arrive as
// strings. The row vector is reused between calls, so fn must copy whatever it keeps.
void Database::readRows(Folder folder, std::string_view name,
                        const std::vector<std::string>& columns,
                        const std::function<void(const std::vector<Value>&)>& fn) {
    auto path = findTable(folder, name);
    if (!path) throw SqlError("Tabela " + std::string(name) + " nu exista");
    Impl& impl = *impl_;
    const bool readLock = !impl.readsUnlocked();
    if (readLock) {
        impl.lock->lockRead(impl.options.lockTimeout);
        if (impl.log->needsRecovery()) {
            impl.lock->unlockRead();
            impl.recoverAsWriter();
            impl.lock->lockRead(impl.options.lockTimeout);
        }
        ++impl.epoch;
    }
    try {
        TableEntry& e = impl.entryFor(folder, *path);
        impl.ensureFresh(e);
        const DbfTable& t = *e.table;
        const std::string file = path->filename().string();
        std::vector<int> picked;
        for (const auto& c : columns) {
            const int i = t.fieldIndex(c);
            if (i < 0) throw SqlError("Tabela " + file + " nu are campul " + c);
            const auto& f = t.fields()[static_cast<size_t>(i)];
            if (!f.readable)
                throw SqlError("Tabela " + file + ": campul " + f.name + " (" + f.sqlType() +
                               ") nu poate fi citit");
            picked.push_back(i);
        }
        if (columns.empty())
            for (size_t i = 0; i < t.fields().size(); ++i)
                picked.push_back(static_cast<int>(i));
        const std::uint32_t n = t.recordCount();
        // As in a scan, up to 1 MiB of records per read, at least one record.
        const std::uint32_t perBlock = std::max<std::uint32_t>(1, (1u << 20) / t.recordLength());
        std::string block;
        std::vector<Value> row(picked.size());
        CellOutput cell;
        for (std::uint32_t first = 0; first < n; first += perBlock) {
            const std::uint32_t count = std::min(perBlock, n - first);
            block.resize(static_cast<size_t>(count) * t.recordLength());
            t.readRecords(first, count, block.data());
            for (std::uint32_t k = 0; k < count; ++k) {
                const char* rec = block.data() + static_cast<size_t>(k) * t.recordLength();
                if (DbfTable::isDeleted(rec)) continue;
                for (size_t c = 0; c < picked.size(); ++c) {
                    t.decodeExact(rec, picked[c], cell);
                    switch (cell.kind) {
                        case CellOutput::Kind::Null:
                            row[c] = std::monostate{};
                            break;
                        case CellOutput::Kind::Integer:
                            row[c] = cell.i;
                            break;
                        case CellOutput::Kind::Real:
                            row[c] = cell.d;
                            break;
                        case CellOutput::Kind::Text:
                        case CellOutput::Kind::Blob:
                            row[c] = cell.text;
                            break;
                    }
                }
                fn(row);
            }
        }
    } catch (...) {
        if (readLock) impl.lock->unlockRead();
        throw;
    }
    if (readLock) impl.lock->unlockRead();
}

// Notes of every open table are gathered, then handed out and emptied; a note given once is not
// given again.
std::vector<std::string> Database::takeNotes() {
    for (auto& e : impl_->tables)
        if (e) impl_->gatherNotes(*e->table);
    return std::exchange(impl_->notes, {});
}

// ================================================================ results

int ResultSet::column(std::string_view name) const {
    // First match without regard to case; a missing column throws rather than returning -1.
    for (size_t i = 0; i < columns.size(); ++i)
        if (iequals(columns[i], name)) return static_cast<int>(i);
    throw SqlError("Coloana " + std::string(name) + " nu exista in rezultat");
}

const Value& ResultSet::at(size_t row, std::string_view name) const {
    return rows.at(row).at(static_cast<size_t>(column(name)));
}

int Row::columnCount() const {
    return sqlite3_column_count(stmt_);
}
std::string Row::columnName(int i) const {
    return sqlite3_column_name(stmt_, i);
}
bool Row::isNull(int i) const {
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}
std::int64_t Row::integer(int i) const {
    return sqlite3_column_int64(stmt_, i);
}
double Row::real(int i) const {
    return sqlite3_column_double(stmt_, i);
}
std::string Row::text(int i) const {
    // The text is fetched before its byte count, so embedded zero bytes are kept; NULL gives an
    // empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
}
// Blobs come through text(), as a string.
Value Row::value(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(stmt_, i);
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, i);
        case SQLITE_NULL:
            return std::monostate{};
        default:
            return text(i);
    }
}

}  // namespace rarove::db
