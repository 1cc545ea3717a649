// rarove-cli pay --user U --village V --rol R --date dd.MM.yyyy [--kind CHITANTA|VIRAMENT]
// [--payer TEXT] [--number N] ROW=AMOUNT...: posts and commits a payment as the cashier
// does on the household account. A row is named by its claim group (when no other row has
// it), by its IDDAT or IDDEB (a bare number, or IDRES:n, IDDAT:n, IDDEB:n). The user's
// password comes from the environment variable RAROVE_PASSWORD, else from standard input.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "app/accounts.h"
#include "app/text.h"
#include "cli/collect_session.h"
#include "cli/verbs.h"
#include "collect/payment_commit.h"
#include "collect/payment_posting.h"
#include "db/errors.h"

namespace rarove::cli {
namespace {

using collect::Grid;

// Reads a signed whole number that must fill the text exactly: "-5" gives -5, while "", "5 " and
// "5x" give nothing, and so does a value out of range.
std::optional<std::int64_t> wholeNumber(std::string_view s) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// The row a ROW token names.
std::pair<Grid, std::size_t> findRow(const collect::HouseholdAccount& a, const std::string& token) {
    // Every matching row is collected, so a token that matches none or several can be refused
    // below.
    std::vector<std::pair<Grid, std::size_t>> found;
    // With an empty prefix (a bare number) only fees by IDDAT and debits by IDDEB are searched,
    // because the tax test needs a prefix; taxes are found by IDRES only through IDRES:n. An
    // unknown prefix matches nothing.
    auto byId = [&](std::string_view prefix, std::int64_t id) {
        if (prefix.empty() || prefix == "IDRES")
            for (size_t i = 0; i < a.taxes.size(); ++i)
                if (!prefix.empty() && a.taxes[i].IDRES == id) found.emplace_back(Grid::Taxes, i);
        if (prefix.empty() || prefix == "IDDAT")
            for (size_t i = 0; i < a.fees.size(); ++i)
                if (a.fees[i].IDDAT == id) found.emplace_back(Grid::Fees, i);
        if (prefix.empty() || prefix == "IDDEB")
            for (size_t i = 0; i < a.debits.size(); ++i)
                if (a.debits[i].IDDEB == id) found.emplace_back(Grid::Debits, i);
    };
    const auto colon = token.find(':');
    // A colon counts as a prefix only when a whole number follows it; the prefix is compared in
    // upper case, so iddat:7 works like IDDAT:7.
    if (colon != std::string::npos && wholeNumber(token.substr(colon + 1))) {
        byId(app::toUpperAscii(token.substr(0, colon)), *wholeNumber(token.substr(colon + 1)));
    } else if (auto id = wholeNumber(token)) {
        byId("", *id);
    } else {
        // Otherwise the token is a claim group, tidied and compared in upper case with the group
        // of each row in all three grids.
        const auto want = app::toUpperAscii(app::tidyName(token));
        for (size_t i = 0; i < a.taxes.size(); ++i)
            if (app::toUpperAscii(a.taxes[i].GRUPA) == want) found.emplace_back(Grid::Taxes, i);
        for (size_t i = 0; i < a.fees.size(); ++i)
            if (app::toUpperAscii(a.fees[i].GRUPA) == want) found.emplace_back(Grid::Fees, i);
        for (size_t i = 0; i < a.debits.size(); ++i)
            if (app::toUpperAscii(a.debits[i].GRUPA) == want) found.emplace_back(Grid::Debits, i);
    }
    if (found.empty()) throw UsageError("no row of the account is named '" + token + "'");
    // A group shared by two rows, or a bare number that is both an IDDAT and an IDDEB, ends up
    // here.
    if (found.size() > 1)
        throw UsageError("'" + token + "' names several rows: use IDDAT:n or IDDEB:n");
    return found.front();
}

int runPay(Context& ctx) {
    std::string user, kind, payer, number;
    if (!takeOption(ctx.args, "--user", user)) throw UsageError("--user is required");
    const bool hasKind = takeOption(ctx.args, "--kind", kind);
    const bool hasPayer = takeOption(ctx.args, "--payer", payer);
    const bool hasNumber = takeOption(ctx.args, "--number", number);
    // The collect session is opened before the ROW=AMOUNT check, so an error from opening it is
    // reported first.
    auto s = CollectSession::open(ctx);
    auto& db = *s.session.db;
    auto& counters = *s.session.counters;
    auto& account = s.account;
    if (ctx.args.empty()) throw UsageError("expected ROW=AMOUNT");

    // The user logs in.
    std::string password;
    // The environment variable wins even when it is set to an empty string; otherwise one line of
    // standard input is used, without a trailing carriage return.
    if (const char* env = std::getenv("RAROVE_PASSWORD")) {
        password = env;
    } else if (ctx.in) {
        std::getline(*ctx.in, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
    }
    // Without an accounts file nobody can log in, so this throws an error instead of printing the
    // wrong-password message.
    if (!app::findAccountsFile(db.dataFolder()))
        throw db::Error("Nu exista conturi de utilizator; porniti programul o data.");
    // The login form types names in upper case.
    const auto login = app::login(db.dataFolder(), app::toUpperAscii(user), password);
    if (!login.ok) {
        *ctx.err << "Nume sau parola gresita pentru " << login.tidiedName << "\n";
        // A failed login exits with 1 before any amount is entered.
        return 1;
    }

    // The amounts, as typed into "ACHITA". The screen's entry rules may change an amount
    // in front of the cashier, who sees it before "OPEREAZA"; here nobody would see it, so
    // an amount the rules would change is refused with what it would become.
    bool changed = false;
    for (const auto& arg : ctx.args) {
        // The last '=' splits ROW from AMOUNT, so a row token may itself hold '='; an empty ROW is
        // refused.
        const auto eq = arg.rfind('=');
        if (eq == std::string::npos || eq == 0)
            throw UsageError("expected ROW=AMOUNT, got '" + arg + "'");
        // Spaces around the amount are trimmed before it is read.
        const auto amount = wholeNumber(app::trim(arg.substr(eq + 1)));
        if (!amount) throw UsageError("the amount of '" + arg + "' is not a whole number");
        const auto [grid, row] = findRow(account, arg.substr(0, eq));
        // enter returns the amount as it is stored; if 500 is typed and the rules would store 300,
        // "ROW: 500 devine 300" is printed.
        const auto stored = account.enter(grid, row, *amount);
        if (stored != *amount) {
            *ctx.err << arg.substr(0, eq) << ": " << *amount << " devine " << stored << "\n";
            changed = true;
        }
    }
    // All arguments are entered first, so every changed amount is reported before the exit with 1
    // and nothing is posted.
    if (changed) return 1;

    try {
        auto posting = collect::postPayment(db, counters, account, login.user.name);
        // A posting with nothing to pay is refused and exits through printCollectRefusal.
        if (auto empty = collect::emptyPostingRefusal(posting))
            return printCollectRefusal(ctx, *empty);
        auto confirmation = collect::openConfirmation(posting, account);
        if (hasKind) {
            // --kind is matched in upper case against the kinds this posting allows; on no match
            // the message names only the first choice.
            const auto choices = collect::kindChoices(posting.kind);
            const auto want = app::toUpperAscii(kind);
            auto it = std::find_if(choices.begin(), choices.end(), [&](const std::string& c) {
                return app::toUpperAscii(c) == want;
            });
            if (it == choices.end())
                throw UsageError("this document can only be " + choices.front());
            confirmation.choice = *it;
        }
        if (hasNumber) {
            // --number is refused when the confirmation's number is not editable, before anything
            // is committed.
            if (!collect::numberEditable(confirmation))
                throw UsageError(
                    "a receipt takes the cashier's next number; --number is for other documents");
            confirmation.number = number;
        }
        if (hasPayer) {
            // --payer likewise applies only when the posting lets the payer be edited.
            if (!collect::payerEditable(posting))
                throw UsageError("an accounting note is paid by the household itself");
            confirmation.payer = payer;
        }
        // The payment is written only here; every option check above throws before this point.
        const auto result =
            collect::commitPosting(db, counters, account, posting, confirmation, login.user);
        std::vector<Fields> rows;
        for (const auto& r : result.rows)
            rows.push_back(fieldsOf(r));
        auto& out = *ctx.out;
        if (ctx.json) {
            printJson(out, Json{{"TIP", collect::kindLetter(result.kind)},
                                {"DOCJUS", collect::kindDocJus(result.kind)},
                                {"IDCHIT", result.IDCHIT},
                                {"IDANUL", result.IDANUL},
                                {"rows", rowsJson(rows)}});
        } else {
            out << collect::kindDocJus(result.kind) << "\tIDCHIT " << result.IDCHIT << "\tIDANUL "
                << result.IDANUL << "\n";
            std::vector<std::string> names;
            // The column names come from a default ReceiptRow, so the column list does not depend
            // on which rows were committed.
            for (const auto& [name, value] : fieldsOf(collect::ReceiptRow{}))
                names.push_back(name);
            printRowsText(out, rows, names);
        }
        return 0;
    } catch (const app::Refusal& refusal) {
        return printCollectRefusal(ctx, refusal);
    }
}

const Registration payVerb(
    "pay",
    "pay --user U --village V --rol R --date dd.MM.yyyy [--kind CHITANTA|VIRAMENT] "
    "[--payer TEXT] [--number N] ROW=AMOUNT...   post and commit a payment (ROW: a group, an "
    "IDDAT or an IDDEB; password from RAROVE_PASSWORD or standard input)",
    runPay);

}  // namespace
}  // namespace rarove::cli
