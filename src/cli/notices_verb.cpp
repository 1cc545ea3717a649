// rarove-cli notices [--kind INSTIINTARE|SOMATIE|TITLU] --village V [--from N --to N]
// --date dd.MM.yyyy [--number N] [--regdate dd.MM.yyyy] [--out FILE]: the payment notices
// (summonses, enforcement titles) of a village, as "Liste si Formulare" writes them. Prints
// the file, then one line per selected household: Nr ("-" when skipped), ROL, NUMEP, Total.
// Nothing is opened.
//
// rarove-cli document CERTIFICAT|ADRESA|AFERENT --village V --rol R [--out FILE]: the
// fiscal certificate, the garnishment address or its annex for one household.
#include <chrono>
#include <ostream>

#include "app/app_state.h"
#include "app/refusal.h"
#include "cli/collect_session.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "docs/notices.h"
#include "docs/taxpayer_documents.h"

namespace rarove::cli {
namespace {

// The current system_clock day, that is, the UTC calendar day.
docs::Date today() {
    const auto now = std::chrono::system_clock::now();
    return docs::Date{std::chrono::floor<std::chrono::days>(now)};
}

// A nullopt fallback makes the option required. Otherwise the fallback is used when the option is
// absent.
docs::Date dateOption(std::vector<std::string>& args, const std::string& name,
                      std::optional<docs::Date> fallback) {
    std::string text;
    if (!takeOption(args, name, text)) {
        if (!fallback) throw UsageError(name + " is required");
        return *fallback;
    }
    const auto d = collect::parseDisplayDate(text);
    if (!d) throw UsageError(name + " takes dd.MM.yyyy");
    return *d;
}

std::int64_t numberOption(std::vector<std::string>& args, const std::string& name,
                          std::int64_t fallback) {
    std::string text;
    if (!takeOption(args, name, text)) return fallback;
    const auto n = docs::rollNumber(text);
    if (!n) throw UsageError(name + " takes a whole number");
    return *n;
}

// Each pair becomes a two-item array [key, shown text], in the order of pairs. Because the list
// holds arrays, printJson puts each pair on its own line.
Json pairsJson(const docs::Pairs& pairs) {
    Json list = Json::array();
    for (const auto& [key, value] : pairs)
        list.push_back(Json::array({key, value.shown()}));
    return list;
}

// The kind defaults to INSTIINTARE when --kind is absent.
int runNotices(Context& ctx) {
    std::string kindName = "INSTIINTARE", out;
    takeOption(ctx.args, "--kind", kindName);
    const auto kind = docs::noticeKindNamed(kindName);
    if (!kind) throw UsageError("--kind takes INSTIINTARE, SOMATIE or TITLU");
    docs::NoticeRequest request;
    request.kind = *kind;
    auto& sel = request.selection;
    takeOption(ctx.args, "--village", sel.village);
    // When absent, --from defaults to 0, --to to 1, --number to 1 and --regdate to today. --date
    // has no fallback and is therefore required.
    sel.fromRol = numberOption(ctx.args, "--from", 0);
    sel.toRol = numberOption(ctx.args, "--to", 1);
    sel.date = dateOption(ctx.args, "--date", std::nullopt);
    sel.firstNumber = numberOption(ctx.args, "--number", 1);
    sel.registrationDate = dateOption(ctx.args, "--regdate", today());
    if (takeOption(ctx.args, "--out", out)) request.file = std::filesystem::path(out);
    if (!ctx.args.empty()) throw UsageError("unexpected argument '" + ctx.args.front() + "'");

    auto s = RegisterSession::open(ctx);
    // The output folder is resolved only after the session opens.
    request.outputFolder = app::resolveOutputFolder(ctx.home);
    docs::NoticeRun run;
    try {
        run = docs::generateNotices(*s.db, s.settings, request, {}, false);
    } catch (const app::Refusal& r) {
        return printCollectRefusal(ctx, r);
    }

    if (ctx.json) {
        Json doc = Json::object();
        doc["file"] = run.file.string();
        Json documents = Json::array(), skipped = Json::array();
        for (const auto& e : run.entries) {
            Json item = Json::object();
            item["IDGOS"] = e.household.id;
            item["ROL"] = e.household.rol;
            item["NUMEP"] = e.household.name;
            // Entries with a number are the documents written and carry their pairs. Entries
            // without one are listed as skipped with only their total, and the text mode prints
            // "-" for them.
            if (e.number) {
                item["Nr"] = *e.number;
                item["Total"] = e.total;
                item["pairs"] = pairsJson(e.pairs);
                documents.push_back(std::move(item));
            } else {
                item["Total"] = e.total;
                skipped.push_back(std::move(item));
            }
        }
        doc["documents"] = std::move(documents);
        doc["skipped"] = std::move(skipped);
        printJson(*ctx.out, doc);
        return 0;
    }
    *ctx.out << run.file.string() << "\n";
    for (const auto& e : run.entries)
        *ctx.out << (e.number ? std::to_string(*e.number) : std::string("-")) << "\t"
                 << e.household.rol << "\t" << e.household.name << "\t" << e.total << "\n";
    return 0;
}

int runDocument(Context& ctx) {
    // The document name must be the first argument after the verb, because it is read from the
    // front before any option is taken.
    if (ctx.args.empty()) throw UsageError("expected CERTIFICAT, ADRESA or AFERENT");
    const auto document = docs::taxpayerDocumentNamed(ctx.args.front());
    if (!document) throw UsageError("expected CERTIFICAT, ADRESA or AFERENT");
    ctx.args.erase(ctx.args.begin());
    std::string village, rol, out;
    takeOption(ctx.args, "--village", village);
    if (!takeOption(ctx.args, "--rol", rol)) throw UsageError("--rol is required");
    std::optional<std::filesystem::path> file;
    if (takeOption(ctx.args, "--out", out)) file = std::filesystem::path(out);
    if (!ctx.args.empty()) throw UsageError("unexpected argument '" + ctx.args.front() + "'");

    auto s = RegisterSession::open(ctx);
    docs::TaxpayerDocumentResult result;
    try {
        // The chooser's entry of the village with that roll number, first in its order.
        const auto chooser = docs::HouseholdChooser::load(*s.db);
        std::string holder;
        // The first entry in the chooser's order whose ROL matches becomes the holder.
        for (const auto* e : chooser.entries(village))
            if (e->ROL == rol) {
                holder = e->text;
                break;
            }
        // Only when a village is given does a missing roll become a refusal here. With no village,
        // the empty holder goes on to choose.
        if (holder.empty() && !village.empty())
            throw app::Refusal::hint(std::string(docs::kNoSuchHolder),
                                     std::string(docs::kChooserHolderControl));
        const auto& chosen = chooser.choose(village, holder);
        result = docs::generateTaxpayerDocument(*s.db, s.settings, *document, chosen,
                                                app::resolveOutputFolder(ctx.home), file, false);
    } catch (const app::Refusal& r) {
        return printCollectRefusal(ctx, r);
    }
    if (ctx.json) {
        Json doc = Json::object();
        doc["file"] = result.file.string();
        doc["pairs"] = pairsJson(result.pairs);
        printJson(*ctx.out, doc);
        return 0;
    }
    *ctx.out << result.file.string() << "\n";
    return 0;
}

// The notices and document verbs join the list that main searches and printUsage prints.
const Registration notices(
    "notices",
    "notices [--kind INSTIINTARE|SOMATIE|TITLU] --village V [--from N --to N] --date "
    "dd.MM.yyyy [--number N] [--regdate dd.MM.yyyy] [--out FILE]  (payment notices, "
    "summonses, titles)",
    runNotices);
const Registration document("document",
                            "document CERTIFICAT|ADRESA|AFERENT --village V --rol R [--out FILE]  "
                            "(fiscal certificate, garnishment address, its annex)",
                            runDocument);

}  // namespace
}  // namespace rarove::cli
