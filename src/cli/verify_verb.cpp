// rarove-cli verify: the raw rows of the dues and balances, their duplicate assessments,
// and corrections or deletions of single rows by record number.
#include <ostream>

#include "app/database_verification.h"
#include "app/refusal.h"
#include "app/text.h"
#include "cli/folders.h"
#include "cli/json_output.h"
#include "cli/verbs.h"

namespace rarove::cli {
namespace {

app::VerifiedTable tableArg(const std::vector<std::string>& args, std::size_t i) {
    // args[i] must name a table that verifiedTableNamed knows. A missing or unknown name is a
    // usage error.
    if (args.size() <= i) throw UsageError("expected the table: Datorii or SoldCalc");
    const auto t = app::verifiedTableNamed(args[i]);
    if (!t) throw UsageError("unknown table " + args[i] + ": expected Datorii or SoldCalc");
    return *t;
}

std::int64_t recordArg(const std::vector<std::string>& args, std::size_t i) {
    if (args.size() <= i) throw UsageError("expected the record number ROWID");
    try {
        std::size_t used = 0;
        // std::stoll must use the whole argument: "42" gives 42, but "42x" or "4 2" stop early and
        // are refused. Its exceptions for bad or too-large input fall through to the same usage
        // error.
        const auto n = std::stoll(args[i], &used);
        if (used == args[i].size()) return n;
    } catch (const std::exception&) {
    }
    throw UsageError("not a record number: " + args[i]);
}

// Prints the rows either as a JSON array of objects keyed by field name, or as a tab-separated
// table with a header line. Each row carries its record number under "rowid", and recordNumbers
// and rows are indexed together.
int printRows(Context& ctx, const app::VerificationRows& rows) {
    auto& out = *ctx.out;
    if (ctx.json) {
        Json list = Json::array();
        for (std::size_t r = 0; r < rows.rows.size(); ++r) {
            Json row = Json::object();
            row["rowid"] = rows.recordNumbers[r];
            for (std::size_t c = 0; c < rows.fields.size(); ++c)
                row[rows.fields[c].name] = jsonOf(rows.rows[r][c]);
            list.push_back(row);
        }
        printJson(out, list);
        return 0;
    }
    out << "rowid";
    for (const auto& f : rows.fields)
        out << "\t" << f.name;
    out << "\n";
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        out << rows.recordNumbers[r];
        for (const auto& v : rows.rows[r])
            out << "\t" << db::toText(v);
        out << "\n";
    }
    return 0;
}

int runVerify(Context& ctx) {
    // The arguments are copied, so removing --rol leaves ctx.args as it was.
    auto args = ctx.args;
    std::string rol;
    const bool hasRol = takeOption(args, "--rol", rol);
    if (args.empty()) throw UsageError("expected rows, duplicates, set or delete");
    const std::string what = args[0];
    // The table is checked before the database is opened, so a wrong table name fails without
    // touching the files.
    const auto table = tableArg(args, 1);
    auto db = openDatabase(ctx);
    try {
        if (what == "rows") {
            if (args.size() != 2) throw UsageError("rows takes the table and --rol R");
            // Without --rol an empty filter is passed on.
            return printRows(ctx, app::readVerificationRows(*db, table, hasRol ? rol : ""));
        }
        // --rol is accepted only with "rows". Every other action refuses it.
        if (hasRol) throw UsageError("--rol goes with rows only");
        if (what == "duplicates") {
            if (args.size() != 2) throw UsageError("duplicates takes the table only");
            // Each duplicate is shown as its ROL and NR, either as JSON objects or as
            // tab-separated lines.
            const auto list = app::duplicateRols(*db, table);
            if (ctx.json) {
                Json j = Json::array();
                for (const auto& d : list)
                    j.push_back(Json{{"ROL", d.ROL}, {"NR", d.NR}});
                printJson(*ctx.out, j);
            } else {
                *ctx.out << "ROL\tNR\n";
                for (const auto& d : list)
                    *ctx.out << d.ROL << "\t" << d.NR << "\n";
            }
            return 0;
        }
        const auto recordNumber = recordArg(args, 2);
        // The row must exist before "set" or "delete". A missing row gives exit status 1. The row
        // read here is passed on with the change or the deletion.
        const auto shown = app::readVerificationRow(*db, table, recordNumber);
        if (!shown) {
            *ctx.err << "Nu exista randul " << recordNumber << " in "
                     << app::verifiedTableFile(table) << ".\n";
            return 1;
        }
        if (what == "set") {
            // The arguments are the action, the table, ROWID and at least one FIELD=VALUE pair, so
            // there must be four or more.
            if (args.size() < 4) throw UsageError("set takes FIELD=VALUE pairs");
            const auto fields = db->tableFields(db::Folder::Data, app::verifiedTableFile(table));
            std::vector<std::pair<std::string, db::Value>> changes;
            for (std::size_t i = 3; i < args.size(); ++i) {
                // The split is at the first '='. "SUMA2=12.5" gives name "SUMA2" and value "12.5".
                // A value may itself contain '=' or be empty, but the name may not be empty.
                const auto eq = args[i].find('=');
                if (eq == std::string::npos || eq == 0)
                    throw UsageError("expected FIELD=VALUE, not " + args[i]);
                const std::string name = args[i].substr(0, eq);
                const std::string value = args[i].substr(eq + 1);
                // The value stays text unless a field of the table matches the name ignoring ASCII
                // case. In that case typedValue converts it to the field's type. Names that match
                // no field are passed on as text.
                db::Value v = value;
                for (const auto& f : fields)
                    if (app::toUpperAscii(f.name) == app::toUpperAscii(name))
                        v = app::typedValue(f, value);
                changes.emplace_back(name, v);
            }
            app::changeVerificationRow(*db, table, recordNumber, *shown, changes);
            if (ctx.json)
                printJson(*ctx.out, Json{{"rowid", recordNumber}, {"changed", changes.size()}});
            else
                *ctx.out << "Modificat randul " << recordNumber << "\n";
            return 0;
        }
        if (what == "delete") {
            // "delete" takes exactly the action, the table and ROWID.
            if (args.size() != 3) throw UsageError("delete takes the table and ROWID");
            app::deleteVerificationRow(*db, table, recordNumber, *shown);
            if (ctx.json)
                printJson(*ctx.out, Json{{"rowid", recordNumber}, {"deleted", true}});
            else
                *ctx.out << "Sters randul " << recordNumber << "\n";
            return 0;
        }
    } catch (const app::Refusal& r) {
        *ctx.err << r.title() << ": " << r.what() << "\n";
        return 1;
    }
    // Reached only when the action is none of rows, duplicates, set or delete.
    throw UsageError("expected rows, duplicates, set or delete, not " + what);
}

const Registration verifyVerb(
    "verify",
    "verify rows Datorii|SoldCalc [--rol R] | duplicates Datorii|SoldCalc | set Datorii|SoldCalc "
    "ROWID FIELD=VALUE... | delete Datorii|SoldCalc ROWID   the raw rows of the dues and "
    "balances",
    runVerify);

}  // namespace
}  // namespace rarove::cli
