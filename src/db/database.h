// The data engine: SQL over the dBase tables of a data folder and of a work folder.
//
// The data folder's tables are code page 1250; the work folder's are read in the code page
// their header names, as tables other programs wrote (imports). Tables in formats the
// engine only reads (memo files, FoxPro and dBase 7 types, other code pages) refuse every
// change with a ReadOnlyError (see DbfTable).
//
// Statements name tables by their file name, with or without ".dbf" (a name with the
// extension is written as a quoted identifier: "Gospodar.dbf"), matched without regard to
// case. Tables of the work folder are named with the schema "work": work.ImpTmp. Values
// never go into the SQL text: every value is a bound parameter (?).
//
// CREATE TABLE name (FIELD CHAR(n), FIELD DECIMAL(p,s), FIELD DATE, ...),
// ALTER TABLE name ADD f type, DROP f, ..., DROP TABLE name and PACK TABLE name are run by
// the engine itself and produce or rewrite dBase files.
//
// Every change belongs to a unit of work, atomic across all the tables it touches: a
// statement on its own is one unit; transaction() makes one of several statements.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/field.h"
#include "db/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rarove::db {

enum class Folder { Data, Work };

// What a pack did. A file may hold more records than its header counts (another program
// appended them without counting them); the pack keeps only the counted ones, so it first
// keeps the original file beside the table and says where.
struct PackResult {
    std::uint32_t kept = 0;                         // rows left
    std::uint64_t uncounted = 0;                    // whole records past the header's count
    std::optional<std::filesystem::path> original;  // "<name>.dbf.<dd.MM.yyyy>.orig"
};

struct DatabaseOptions {
    // How long a writer waits for another workstation's unit of work to finish.
    std::chrono::milliseconds lockTimeout{10000};
    // Opens a folder only to read it (last year's folder, a copy of another program's
    // tables): nothing is ever written into it, no lock or log file either. Every change
    // (statements, table structure, units of work) is refused with a ReadOnlyError, and a
    // folder whose commit log still holds units is refused at opening: its tables may
    // lack them, and only a writer may finish them.
    bool readOnly = false;
};

class ResultSet {
public:
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;

    int column(std::string_view name) const;  // without regard to case; throws when absent
    const Value& at(size_t row, std::string_view name) const;
    bool empty() const { return rows.empty(); }
    size_t size() const { return rows.size(); }
};

// One row of a streamed query.
class Row {
public:
    int columnCount() const;
    std::string columnName(int i) const;
    bool isNull(int i) const;
    std::int64_t integer(int i) const;
    double real(int i) const;
    std::string text(int i) const;
    Value value(int i) const;

private:
    friend class Database;
    explicit Row(sqlite3_stmt* s) : stmt_(s) {}
    sqlite3_stmt* stmt_;
};

class DbfTable;

class Database {
public:
    // Opens the data folder (it must exist) and the work folder (created when missing).
    // When no other program is writing, the commit log (Rarove.jnl) is settled first: the
    // units a dead writer committed but did not finish copying into the tables, or that a
    // restart of the machine may have lost, are replayed from it; then the tables are
    // synced and the log emptied.
    Database(std::filesystem::path dataFolder, std::filesystem::path workFolder,
             DatabaseOptions options = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    const std::filesystem::path& workFolder() const { return workFolder_; }

    // Runs the statements of sql (separated by ';'); the parameters are bound in order
    // across them. Returns the columns and rows of the last query among them.
    ResultSet query(std::string_view sql, const std::vector<Value>& params = {});
    // Streams the rows of one statement to fn.
    void forEach(std::string_view sql, const std::vector<Value>& params,
                 const std::function<void(const Row&)>& fn);
    // Runs the statements; returns the number of rows changed by the last one.
    std::int64_t execute(std::string_view sql, const std::vector<Value>& params = {});

    // Runs body as one unit of work: every change it makes is committed together, or, when
    // body throws, none is. Units do not nest: an inner call joins the outer unit.
    void transaction(const std::function<void()>& body);
    bool inTransaction() const;

    // ---- tables ----
    // The file of a table if it exists (name with or without ".dbf", any case).
    std::optional<std::filesystem::path> findTable(Folder folder, std::string_view name) const;
    bool tableExists(Folder folder, std::string_view name) const {
        return findTable(folder, name).has_value();
    }
    std::vector<FieldDef> tableFields(Folder folder, std::string_view name);
    void createTable(Folder folder, std::string_view name, const std::vector<FieldDef>& fields);
    void dropTable(Folder folder, std::string_view name);
    // The whole-number values alterTable gives the numeric fields it adds, in their order,
    // for one record, from the record as it was: `before(field)` reads any of its fields,
    // dropped ones included, as a query reads it (null when blank). Nothing leaves a field
    // blank.
    using AlterFill = std::function<std::vector<std::optional<std::int64_t>>(
        const std::function<Value(std::string_view field)>& before)>;
    // Adds fields at the end and drops fields, keeping the data of the others, in one
    // rewrite of the file that replaces it whole. `fill`, when given, sets the added fields
    // of every live record in that same rewrite, so the table is never seen with them blank;
    // a value its field cannot hold throws ValueError and leaves the table as it was.
    void alterTable(Folder folder, std::string_view name, const std::vector<FieldDef>& add,
                    const std::vector<std::string>& drop, const AlterFill& fill = {});
    // Removes deleted rows, clears the production-index flag (header byte 28) and deletes a
    // same-name ".mdx" file. A file holding records past its header's count is copied to
    // "<name>.dbf.<dd.MM.yyyy>.orig" (then "_1", "_2" ... before ".orig") first.
    PackResult packTable(Folder folder, std::string_view name);
    // Checks that every value would be stored in its field of the table as an INSERT or
    // UPDATE with these values as parameters would store it, and throws the error that
    // statement would give (ValueError naming table, field and value; SqlError for a field
    // the table lacks). Writes nothing: callers check a whole operation before taking
    // numbers for it.
    void checkValues(Folder folder, std::string_view name,
                     const std::vector<std::pair<std::string, Value>>& values);
    // Equality indexes live in memory and are built on first use, so an index named after a
    // field needs no file: this only checks that the table and field exist.
    void addIndex(Folder folder, std::string_view name, std::string_view field);

    // Reads the live rows of one table, the named columns in that order (every column when
    // none is named; one that cannot be read is then NULL). Numbers come exactly: N and F
    // fields and currency as decimal text ("12.50", "-3", "0.2500"), never through binary
    // floating point; other fields as SQL reads them. Throws SqlError naming the table and
    // the column when a named column is absent or cannot be read (FieldDef::readable).
    void readRows(Folder folder, std::string_view name, const std::vector<std::string>& columns,
                  const std::function<void(const std::vector<Value>&)>& fn);

    // What the engine noticed about the tables it read since the last call: a record count
    // the file does not hold, renamed or unreadable columns, a missing or damaged memo file.
    // Each note is given once in the life of this Database.
    std::vector<std::string> takeNotes();

    // Low level, for the SQL module.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::filesystem::path dataFolder_;
    std::filesystem::path workFolder_;
};

// The ISO text a DATE field takes and gives in SQL ("2010-03-31") from "dd.MM.yyyy" and back.
std::string isoFromDisplayDate(std::string_view ddMMyyyy);
std::string displayFromIsoDate(std::string_view iso);

}  // namespace rarove::db
