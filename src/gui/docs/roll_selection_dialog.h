// "Listare": the households of a register or a list of the roll. Under the caller's
// heading it asks for a village (" * toate *" first and chosen), a roll-number range ("0"
// to "0" by default, up to six digits) and, when the caller shows it, a check box whose
// caption the caller sets; "Listeaza" refuses an end below the start ("Interval incorect!"
// at the start) and accepts. Kept between runs: the fields keep the values last used.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "docs/roll_selection.h"
#include "gui/widgets/form_widgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace rarove::gui {

class RollSelectionDialog : public FormDialog {
    Q_OBJECT
public:
    explicit RollSelectionDialog(QWidget* parent = nullptr);

    // Offers " * toate *" and `villages`, shows the dialog modally under `heading`, with
    // the check box captioned `boxCaption` (hidden when empty). True only on "Listeaza":
    // selection() and boxChecked() then hold the choice.
    bool run(const QString& heading, const std::vector<std::string>& villages,
             const QString& boxCaption = {});

    // The village is empty for all villages.
    const docs::RollSelection& selection() const { return selection_; }
    bool boxChecked() const { return boxChecked_; }

    QLabel* heading() const { return Titlu_; }
    QComboBox* village() const { return Village_; }
    QLineEdit* fromRol() const { return FromRol_; }
    QLineEdit* toRol() const { return ToRol_; }
    QCheckBox* box() const { return Box_; }
    QPushButton* listButton() const { return Listeaza_; }

private:
    void onListClicked();

    docs::RollSelection selection_;
    bool boxChecked_ = false;

    QLabel* Titlu_;
    QComboBox* Village_;  // "Localitatea"
    QLineEdit* FromRol_;  // "incepand cu numarul de ROL"
    QLineEdit* ToRol_;    // "pana la numarul de ROL"
    QCheckBox* Box_;
    QPushButton* Listeaza_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
