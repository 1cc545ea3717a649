// One dBase table file: its header, its records, the changes of the unit of work in
// progress (kept in memory until commit), and the equality indexes built over it.
//
// Files of other programs are read too: dBase III, IV, 5 and 7, FoxPro and Visual FoxPro,
// with their memo files, their other field types and their code pages. Only dBase III+
// files with C, N, F, D and L fields and texts in code page 1250 are written; a change to
// any other table is refused (ReadOnlyError) before a byte of it changes.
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

#include "db/codepage.h"
#include "db/field.h"
#include "db/file_io.h"
#include "db/memo_file.h"
#include "db/redo_log.h"

namespace rarove::db {

// A value about to be stored, as SQLite or a caller hands it over.
struct CellInput {
    enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string_view text;
};

// A field decoded from a record (a blob's bytes are in text).
struct CellOutput {
    enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string text;
};

// How the texts of a table are encoded: the data folder's own tables are code page 1250
// whatever their language-driver byte says (older programs wrote all sorts of bytes on
// them); tables from elsewhere are read in the code page their language-driver byte names.
enum class TextEncoding { Ours, LanguageDriver };

class DbfTable {
public:
    // Opens an existing table file. Throws FormatError for a file we cannot read.
    static std::unique_ptr<DbfTable> open(const std::filesystem::path& path,
                                          TextEncoding encoding = TextEncoding::LanguageDriver);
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
    unsigned char version() const { return version_; }  // header byte 0
    CodePage codePage() const { return codePage_; }
    // The columns whose values all read as NULL (FieldDef::readable is false), in order.
    std::vector<std::string> unreadableColumns() const;

    // Why the engine does not write this table; empty for a table it writes.
    const std::string& readOnlyReason() const { return readOnlyReason_; }
    bool isReadOnly() const { return !readOnlyReason_.empty(); }
    // Throws ReadOnlyError naming the table when it is read-only.
    void requireWritable() const;

    // What the engine noticed about the file since the last call (a record count the file
    // does not hold, columns renamed or unreadable, a missing or damaged memo file), each
    // once, as sentences naming the table.
    std::vector<std::string> takeNotes();

    // ---- reading (pending changes of this process included) ----
    // Copies records [first, first + count) into buffer (count * recordLength bytes).
    void readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const;
    std::string readRecord(std::uint32_t recno) const;
    static bool isDeleted(const char* record) { return record[0] == '*'; }
    void decode(const char* record, int field, CellOutput& out) const;
    // As decode, but numbers exactly: N and F fields as the decimal text they hold ("12.50",
    // "-3"), never through binary floating point; currency as "12.3456".
    void decodeExact(const char* record, int field, CellOutput& out) const;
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
    void note(std::string text) const;
    bool nullBit(const char* record, int bit) const;
    void decodeMemo(std::string_view raw, int field, CellOutput& out) const;
    std::string keyOfRecord(const char* record, int field) const;
    void buildIndex(int field);
    void notePending(std::uint32_t recno, const char* record);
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
    TextEncoding encoding_ = TextEncoding::LanguageDriver;
    unsigned char version_ = 0x03;
    CodePage codePage_ = CodePage::Cp1250;
    std::string readOnlyReason_;
    // Visual FoxPro: the hidden _NullFlags field and each field's bits in it (-1: none).
    int nullFlagsOffset_ = -1;
    int nullFlagsLength_ = 0;
    std::vector<int> nullBits_;
    std::vector<int> lengthBits_;  // varchar and varbinary: set when the last byte is the length
    std::unique_ptr<MemoFile> memo_;
    mutable std::vector<std::string> notes_;
    mutable bool memoDamageNoted_ = false;

    std::map<std::uint32_t, std::string> modified_;  // recno < committedCount_
    std::string appended_;                           // appendedCount_ records
    std::uint32_t appendedCount_ = 0;

    struct Index {
        std::unordered_map<std::string, std::vector<std::uint32_t>> map;
    };
    std::unordered_map<int, Index> indexes_;
    // Keys the pending changes gave their records, per indexed field: a lookup in a large
    // unit of work does not go through every record the unit changed.
    std::unordered_map<int, std::unordered_map<std::string, std::vector<std::uint32_t>>>
        pendingKeys_;
    std::map<std::pair<int, std::uint32_t>, std::string> oldKeys_;  // during a commit
};

// Formats a number the way dBase stores it in a field of this width and decimals,
// rounding half to even at the last decimal. When the whole part fits but not every
// decimal, the number keeps as many decimals as fit, rounded half to even (2840 in
// DECIMAL(8,4) is "2840.000"); nullopt when the whole part itself does not fit.
std::optional<std::string> fitNumberText(std::string_view exact, int width, int decimals);
std::optional<std::string> formatNumber(double value, int width, int decimals);
std::optional<std::string> formatNumber(std::int64_t value, int width, int decimals);
// Parses a stored numeric field; false for blanks, stars and anything not a number.
bool parseStoredNumber(std::string_view text, std::int64_t& scaled, int& scale);
// "2010-03-31", "31.03.2010" or "20100331" to "20100331"; nullopt when not a real date.
std::optional<std::string> normaliseDate(std::string_view text);

}  // namespace rarove::db
