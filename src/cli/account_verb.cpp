// rarove-cli account --village V --rol R --date dd.MM.yyyy [--json]: the household account
// on a date, as the cashier's screen shows it: the three working sets with every computed
// column, "Total datorie" and "Valoarea incasata".
#include <ostream>

#include "cli/collect_session.h"
#include "cli/verbs.h"

namespace rarove::cli {
namespace {

// Converts each row with fieldsOf, keeping the rows' order; an empty set gives an empty vector.
template <typename Row>
std::vector<Fields> fieldRows(const std::vector<Row>& rows) {
    std::vector<Fields> out;
    for (const auto& r : rows)
        out.push_back(fieldsOf(r));
    return out;
}

// Takes the column names of one Fields in order, ignoring the values.
std::vector<std::string> header(const Fields& f) {
    std::vector<std::string> h;
    for (const auto& [name, value] : f)
        h.push_back(name);
    return h;
}

// Leftover arguments are rejected only after the session has opened, so a usage error comes after
// any failure to open it.
int runAccount(Context& ctx) {
    auto s = CollectSession::open(ctx);
    if (!ctx.args.empty()) throw UsageError("unexpected argument '" + ctx.args.front() + "'");
    const auto& a = s.account;
    auto& out = *ctx.out;
    // The three sets are converted once and serve both the JSON and the text output.
    const auto taxes = fieldRows(a.taxes);
    const auto fees = fieldRows(a.fees);
    const auto debits = fieldRows(a.debits);
    // The JSON path returns here, so none of the text lines below are written with --json.
    if (ctx.json) {
        Json doc = {{"IDGOS", a.household().id},
                    {"SATUL", a.household().village},
                    {"ROL", a.household().rol},
                    {"NUMEP", a.household().name},
                    {"DATA CALCULARII", collect::displayDate(a.date())},
                    {"Impozite", rowsJson(taxes)},
                    {"Taxe", rowsJson(fees)},
                    {"Debite", rowsJson(debits)},
                    {"Total datorie", a.totalDue()},
                    {"Valoarea incasata", a.totalEntered()}};
        printJson(out, doc);
        return 0;
    }
    out << a.household().village << " / " << a.household().rol << "\t" << a.household().name
        << "\tDATA CALCULARII " << collect::displayDate(a.date()) << "\n";
    out << "IMPOZITE\n";
    // The header comes from a default-constructed row, so the column names print even when the
    // account has no taxes; the same holds for fees and debits below.
    printRowsText(out, taxes, header(fieldsOf(collect::TaxRow{})));
    out << "TAXE / AMENZI\n";
    printRowsText(out, fees, header(fieldsOf(collect::FeeRow{})));
    out << "DEBITE IN TIMPUL ANULUI\n";
    printRowsText(out, debits, header(fieldsOf(collect::DebitRow{})));
    // The totals follow the three sets, each as its label, a tab and the amount.
    out << collect::kTotalDueLabel << "\t" << a.totalDue() << "\n";
    out << collect::kTotalEnteredLabel << "\t" << a.totalEntered() << "\n";
    return 0;
}

const Registration accountVerb(
    "account",
    "account --village V --rol R --date dd.MM.yyyy   the household account on that date "
    "(taxes, fees and fines, debits, totals)",
    runAccount);

}  // namespace
}  // namespace rarove::cli
