/*
 * Builds two modal register dialogs over reg vehicle data. TDetaliiAutoF edits one vehicle
 * description: fill() and input() move a reg::VehicleInput through the boxes, and save runs
 * reg::checkVehicle, writes the checked values back and accepts only when the check passes.
 * TAutoDetF lists vehicles read-only: showDetails() fills its six-column grid through
 * fillVehicleGrid, sizes the columns and blocks until Inchide or Escape. fillVehicleGrid stores
 * each detail's id in the first cell so a caller can map a selected row back to its record.
 */
#include "gui/register/vehicle_forms.h"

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

namespace {

// Upper-case boxes hand their length limit to setupUpperCaseEdit, the others take it through
// setMaxLength; each box is at least 300 pixels wide.
QLineEdit* textEdit(QWidget* parent, const char* name, int maxLength, bool upper) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (upper)
        setupUpperCaseEdit(edit, maxLength);
    else
        edit->setMaxLength(maxLength);
    edit->setMinimumWidth(300);
    return edit;
}

}  // namespace

TDetaliiAutoF::TDetaliiAutoF(QWidget* parent) : RegisterDialog(parent) {
    setObjectName(QStringLiteral("DetaliiAutoF"));
    setWindowTitle(qs(reg::kDetailsCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(reg::kAddDetailsHeader), this, &Header_));
    Header_->setObjectName(QStringLiteral("Header"));

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(18, 14, 18, 8);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TipAuto_ = new QComboBox(body);
    TipAuto_->setObjectName(QStringLiteral("TipAuto"));
    // The lists must be filled before reset() runs, since fill() selects entries by their text.
    for (auto k : reg::kVehicleKinds)
        TipAuto_->addItem(qs(k));
    Marca_ = new QComboBox(body);
    Marca_->setObjectName(QStringLiteral("Marca"));
    Marca_->setMaxVisibleItems(20);
    for (auto m : reg::kVehicleMakes)
        Marca_->addItem(qs(m));
    Capacit_ = new NumericEdit(6, 0, body);
    Capacit_->setObjectName(QStringLiteral("Capacit"));
    Serie_ = textEdit(body, "Serie", 24, true);
    SerieM_ = textEdit(body, "SerieM", 24, true);
    Obs_ = textEdit(body, "Obs", 100, false);
    auto* capacity = new QHBoxLayout;
    capacity->setSpacing(8);
    capacity->addWidget(Capacit_);
    capacity->addWidget(new QLabel(QStringLiteral("cmc"), body));
    capacity->addStretch(1);
    form->addRow(QStringLiteral("Tip Auto"), TipAuto_);
    form->addRow(QStringLiteral("Marca"), Marca_);
    form->addRow(QStringLiteral("Capacitate"), capacity);
    form->addRow(QStringLiteral("Serie Caroserie"), Serie_);
    form->addRow(QStringLiteral("Serie Motor"), SerieM_);
    form->addRow(QStringLiteral("Observatii"), Obs_);
    root->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 8, 18, 16);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Memoreaza_ = formButton(QStringLiteral("Memoreaza"), "Memoreaza", this);
    Renunt_ = formButton(QStringLiteral("Renunt"), "Renunt", this);
    buttons->addWidget(Memoreaza_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);

    setEnterPresses(Obs_, Memoreaza_);
    connect(Memoreaza_, &QPushButton::clicked, this, &TDetaliiAutoF::MemoreazaClick);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
    // Starts the boxes from a default-constructed VehicleInput, the same state reset() restores
    // later.
    reset();
}

void TDetaliiAutoF::reset() {
    fill(reg::VehicleInput{});
}

void TDetaliiAutoF::fill(const reg::VehicleInput& in) {
    // A text missing from the list gives index -1, which clears the selection; input() then reads
    // that field as empty.
    TipAuto_->setCurrentIndex(TipAuto_->findText(qs(in.kind)));
    Marca_->setCurrentIndex(Marca_->findText(qs(in.make)));
    Capacit_->setText(qs(in.capacity));
    Serie_->setText(qs(in.serial));
    SerieM_->setText(qs(in.engineSerial));
    Obs_->setText(qs(in.remarks));
}

