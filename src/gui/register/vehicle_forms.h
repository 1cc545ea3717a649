// The vehicle-detail forms: TDetaliiAutoF ("Detalii Auto"), the dialog that adds or changes
// one vehicle's description, and TAutoDetF, the read-only list of a household's vehicles.
#pragma once

#include <vector>

#include "gui/register/register_widgets.h"
#include "register/vehicles.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace rarove::gui {

class TDetaliiAutoF : public RegisterDialog {
    Q_OBJECT
public:
    explicit TDetaliiAutoF(QWidget* parent = nullptr);

    // Reset: "Autoturisme", "* nespecificata *", capacity "0", the texts empty.
    void reset();
    // Fills the boxes; a kind or make that is not in its list shows as no selection.
    void fill(const reg::VehicleInput& input);
    // Shows the dialog under `header`; true only when closed by "Memoreaza" after the
    // capacity check passed.
    bool run(const QString& header);
    reg::VehicleInput input() const;

private:
    void MemoreazaClick();

    QLabel* Header_;
    QComboBox* TipAuto_;
    QComboBox* Marca_;
    NumericEdit* Capacit_;
    QLineEdit* Serie_;
    QLineEdit* SerieM_;
    QLineEdit* Obs_;
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
};

// The household's vehicles, read-only ("Taxe si Impozite", header "Detalii Auto").
class TAutoDetF : public RegisterDialog {
    Q_OBJECT
public:
    explicit TAutoDetF(QWidget* parent = nullptr);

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
