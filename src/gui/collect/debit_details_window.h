// "&Detalii debite" of the household account, captioned with the household: the debit
// details of a household. A read-only grid of the initial value of every due, debit and arrear
// of the year (collect/debit_details.h) and the button "Inchide".
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

#include "collect/debit_details.h"
#include "gui/widgets/form_widgets.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

class DebitDetailsWindow : public FormDialog {
    Q_OBJECT
public:
    explicit DebitDetailsWindow(QWidget* parent = nullptr);

    // Shows `rows` under `title` (the window title and the header line).
    void load(const QString& title, const std::vector<collect::DebitDetailRow>& rows);

    QTableWidget* grid() const { return Grid_; }
    QLabel* header() const { return Titlu_; }

private:
    QLabel* Titlu_;
    QTableWidget* Grid_;
    QPushButton* Inchide_;
};

// "&Detalii debite": the details of household `idgos` for `workingYear`, shown modally
// under `title` (the household's NUMEP followed by " - detalii debite").
void showDebitDetails(db::Database& db, const QString& title, std::int64_t idgos,
                      std::chrono::year workingYear, QWidget* parent = nullptr);

}  // namespace rarove::gui
