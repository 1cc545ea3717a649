// "Initializare An Nou": what the new year takes over from the previous one ("Alegeti datele
// de preluat din 2009"). Three boxes, all ticked at opening; the first, the register of
// households and their pages, is always taken over and cannot be unticked. Space toggles the
// box in focus, "Am ales" or Enter confirms, "Renunt" or Escape cancels.
#pragma once

#include <chrono>
#include <optional>

#include "collect/year_rollover.h"
#include "gui/widgets/form_widgets.h"

class QCheckBox;
class QPushButton;

namespace rarove::gui {

class ImportSelectionDialog : public FormDialog {
    Q_OBJECT
public:
    // `oldYear` is the year whose data are taken over.
    explicit ImportSelectionDialog(std::chrono::year oldYear, QWidget* parent = nullptr);

    // Shows the dialog modally: the boxes chosen, nothing when cancelled.
    std::optional<collect::RolloverChoice> select();
    collect::RolloverChoice choice() const;

    QCheckBox* registerBox() const { return CheckBox1_; }
    QCheckBox* arrearsBox() const { return CheckBox2_; }
    QCheckBox* feesBox() const { return CheckBox3_; }
    QPushButton* chooseButton() const { return AmAles_; }

private:
    QCheckBox* CheckBox1_;
    QCheckBox* CheckBox2_;
    QCheckBox* CheckBox3_;
    QPushButton* AmAles_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
