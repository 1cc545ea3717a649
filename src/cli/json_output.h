// The --json output of the verbs. Every document is built as a JSON value and printed here,
// so escaping, numbers, key order and layout are the same for every verb: keys keep the
// order they were added in, NULL is null, amounts are JSON numbers written in full (never
// "1e+06"), and a text that is not valid UTF-8 is printed with replacement characters,
// never refused.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>

#include "db/value.h"

namespace rarove::cli {

using Json = nlohmann::ordered_json;

// A value read from a table or computed by the core: NULL as null, whole numbers as
// integers, real numbers as the number their shortest exact text shows ("12.5"; a real
// with no fraction becomes an integer), texts as strings.
Json jsonOf(const db::Value& v);

// Prints the document, then a line end. Members and items follow each other on one line
// ({"IDGOS": 1, "SATUL": "DEAL"}), except that an array holding objects or arrays puts
// each item on a line of its own, indented one space deeper than the line it opens on:
//   [
//    {"IDGOS": 1, "LINII": [
//     {"GRUPA": "Paza"}
//    ]},
//    {"IDGOS": 2, "LINII": []}
//   ]
void printJson(std::ostream& out, const Json& doc);

}  // namespace rarove::cli
