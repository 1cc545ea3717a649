// A value passed to or read from a statement: NULL, whole number, real number or text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace rarove::db {

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool isNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

// Text of a value as the command line and spreadsheets show it: NULL is empty, whole
// numbers without decimals, real numbers in their shortest exact form.
std::string toText(const Value& v);

}  // namespace rarove::db
