// The registers and lists of the roll on the command line, as "Liste si Formulare" writes
// them (files are written, never opened):
//
//   rol-page --village V --rol R [--pdf FILE]        one household's ROL page
//   rol-register [--village V] [--from N --to N] [--xlsx FILE | --pdf FILE]
//   arrears-list | credits-list [--village V] [--from N --to N] [--excludem] [--xlsx FILE]
//   collect-list [--village V] [--date dd.MM.yyyy] [--inclusiv-plusuri]
//                [--inclusiv-fara-debite] [--xlsx FILE]
//   matricol --kind terenuri|locuinte|transport|cumulat [--village V] [--from N --to N]
//            [--inclusiv-fara-patrimoniu] [--xlsx FILE]
//
// Prints the file written and the number of households, or with --json
// {"file", "households"}. A refusal (an empty selection, a wrong range) goes to standard
// error with exit status 1.
#include <charconv>
#include <chrono>
#include <ostream>

#include "app/app_state.h"
#include "cli/collect_session.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/rol_page_pdf.h"
#include "cli/verbs.h"
#include "collect/rol_page.h"
#include "docs/matricol.h"
#include "docs/roll_lists.h"
#include "register/households.h"

namespace rarove::cli {
namespace {

// Returns 0 when the option is absent; otherwise the whole text must parse as an integer from 0 to
// 999999. For example, "12a" stops parsing at 'a', so r.ptr is short of the end and it is refused.
// "-5" parses, but v < 0 refuses it. "1000000" is above 999999.
std::int64_t rollOption(std::vector<std::string>& args, const std::string& name) {
    std::string text;
    if (!takeOption(args, name, text)) return 0;
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 0 ||
        v > 999999)
        throw UsageError(name + " takes a whole number of up to 6 digits, not '" + text + "'");
    return v;
}

// Removes --village, --from and --to from args. An absent --village leaves s.village at its
// default, and an absent bound becomes 0 through rollOption.
docs::RollSelection selectionOptions(std::vector<std::string>& args) {
    docs::RollSelection s;
    takeOption(args, "--village", s.village);
    s.fromRol = rollOption(args, "--from");
    s.toRol = rollOption(args, "--to");
    return s;
}

// out.file is set only by --xlsx, so callers can test it to see whether an explicit file was asked
// for. The folder comes from the program home, and open is false so that the written file is never
// opened.
docs::ReportOutput outputOptions(Context& ctx) {
    docs::ReportOutput out;
    std::string file;
    if (takeOption(ctx.args, "--xlsx", file)) out.file = std::filesystem::path(file);
    out.outputFolder = app::resolveOutputFolder(ctx.home);
    out.open = false;
    return out;
}

// Must run after every takeOption and takeFlag of the verb, because those remove what they
// consume. Anything left, including a repeated option, is unexpected.
void noMoreArguments(const Context& ctx) {
    if (!ctx.args.empty()) throw UsageError("unexpected argument '" + ctx.args.front() + "'");
}

// Text mode prints two lines: the path, then the household count. The exit status is always 0.
int printResult(const Context& ctx, const docs::ReportResult& r) {
    if (ctx.json) {
        Json doc = Json::object();
        doc["file"] = r.file.string();
        doc["households"] = r.households;
        printJson(*ctx.out, doc);
    } else {
        *ctx.out << r.file.string() << "\n" << r.households << "\n";
    }
    return 0;
}

// Runs a report, printing its refusal.
template <class Fn>
int report(Context& ctx, Fn&& fn) {
    // The session is opened outside the try, so a failure to open it is not printed as a refusal
    // and leaves report as an exception.
    auto s = RegisterSession::open(ctx);
    try {
        return printResult(ctx, fn(s));
    } catch (const app::Refusal& r) {
        // A refusal from the report itself is printed, and printCollectRefusal's return value
        // becomes the exit status.
        return printCollectRefusal(ctx, r);
    }
}

// An absent amount becomes null rather than 0, so an empty cell stays distinguishable from a zero
// amount.
Json amountJson(const std::optional<std::int64_t>& v) {
    return v ? Json(*v) : Json(nullptr);
}

int runRolPage(Context& ctx) {
    std::string village, rol, pdf;
    takeOption(ctx.args, "--village", village);
    if (!takeOption(ctx.args, "--rol", rol)) throw UsageError("--rol is required");
    takeOption(ctx.args, "--pdf", pdf);
    noMoreArguments(ctx);
    // The writer is an empty callable in builds without the GUI. It is checked before the database
    // is opened, so a usage error touches no data.
    const auto& writePdf = rolPagePdfWriter();
    if (!pdf.empty() && !writePdf)
        throw UsageError("--pdf needs a build with the GUI (it draws the printed page)");

    auto s = RegisterSession::open(ctx);
    reg::HouseholdRegister households(*s.db, *s.counters, s.settings, s.villages);
    const auto h = households.find(village, rol);
    // A missing household is a refusal with exit status 1, not a usage error with status 2.
    if (!h) {
        *ctx.err << "Nu exista ROL-ul " << rol << " in " << village << "!\n";
        return 1;
    }
    const auto page = collect::rolPage(*s.db, *h);
    // With --pdf only the path is printed, even when --json was given.
    if (!pdf.empty()) {
        writePdf({page}, pdf);
        *ctx.out << pdf << "\n";
        return 0;
    }
    if (ctx.json) {
        Json doc = Json::object();
        doc["SATUL"] = page.SATUL;
        doc["ROL"] = page.ROL;
        doc["NUMEP"] = page.NUMEP;
        doc["ADRESA"] = page.ADRESA;
        doc["PATRIMONIU"] = page.PATRIMONIU;
        Json lines = Json::array();
        for (const auto& l : page.lines) {
            Json item = Json::object();
            item["GRUPA"] = l.GRUPA;
            item["LINIA"] = l.LINIA;
            item["DOCJUS"] = l.DOCJUS;
            item["DEBIT"] = amountJson(l.DEBIT);
            item["CREDIT"] = amountJson(l.CREDIT);
            item["SOLD"] = amountJson(l.SOLD);
            item["MAJOR"] = amountJson(l.MAJOR);
            lines.push_back(std::move(item));
        }
        doc["LINII"] = std::move(lines);
        printJson(*ctx.out, doc);
        return 0;
    }
    *ctx.out << "Localitatea : " << page.SATUL << "\tNr.ROL " << page.ROL << "\n"
             << "Contribuabil: " << page.NUMEP << "\n"
             << "Adresa: " << page.ADRESA << "\n"
             << page.PATRIMONIU << "\n";
    // An absent amount prints as an empty field, so the tab-separated columns keep their places.
    auto amount = [](const std::optional<std::int64_t>& v) {
        return v ? std::to_string(*v) : std::string();
    };
    for (const auto& l : page.lines)
        *ctx.out << l.GRUPA << "\t" << l.LINIA << "\t" << l.DOCJUS << "\t" << amount(l.DEBIT)
                 << "\t" << amount(l.CREDIT) << "\t" << amount(l.SOLD) << "\t" << amount(l.MAJOR)
                 << "\n";
    return 0;
}

int runRolRegister(Context& ctx) {
    auto selection = selectionOptions(ctx.args);
    std::string pdf;
    takeOption(ctx.args, "--pdf", pdf);
    auto output = outputOptions(ctx);
    noMoreArguments(ctx);
    // output.file is set only by --xlsx, so this refuses a request that gives both outputs.
    if (!pdf.empty() && output.file) throw UsageError("give --xlsx or --pdf, not both");
    const auto& writePdf = rolPagePdfWriter();
    if (!pdf.empty() && !writePdf)
        throw UsageError("--pdf needs a build with the GUI (it draws the printed pages)");
    return report(ctx, [&](RegisterSession& s) {
        if (pdf.empty()) return docs::exportRollRegister(*s.db, selection, output);
        // The direct listing: every page, each household from a new page.
        const auto households = docs::rollRegisterHouseholds(*s.db, selection);
        std::vector<collect::RolPage> pages;
        pages.reserve(households.size());
        for (const auto& h : households)
            pages.push_back(collect::rolPage(*s.db, h));
        writePdf(pages, pdf);
        return docs::ReportResult{pdf, households.size()};
    });
}

// Shared by arrears-list and credits-list, which differ only in kind.
int runBalanceList(Context& ctx, docs::BalanceListKind kind) {
    docs::BalanceListRequest request;
    request.kind = kind;
    request.selection = selectionOptions(ctx.args);
    request.excludeWithout = takeFlag(ctx.args, "--excludem");
    auto output = outputOptions(ctx);
    noMoreArguments(ctx);
    return report(ctx, [&](RegisterSession& s) -> docs::ReportResult {
        return docs::writeBalanceList(*s.db, s.settings, request, output);
    });
}

int runCollectList(Context& ctx) {
    docs::CollectListRequest request;
    // Without --village the request names any village through docs::kAnyVillage, whereas the other
    // lists leave the village empty.
    if (!takeOption(ctx.args, "--village", request.village))
        request.village = std::string(docs::kAnyVillage);
    std::string date;
    if (takeOption(ctx.args, "--date", date)) {
        const auto d = collect::parseDisplayDate(date);
        if (!d) throw UsageError("--date takes dd.MM.yyyy, not '" + date + "'");
        request.date = *d;
    } else {
        // The default is the current system_clock time floored to whole days, that is, the UTC
        // calendar day.
        request.date =
            collect::Date{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    }
    request.withCredits = takeFlag(ctx.args, "--inclusiv-plusuri");
    request.withoutDebts = takeFlag(ctx.args, "--inclusiv-fara-debite");
    auto output = outputOptions(ctx);
    noMoreArguments(ctx);
    return report(ctx, [&](RegisterSession& s) -> docs::ReportResult {
        return docs::writeCollectList(*s.db, s.settings, request, output);
    });
}

int runMatricol(Context& ctx) {
    std::string kindName;
    // --kind is read and checked before the other options, so a missing or unknown kind is
    // reported first.
    if (!takeOption(ctx.args, "--kind", kindName))
        throw UsageError("--kind terenuri|locuinte|transport|cumulat is required");
    const auto kind = docs::matricolKindNamed(kindName);
    if (!kind) throw UsageError("--kind takes terenuri, locuinte, transport or cumulat");
    docs::MatricolRequest request;
    request.kind = *kind;
    request.selection = selectionOptions(ctx.args);
    request.withoutPatrimony = takeFlag(ctx.args, "--inclusiv-fara-patrimoniu");
    auto output = outputOptions(ctx);
    noMoreArguments(ctx);
    return report(ctx, [&](RegisterSession& s) -> docs::ReportResult {
        return docs::writeMatricol(*s.db, s.settings, request, output);
    });
}

// Each Registration appends its verb to verbs() during static initialization. The usage text is
// what printUsage lists.
const Registration rolPage(
    "rol-page",
    "rol-page --village V --rol R [--pdf FILE]  (a household's ROL page; --json for its lines)",
    runRolPage);
const Registration rolRegister(
    "rol-register",
    "rol-register [--village V] [--from N --to N] [--xlsx FILE | --pdf FILE]  (roll register)",
    runRolRegister);
const Registration arrearsList(
    "arrears-list",
    "arrears-list [--village V] [--from N --to N] [--excludem] [--xlsx FILE]  (arrears list)",
    [](Context& ctx) { return runBalanceList(ctx, docs::BalanceListKind::Arrears); });
const Registration creditsList(
    "credits-list",
    "credits-list [--village V] [--from N --to N] [--excludem] [--xlsx FILE]  (credits list)",
    [](Context& ctx) { return runBalanceList(ctx, docs::BalanceListKind::Credits); });
const Registration collectList(
    "collect-list",
    "collect-list [--village V] [--date dd.MM.yyyy] [--inclusiv-plusuri] "
    "[--inclusiv-fara-debite] [--xlsx FILE]  (list to collect)",
    runCollectList);
const Registration matricol(
    "matricol",
    "matricol --kind terenuri|locuinte|transport|cumulat [--village V] [--from N --to N] "
    "[--inclusiv-fara-patrimoniu] [--xlsx FILE]  (matricol registers)",
    runMatricol);

}  // namespace
}  // namespace rarove::cli
