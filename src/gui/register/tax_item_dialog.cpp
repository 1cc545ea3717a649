/*
 * A modal form for one debit. The top holds the date, tax, category, number and explanation; below
 * come a stacked detail page chosen by the tax and the person kind, then the tax value and the
 * classification codes button. setFields copies a reg::DebitFields into the controls, and fields()
 * reads them back. run sets the header and the person kind, then shows the form. Memoreaza checks
 * the fields in the core, writes the checked values back into the boxes and accepts, so the
 * caller's fields() after run returns the checked values. natural_ is shared by setFields, run,
 * selectPage and the save check.
 */
#include "gui/register/tax_item_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "db/counters.h"
#include "gui/cash/classification_codes_window.h"
#include "gui/collect/collect_dates.h"
#include "register/pages.h"

namespace rarove::gui {

namespace {

// Items are added in list order, so a box's index equals the item's position in its list.
// setFields and fields() rely on this.
template <typename List>
QComboBox* listBox(const List& items, const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const auto& item : items)
        box->addItem(qs(item));
    box->setMaxVisibleItems(20);
    return box;
}

// A caption with its box in a grid row.
void addRow(QGridLayout* grid, int row, const QString& text, QWidget* control,
            QWidget* after = nullptr) {
    // The caption is the control's buddy, so a mnemonic in it moves focus to the control. The
    // trailing stretch keeps the control at its own width.
    auto* label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(control);
    if (after) line->addWidget(after);
    line->addStretch(1);
    grid->addLayout(line, row, 1);
}

// Column 1 takes the spare width, so the captions in column 0 stay narrow.
QGridLayout* pageGrid(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    return grid;
}

// findText gives -1 for text not in the list, which leaves the box with no current item. fields()
// then reads empty text from it.
void selectText(QComboBox* box, const std::string& text) {
    box->setCurrentIndex(box->findText(qs(text)));
}

}  // namespace

