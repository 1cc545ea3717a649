// "Taxe si Impozite" ("Verificari"): the administrator's repair window over the dues
// (Datorii.dbf) and the balances (SoldCalc.dbf). The upper grid shows the chosen table's rows,
// every field, with the record number beside each row, narrowed to the ROL typed; a cell is
// corrected in place and written as soon as its editor closes, only over the values the row
// showed; Delete removes the current row at once. The lower grid lists the ROLs with an
// assessment written twice. The window lives for the run, so the last ROL typed stays.
#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "app/database_verification.h"
#include "gui/widgets/form_widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace rarove::db {
class Database;
}

namespace rarove::gui {

class VerificationRowsModel;
class VerificationCellDelegate;

class VerificationWindow : public FormDialog {
    Q_OBJECT
public:
    explicit VerificationWindow(QWidget* parent = nullptr);
    ~VerificationWindow() override;

    // Shows the window modally over `db`'s data folder; returns when it closes.
    void openOn(db::Database& db);

    // The steps of openOn() around the modal run: work on `db` with the explanation line
    // cleared and both grids empty (the ROL typed last stays), and let go of it when the
    // window closes.
    void load(db::Database& db);
    void release();

    QLineEdit* rolEdit() const { return ROL_; }
    QTableView* rowsGrid() const { return Randuri_; }
    QTableWidget* duplicatesGrid() const { return Dubluri_; }
    // The table shown in the upper grid, if any.
    std::optional<app::VerifiedTable> shownTable() const { return table_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void onDuesClicked();                // "Baza Datorii"
    void onBalancesClicked();            // "Baza Solduri"
    void onDuesDuplicatesClicked();      // "Dubluri Datorii"
    void onBalancesDuplicatesClicked();  // "Dubluri Solduri"
    void onRolChanged(const QString& text);

    void showTable(app::VerifiedTable table);
    void showDuplicates(app::VerifiedTable table);
    // Reads the rows of the table shown again (narrowed to the ROL typed) and puts the
    // cursor on the row at `row` (or the last one).
    void reload(int row);
    // Closes a cell editor still open, writing what it holds; a refusal is told.
    void finishEditing();
    void deleteCurrentRow();
    // Tells a failure with the engine's (or the refusal's) text.
    void tell(const std::exception& failure);
    // Tells the refusal of the last cell written, if it has not been told yet.
    bool tellFailure();
    static QString failureTitle(const std::exception& failure);

    struct Failure {
        QString title;
        QString text;
    };

    db::Database* db_ = nullptr;
    std::optional<app::VerifiedTable> table_;
    // A cell refused as its editor closed, told once the editor is gone.
    std::optional<Failure> failure_;
    VerificationRowsModel* model_;
    VerificationCellDelegate* delegate_;
    QLineEdit* ROL_;
    QPushButton* BazaDatorii_;
    QPushButton* BazaSolduri_;
    QPushButton* DubluriDatorii_;
    QPushButton* DubluriSolduri_;
    QPushButton* Inchide_;
    QTableView* Randuri_;
    QTableWidget* Dubluri_;
    QLabel* Explicatie_;
};

}  // namespace rarove::gui
