/*
 * Shows a household's vehicles in a read-only modal dialog and fills any six-column vehicle grid.
 * The constructor builds a header band, a single-selection grid that selects whole rows, and a
 * close button that accepts the dialog. showDetails refills the grid through fillVehicleGrid,
 * sizes the columns and then blocks in exec. fillVehicleGrid also stores each detail's id on the
 * row's first cell, so a caller can map a selected row back to its vehicle.
 */
#include "gui/widgets/vehicle_details_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/app/form_keys.h"

namespace rarove::gui {

// Sets the row count to the number of details and writes a new item into every cell. An empty
// vector leaves the grid with no rows.
void fillVehicleGrid(QTableWidget* grid, const std::vector<reg::VehicleDetail>& details) {
    grid->setRowCount(static_cast<int>(details.size()));
    for (int r = 0; r < static_cast<int>(details.size()); ++r) {
        const reg::VehicleDetail& d = details[static_cast<size_t>(r)];
        // The order of these six texts must match the six header labels set in the constructor.
        const QString cells[] = {qs(d.kind),   qs(d.make),         QString::number(d.capacity),
                                 qs(d.serial), qs(d.engineSerial), qs(d.remarks)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Leaving out ItemIsEditable keeps the cells read-only even where a grid's edit
            // triggers allow editing.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // Every cell of a row gets the same tooltip, so the summary shows wherever the pointer
            // rests on the row.
            item->setToolTip(qs(d.hint()));
            // The detail's id is kept as a qlonglong under Qt::UserRole on column 0 only.
            if (c == 0) item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(d.id));
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
}

VehicleDetailsWindow::VehicleDetailsWindow(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TAutoDetF"));
    setWindowTitle(QStringLiteral("Taxe si Impozite"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(QStringLiteral("Detalii Auto"), this));
    // Starts with no rows and with the six columns that fillVehicleGrid writes.
    Grid_ = new QTableWidget(0, 6, this);
    Grid_->setObjectName(QStringLiteral("Grid"));
    Grid_->setHorizontalHeaderLabels({QStringLiteral("Tip Auto"), QStringLiteral("Marca"),
                                      QStringLiteral("Capacit. -cmc-"),
                                      QStringLiteral("Serie Caroserie"),
                                      QStringLiteral("Serie Motor"), QStringLiteral("Observatii")});
    Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_->verticalHeader()->hide();
    Grid_->horizontalHeader()->setStretchLastSection(true);
    Grid_->setMinimumSize(820, 260);
    auto* gridHost = new QVBoxLayout;
    gridHost->setContentsMargins(14, 12, 14, 8);
    gridHost->addWidget(Grid_);
    root->addLayout(gridHost, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(14, 4, 14, 14);
    buttons->addStretch(1);
    Inchide_ = formButton(QStringLiteral("Inchide"), "Inchide", this);
    buttons->addWidget(Inchide_);
    root->addLayout(buttons);
    // Accepting the dialog ends the exec call made in showDetails.
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::accept);
}

void VehicleDetailsWindow::showDetails(const std::vector<reg::VehicleDetail>& details) {
    fillVehicleGrid(Grid_, details);
    // Sizing to contents would leave a gap at the right, so the last column is stretched again
    // afterwards to take the remaining width.
    Grid_->resizeColumnsToContents();
    Grid_->horizontalHeader()->setStretchLastSection(true);
    exec();
}

}  // namespace rarove::gui
