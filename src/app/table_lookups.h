// Lookups of table data that every subsystem's choosers use: the distinct values of a field,
// and a table's name as it stands in a statement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "db/value.h"

namespace rarove::app {

// A table name as it stands in a statement: a quoted identifier, with the work schema for
// the work folder. Only names that passed the engine's own check (findTable) come here.
std::string tableReference(db::Folder folder, std::string_view name);

// The items of a chooser: SELECT DISTINCT <field> FROM <table> [WHERE <condition>]
// ORDER BY <field>, keeping the values whose trimmed text is not empty. The field must be
// a field of the table (checked against its header; anything else throws db::SqlError).
// The condition is a fragment of this program's own code with `?` for every value,
// bound from `params`; it never carries text from outside.
std::vector<std::string> distinctValues(db::Database& db, db::Folder folder, std::string_view table,
                                        std::string_view field, std::string_view condition = {},
                                        const std::vector<db::Value>& params = {});

}  // namespace rarove::app
