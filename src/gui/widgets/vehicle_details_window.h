// "Detalii Auto": a household's vehicles, read-only, as the register and the cashier's
// account show them; and the filling of any vehicle grid.
#pragma once

#include <vector>

#include "gui/widgets/form_widgets.h"
#include "register/vehicles.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace rarove::gui {

// The household's vehicles, read-only ("Taxe si Impozite", header "Detalii Auto").
class VehicleDetailsWindow : public FormDialog {
    Q_OBJECT
public:
    explicit VehicleDetailsWindow(QWidget* parent = nullptr);

    void showDetails(const std::vector<reg::VehicleDetail>& details);
    QTableWidget* grid() const { return Grid_; }

private:
    QTableWidget* Grid_;
    QPushButton* Inchide_;
};

// Fills a vehicle grid: one row per detail, the columns kind, make, capacity, chassis,
// engine, remarks; each row's hint is the detail's summary.
void fillVehicleGrid(QTableWidget* grid, const std::vector<reg::VehicleDetail>& details);

}  // namespace rarove::gui
