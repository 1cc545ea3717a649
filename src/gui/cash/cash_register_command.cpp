/*
 * Builds the "Registru de Casa" command as a closure. The first time it runs with an open
 * database, it creates the counter file and the register window; later runs reuse them. Both
 * objects sit in a shared Opened block owned by the closure, so they last as long as the command
 * itself, and the window keeps the database it was first built on.
 */
#include "gui/cash/cash_register_command.h"

#include <memory>

#include "db/counters.h"
#include "db/database.h"
#include "gui/app/startup_window.h"
#include "gui/cash/cash_register_window.h"

namespace rarove::gui {

std::function<void()> cashRegisterCommand(StartupWindow& startup, QWidget* parent,
                                          cash::RegisterChoice& choice) {
    struct Opened {
        std::unique_ptr<db::CounterFile> counters;
        std::unique_ptr<CashRegisterWindow> form;
    };
    auto opened = std::make_shared<Opened>();
    return [&startup, parent, &choice, opened] {
        db::Database* database = startup.database();
        if (!database) return;
        if (!opened->form) {
            // The counters are created before the window because the window takes a reference to
            // them.
            opened->counters = std::make_unique<db::CounterFile>(database->dataFolder());
            opened->form = std::make_unique<CashRegisterWindow>(
                startup.state(), startup.settings(), *database, *opened->counters, choice, parent);
        }
        opened->form->open();
    };
}

}  // namespace rarove::gui
