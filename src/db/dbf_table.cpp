/*
 * Reads and writes dBase table files. It parses a file's header into field definitions, byte
 * offsets, null-flag bits and a reason the table must stay read-only, then decodes record bytes
 * into cell values and encodes values into fixed-width field bytes. Changes stay in memory:
 * overlays of changed records and a buffer of appended ones, which every read merges over the
 * file. pendingWrites turns them into file regions; after those regions are written, finishCommit
 * adopts them, or discardPendingChanges drops them. Equality indexes over single fields are built
 * on first lookup and kept in step across commits; refreshIfChanged reloads the header when
 * another process has changed the file.
 */
#include "db/dbf_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>

#include "db/codepage.h"
#include "db/errors.h"

namespace rarove::db {
namespace {

// Upper bound on recordCount() that append enforces, leaving headroom below the signed 32-bit
// limit.
constexpr std::uint32_t kMaxRecords = 0x7FFFFFF0u;

// Little-endian 16-bit read: the bytes 0x61 0x00 give 97.
std::uint16_t le16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      (static_cast<unsigned char>(p[1]) << 8));
}
std::uint32_t le32(const char* p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24);
}
// Takes a 32-bit value but writes only its low 16 bits.
void put16(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Uppercases only a to z, so the bytes of UTF-8 multi-byte characters pass unchanged.
std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// dBase pads with spaces, but files from other programs may pad with NUL bytes; both count as
// blank.
bool isBlankByte(char c) {
    return c == ' ' || c == '\0';
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlankByte(s.back()))
        s.remove_suffix(1);
    return s;
}
std::string_view trimBoth(std::string_view s) {
    while (!s.empty() && isBlankByte(s.front()))
        s.remove_prefix(1);
    return trimRight(s);
}

// Gregorian leap rule: 2000 has a 29 February, 1900 does not; years outside 1..9999 are refused.
bool validYmd(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dm = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) dm = 29;
    return d <= dm;
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers check allDigits first; no sign or overflow handling here.
int toInt(std::string_view s) {
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// Rounds a plain decimal text (optional '-', digits, optional '.' and digits) to a number
// of decimals, half to even, and pads the decimals with zeros.
std::string roundDecimalText(std::string_view text, int decimals) {
    // Worked example: "2.345" at 2 decimals gives digits "2345" and keep 3; the dropped digit is 5
    // with nothing after it and the kept last digit 4 is even, so the result is "2.34", while
    // "2.355" rounds up to "2.36".
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    auto dot = text.find('.');
    std::string intPart(text.substr(0, dot));
    std::string frac(dot == std::string_view::npos ? "" : text.substr(dot + 1));
    if (intPart.empty()) intPart = "0";
    std::string digits = intPart + frac;
    // keep counts the digits left: every whole digit plus the wanted decimals.
    const size_t keep = intPart.size() + static_cast<size_t>(decimals);
    if (digits.size() > keep) {
        // first is the first dropped digit; rest says whether any later dropped digit is non-zero,
        // which decides whether a 5 is an exact half.
        const char first = digits[keep];
        bool rest = std::any_of(digits.begin() + static_cast<long>(keep) + 1, digits.end(),
                                [](char c) { return c != '0'; });
        digits.resize(keep);
        // Above half rounds up; an exact half rounds up only when the kept last digit is odd.
        bool up =
            first > '5' || (first == '5' && (rest || (keep > 0 && (digits.back() - '0') % 2 == 1)));
        if (first == '5' && !rest && keep == 0) up = false;
        // Carry propagation: "9.995" at 2 decimals keeps "999", rounds up to "000", then gains a
        // leading 1, giving "1000" and so "10.00".
        if (up) {
            int i = static_cast<int>(digits.size()) - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i < 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[static_cast<size_t>(i)];
        }
    } else {
        // Too few decimals: pad with zeros, so "7" at 2 decimals becomes "700", read as "7.00".
        digits.append(keep - digits.size(), '0');
    }
    // The last `decimals` digits form the fraction; leading zeros of the whole part are stripped
    // down to a single "0".
    std::string ip = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    std::string fp = digits.substr(digits.size() - static_cast<size_t>(decimals));
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    // A value that rounds to zero loses its minus sign: "-0.004" at 2 decimals gives "0.00".
    bool zero = ip == "0" && fp.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += ip;
    if (decimals > 0) out += "." + fp;
    return out;
}

// Fixed notation without a precision gives the shortest text that reads back as the same double,
// so 0.1 gives "0.1" and not a long binary expansion; a failed conversion gives "nan".
std::string shortestText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return "nan";
    return std::string(buf, r.ptr);
}

// The field types the engine writes (dBase III+).
bool writtenType(FieldType t) {
    // Float is included because it is stored as text like Numeric.
    return t == FieldType::Char || t == FieldType::Numeric || t == FieldType::Float ||
           t == FieldType::Date || t == FieldType::Logical;
}

// Version bytes that mark Visual FoxPro; isFoxPro adds 0xF5 and 0xFB, and the result is passed on
// when a memo file is opened.
bool isVisualFoxPro(unsigned char version) {
    return version == 0x30 || version == 0x31 || version == 0x32;
}
bool isFoxPro(unsigned char version) {
    return isVisualFoxPro(version) || version == 0xF5 || version == 0xFB;
}

std::string hexByte(unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

// A field's type letter as a message shows it.
std::string printableType(char type) {
    // Bytes outside printable ASCII are shown in hex, so a stray control byte never reaches a
    // message raw.
    const auto b = static_cast<unsigned char>(type);
    return b > 0x20 && b < 0x7F ? std::string(1, type) : hexByte(b);
}

// Names the format in the read-only reason; unknown version bytes get a generic word.
std::string formatName(unsigned char version) {
    switch (version) {
        case 0x03:
            return "dBase III";
        case 0x04:
            return "dBase 7";
        case 0x05:
            return "dBase 5";
        case 0x30:
        case 0x31:
        case 0x32:
            return "Visual FoxPro";
        case 0x43:
        case 0x63:
            return "dBase IV SQL";
        case 0x83:
            return "dBase III cu memo";
        case 0x8B:
            return "dBase IV cu memo";
        case 0x8C:
            return "dBase 7 cu memo";
        case 0xCB:
            return "dBase IV SQL cu memo";
        case 0xF5:
            return "FoxPro cu memo";
        case 0xFB:
            return "FoxBASE";
        default:
            return "necunoscut";
    }
}

// Little-endian 64-bit read, reinterpreted as signed for currency values.
std::int64_t le64(const char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<std::int64_t>(v);
}

// Julian day and milliseconds since midnight as "YYYY-MM-DDTHH:MM:SS"; nullopt for day 0
// and for days outside the years 1..9999.
std::optional<std::string> julianDateTime(std::uint32_t day, std::uint32_t ms) {
    // Julian day 0 is how an empty date-time is stored.
    if (day == 0) return std::nullopt;
    // Days from 1970-01-01 (Julian day 2440588), then the civil date of that day.
    std::int64_t z = static_cast<std::int64_t>(day) - 2440588 + ms / 86400000u;
    // Milliseconds beyond one day were already carried into the day count on the line above; rest
    // is the time within the day.
    const std::uint32_t rest = ms % 86400000u;
    // Shifts to days counted from 0000-03-01 in 400-year eras, so the leap day is the last day of
    // a year; Julian day 2440588 with 0 ms traces to era 4, day of year 306, month 1, giving
    // 1970-01-01T00:00:00.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    // Years outside 1..9999 cannot be written as four-digit ISO text, so they read as NULL.
    if (y < 1 || y > 9999) return std::nullopt;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02u:%02u:%02u", static_cast<int>(y),
                  static_cast<int>(m), static_cast<int>(d), rest / 3600000u, rest / 60000u % 60,
                  rest / 1000u % 60);
    return std::string(buf);
}

