/*
 * Builds the command that opens the cashier's screen. Each run asks start-up for its database and
 * does nothing while none is open. The first run with a database creates a counter file over that
 * database's data folder and the screen over both. Later runs reopen the same screen.
 */
#include "gui/collect/collect_command.h"

#include <memory>

#include "db/counters.h"
#include "db/database.h"
#include "gui/app/startup_window.h"
#include "gui/collect/cashier_window.h"

namespace rarove::gui {

std::function<void()> collectCommand(StartupWindow& startup, QWidget* parent,
                                     std::function<void(std::int64_t)> printReceipt) {
    struct Opened {
        // Declared before `form`, so it is destroyed after the screen that holds a reference to
        // it.
        std::unique_ptr<db::CounterFile> counters;
        std::unique_ptr<CashierWindow> form;
    };
    // Shared by every copy of the returned closure, so the counter file and the screen are created
    // once and then reused.
    auto opened = std::make_shared<Opened>();
    return [&startup, parent, opened, printReceipt] {
        db::Database* database = startup.database();
        if (!database) return;
        if (!opened->form) {
            opened->counters = std::make_unique<db::CounterFile>(database->dataFolder());
            opened->form = std::make_unique<CashierWindow>(startup.state(), startup.settings(),
                                                           *database, *opened->counters, parent);
            opened->form->setReceiptPrinter(printReceipt);
        }
        opened->form->open();
    };
}

}  // namespace rarove::gui
