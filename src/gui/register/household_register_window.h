// "Taxe si Impozite": the household register. The identification page
// with the household list, its filters and name search, adding, changing and deleting a household;
// the navigator of the declaration pages on the left; the eleven declaration pages with their
// unsaved-changes question; the vehicle details of page 5; the bulk quantity of page 7 for a whole
// village.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/widgets/form_widgets.h"
#include "register/households.h"
#include "register/vehicles.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace rarove::app {
struct AppState;
class Settings;
}  // namespace rarove::app

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

class DeclarationPage;
class HouseholdDialog;
class VehicleDialog;
class FixedQuantityDialog;
class InYearPage;

class HouseholdRegisterWindow : public FormDialog {
    Q_OBJECT
public:
    // Where a change of the filter came from.
    enum class FilterSource { Village, Name, Rol };

    // Navigator entries.
    static constexpr int kEntryIdentification = 0;
    static constexpr int kEntryCategories = 1;
    static constexpr int kEntryInYear = 13;
    // The in-year claims page of the page stack.
    static constexpr int kInYearPage = 12;

    HouseholdRegisterWindow(app::AppState& state, app::Settings& settings, db::Database& db,
                            db::CounterFile& counters, QWidget* parent = nullptr);
    ~HouseholdRegisterWindow() override;

    // Open register: the list, the identification page with no navigator entry selected,
    // empty filters; then shown modally. The list is closed on return.
    void open();
    // Everything open() does before showing the window.
    void prepare();

    // The households in view and the current one.
    const std::vector<reg::Household>& households() const { return households_; }
    const reg::Household* current() const;
    // The page shown: 0 identification, 1 to 11 declaration pages, 12 in-year claims.
    int shownPage() const { return shownPage_; }
    DeclarationPage* declarationPage(int page) const;
    // The in-year claims page.
    InYearPage* inYearPage() const { return InYear_; }
    // Positions the list on household `id` when it is in view.
    bool positionOn(std::int64_t id);
    // The row where the assessment buttons go, under the household buttons.
    QHBoxLayout* assessmentArea() const { return assessmentArea_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildIdentificationPage();
    void buildVehiclePanel(DeclarationPage* page5);
    void reloadVillages();
    void reloadList(std::optional<std::int64_t> keep);
    void showCurrent();

    void onVillageChanged(FilterSource source);
    void GxAfterScroll();
    void GxRefresh();
    void ListView1SelectItem(int entry);
    void restoreEntry();
    void updateBar();

    // Asks about the unsaved changes of the page shown; true when it may be left.
    bool leavePage(bool closing);
    void loadPage(int page);
    // Saves page p; false when the save was refused and the page keeps its changes.
    bool savePage(int page);
    void discardPage(int page);

    void onAddHouseholdClicked();
    void onModifyHouseholdClicked();
    void onDeleteHouseholdClicked();
    void onAddVehicleClicked();
    void onModifyVehicleClicked();
    void onDeleteVehicleClicked();
    void reloadVehicles(std::optional<std::int64_t> positionOn);
    std::optional<std::int64_t> currentVehicle() const;
    void onFixedQuantityClicked();

    app::AppState& state_;
    app::Settings& settings_;
    db::Database& db_;
    reg::HouseholdRegister register_;
    reg::VehicleDetails vehicles_;

    std::vector<reg::Household> households_;
    reg::HouseholdFilter filter_;
    bool listOpen_ = false;
    // Re-entrancy: while positive, a record move does not copy the record into the
    // selectors, and a filter or page-load request is replayed once when the running one
    // ends.
    int busy_ = 0;
    std::optional<FilterSource> pendingFilter_;
    bool pendingLoad_ = false;
    int shownPage_ = 0;
    int selectedEntry_ = -1;
    std::optional<std::int64_t> vehicleHousehold_;

    HouseholdDialog* AddGosF_;
    VehicleDialog* DetaliiAutoF_;
    FixedQuantityDialog* FAddTaxaFixa_;

    QListWidget* ListView1_;
    QWidget* Bar_;
    QLabel* BarSat_;
    QLabel* BarNume_;
    QStackedWidget* Pages_;
    std::vector<DeclarationPage*> declarationPages_;  // index 1 to 11

    QComboBox* SatCombo_;
    QLineEdit* CapGosp_;
    QLineEdit* ROLEd_;
    QTableWidget* Gx_;
    QToolButton* Nav_[4];
    QLabel* TIP_;
    QLabel* CNP_;
    QLabel* ADRESA_;
    QLabel* NOTAXLabel_;
    QLabel* NOTAX_;
    QLabel* SCCLAD_;
    QLabel* SCCC_;
    QLabel* SCAUTO_;
    QLabel* SCTI_;
    QLabel* SCTE_;
    QPlainTextEdit* OBS_;
    QLabel* Total_;
    QPushButton* BAdd_;
    QPushButton* BMod_;
    QPushButton* BDel_;
    QHBoxLayout* assessmentArea_;

    QTableWidget* AutoGrid_ = nullptr;
    QPushButton* BTaxaFixa_ = nullptr;
    InYearPage* InYear_ = nullptr;
    QPushButton* BTaxaToti_ = nullptr;
};

}  // namespace rarove::gui
