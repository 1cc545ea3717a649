// "Adaugare gospodarie" / "Modificare gospodarie": the household dialog. It
// gathers the household's fields; the checks of "&Memoreaza" are the register's and their
// refusals are shown as balloon complaints at the offending box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/widgets/form_widgets.h"
#include "register/households.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace rarove::gui {

class HouseholdDialog : public FormDialog {
    Q_OBJECT
public:
    // The checks: returns the normalised household or throws the refusal of the first
    // failing check.
    using CheckFn = std::function<reg::Household(const reg::HouseholdInput&)>;

    explicit HouseholdDialog(QWidget* parent = nullptr);

    // Reset: the village selector from `villages` with nothing selected, the address
    // chooser from `addresses`, every other box at its reset value. The "Fara majorari"
    // box is shown when `withoutIncreases` (the setting FARAMAJORARI).
    void reset(const std::vector<std::string>& villages, const std::vector<std::string>& addresses,
               bool withoutIncreases);
    // Fills the boxes from a household's values.
    void fill(const reg::HouseholdInput& input);
    void selectVillage(const std::string& village);

    // Shows the dialog with `caption`; true only when it was closed through "&Memoreaza"
    // after `check` passed.
    bool run(const QString& caption, CheckFn check);

    // The values as typed.
    reg::HouseholdInput input() const;

    // The box of a field of Gospodar.dbf ("ROL", "CNP"), or null.
    QWidget* control(const std::string& field) const;

private:
    void onSaveClicked();

    CheckFn check_;
    QComboBox* SatCombo_;
    QLineEdit* ROL_;
    QLineEdit* NUMEP_;
    QLineEdit* CNP_;
    QComboBox* ADRESA_;
    QComboBox* TIP_;
    QLabel* NOTAXLabel_;
    QComboBox* NOTAX_;
    QPlainTextEdit* OBS_;
    QCheckBox* SCCLAD_;
    QCheckBox* SCCC_;
    QCheckBox* SCAUTO_;
    QCheckBox* SCTI_;
    NumericEdit* SCTE_;
    QPushButton* Memoreaza_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
