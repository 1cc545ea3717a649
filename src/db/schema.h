// The permanent tables of the data folder: file names, fields in creation order with
// their exact types, the identifier field of each table and the counter that allocates
// it. Every other module names these tables and fields; this is the one place that
// lists them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/field.h"

namespace rarove::db {

struct TableSchema {
    std::string file;              // "Gospodar.dbf", spelt as the table is created
    std::vector<FieldDef> fields;  // creation order
    // The identifier field; "" when the table has none. For tables keyed by a pair
    // (the undo snapshots) this is the first field of the pair.
    std::string idField;
    // The key in section Server of Rarove.ini that allocates new values of idField;
    // "" when the identifier is copied from another table or there is none.
    std::string counterKey;

    // The field of that name (without regard to case), or nullptr.
    const FieldDef* findField(std::string_view name) const;
};

// Every permanent table in the order a new data folder creates them: "Ini.dbf",
// "CODCL.dbf", then "DefZone.dbf", "Gospodar.dbf", "Pag1.dbf" ... "Confirm.dbf".
const std::vector<TableSchema>& permanentTables();

// The permanent table of that file name, compared without regard to case and with or
// without the ".dbf" extension ("gospodar", "GOSPODAR.dbf", "CodCL.dbf"); nullptr if
// there is none.
const TableSchema* findTable(std::string_view file);

// A counter of section Server that start-up in local mode sets to one more than the
// largest value of `field` in `file` (1 for an empty table).
struct CounterReset {
    std::string key, file, field;
};

// The counters reset at start-up, in the order they are reset. IDDETA, DEFZONE, OP and
// CONFNR are not among them: they are only ever incremented.
const std::vector<CounterReset>& counterResets();

}  // namespace rarove::db
