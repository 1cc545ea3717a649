// "Taxe / Amenzi": the fee and fine dialog. It asks for one claim of the
// classification nomenclature, its date, document number and explanation, and exactly
// one of a current amount, an arrears amount or a reduction. The household account uses
// it to add a fine or a drinking-water fee; the household register to add and change the
// year's fees and fines. The check and the writing are the core's (collect/fee_entry.h).
#pragma once

#include <QString>
#include <cstdint>

#include "collect/fee_entry.h"
#include "gui/widgets/form_widgets.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::reg {
struct Household;
}

namespace rarove::gui {

class FeeDialog : public FormDialog {
    Q_OBJECT
public:
    // `counters` is the counter file of the data folder of `db` (for the nomenclature).
    FeeDialog(db::Database& db, db::CounterFile& counters, QWidget* parent = nullptr);

    // Clears the fields ("Din data de" today, the number, explanation and amounts empty)
    // and fills "Denumirea creantei" with the claims of `mode`, the first one chosen.
    void open(collect::FeeClaimMode mode);
    // Fills the fields from a fee or fine of the register (after open()). A claim the list no
    // longer offers is added to it, so accepting unchanged keeps the row's claim.
    void fill(const collect::FeeEntryInput& in);
    // Shows the dialog modally under the header `title`. True only when "&Memoreaza"
    // accepted; "&Renunt" and Escape give false.
    bool run(const QString& title);

    // The fields as accepted: date, claim, explanation, number and the three amounts in
    // whole lei. Meaningful after run() returned true.
    const collect::FeeEntry& entry() const { return entry_; }

    QLabel* header() const { return Titlu_; }
    QDateEdit* date() const { return DinData_; }
    QComboBox* claim() const { return Creanta_; }
    QLineEdit* number() const { return Numarul_; }
    QLineEdit* explanation() const { return Explicatii_; }
    QLineEdit* current() const { return SumaCurenta_; }
    QLineEdit* arrears() const { return Restanta_; }
    QLineEdit* reduction() const { return Reducere_; }
    QPushButton* codesButton() const { return Coduri_; }
    QPushButton* storeButton() const { return Memoreaza_; }

private:
    void fillClaims(collect::FeeClaimMode mode);
    void onClassificationCodesClicked();
    void onSaveClicked();

    db::Database& db_;
    db::CounterFile& counters_;
    collect::FeeEntry entry_;

    QLabel* Titlu_;
    QDateEdit* DinData_;      // "Din data de"
    QComboBox* Creanta_;      // "Denumirea creantei"
    QLineEdit* Numarul_;      // "Doc. justificativ" / "Numarul"
    QLineEdit* Explicatii_;   // "Explicatii"
    QLineEdit* SumaCurenta_;  // "Suma curenta"
    QLineEdit* Restanta_;     // "Restanta"
    QLineEdit* Reducere_;     // "Reducere"
    QPushButton* Coduri_;     // "Coduri clasificare"
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
};

// "Adauga &Amenda/Taxa apa" of the household account: the dialog in the account's mode
// under "Adaugare Taxa / Amenda", then the fee or fine added to `household` as one
// Datorii.dbf row. True when a row was added (the account is then recalculated); false
// when the dialog was cancelled or the write failed (the failure has been shown).
bool addFeeFromAccount(db::Database& db, db::CounterFile& counters, const reg::Household& household,
                       QWidget* parent = nullptr);

}  // namespace rarove::gui
