// "Alegeti un ROL": the household chooser, captioned by its caller ("Certificat Fiscal",
// ...). A village, then a holder of that village, listed as "<name> rol.<roll>"; "Am
// ales" checks the choice (docs/taxpayer_documents.h) and keeps the household. Below the
// fields there is room for a panel of another use of the chooser; while none is set the
// form is that much shorter.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "docs/taxpayer_documents.h"
#include "gui/widgets/form_widgets.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace rarove::gui {

class HouseholdChooserDialog : public FormDialog {
    Q_OBJECT
public:
    explicit HouseholdChooserDialog(QWidget* parent = nullptr);

    // Shows the dialog modally over the households of `chooser` (which must outlive the
    // call), captioned `caption`, the first village chosen and no holder. True only on
    // "Am ales", chosen() then holds the household; "Renunt" and Escape give false.
    bool run(const docs::HouseholdChooser& chooser, const QString& caption);

    const docs::ChooserEntry& chosen() const { return chosen_; }

    // Places `panel` between the fields and the buttons and shows it; null removes the
    // panel (the dialog does not own a removed panel any more).
    void setPanel(QWidget* panel);
    QWidget* panel() const { return panel_; }

    // Another use's "Am ales": given the village and holder texts, returns the household or
    // throws app::Refusal (a control named in it is looked up in the dialog, the panel
    // included). Empty: the chooser's own check.
    using Check =
        std::function<docs::ChooserEntry(const std::string& village, const std::string& holder)>;
    void setCheck(Check check) { check_ = std::move(check); }

    QLabel* heading() const { return Titlu_; }
    QComboBox* village() const { return Village_; }
    QComboBox* holder() const { return Holder_; }
    QPushButton* chooseButton() const { return AmAles_; }

private:
    void onVillageChanged();
    void onChooseClicked();

    const docs::HouseholdChooser* chooser_ = nullptr;
    docs::ChooserEntry chosen_;
    QWidget* panel_ = nullptr;
    Check check_;

    QLabel* Titlu_;
    QComboBox* Village_;  // "Localitatea"
    QComboBox* Holder_;   // "Titular / ROL"
    QVBoxLayout* panelHost_;
    QPushButton* AmAles_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
