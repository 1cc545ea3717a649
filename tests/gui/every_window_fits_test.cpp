// Every window and dialog of the program on the small screen (1366x768 less its taskbar):
// shown as the program shows it (fitted to the screen of the main strip), the window and each
// of its buttons lie inside the available area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "gui/app/locality_dialog.h"
#include "gui/app/own_account_dialog.h"
#include "gui/app/user_dialog.h"
#include "gui/cash/cash_entry_dialog.h"
#include "gui/cash/classification_code_dialog.h"
#include "gui/cash/classification_codes_window.h"
#include "gui/cash/period_dialog.h"
#include "gui/collect/debit_details_window.h"
#include "gui/collect/receipt_correction_dialog.h"
#include "gui/docs/household_chooser_dialog.h"
#include "gui/docs/notice_selection_dialog.h"
#include "gui/register/fixed_quantity_dialog.h"
#include "gui/register/household_dialog.h"
#include "gui/register/vehicle_dialog.h"
#include "gui/widgets/fit_to_screen.h"
#include "gui/widgets/vehicle_details_window.h"
#include "screen_fit.h"

namespace rarove::gui {
namespace {

// Shows `window` as the program does (every dialog is fitted to the screen as it is shown)
// and checks it.
void showAndCheck(QWidget& window) {
    window.show();
    if (qobject_cast<QDialog*>(&window)) fitToScreen(&window);
    QApplication::processEvents();
    test::expectFitsScreen(&window);
    window.hide();
}

template <class W>
std::function<std::unique_ptr<QWidget>()> make() {
    return [] { return std::make_unique<W>(); };
}

// The windows that need no data to be built.
TEST(EveryWindowFits, WindowsBuiltWithoutData) {
    struct Case {
        std::string name;
        std::function<std::unique_ptr<QWidget>()> build;
    };
    const Case cases[] = {
        {"OwnAccountDialog", make<OwnAccountDialog>()},
        {"LocalityDialog", make<LocalityDialog>()},
        {"UserDialog", make<UserDialog>()},
        {"ClassificationCodesWindow", make<ClassificationCodesWindow>()},
        {"ClassificationCodeDialog", make<ClassificationCodeDialog>()},
        {"CashEntryDialog", make<CashEntryDialog>()},
        {"PeriodDialog", make<PeriodDialog>()},
        {"HouseholdDialog", make<HouseholdDialog>()},
        {"VehicleDialog", make<VehicleDialog>()},
        {"VehicleDetailsWindow", make<VehicleDetailsWindow>()},
        {"FixedQuantityDialog", make<FixedQuantityDialog>()},
        {"ReceiptCorrectionDialog", make<ReceiptCorrectionDialog>()},
        {"DebitDetailsWindow", make<DebitDetailsWindow>()},
        {"NoticeSelectionDialog",
         [] { return std::make_unique<NoticeSelectionDialog>(QDate(2010, 3, 15)); }},
        {"HouseholdChooserDialog", make<HouseholdChooserDialog>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.build();
        showAndCheck(*window);
    }
}

}  // namespace
}  // namespace rarove::gui