TaxItemDialog::TaxItemDialog(db::Database& db, db::CounterFile& counters, std::chrono::year taxYear,
                             QWidget* parent)
    : FormDialog(parent), db_(db), counters_(counters), taxYear_(taxYear) {
    setObjectName(QStringLiteral("TAddImpozit"));
    setWindowTitle(QStringLiteral("Impozite"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // headerBand returns its title label through Titlu_, which run later sets to the caller's
    // header.
    root->addWidget(headerBand(qs(reg::kDefaultDebitHeader), this, &Titlu_));
    Titlu_->setObjectName(QStringLiteral("Titlu"));

    // The controls are made in the order Enter walks through them.
    DinData_ = new QDateEdit(this);
    DinData_->setObjectName(QStringLiteral("DinData"));
    DinData_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DinData_->setCalendarPopup(true);
    Impozit_ = listBox(reg::kDebitTaxes, "Impozit", this);
    Categoria_ = listBox(reg::kDebitCategories, "Categoria", this);
    // BDBS_ captions the number box and follows the category: it is set from reg::categoryLabel
    // whenever Categoria changes.
    BDBS_ = boldLabel(QStringLiteral("BD"), this);
    BDBS_->setObjectName(QStringLiteral("BDBS"));
    Numarul_ = new NumericEdit(10, 0, this);
    Numarul_->setObjectName(QStringLiteral("Numarul"));
    Explicatii_ = new QLineEdit(this);
    Explicatii_->setObjectName(QStringLiteral("Explicatii"));
    Explicatii_->setMaxLength(50);
    Explicatii_->setMinimumWidth(360);

    auto* top = new QGridLayout;
    top->setContentsMargins(18, 12, 18, 4);
    top->setHorizontalSpacing(12);
    top->setVerticalSpacing(8);
    addRow(top, 0, QStringLiteral("Din data de"), DinData_);
    addRow(top, 1, QStringLiteral("Denumire impozit"), Impozit_);
    addRow(top, 2, QStringLiteral("Categoria"), Categoria_);
    {
        auto* numberLabel = new QLabel(QStringLiteral("Numarul"), this);
        numberLabel->setBuddy(Numarul_);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(numberLabel);
        line->addWidget(Numarul_);
        line->addStretch(1);
        top->addWidget(BDBS_, 3, 0, Qt::AlignRight | Qt::AlignVCenter);
        top->addLayout(line, 3, 1);
    }
    addRow(top, 4, QStringLiteral("Explicatii"), Explicatii_);
    top->setColumnStretch(1, 1);
    root->addLayout(top);

    auto* details = new QGroupBox(QStringLiteral("Detalii"), this);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(6, 6, 6, 6);
    // The five detail pages are added in a fixed order. selectPage uses the reg::DebitPage value
    // directly as the stack index, so this order must match that enumeration.
    Detalii_ = new QStackedWidget(details);
    Detalii_->setObjectName(QStringLiteral("Detalii"));
    detailsLayout->addWidget(Detalii_);

    // Natural-person buildings.
    {
        auto* page = new QWidget(Detalii_);
        page->setObjectName(QStringLiteral("CladiriPF"));
        auto* grid = pageGrid(page);
        Cladiri_ = new QRadioButton(qs(reg::kBuildingChoices[0]), page);
        Cladiri_->setObjectName(QStringLiteral("Cladiri"));
        Anexe_ = new QRadioButton(qs(reg::kBuildingChoices[1]), page);
        Anexe_->setObjectName(QStringLiteral("CladiriAnexe"));
        // Each radio pair has its own button group, so the natural-person choice and the
        // legal-person choice are kept separately.
        auto* group = new QButtonGroup(page);
        group->addButton(Cladiri_);
        group->addButton(Anexe_);
        Suprafata_ = new NumericEdit(9, 4, page);
        Suprafata_->setObjectName(QStringLiteral("Suprafata"));
        Material_ = listBox(reg::kMaterials, "Material", page);
        Zona_ = listBox(reg::kZones, "Zona", page);
        Rang_ = listBox(reg::kRanks, "Rang", page);
        An_ = new NumericEdit(4, 0, page);
        An_->setObjectName(QStringLiteral("An"));
        auto* choice = new QHBoxLayout;
        choice->addWidget(Cladiri_);
        choice->addWidget(Anexe_);
        choice->addStretch(1);
        grid->addLayout(choice, 0, 1);
        addRow(grid, 1, QStringLiteral("Suprafata construita (mp)"), Suprafata_);
        addRow(grid, 2, QStringLiteral("Cod material contructie"), Material_);
        addRow(grid, 3, QStringLiteral("Zona"), Zona_);
        addRow(grid, 4, QStringLiteral("Rangul"), Rang_);
        addRow(grid, 5, QStringLiteral("Anul darii in folosinta"), An_);
        Detalii_->addWidget(page);
    }
    // Legal-person buildings.
    {
        auto* page = new QWidget(Detalii_);
        page->setObjectName(QStringLiteral("CladiriPJ"));
        auto* grid = pageGrid(page);
        CladiriPJ_ = new QRadioButton(qs(reg::kBuildingChoices[0]), page);
        CladiriPJ_->setObjectName(QStringLiteral("CladiriPJ"));
        AnexePJ_ = new QRadioButton(qs(reg::kBuildingChoices[1]), page);
        AnexePJ_->setObjectName(QStringLiteral("CladiriAnexePJ"));
        auto* group = new QButtonGroup(page);
        group->addButton(CladiriPJ_);
        group->addButton(AnexePJ_);
        Inventar_ = NumericEdit::wholeLei(8, page);
        Inventar_->setObjectName(QStringLiteral("Inventar"));
        Amortizata_ = new QCheckBox(QStringLiteral("Amortizata"), page);
        Amortizata_->setObjectName(QStringLiteral("Amortizata"));
        Neevaluata_ = new QCheckBox(QStringLiteral("Neevaluata"), page);
        Neevaluata_->setObjectName(QStringLiteral("Neevaluata"));
        auto* choice = new QHBoxLayout;
        choice->addWidget(CladiriPJ_);
        choice->addWidget(AnexePJ_);
        choice->addStretch(1);
        grid->addLayout(choice, 0, 1);
        addRow(grid, 1, QStringLiteral("Valoare inventar"), Inventar_);
        grid->addWidget(Amortizata_, 2, 1);
        grid->addWidget(Neevaluata_, 3, 1);
        grid->setRowStretch(4, 1);
        Detalii_->addWidget(page);
    }
    // Land inside the built-up area.
    {
        auto* page = new QWidget(Detalii_);
        page->setObjectName(QStringLiteral("Intravilan"));
        auto* grid = pageGrid(page);
        IntraCategoria_ = listBox(reg::intravilanCategories(), "IntraCategoria", page);
        IntraSuprafata_ = new NumericEdit(9, 4, page);
        IntraSuprafata_->setObjectName(QStringLiteral("IntraSuprafata"));
        IntraUnit_ = new QLabel(QStringLiteral("mp"), page);
        IntraUnit_->setObjectName(QStringLiteral("IntraUnit"));
        IntraZona_ = listBox(reg::kIntravilanZones, "IntraZona", page);
        addRow(grid, 0, QStringLiteral("Categoria"), IntraCategoria_);
        addRow(grid, 1, QStringLiteral("Suprafata -"), IntraSuprafata_, IntraUnit_);
        addRow(grid, 2, QStringLiteral("Zona"), IntraZona_);
        grid->setRowStretch(3, 1);
        Detalii_->addWidget(page);
        // The first intravilan category is measured in mp; all the others are in ha.
        connect(IntraCategoria_, &QComboBox::currentIndexChanged, this, [this](int i) {
            IntraUnit_->setText(i == 0 ? QStringLiteral("mp") : QStringLiteral("ha"));
        });
    }
    // Land outside it.
    {
        auto* page = new QWidget(Detalii_);
        page->setObjectName(QStringLiteral("Extravilan"));
        auto* grid = pageGrid(page);
        ExtraCategoria_ = listBox(reg::extravilanCategories(), "ExtraCategoria", page);
        ExtraSuprafata_ = new NumericEdit(9, 4, page);
        ExtraSuprafata_->setObjectName(QStringLiteral("ExtraSuprafata"));
        ExtraZona_ = listBox(reg::kZones, "ExtraZona", page);
        addRow(grid, 0, QStringLiteral("Categoria"), ExtraCategoria_);
        addRow(grid, 1, QStringLiteral("Suprafata - ha"), ExtraSuprafata_);
        addRow(grid, 2, QStringLiteral("Zona"), ExtraZona_);
        grid->setRowStretch(3, 1);
        Detalii_->addWidget(page);
    }
    // Vehicles.
    {
        auto* page = new QWidget(Detalii_);
        page->setObjectName(QStringLiteral("Auto"));
        auto* grid = pageGrid(page);
        AutoCategoria_ = new QComboBox(page);
        AutoCategoria_->setObjectName(QStringLiteral("AutoCategoria"));
        AutoCategoria_->setMaxVisibleItems(20);
        // The box is filled from reg::vehicleCategories() in order, which lets refreshVehicleBoxes
        // index that list with the box's index.
        for (const auto& c : reg::vehicleCategories())
            AutoCategoria_->addItem(qs(c.caption));
        Capacitate_ = new NumericEdit(5, 0, page);
        Capacitate_->setObjectName(QStringLiteral("Capacitate"));
        CapUnit_ = new QLabel(QStringLiteral("cmc"), page);
        CapUnit_->setObjectName(QStringLiteral("CapUnit"));
        Bucati_ = new NumericEdit(2, 0, page);
        Bucati_->setObjectName(QStringLiteral("Bucati"));
        addRow(grid, 0, QStringLiteral("Categoria"), AutoCategoria_);
        CapLabel_ = new QLabel(QStringLiteral("Capacitatea"), page);
        CapLabel_->setBuddy(Capacitate_);
        auto* capLine = new QHBoxLayout;
        capLine->addWidget(Capacitate_);
        capLine->addWidget(CapUnit_);
        capLine->addStretch(1);
        grid->addWidget(CapLabel_, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addLayout(capLine, 1, 1);
        BucLabel_ = new QLabel(QStringLiteral("Bucati"), page);
        BucLabel_->setBuddy(Bucati_);
        grid->addWidget(BucLabel_, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(Bucati_, 2, 1, Qt::AlignLeft);
        grid->setRowStretch(3, 1);
        Detalii_->addWidget(page);
        // A change of vehicle category shows or hides the capacity and count boxes.
        connect(AutoCategoria_, &QComboBox::currentIndexChanged, this,
                &TaxItemDialog::refreshVehicleBoxes);
    }
    auto* detailsHost = new QVBoxLayout;
    detailsHost->setContentsMargins(18, 4, 18, 4);
    detailsHost->addWidget(details);
    root->addLayout(detailsHost);

    Valoare_ = NumericEdit::wholeLei(5, this);
    Valoare_->setObjectName(QStringLiteral("Valoare"));
    {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(18, 6, 18, 4);
        grid->setHorizontalSpacing(12);
        addRow(grid, 0, QStringLiteral("Valoare impozit"), Valoare_,
               new QLabel(QStringLiteral("lei"), this));
        root->addLayout(grid);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 10, 18, 6);
    buttons->setSpacing(10);
    Coduri_ = formButton(QStringLiteral("Coduri clasificare"), "CoduriClasificare", this);
    Memoreaza_ = formButton(QStringLiteral("&Memoreaza"), "Memoreaza", this);
    Renunt_ = formButton(QStringLiteral("&Renunt"), "Renunt", this);
    buttons->addWidget(Coduri_);
    buttons->addStretch(1);
    buttons->addWidget(Memoreaza_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);
    auto* status = new QLabel(QStringLiteral("ESC - Iesire"), this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setContentsMargins(18, 4, 18, 6);
    status->setStyleSheet(QStringLiteral("QLabel { background: #e4e8ee; }"));
    root->addWidget(status);

    setEnterPresses(Valoare_, Memoreaza_);
    // Choosing another tax switches the detail page.
    connect(Impozit_, &QComboBox::currentIndexChanged, this, &TaxItemDialog::selectPage);
    connect(Categoria_, &QComboBox::currentIndexChanged, this,
            [this](int i) { BDBS_->setText(qs(reg::categoryLabel(i))); });
    connect(Coduri_, &QPushButton::clicked, this, [this] {
        // The codes window opens over the counter file's folder, under the dialog's guard.
        guarded(this, [this] { openClassificationCodes(db_, counters_.folder(), this); });
    });
    connect(Memoreaza_, &QPushButton::clicked, this, &TaxItemDialog::onSaveClicked);
    // Renunt rejects, so run returns false.
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

void TaxItemDialog::selectPage() {
    // debitPage maps the tax index and the person kind to a page. The vehicle boxes are refreshed
    // on entering that page, because the category signal fires only when the index changes.
    const auto page = reg::debitPage(Impozit_->currentIndex(), natural_);
    Detalii_->setCurrentIndex(static_cast<int>(page));
    if (page == reg::DebitPage::Vehicles) refreshVehicleBoxes();
}

void TaxItemDialog::refreshVehicleBoxes() {
    const int i = AutoCategoria_->currentIndex();
    // An empty category box gives -1, and nothing is changed.
    if (i < 0) return;
    const auto& c = reg::vehicleCategories()[static_cast<std::size_t>(i)];
    for (QWidget* w : {static_cast<QWidget*>(CapLabel_), static_cast<QWidget*>(Capacitate_),
                       static_cast<QWidget*>(CapUnit_)})
        w->setVisible(c.capacityShown);
    for (QWidget* w : {static_cast<QWidget*>(BucLabel_), static_cast<QWidget*>(Bucati_)})
        w->setVisible(c.countShown);
    // The unit reads "total tdw" for tonnage categories and "cmc" otherwise.
    CapUnit_->setText(c.tonnage ? QStringLiteral("total tdw") : QStringLiteral("cmc"));
}

void TaxItemDialog::setFields(const reg::DebitFields& f, bool naturalPerson) {
    // natural_ is set first because selectPage, at the end, reads it.
    natural_ = naturalPerson;
    DinData_->setDate(toQDate(f.date));
    // Setting this index can fire selectPage early through the signal, before the other fields are
    // filled. The call at the end settles the page.
    Impozit_->setCurrentIndex(f.tax);
    Categoria_->setCurrentIndex(f.category);
    // Set explicitly because currentIndexChanged does not fire when the category index is
    // unchanged.
    BDBS_->setText(qs(reg::categoryLabel(f.category)));
    Numarul_->setText(qs(f.number));
    Explicatii_->setText(qs(f.explanation));
    Valoare_->setText(qs(f.value));
    (f.annex ? Anexe_ : Cladiri_)->setChecked(true);
    Suprafata_->setText(qs(f.area));
    An_->setText(qs(f.year));
    Material_->setCurrentIndex(f.material);
    selectText(Zona_, f.zone);
    selectText(Rang_, f.rank);
    (f.legalAnnex ? AnexePJ_ : CladiriPJ_)->setChecked(true);
    Inventar_->setText(qs(f.inventory));
    Amortizata_->setChecked(f.depreciated);
    Neevaluata_->setChecked(f.unrevalued);
    IntraCategoria_->setCurrentIndex(f.intravilanCategory);
    IntraSuprafata_->setText(qs(f.intravilanArea));
    selectText(IntraZona_, f.intravilanZone);
    ExtraCategoria_->setCurrentIndex(f.extravilanCategory);
    ExtraSuprafata_->setText(qs(f.extravilanArea));
    selectText(ExtraZona_, f.extravilanZone);
    // The signal refreshes the vehicle boxes only when this index changes. The selectPage below
    // covers the case where it does not, whenever the vehicle page is shown.
    AutoCategoria_->setCurrentIndex(f.vehicleCategory);
    Capacitate_->setText(qs(f.capacity));
    Bucati_->setText(qs(f.count));
    selectPage();
}

reg::DebitFields TaxItemDialog::fields() const {
    // Reads the boxes of every detail page, not only the one shown.
    reg::DebitFields f;
    f.date = fromQDate(DinData_->date());
    f.tax = Impozit_->currentIndex();
    f.category = Categoria_->currentIndex();
    f.number = ss(Numarul_->text());
    f.explanation = ss(Explicatii_->text());
    f.value = ss(Valoare_->text());
    f.annex = Anexe_->isChecked();
    f.area = ss(Suprafata_->text());
    f.year = ss(An_->text());
    f.material = Material_->currentIndex();
    // Zones and ranks are carried as text, so a box with no current item gives an empty string.
    f.zone = ss(Zona_->currentText());
    f.rank = ss(Rang_->currentText());
    f.legalAnnex = AnexePJ_->isChecked();
    f.inventory = ss(Inventar_->text());
    f.depreciated = Amortizata_->isChecked();
    f.unrevalued = Neevaluata_->isChecked();
    f.intravilanCategory = IntraCategoria_->currentIndex();
    f.intravilanArea = ss(IntraSuprafata_->text());
    f.intravilanZone = ss(IntraZona_->currentText());
    f.extravilanCategory = ExtraCategoria_->currentIndex();
    f.extravilanArea = ss(ExtraSuprafata_->text());
    f.extravilanZone = ss(ExtraZona_->currentText());
    f.vehicleCategory = AutoCategoria_->currentIndex();
    f.capacity = ss(Capacitate_->text());
    f.count = ss(Bucati_->text());
    return f;
}

bool TaxItemDialog::run(const QString& header, bool naturalPerson) {
    Titlu_->setText(header);
    // run replaces the person kind given to setFields and selects the page again for it.
    natural_ = naturalPerson;
    selectPage();
    DinData_->setFocus(Qt::OtherFocusReason);
    // Returns true only when Memoreaza accepted the form.
    return exec() == QDialog::Accepted;
}

// Maps a control name from the core's check to the box it refers to. Unknown names give nullptr.
QWidget* TaxItemDialog::controlOf(const std::string& control) const {
    if (control == reg::kAreaControl) return Suprafata_;
    if (control == reg::kYearControl) return An_;
    if (control == reg::kInventoryControl) return Inventar_;
    if (control == reg::kIntravilanAreaControl) return IntraSuprafata_;
    if (control == reg::kExtravilanAreaControl) return ExtraSuprafata_;
    if (control == reg::kCapacityControl) return Capacitate_;
    if (control == reg::kCountControl) return Bucati_;
    if (control == reg::kNumberControl) return Numarul_;
    if (control == reg::kValueControl) return Valoare_;
    return nullptr;
}

void TaxItemDialog::onSaveClicked() {
    reg::DebitFields checked;
    // The second lambda lets guarded turn a control name from a failed check into its box.
    const bool passed = guarded(
        this, [&] { checked = reg::checkDebitFields(fields(), natural_, taxYear_); },
        [this](const std::string& control) { return controlOf(control); });
    // A failed check leaves the dialog open with the entries as typed.
    if (!passed) return;
    // The boxes show what is stored: the explanation tidied, the whole numbers, the zeroed
    // quantities of a reduction or an increase.
    setFields(checked, natural_);
    // Because setFields ran before accepting, the caller's later fields() call returns the checked
    // values.
    accept();
}

}  // namespace rarove::gui
