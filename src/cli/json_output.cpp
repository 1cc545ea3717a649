#include "cli/json_output.h"

#include <charconv>
#include <cmath>
#include <ostream>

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

void printJson(std::ostream& out, const Json& doc, int indent) {
    out << doc.dump(indent, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace rarove::cli
