/*
 * Turns the type texts and parenthesised field lists of table definitions into FieldDef values,
 * and a FieldDef back into type text. parseFieldList splits the list at top-level commas, strips
 * quotes from each name and hands each definition to parseFieldType. parseFieldType reads the type
 * word with upper, its numeric arguments with typeArgs, and checks the name with plainName. Every
 * rejection is a SqlError carrying the offending text, and sqlType also names the types that are
 * only read from other programs' files.
 */
#include "db/field.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "db/errors.h"

namespace rarove::db {
namespace {

// Casts through unsigned char because toupper on a negative char, as bytes above 127 are in a
// signed char, is undefined.
std::string upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string_view trimView(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Reads the comma-separated whole numbers between parentheses after a type word.
std::vector<int> typeArgs(std::string_view rest, const std::string& original) {
    std::vector<int> out;
    rest = trimView(rest);
    // No text after the word means no arguments, so "DATE" yields an empty vector.
    if (rest.empty()) return out;
    if (rest.front() != '(' || rest.back() != ')')
        throw SqlError("Tip de camp necunoscut: " + original);
    rest = rest.substr(1, rest.size() - 2);
    size_t start = 0;
    while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        auto part = trimView(rest.substr(
            start, comma == std::string_view::npos ? rest.size() - start : comma - start));
        // Each argument must be one to four digits, which keeps stoi in range; "()" strips to an
        // empty part and throws, and "(10,)" fails on its empty second part.
        if (part.empty() || part.size() > 4 || !std::all_of(part.begin(), part.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            throw SqlError("Tip de camp necunoscut: " + original);
        out.push_back(std::stoi(std::string(part)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 10) return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

}  // namespace

std::string FieldDef::sqlType() const {
    switch (type) {
        case FieldType::Char:
            return "CHAR(" + std::to_string(length) + ")";
        case FieldType::Numeric:
        case FieldType::Float:
            return "DECIMAL(" + std::to_string(length) + "," + std::to_string(decimals) + ")";
        case FieldType::Date:
            return "DATE";
        case FieldType::Logical:
            return "LOGICAL";
        case FieldType::Memo:
            return "MEMO";
        case FieldType::Integer:
            return "INTEGER";
        case FieldType::Currency:
            return "CURRENCY";
        case FieldType::Double:
            return "DOUBLE";
        case FieldType::DateTime:
            return "DATETIME";
        case FieldType::VarChar:
            return "VARCHAR(" + std::to_string(length) + ")";
        case FieldType::VarBinary:
            return "VARBINARY(" + std::to_string(length) + ")";
        case FieldType::Unreadable:
            // Prints the file's type letter when it is printable ASCII, so a 'G' field reads as
            // TYPE 'G', and its byte value otherwise.
            if (fileType > 0x20 && fileType < 0x7F) return std::string("TYPE '") + fileType + "'";
            return "TYPE " + std::to_string(static_cast<unsigned char>(fileType));
    }
    return "?";
}

FieldDef parseFieldType(std::string name, std::string_view typeText) {
    const std::string original(trimView(typeText));
    std::string_view t = trimView(typeText);
    size_t wordEnd = 0;
    while (wordEnd < t.size() && std::isalpha(static_cast<unsigned char>(t[wordEnd])))
        ++wordEnd;
    const std::string word = upper(t.substr(0, wordEnd));
    const auto args = typeArgs(t.substr(wordEnd), original);
    FieldDef f;
    // The name is upper-cased before the check, so "satul" is stored and compared as "SATUL".
    f.name = upper(name);
    if (!plainName(f.name)) throw SqlError("Nume de camp nepermis: " + name);
    // VARCHAR is accepted as a synonym and stored as a fixed-width Char field of 1 to 254 bytes.
    if (word == "CHAR" || word == "CHARACTER" || word == "VARCHAR") {
        if (args.size() != 1 || args[0] < 1 || args[0] > 254)
            throw SqlError("Lungime nepermisa pentru campul " + f.name + ": " + original);
        f.type = FieldType::Char;
        f.length = args[0];
    } else if (word == "DECIMAL" || word == "NUMERIC") {
        if (args.empty() || args.size() > 2) throw SqlError("Tip de camp necunoscut: " + original);
        int p = args[0];
        // Scale defaults to 0, so NUMERIC(10) gives width 10 with no decimals; by the check below
        // DECIMAL(6,2) passes since 2 <= 6-2, while DECIMAL(3,2) throws since 2 > 1.
        int s = args.size() == 2 ? args[1] : 0;
        // dBase stores the point in the width: a field of width p with s decimals
        // needs room for at least one digit before the point.
        if (p < 1 || p > 20 || s < 0 || s > 15 || (s > 0 && s > p - 2))
            throw SqlError("Dimensiuni nepermise pentru campul " + f.name + ": " + original);
        f.type = FieldType::Numeric;
        f.length = p;
        f.decimals = s;
    } else if (word == "DATE") {
        if (!args.empty()) throw SqlError("Tip de camp necunoscut: " + original);
        f.type = FieldType::Date;
        f.length = 8;
    } else if (word == "LOGICAL" || word == "BOOLEAN") {
        if (!args.empty()) throw SqlError("Tip de camp necunoscut: " + original);
        f.type = FieldType::Logical;
        f.length = 1;
    } else {
        throw SqlError("Tip de camp necunoscut: " + original);
    }
    return f;
}

std::vector<FieldDef> parseFieldList(std::string_view text) {
    auto t = trimView(text);
    if (t.size() < 2 || t.front() != '(' || t.back() != ')')
        throw SqlError("Lista de campuri trebuie scrisa intre paranteze");
    t = t.substr(1, t.size() - 2);
    std::vector<FieldDef> out;
    std::set<std::string> seen;
    // Depth counts open parentheses so the comma inside DECIMAL(10,2) does not split the list;
    // only commas at depth zero end a definition.
    int depth = 0;
    size_t start = 0;
    // Runs one step past the end so the last definition, which has no trailing comma, is flushed
    // at i == size.
    for (size_t i = 0; i <= t.size(); ++i) {
        const bool end = i == t.size();
        if (!end && t[i] == '(') ++depth;
        if (!end && t[i] == ')') --depth;
        if (end || (t[i] == ',' && depth == 0)) {
            auto def = trimView(t.substr(start, i - start));
            start = i + 1;
            if (def.empty()) {
                // "()" leaves nothing between the parentheses and breaks here to reach the
                // at-least-one-field error below; an empty piece anywhere else, as in "(A DATE,)",
                // is a missing definition.
                if (end && out.empty()) break;
                throw SqlError("Definitie de camp lipsa in lista de campuri");
            }
            size_t sp = 0;
            while (sp < def.size() && !std::isspace(static_cast<unsigned char>(def[sp])))
                ++sp;
            std::string name(def.substr(0, sp));
            // A quoted name loses one pair of double quotes and then goes through the same
            // plain-name check as an unquoted one.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            auto f = parseFieldType(name, def.substr(sp));
            // Duplicates are found on the upper-cased name, so a and A in one list collide.
            if (!seen.insert(f.name).second) throw SqlError("Camp repetat: " + f.name);
            out.push_back(std::move(f));
        }
    }
    if (depth != 0) throw SqlError("Paranteze nepereche in lista de campuri");
    if (out.empty()) throw SqlError("O tabela trebuie sa aiba cel putin un camp");
    if (out.size() > 255) throw SqlError("Prea multe campuri intr-o tabela");
    return out;
}

}  // namespace rarove::db