reg::VehicleInput TDetaliiAutoF::input() const {
    reg::VehicleInput in;
    in.kind = ss(TipAuto_->currentText());
    in.make = ss(Marca_->currentText());
    in.capacity = ss(Capacit_->text());
    in.serial = ss(Serie_->text());
    in.engineSerial = ss(SerieM_->text());
    in.remarks = ss(Obs_->text());
    return in;
}

bool TDetaliiAutoF::run(const QString& header) {
    Header_->setText(header);
    // Focus returns to the kind list on every show. Only the save handler calls accept(), so
    // Accepted means the check passed.
    TipAuto_->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

void TDetaliiAutoF::MemoreazaClick() {
    reg::VehicleDetail d;
    // Every error text from checkVehicle is tied to the capacity box, whatever its message names;
    // a failure leaves the dialog open with the typing intact.
    const bool passed = guarded(
        this, [&] { d = reg::checkVehicle(input()); },
        [this](const std::string&) -> QWidget* { return Capacit_; });
    if (!passed) return;
    // The checked values overwrite the typing, so input() after acceptance returns them; capacity
    // is rewritten from the number, so 1600 shows as "1600". Kind and make stay as chosen.
    Capacit_->setText(QString::number(d.capacity));
    Serie_->setText(qs(d.serial));
    SerieM_->setText(qs(d.engineSerial));
    Obs_->setText(qs(d.remarks));
    accept();
}

void fillVehicleGrid(QTableWidget* grid, const std::vector<reg::VehicleDetail>& details) {
    // Setting the row count first drops rows left from an earlier fill; an empty vector leaves
    // zero rows. Each setItem then replaces whatever item the cell held.
    grid->setRowCount(static_cast<int>(details.size()));
    for (int r = 0; r < static_cast<int>(details.size()); ++r) {
        const reg::VehicleDetail& d = details[static_cast<size_t>(r)];
        const QString cells[] = {qs(d.kind),   qs(d.make),         QString::number(d.capacity),
                                 qs(d.serial), qs(d.engineSerial), qs(d.remarks)};
        // Six columns, matching both the cells array and the TAutoDetF header labels; a grid with
        // fewer columns would not show the extra cells.
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Without Qt::ItemIsEditable the cells cannot be edited even where the grid's edit
            // triggers allow it.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // Every cell of a row carries the same tooltip, so hovering anywhere on the row shows
            // the detail's summary.
            item->setToolTip(qs(d.hint()));
            // The record id is stored only in column 0 under Qt::UserRole as qlonglong; readers
            // must query that column, not the clicked cell.
            if (c == 0) item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(d.id));
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
}

TAutoDetF::TAutoDetF(QWidget* parent) : RegisterDialog(parent) {
    setObjectName(QStringLiteral("AutoDetF"));
    setWindowTitle(QStringLiteral("Taxe si Impozite"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(QStringLiteral("Detalii Auto"), this));
    // The grid starts with zero rows; showDetails() sets the rows each time it runs.
    Grid_ = new QTableWidget(0, 6, this);
    Grid_->setObjectName(QStringLiteral("Grid"));
    Grid_->setHorizontalHeaderLabels({QStringLiteral("Tip Auto"), QStringLiteral("Marca"),
                                      QStringLiteral("Capacit. -cmc-"),
                                      QStringLiteral("Serie Caroserie"),
                                      QStringLiteral("Serie Motor"), QStringLiteral("Observatii")});
    // No editing, and a single whole-row selection, so a selection always names exactly one
    // vehicle.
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
    // Inchide accepts; showDetails() ignores the result, so closing by Escape (reject) acts the
    // same.
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::accept);
}

void TAutoDetF::showDetails(const std::vector<reg::VehicleDetail>& details) {
    fillVehicleGrid(Grid_, details);
    // Columns are sized to the new contents on each show; stretch is set again so Observatii takes
    // the remaining width after that sizing.
    Grid_->resizeColumnsToContents();
    Grid_->horizontalHeader()->setStretchLastSection(true);
    // Blocks until the dialog closes; the grid keeps its rows until the next showDetails().
    exec();
}

}  // namespace rarove::gui
