#include "gui/register/register_command.h"

#include <memory>

#include "db/counters.h"
#include "db/database.h"
#include "gui/app/tform1.h"
#include "gui/register/tgospodarii.h"

namespace rarove::gui {

std::function<void()> householdRegisterCommand(TForm1& form1, QWidget* parent) {
    struct Opened {
        std::unique_ptr<db::CounterFile> counters;
        std::unique_ptr<TGospodarii> form;
    };
    auto opened = std::make_shared<Opened>();
    return [&form1, parent, opened] {
        db::Database* database = form1.database();
        if (!database) return;
        if (!opened->form) {
            opened->counters = std::make_unique<db::CounterFile>(database->dataFolder());
            opened->form = std::make_unique<TGospodarii>(form1.state(), form1.settings(), *database,
                                                         *opened->counters, parent);
        }
        opened->form->open();
    };
}

}  // namespace rarove::gui
