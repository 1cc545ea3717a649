// rarove-cli confirmation list|codes|number|add|delete|print: the register of debit
// confirmations ("Confirmare Debite") without a display. Dates are dd.MM.yyyy; refusals
// print their text on stderr (title first) and exit 1. Nothing is opened.
#include <algorithm>
#include <chrono>
#include <ostream>

#include "app/app_state.h"
#include "cli/collect_session.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "docs/confirmations.h"
#include "docs/taxpayer_documents.h"

namespace rarove::cli {
namespace {

// True only for a non-empty string of ASCII digits 0-9, so signs, spaces and "" are rejected; used
// both for IDCONF and to tell an item number from an item text in --code.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An absent option yields the fallback unchanged; a present one must parse as dd.MM.yyyy or the
// command stops with a usage error instead of falling back.
docs::Date dateOption(std::vector<std::string>& args, const std::string& name,
                      docs::Date fallback) {
    std::string text;
    if (!takeOption(args, name, text)) return fallback;
    const auto d = collect::parseDisplayDate(text);
    if (!d) throw UsageError(name + " takes dd.MM.yyyy");
    return *d;
}

// Only the first remaining argument is read, and it is removed only after it passes the digit
// check, so a failed check leaves args as they were.
std::int64_t idArgument(std::vector<std::string>& args) {
    if (args.empty() || !allDigits(args.front())) throw UsageError("expected IDCONF");
    const auto id = std::stoll(args.front());
    args.erase(args.begin());
    return id;
}

void noMoreArguments(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("unexpected argument " + args.front());
}

// An absent date prints as an empty string, so the column is present in every row.
std::string dateText(const std::optional<docs::Date>& d) {
    return d ? collect::displayDate(*d) : std::string();
}

// The order of this list is the column order of both the text table and each JSON row; list
// derives its header from it.
Fields confirmationFields(const docs::ConfirmationRow& r) {
    return {{"IDCONF", r.IDCONF},
            {"IDGOS", r.IDGOS},
            {"NRCONF", r.NRCONF},
            {"DATACONF", dateText(r.DATACONF)},
            {"BORDNR", r.BORDNR},
            {"BORDATA", dateText(r.BORDATA)},
            {"ROL", r.ROL},
            {"CODCL", r.CODCL},
            {"NUMEDEST", r.NUMEDEST},
            {"ADRDEST", r.ADRDEST},
            {"LOCDEST", r.LOCDEST},
            {"ADRNR", r.ADRNR},
            {"ADRDATA", dateText(r.ADRDATA)},
            {"SUMA", r.SUMA},
            {"NATCL", r.NATCL},
            {"NUMEP", r.NUMEP},
            {"ADRESA", r.ADRESA},
            {"SATUL", r.SATUL}};
}

int runConfirmation(Context& ctx) {
    if (ctx.args.empty()) throw UsageError("expected list, codes, number, add, delete or print");
    const std::string action = ctx.args.front();
    // The action word is dropped from a copy, so option parsing consumes the copy and ctx.args
    // stays intact.
    std::vector<std::string> args(ctx.args.begin() + 1, ctx.args.end());
    // The session opens before the action is checked, so even an unknown action, which fails in
    // the last branch, needs an openable register.
    auto s = RegisterSession::open(ctx);
    auto& db = *s.db;
    // Today's date from the system clock, cut to whole days with no time-zone shift; it is the
    // default of the three dates of add.
    const docs::Date today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    try {
        if (action == "list") {
            docs::ConfirmationFilter filter;
            takeOption(args, "--rol", filter.rol);
            takeOption(args, "--name", filter.name);
            noMoreArguments(args);
            std::vector<Fields> rows;
            for (const auto& r : docs::listConfirmations(db, filter))
                rows.push_back(confirmationFields(r));
            std::vector<std::string> header;
            // Taking the header from an empty row keeps the column names in the same order as
            // confirmationFields and prints a header even when the filter matches nothing.
            for (const auto& [name, value] : confirmationFields({}))
                header.push_back(name);
            if (ctx.json)
                printJson(*ctx.out, rowsJson(rows));
            else
                printRowsText(*ctx.out, rows, header);
        } else if (action == "codes") {
            noMoreArguments(args);
            const auto items = docs::confirmationCodeItems(db);
            if (ctx.json) {
                printJson(*ctx.out, Json(items));
            } else {
                // Items are numbered from 1, the same numbers that add accepts for --code.
                for (std::size_t i = 0; i < items.size(); ++i)
                    *ctx.out << i + 1 << "\t" << items[i] << "\n";
            }
        } else if (action == "number") {
            // With a value, the counter is set first, so the following peek echoes what will be
            // used next; with no value the counter is only shown.
            if (!args.empty()) {
                const std::string typed = args.front();
                args.erase(args.begin());
                noMoreArguments(args);
                docs::setConfirmationNumber(*s.counters, typed);
            }
            *ctx.out << docs::peekConfirmationNumber(*s.counters) << "\n";
        } else if (action == "add") {
            docs::ConfirmationInput in;
            std::string rol, code;
            takeOption(args, "--village", in.village);
            takeOption(args, "--rol", rol);
            // --code is the only option that add demands here; the others keep their defaults when
            // absent.
            if (!takeOption(args, "--code", code)) throw UsageError("--code is required");
            takeOption(args, "--bordereau", in.bordereau);
            takeOption(args, "--address-number", in.addressNumber);
            takeOption(args, "--recipient", in.recipient);
            takeOption(args, "--amount", in.amount);
            in.date = dateOption(args, "--date", today);
            in.bordereauDate = dateOption(args, "--bordereau-date", today);
            in.addressDate = dateOption(args, "--address-date", today);
            takeOption(args, "--recipient-locality", in.recipientLocality);
            takeOption(args, "--recipient-address", in.recipientAddress);
            noMoreArguments(args);
            const auto items = docs::confirmationCodeItems(db);
            // A digit string picks by position: "--code 2" takes items[1], while 0 or a number
            // past the list's size is refused. Any other text must equal an item exactly, so an
            // item whose own text is all digits can only be picked by its number.
            if (allDigits(code)) {
                const auto n = std::stoull(code);
                if (n < 1 || n > items.size()) throw UsageError("--code takes an item number");
                in.codeItem = items[n - 1];
            } else if (std::find(items.begin(), items.end(), code) != items.end()) {
                in.codeItem = code;
            } else {
                throw UsageError("--code takes an item of \"confirmation codes\"");
            }
            const auto chooser = docs::HouseholdChooser::load(db);
            // The chooser's entry of the village with that roll number; none found is the
            // chooser's last complaint.
            if (!rol.empty()) {
                // Without a matching chooser entry the holder stays " rol." plus the roll number;
                // with --rol absent it stays as ConfirmationInput left it.
                in.holder = " rol." + rol;
                for (const auto* e : chooser.entries(in.village))
                    if (e->ROL == rol) {
                        in.holder = e->text;
                        break;
                    }
            }
            // Prints the new IDCONF and the confirmation number, separated by a space.
            const auto [id, number] = docs::addConfirmation(db, *s.counters, chooser, in);
            *ctx.out << id << " " << number << "\n";
        } else if (action == "delete") {
            const auto id = idArgument(args);
            noMoreArguments(args);
            // Deleting a missing row is a refusal carrying the grid control's hint, handled below
            // like the other refusals.
            if (!docs::findConfirmation(db, id))
                throw app::Refusal::hint(std::string(reg::kNothingToDelete),
                                         std::string(docs::kConfirmationGridControl));
            docs::deleteConfirmation(db, id);
        } else if (action == "print") {
            const auto id = idArgument(args);
            std::string out;
            std::optional<std::filesystem::path> file;
            // Without --out, file stays empty and the choice of output file is left to
            // printConfirmation.
            if (takeOption(args, "--out", out)) file = std::filesystem::path(out);
            noMoreArguments(args);
            // Here a missing row is a usage error rather than a refusal, so this function does not
            // catch it.
            if (!docs::findConfirmation(db, id))
                throw UsageError("no confirmation " + std::to_string(id));
            const auto printed = docs::printConfirmation(
                db, s.settings, id, app::resolveOutputFolder(ctx.home), file, false);
            if (ctx.json) {
                Json doc = Json::object();
                doc["file"] = printed.file.string();
                Json pairs = Json::array();
                // An array of [key, shown value] pairs keeps the printed document's order and any
                // repeated keys, which a JSON object would not.
                for (const auto& [key, value] : printed.pairs)
                    pairs.push_back(Json::array({key, value.shown()}));
                doc["document"] = std::move(pairs);
                printJson(*ctx.out, doc);
            } else {
                *ctx.out << printed.file.string() << "\n";
            }
        } else {
            throw UsageError("unknown action " + action);
        }
    } catch (const app::Refusal& r) {
        // Only refusals are handled here; UsageError and other exceptions pass out of
        // runConfirmation to its caller.
        return printCollectRefusal(ctx, r);
    }
    return 0;
}

// The usage text lists every action and option that runConfirmation parses.
const Registration confirmationVerb(
    "confirmation",
    "confirmation list [--rol R] [--name PREFIX] | codes | number [N] | add --village V --rol R "
    "--bordereau N --address-number N --code ITEM --recipient NAME --amount LEI [--date D] "
    "[--bordereau-date D] [--address-date D] [--recipient-locality T] [--recipient-address T] "
    "| delete IDCONF | print IDCONF [--out FILE]   the debit confirmations",
    runConfirmation);

}  // namespace
}  // namespace rarove::cli
