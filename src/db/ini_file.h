// A Windows INI file (`[Section]` headers and `Key=Value` lines), read and rewritten the
// way the Windows profile functions see it.
//
// - Section and key names are matched without regard to ASCII case ("Server" and
//   "SERVER" are one section); the first occurrence of a section or key wins, as with
//   the Windows profile functions.
// - Names and values are trimmed of blanks (spaces and tabs); values are kept as raw
//   bytes (code page 1250 on disk, ASCII in practice), never converted.
// - Everything else (comments, blank lines, lines the reader does not understand,
//   unknown sections and keys) is kept verbatim and in its order when the file is
//   rewritten; only lines that were changed are re-formatted as "Key=Value".
// - Reads LF and CR LF line ends; always writes CR LF.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rarove::db {

class IniFile {
public:
    IniFile() = default;

    // Reads a file; a missing file reads as an empty INI. Throws IoError for any other
    // failure, naming the path and the operating system's text.
    static IniFile load(const std::filesystem::path& path);

    // Parses INI text (LF or CR LF line ends; a UTF-8 byte-order mark is kept).
    static IniFile parse(std::string_view text);

    // The file's text with CR LF line ends, as save() writes it.
    std::string text() const;

    // The trimmed value, or nothing when the section or the key is absent.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;

    // Sets a value (trimmed). An existing key keeps its line and its spelling; a missing
    // key is added after the last key of its section; a missing section is added at the
    // end of the file. Throws ValueError for a name or value that cannot be written
    // (empty name, line breaks, "=" in a key, "]" in a section name, NUL bytes).
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key's line; returns false when there was none.
    bool remove(std::string_view section, std::string_view key);

    // Section names as spelled in the file, in order, each once.
    std::vector<std::string> sections() const;

    // Key names of a section as spelled in the file, in order, each once.
    std::vector<std::string> keys(std::string_view section) const;

    // Replaces the file atomically: writes a temporary file in the same folder, syncs
    // it, renames it over the target and syncs the folder, so a reader sees either the
    // old or the new file, never a part. Throws IoError.
    void save(const std::filesystem::path& path) const;

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        Kind kind = Kind::Other;
        std::string raw;    // the line as read, without its line end
        std::string name;   // section name or key, trimmed
        std::string value;  // Entry only, trimmed
    };

    // Index of the first header of the section, or npos.
    size_t findSection(std::string_view section) const;
    // Index of the key's line in the section starting at header index s, or npos.
    size_t findEntry(size_t s, std::string_view key) const;
    // One past the last line belonging to the section whose header is at index s.
    size_t sectionEnd(size_t s) const;

    std::vector<Line> lines_;
    bool bom_ = false;
};

}  // namespace rarove::db
