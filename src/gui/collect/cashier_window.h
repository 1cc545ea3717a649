// "Operatiuni": the cashier's screen. One household is chosen by village,
// name or roll number, the calculation date is set, and the household's account is shown
// in three grids where the cashier types the amounts paid ("ACHITA"). "&OPEREAZA" posts
// them and asks for confirmation (PostingConfirmationDialog). Every computation is the account's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "collect/household_account.h"
#include "collect/receipt_history.h"
#include "gui/widgets/form_widgets.h"
#include "register/households.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace rarove::app {
struct AppState;
class Settings;
}  // namespace rarove::app
namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

class AccountGridModel;
class ChooserCombo;
class AccountGridView;

class CashierWindow : public FormDialog {
    Q_OBJECT
public:
    CashierWindow(app::AppState& state, app::Settings& settings, db::Database& db,
                  db::CounterFile& counters, QWidget* parent = nullptr);
    ~CashierWindow() override;

    // Prepares the screen (villages, today's date, the first village) and shows it modally.
    void open();
    // The steps of open() before the modal run.
    void prepare();

    // Prints a committed receipt, by IDCHIT. Nothing is printed while it is empty.
    void setReceiptPrinter(std::function<void(std::int64_t idchit)> print) {
        printReceipt_ = std::move(print);
    }

    // The household on the screen; none when the village has no household.
    const std::optional<reg::Household>& household() const { return household_; }
    const std::optional<collect::HouseholdAccount>& account() const { return account_; }
    // Recomputes the account of the household on the screen; typed amounts are discarded.
    void recalculate();

    AccountGridView* grid(collect::Grid grid) const;

protected:
    void done(int result) override;

private:
    void onVillageChanged();
    void onNameChanged();
    void onRolChanged();
    void onDateChanged();
    void onPostClicked();
    void onHistoryClicked();
    void onRolPageClicked();
    void onHistoryWithoutDebitClicked();
    void onVehicleDetailsClicked();
    void onWithoutDebitClicked();
    void onDebitDetailsClicked();
    void onAddFeeClicked();
    void showHistory(const collect::HistoryScope& scope, const QString& title);

    // Runs a change handler unless one is running; a change arriving meanwhile runs once
    // more when the running one is done.
    void runChange(const std::function<void()>& handler);
    void showHousehold(std::optional<std::size_t> index);
    void showTotals();

    app::AppState& state_;
    app::Settings& settings_;
    db::Database& db_;
    db::CounterFile& counters_;
    collect::AccountRules rules_;

    std::vector<reg::Household> inVillage_;
    std::optional<reg::Household> household_;
    std::optional<collect::HouseholdAccount> account_;
    std::function<void(std::int64_t)> printReceipt_;
    bool changing_ = false;
    std::function<void()> pendingChange_;

    QComboBox* SatCombo_;
    ChooserCombo* NumeCombo_;
    ChooserCombo* RolCombo_;
    QDateEdit* DataCalc_;
    QLabel* Cnp_;
    QLabel* Tip_;
    QLabel* Adresa_;
    QLabel* Obs_;
    QCheckBox* ScClad_;
    QCheckBox* ScCc_;
    QCheckBox* ScAuto_;
    QCheckBox* ScTi_;
    QLabel* ScTe_;
    QLabel* FaraMajorariLabel_;
    QLabel* FaraMajorari_;
    AccountGridModel* models_[3];
    AccountGridView* grids_[3];
    QLabel* TotalDatorie_;
    QLabel* ValoareaIncasata_;
    QPushButton* Opereaza_;
    QPushButton* Istoric_;
    QPushButton* PaginaRol_;  // "Pagina de &ROL"
    QPushButton* IstoricFaraDebit_;
    QPushButton* DetaliiAuto_;
    QPushButton* FaraDebit_;
    QPushButton* DetaliiDebite_;
    QPushButton* Amenda_;
    QPushButton* Inchide_;
};

}  // namespace rarove::gui
