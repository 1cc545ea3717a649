// The cash register on the command line, for the user of --user (password from
// RAROVE_PASSWORD or the first line of standard input), with the roles of the register:
//
//   cash-register --user U --date dd.MM.yyyy [--operator NAME] [--xlsx FILE]
//   cash-entry add --user U --date D --doc TEXT --kind INCASARE|PLATA --amount N
//   cash-entry modify IDRC --user U [--date D] [--doc TEXT] [--kind K] [--amount N]
//   cash-entry delete IDRC --user U
//   payments-list --user U --from D --to D [--xlsx FILE]
//
// Refusals go to standard error with exit status 1. Files are written, never opened.
#include <charconv>
#include <ostream>

#include "cash/cash_register.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "collect/household_account.h"

namespace rarove::cli {
namespace {

using cash::CashRow;
using cash::Date;

// Takes the named option as a dd.MM.yyyy date. There is no optional form: a missing option and an
// unparsable date both end in a UsageError that names the option.
Date dateOption(std::vector<std::string>& args, const std::string& name) {
    std::string text;
    if (!takeOption(args, name, text)) throw UsageError(name + " dd.MM.yyyy is required");
    auto d = collect::parseDisplayDate(text);
    if (!d) throw UsageError(name + " takes a date dd.MM.yyyy, not '" + text + "'");
    return *d;
}

// Accepts only text that std::from_chars reads to its very end as a signed 64-bit value. For
// example, "-5" gives -5, while "12x" stops at 'x' and is refused. A leading '+', spaces, an empty
// text and a value too large for the type (result_out_of_range) are refused too.
std::int64_t wholeNumber(const std::string& text, const std::string& what) {
    std::int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw UsageError(what + " must be a whole number, not '" + text + "'");
    return v;
}

std::string userOption(std::vector<std::string>& args) {
    std::string user;
    if (!takeOption(args, "--user", user)) throw UsageError("--user is required");
    return user;
}

// Called after every expected option has been taken. Any leftover argument, such as a misspelled
// option, is therefore reported by its first item rather than ignored.
void noMoreArguments(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("unexpected argument '" + args.front() + "'");
}

// A row without a date prints as an empty cell in the tab-separated output. The JSON form uses
// null instead (see rowJson).
std::string dateText(const std::optional<Date>& d) {
    return d ? collect::displayDate(*d) : std::string();
}

// Keys are the register's field names. A missing DATAI becomes JSON null, not an empty string, so
// JSON readers can tell "no date" apart from text.
Json rowJson(const CashRow& r) {
    Json j;
    j["IDRC"] = r.IDRC;
    j["DATAI"] = r.DATAI ? Json(collect::displayDate(*r.DATAI)) : Json(nullptr);
    j["DOCJUS"] = r.DOCJUS;
    j["PLATIT"] = r.PLATIT;
    j["INCASAT"] = r.INCASAT;
    j["INCANUME"] = r.INCANUME;
    return j;
}

// Column order must match what printRowText writes, because both the register listing and
// cash-entry print this header above those lines.
constexpr const char* kRowHeader = "IDRC\tDATAI\tDOCJUS\tPLATIT\tINCASAT\tINCANUME";

void printRowText(std::ostream& out, const CashRow& r) {
    out << r.IDRC << '\t' << dateText(r.DATAI) << '\t' << r.DOCJUS << '\t' << r.PLATIT << '\t'
        << r.INCASAT << '\t' << r.INCANUME << '\n';
}

// Every argument is parsed and checked before the session opens, so usage errors never touch the
// data folder. The operator is set before view() is read, so the printed totals reflect it. The
// printout is written after the listing is printed; a Refusal from writePrintout therefore still
// exits 1, after the listing has already reached standard output.
int runCashRegister(Context& ctx) {
    const std::string user = userOption(ctx.args);
    const Date day = dateOption(ctx.args, "--date");
    std::string op, xlsx;
    const bool hasOperator = takeOption(ctx.args, "--operator", op);
    const bool hasXlsx = takeOption(ctx.args, "--xlsx", xlsx);
    noMoreArguments(ctx.args);

    auto s = RegisterSession::open(ctx);
    const auto login = loginUser(ctx, s.db->dataFolder(), user);
    if (!login) return 1;
    try {
        cash::RegisterChoice choice{day, ""};
        cash::CashRegister reg(*s.db, *s.counters, *login, choice);
        if (hasOperator) reg.setOperator(op);
        const auto& v = reg.view();
        auto& out = *ctx.out;
        if (ctx.json) {
            Json doc;
            doc["DATA"] = collect::displayDate(v.day);
            // An empty operator name is reported as null rather than "".
            doc["OPERATOR"] = v.operatorName.empty() ? Json(nullptr) : Json(v.operatorName);
            doc["SOLDPRECEDENT"] = v.previousBalance;
            doc["rows"] = Json::array();
            for (const auto& r : v.rows)
                doc["rows"].push_back(rowJson(r));
            doc["TOTALINCASAT"] = v.received;
            doc["TOTALPLATIT"] = v.paid;
            doc["DEREPORTAT"] = v.carriedForward();
            printJson(out, doc);
        } else {
            out << cash::previousBalanceLine(v) << '\n' << kRowHeader << '\n';
            for (const auto& r : v.rows)
                printRowText(out, r);
            out << cash::receivedLine(v) << '\n'
                << cash::paidLine(v) << '\n'
                << cash::carriedForwardLine(v) << '\n';
        }
        if (hasXlsx) reg.writePrintout(s.settings, xlsx);
    } catch (const app::Refusal& r) {
        return printRefusal(ctx, r);
    }
    return 0;
}

// The values of an entry as given; omitted ones from `base`.
cash::CashEntry entryOptions(std::vector<std::string>& args, const cash::CashEntry& base,
                             bool required) {
    // Starts from `base` and overwrites only the options that are given. With required=true (add),
    // each of the four options must be present. With required=false (modify), `base` supplies the
    // rest. For example, "modify 7 --amount 50" keeps the row's date, document and kind and
    // changes only the amount.
    cash::CashEntry e = base;
    std::string text;
    if (takeOption(args, "--date", text)) {
        auto d = collect::parseDisplayDate(text);
        if (!d) throw UsageError("--date takes a date dd.MM.yyyy, not '" + text + "'");
        e.date = *d;
    } else if (required) {
        throw UsageError("--date dd.MM.yyyy is required");
    }
    if (takeOption(args, "--doc", text))
        e.document = text;
    else if (required)
        throw UsageError("--doc TEXT is required");
    if (takeOption(args, "--kind", text)) {
        auto k = cash::entryKindFromName(text);
        if (!k) throw UsageError("--kind is INCASARE or PLATA");
        e.kind = *k;
    } else if (required) {
        throw UsageError("--kind INCASARE|PLATA is required");
    }
    if (takeOption(args, "--amount", text))
        e.amount = wholeNumber(text, "--amount");
    else if (required)
        throw UsageError("--amount N is required");
    return e;
}

// The row of the register an IDRC names: the manual row with that identifier, or, for a
// negative one, a daily summary (which the register refuses to change).
const CashRow* rowNamed(const cash::CashRegister& reg, std::int64_t idrc) {
    // The first row with the IDRC wins. A later match throws only when that later row is not a
    // summary, so a manual row followed by summaries with the same IDRC is accepted. Returns
    // nullptr when nothing matches, and that null is handed on to the register's checks.
    const CashRow* found = nullptr;
    for (const auto& r : reg.rows()) {
        if (r.IDRC != idrc) continue;
        if (found && !r.summary())
            throw UsageError("IDRC " + std::to_string(idrc) +
                             " names several rows of RegCasa.dbf; change them in the program");
        if (!found) found = &r;
    }
    return found;
}

// The action word is removed first, and --user is taken before the positional IDRC is read. This
// is why "modify --user U 5" works: once --user U is gone, "5" is at the front. An IDRC slot that
// starts with "--" gets the IDRC message instead of being parsed as a number.
int runCashEntry(Context& ctx) {
    if (ctx.args.empty()) throw UsageError("expected add, modify or delete");
    const std::string action = ctx.args.front();
    ctx.args.erase(ctx.args.begin());
    const std::string user = userOption(ctx.args);
    std::optional<std::int64_t> idrc;
    if (action == "modify" || action == "delete") {
        if (ctx.args.empty() || ctx.args.front().rfind("--", 0) == 0)
            throw UsageError("expected the operation's IDRC");
        idrc = wholeNumber(ctx.args.front(), "IDRC");
        ctx.args.erase(ctx.args.begin());
    } else if (action != "add") {
        throw UsageError("expected add, modify or delete, not '" + action + "'");
    }

    auto s = RegisterSession::open(ctx);
    const auto login = loginUser(ctx, s.db->dataFolder(), user);
    if (!login) return 1;
    try {
        // For add, the register opens on the entry's own date (set below). For modify and delete
        // it opens with a default Date, and modify then moves to the row's date before reading the
        // defaults.
        cash::RegisterChoice choice{cash::Date{}, ""};
        CashRow stored;
        if (action == "add") {
            const auto entry = entryOptions(ctx.args, {}, true);
            noMoreArguments(ctx.args);
            choice.day = entry.date;
            cash::CashRegister reg(*s.db, *s.counters, *login, choice);
            stored = reg.add(entry);
        } else {
            cash::CashRegister reg(*s.db, *s.counters, *login, choice);
            const CashRow* row = rowNamed(reg, *idrc);
            if (action == "modify") {
                reg.checkModify(row);
                // Omitted values keep the row's own, its date included.
                if (row->DATAI) reg.setDay(*row->DATAI);
                const auto entry = entryOptions(ctx.args, reg.modifyDefaults(*row), false);
                // Reached when the row had no DATAI and no --date was given, so the default date
                // is not valid.
                if (!entry.date.ok()) throw UsageError("the row has no date: give --date");
                noMoreArguments(ctx.args);
                stored = reg.modify(*row, entry);
            } else {
                noMoreArguments(ctx.args);
                reg.checkDelete(row);
                // The row is copied before remove(), so the values printed afterwards come from
                // this copy and not from the register's row storage.
                stored = *row;
                reg.remove(stored);
            }
        }
        // Prints the row that the register's add or modify returned, or the copy of a removed row,
        // in the same form as the register listing.
        if (ctx.json) {
            printJson(*ctx.out, rowJson(stored));
        } else {
            *ctx.out << kRowHeader << '\n';
            printRowText(*ctx.out, stored);
        }
    } catch (const app::Refusal& r) {
        return printRefusal(ctx, r);
    }
    return 0;
}

// --from and --to are both required. Their order is not compared here, so any check on the period
// belongs to paymentsList.
int runPaymentsList(Context& ctx) {
    const std::string user = userOption(ctx.args);
    const Date from = dateOption(ctx.args, "--from");
    const Date to = dateOption(ctx.args, "--to");
    std::string xlsx;
    const bool hasXlsx = takeOption(ctx.args, "--xlsx", xlsx);
    noMoreArguments(ctx.args);

    auto s = RegisterSession::open(ctx);
    const auto login = loginUser(ctx, s.db->dataFolder(), user);
    if (!login) return 1;
    try {
        const auto list = cash::paymentsList(*s.db, *login, from, to);
        auto& out = *ctx.out;
        if (ctx.json) {
            Json doc;
            doc["PERIOADA"] = list.period();
            doc["rows"] = Json::array();
            // NRCRT is a running count from 1, produced while printing and not read from the rows;
            // the text branch counts the same way.
            std::int64_t n = 0;
            for (const auto& r : list.rows) {
                Json j;
                j["NRCRT"] = ++n;
                j["DATAI"] = collect::displayDate(r.DATAI);
                j["DOCJUS"] = r.DOCJUS;
                j["PLATIT"] = r.PLATIT;
                doc["rows"].push_back(std::move(j));
            }
            doc["TOTAL"] = list.total();
            printJson(out, doc);
        } else {
            out << list.period() << "\nNRCRT\tDATAI\tDOCJUS\tPLATIT\n";
            std::int64_t n = 0;
            for (const auto& r : list.rows)
                out << ++n << '\t' << collect::displayDate(r.DATAI) << '\t' << r.DOCJUS << '\t'
                    << r.PLATIT << '\n';
            out << "TOTAL : " << list.total() << '\n';
        }
        // The payments workbook is written with the data folder, after the listing has been
        // printed, as with the register's printout.
        if (hasXlsx) cash::writePaymentsList(list, s.db->dataFolder(), xlsx);
    } catch (const app::Refusal& r) {
        return printRefusal(ctx, r);
    }
    return 0;
}

// Each verb's name, usage line and handler are bound by a Registration object at namespace scope.
const Registration cashRegisterVerb(
    "cash-register",
    "cash-register --user U --date dd.MM.yyyy [--operator NAME] [--xlsx FILE]   the cash "
    "register of a day (password from RAROVE_PASSWORD or standard input)",
    runCashRegister);

const Registration cashEntryVerb(
    "cash-entry",
    "cash-entry add --user U --date D --doc TEXT --kind INCASARE|PLATA --amount N | "
    "modify IDRC --user U [--date D] [--doc TEXT] [--kind K] [--amount N] | delete IDRC "
    "--user U   record, change or delete an operation of the cash register",
    runCashEntry);

const Registration paymentsListVerb(
    "payments-list",
    "payments-list --user U --from D --to D [--xlsx FILE]   the cash register's payments of "
    "a period",
    runPaymentsList);

}  // namespace
}  // namespace rarove::cli
