// rarove-cli fee list|add|set|delete|village and debit list|add|set|delete: the register's
// in-year claims of a household ("Operatiuni in timpul anului") without a display. Dates
// are dd.MM.yyyy; refusals print their text on stderr (title first) and exit 1.
#include <algorithm>
#include <chrono>
#include <ostream>

#include "app/app_state.h"
#include "app/text.h"
#include "cli/collect_session.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "collect/fee_entry.h"
#include "register/debits.h"
#include "register/households.h"
#include "register/pages.h"

namespace rarove::cli {
namespace {

// Today's date from the system clock, cut to whole days with no time-zone shift; it seeds the date
// of a new fee and the reset debit fields.
collect::Date today() {
    return collect::Date{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
}

// An absent option gives nullopt, so callers keep the date they already hold; a present one must
// parse as dd.MM.yyyy.
std::optional<collect::Date> dateOption(std::vector<std::string>& args, const std::string& name) {
    std::string text;
    if (!takeOption(args, name, text)) return std::nullopt;
    const auto d = collect::parseDisplayDate(text);
    if (!d) throw UsageError(name + " takes dd.MM.yyyy");
    return d;
}

// The first argument is removed before it is checked, so a rejected id is consumed anyway. Only
// non-empty ASCII digit strings pass: "12" does, "-12" and "1a" do not. what names the column in
// the messages.
std::int64_t idArgument(std::vector<std::string>& args, const std::string& what) {
    if (args.empty()) throw UsageError("expected " + what);
    const std::string text = args.front();
    args.erase(args.begin());
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw UsageError(what + " is a whole number");
    return std::stoll(text);
}

void noMoreArguments(const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("unexpected argument " + args.front());
}

// Both options are required, and a missing household is a usage error here rather than a refusal,
// so the verbs' Refusal handler does not catch it.
reg::Household locate(const RegisterSession& s, std::vector<std::string>& args,
                      std::vector<std::string>& villages) {
    std::string village, rol;
    if (!takeOption(args, "--village", village) || !takeOption(args, "--rol", rol))
        throw UsageError("--village and --rol are required");
    // A register is built on each call over the session's database, counters and settings and the
    // villages passed in.
    reg::HouseholdRegister reg(*s.db, *s.counters, s.settings, villages);
    const auto h = reg.find(village, rol);
    if (!h) throw UsageError("no household " + village + " / " + rol);
    return *h;
}

// Absent dates print as empty text.
std::string dateText(const std::optional<collect::Date>& d) {
    return d ? collect::displayDate(*d) : std::string();
}

// One output path for both verbs: JSON rows, or a text table whose columns follow header.
void printFields(const Context& ctx, const std::vector<Fields>& rows,
                 const std::vector<std::string>& header) {
    if (ctx.json)
        printJson(*ctx.out, rowsJson(rows));
    else
        printRowsText(*ctx.out, rows, header);
}

// Column names in field order; callers pass an empty item, so list prints its header even when
// there are no rows.
std::vector<std::string> headerOf(const Fields& fields) {
    std::vector<std::string> h;
    for (const auto& [name, value] : fields)
        h.push_back(name);
    return h;
}

// ---- fee ----

Fields feeFields(const collect::FeeItem& f) {
    // The order here is the column order of fee list.
    return {{"IDDAT", f.IDDAT}, {"IDGOS", f.IDGOS},    {"DINDATA", dateText(f.DINDATA)},
            {"SATUL", f.SATUL}, {"ROL", f.ROL},        {"GRUPA", f.GRUPA},
            {"DENUM", f.DENUM}, {"DOCJUS", f.DOCJUS},  {"NR", f.NR},
            {"SUMA", f.SUMA},   {"REST", f.REST},      {"REDUC", f.REDUC},
            {"SUMA2", f.SUMA2}, {"RESTINI", f.RESTINI}};
}

// The dialog's options given on the command line over `in`.
void feeOptions(std::vector<std::string>& args, collect::FeeEntryInput& in,
                const std::vector<std::string>& claims) {
    // The claim must equal one of the names offered; an unknown name stops the command before
    // anything is written.
    std::string claim;
    if (takeOption(args, "--claim", claim)) {
        if (std::find(claims.begin(), claims.end(), claim) == claims.end())
            throw UsageError("--claim takes one of the claims the dialog offers");
        in.claim = claim;
    }
    // Options absent from the command line leave in unchanged, so set keeps the stored values and
    // add keeps today and the defaults.
    if (const auto d = dateOption(args, "--date")) in.date = *d;
    takeOption(args, "--number", in.number);
    takeOption(args, "--explanation", in.explanation);
    takeOption(args, "--current", in.current);
    takeOption(args, "--arrears", in.arrears);
    takeOption(args, "--reduction", in.reduction);
    // Leftover arguments fail here, so callers of feeOptions need no check of their own.
    noMoreArguments(args);
}

int runFee(Context& ctx) {
    if (ctx.args.empty()) throw UsageError("expected list, add, set, delete or village");
    const std::string action = ctx.args.front();
    std::vector<std::string> args(ctx.args.begin() + 1, ctx.args.end());
    // The session opens before the action is known, so an unknown action also needs an openable
    // register.
    auto s = RegisterSession::open(ctx);
    auto& db = *s.db;
    try {
        if (action == "list") {
            const auto h = locate(s, args, s.villages);
            noMoreArguments(args);
            std::vector<Fields> rows;
            for (const auto& f : collect::listFeeItems(db, h.id))
                rows.push_back(feeFields(f));
            printFields(ctx, rows, headerOf(feeFields({})));
        } else if (action == "add") {
            const auto h = locate(s, args, s.villages);
            collect::FeeEntryInput in;
            in.date = today();
            // Only the presence of a "--claim" token is checked here; feeOptions then validates
            // its value against the General claim names.
            if (std::find(args.begin(), args.end(), "--claim") == args.end())
                throw UsageError("--claim is required");
            // checkFeeEntry checks the entry before addFeeRow writes it, and the new row's id is
            // printed.
            feeOptions(args, in, collect::feeClaimNames(db, collect::FeeClaimMode::General));
            *ctx.out << collect::addFeeRow(db, *s.counters, h, collect::checkFeeEntry(in)) << "\n";
        } else if (action == "set") {
            // set reads IDDAT first and then looks up the row; a missing row is a refusal with the
            // fee grid's hint.
            const auto id = idArgument(args, "IDDAT");
            const auto item = collect::findFeeItem(db, id);
            if (!item)
                throw app::Refusal::hint(std::string(reg::kNothingToChange),
                                         std::string(collect::kFeeGridControl));
            // Starting from the stored row means only the options that are given change anything.
            auto in = collect::feeInputFromItem(*item);
            feeOptions(args, in, collect::feeClaimNames(db, collect::FeeClaimMode::General));
            collect::changeFeeItem(db, *item, collect::checkFeeEntry(in));
        } else if (action == "delete") {
            const auto id = idArgument(args, "IDDAT");
            noMoreArguments(args);
            const auto item = collect::findFeeItem(db, id);
            if (!item)
                throw app::Refusal::hint(std::string(reg::kNothingToDelete),
                                         std::string(collect::kFeeGridControl));
            collect::deleteFeeItem(db, *item);
        } else if (action == "village") {
            std::string village, fee, amount;
            // --village is optional and gives an empty string when absent; --fee and --amount are
            // required.
            takeOption(args, "--village", village);
            if (!takeOption(args, "--fee", fee) || !takeOption(args, "--amount", amount))
                throw UsageError("--fee and --amount are required");
            noMoreArguments(args);
            const auto fees = collect::villageFeeNames(db);
            if (std::find(fees.begin(), fees.end(), fee) == fees.end())
                throw UsageError("--fee takes one of the fees of TIP \"T\"");
            // The amount goes through feeWholeLei and the fee is added for the working year; the
            // value that addVillageFee returns is printed.
            const auto added = collect::addVillageFee(
                db, *s.counters, village, fee, collect::feeWholeLei(amount), app::kWorkingYear);
            *ctx.out << added << "\n";
        } else {
            throw UsageError("unknown action " + action);
        }
    } catch (const app::Refusal& r) {
        return printCollectRefusal(ctx, r);
    }
    return 0;
}

const Registration feeVerb(
    "fee",
    "fee list --village V --rol R | add --village V --rol R --claim NAME [--date D] [--number N] "
    "[--explanation T] [--current LEI] [--arrears LEI] [--reduction LEI] | set IDDAT [same "
    "options] | delete IDDAT | village --village V --fee NAME --amount LEI   the household's "
    "fees and fines of the year (TIP \"M\")",
    runFee);

// ---- debit ----

Fields debitFields(const reg::DebitRow& r) {
    Fields f{{"IDDEB", r.IDDEB},
             {"IDGOS", r.IDGOS},
             {"GRUPA", r.GRUPA},
             {"DOCJUS", r.DOCJUS},
             {"NR", r.NR},
             {"CATEG", r.CATEG},
             {"DENUM", r.DENUM},
             {"DINDATA", dateText(r.DINDATA)},
             {"PENDATA", dateText(r.PENDATA)},
             {"FISIER", r.FISIER}};
    // Eight CAMP/VAL pairs follow the fixed columns, interleaved as CAMP1, VAL1, … CAMP8, VAL8,
    // before SUMAINI and SUMAC.
    for (std::size_t n = 0; n < 8; ++n) {
        f.emplace_back("CAMP" + std::to_string(n + 1), r.CAMP[n]);
        f.emplace_back("VAL" + std::to_string(n + 1), r.VAL[n]);
    }
    f.emplace_back("SUMAINI", r.SUMAINI);
    f.emplace_back("SUMAC", r.SUMAC);
    return f;
}

// Returns the position of the exact text in list; for example, "--tax B" over {"A", "B"} gives 1.
// An absent option keeps current, and unknown text is a usage error.
template <typename List>
int indexOption(std::vector<std::string>& args, const std::string& name, const List& list,
                int current) {
    std::string text;
    if (!takeOption(args, name, text)) return current;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return static_cast<int>(i);
    throw UsageError(name + " takes one of the dialog's items");
}

// Works like indexOption but stores the text itself instead of its position.
template <typename List>
void choiceOption(std::vector<std::string>& args, const std::string& name, const List& list,
                  std::string& value) {
    std::string text;
    if (!takeOption(args, name, text)) return;
    if (std::find(list.begin(), list.end(), text) == list.end())
        throw UsageError(name + " takes one of the dialog's items");
    value = text;
}

// The dialog's boxes given on the command line over `f`; the page ones apply to the page
// of the tax.
void debitOptions(std::vector<std::string>& args, reg::DebitFields& f, bool naturalPerson) {
    // --tax is read first because the page chosen below depends on the tax, and the page decides
    // which fields --building, --area, --zone and --item fill.
    f.tax = indexOption(args, "--tax", reg::kDebitTaxes, f.tax);
    f.category = indexOption(args, "--category", reg::kDebitCategories, f.category);
    takeOption(args, "--value", f.value);
    if (const auto d = dateOption(args, "--date")) f.date = *d;
    takeOption(args, "--number", f.number);
    takeOption(args, "--explanation", f.explanation);
    const auto page = reg::debitPage(f.tax, naturalPerson);
    std::string building;
    // Only the two captions of kBuildingChoices are accepted. The second sets the annex flag true
    // and the first sets it false, on the legal-buildings flag for that page and on the general
    // flag otherwise.
    if (takeOption(args, "--building", building)) {
        if (building != reg::kBuildingChoices[0] && building != reg::kBuildingChoices[1])
            throw UsageError("--building takes Cladiri or \"Cladiri anexe\"");
        (page == reg::DebitPage::LegalBuildings ? f.legalAnnex : f.annex) =
            building == reg::kBuildingChoices[1];
    }
    // --area fills the intravilan or extravilan area on those pages and the general area on every
    // other page.
    std::string* area = page == reg::DebitPage::Intravilan   ? &f.intravilanArea
                        : page == reg::DebitPage::Extravilan ? &f.extravilanArea
                                                             : &f.area;
    takeOption(args, "--area", *area);
    takeOption(args, "--year", f.year);
    f.material = indexOption(args, "--material", reg::kMaterials, f.material);
    // --item is taken only on the intravilan, extravilan and vehicle pages; on any other page it
    // stays in args, and the caller's final argument check rejects it.
    switch (page) {
        case reg::DebitPage::Intravilan:
            choiceOption(args, "--zone", reg::kIntravilanZones, f.intravilanZone);
            f.intravilanCategory =
                indexOption(args, "--item", reg::intravilanCategories(), f.intravilanCategory);
            break;
        case reg::DebitPage::Extravilan:
            choiceOption(args, "--zone", reg::kZones, f.extravilanZone);
            f.extravilanCategory =
                indexOption(args, "--item", reg::extravilanCategories(), f.extravilanCategory);
            break;
        case reg::DebitPage::Vehicles: {
            std::vector<std::string> captions;
            // Vehicle categories are matched by caption and stored by position.
            for (const auto& c : reg::vehicleCategories())
                captions.push_back(c.caption);
            f.vehicleCategory = indexOption(args, "--item", captions, f.vehicleCategory);
            break;
        }
        default:
            // Other pages accept --zone from kZones into the general zone.
            choiceOption(args, "--zone", reg::kZones, f.zone);
            break;
    }
    choiceOption(args, "--rank", reg::kRanks, f.rank);
    takeOption(args, "--inventory", f.inventory);
    // These flags can only be set from the command line, never cleared.
    if (takeFlag(args, "--depreciated")) f.depreciated = true;
    if (takeFlag(args, "--unrevalued")) f.unrevalued = true;
    takeOption(args, "--capacity", f.capacity);
    takeOption(args, "--count", f.count);
}

// Fresh fields from resetDebitFields with today, the working year, and the default zone and rank
// from settings; add uses them directly, and set uses them as the base behind a stored row.
reg::DebitFields resetFields(const RegisterSession& s) {
    reg::DebitFields f;
    reg::resetDebitFields(f, today(), app::kWorkingYear, reg::defaultZone(s.settings),
                          reg::defaultRank(s.settings));
    return f;
}

int runDebit(Context& ctx) {
    if (ctx.args.empty()) throw UsageError("expected list, add, set or delete");
    const std::string action = ctx.args.front();
    std::vector<std::string> args(ctx.args.begin() + 1, ctx.args.end());
    auto s = RegisterSession::open(ctx);
    auto& db = *s.db;
    reg::HouseholdRegister households(db, *s.counters, s.settings, s.villages);
    try {
        if (action == "list") {
            const auto h = locate(s, args, s.villages);
            noMoreArguments(args);
            std::vector<Fields> rows;
            for (const auto& r : reg::listDebits(db, h.id))
                rows.push_back(debitFields(r));
            printFields(ctx, rows, headerOf(debitFields({})));
        } else if (action == "add") {
            const auto h = locate(s, args, s.villages);
            auto f = resetFields(s);
            // The three option names are checked for presence before parsing, so a missing one
            // fails before any value is examined.
            for (const char* required : {"--tax", "--category", "--value"})
                if (std::find(args.begin(), args.end(), required) == args.end())
                    throw UsageError(std::string(required) + " is required");
            // The debit is treated as a natural person's unless the household is a legal person.
            debitOptions(args, f, !h.legalPerson());
            noMoreArguments(args);
            *ctx.out << reg::addDebit(db, *s.counters, h, f, app::kWorkingYear) << "\n";
        } else if (action == "set") {
            // --yes is read before the row is looked up, so it is removed from args whatever
            // happens next.
            const auto id = idArgument(args, "IDDEB");
            const bool yes = takeFlag(args, "--yes");
            const auto row = reg::findDebit(db, id);
            if (!row)
                throw app::Refusal::hint(std::string(reg::kNothingToChange),
                                         std::string(reg::kDebitGridControl));
            // The household is found by the row's IDGOS; it is needed because whether it is a
            // legal person decides which fields apply.
            const auto h = households.find(row->IDGOS);
            if (!h) throw UsageError("the debit's household is gone");
            auto f = reg::debitFieldsFromRow(*row, !h->legalPerson(), resetFields(s));
            debitOptions(args, f, !h->legalPerson());
            noMoreArguments(args);
            // The dialog's checks come before the question.
            reg::checkDebitFields(f, !h->legalPerson(), app::kWorkingYear);
            // A debit that has collected money is changed only with --yes; otherwise the title and
            // question go to stderr, with carriage returns turned into newlines, and the command
            // exits 1 with nothing changed.
            if (row->collected() != 0 && !yes) {
                *ctx.err << reg::kChangeDebitTitle << "\n";
                std::string question(reg::kChangeCollectedQuestion);
                std::replace(question.begin(), question.end(), '\r', '\n');
                *ctx.err << question << "\n";
                return 1;
            }
            reg::changeDebit(db, *row, *h, f, app::kWorkingYear);
        } else if (action == "delete") {
            const auto id = idArgument(args, "IDDEB");
            noMoreArguments(args);
            const auto row = reg::findDebit(db, id);
            if (!row)
                throw app::Refusal::hint(std::string(reg::kNothingToDelete),
                                         std::string(reg::kDebitGridControl));
            // delete asks no question, even for a debit that has collected money.
            reg::deleteDebit(db, *row);
        } else {
            throw UsageError("unknown action " + action);
        }
    } catch (const app::Refusal& r) {
        // Refusals from every action, including the missing-row ones above, end here.
        return printCollectRefusal(ctx, r);
    }
    return 0;
}

const Registration debitVerb(
    "debit",
    "debit list --village V --rol R | add --village V --rol R --tax TAX --category CATEG "
    "--value LEI [--date D] [--number N] [--explanation T] [--building Cladiri|\"Cladiri "
    "anexe\"] [--item CAPTION] [--area A] [--year Y] [--material M] [--zone Z] [--rank R] "
    "[--inventory LEI] [--depreciated] [--unrevalued] [--capacity N] [--count N] | set IDDEB "
    "[same options] [--yes] | delete IDDEB   the household's debits of the year",
    runDebit);

}  // namespace
}  // namespace rarove::cli
