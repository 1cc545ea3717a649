// "Operatiuni fara debit": a receipt or a payment order for a person who has
// no account, typically someone from outside the commune. The cashier chooses the kind,
// types the person, adds one line per claim kind and commits; the operation's rules, checks
// and writing are collect::WithoutDebitOperation's (collect/without_debit.h).
#pragma once

#include <QDate>
#include <optional>

#include "app/accounts.h"
#include "collect/without_debit.h"
#include "gui/collect/receipt_grids.h"
#include "gui/widgets/form_widgets.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

class NumericEdit;

class WithoutDebitWindow : public FormDialog {
    Q_OBJECT
public:
    // Opens as the window does: "INCASARE", "din data" = `programDate`, no line, the person
    // fields empty. The classification nomenclature's counters live beside `counters`.
    WithoutDebitWindow(db::Database& db, db::CounterFile& counters, const app::CurrentUser& user,
                       const QDate& programDate, QWidget* parent = nullptr);

    // The committed document, once "&Opereaza" went through.
    const std::optional<collect::WithoutDebitResult>& committed() const { return committed_; }
    const collect::WithoutDebitOperation& operation() const { return operation_; }

    // The person as typed.
    collect::WithoutDebitPerson person() const;

private:
    void onOperationKindChanged();
    void onHolderChanged(const QString& text);
    void onAddClicked();
    void onDeleteClicked();
    void onClassificationCodesClicked();
    void onPostClicked();
    void fillClaimKinds();
    void showLines();
    QWidget* controlOf(const std::string& control) const;

    db::Database& db_;
    db::CounterFile& counters_;
    collect::WithoutDebitOperation operation_;
    std::optional<collect::WithoutDebitResult> committed_;

    QComboBox* TipOperatiune_;  // "Tipul operatiunii"
    QDateEdit* DinData_;        // "din data"
    QLabel* SeriaLabel_;        // "Chitanta seria" / "O.P. seria"
    QLabel* Seria_;
    QLabel* Numar_;
    QComboBox* Contul_;
    QLineEdit* Detalii_;
    NumericEdit* Suma_;  // "SUMA" "LEI"
    QLineEdit* Titular_;
    QLineEdit* Cnp_;  // "C.N.P. / C.F."
    QLineEdit* Adresa_;
    QLineEdit* Platitor_;
    QRadioButton* Fizica_;  // "Tip persoana"
    QRadioButton* Juridica_;
    QTableWidget* Grid_;
    QLabel* Total_;
    QPushButton* Adauga_;
    QPushButton* Sterge_;
    QPushButton* Coduri_;
    QPushButton* Opereaza_;
    QPushButton* Inchide_;
};

// Opens "Operatiuni fara debit" modally for the logged-in user; "din data" starts at
// `programDate` (the date the program started). Returns the committed document (IDCHIT and
// kind), nothing when the window was closed without one.
std::optional<collect::WithoutDebitResult> openWithoutDebit(db::Database& db,
                                                            db::CounterFile& counters,
                                                            const app::CurrentUser& user,
                                                            const QDate& programDate,
                                                            QWidget* parent = nullptr);

// Back in the account after a commit: a receipt is printed through `print` (when set); a
// payment order gets the information "Ordinul de plata a fost memorat!" (title
// "Ordin de plata").
void announceWithoutDebit(const collect::WithoutDebitResult& result, const ReceiptPrinter& print,
                          QWidget* parent = nullptr);

}  // namespace rarove::gui
