// rarove-cli sql "STATEMENT" [params...] and rarove-cli create-table NAME "(FIELDS)".
#include <charconv>
#include <iostream>

#include "cli/folders.h"
#include "cli/json_output.h"
#include "cli/verbs.h"
#include "db/database.h"

namespace rarove::cli {
namespace {

// A parameter given on the command line: whole numbers and decimals bind as numbers
// (so "-15" is a value, not an option), "NULL" binds NULL, anything else as text. Digits
// with a leading zero ("007", a roll number) are text: as a number they would lose it.
db::Value parseParam(const std::string& s) {
    if (s == "NULL") return std::monostate{};
    const size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
    if (s.size() > first + 1 && s[first] == '0' && s[first + 1] >= '0' && s[first + 1] <= '9')
        return s;
    std::int64_t i = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), i);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && s.size() < 19)
        return i;
    bool decimal = !s.empty();
    int dots = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        char c = s[k];
        if (c == '.') {
            ++dots;
        } else if (!(c >= '0' && c <= '9') && !(k == 0 && c == '-')) {
            decimal = false;
        }
    }
    if (decimal && dots == 1 && s != "." && s != "-.") {
        double d = 0;
        auto rd = std::from_chars(s.data(), s.data() + s.size(), d);
        if (rd.ec == std::errc() && rd.ptr == s.data() + s.size()) return d;
    }
    return s;
}

Json rowsJson(const db::ResultSet& rs) {
    Json rows = Json::array();
    for (const auto& row : rs.rows) {
        Json object = Json::object();
        for (size_t c = 0; c < rs.columns.size(); ++c)
            object[rs.columns[c]] = jsonOf(row[c]);
        rows.push_back(std::move(object));
    }
    return rows;
}

// Tabs and line breaks inside a value would break the columns: they are shown escaped.
std::string tsvCell(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

void printTsv(std::ostream& os, const db::ResultSet& rs) {
    if (rs.columns.empty()) return;
    for (size_t c = 0; c < rs.columns.size(); ++c)
        os << (c ? "\t" : "") << tsvCell(rs.columns[c]);
    os << "\n";
    for (const auto& row : rs.rows) {
        for (size_t c = 0; c < row.size(); ++c)
            os << (c ? "\t" : "") << tsvCell(db::toText(row[c]));
        os << "\n";
    }
}

int runSql(Context& ctx) {
    if (ctx.args.empty()) throw UsageError("missing statement");
    auto db = openDatabase(ctx);
    std::vector<db::Value> params;
    for (size_t i = 1; i < ctx.args.size(); ++i)
        params.push_back(parseParam(ctx.args[i]));
    // What the engine noticed about the tables (a record count the file does not hold,
    // renamed or unreadable columns) goes to stderr, once per table, failure or not.
    auto sayNotes = [&] {
        for (const auto& note : db->takeNotes())
            *ctx.err << "Nota: " << note << "\n";
    };
    db::ResultSet rs;
    try {
        rs = db->query(ctx.args[0], params);
    } catch (...) {
        sayNotes();
        throw;
    }
    sayNotes();
    if (ctx.json)
        printJson(*ctx.out, rowsJson(rs));
    else
        printTsv(*ctx.out, rs);
    return 0;
}

int runCreateTable(Context& ctx) {
    if (ctx.args.size() != 2) throw UsageError("expected NAME and a field list");
    auto db = openDatabase(ctx);
    db->createTable(db::Folder::Data, ctx.args[0], db::parseFieldList(ctx.args[1]));
    return 0;
}

const Registration sqlVerb("sql",
                           "sql \"STATEMENT\" [PARAM...]   run one statement on the data folder",
                           runSql);
const Registration createVerb("create-table",
                              "create-table NAME \"(FIELD TYPE, ...)\"   create a table",
                              runCreateTable);

}  // namespace
}  // namespace rarove::cli
