/*
 * Builds the statement text behind the choosers. tableReference quotes a table name and prefixes
 * the work schema for the work folder. distinctValues first finds the field in the table's header,
 * then runs a SELECT DISTINCT through the database and keeps the non-blank values in the order the
 * query returns them.
 */
#include "app/table_lookups.h"

#include <algorithm>

#include "app/text.h"
#include "db/errors.h"

namespace rarove::app {

std::string tableReference(db::Folder folder, std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        // Each double quote inside the name is doubled, so the name a"b becomes "a""b" and cannot
        // end the quoted identifier early.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return folder == db::Folder::Work ? "work." + quoted : quoted;
}

std::vector<std::string> distinctValues(db::Database& db, db::Folder folder, std::string_view table,
                                        std::string_view field, std::string_view condition,
                                        const std::vector<db::Value>& params) {
    const auto fields = db.tableFields(folder, table);
    const std::string wanted = toUpperAscii(field);
    auto it = std::find_if(fields.begin(), fields.end(),
                           [&](const db::FieldDef& f) { return toUpperAscii(f.name) == wanted; });
    // The match ignores ASCII case, so "satul" finds a field named SATUL. An unknown field throws
    // before any statement is built.
    if (it == fields.end())
        throw db::SqlError("Campul " + std::string(field) + " nu exista in tabela " +
                           std::string(table));
    // The field's name as the table's header spells it: letters, digits and '_' only.
    const std::string column = it->name;
    std::string sql = "SELECT DISTINCT " + column + " FROM " + tableReference(folder, table);
    // A condition that is blank after trimming adds no WHERE clause at all.
    if (const std::string c = trim(condition); !c.empty()) sql += " WHERE " + c;
    sql += " ORDER BY " + column;
    std::vector<std::string> values;
    db.forEach(sql, params, [&](const db::Row& row) {
        // Null values are skipped here, and values that trim to nothing are skipped below, so
        // neither becomes an empty chooser item.
        if (row.isNull(0)) return;
        std::string v = row.text(0);
        if (!trim(v).empty()) values.push_back(std::move(v));
    });
    return values;
}

}  // namespace rarove::app
