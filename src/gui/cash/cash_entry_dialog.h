// "Taxe si Impozite" ("Adaugare Operatiune" / "Modificare Operatiune"): one operation of the
// cash register recorded by hand: the supporting document, the day, receipt or payment and
// the amount. "&Memoreaza" hands the values to the caller's store; a refusal is shown as a
// balloon at its control and the dialog stays open, a stored operation closes it.
#pragma once

#include <QDate>
#include <functional>
#include <string>
#include <vector>

#include "cash/cash_register.h"
#include "gui/widgets/form_widgets.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace rarove::gui {

class CashEntryDialog : public FormDialog {
    Q_OBJECT
public:
    using Store = std::function<void(const cash::CashEntry&)>;

    explicit CashEntryDialog(QWidget* parent = nullptr);

    // Fills the fields from `values` and the document list from `suggestions`, then shows
    // the dialog modally under `title`. Returns true when `store` took the values.
    bool run(const QString& title, const cash::CashEntry& values,
             const std::vector<std::string>& suggestions, Store store);

    // The fields as they stand; the date as typed.
    cash::CashEntry entry() const;
    // The control of a RegisterControl name; the dialog itself for another name.
    QWidget* control(const std::string& name);

    QComboBox* documentBox() const { return DocJus_; }
    QDateEdit* dateEdit() const { return DinData_; }
    QComboBox* kindBox() const { return TipOperatiune_; }
    NumericEdit* amountEdit() const { return Suma_; }
    QPushButton* saveButton() const { return Memoreaza_; }
    QString title() const;

private:
    void fill(const cash::CashEntry& values, const std::vector<std::string>& suggestions);
    void onSaveClicked();

    QLabel* title_ = nullptr;
    QComboBox* DocJus_;         // "Document justificativ"
    QDateEdit* DinData_;        // "din data"
    QComboBox* TipOperatiune_;  // "Tipul operatiunii"
    NumericEdit* Suma_;         // "Suma (lei)"
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
    Store store_;
};

}  // namespace rarove::gui
