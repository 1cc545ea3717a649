/*
 * Builds the household form once and reuses it: reset empties it and loads the village and address
 * choices, fill loads an existing household, run shows it modally with a check, and input reads
 * the boxes back. On "&Memoreaza", onSaveClicked passes input through the check via guarded, which
 * uses control to find the box a refusal names. A passing check writes the normalised values back
 * into the boxes before the dialog accepts. check_ is held only while run is executing.
 */
#include "gui/register/household_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app/form_keys.h"
#include "gui/app/look.h"

namespace rarove::gui {

namespace {

constexpr int kRemarksChars = 100;

// Typed text is never added to the list (NoInsert), so the choices stay those loaded by reset;
// only the edit's length is limited here.
QComboBox* upperCombo(QWidget* parent, const char* name, int maxLength) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(maxLength);
    return combo;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength, bool upper) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (upper)
        setupUpperCaseEdit(edit, maxLength);
    else
        edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

HouseholdDialog::HouseholdDialog(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TAddGosF"));
    setWindowTitle(qs(reg::kAddCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    QLabel* title = nullptr;
    root->addWidget(headerBand(qs(reg::kAddCaption), this, &title));
    title->setObjectName(QStringLiteral("Titlu"));
    // The header band follows the window title, so the caption given to run also shows as the
    // band's title.
    connect(this, &QWidget::windowTitleChanged, title, &QLabel::setText);

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(18, 14, 18, 8);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Of the editable combos, only the village one gets the upper-case validator.
    SatCombo_ = upperCombo(body, "SATUL", 32);
    SatCombo_->lineEdit()->setValidator(new UpperCaseValidator(SatCombo_));
    ROL_ = lineEdit(body, "ROL", 9, true);
    ROL_->setMaximumWidth(140);
    NUMEP_ = lineEdit(body, "NUMEP", 40, true);
    CNP_ = lineEdit(body, "CNP", 13, false);
    CNP_->setMaximumWidth(180);
    ADRESA_ = upperCombo(body, "ADRESA", 40);
    TIP_ = new QComboBox(body);
    TIP_->setObjectName(QStringLiteral("TIP"));
    TIP_->addItems({qs(reg::kPersonNatural), qs(reg::kPersonLegal)});
    NOTAX_ = new QComboBox(body);
    NOTAX_->setObjectName(QStringLiteral("NOTAX"));
    NOTAX_->addItems({QStringLiteral("NU"), QStringLiteral("DA")});
    OBS_ = new QPlainTextEdit(body);
    OBS_->setObjectName(QStringLiteral("OBS"));
    OBS_->setTabChangesFocus(true);
    // Room for three text lines plus 14 pixels for the frame and margins.
    OBS_->setFixedHeight(OBS_->fontMetrics().lineSpacing() * 3 + 14);
    // The casts give the initializer list one element type; the four pointers have different
    // widget types.
    for (QWidget* w : {static_cast<QWidget*>(SatCombo_), static_cast<QWidget*>(NUMEP_),
                       static_cast<QWidget*>(ADRESA_), static_cast<QWidget*>(OBS_)})
        w->setMinimumWidth(340);

    form->addRow(QStringLiteral("Localitatea"), SatCombo_);
    form->addRow(QStringLiteral("Nr.ROL unic"), ROL_);
    form->addRow(QStringLiteral("Cap de gospodarie"), NUMEP_);
    form->addRow(QStringLiteral("CNP / CUI"), CNP_);
    form->addRow(QStringLiteral("Adresa"), ADRESA_);
    form->addRow(QStringLiteral("Tip"), TIP_);
    NOTAXLabel_ = new QLabel(QStringLiteral("Fara majorari"), body);
    form->addRow(NOTAXLabel_, NOTAX_);
    form->addRow(QStringLiteral("Observatii"), OBS_);
    root->addWidget(body);

    auto* exemptions = new QGroupBox(QStringLiteral("Scutiri"), this);
    auto* ex = new QGridLayout(exemptions);
    ex->setContentsMargins(14, 10, 14, 10);
    ex->setHorizontalSpacing(18);
    ex->setVerticalSpacing(6);
    SCCLAD_ = new QCheckBox(QStringLiteral("Cladiri, cladiri anexe"), exemptions);
    SCCLAD_->setObjectName(QStringLiteral("SCCLAD"));
    SCCC_ = new QCheckBox(QStringLiteral("Teren curti-constructii"), exemptions);
    SCCC_->setObjectName(QStringLiteral("SCCC"));
    SCAUTO_ = new QCheckBox(QStringLiteral("Mijloace de transport"), exemptions);
    SCAUTO_->setObjectName(QStringLiteral("SCAUTO"));
    SCTI_ = new QCheckBox(QStringLiteral("Teren intravilan"), exemptions);
    SCTI_->setObjectName(QStringLiteral("SCTI"));
    SCTE_ = NumericEdit::wholeLei(6, exemptions);
    SCTE_->setObjectName(QStringLiteral("SCTE"));
    ex->addWidget(SCCLAD_, 0, 0);
    ex->addWidget(SCCC_, 0, 1);
    ex->addWidget(SCAUTO_, 1, 0);
    ex->addWidget(SCTI_, 1, 1);
    auto* extravilan = new QHBoxLayout;
    extravilan->setSpacing(8);
    extravilan->addWidget(new QLabel(QStringLiteral("Teren extravilan"), exemptions));
    extravilan->addWidget(SCTE_);
    extravilan->addWidget(new QLabel(QStringLiteral("lei."), exemptions));
    extravilan->addStretch(1);
    ex->addLayout(extravilan, 2, 0, 1, 2);
    auto* exHost = new QVBoxLayout;
    exHost->setContentsMargins(18, 0, 18, 0);
    exHost->addWidget(exemptions);
    root->addLayout(exHost);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 12, 18, 16);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Memoreaza_ = new QPushButton(QStringLiteral("&Memoreaza"), this);
    Memoreaza_->setObjectName(QStringLiteral("Memoreaza"));
    Renunt_ = new QPushButton(QStringLiteral("&Renunt"), this);
    Renunt_->setObjectName(QStringLiteral("Renunt"));
    for (QPushButton* b : {Memoreaza_, Renunt_}) {
        b->setMinimumSize(110, 30);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    setEnterMoves(OBS_);
    setEnterPresses(SCTE_, Memoreaza_);
    // QPlainTextEdit has no length limit, so over kRemarksChars the text is cut to its first 100
    // characters and the cursor moved to the end; pasting 120 characters keeps 100. The
    // setPlainText call raises textChanged again, but the text then fits and the handler returns.
    // Line breaks count towards the 100 here, although input removes them.
    connect(OBS_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = OBS_->toPlainText();
        if (text.size() <= kRemarksChars) return;
        OBS_->setPlainText(text.left(kRemarksChars));
        OBS_->moveCursor(QTextCursor::End);
    });
    connect(Memoreaza_, &QPushButton::clicked, this, &HouseholdDialog::onSaveClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

void HouseholdDialog::reset(const std::vector<std::string>& villages,
                            const std::vector<std::string>& addresses, bool withoutIncreases) {
    SatCombo_->clear();
    for (const auto& v : villages)
        SatCombo_->addItem(qs(v));
    // Sorting after loading keeps the villages alphabetical whatever order the caller gives.
    SatCombo_->model()->sort(0);
    SatCombo_->setCurrentIndex(-1);
    // The edit text is cleared as well, since an editable combo can still show typed text with no
    // item selected.
    SatCombo_->setEditText(QString());
    ROL_->clear();
    NUMEP_->clear();
    CNP_->clear();
    ADRESA_->clear();
    for (const auto& a : addresses)
        ADRESA_->addItem(qs(a));
    ADRESA_->setCurrentIndex(-1);
    ADRESA_->setEditText(QString());
    TIP_->setCurrentIndex(0);
    NOTAX_->setCurrentIndex(0);
    // The "Fara majorari" label and its box are shown or hidden together.
    NOTAXLabel_->setVisible(withoutIncreases);
    NOTAX_->setVisible(withoutIncreases);
    OBS_->clear();
    for (QCheckBox* c : {SCCLAD_, SCCC_, SCAUTO_, SCTI_})
        c->setChecked(false);
    SCTE_->setText(QStringLiteral("0"));
    adjustSize();
}

void HouseholdDialog::selectVillage(const std::string& village) {
    // A village missing from the list gives index -1; setting the edit text after the index keeps
    // its name shown anyway, because setting index -1 clears the edit.
    const int i = SatCombo_->findText(qs(village));
    SatCombo_->setCurrentIndex(i);
    SatCombo_->setEditText(qs(village));
}

void HouseholdDialog::fill(const reg::HouseholdInput& in) {
    selectVillage(in.village);
    ROL_->setText(qs(in.rol));
    NUMEP_->setText(qs(in.name));
    CNP_->setText(qs(in.cnp));
    ADRESA_->setEditText(qs(in.address));
    // A type not in the list falls back to index 0, the first entry, the natural person.
    TIP_->setCurrentIndex(std::max(TIP_->findText(qs(in.type)), 0));
    NOTAX_->setCurrentIndex(in.noIncreases ? 1 : 0);
    OBS_->setPlainText(qs(in.remarks));
    SCCLAD_->setChecked(in.exemptBuildings);
    SCCC_->setChecked(in.exemptYard);
    SCAUTO_->setChecked(in.exemptVehicles);
    SCTI_->setChecked(in.exemptIntravilan);
    SCTE_->setText(qs(in.exemptExtravilan));
}

reg::HouseholdInput HouseholdDialog::input() const {
    reg::HouseholdInput in;
    in.village = ss(SatCombo_->currentText());
    in.rol = ss(ROL_->text());
    in.name = ss(NUMEP_->text());
    in.cnp = ss(CNP_->text());
    in.address = ss(ADRESA_->currentText());
    in.type = ss(TIP_->currentText());
    // Index 1 is "DA", so anything else reads as false.
    in.noIncreases = NOTAX_->currentIndex() == 1;
    // The lines of the remarks box, joined without separator.
    in.remarks = ss(OBS_->toPlainText().remove(QLatin1Char('\n')));
    in.exemptBuildings = SCCLAD_->isChecked();
    in.exemptYard = SCCC_->isChecked();
    in.exemptVehicles = SCAUTO_->isChecked();
    in.exemptIntravilan = SCTI_->isChecked();
    in.exemptExtravilan = ss(SCTE_->text());
    return in;
}

QWidget* HouseholdDialog::control(const std::string& field) const {
    // Maps each exact upper-case field name to its position in the array below; the two lists must
    // keep the same order. Any other name, including a lower-case one, gives null.
    static const std::map<std::string, int> order = {
        {"SATUL", 0},   {"ROL", 1},   {"NUMEP", 2}, {"CNP", 3},    {"ADRESA", 4},
        {"TIP", 5},     {"OBS", 6},   {"NOTAX", 7}, {"SCCLAD", 8}, {"SCCC", 9},
        {"SCAUTO", 10}, {"SCTI", 11}, {"SCTE", 12}};
    const QWidget* all[] = {SatCombo_, ROL_,    NUMEP_, CNP_,    ADRESA_, TIP_, OBS_,
                            NOTAX_,    SCCLAD_, SCCC_,  SCAUTO_, SCTI_,   SCTE_};
    const auto it = order.find(field);
    return it == order.end() ? nullptr : const_cast<QWidget*>(all[it->second]);
}

bool HouseholdDialog::run(const QString& caption, CheckFn check) {
    // The check is kept only for this exec and dropped afterwards, so a later dialog never reuses
    // an old check.
    check_ = std::move(check);
    setWindowTitle(caption);
    SatCombo_->setFocus(Qt::OtherFocusReason);
    const bool ok = exec() == QDialog::Accepted;
    check_ = nullptr;
    return ok;
}

void HouseholdDialog::onSaveClicked() {
    // Without a check the dialog simply accepts.
    if (!check_) {
        accept();
        return;
    }
    const reg::HouseholdInput in = input();
    reg::Household h;
    // guarded runs the check; when it refuses, the box named by the refusal comes from control and
    // passed is false, so the dialog stays open for correction.
    const bool passed = guarded(
        this, [&] { h = check_(in); }, [this](const std::string& c) { return control(c); });
    if (!passed) return;
    // Show what will be stored: trimmed texts and the whole-number exemption.
    SatCombo_->setEditText(qs(h.village));
    ROL_->setText(qs(h.rol));
    NUMEP_->setText(qs(h.name));
    ADRESA_->setEditText(qs(h.address));
    // CNP, type and remarks keep what was typed; only these boxes and the exemption number are
    // replaced by the stored form.
    SCTE_->setText(QString::number(h.exemptExtravilan));
    accept();
}

}  // namespace rarove::gui
