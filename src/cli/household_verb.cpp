// rarove-cli household list|add|set|delete: the household register without a display.
#include <ostream>

#include "app/text.h"
#include "cli/json_output.h"
#include "cli/register_session.h"
#include "cli/verbs.h"
#include "register/households.h"

namespace rarove::cli {
namespace {

// Surrounding spaces and case are ignored, so " da " is true and "Nu" is false; anything else
// stops with a usage error naming the field.
bool yesNo(const std::string& field, const std::string& value) {
    const auto v = app::toUpperAscii(app::trim(value));
    if (v == "DA") return true;
    if (v == "NU") return false;
    throw UsageError(field + " takes DA or NU");
}

// Applies FIELD=VALUE (the fields of Gospodar.dbf the dialog edits) to the dialog's values.
void apply(reg::HouseholdInput& in, const std::string& rawField, const std::string& value) {
    // Field names match regardless of case ("notax" works), while the values of text fields are
    // stored exactly as given.
    const auto field = app::toUpperAscii(rawField);
    // SCTE is stored as text, while NOTAX and the four other SC fields go through yesNo; an
    // unknown field ends in a usage error that carries the name as typed.
    if (field == "SATUL")
        in.village = value;
    else if (field == "ROL")
        in.rol = value;
    else if (field == "NUMEP")
        in.name = value;
    else if (field == "CNP")
        in.cnp = value;
    else if (field == "ADRESA")
        in.address = value;
    else if (field == "TIP")
        in.type = value;
    else if (field == "OBS")
        in.remarks = value;
    else if (field == "SCTE")
        in.exemptExtravilan = value;
    else if (field == "NOTAX")
        in.noIncreases = yesNo(field, value);
    else if (field == "SCCLAD")
        in.exemptBuildings = yesNo(field, value);
    else if (field == "SCCC")
        in.exemptYard = yesNo(field, value);
    else if (field == "SCAUTO")
        in.exemptVehicles = yesNo(field, value);
    else if (field == "SCTI")
        in.exemptIntravilan = yesNo(field, value);
    else
        throw UsageError("unknown field " + rawField);
}

void printList(const Context& ctx, const std::vector<reg::Household>& list) {
    auto& out = *ctx.out;
    // Booleans are shown as DA/NU, the same words that apply accepts back.
    auto yes = [](bool b) { return std::string(b ? "DA" : "NU"); };
    // JSON rows carry every field that apply knows; the text table shows only the first seven
    // columns.
    if (ctx.json) {
        Json rows = Json::array();
        for (const auto& h : list)
            rows.push_back({{"IDGOS", h.id},
                            {"SATUL", h.village},
                            {"ROL", h.rol},
                            {"NUMEP", h.name},
                            {"CNP", h.cnp},
                            {"ADRESA", h.address},
                            {"TIP", h.type},
                            {"OBS", h.remarks},
                            {"NOTAX", yes(h.noIncreases)},
                            {"SCCLAD", yes(h.exemptBuildings)},
                            {"SCCC", yes(h.exemptYard)},
                            {"SCAUTO", yes(h.exemptVehicles)},
                            {"SCTI", yes(h.exemptIntravilan)},
                            {"SCTE", h.exemptExtravilan}});
        printJson(out, rows);
        return;
    }
    out << "IDGOS\tSATUL\tROL\tNUMEP\tCNP\tADRESA\tTIP\n";
    for (const auto& h : list)
        out << h.id << "\t" << h.village << "\t" << h.rol << "\t" << h.name << "\t" << h.cnp << "\t"
            << h.address << "\t" << h.type << "\n";
}

reg::Household locate(reg::HouseholdRegister& reg, std::vector<std::string>& args,
                      const std::string& action) {
    std::string village, rol;
    // Both options must be present; when --village is missing, --rol is not even taken, and the
    // error names both.
    if (!takeOption(args, "--village", village) || !takeOption(args, "--rol", rol))
        throw UsageError("household " + action + " needs --village and --rol");
    // A missing household is a refusal rather than a usage error, and its text depends on the
    // action: set reports nothing to change, delete reports nothing to delete.
    auto h = reg.find(village, rol);
    if (!h)
        throw app::Refusal::hint(
            std::string(action == "set" ? reg::kNothingToChange : reg::kNothingToDelete),
            std::string(reg::kGridControl));
    return *h;
}

int runHousehold(Context& ctx) {
    if (ctx.args.empty()) throw UsageError("expected list, add, set or delete");
    const std::string action = ctx.args.front();
    std::vector<std::string> args(ctx.args.begin() + 1, ctx.args.end());
    // The action is checked before the session opens, so a mistyped action fails without touching
    // the register.
    if (action != "list" && action != "add" && action != "set" && action != "delete")
        throw UsageError("unknown action " + action);

    auto session = RegisterSession::open(ctx);
    reg::HouseholdRegister reg(*session.db, *session.counters, session.settings, session.villages);
    try {
        if (action == "list") {
            reg::HouseholdFilter filter;
            takeOption(args, "--village", filter.village);
            takeOption(args, "--rol", filter.rol);
            if (!args.empty()) throw UsageError("unexpected argument " + args.front());
            printList(ctx, reg.list(filter));
        } else if (action == "add") {
            reg::HouseholdInput in;
            takeOption(args, "--village", in.village);
            takeOption(args, "--rol", in.rol);
            takeOption(args, "--name", in.name);
            takeOption(args, "--cnp", in.cnp);
            takeOption(args, "--address", in.address);
            takeOption(args, "--type", in.type);
            // FIELD=VALUE assignments are applied after the options, so "ROL=7" overrides "--rol
            // 5"; the value returned by add is printed.
            for (const auto& [field, value] : assignments(args))
                apply(in, field, value);
            *ctx.out << reg.add(in) << "\n";
        } else if (action == "set") {
            const auto h = locate(reg, args, action);
            // set starts from the stored household, so fields that are not named keep their
            // values; at least one assignment is required.
            auto in = reg::HouseholdInput::from(h);
            const auto changes = assignments(args);
            if (changes.empty()) throw UsageError("household set needs FIELD=VALUE");
            for (const auto& [field, value] : changes)
                apply(in, field, value);
            reg.change(h.id, in);
        } else {
            const auto h = locate(reg, args, action);
            if (!args.empty()) throw UsageError("unexpected argument " + args.front());
            // The ids of every household in the same village (an empty roll filter) are passed to
            // remove along with the one being deleted.
            std::vector<std::int64_t> view;
            for (const auto& other : reg.list({h.village, ""}))
                view.push_back(other.id);
            reg.remove(h.id, view);
        }
    } catch (const app::Refusal& r) {
        // Refusals go through printRefusal here, unlike the confirmation and in-year verbs, which
        // use printCollectRefusal.
        return printRefusal(ctx, r);
    }
    return 0;
}

const Registration householdVerb(
    "household",
    "household list [--village V] [--rol R] | add --village V --rol R --name N [--cnp C] "
    "[--address A] [--type FIZICA|JURIDICA] [FIELD=VALUE...] | set --village V --rol R "
    "FIELD=VALUE... | delete --village V --rol R   the household register (fields SATUL ROL "
    "NUMEP CNP ADRESA TIP OBS NOTAX SCCLAD SCCC SCAUTO SCTI SCTE)",
    runHousehold);

}  // namespace
}  // namespace rarove::cli
