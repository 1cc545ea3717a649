// "Detalii Auto" of the register: the dialog that adds or changes one vehicle's description
// (kind, make, capacity, chassis and engine series, remarks).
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

class VehicleDialog : public FormDialog {
    Q_OBJECT
public:
    explicit VehicleDialog(QWidget* parent = nullptr);

    // Reset: "Autoturisme", "* nespecificata *", capacity "0", the texts empty.
    void reset();
    // Fills the boxes; a kind or make that is not in its list shows as no selection.
    void fill(const reg::VehicleInput& input);
    // Shows the dialog under `header`; true only when closed by "Memoreaza" after the
    // capacity check passed.
    bool run(const QString& header);
    reg::VehicleInput input() const;

private:
    void onSaveClicked();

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

}  // namespace rarove::gui
