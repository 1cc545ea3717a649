#include "gui/collect/collect_command.h"

#include <memory>

#include "db/counters.h"
#include "db/database.h"
#include "gui/app/tform1.h"
#include "gui/collect/tgospodarief.h"

namespace rarove::gui {

std::function<void()> collectCommand(TForm1& form1, QWidget* parent,
                                     std::function<void(std::int64_t)> printReceipt) {
    struct Opened {
        std::unique_ptr<db::CounterFile> counters;
        std::unique_ptr<TGospodarieF> form;
    };
    auto opened = std::make_shared<Opened>();
    return [&form1, parent, opened, printReceipt] {
        db::Database* database = form1.database();
        if (!database) return;
        if (!opened->form) {
            opened->counters = std::make_unique<db::CounterFile>(database->dataFolder());
            opened->form = std::make_unique<TGospodarieF>(form1.state(), form1.settings(),
                                                          *database, *opened->counters, parent);
            opened->form->setReceiptPrinter(printReceipt);
        }
        opened->form->open();
    };
}

}  // namespace rarove::gui
