// "Operatiuni in timpul anului": the register's in-year claims page (navigator entry 13).
// Two read-only lists of the current household, " > Amenzi si taxe" (its fees and fines,
// entered in the fee dialog) and " > Debite in timpul anului" (its debits, entered in the
// tax item dialog), each with its add, change and delete buttons; and the fee added to a
// whole village. Every computation and write is the core's (collect/fee_entry.h,
// register/debits.h).
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "collect/fee_entry.h"
#include "register/debits.h"
#include "register/households.h"

class QComboBox;
class QPushButton;
class QTableWidget;

namespace rarove::app {
class Settings;
}
namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

class FeeDialog;
class FixedQuantityDialog;
class TaxItemDialog;

class InYearPage : public QWidget {
    Q_OBJECT
public:
    InYearPage(app::Settings& settings, db::Database& db, db::CounterFile& counters,
               FixedQuantityDialog* fixedFeeDialog, QWidget* parent = nullptr);

    // Reopens both lists for the household (empty with none).
    void showHousehold(const reg::Household* household);

    // "Adauga o taxa la to&ti" for the village of `villageSelector`; `form` shows the messages.
    void addFeeToVillage(QComboBox* villageSelector, QWidget* form);

    QTableWidget* feeGrid() const { return FeeGrid_; }
    QTableWidget* debitGrid() const { return DebitGrid_; }
    TaxItemDialog* taxItemDialog() const { return AddImpozit_; }
    FeeDialog* feeDialog() const { return FTaxe_; }
    const std::vector<collect::FeeItem>& fees() const { return fees_; }
    const std::vector<reg::DebitRow>& debits() const { return debits_; }

private:
    void reloadFees(std::optional<std::int64_t> positionOn);
    void reloadDebits(std::optional<std::int64_t> positionOn);
    bool naturalPerson() const;
    void resetTaxItem();

    void onAddFeeClicked();
    void onModifyFeeClicked();
    void onDeleteFeeClicked();
    void onAddDebitClicked();
    void onModifyDebitClicked();
    void onDeleteDebitClicked();

    app::Settings& settings_;
    db::Database& db_;
    db::CounterFile& counters_;
    std::optional<reg::Household> household_;
    std::vector<collect::FeeItem> fees_;
    std::vector<reg::DebitRow> debits_;
    // The tax item dialog's fields between uses (those that keep their last values).
    reg::DebitFields taxItem_;

    FixedQuantityDialog* FAddTaxaFixa_;
    FeeDialog* FTaxe_;
    TaxItemDialog* AddImpozit_;
    QTableWidget* FeeGrid_;
    QTableWidget* DebitGrid_;
    QPushButton* BAddFee_;
    QPushButton* BModFee_;
    QPushButton* BDelFee_;
    QPushButton* BAddDebit_;
    QPushButton* BModDebit_;
    QPushButton* BDelDebit_;
};

}  // namespace rarove::gui
