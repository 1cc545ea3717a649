/*
 * Reads, rounds and prints the register's decimal numbers, all held as 64-bit integers scaled by
 * kScale, and counts the characters of UTF-8 text. readScaled checks the typed text's shape before
 * handing it to the settings' number parser. roundToWhole and scaledText turn a scaled value into
 * a whole number or into display text.
 */
#include "register/numbers.h"

#include "app/settings.h"
#include "app/text.h"

namespace rarove::reg {

// Keeps app::parseSettingNumber's result in the same units as every other scaled value here.
static_assert(kScale == app::kSettingScale);

std::optional<std::int64_t> readScaled(std::string_view raw) {
    const std::string text = app::trim(raw);
    if (text.empty()) return 0;
    // Only one leading sign is accepted; a sign anywhere else fails the loop's character checks.
    size_t i = 0;
    if (text[i] == '-' || text[i] == '+') ++i;
    bool digit = false;
    bool point = false;
    size_t wholeDigits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
            if (!point) ++wholeDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c != ',' || point) {
            return std::nullopt;
        }
    }
    // More whole digits than any field holds would overflow the scaled value.
    if (!digit || wholeDigits > 14) return std::nullopt;
    return app::parseSettingNumber(text);
}

std::int64_t roundToWhole(std::int64_t scaled) {
    // Division truncates toward zero, so the rest has the sign of the value. 25000 gives 2 (exact
    // half, 2 is even), 35000 gives 4, and -15000 gives -2.
    std::int64_t whole = scaled / kScale;
    const std::int64_t rest = scaled % kScale;
    const std::int64_t absRest = rest < 0 ? -rest : rest;
    const int sign = scaled < 0 ? -1 : 1;
    if (absRest > kScale / 2 || (absRest == kScale / 2 && whole % 2 != 0)) whole += sign;
    return whole;
}

std::string scaledText(std::int64_t scaled) {
    const bool negative = scaled < 0;
    // Negating scaled + 1 first keeps INT64_MIN from overflowing on negation.
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(scaled + 1)) + 1
                                             : static_cast<std::uint64_t>(scaled);
    std::string text = std::to_string(magnitude / kScale);
    std::string fraction = std::to_string(magnitude % kScale);
    // Pads the fraction to four digits so that 625 reads as 0.0625 and not 0.625. 125000 gives
    // "12" and "5000", trimmed to "12.5".
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return negative && text != "0" ? "-" + text : text;
}

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace rarove::reg