// Ten-thousandths as exact decimal text: 123456 is "12.3456".
std::string currencyText(std::int64_t v) {
    // Negating in unsigned arithmetic also handles the most negative int64; -5 gives "-0.0005".
    const bool negative = v < 0;
    const std::uint64_t a =
        negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(a / 10000),
                  static_cast<unsigned long long>(a % 10000));
    return buf;
}

// A stored number as exact decimal text, any number of digits: "+007.50" is "7.50";
// nullopt for blanks, stars and anything not a number.
std::optional<std::string> exactNumberText(std::string_view text) {
    // Examples: "+007.50" gives "7.50", ".5" gives "0.5", "5." gives "5", and a blank field or
    // "***" gives nullopt.
    text = trimBoth(text);
    std::string out;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        if (text.front() == '-') out = "-";
        text.remove_prefix(1);
    }
    const auto dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    const std::string_view frac =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if ((whole.empty() && frac.empty()) || (!whole.empty() && !allDigits(whole)) ||
        (!frac.empty() && !allDigits(frac)))
        return std::nullopt;
    // Strips leading zeros but keeps one, so "000" becomes "0".
    while (whole.size() > 1 && whole.front() == '0')
        whole.remove_prefix(1);
    out += whole.empty() ? "0" : std::string(whole);
    if (!frac.empty()) out += "." + std::string(frac);
    // A negative zero such as "-0.00" loses its sign, so it compares equal to "0.00" as text.
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- number and date helpers

std::optional<std::string> fitNumberText(std::string_view exact, int width, int decimals) {
    // A number whose whole part fits but not all its decimals keeps the decimals that fit,
    // rounded half to even from the exact text at that many places (never rounded twice).
    for (int d = decimals; d >= 0; --d) {
        // Tries the field's decimals first and drops one place at a time: "123.456" in width 5
        // with 2 decimals gives "123.46" (six characters, too wide), then "123.5", which fits.
        const std::string s = roundDecimalText(exact, d);
        // Right-aligned and left-padded with spaces to exactly `width` characters, as dBase stores
        // numbers.
        if (static_cast<int>(s.size()) <= width)
            return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
    }
    // Even with no decimals the whole part is too wide: "123" does not fit width 2.
    return std::nullopt;
}

std::optional<std::string> formatNumber(double value, int width, int decimals) {
    // Infinities, NaN and magnitudes of 1e19 or more are refused before they are turned into text.
    if (!std::isfinite(value) || std::fabs(value) >= 1e19) return std::nullopt;
    return fitNumberText(shortestText(value), width, decimals);
}

// An integer needs no rounding but still passes through fitNumberText, which pads it: 7 at 2
// decimals becomes "7.00".
std::optional<std::string> formatNumber(std::int64_t value, int width, int decimals) {
    return fitNumberText(std::to_string(value), width, decimals);
}

// Parses stored number text into an integer and a count of decimals: "  -12.50" gives scaled -1250
// and scale 2; a text without a dot has scale 0.
bool parseStoredNumber(std::string_view text, std::int64_t& scaled, int& scale) {
    text = trimBoth(text);
    if (text.empty()) return false;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t v = 0;
    int digits = 0;
    scale = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // At most 18 digits, so the value stays below 10^18 and fits int64; longer numbers are
            // refused.
            if (digits >= 18) return false;
            v = v * 10 + (c - '0');
            ++digits;
            if (scale >= 0) ++scale;
        } else if (c == '.' && scale < 0) {
            scale = 0;
        } else {
            return false;  // stars of an overflow, stray bytes
        }
    }
    // A lone sign or dot is not a number.
    if (digits == 0) return false;
    if (scale < 0) scale = 0;
    scaled = negative ? -v : v;
    return true;
}

// Accepts "2010-03-31", "31.03.2010" or "20100331" and returns the stored form "20100331"; a date
// that does not exist, such as 30 February, gives nullopt.
std::optional<std::string> normaliseDate(std::string_view text) {
    text = trimBoth(text);
    int y = 0, m = 0, d = 0;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && allDigits(text.substr(0, 4)) &&
        allDigits(text.substr(5, 2)) && allDigits(text.substr(8, 2))) {
        y = toInt(text.substr(0, 4));
        m = toInt(text.substr(5, 2));
        d = toInt(text.substr(8, 2));
    } else if (text.size() == 10 && text[2] == '.' && text[5] == '.' &&
               allDigits(text.substr(0, 2)) && allDigits(text.substr(3, 2)) &&
               allDigits(text.substr(6, 4))) {
        d = toInt(text.substr(0, 2));
        m = toInt(text.substr(3, 2));
        y = toInt(text.substr(6, 4));
    } else if (text.size() == 8 && allDigits(text)) {
        y = toInt(text.substr(0, 4));
        m = toInt(text.substr(4, 2));
        d = toInt(text.substr(6, 2));
    } else {
        return std::nullopt;
    }
    if (!validYmd(y, m, d)) return std::nullopt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return std::string(buf);
}

// ---------------------------------------------------------------- opening and creating

std::unique_ptr<DbfTable> DbfTable::open(const std::filesystem::path& path, TextEncoding encoding) {
    // The file is opened for reading only; writes go through the regions pendingWrites returns.
    std::unique_ptr<DbfTable> t(new DbfTable());
    t->path_ = path;
    t->encoding_ = encoding;
    t->file_ = io::File::open(path, io::OpenMode::Read);
    t->loadHeader();
    return t;
}

