// "Impozite": the tax item dialog of the register's in-year page. One debit of the four
// taxes: its date, tax, category (the label "BD" or "BS" beside the number), explanation,
// the details page of the chosen tax (natural- or legal-person buildings, land inside or
// outside the built-up area, vehicles) and the value. The fields, their checks and the row
// they become are the core's (register/debits.h).
#pragma once

#include <QString>
#include <chrono>

#include "gui/widgets/form_widgets.h"
#include "register/debits.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

class TaxItemDialog : public FormDialog {
    Q_OBJECT
public:
    TaxItemDialog(db::Database& db, db::CounterFile& counters, std::chrono::year taxYear,
                  QWidget* parent = nullptr);

    // Puts the fields into the boxes (the page follows the tax and the person type).
    void setFields(const reg::DebitFields& fields, bool naturalPerson);
    // The boxes as typed.
    reg::DebitFields fields() const;

    // Show(header, natural person): true only when "&Memoreaza" accepted; fields() then
    // holds the checked values.
    bool run(const QString& header, bool naturalPerson);

    QDateEdit* date() const { return DinData_; }
    QComboBox* tax() const { return Impozit_; }
    QComboBox* category() const { return Categoria_; }
    QLabel* categoryLabel() const { return BDBS_; }
    QStackedWidget* pages() const { return Detalii_; }
    QLineEdit* value() const { return Valoare_; }
    QPushButton* storeButton() const { return Memoreaza_; }
    QLabel* capacityUnit() const { return CapUnit_; }
    QLabel* areaUnit() const { return IntraUnit_; }

private:
    void selectPage();
    void refreshVehicleBoxes();
    void onSaveClicked();
    QWidget* controlOf(const std::string& control) const;

    db::Database& db_;
    db::CounterFile& counters_;
    std::chrono::year taxYear_;
    bool natural_ = true;

    QLabel* Titlu_;
    QDateEdit* DinData_;
    QComboBox* Impozit_;
    QComboBox* Categoria_;
    QLabel* BDBS_;
    NumericEdit* Numarul_;
    QLineEdit* Explicatii_;
    QStackedWidget* Detalii_;
    // Natural-person buildings.
    QRadioButton* Cladiri_;
    QRadioButton* Anexe_;
    NumericEdit* Suprafata_;
    QComboBox* Material_;
    QComboBox* Zona_;
    QComboBox* Rang_;
    NumericEdit* An_;
    // Legal-person buildings.
    QRadioButton* CladiriPJ_;
    QRadioButton* AnexePJ_;
    NumericEdit* Inventar_;
    QCheckBox* Amortizata_;
    QCheckBox* Neevaluata_;
    // Land inside the built-up area.
    QComboBox* IntraCategoria_;
    NumericEdit* IntraSuprafata_;
    QLabel* IntraUnit_;
    QComboBox* IntraZona_;
    // Land outside it.
    QComboBox* ExtraCategoria_;
    NumericEdit* ExtraSuprafata_;
    QComboBox* ExtraZona_;
    // Vehicles.
    QComboBox* AutoCategoria_;
    QLabel* CapLabel_;
    NumericEdit* Capacitate_;
    QLabel* CapUnit_;
    QLabel* BucLabel_;
    NumericEdit* Bucati_;

    NumericEdit* Valoare_;
    QPushButton* Coduri_;
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
