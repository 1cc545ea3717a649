// "Taxe si impozite" ("Registrul de casa"): the cash register of one day and one cashier
// (or all): the previous balance, the day's rows, the day's totals and the balance carried
// forward; operations recorded by hand are added, modified and deleted here, the day's
// register and the list of payments printed into their spreadsheet templates. The
// "  Centralizatoare  " buttons build the collection centralizers of a period chosen in
// "Alegeti perioada", for the operator chosen here.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "cash/cash_register.h"
#include "cash/centralizers.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace rarove::app {
struct AppState;
class Settings;
}  // namespace rarove::app

namespace rarove::gui {

class CashRowsModel;
class CashEntryDialog;
class PeriodDialog;

class CashRegisterWindow : public QDialog {
    Q_OBJECT
public:
    // `choice` is the run's choice of day and operator, kept by the caller; its day, when
    // the form is made, is the day the program started.
    CashRegisterWindow(app::AppState& state, app::Settings& settings, db::Database& db,
                       db::CounterFile& counters, cash::RegisterChoice& choice,
                       QWidget* parent = nullptr);
    ~CashRegisterWindow() override;

    // Opens the register for the logged-in user (progress "Centralizez chitantele...") and
    // shows it modally; returns when it closes.
    void open();
    // The same without waiting (tests, screenshots). Returns false when opening was refused
    // (the refusal has been shown).
    bool openModeless();

    cash::CashRegister* cashRegister() const { return register_.get(); }
    QTableView* grid() const { return Grid_; }
    QDateEdit* dayEdit() const { return DinData_; }
    QComboBox* operatorBox() const { return Operator_; }
    QLabel* previousBalanceLabel() const { return SoldPrecedent_; }
    QLabel* receivedLabel() const { return TotalIncasat_; }
    QLabel* paidLabel() const { return TotalPlatit_; }
    QLabel* carriedForwardLabel() const { return DeReportat_; }
    QGroupBox* centralizers() const { return Centralizatoare_; }
    CashEntryDialog* entryDialog() const { return AddOper_; }
    PeriodDialog* periodDialog() const { return AlegePerioada_; }
    // How many times the view has been shown since opening (once per change).
    int viewCount() const { return viewCount_; }
    // The row under the grid's cursor; none when the grid is empty.
    std::optional<cash::CashRow> selectedRow() const;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool load();
    void showView(std::optional<cash::CashRow> landOn = std::nullopt);
    QWidget* control(const std::string& name);
    bool guardedHere(const std::function<void()>& work);

    void onDayChanged();
    void onOperatorChanged();
    void onAddClicked();
    void onModifyClicked();
    void onDeleteClicked();
    void onPaymentsListClicked();
    void onPrintClicked();
    void onCentralizerClicked(cash::Centralizer report);

    app::AppState& state_;
    app::Settings& settings_;
    db::Database& db_;
    db::CounterFile& counters_;
    cash::RegisterChoice& choice_;
    // The day the program started: what the operation and period dialogs offer.
    cash::Date startDay_;
    std::unique_ptr<cash::CashRegister> register_;
    bool filling_ = false;
    int viewCount_ = 0;

    QDateEdit* DinData_;
    QComboBox* Operator_;
    QLabel* SoldPrecedent_;
    QTableView* Grid_;
    CashRowsModel* model_;
    QLabel* TotalIncasat_;
    QLabel* TotalPlatit_;
    QLabel* DeReportat_;
    QPushButton* Adauga_;
    QPushButton* Modifica_;
    QPushButton* Sterge_;
    QPushButton* ListaPlati_;
    QGroupBox* Centralizatoare_;
    QPushButton* Listeaza_;
    QPushButton* Inchide_;
    CashEntryDialog* AddOper_;
    PeriodDialog* AlegePerioada_;
};

}  // namespace rarove::gui
