/*
 * Returns the command that opens the household register. The function and every copy of it share
 * one Opened holder. The counter file and the form are built on the first call that finds a
 * database, and every later call reuses them. With no database, a call does nothing.
 */
#include "gui/register/register_command.h"

#include <memory>

#include "db/counters.h"
#include "db/database.h"
#include "gui/app/startup_window.h"
#include "gui/register/household_register_window.h"

namespace rarove::gui {

std::function<void()> householdRegisterCommand(StartupWindow& startup, QWidget* parent) {
    struct Opened {
        // counters is declared before form, so form, which holds a reference to it, is destroyed
        // first.
        std::unique_ptr<db::CounterFile> counters;
        std::unique_ptr<HouseholdRegisterWindow> form;
    };
    auto opened = std::make_shared<Opened>();
    return [&startup, parent, opened] {
        db::Database* database = startup.database();
        if (!database) return;
        if (!opened->form) {
            opened->counters = std::make_unique<db::CounterFile>(database->dataFolder());
            opened->form = std::make_unique<HouseholdRegisterWindow>(
                startup.state(), startup.settings(), *database, *opened->counters, parent);
        }
        opened->form->open();
    };
}

}  // namespace rarove::gui