// Each check below throws FormatError before any member except stat_ is set, so a failed reload
// leaves the previous field layout in place.
void DbfTable::loadHeader() {
    const std::string name = path_.filename().string();
    stat_ = file_.stat();
    const std::uint64_t fileSize = stat_.size;
    char head[32];
    // A dBase header is at least 32 bytes; a shorter file is not a table.
    if (fileSize < 32 || file_.readAt(head, 32, 0) != 32)
        throw FormatError("Fisierul " + name + " nu este o tabela dBase (antet incomplet)");
    const auto version = static_cast<unsigned char>(head[0]);
    if (version == 0x02)
        throw FormatError("Fisierul " + name +
                          " este o tabela dBase II, format pe care programul nu il citeste");
    // dBase 7 keeps 48-byte field descriptors (32-character names) after a 68-byte header.
    const bool dbase7 = (version & 0x07) == 0x04;
    // dBase 7 is recognised by version bits, which covers both 0x04 and 0x8C.
    const bool visualFox = isVisualFoxPro(version);
    const std::size_t first = dbase7 ? 68 : 32;
    const std::size_t step = dbase7 ? 48 : 32;
    // Header fields: record count at bytes 4 to 7, header length at 8 and 9, record length at 10
    // and 11.
    const std::uint16_t headerLength = le16(head + 8);
    const std::uint16_t recordLength = le16(head + 10);
    std::uint32_t count = le32(head + 4);
    // The header must at least reach past the fixed part, leaving room for the 0x0D terminator,
    // and cannot be longer than the file.
    if (headerLength < first + 1 || headerLength > fileSize)
        throw FormatError("Fisierul " + name + " nu este o tabela dBase (lungime antet " +
                          std::to_string(headerLength) + ")");
    if (recordLength < 1)
        throw FormatError("Fisierul " + name + " nu este o tabela dBase (lungime inregistrare " +
                          std::to_string(recordLength) + ")");
    std::string header(headerLength, '\0');
    if (file_.readAt(header.data(), headerLength, 0) != headerLength)
        throw FormatError("Fisierul " + name + " are antetul incomplet");

    std::vector<std::string> notes;
    // The language driver at byte 29 picks the code page only for tables opened in LanguageDriver
    // mode; all others read as 1250.
    const auto driver = static_cast<unsigned char>(head[29]);
    CodePage page = CodePage::Cp1250;
    if (encoding_ == TextEncoding::LanguageDriver) {
        if (auto named = codePageOfLanguageDriver(driver))
            page = *named;
        else
            notes.push_back("Tabela " + name + " are limba " + hexByte(driver) +
                            ", cu un cod de pagina necunoscut; textele ei se citesc in codul "
                            "de pagina 1250");
    }

    std::vector<FieldDef> fields;
    std::vector<int> offsets;
    std::vector<unsigned char> flags;
    int nullFlagsOffset = -1;
    int nullFlagsLength = 0;
    // Upper bound on descriptors; the loop normally ends earlier at the 0x0D terminator.
    const std::size_t maxFields = (headerLength - first) / step;
    // Byte 0 of each record is the deletion flag, so the first field starts at offset 1.
    int offset = 1;
    for (std::size_t i = 0; i < maxFields; ++i) {
        const char* d = header.data() + first + step * i;
        if (static_cast<unsigned char>(d[0]) == 0x0D) break;
        // Names are NUL-terminated within 11 bytes (32 in dBase 7), then trimmed, converted from
        // the table's code page and uppercased for matching.
        const std::string_view rawName(d, strnlen(d, dbase7 ? 32 : 11));
        const std::string fname = upperAscii(toUtf8(trimBoth(rawName), page));
        if (fname.empty()) throw FormatError("Tabela " + name + " are un camp fara nume");
        // Type letters are compared in upper case, so 'c' and 'C' read alike.
        const char type =
            static_cast<char>(std::toupper(static_cast<unsigned char>(d[dbase7 ? 32 : 11])));
        const int width = static_cast<unsigned char>(d[dbase7 ? 33 : 16]);
        const int decimals = static_cast<unsigned char>(d[dbase7 ? 34 : 17]);
        FieldDef f;
        f.name = fname;
        f.fileType = type;
        f.length = width;
        f.decimals = 0;
        // Binary fields of a fixed width; any other width reads as NULL.
        auto fixed = [&](FieldType t, int w) { f.type = width == w ? t : FieldType::Unreadable; };
        switch (type) {
            case 'C':
                // Clipper and FoxPro keep the high byte of a longer width in the decimals.
                f.type = FieldType::Char;
                // Example: width byte 0x2C with decimals byte 0x01 gives a length of 300.
                f.length = width | (decimals << 8);
                break;
            case 'N':
            case 'F':
                f.type = type == 'N' ? FieldType::Numeric : FieldType::Float;
                // A decimals count not below the width cannot be right and reads as 0.
                f.decimals = decimals < width ? decimals : 0;
                break;
            case 'D':
                f.type = FieldType::Date;
                break;
            case 'L':
                f.type = FieldType::Logical;
                break;
            case 'M':
                f.type = FieldType::Memo;
                break;
            case 'I':
            case '+':
                fixed(FieldType::Integer, 4);
                break;
            case 'Y':
                fixed(FieldType::Currency, 8);
                break;
            case 'O':
                fixed(FieldType::Double, 8);
                break;
            case 'B':
                // A double in Visual FoxPro; a binary memo in dBase 5 and 7.
                if (visualFox)
                    fixed(FieldType::Double, 8);
                else
                    f.type = FieldType::Unreadable;
                break;
            case 'T':
            case '@':
                fixed(FieldType::DateTime, 8);
                break;
            case 'V':
                f.type = FieldType::VarChar;
                break;
            case 'Q':
                f.type = FieldType::VarBinary;
                break;
            default:
                f.type = FieldType::Unreadable;  // G, P, W and types we do not know
                break;
        }
        // A zero-length field would make offsets and decoding meaningless, so the table is
        // refused.
        if (f.length < 1)
            throw FormatError("Tabela " + name + " are campul " + fname + " de lungime 0");
        if (type == '0') {
            // Visual FoxPro's _NullFlags: hidden from SQL, applied to the other fields.
            if (nullFlagsOffset < 0) {
                // Only the first _NullFlags field is used; each takes its bytes in the record
                // either way, so later offsets stay right.
                nullFlagsOffset = offset;
                nullFlagsLength = f.length;
            }
            offset += f.length;
            continue;
        }
        // Unreadable fields stay in the list, so offsets and column order hold, but every value
        // reads as NULL.
        if (f.type == FieldType::Unreadable) {
            f.readable = false;
            notes.push_back("Tabela " + name + ": campul " + fname + " de tipul '" +
                            printableType(type) +
                            "' nu poate fi citit; valorile lui se citesc NULL");
        }
        offsets.push_back(offset);
        offset += f.length;
        // Byte 18 holds the field flags (0x02 marks a nullable field in Visual FoxPro); dBase 7
        // descriptors use another layout, so 0 is taken.
        flags.push_back(dbase7 ? 0 : static_cast<unsigned char>(d[18]));
        fields.push_back(std::move(f));
    }
    // Fields that end past the record length would read beyond each record's bytes.
    if (offset > recordLength)
        throw FormatError("Tabela " + name + " are campuri mai lungi (" + std::to_string(offset) +
                          ") decat inregistrarea (" + std::to_string(recordLength) + ")");

    // Bits of _NullFlags, in field order: a varchar's "shorter than its width" bit, then the
    // null bit of a field marked nullable.
    std::vector<int> nullBits(fields.size(), -1), lengthBits(fields.size(), -1);
    // Bits are handed out in field order. Fields A varchar, B nullable and C nullable varchar get
    // A length bit 0, B null bit 1, C length bit 2 and C null bit 3; a bit past the flags' size is
    // still counted but left as -1.
    if (nullFlagsOffset >= 0) {
        int bit = 0;
        const int bits = nullFlagsLength * 8;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].type == FieldType::VarChar || fields[i].type == FieldType::VarBinary) {
                if (bit < bits) lengthBits[i] = bit;
                ++bit;
            }
            if (visualFox && (flags[i] & 0x02)) {
                if (bit < bits) {
                    nullBits[i] = bit;
                    fields[i].nullable = true;
                }
                ++bit;
            }
        }
    }

    // Names equal without regard to case: the later one gets a suffix, so SQL can name both.
    std::set<std::string> seen;
    // Example: two fields NUME become NUME and NUME_2, a third becomes NUME_3; k keeps rising
    // until the name is unused.
    for (auto& f : fields) {
        if (seen.insert(f.name).second) continue;
        std::string renamed;
        for (int k = 2; renamed.empty() || seen.count(renamed); ++k)
            renamed = f.name + "_" + std::to_string(k);
        notes.push_back("Tabela " + name + " are doua campuri " + f.name +
                        "; al doilea se citeste ca " + renamed);
        f.name = renamed;
        seen.insert(renamed);
    }

    // A memo file is looked for only when some field is a memo.
    std::unique_ptr<MemoFile> memo;
    if (std::any_of(fields.begin(), fields.end(),
                    [](const FieldDef& f) { return f.type == FieldType::Memo; })) {
        memo = MemoFile::openBeside(path_, isFoxPro(version), version == 0x83);
        // Without the memo file the memo fields are marked unreadable, so they read as NULL and
        // unreadableColumns lists them.
        if (!memo) {
            notes.push_back("Tabela " + name +
                            " nu are fisierul memo alaturat (.dbt sau .fpt); campurile memo se "
                            "citesc NULL");
            for (auto& f : fields)
                if (f.type == FieldType::Memo) f.readable = false;
        }
    }

    // Records: the smaller of the header's count and what the file holds (the end marker
    // is not a record).
    std::uint64_t dataBytes = fileSize - headerLength;
    // With one-byte records a trailing 0x1A end marker would count as a whole record, so it is
    // dropped; with longer records the integer division below ignores it.
    if (recordLength == 1 && dataBytes > 0) {
        char last = 0;
        if (file_.readAt(&last, 1, fileSize - 1) == 1 && last == '\x1A') --dataBytes;
    }
    // Example: header 97 bytes, records 11 bytes, file 131 bytes gives 34 data bytes and room for
    // 3 records.
    const std::uint64_t room = dataBytes / recordLength;
    if (count != room)
        notes.push_back("Tabela " + name + ": antetul spune " + std::to_string(count) +
                        " inregistrari, fisierul are " + std::to_string(room) + "; se citesc " +
                        std::to_string(std::min<std::uint64_t>(count, room)));
    // The count is only ever lowered; records past the header's count stay unread, so they are
    // never read as rows.
    if (count > room) count = static_cast<std::uint32_t>(room);

    // What the engine writes: dBase III+ files with C, N, F, D and L fields, texts in 1250.
    std::string reason;
    // The first reason found is the one reported; a table is writable only when every check below
    // passes.
    for (const auto& f : fields) {
        if (!writtenType(f.type)) {
            reason = "are campul " + f.name + " de tipul '" + printableType(f.fileType) + "'";
            break;
        }
        if (f.type == FieldType::Char && f.length > 254) {
            reason = "are campul " + f.name + " mai lung de 254 de caractere";
            break;
        }
    }
    if (reason.empty() && nullFlagsOffset >= 0) reason = "are campul _NullFlags";
    if (reason.empty() && fields.empty()) reason = "nu are niciun camp";
    if (reason.empty() && version != 0x03)
        reason = "este in formatul " + formatName(version) + " (" + hexByte(version) + ")";
    // Driver 0 (none given) and the 1250 driver are the only ones that allow writing, and this is
    // checked only for tables read by their language driver.
    if (reason.empty() && encoding_ == TextEncoding::LanguageDriver && driver != 0 &&
        driver != kLanguageDriverCp1250)
        reason = "are limba " + hexByte(driver) + " (cod de pagina " +
                 (codePageOfLanguageDriver(driver)
                      ? std::string(codePageName(*codePageOfLanguageDriver(driver)))
                      : std::string("necunoscut")) +
                 ")";

    // All parsed state is stored together, after every check that can throw has passed.
    headerBytes_ = std::move(header);
    fields_ = std::move(fields);
    offsets_ = std::move(offsets);
    headerLength_ = headerLength;
    recordLength_ = recordLength;
    committedCount_ = count;
    productionIndexFlag_ = head[28] != 0;
    version_ = version;
    codePage_ = page;
    nullFlagsOffset_ = nullFlagsOffset;
    nullFlagsLength_ = nullFlagsLength;
    nullBits_ = std::move(nullBits);
    lengthBits_ = std::move(lengthBits);
    memo_ = std::move(memo);
    readOnlyReason_ = reason.empty() ? std::string()
                                     : "Tabela " + name +
                                           " a fost scrisa de alt program si se poate doar "
                                           "citi: " +
                                           reason;
    // Notes are recorded only now, so a header that failed to load adds none.
    for (auto& n : notes)
        note(std::move(n));
}

