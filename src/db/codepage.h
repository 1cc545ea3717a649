// Text conversion between the tables' code page 1250 and UTF-8 held in memory.
#pragma once

#include <string>
#include <string_view>

namespace rarove::db {

// Every byte maps to one character; the five bytes code page 1250 leaves undefined map to
// the control characters of the same value, so any file reads and writes back unchanged.
std::string cp1250ToUtf8(std::string_view bytes);

// The Unicode character of one code page 1250 byte.
char32_t cp1250CodePoint(unsigned char byte);

// Romanian letters with a comma below (U+0218..U+021B) are stored as their cedilla forms,
// which code page 1250 has. Returns false (and leaves out unspecified) when a character has
// no code page 1250 form; the caller reports the value.
bool utf8ToCp1250(std::string_view text, std::string& out);

// Language-driver byte of the dBase header for code page 1250 (Eastern European Windows).
constexpr unsigned char kLanguageDriverCp1250 = 0xC8;

}  // namespace rarove::db
