// The collection centralizers and the bordereaux on the command line:
//
//   centralizer-by-group --user U --from D --to D [--operator NAME] [--xlsx FILE]
//   centralizer-by-code  --user U --from D --to D [--operator NAME] [--virament] [--xlsx FILE]
//   receipt-list         --user U --from D --to D [--operator NAME] [--xlsx FILE]
//   compensations        --user U --from D --to D [--operator NAME] [--xlsx FILE]
//   cashier-totals --from D --to D [--xlsx FILE]
//   code-totals    --from D --to D [--virament] [--xlsx FILE]
//   bordereaux [--order TIP|NR|DATAB|TSUMA]
//   bordereau --kind BD|BS --date D [--number N] [--xlsx FILE]    (no --number: without number)
//   bordereau-centralizer --from D --to D [--xlsx FILE]
//
// A report verb writes its workbook to FILE, or under the report's stem in the output
// folder, then prints the file and the sheet, one line per row with the cells separated by
// tabs (--json: {"file", "rows"}, null for an empty cell). The scoped reports act for the
// user of --user (password from RAROVE_PASSWORD or the first line of standard input); the
// operator defaults to " * indiferent *". Refusals go to standard error with exit status
// 1 and nothing is written. Files are never opened.
#include <charconv>
#include <cmath>
#include <ostream>

#include "app/app_state.h"
#include "cash/bordereaux.h"
#include "cash/cash_register.h"
#include "cash/centralizers.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "collect/household_account.h"

namespace rarove::cli {
namespace {

using cash::Date;
using Value = cash::SpreadsheetWriter::Value;

Date dateOption(std::vector<std::string>& args, const std::string& name) {
    std::string text;
    if (!takeOption(args, name, text)) throw UsageError(name + " dd.MM.yyyy is required");
    auto d = collect::parseDisplayDate(text);
    if (!d) throw UsageError(name + " takes a date dd.MM.yyyy, not '" + text + "'");
    return *d;
}

void noMoreArguments(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("unexpected argument '" + args.front() + "'");
}

// A number cell as the sheet shows it: whole numbers without a fraction.
Json jsonOfValue(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return Json(*s);
    if (const auto* d = std::get_if<double>(&v)) {
        if (std::trunc(*d) == *d && std::fabs(*d) < 9e15)
            return Json(static_cast<std::int64_t>(*d));
        return Json(*d);
    }
    return Json(nullptr);
}

std::string textOfValue(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (std::holds_alternative<double>(v)) return jsonOfValue(v).dump();
    return {};
}

// Saves the sheet (to `xlsx`, or under the stem in the output folder) and prints it.
void writeAndPrint(const Context& ctx, const cash::SpreadsheetWriter& sheet,
                   const std::string& xlsx, std::string_view stem) {
    std::filesystem::path file;
    if (!xlsx.empty()) {
        file = xlsx;
    } else {
        const auto folder = app::resolveOutputFolder(ctx.home);
        std::filesystem::create_directories(folder);
        file = cash::outputSpreadsheet(folder, stem);
    }
    sheet.save(file);
    const auto rows = sheet.rows();
    auto& out = *ctx.out;
    if (ctx.json) {
        Json doc;
        doc["file"] = file.string();
        doc["rows"] = Json::array();
        for (const auto& row : rows) {
            Json cells = Json::array();
            for (const auto& v : row)
                cells.push_back(jsonOfValue(v));
            doc["rows"].push_back(std::move(cells));
        }
        printJson(out, doc);
        return;
    }
    out << file.string() << '\n';
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            out << (i ? "\t" : "") << textOfValue(row[i]);
        out << '\n';
    }
}

// The report verbs of the centralizers.
VerbFn centralizerVerb(cash::Centralizer report) {
    return [report](Context& ctx) {
        const auto& info = cash::centralizerInfo(report);
        std::string user, op(cash::kAnyOperator), xlsx;
        if (info.scoped && !takeOption(ctx.args, "--user", user))
            throw UsageError("--user is required");
        cash::CentralizerRequest request;
        request.report = report;
        request.from = dateOption(ctx.args, "--from");
        request.to = dateOption(ctx.args, "--to");
        if (info.scoped) takeOption(ctx.args, "--operator", op);
        if (info.takesTransfers) request.transfers = takeFlag(ctx.args, "--virament");
        takeOption(ctx.args, "--xlsx", xlsx);
        noMoreArguments(ctx.args);
        request.operatorName = op;

        auto s = RegisterSession::open(ctx);
        app::CurrentUser login;
        if (info.scoped) {
            auto found = loginUser(ctx, s.db->dataFolder(), user);
            if (!found) return 1;
            login = *found;
        }
        try {
            const auto sheet = cash::buildCentralizer(*s.db, s.settings, login, request);
            writeAndPrint(ctx, sheet, xlsx, info.stem);
        } catch (const app::Refusal& r) {
            return printRefusal(ctx, r);
        }
        return 0;
    };
}

int runBordereaux(Context& ctx) {
    std::string orderName;
    std::optional<cash::BordereauOrder> order;
    if (takeOption(ctx.args, "--order", orderName)) {
        order = cash::bordereauOrderFromName(orderName);
        if (!order) throw UsageError("--order takes TIP, NR, DATAB or TSUMA");
    }
    noMoreArguments(ctx.args);
    auto s = RegisterSession::open(ctx);
    auto list = cash::bordereauList(*s.db);
    try {
        cash::checkBordereauList(list);
    } catch (const app::Refusal& r) {
        return printRefusal(ctx, r);
    }
    if (order) cash::orderBordereauList(list, *order);
    auto& out = *ctx.out;
    if (ctx.json) {
        Json doc = Json::array();
        for (const auto& l : list) {
            Json j;
            j["TIP"] = cash::bordereauKindName(l.key.kind);
            j["NR"] = l.key.number ? Json(*l.key.number) : Json(nullptr);
            j["DATAB"] = l.key.date ? Json(collect::displayDate(*l.key.date)) : Json(nullptr);
            j["TSUMA"] = l.total;
            doc.push_back(std::move(j));
        }
        printJson(out, doc);
        return 0;
    }
    out << "TIP\tNR\tDATAB\tTSUMA\n";
    for (const auto& l : list)
        out << cash::bordereauKindName(l.key.kind) << '\t'
            << (l.key.number ? std::to_string(*l.key.number) : "") << '\t'
            << (l.key.date ? collect::displayDate(*l.key.date) : "") << '\t' << l.total << '\n';
    return 0;
}

int runBordereau(Context& ctx) {
    std::string kindName, numberText, xlsx;
    if (!takeOption(ctx.args, "--kind", kindName)) throw UsageError("--kind BD|BS is required");
    const auto kind = cash::bordereauKindFromName(kindName);
    if (!kind) throw UsageError("--kind takes BD or BS");
    cash::BordereauKey key{*kind, std::nullopt, dateOption(ctx.args, "--date")};
    if (takeOption(ctx.args, "--number", numberText)) {
        std::int64_t n = 0;
        auto r = std::from_chars(numberText.data(), numberText.data() + numberText.size(), n);
        if (numberText.empty() || r.ec != std::errc() ||
            r.ptr != numberText.data() + numberText.size())
            throw UsageError("--number must be a whole number, not '" + numberText + "'");
        key.number = n;
    }
    takeOption(ctx.args, "--xlsx", xlsx);
    noMoreArguments(ctx.args);

    auto s = RegisterSession::open(ctx);
    const auto list = cash::bordereauList(*s.db);
    try {
        cash::checkBordereauList(list);
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&](const cash::BordereauLine& l) { return l.key == key; });
        if (!listed)
            throw app::Refusal(app::RefusalKind::Error, std::string(cash::kChooseBordereauTitle),
                               "Nu exista borderoul " + cash::bordereauName(key) + "!", "");
        writeAndPrint(ctx, cash::buildBordereau(*s.db, s.settings, key), xlsx,
                      cash::kBordereauStem);
    } catch (const app::Refusal& r) {
        return printRefusal(ctx, r);
    }
    return 0;
}