std::vector<std::string> DbfTable::unreadableColumns() const {
    std::vector<std::string> out;
    for (const auto& f : fields_)
        if (!f.readable) out.push_back(f.name);
    return out;
}

void DbfTable::requireWritable() const {
    if (!readOnlyReason_.empty()) throw ReadOnlyError(readOnlyReason_);
}

// Identical notes are kept once until takeNotes empties the list.
void DbfTable::note(std::string text) const {
    if (std::find(notes_.begin(), notes_.end(), text) == notes_.end())
        notes_.push_back(std::move(text));
}

// Hands over the collected notes and leaves the list empty.
std::vector<std::string> DbfTable::takeNotes() {
    return std::exchange(notes_, {});
}

// Builds the bytes of an empty dBase III file: header, descriptors, terminator and end marker.
std::string DbfTable::emptyFileBytes(const std::vector<FieldDef>& fields) {
    if (fields.empty() || fields.size() > 255) throw SqlError("Numar de campuri nepermis");
    // Only the types the engine writes: a field list taken from a table of another program
    // does not make a dBase III file with memo or binary fields.
    for (const auto& f : fields)
        if (!writtenType(f.type) || f.length < 1 || f.length > 254)
            throw SqlError("Campul " + f.name + " " + f.sqlType() +
                           " nu se poate crea intr-o tabela dBase III");
    // Record length includes the deletion-flag byte: fields of 10 and 8 bytes give 19.
    int recordLength = 1;
    for (const auto& f : fields)
        recordLength += f.length;
    if (recordLength > 4000)
        throw SqlError("Inregistrare prea lunga: " + std::to_string(recordLength));
    // 32 bytes of fixed header, 32 per field, 1 for the 0x0D terminator: two fields give 97, and
    // the file is 98 bytes with the 0x1A end marker.
    const std::uint32_t headerLength = 32 + 32 * static_cast<std::uint32_t>(fields.size()) + 1;
    std::string bytes(headerLength + 1, '\0');
    bytes[0] = 0x03;
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    // Byte 1 holds years since 1900 and must fit in a byte.
    bytes[1] = static_cast<char>(std::min(tmv.tm_year, 255));  // years since 1900
    bytes[2] = static_cast<char>(tmv.tm_mon + 1);
    bytes[3] = static_cast<char>(tmv.tm_mday);
    // The record count at bytes 4 to 7 stays zero in a new file.
    put16(&bytes[8], headerLength);
    put16(&bytes[10], static_cast<std::uint32_t>(recordLength));
    bytes[29] = static_cast<char>(kLanguageDriverCp1250);
    for (size_t i = 0; i < fields.size(); ++i) {
        char* d = &bytes[32 + 32 * i];
        const auto& f = fields[i];
        std::string n = upperAscii(f.name);
        // At most 10 bytes of the name are copied, so byte 10 stays zero and ends it.
        std::memcpy(d, n.data(), std::min<size_t>(n.size(), 10));
        // Float fields are written with the type letter N.
        d[11] = static_cast<char>(f.type == FieldType::Float ? 'N' : static_cast<char>(f.type));
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
    }
    bytes[headerLength - 1] = 0x0D;
    bytes[headerLength] = 0x1A;
    return bytes;
}

// A failed write or sync removes the half-written file before the error is passed on.
void DbfTable::create(const std::filesystem::path& path, const std::vector<FieldDef>& fields) {
    const std::string bytes = emptyFileBytes(fields);
    io::File f = io::File::open(path, io::OpenMode::CreateNew);
    try {
        f.writeAt(bytes.data(), bytes.size(), 0);
        f.sync();
    } catch (...) {
        f.close();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        throw;
    }
    f.close();
    // Syncing the folder makes the new file's directory entry durable as well as its contents.
    io::syncDirectory(path.parent_path());
}

// Stored names are uppercase, so uppercasing the wanted name makes the match ignore case; -1 when
// absent.
int DbfTable::fieldIndex(std::string_view name) const {
    const std::string u = upperAscii(name);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == u) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- reading

