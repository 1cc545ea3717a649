// rarove-cli page get|set: the declaration pages 1 to 11 of a household.
#include <charconv>
#include <ostream>

#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "register/households.h"
#include "register/pages.h"

namespace rarove::cli {
namespace {

// Parses PAGE strictly: from_chars must read the whole text, so "3" gives 3, while " 3", "3a" and
// "12" are refused with a usage error.
int pageNumber(const std::string& text) {
    int page = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), page);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || page < reg::kFirstPage ||
        page > reg::kLastPage)
        throw UsageError("PAGE is a number from 1 to 11");
    return page;
}

// Reads the options and PAGE before the register is opened, so a usage error never touches the
// data folder.
int runPage(Context& ctx) {
    if (ctx.args.empty()) throw UsageError("expected get or set");
    const std::string action = ctx.args.front();
    if (action != "get" && action != "set") throw UsageError("unknown action " + action);
    // A copy without the action, so the options, PAGE and the FIELD=VALUE arguments are looked for
    // in it alone.
    std::vector<std::string> args(ctx.args.begin() + 1, ctx.args.end());
    std::string village, rol;
    if (!takeOption(args, "--village", village) || !takeOption(args, "--rol", rol))
        throw UsageError("page " + action + " needs --village and --rol");
    if (args.empty()) throw UsageError("missing PAGE");
    const int page = pageNumber(args.front());
    args.erase(args.begin());

    auto session = RegisterSession::open(ctx);
    reg::HouseholdRegister reg(*session.db, *session.counters, session.settings, session.villages);
    try {
        const auto h = reg.find(village, rol);
        // An unknown village and roll number is a refusal, printed through printRefusal below, not
        // a usage error.
        if (!h) throw app::Refusal::hint("Gospodaria nu exista!", std::string(reg::kGridControl));
        if (action == "get") {
            // get refuses leftover arguments instead of ignoring them.
            if (!args.empty()) throw UsageError("page get takes no FIELD=VALUE");
            const auto values = reg::loadPage(*session.db, session.settings, h->id, page);
            auto& out = *ctx.out;
            const auto& layout = reg::pageLayout(page);
            if (ctx.json) {
                Json fields = Json::object();
                // Fields are printed in the layout's order; values.at throws if the loaded page
                // lacks one of the layout's fields.
                for (const auto& f : layout.fields)
                    fields[f.name] = values.at(f.name);
                printJson(out, fields);
            } else {
                for (const auto& f : layout.fields)
                    out << f.name << "=" << values.at(f.name) << "\n";
            }
        } else {
            // Only the named fields go into values; with a field given twice the last one wins, so
            // A=1 A=2 saves 2.
            reg::PageValues values;
            const auto changes = assignments(args);
            if (changes.empty()) throw UsageError("page set needs FIELD=VALUE");
            for (const auto& [field, value] : changes)
                values[field] = value;
            // The page is shown (and its missing row created) before it is edited.
            reg::loadPage(*session.db, session.settings, h->id, page);
            reg::savePage(*session.db, session.settings, h->id, page, values);
        }
    } catch (const app::Refusal& r) {
        // A refusal from find, loadPage or savePage ends here with exit status 1.
        return printRefusal(ctx, r);
    }
    return 0;
}

const Registration pageVerb("page",
                            "page get|set --village V --rol R PAGE [FIELD=VALUE...]   show or "
                            "save a declaration page (1 to 11) of a household",
                            runPage);

}  // namespace
}  // namespace rarove::cli
