// "Detalii / Modificari": the split of one grouped line of a posting between
// arrears, increases on arrears, money on account, current tax, current increases and
// reduction. The line's total stays what the posting computed; only its split changes.
// Serves only the lines of the main taxes.
#pragma once

#include <string>

#include "collect/payment_posting.h"
#include "gui/widgets/form_widgets.h"

class QLineEdit;
class QPushButton;

namespace rarove::gui {

class TaxLineDetailsDialog : public FormDialog {
    Q_OBJECT
public:
    TaxLineDetailsDialog(collect::Posting& posting, std::string group, QWidget* parent = nullptr);

    // Opens the window on the first line of `group` when the group is one of the account's
    // taxes; true when the cashier stored a new split. Nothing opens (false) otherwise.
    static bool edit(const collect::HouseholdAccount& account, collect::Posting& posting,
                     const std::string& group, QWidget* parent = nullptr);

private:
    void onSaveClicked();

    collect::Posting& posting_;
    std::string group_;
    QLineEdit* fields_[6];  // RESTANTA, MAJOREST, DEPOZIT, CURENT, MAJOR, REDUCERE
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