void DbfTable::readRecords(std::uint32_t first, std::uint32_t count, char* buffer) const {
    // Merges three sources: the file (with changed-record overlays) for committed records, the
    // appended buffer next, and '*' beyond. With 10 committed and 2 appended, reading 4 from
    // record 9 takes record 9 from the file, 10 and 11 from the buffer, and fills the fourth with
    // '*'.
    const std::uint32_t len = recordLength_;
    std::uint32_t fromFile = 0;
    // Only records below the committed count come from the file.
    if (first < committedCount_) fromFile = std::min(count, committedCount_ - first);
    if (fromFile > 0) {
        const std::size_t want = static_cast<std::size_t>(fromFile) * len;
        const std::size_t got =
            file_.readAt(buffer, want, headerLength_ + static_cast<std::uint64_t>(first) * len);
        if (got < want) std::memset(buffer + got, ' ', want - got);  // file shrank under us
        // Pending changes to committed records replace the bytes just read.
        if (!modified_.empty()) {
            for (auto it = modified_.lower_bound(first);
                 it != modified_.end() && it->first < first + fromFile; ++it)
                std::memcpy(buffer + static_cast<std::size_t>(it->first - first) * len,
                            it->second.data(), len);
        }
    }
    for (std::uint32_t k = fromFile; k < count; ++k) {
        const std::uint32_t recno = first + k;
        const std::uint32_t a = recno - committedCount_;
        // Records past the appended ones are filled with '*', so byte 0 carries the deletion mark
        // remove() writes.
        if (a < appendedCount_)
            std::memcpy(buffer + static_cast<std::size_t>(k) * len,
                        appended_.data() + static_cast<std::size_t>(a) * len, len);
        else
            std::memset(buffer + static_cast<std::size_t>(k) * len, '*', len);
    }
}

// One record with pending changes applied.
std::string DbfTable::readRecord(std::uint32_t recno) const {
    std::string r(recordLength_, ' ');
    readRecords(recno, 1, r.data());
    return r;
}

// The field's bytes with trailing padding removed.
std::string_view DbfTable::rawField(const char* record, int field) const {
    const auto& f = fields_[static_cast<size_t>(field)];
    return trimRight(std::string_view(record + offsets_[static_cast<size_t>(field)],
                                      static_cast<size_t>(f.length)));
}

// Bits are numbered from the least significant bit of the first flag byte: bit 10 is bit 2 of the
// second byte.
bool DbfTable::nullBit(const char* record, int bit) const {
    return (static_cast<unsigned char>(record[nullFlagsOffset_ + bit / 8]) >> (bit % 8)) & 1;
}

// Reads a memo value through the block number the record stores; every failure gives NULL.
void DbfTable::decodeMemo(std::string_view raw, int field, CellOutput& out) const {
    out.kind = CellOutput::Kind::Null;
    if (!memo_) return;
    std::uint64_t block = 0;
    // A 4-byte field holds the block number in binary; other widths hold it as decimal digits.
    if (raw.size() == 4) {
        block = le32(raw.data());  // Visual FoxPro
    } else {
        raw = trimBoth(raw);
        if (raw.empty()) return;  // no memo
        // More than ten digits cannot be a valid block number; only the first bad value per table
        // is noted.
        if (!allDigits(raw) || raw.size() > 10) {
            if (!memoDamageNoted_) {
                memoDamageNoted_ = true;
                note("Tabela " + fileName() + ": campul " +
                     fields_[static_cast<size_t>(field)].name +
                     " are numere de bloc memo gresite; valorile lor se citesc NULL");
            }
            return;
        }
        for (char c : raw)
            block = block * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Block 0 means the record has no memo.
    if (block == 0) return;
    auto memo = memo_->read(block);
    if (!memo) {
        if (!memoDamageNoted_) {
            memoDamageNoted_ = true;
            note("Tabela " + fileName() + ": valori ale campului " +
                 fields_[static_cast<size_t>(field)].name + " lipsesc din fisierul memo " +
                 memo_->path().filename().string() +
                 " (deteriorat sau trunchiat) si se citesc NULL");
        }
        return;
    }
    // A memo not flagged as text (a picture or object) reads as NULL.
    if (!memo->text) return;  // a picture or an object
    out.kind = CellOutput::Kind::Text;
    out.text = toUtf8(memo->bytes, codePage_);
}

// Turns one field of a record into a cell value; a set null bit makes any field NULL before its
// type is looked at.
void DbfTable::decode(const char* record, int field, CellOutput& out) const {
    const auto& f = fields_[static_cast<size_t>(field)];
    std::string_view raw(record + offsets_[static_cast<size_t>(field)],
                         static_cast<size_t>(f.length));
    if (nullFlagsOffset_ >= 0) {
        const int bit = nullBits_[static_cast<size_t>(field)];
        if (bit >= 0 && nullBit(record, bit)) {
            out.kind = CellOutput::Kind::Null;
            return;
        }
    }
    switch (f.type) {
        case FieldType::Char: {
            // Text keeps leading spaces but not trailing ones, so a blank field reads as empty
            // text, not NULL.
            raw = trimRight(raw);
            out.kind = CellOutput::Kind::Text;
            // Pure ASCII is the same in every code page, so the conversion is skipped.
            bool ascii = std::all_of(raw.begin(), raw.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (ascii)
                out.text.assign(raw);
            else
                out.text = toUtf8(raw, codePage_);
            return;
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            std::int64_t scaled = 0;
            int scale = 0;
            // Blanks, overflow stars and stray bytes read as NULL.
            if (!parseStoredNumber(raw, scaled, scale)) {
                out.kind = CellOutput::Kind::Null;
                return;
            }
            // Integer only when both the text and the field have no decimals: " 12" in N(5,0)
            // gives 12, while "12.50" gives the real 12.5 (1250 / 10^2).
            if (scale == 0 && f.decimals == 0) {
                out.kind = CellOutput::Kind::Integer;
                out.i = scaled;
            } else {
                static const double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                               1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                               1e14, 1e15, 1e16, 1e17, 1e18};
                out.kind = CellOutput::Kind::Real;
                // scale is at most 18 because parseStoredNumber allows at most 18 digits, so the
                // table lookup stays in range.
                out.d = static_cast<double>(scaled) / pow10[scale];
            }
            return;
        }
        case FieldType::Date: {
            raw = trimBoth(raw);
            // All-zero dates, like blank ones, read as NULL; stored "20100331" is given as
            // "2010-03-31".
            if (raw.size() != 8 || !allDigits(raw) || raw == "00000000") {
                out.kind = CellOutput::Kind::Null;
                return;
            }
            int y = toInt(raw.substr(0, 4)), m = toInt(raw.substr(4, 2)),
                d = toInt(raw.substr(6, 2));
            if (!validYmd(y, m, d)) {
                out.kind = CellOutput::Kind::Null;
                return;
            }
            out.kind = CellOutput::Kind::Text;
            out.text.assign(raw.substr(0, 4));
            out.text += '-';
            out.text.append(raw.substr(4, 2));
            out.text += '-';
            out.text.append(raw.substr(6, 2));
            return;
        }
        case FieldType::Logical: {
            // Uninitialised logicals ('?' or blank) read as NULL; true reads as 1 and false as 0.
            char c = raw.empty() ? ' ' : raw[0];
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y') {
                out.kind = CellOutput::Kind::Integer;
                out.i = 1;
            } else if (c == 'F' || c == 'f' || c == 'N' || c == 'n') {
                out.kind = CellOutput::Kind::Integer;
                out.i = 0;
            } else {
                out.kind = CellOutput::Kind::Null;
            }
            return;
        }
        case FieldType::Memo:
            decodeMemo(raw, field, out);
            return;
        case FieldType::Integer:
            out.kind = CellOutput::Kind::Integer;
            // The 32-bit value is reinterpreted as signed, so 0xFFFFFFFF reads as -1.
            out.i = static_cast<std::int32_t>(le32(raw.data()));
            return;
        case FieldType::Currency:
            out.kind = CellOutput::Kind::Text;
            // Currency is given as exact decimal text, never as a double.
            out.text = currencyText(le64(raw.data()));
            return;
        case FieldType::Double: {
            const std::uint64_t bits = static_cast<std::uint64_t>(le64(raw.data()));
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            // A NaN double reads as NULL.
            out.kind = std::isnan(d) ? CellOutput::Kind::Null : CellOutput::Kind::Real;
            out.d = d;
            return;
        }
        case FieldType::DateTime: {
            // A field of spaces or NUL bytes is empty; otherwise the first four bytes are the
            // Julian day and the next four the milliseconds.
            auto text = trimBoth(raw).empty()
                            ? std::nullopt
                            : julianDateTime(le32(raw.data()), le32(raw.data() + 4));
            out.kind = text ? CellOutput::Kind::Text : CellOutput::Kind::Null;
            if (text) out.text = std::move(*text);
            return;
        }
        case FieldType::VarChar:
        case FieldType::VarBinary: {
            // Shorter than the width: the last byte holds the length.
            const int bit = lengthBits_[static_cast<size_t>(field)];
            // When the length bit is set the last byte gives the length, capped at width minus one
            // so the length byte itself is never part of the value.
            if (bit >= 0 && nullBit(record, bit))
                raw = raw.substr(
                    0, std::min<size_t>(static_cast<unsigned char>(raw.back()), raw.size() - 1));
            if (f.type == FieldType::VarBinary) {
                out.kind = CellOutput::Kind::Blob;
                out.text.assign(raw);
            } else {
                out.kind = CellOutput::Kind::Text;
                out.text = toUtf8(raw, codePage_);
            }
            return;
        }
        case FieldType::Unreadable:
            out.kind = CellOutput::Kind::Null;
            return;
    }
}

