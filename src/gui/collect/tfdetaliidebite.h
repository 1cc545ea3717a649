// TFDetaliiDebite: the debit details of a household, opened by "&Detalii debite" of the
// household account. A read-only grid of the initial value of every due, debit and arrear
// of the year (collect/debit_details.h) and the button "Inchide".
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

#include "collect/debit_details.h"
#include "gui/register/register_widgets.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

class TFDetaliiDebite : public RegisterDialog {
    Q_OBJECT
public:
    explicit TFDetaliiDebite(QWidget* parent = nullptr);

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
