// Text helpers shared by every form: the two fixed lists, the tax-kind index, name tidying,
// filter-condition joining, trimming and upper-casing.
//
// Texts are UTF-8 in memory, but the system's own texts (tax kinds, fee names, village and
// group names) are plain ASCII Romanian without diacritics, so upper-casing touches ASCII
// letters only; any other byte is left as it is.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rarove::app {

// Tax kinds 1 to 5 (element 0 is kind 1). Kind 5, "Alte taxe", covers every other group.
inline constexpr std::array<std::string_view, 5> kTaxKinds = {
    "Impozit pe cladiri", "Impozit pe teren intravilan", "Impozit pe teren extravilan",
    "Impozit pe mijloace de transport", "Alte taxe"};

// Fee names 1 to 5 (element 0 is fee 1).
inline constexpr std::array<std::string_view, 5> kFeeNames = {"Concesionari", "Iluminat",
                                                              "Apa potabila", "PSI", "Paza"};

// ASCII letters a-z become A-Z; every other byte is kept.
std::string toUpperAscii(std::string_view text);

// Removes leading and trailing spaces and control characters (every byte up to 0x20).
std::string trim(std::string_view text);

// Index 1 to 4 of the tax kind whose name equals the group name (compared upper-cased),
// 5 for any other group.
int taxKindIndex(std::string_view group);

// Trims, then collapses every run of spaces inside the text to a single space.
std::string tidyName(std::string_view text);

// Characters of a UTF-8 text (its bytes that do not continue a character).
std::size_t charCount(std::string_view text);

// At most `chars` characters of a UTF-8 text (never half of one).
std::string firstCharacters(std::string_view text, std::size_t chars);

// True when the text holds a control character (a byte below 0x20, or 0x7F).
bool hasControlCharacters(std::string_view text);

// Trims, then joins adjacent parenthesised filter conditions: every ")(" becomes
// ") AND (". An empty text stays empty.
std::string joinConditions(std::string_view text);

}  // namespace rarove::app