// Like decode, but Numeric and Float come as exact decimal text from the stored digits; other
// types go to decode unchanged.
void DbfTable::decodeExact(const char* record, int field, CellOutput& out) const {
    const auto& f = fields_[static_cast<size_t>(field)];
    if (f.type != FieldType::Numeric && f.type != FieldType::Float) {
        decode(record, field, out);
        return;
    }
    if (nullFlagsOffset_ >= 0) {
        const int bit = nullBits_[static_cast<size_t>(field)];
        if (bit >= 0 && nullBit(record, bit)) {
            out.kind = CellOutput::Kind::Null;
            return;
        }
    }
    // The whole field is passed, padding included; exactNumberText trims it.
    auto text = exactNumberText(std::string_view(record + offsets_[static_cast<size_t>(field)],
                                                 static_cast<size_t>(f.length)));
    out.kind = text ? CellOutput::Kind::Text : CellOutput::Kind::Null;
    if (text) out.text = std::move(*text);
}

// ---------------------------------------------------------------- encoding

void DbfTable::valueError(int field, const std::string& shown, const std::string& why) const {
    // Every message names the value, the reason, the field with its SQL type and the table.
    const auto& f = fields_[static_cast<size_t>(field)];
    throw ValueError("Valoarea " + shown + " " + why + " in campul " + f.name + " " + f.sqlType() +
                     " al tabelei " + fileName());
}

