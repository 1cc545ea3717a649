// The --json output of the verbs. Every document is built as a JSON value and printed here,
// so escaping, numbers and key order are the same for every verb: keys keep the order they
// were added in, NULL is null, amounts are JSON numbers written in full (never "1e+06"),
// and a text that is not valid UTF-8 is printed with replacement characters, never refused.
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

// Prints the document on one line (or indented by `indent` spaces), then a line end.
void printJson(std::ostream& out, const Json& doc, int indent = -1);

}  // namespace rarove::cli
