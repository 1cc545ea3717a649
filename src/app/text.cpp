/*
 * Implements the shared text helpers as byte-wise loops over UTF-8 strings. Only ASCII letters are
 * case-folded, and trimming and control checks look at raw byte values. Character counting treats
 * every byte of the form 10xxxxxx as continuing the character before it.
 */
#include "app/text.h"

#include <algorithm>

namespace rarove::app {

std::string toUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string trim(std::string_view text) {
    // The cast to unsigned keeps UTF-8 bytes (0x80 and up) from reading as negative, which would
    // make them count as blank and be trimmed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

int taxKindIndex(std::string_view group) {
    const std::string name = toUpperAscii(group);
    // Only the first four kinds are compared, so a group named "Alte taxe" gets 5 by falling
    // through, like any other group.
    for (int i = 0; i < 4; ++i) {
        if (name == toUpperAscii(kTaxKinds[static_cast<size_t>(i)])) return i + 1;
    }
    return 5;
}

std::size_t charCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string firstCharacters(std::string_view text, std::size_t chars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The limit is checked only at a lead byte, so the cut falls just before the first
        // character past it. For example, "ăb" with chars 1 keeps both bytes of ă.
        if (count == chars) return std::string(text.substr(0, i));
        ++count;
    }
    return std::string(text);
}

bool hasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

std::string tidyName(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string out;
    out.reserve(trimmed.size());
    for (char c : trimmed) {
        // A space is dropped when the output already ends in one, so "a   b" becomes "a b".
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

std::string joinConditions(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string out;
    out.reserve(trimmed.size());
    for (size_t i = 0; i < trimmed.size(); ++i) {
        out.push_back(trimmed[i]);
        if (trimmed[i] == ')' && i + 1 < trimmed.size() && trimmed[i + 1] == '(') out += " AND ";
    }
    return out;
}

}  // namespace rarove::app