// Writes one value into a record's field bytes, filling the field's whole width; a value the field
// cannot hold throws ValueError and leaves the field's bytes as they were.
void DbfTable::encode(char* record, int field, const CellInput& v) const {
    const auto& f = fields_[static_cast<size_t>(field)];
    char* dst = record + offsets_[static_cast<size_t>(field)];
    const size_t width = static_cast<size_t>(f.length);
    // Builds the value's text only when a message needs it.
    auto shown = [&]() -> std::string {
        switch (v.kind) {
            case CellInput::Kind::Integer:
                return std::to_string(v.i);
            case CellInput::Kind::Real:
                return shortestText(v.d);
            case CellInput::Kind::Text: {
                // Control characters are shown by their code, never sent raw to a screen.
                std::string t;
                for (const char c : v.text) {
                    if (static_cast<unsigned char>(c) < 0x20) {
                        char code[8];
                        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
                        t += code;
                    } else {
                        t += c;
                    }
                }
                return "\"" + t + "\"";
            }
            default:
                return "NULL";
        }
    };
    switch (f.type) {
        case FieldType::Char: {
            std::string bytes;
            // NULL writes an all-blank field; numbers are written as their text.
            if (v.kind == CellInput::Kind::Null) {
                // blank
            } else if (v.kind == CellInput::Kind::Integer) {
                bytes = std::to_string(v.i);
            } else if (v.kind == CellInput::Kind::Real) {
                bytes = shortestText(v.d);
            } else if (!utf8ToCp1250(v.text, bytes)) {
                // Text must be representable in code page 1250, the only one written.
                valueError(field, shown(), "contine caractere care nu se pot scrie");
            }
            // A text field holds no control characters (line breaks, tabs, escapes): they
            // would reach every screen, list and printed page that shows the field.
            if (std::any_of(bytes.begin(), bytes.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
                valueError(field, shown(), "contine caractere de control");
            // Trailing blanks are not part of the value: CHAR fields read back trimmed.
            while (!bytes.empty() && bytes.back() == ' ')
                bytes.pop_back();
            // Width is checked after trailing blanks go, so "ab  " fits a CHAR(2).
            if (bytes.size() > width) valueError(field, shown(), "nu incape");
            std::memcpy(dst, bytes.data(), bytes.size());
            // The rest of the field is padded with spaces.
            std::memset(dst + bytes.size(), ' ', width - bytes.size());
            return;
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            std::optional<std::string> text;
            switch (v.kind) {
                // NULL and blank text both write an all-blank number, which reads back as NULL.
                case CellInput::Kind::Null:
                    std::memset(dst, ' ', width);
                    return;
                case CellInput::Kind::Integer:
                    text = formatNumber(v.i, f.length, f.decimals);
                    break;
                case CellInput::Kind::Real:
                    if (!std::isfinite(v.d)) valueError(field, shown(), "nu este un numar");
                    text = formatNumber(v.d, f.length, f.decimals);
                    break;
                case CellInput::Kind::Text: {
                    auto t = trimBoth(v.text);
                    if (t.empty()) {
                        std::memset(dst, ' ', width);
                        return;
                    }
                    std::int64_t scaled = 0;
                    int scale = 0;
                    // Checked for the same form reads accept, so anything written reads back as a
                    // number; it also refuses more than 18 digits.
                    if (!parseStoredNumber(t, scaled, scale))
                        valueError(field, shown(), "nu este un numar");
                    // A leading '+' is dropped before rounding: "12.345" into N(6,2) rounds half
                    // to even to " 12.34".
                    text = fitNumberText(t.front() == '+' ? t.substr(1) : t, f.length, f.decimals);
                    break;
                }
            }
            if (!text) valueError(field, shown(), "nu incape");
            // fitNumberText pads to exactly the field's width, so copying `width` bytes copies the
            // whole text.
            std::memcpy(dst, text->data(), width);
            return;
        }
        case FieldType::Date: {
            // NULL or blank text leaves the date blank.
            if (v.kind == CellInput::Kind::Null ||
                (v.kind == CellInput::Kind::Text && trimBoth(v.text).empty())) {
                std::memset(dst, ' ', width);
                return;
            }
            if (v.kind != CellInput::Kind::Text) valueError(field, shown(), "nu este o data");
            // Any of the three forms normaliseDate takes is stored as YYYYMMDD.
            auto d = normaliseDate(v.text);
            if (!d) valueError(field, shown(), "nu este o data");
            std::memcpy(dst, d->data(), 8);
            return;
        }
        case FieldType::Logical: {
            // Numbers give T when non-zero; text accepts T, Y, DA, 1 and F, N, NU, 0 in any case;
            // NULL and blank text store '?', which reads back as NULL.
            char c = '?';
            if (v.kind == CellInput::Kind::Integer || v.kind == CellInput::Kind::Real) {
                c = (v.kind == CellInput::Kind::Integer ? v.i != 0 : v.d != 0) ? 'T' : 'F';
            } else if (v.kind == CellInput::Kind::Text) {
                auto t = upperAscii(trimBoth(v.text));
                if (t == "T" || t == "Y" || t == "DA" || t == "1")
                    c = 'T';
                else if (t == "F" || t == "N" || t == "NU" || t == "0")
                    c = 'F';
                else if (!t.empty())
                    valueError(field, shown(), "nu este o valoare logica");
            }
            dst[0] = c;
            return;
        }
        case FieldType::Memo:
        case FieldType::Integer:
        case FieldType::Currency:
        case FieldType::Double:
        case FieldType::DateTime:
        case FieldType::VarChar:
        case FieldType::VarBinary:
        case FieldType::Unreadable:
            // A table with any of these fields always has a read-only reason, so the ReadOnlyError
            // is thrown before the value error is reached.
            requireWritable();  // a table with these fields is read-only
            valueError(field, shown(), "nu se poate scrie");
    }
}

// ---------------------------------------------------------------- pending changes

std::uint32_t DbfTable::append(std::string record) {
    // The record must be a whole encoded record; its deletion byte is set to blank so it is live.
    requireWritable();
    if (record.size() != recordLength_) throw Error("Inregistrare de lungime gresita");
    if (recordCount() >= kMaxRecords) throw Error("Tabela " + fileName() + " este plina");
    record[0] = ' ';
    appended_.append(record);
    ++appendedCount_;
    // The new record's number is committed plus appended records minus one; it is filed under its
    // keys for any built index.
    notePending(recordCount() - 1, record.data());
    return recordCount() - 1;
}

// Files a pending record under its key in every index already built; later indexes collect pending
// records when they are built.
void DbfTable::notePending(std::uint32_t recno, const char* record) {
    for (const auto& [field, index] : indexes_) {
        (void)index;
        pendingKeys_[field][keyOfRecord(record, field)].push_back(recno);
    }
}

// Changes to committed records go to the overlay; records appended in this unit are changed in
// place in the buffer.
void DbfTable::update(std::uint32_t recno, std::string record) {
    requireWritable();
    if (record.size() != recordLength_) throw Error("Inregistrare de lungime gresita");
    if (recno >= recordCount()) throw Error("Inregistrare inexistenta in " + fileName());
    notePending(recno, record.data());
    // A record changed twice keeps only its last bytes.
    if (recno < committedCount_)
        modified_[recno] = std::move(record);
    else
        std::memcpy(appended_.data() + static_cast<size_t>(recno - committedCount_) * recordLength_,
                    record.data(), recordLength_);
}

// Deleting rewrites the record with '*' in byte 0, so it goes through the same pending path as any
// change.
void DbfTable::remove(std::uint32_t recno) {
    std::string r = readRecord(recno);
    r[0] = '*';
    update(recno, std::move(r));
}

// Drops every pending change; built indexes describe the file only, so they stay.
void DbfTable::discardPendingChanges() {
    pendingKeys_.clear();
    modified_.clear();
    appended_.clear();
    appended_.shrink_to_fit();
    appendedCount_ = 0;
}

// Turns pending changes into file regions in this order: changed records, the appended tail, then
// the 32-byte header. The caller writes them, then calls finishCommit.
FileWrites DbfTable::pendingWrites() {
    oldKeys_.clear();
    FileWrites w;
    w.fileName = fileName();
    for (const auto& [recno, bytes] : modified_) {
        const std::uint64_t offset =
            headerLength_ + static_cast<std::uint64_t>(recno) * recordLength_;
        // Before the file changes, the old keys of changed records are taken, so finishCommit can
        // remove them from the indexes; records already deleted in the file were never indexed.
        if (!indexes_.empty()) {
            std::string old(recordLength_, ' ');
            if (file_.readAt(old.data(), recordLength_, offset) == recordLength_ &&
                !isDeleted(old.data())) {
                for (const auto& [field, index] : indexes_) {
                    (void)index;
                    oldKeys_[{field, recno}] = keyOfRecord(old.data(), field);
                }
            }
        }
        w.regions.push_back({offset, bytes});
    }
    if (appendedCount_ > 0) {
        // The appended records are followed by the 0x1A end marker.
        std::string tail = appended_;
        tail.push_back(0x1A);
        w.regions.push_back(
            {headerLength_ + static_cast<std::uint64_t>(committedCount_) * recordLength_,
             std::move(tail)});
    }
    // Header last: record count, date of the last change, and our change counter in the
    // bytes dBase keeps for multi-user use, so other processes notice the change.
    std::string head = headerBytes_.substr(0, 32);
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    head[1] = static_cast<char>(std::min(tmv.tm_year, 255));  // years since 1900
    head[2] = static_cast<char>(tmv.tm_mon + 1);
    head[3] = static_cast<char>(tmv.tm_mday);
    // The record count includes the appended records.
    put32(&head[4], recordCount());
    // Bytes 20 to 23 are a counter raised by one on every commit, so another process sees the
    // header change even when size and time match.
    put32(&head[20], le32(&head[20]) + 1);
    w.regions.push_back({0, std::move(head)});
    return w;
}

// Runs after the regions from pendingWrites are written; it moves changed records between index
// keys, adds appended records, then takes the committed state as the file's.
void DbfTable::finishCommit() {
    // Keep the indexes exact: move changed records from their old keys to their new
    // ones (old keys were taken before the file changed), and add appended records.
    for (auto& [field, index] : indexes_) {
        for (const auto& [recno, bytes] : modified_) {
            auto old = oldKeys_.find({field, recno});
            if (old != oldKeys_.end()) {
                auto it = index.map.find(old->second);
                if (it != index.map.end()) {
                    auto& list = it->second;
                    // The record leaves its old key's list; an empty list is removed so
                    // distinctKeys stays exact.
                    list.erase(std::remove(list.begin(), list.end(), recno), list.end());
                    if (list.empty()) index.map.erase(it);
                }
            }
            if (!isDeleted(bytes.data())) {
                auto& list = index.map[keyOfRecord(bytes.data(), field)];
                // Inserting at upper_bound keeps each list ascending; a record now deleted is not
                // added back.
                list.insert(std::upper_bound(list.begin(), list.end(), recno), recno);
            }
        }
    }
    oldKeys_.clear();
    const std::uint32_t first = committedCount_;
    // Taken before discardPendingChanges resets the appended count.
    const std::uint32_t total = recordCount();
    if (!indexes_.empty() && appendedCount_ > 0) {
        for (auto& [field, index] : indexes_) {
            for (std::uint32_t k = 0; k < appendedCount_; ++k) {
                const char* rec = appended_.data() + static_cast<size_t>(k) * recordLength_;
                // Appended records number above every existing one, so pushing them at the end
                // keeps lists ascending.
                index.map[keyOfRecord(rec, field)].push_back(first + k);
            }
        }
    }
    // Reload the header bytes we just wrote, and the file's identity.
    headerBytes_.resize(headerLength_);
    // The header is reread so refreshIfChanged compares against the bytes just written.
    file_.readAt(headerBytes_.data(), headerLength_, 0);
    committedCount_ = total;
    discardPendingChanges();
    // The file's new identity is stored, so this process's own commit is not later taken as
    // another process's change.
    stat_ = io::statPath(path_);
}

// ---------------------------------------------------------------- change detection

void DbfTable::forgetFileState() {
    // An empty state never equals a real file's, so the next refreshIfChanged reloads the header.
    stat_ = io::FileStat{};
}

// Reloads the header when the file was changed or replaced; returns true only when the field list
// changed too.
bool DbfTable::refreshIfChanged() {
    const io::FileStat now = io::statPath(path_);
    // Inode 0 is what statPath gives when the file is gone.
    if (now.inode == 0) throw IoError("Tabela " + fileName() + " nu mai exista");
    char head[32];
    bool changed = !(now == stat_);
    if (!changed) {
        // Same size and time can hide a quick rewrite in place: compare the header too.
        if (file_.readAt(head, 32, 0) == 32 && std::memcmp(head, headerBytes_.data(), 32) != 0)
            changed = true;
    }
    if (!changed) return false;
    // Pending changes were made against the old contents, so they cannot be kept across another
    // process's change.
    if (hasPendingChanges())
        throw Error("Tabela " + fileName() +
                    " a fost schimbata de alt proces in timpul unei operatii");
    const auto oldFields = fields_;
    // A different inode means the file was replaced, so the open handle still points at the old
    // file and is reopened.
    if (now.inode != stat_.inode) file_ = io::File::open(path_, io::OpenMode::Read);
    loadHeader();
    // Indexes describe the old contents and are rebuilt on next use.
    indexes_.clear();
    return oldFields != fields_;
}

// ---------------------------------------------------------------- equality index

std::string DbfTable::keyOfRecord(const char* record, int field) const {
    // Builds the index key of a field from record bytes; keyForValue must build the same key for
    // an equal value.
    const auto& f = fields_[static_cast<size_t>(field)];
    std::string_view raw(record + offsets_[static_cast<size_t>(field)],
                         static_cast<size_t>(f.length));
    switch (f.type) {
        case FieldType::Numeric:
        case FieldType::Float: {
            std::int64_t scaled = 0;
            int scale = 0;
            // A number that cannot be parsed (blank, stars) gets the empty key.
            if (!parseStoredNumber(raw, scaled, scale)) return std::string();
            static const double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                           1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
            // Numbers key by the bytes of their double, so " 12.5", "12.50" and "+12.5" share one
            // key.
            double d = static_cast<double>(scaled) / pow10[scale];
            if (d == 0) d = 0;  // -0 and 0 are one key
            std::string k(8, '\0');
            std::memcpy(k.data(), &d, 8);
            return k;
        }
        case FieldType::Date:
            return std::string(trimBoth(raw));
        case FieldType::Char:
            // Keys of a table in another code page are its texts in UTF-8.
            if (codePage_ != CodePage::Cp1250) return toUtf8(trimRight(raw), codePage_);
            // Tables in 1250 key by their raw bytes, which keyForValue matches by converting the
            // value to 1250.
            return std::string(trimRight(raw));
        default:
            return std::string(trimRight(raw));
    }
}

// The key a query value would have in the index; nullopt when the value cannot be looked up, and
// candidates then returns an empty list.
std::optional<std::string> DbfTable::keyForValue(int field, const CellInput& v) const {
    const auto& f = fields_[static_cast<size_t>(field)];
    switch (f.type) {
        case FieldType::Numeric:
        case FieldType::Float: {
            double d = 0;
            if (v.kind == CellInput::Kind::Integer)
                d = static_cast<double>(v.i);
            else if (v.kind == CellInput::Kind::Real)
                d = v.d;
            else
                return std::nullopt;
            // Integer 12 and real 12.0 give the same double and so the same key.
            if (d == 0) d = 0;
            std::string k(8, '\0');
            std::memcpy(k.data(), &d, 8);
            return k;
        }
        case FieldType::Date: {
            if (v.kind != CellInput::Kind::Text) return std::nullopt;
            auto t = v.text;
            // Only ISO text "YYYY-MM-DD" is looked up, as the key of YYYYMMDD.
            if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
            auto d = normaliseDate(t);
            if (!d) return std::nullopt;
            return *d;
        }
        case FieldType::Char: {
            std::string bytes;
            // For a table in another code page keys are UTF-8, so the query text is used as it is;
            // for 1250 it is converted, and text 1250 cannot hold has no key.
            if (v.kind == CellInput::Kind::Text && codePage_ != CodePage::Cp1250) {
                bytes = v.text;
            } else if (v.kind == CellInput::Kind::Text) {
                if (!utf8ToCp1250(v.text, bytes)) return std::nullopt;
            } else {
                return std::nullopt;
            }
            return bytes;
        }
        default:
            return std::nullopt;  // not indexed
    }
    return std::nullopt;
}

// Scans every committed record in blocks and files each live record's number under its key;
// pending changes are then filed separately.
void DbfTable::buildIndex(int field) {
    Index index;
    const std::uint32_t n = committedCount_;
    // About 1 MiB per read: 100-byte records give 10485 records per block, and a record longer
    // than 1 MiB still gives one.
    const std::uint32_t perBlock = std::max<std::uint32_t>(1, (1u << 20) / recordLength_);
    std::string block(static_cast<size_t>(perBlock) * recordLength_, ' ');
    std::string prevKeyStore;
    std::vector<std::uint32_t>* prevList = nullptr;
    for (std::uint32_t first = 0; first < n; first += perBlock) {
        const std::uint32_t count = std::min(perBlock, n - first);
        const std::size_t want = static_cast<std::size_t>(count) * recordLength_;
        const std::size_t got = file_.readAt(
            block.data(), want, headerLength_ + static_cast<std::uint64_t>(first) * recordLength_);
        // Only whole records that were read are indexed.
        const std::uint32_t have = static_cast<std::uint32_t>(got / recordLength_);
        for (std::uint32_t k = 0; k < have; ++k) {
            const char* rec = block.data() + static_cast<size_t>(k) * recordLength_;
            if (isDeleted(rec)) continue;
            std::string key = keyOfRecord(rec, field);
            // A run of equal keys reuses the previous list and skips the map lookup; lists come
            // out ascending because records are scanned in order.
            if (prevList && key == prevKeyStore) {
                prevList->push_back(first + k);
                continue;
            }
            auto& list = index.map[key];
            list.push_back(first + k);
            prevKeyStore = std::move(key);
            prevList = &list;
        }
    }
    indexes_[field] = std::move(index);
    // The pending changes made before the index existed.
    auto& pending = pendingKeys_[field];
    // Pending keys of this field are rebuilt from the current overlay and appended buffer.
    pending.clear();
    for (const auto& [recno, bytes] : modified_)
        pending[keyOfRecord(bytes.data(), field)].push_back(recno);
    for (std::uint32_t k = 0; k < appendedCount_; ++k)
        pending[keyOfRecord(appended_.data() + static_cast<size_t>(k) * recordLength_, field)]
            .push_back(committedCount_ + k);
}

// Record numbers that may hold the value: the indexed file records plus pending records filed
// under the same key.
std::vector<std::uint32_t> DbfTable::candidates(int field, const CellInput& value) {
    std::vector<std::uint32_t> out;
    auto key = keyForValue(field, value);
    // A value with no key gives an empty list.
    if (!key) return out;
    // The index is built on the first lookup of a field.
    if (!indexes_.count(field)) buildIndex(field);
    const auto& map = indexes_[field].map;
    if (auto it = map.find(*key); it != map.end()) out = it->second;
    if (hasPendingChanges()) {
        // Changed and appended records under the key they were given (a record changed
        // away from the key still comes from the index: callers re-check every candidate).
        const auto& pending = pendingKeys_[field];
        if (auto it = pending.find(*key); it != pending.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
        // A pending record may also sit in the index list under the same key, so the merged list
        // is sorted and duplicates removed.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

// Number of distinct keys in a built index; 0 when none has been built.
std::size_t DbfTable::distinctKeys(int field) const {
    auto it = indexes_.find(field);
    return it == indexes_.end() ? 0 : it->second.map.size();
}

}  // namespace rarove::db
