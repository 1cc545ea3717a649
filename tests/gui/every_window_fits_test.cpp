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

#include "app/accounts.h"
#include "cash/cash_register.h"
#include "collect/collect_fixture.h"
#include "collect/household_account.h"
#include "collect/payment_posting.h"
#include "collect/receipt_history.h"
#include "gui/app/backup_window.h"
#include "gui/app/balloon.h"
#include "gui/app/import_progress_window.h"
#include "gui/app/import_selection_dialog.h"
#include "gui/app/locality_dialog.h"
#include "gui/app/own_account_dialog.h"
#include "gui/app/user_dialog.h"
#include "gui/app/verification_window.h"
#include "gui/cash/bordereau_select_dialog.h"
#include "gui/cash/cash_entry_dialog.h"
#include "gui/cash/cash_register_window.h"
#include "gui/cash/classification_code_dialog.h"
#include "gui/cash/classification_codes_window.h"
#include "gui/cash/period_dialog.h"
#include "gui/collect/cancelled_receipts_window.h"
#include "gui/collect/debit_details_window.h"
#include "gui/collect/fee_dialog.h"
#include "gui/collect/posting_confirmation_dialog.h"
#include "gui/collect/receipt_correction_dialog.h"
#include "gui/collect/receipt_history_window.h"
#include "gui/collect/tax_line_details_dialog.h"
#include "gui/collect/without_debit_window.h"
#include "gui/docs/collect_list_dialog.h"
#include "gui/docs/confirmations_window.h"
#include "gui/docs/household_chooser_dialog.h"
#include "gui/docs/notice_selection_dialog.h"
#include "gui/docs/roll_selection_dialog.h"
#include "gui/register/fixed_quantity_dialog.h"
#include "gui/register/household_dialog.h"
#include "gui/register/tax_item_dialog.h"
#include "gui/register/vehicle_dialog.h"
#include "gui/widgets/fit_to_screen.h"
#include "gui/widgets/vehicle_details_window.h"
#include "screen_fit.h"

namespace rarove::gui {
namespace {

// Shows `window` as the program does (every dialog is fitted to the screen as it is shown)
// and checks it.
void showAndCheck(QWidget& window) {
    // Each window is known by its form name ("TForm21", "TFVerificari").
    EXPECT_TRUE(window.objectName().startsWith(QLatin1Char('T')))
        << window.objectName().toStdString();
    // Shown before being fitted, then events are processed so the final geometry is in place
    // before it is checked.
    window.show();
    // Only dialogs are fitted, as the program fits each dialog when it shows it; other windows are
    // checked as they open.
    if (qobject_cast<QDialog*>(&window)) fitToScreen(&window);
    QApplication::processEvents();
    test::expectFitsScreen(&window);
    // Hidden so the next case is checked alone.
    window.hide();
}

// A factory that default-constructs W, so each window is built inside the loop under its trace.
template <class W>
std::function<std::unique_ptr<QWidget>()> make() {
    return [] { return std::make_unique<W>(); };
}

// The windows that need no data to be built.
TEST(EveryWindowFits, WindowsBuiltWithoutData) {
    // A case pairs the name used in failure messages with the code that builds the window.
    struct Case {
        std::string name;
        std::function<std::unique_ptr<QWidget>()> build;
    };
    // Windows whose constructors need a date or a year get their own lambdas with fixed values.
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
        {"RollSelectionDialog", make<RollSelectionDialog>()},
        {"CollectListDialog",
         [] { return std::make_unique<CollectListDialog>(QDate(2010, 3, 15)); }},
        {"ImportSelectionDialog",
         [] { return std::make_unique<ImportSelectionDialog>(std::chrono::year{2009}); }},
        {"ImportProgressWindow", make<ImportProgressWindow>()},
    };
    // SCOPED_TRACE labels every failure with the case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is destroyed at the end of each pass, so only one exists at a time.
        const std::unique_ptr<QWidget> window = c.build();
        showAndCheck(*window);
    }
}

