// "Operare": the confirmation of a posting. Shows the grouped document
// lines with the payer's identification, lets the cashier choose the document kind where there is a
// choice, type the number where it is not automatic, fix missing classification codes, and confirm;
// "&OPEREAZA" then commits the posting (payment_commit.h).
#pragma once

#include <QAbstractTableModel>
#include <filesystem>
#include <optional>

#include "app/accounts.h"
#include "collect/payment_commit.h"
#include "gui/widgets/form_widgets.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::gui {

// The grouped lines of a posting as the confirmation grid shows them.
class PostingLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PostingLinesModel(const collect::Posting& posting, QObject* parent = nullptr);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const collect::Posting& posting_;
};

class PostingConfirmationDialog : public FormDialog {
    Q_OBJECT
public:
    // `countersFolder`: where the identifier counters of the classification codes live
    // (the data folder).
    PostingConfirmationDialog(db::Database& db, db::CounterFile& counters,
                              std::filesystem::path countersFolder,
                              const collect::HouseholdAccount& account, collect::Posting& posting,
                              const app::CurrentUser& user, QWidget* parent = nullptr);

    // The commit, once "&OPEREAZA" went through.
    const std::optional<collect::CommitResult>& committed() const { return committed_; }
    // The commit was refused because another workstation changed the household's
    // balances: the account must be recalculated.
    bool staleAccount() const { return stale_; }

    // The dialog's values as they stand.
    collect::Confirmation confirmation() const;

private:
    void onKindChanged();
    void onPostClicked();
    void onClassificationCodesClicked();
    void onDetailsClicked();
    QWidget* controlOf(const std::string& control);

    db::Database& db_;
    db::CounterFile& counters_;
    std::filesystem::path countersFolder_;
    const collect::HouseholdAccount& account_;
    collect::Posting& posting_;
    const app::CurrentUser& user_;
    collect::Confirmation opened_;
    std::optional<collect::CommitResult> committed_;
    bool stale_ = false;

    PostingLinesModel* model_;
    QTableView* Grid_;
    QComboBox* Kind_;
    QLineEdit* Seria_;
    QLineEdit* Nr_;
    QLineEdit* Platitor_;
    QDateEdit* DinData_;
    QPushButton* Opereaza_;
    QPushButton* Renunt_;
    QPushButton* Detalii_;
    QPushButton* Coduri_;
};

}  // namespace rarove::gui