int runBordereauCentralizer(Context& ctx) {
    const Date from = dateOption(ctx.args, "--from");
    const Date to = dateOption(ctx.args, "--to");
    std::string xlsx;
    takeOption(ctx.args, "--xlsx", xlsx);
    noMoreArguments(ctx.args);
    auto s = RegisterSession::open(ctx);
    try {
        writeAndPrint(ctx, cash::buildBordereauCentralizer(*s.db, s.settings, from, to), xlsx,
                      cash::kBordereauStem);
    } catch (const app::Refusal& r) {
        return printRefusal(ctx, r);
    }
    return 0;
}

constexpr const char* kScopedUsage =
    " --user U --from dd.MM.yyyy --to dd.MM.yyyy [--operator NAME]";

const Registration byGroupVerb("centralizer-by-group",
                               std::string("centralizer-by-group") + kScopedUsage +
                                   " [--xlsx FILE]   receipts per group (\"Chitante - Denumire "
                                   "Cont\")",
                               centralizerVerb(cash::Centralizer::ByGroup));
const Registration byCodeVerb("centralizer-by-code",
                              std::string("centralizer-by-code") + kScopedUsage +
                                  " [--virament] [--xlsx FILE]   receipts per classification "
                                  "code (\"Chitante - Numar Cont\")",
                              centralizerVerb(cash::Centralizer::ByCode));
const Registration receiptListVerb("receipt-list",
                                   std::string("receipt-list") + kScopedUsage +
                                       " [--xlsx FILE]   the receipts issued "
                                       "(\"Chitante - Incasator\")",
                                   centralizerVerb(cash::Centralizer::ReceiptList));
const Registration compensationsVerb("compensations",
                                     std::string("compensations") + kScopedUsage +
                                         " [--xlsx FILE]   the accounting notes per group "
                                         "(\"Centralizator compensari\")",
                                     centralizerVerb(cash::Centralizer::Compensations));
const Registration cashierTotalsVerb(
    "cashier-totals",
    "cashier-totals --from D --to D [--xlsx FILE]   sums per code and cashier (\"Conturi - "
    "Incasatori total\")",
    centralizerVerb(cash::Centralizer::CashierTotals));
const Registration codeTotalsVerb("code-totals",
                                  "code-totals --from D --to D [--virament] [--xlsx FILE]   sums "
                                  "per code (\"Conturi - Totaluri\")",
                                  centralizerVerb(cash::Centralizer::CodeTotals));
const Registration bordereauxVerb("bordereaux",
                                  "bordereaux [--order TIP|NR|DATAB|TSUMA]   the bordereaux "
                                  "recorded: TIP, NR, DATAB, TSUMA",
                                  runBordereaux);
const Registration bordereauVerb("bordereau",
                                 "bordereau --kind BD|BS --date D [--number N] [--xlsx FILE]   "
                                 "the detailed bordereau (no --number: the one without number)",
                                 runBordereau);
const Registration bordereauCentralizerVerb(
    "bordereau-centralizer",
    "bordereau-centralizer --from D --to D [--xlsx FILE]   the bordereaux of a period",
    runBordereauCentralizer);

}  // namespace
}  // namespace rarove::cli