// The windows that work on a data folder: the one of the payment tests.
class EveryDataWindowFits : public collect::test::PaymentFolderTest {
protected:
    // Hides a hint left up by a window, such as the bordereau choice's, so it cannot reach the
    // next test.
    void TearDown() override { BalloonHint::instance().hide(); }
};

TEST_F(EveryDataWindowFits, WindowsBuiltOnADataFolder) {
    // The cashier is set before the windows that take state.user are built.
    state.user = collect::test::cashier();
    // The fixture household's account on kMarch31 with default rules, for the posting
    // confirmation.
    const collect::HouseholdAccount account =
        collect::HouseholdAccount::compute(*database, collect::test::fixtureHousehold(*database),
                                           collect::test::kMarch31, collect::AccountRules{});
    // One empty posting shared by the posting confirmation and the tax line details.
    collect::Posting posting;
    // The cash register opens on kMarch31 with an empty second value.
    cash::RegisterChoice choice{collect::test::kMarch31, ""};
    struct Case {
        std::string name;
        std::function<std::unique_ptr<QWidget>()> build;
    };
    // The lambdas capture by reference, which holds because each one runs in the loop below while
    // these locals exist.
    const Case cases[] = {
        {"BackupWindow", [&] { return std::make_unique<BackupWindow>(state); }},
        {"FeeDialog", [&] { return std::make_unique<FeeDialog>(*database, *counters); }},
        {"ConfirmationsWindow",
         [&] {
             return std::make_unique<ConfirmationsWindow>(settings, *database, *counters,
                                                          state.outputFolder);
         }},
        {"ConfirmationNumberDialog",
         [&] { return std::make_unique<ConfirmationNumberDialog>(*counters); }},
        {"TaxItemDialog",
         [&] {
             return std::make_unique<TaxItemDialog>(*database, *counters, std::chrono::year{2010});
         }},
        {"WithoutDebitWindow",
         [&] {
             return std::make_unique<WithoutDebitWindow>(*database, *counters, state.user,
                                                         QDate(2010, 3, 31));
         }},
        {"ReceiptHistoryWindow",
         [&] {
             return std::make_unique<ReceiptHistoryWindow>(*database, app::Role::Casier,
                                                           collect::HistoryScope::ofHousehold(1),
                                                           QStringLiteral("Istoric chitante"));
         }},
        {"CancelledReceiptsWindow",
         [&] {
             return std::make_unique<CancelledReceiptsWindow>(*database,
                                                              QStringLiteral("Primaria"));
         }},
        {"PostingConfirmationDialog",
         [&] {
             return std::make_unique<PostingConfirmationDialog>(
                 *database, *counters, state.dataFolder, account, posting, state.user);
         }},
        {"TaxLineDetailsDialog",
         [&] { return std::make_unique<TaxLineDetailsDialog>(posting, "Impozit pe cladiri"); }},
        // Shown as it is built: this folder's only bordereau has no number, which the
        // dialog tells instead of opening.
        {"BordereauSelectDialog",
         [&] { return std::make_unique<BordereauSelectDialog>(*database); }},
        {"VerificationWindow",
         [&]() -> std::unique_ptr<QWidget> {
             // Loaded before it is shown, so it is checked with data from the folder.
             auto form = std::make_unique<VerificationWindow>();
             form->load(*database);
             return form;
         }},
        {"CashRegisterWindow",
         [&]() -> std::unique_ptr<QWidget> {
             // The register must open modeless before it is checked; a failure is reported under
             // this case's trace.
             auto form = std::make_unique<CashRegisterWindow>(state, settings, *database, *counters,
                                                              choice);
             EXPECT_TRUE(form->openModeless());
             return form;
         }},
    };
    // Same check as above: built, shown as the program shows it, and destroyed before the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.build();
        showAndCheck(*window);
    }
}

}  // namespace
}  // namespace rarove::gui
