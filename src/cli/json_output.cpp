#include "cli/json_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

namespace rarove::cli {

Json jsonOf(const db::Value& v) {
    if (db::isNull(v)) return nullptr;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    // The shortest exact text of the real number in plain notation, read back as a JSON
    // number, so that 1 000 000 prints as 1000000 and not 1e+06.
    const double d = std::get<double>(v);
    if (!std::isfinite(d)) return nullptr;
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    return Json::parse(std::string(buf, r.ptr));
}

namespace {

// A string, number, true, false or null: the library's own text of it.
std::string scalarText(const Json& v) {
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void write(std::ostream& out, const Json& v, int depth) {
    if (v.is_object()) {
        out << '{';
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it != v.begin()) out << ", ";
            out << scalarText(Json(it.key())) << ": ";
            write(out, it.value(), depth);
        }
        out << '}';
    } else if (v.is_array()) {
        const bool itemPerLine = std::any_of(v.begin(), v.end(), [](const Json& item) {
            return item.is_object() || item.is_array();
        });
        out << '[';
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it != v.begin()) out << (itemPerLine ? "," : ", ");
            if (itemPerLine) out << '\n' << std::string(depth + 1, ' ');
            write(out, *it, depth + 1);
        }
        if (itemPerLine) out << '\n' << std::string(depth, ' ');
        out << ']';
    } else {
        out << scalarText(v);
    }
}

}  // namespace

void printJson(std::ostream& out, const Json& doc) {
    write(out, doc, 0);
    out << '\n';
}

}  // namespace rarove::cli
