// Field descriptors of dBase tables and the SQL type texts that create them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rarove::db {

enum class FieldType : char {
    Char = 'C',     // CHAR(n): text padded with blanks, read back trimmed
    Numeric = 'N',  // DECIMAL(p,s): right-aligned ASCII number
    Date = 'D',     // DATE: YYYYMMDD, read in SQL as ISO text YYYY-MM-DD
    Logical = 'L',  // one byte T/F/Y/N/?; read only from files of other programs
    Float = 'F',    // read as Numeric
    // Types only read, from files of other programs (a table with any of them is read-only):
    Memo = 'M',        // text kept in the memo file beside the table
    Integer = 'I',     // 32-bit little-endian integer (I, and + autoincrement)
    Currency = 'Y',    // 64-bit integer of ten-thousandths, read as exact text "12.3456"
    Double = 'O',      // 8-byte double (O, and B of Visual FoxPro)
    DateTime = 'T',    // Julian day and milliseconds (T, @), read as "YYYY-MM-DDTHH:MM:SS"
    VarChar = 'V',     // Visual FoxPro varchar: text of the length its last byte gives
    VarBinary = 'Q',   // Visual FoxPro varbinary, read as a blob
    Unreadable = '?',  // OLE, picture, binary memo, blob or an unknown type: reads as NULL
};

struct FieldDef {
    std::string name;  // upper case as created; matched without regard to case
    FieldType type = FieldType::Char;
    int length = 1;    // bytes in the record
    int decimals = 0;  // Numeric only

    // What a table file says beyond the definition (left at these values for fields this
    // system creates):
    char fileType = 0;      // the type letter in the file ('C', 'M', 'I', '+', 'G', ...)
    bool nullable = false;  // Visual FoxPro: a null bit in _NullFlags says NULL
    bool readable = true;   // false: every value reads as NULL (a type the engine cannot
                            // read, or a memo whose memo file is missing)

    // Two fields are equal when their definitions are: name, type, length and decimals.
    bool operator==(const FieldDef& o) const {
        return name == o.name && type == o.type && length == o.length && decimals == o.decimals;
    }

    // "CHAR(32)", "DECIMAL(6,0)", "DATE", "LOGICAL"; for types only read, "MEMO",
    // "INTEGER", "CURRENCY", "DOUBLE", "DATETIME", "VARCHAR(n)", "VARBINARY(n)", "TYPE 'G'".
    std::string sqlType() const;
};

// Parses one type text as written in table definitions, in any letter case and with
// extra blanks: "CHAR(n)", "DECIMAL(p,s)", "NUMERIC(p,s)", "DATE", "LOGICAL".
// Throws SqlError for anything else or for sizes dBase cannot hold.
FieldDef parseFieldType(std::string name, std::string_view type);

// Parses a parenthesised field list "(IDGOS DECIMAL(10,0), SATUL CHAR(32), ...)"; the
// fields may be separated by commas and line breaks. Field names must be plain dBase
// names (letters, digits, underscore; at most 10 characters) and unique.
std::vector<FieldDef> parseFieldList(std::string_view text);

// Convenience constructors for code that lists fields.
inline FieldDef charField(std::string name, int n) {
    return {std::move(name), FieldType::Char, n, 0};
}
inline FieldDef decimalField(std::string name, int p, int s = 0) {
    return {std::move(name), FieldType::Numeric, p, s};
}
inline FieldDef dateField(std::string name) {
    return {std::move(name), FieldType::Date, 8, 0};
}

}  // namespace rarove::db
