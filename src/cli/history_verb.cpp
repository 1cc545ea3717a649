// rarove-cli history: the receipt history of a household, or of the documents issued
// without debit, with every document's lines.
#include <ostream>

#include "cli/folders.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "collect/receipt_history.h"

namespace rarove::cli {
namespace {

// Each document becomes an object whose LINII holds its own lines, found through linesOf by the
// document's IDCHIT.
Json historyJson(const collect::ReceiptHistory& h) {
    Json documents = Json::array();
    for (const auto& d : h.documents) {
        Json lines = Json::array();
        for (const auto& l : h.linesOf(d.idchit))
            lines.push_back({{"GRUPA", l.group},
                             {"RESTANTA", l.arrears},
                             {"MAJOREST", l.arrearsIncreases},
                             {"DEPOZIT", l.advance},
                             {"CURENT", l.current},
                             {"MAJOR", l.currentIncreases},
                             {"REDUCERE", l.reduction},
                             {"TOTAL", l.total}});
        documents.push_back({{"IDCHIT", d.idchit},
                             {"IDANUL", d.idanul},
                             {"DOCJUS", d.label},
                             {"SUMA", d.sum},
                             {"PLATNUME", d.payer},
                             {"INCANUME", d.cashier},
                             {"LINII", std::move(lines)}});
    }
    // Documents keep the order of h.documents.
    return documents;
}

void printText(std::ostream& out, const collect::ReceiptHistory& h) {
    for (const auto& d : h.documents) {
        out << d.idchit << "  " << d.label << "  Suma " << d.sum << "  Platitor " << d.payer
            << "  Casier " << d.cashier << "\n";
        // Lines are indented under their document, so the text output keeps the grouping that
        // LINII gives in JSON.
        for (const auto& l : h.linesOf(d.idchit))
            out << "    " << l.group << "  Rest. " << l.arrears << "  Penal. rest. "
                << l.arrearsIncreases << "  Avans " << l.advance << "  Curent " << l.current
                << "  Penalit. " << l.currentIncreases << "  Reducere " << l.reduction << "  Suma "
                << l.total << "\n";
    }
}

int runHistory(Context& ctx) {
    std::string village, rol;
    // The flag and both options are removed first, so any remaining argument is reported before
    // the combination is checked.
    const bool withoutDebit = takeFlag(ctx.args, "--fara-debit");
    const bool hasVillage = takeOption(ctx.args, "--village", village);
    const bool hasRol = takeOption(ctx.args, "--rol", rol);
    if (!ctx.args.empty()) throw UsageError("unexpected argument '" + ctx.args.front() + "'");
    // Exactly one form is allowed: "--fara-debit" alone, or both --village and --rol. The flag
    // with --rol fails the first test, --village alone fails the second, and no arguments at all
    // fails the first because false equals false.
    if (withoutDebit == (hasVillage || hasRol) || hasVillage != hasRol)
        throw UsageError("expected --village V --rol R, or --fara-debit");

    auto db = openDatabase(ctx);
    // The scope starts as the documents without debit and is replaced only when a household was
    // named.
    auto scope = collect::HistoryScope::withoutDebit();
    if (!withoutDebit) {
        // Village and roll number must match exactly; only the first matching row's IDGOS is used.
        const auto rs =
            db->query("SELECT IDGOS FROM \"Gospodar.dbf\" WHERE SATUL=? AND ROL=?", {village, rol});
        // A missing household is reported on stderr and ends with exit 1 without throwing.
        if (rs.empty()) {
            *ctx.err << "Nu exista gospodaria " << village << " / " << rol << "\n";
            return 1;
        }
        scope = collect::HistoryScope::ofHousehold(std::get<std::int64_t>(rs.rows[0][0]));
    }
    const auto history = collect::loadHistory(*db, scope);
    if (ctx.json)
        printJson(*ctx.out, historyJson(history));
    else
        printText(*ctx.out, history);
    return 0;
}

const Registration historyVerb(
    "history",
    "history --village V --rol R | --fara-debit   the documents of a household (or those "
    "issued without debit) with their lines",
    runHistory);

}  // namespace
}  // namespace rarove::cli
