// "Borderouri": the bordereaux recorded, one line per kind, number and date with its value
// ("Alegeti Borderoul dorit"), to choose the one whose detailed sheet is wanted. The last
// line is selected; a click on a column title orders the list by that column (a list of
// one line stays as it is); "Am ales", a double click or Enter in the grid chooses the
// line ("Nu aveti ce alege!" on an empty list); Escape or "Renunt" closes without a choice.
#pragma once

#include <vector>

#include "cash/bordereaux.h"
#include "gui/widgets/form_widgets.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

class BordereauSelectDialog : public FormDialog {
    Q_OBJECT
public:
    explicit BordereauSelectDialog(db::Database& db, QWidget* parent = nullptr);

    // Reads the list and shows the dialog modally. A list of a single bordereau without a
    // real number (0 or none) is told with "Nu aveti nici un Borderou introdus!" and the
    // dialog does not open. Returns true when a bordereau was chosen (choice()).
    bool select();
    // The same without waiting (tests, screenshots); false when the list was refused.
    bool openModeless();

    bool chosen() const { return chosen_; }
    const cash::BordereauKey& choice() const { return choice_; }
    const std::vector<cash::BordereauLine>& lines() const { return lines_; }

    QTableView* grid() const { return Grid_; }
    QPushButton* chooseButton() const { return AmAles_; }
    QLabel* statusLabel() const { return Status_; }

private:
    bool load();
    void fill();
    void onHeaderClicked(int section);
    void onChooseClicked();

    db::Database& db_;
    std::vector<cash::BordereauLine> lines_;
    bool chosen_ = false;
    cash::BordereauKey choice_;

    QTableView* Grid_;
    QStandardItemModel* model_;
    QLabel* Status_;
    QPushButton* AmAles_;
    QPushButton* Renunt_;
};

}  // namespace rarove::gui
