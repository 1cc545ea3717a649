// Numbers typed in the register's numeric boxes: decimals with four fractional digits,
// held as 64-bit integers scaled by 10 000, and their whole-number form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rarove::reg {

inline constexpr std::int64_t kScale = 10000;

// The value of a typed number times kScale: blanks around it, an optional sign, ","
// thousands separators, "." decimals, rounded half to even to four fractional digits. A
// blank text reads as 0; any other text that is not a number gives nothing.
std::optional<std::int64_t> readScaled(std::string_view text);

// A scaled value rounded to a whole number, halves to the even number.
std::int64_t roundToWhole(std::int64_t scaled);

// A scaled value as text with at most four fractional digits and no trailing zeros
// ("12.5", "3", "-0.0625").
std::string scaledText(std::int64_t scaled);

// Number of characters of a UTF-8 text.
std::size_t characterCount(std::string_view text);

}  // namespace rarove::reg
