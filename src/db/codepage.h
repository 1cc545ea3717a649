// Text conversion between the code pages of table files and UTF-8 held in memory. Our own
// tables are code page 1250; tables other programs wrote name theirs in the language-driver
// byte of the header.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rarove::db {

enum class CodePage { Cp1250, Cp1252, Cp1251, Cp437, Cp850, Cp852, Cp866, Mazovia };

// Every byte maps to one character; bytes a code page leaves undefined map to the control
// characters of the same value, so any file reads and writes back unchanged.
std::string toUtf8(std::string_view bytes, CodePage page);
std::string cp1250ToUtf8(std::string_view bytes);

// The Unicode character of one code page 1250 byte.
char32_t cp1250CodePoint(unsigned char byte);

// Romanian letters with a comma below (U+0218..U+021B) are stored as their cedilla forms,
// which code page 1250 has. Returns false (and leaves out unspecified) when a character has
// no code page 1250 form; the caller reports the value.
bool utf8ToCp1250(std::string_view text, std::string& out);

// Language-driver byte of the dBase header for code page 1250 (Eastern European Windows).
constexpr unsigned char kLanguageDriverCp1250 = 0xC8;

// The code page a language-driver byte (header byte 29) names: 0 means the default, 1250.
// nullopt for a byte naming a code page we have no table for.
std::optional<CodePage> codePageOfLanguageDriver(unsigned char byte);
// "1250", "866", "Mazovia".
std::string_view codePageName(CodePage page);

}  // namespace rarove::db
