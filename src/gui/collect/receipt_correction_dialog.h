// "Modificare": the date, series and number of one document of the receipt history,
// corrected. The dialog only asks; the checks and the writing are the receipt history
// service's (collect/receipt_history.h).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/accounts.h"
#include "collect/receipt_history.h"
#include "gui/collect/receipt_grids.h"
#include "gui/widgets/form_widgets.h"

class QDateEdit;
class QLabel;
class QPainter;
class QPushButton;
class QTableWidget;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

class ReceiptCorrectionDialog : public FormDialog {
    Q_OBJECT
public:
    // Stores the corrected header; a refusal thrown by it is shown and the dialog stays.
    using Store = std::function<void(const collect::DocumentHeader&)>;

    explicit ReceiptCorrectionDialog(QWidget* parent = nullptr);

    // Opens with the document's date, series and number. True when "Modifica" stored them.
    bool edit(const collect::DocumentHeader& start, const Store& store);

    QDateEdit* date() const { return Data_; }
    QLineEdit* series() const { return Seria_; }
    QLineEdit* number() const { return Numarul_; }

private:
    void onModifyClicked();

    QDateEdit* Data_;     // "Din data de"
    QLineEdit* Seria_;    // "Seria"
    QLineEdit* Numarul_;  // "Numarul"
    QPushButton* Modifica_;
    QPushButton* Inchide_;
    Store store_;
};

}  // namespace rarove::gui
