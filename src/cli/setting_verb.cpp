// rarove-cli setting get NAME | setting set NAME VALUE [--form FORM4|FR12|FRCOMB]: a
// setting of Ini.dbf by its NUME, or a Rarove.ini switch by its key, changed as the
// administrator would change it.
#include <ostream>
#include <string>

#include "app/administration.h"
#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/settings_catalogue.h"
#include "cli/folders.h"
#include "cli/verbs.h"
#include "db/counters.h"

namespace rarove::cli {
namespace {

// The catalogue's row for the name: in the form given, else in whichever form has it.
const app::SettingDef* findNamed(const std::string& form, const std::string& name) {
    // A given form is searched alone; otherwise the three forms are tried in the order listed, and
    // the first one holding the name wins.
    if (!form.empty()) return app::findSetting(form, name);
    for (auto f : {app::kMainForm, app::kHeavyVehiclesForm, app::kCombinationsForm})
        if (const auto* def = app::findSetting(f, name)) return def;
    return nullptr;
}

int runSetting(Context& ctx) {
    std::string form;
    // --form may be absent, which leaves form empty and means any form; a form that is given must
    // be one of the three.
    takeOption(ctx.args, "--form", form);
    if (!form.empty() && form != app::kMainForm && form != app::kHeavyVehiclesForm &&
        form != app::kCombinationsForm)
        throw UsageError("--form is FORM4, FR12 or FRCOMB");
    if (ctx.args.empty()) throw UsageError("expected get or set");
    const std::string action = ctx.args[0];
    // get takes exactly NAME and set exactly NAME VALUE; any other argument count is a usage
    // error.
    const bool get = action == "get" && ctx.args.size() == 2;
    const bool set = action == "set" && ctx.args.size() == 3;
    if (!get && !set) throw UsageError("expected get NAME or set NAME VALUE");
    const std::string& name = ctx.args[1];

    auto db = openDatabase(ctx);
    db::CounterFile counters(db->dataFolder());
    auto registry = app::openRegistry();

    const app::SettingDef* def = findNamed(form, name);
    // A name is read as a Rarove.ini switch only when no form was given and no catalogue row
    // matched, so the catalogue takes precedence.
    const bool isSwitch = form.empty() && !def && app::readSwitch(counters, name).has_value();
    if (!def && !isSwitch) {
        *ctx.err << "Setare necunoscuta: " << name << "\n";
        return 1;
    }

    if (get) {
        if (isSwitch) {
            *ctx.out << *app::readSwitch(counters, name) << "\n";
        } else {
            app::Settings settings;
            // Reading needs only the table, so the full load with counters and registry is
            // skipped.
            settings.loadTable(*db);
            *ctx.out << settings.text(def->form, def->name) << "\n";
        }
        return 0;
    }

    // Changes are made as the administrator.
    auto state = app::AppState::forProgramFolder(ctx.home);
    // The administrator state is pointed at the data folder that was just opened.
    state.dataFolder = db->dataFolder();
    state.user = {"ADMIN", "", app::Role::Admin, ""};
    app::Settings settings;
    settings.load(*db, counters, *registry);
    app::Administration admin(state, settings, *db, counters, *registry);
    const std::string& value = ctx.args[2];
    if (isSwitch) {
        // A non-empty complaint from setSwitch means the value was refused; it is printed and the
        // exit status is 1.
        if (const std::string complaint = admin.setSwitch(name, value); !complaint.empty()) {
            *ctx.err << complaint << "\n";
            return 1;
        }
        return 0;
    }
    // The value is checked before it is set, so a refused value leaves the settings unchanged;
    // saveSettings then writes them as the administrator.
    if (const std::string complaint = app::checkSettingValue(def->form, def->name, value);
        !complaint.empty()) {
        *ctx.err << complaint << "\n";
        return 1;
    }
    settings.set(def->form, def->name, value);
    admin.saveSettings();
    return 0;
}

const Registration settingVerb(
    "setting",
    "setting get NAME | setting set NAME VALUE [--form FORM4|FR12|FRCOMB]   a setting of "
    "Ini.dbf or a Rarove.ini switch",
    runSetting);

}  // namespace
}  // namespace rarove::cli
