// One dBase III+ table file: its header, its records, the changes of the unit of work in
// progress (kept in memory until commit), and the equality indexes built over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/field.h"
#include "db/file_io.h"
#include "db/redo_log.h"

namespace rarove::db {

// A value about to be stored, as SQLite or a caller hands it over.
struct CellInput {
    enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string_view text;
};

// A field decoded from a record.
struct CellOutput {
    enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string text;
};

struct JournalRegion {
    std::uint64_t offset = 0;
    std::string bytes;
};

// What a commit must save before it touches a file, to put the file back exactly.
struct JournalEntry {
    std::string fileName;  // name inside the data folder
    std::uint64_t originalSize = 0;
    std::vector<JournalRegion> regions;
};

class DbfTable {
public:
    // Opens an existing table file. Throws FormatError for a file we cannot read.
    static std::unique_ptr<DbfTable> open(const std::filesystem::path& path);
    // Creates a new, empty table file (fails when the file exists).
    static void create(const std::filesystem::path& path, const std::vector<FieldDef>& fields);
    // Builds the bytes of an empty table with these fields.
    static std::string emptyFileBytes(const std::vector<FieldDef>& fields);

    const std::filesystem::path& path() const { return path_; }
    std::string fileName() const { return path_.filename().string(); }
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(std::string_view name) const;  // without regard to case; -1 when absent
    int fieldOffset(int field) const { return offsets_[static_cast<size_t>(field)]; }
    std::uint32_t recordCount() const { return committedCount_ + appendedCount_; }
    std::uint32_t committedCount() const { return committedCount_; }
    std::uint16_t recordLength() const { return recordLength_; }
    std::uint16_t headerLength() const { return headerLength_; }
    bool hasProductionIndexFlag() const { return productionIndexFlag_; }

    // ---- reading (pending changes of this process included) ----
    // Copies records [first, first + count) into buffer (count * recordLength bytes).
    void readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const;
    std::string readRecord(std::uint32_t recno) const;
    static bool isDeleted(const char* record) { return record[0] == '*'; }
    void decode(const char* record, int field, CellOutput& out) const;
    // The raw bytes of a field with trailing blanks and NULs removed.
    std::string_view rawField(const char* record, int field) const;

    // ---- writing: changes stay in memory until commit ----
    // Encodes a value into a field of a record buffer; throws ValueError naming the table,
    // the field and the value when it does not fit.
    void encode(char* record, int field, const CellInput& value) const;
    std::string blankRecord() const { return std::string(recordLength_, ' '); }
    std::uint32_t append(std::string record);
    void update(std::uint32_t recno, std::string record);
    void remove(std::uint32_t recno);
    bool hasPendingChanges() const { return appendedCount_ > 0 || !modified_.empty(); }
    void discardPendingChanges();
    // The bytes a commit writes: changed records, appended records and the end marker,
    // then the header (record count, date, change counter). Also notes the index keys the
    // changed records have now, so the indexes can follow the commit.
    FileWrites pendingWrites();
    // After the writes reached the file: the pending changes become the committed state.
    void finishCommit();

    // ---- change detection ----
    // Re-reads the header when the file was changed or replaced by someone else since we
    // last looked. Returns true when the field layout changed.
    bool refreshIfChanged();
    // Makes the next refresh re-read the file whatever it finds (after a failed commit).
    void forgetFileState();

    // ---- equality index ----
    // Record numbers whose field may equal the value (a superset: callers re-check).
    // Pending changes are included. Builds the index of the field on first use.
    std::vector<std::uint32_t> candidates(int field, const CellInput& value);
    bool hasIndex(int field) const { return indexes_.count(field) != 0; }
    std::size_t distinctKeys(int field) const;

    // Index key of a value for a field; nullopt when no stored value can equal it.
    std::optional<std::string> keyForValue(int field, const CellInput& value) const;

private:
    DbfTable() = default;
    void loadHeader();
    std::string keyOfRecord(const char* record, int field) const;
    void buildIndex(int field);
    [[noreturn]] void valueError(int field, const std::string& shown, const std::string& why) const;

    std::filesystem::path path_;
    io::File file_;
    io::FileStat stat_;
    std::string headerBytes_;
    std::vector<FieldDef> fields_;
    std::vector<int> offsets_;
    std::uint16_t headerLength_ = 0;
    std::uint16_t recordLength_ = 0;
    std::uint32_t committedCount_ = 0;
    bool productionIndexFlag_ = false;

    std::map<std::uint32_t, std::string> modified_;  // recno < committedCount_
    std::string appended_;                           // appendedCount_ records
    std::uint32_t appendedCount_ = 0;

    struct Index {
        std::unordered_map<std::string, std::vector<std::uint32_t>> map;
    };
    std::unordered_map<int, Index> indexes_;
    std::map<std::pair<int, std::uint32_t>, std::string> oldKeys_;  // during a commit
};

// Formats a number the way dBase stores it in a field of this width and decimals,
// rounding half to even at the last decimal; nullopt when it does not fit.
std::optional<std::string> formatNumber(double value, int width, int decimals);
std::optional<std::string> formatNumber(std::int64_t value, int width, int decimals);
// Parses a stored numeric field; false for blanks, stars and anything not a number.
bool parseStoredNumber(std::string_view text, std::int64_t& scaled, int& scale);
// "2010-03-31", "31.03.2010" or "20100331" to "20100331"; nullopt when not a real date.
std::optional<std::string> normaliseDate(std::string_view text);

}  // namespace rarove::db
