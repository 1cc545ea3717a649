/*
 * Spells the whole-lei part of an amount given as text in Romanian words, lower case and without
 * spaces. normalise strips blanks and thousands separators, reads an empty text as "0" and puts
 * "0" before a leading decimal point. wholePart then cuts the text at the decimal point.
 * SumaInLitere checks the digits, pads them to groups of three, spells each group with groupWords,
 * appends its group word by position and finally turns a closing "una" or "doua" into its counting
 * form. splitAmount and amountInWords share the same normalisation, and amountInWords spells the
 * lei only.
 */
#include "collect/amount_words.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace rarove::collect {

namespace {

// The program's own separators: a comma groups thousands and a point starts the fraction, whatever
// the system locale says.
constexpr char kThousands = ',';
constexpr char kDecimal = '.';

// Indexed by digit value. The forms for 1 and 2 are the ones used before a noun ("una mii", "doua
// sute"); SumaInLitere changes a closing one afterwards.
constexpr std::array<std::string_view, 10> kDigitWords = {"zero",  "una",  "doua",  "trei", "patru",
                                                          "cinci", "sase", "sapte", "opt",  "noua"};

// Group words by position, counted from the right: 1 none, 2 thousands, 3 millions,
// 4 billions.
constexpr std::array<std::string_view, 5> kGroupWords = {"", "", "mii", "milioane", "miliarde"};

// Only spaces and tabs are dropped; any other blank is left and then fails the digit check.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Thousands separators removed, empty read as "0", a leading decimal separator preceded by "0".
std::string normalise(std::string_view amountText) {
    std::string text;
    for (char c : trimBlanks(amountText)) {
        if (c != kThousands) text.push_back(c);
    }
    if (text.empty()) text = "0";
    if (text.front() == kDecimal) text.insert(text.begin(), '0');
    return text;
}

std::string wholePart(std::string_view amountText) {
    std::string text = normalise(amountText);
    // The text is cut at the first point and not rounded: "9.99" gives "9".
    if (const size_t dot = text.find(kDecimal); dot != std::string::npos) text.resize(dot);
    return text;
}

std::string_view word(char c) {
    // The character must be a digit. Every caller passes characters that SumaInLitere has already
    // checked.
    return kDigitWords[static_cast<size_t>(c - '0')];
}

// Words of one group of three digits; empty for "000".
std::string groupWords(char h, char t, char u) {
    std::string out;
    // A hundreds digit of 1 is spelled as one word, "unasuta". Any other non-zero digit gets its
    // digit word plus "sute", for example 3 gives "treisute".
    if (h == '1') {
        out += "unasuta";
    } else if (h != '0') {
        out += word(h);
        out += "sute";
    }
    // v is the last two digits, 0 to 99. For example '3','5' gives 35, spelled "treizecisicinci".
    // A v of 0 adds nothing, so "000" gives an empty string.
    const int v = (t - '0') * 10 + (u - '0');
    if (v >= 1 && v <= 9) {
        out += word(u);
    } else if (v == 10) {
        out += "zece";
    } else if (v == 11) {
        out += "unsprezece";
    } else if (v == 12) {
        out += "doisprezece";
    } else if (v >= 13 && v <= 19) {
        // The teens are built from the unit: 14 gives "patrusprezece". Only 11 and 12 need their
        // own forms above.
        out += word(u);
        out += "sprezece";
    } else if (v >= 20) {
        out += word(t);
        out += "zeci";
        if (u != '0') {
            out += "si";
            out += word(u);
        }
    }
    return out;
}

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string SumaInLitere(std::string_view amountText) {
    std::string whole = wholePart(amountText);
    // The whole part may hold digits only. A sign or a letter, as in "-5" or "12a", throws.
    for (char c : whole) {
        if (c < '0' || c > '9')
            throw std::invalid_argument("Suma incorecta: \"" + std::string(amountText) + "\"");
    }
    // Counts digits from the first non-zero one. For "000123", find_first_not_of gives 3, so 3
    // digits count. For an all-zero text it gives npos, min caps it at the size, and the count is
    // 0.
    const size_t significant = whole.size() - std::min(whole.size(), whole.find_first_not_of('0'));
    if (significant > 12)
        throw std::out_of_range("Suma prea mare: \"" + std::string(amountText) + "\"");
    // Leading zeros beyond the twelve digits spelled would otherwise shift the groups
    // past the last group word; they carry no words.
    if (whole.size() > 12) whole.erase(0, whole.size() - 12);

    // Pads on the left to a multiple of three. For "1234", 4 % 3 is 1, so 2 zeros are added:
    // "001234" makes 2 groups, "unamii" and "douasutetreizecisipatru".
    whole.insert(0, (3 - whole.size() % 3) % 3, '0');
    const size_t groups = whole.size() / 3;
    std::string result;
    for (size_t g = 0; g < groups; ++g) {
        // Position counts from the right, so the first group of a three-group text gets
        // "milioane".
        const size_t position = groups - g;
        std::string words = groupWords(whole[3 * g], whole[3 * g + 1], whole[3 * g + 2]);
        // A group of zeros adds neither words nor its group word. "1000000" therefore gives just
        // "unamilioane".
        if (words.empty()) continue;
        words += kGroupWords[position];
        result += words;
    }
    if (result.empty()) result = "zero";
    // Only the very end is changed: "1" gives "unu", "21" gives "douazecisiunu" and "2" gives
    // "doi". A "una" inside the text, as in "unamii", stays as it is.
    if (endsWith(result, "una")) {
        result.replace(result.size() - 3, 3, "unu");
    } else if (result.size() > 3 && endsWith(result, "doua")) {
        result.replace(result.size() - 4, 4, "doi");
    }
    return result;
}

// The bani are the first two digits after the point, padded on the right with '0'. "12.5" gives
// lei "12" and bani "50", and ".3" gives "0" and "30". Without a point the bani are the single
// character "0".
AmountParts splitAmount(std::string_view amountText) {
    const std::string text = normalise(amountText);
    AmountParts parts;
    const size_t dot = text.find(kDecimal);
    if (dot == std::string::npos) {
        parts.lei = text;
        parts.bani = "0";
        return parts;
    }
    parts.lei = text.substr(0, dot);
    parts.bani = text.substr(dot + 1, 2);
    parts.bani.resize(2, '0');
    return parts;
}

std::string amountInWords(std::string_view amountText) {
    // The bani are split off but not used, so the words are those of the lei alone.
    const AmountParts parts = splitAmount(amountText);
    return SumaInLitere(parts.lei);
}

}  // namespace rarove::collect
