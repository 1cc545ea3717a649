// The grids of the cashier's screen: a small table model over one of the account's three
// working sets, and the view in which the cashier types the amounts paid ("ACHITA") from
// the keyboard. Every amount goes through the account, which applies the grid's caps.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

#include "collect/household_account.h"

namespace rarove::gui {

class AccountGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    AccountGridModel(collect::Grid grid, QObject* parent = nullptr);

    // The account shown (null: no rows). Resets the model.
    void setAccount(collect::HouseholdAccount* account);
    collect::Grid grid() const { return grid_; }
    // The column of "ACHITA".
    int enteredColumn() const;
    // A column of whole lei (right-aligned).
    bool moneyColumn(int column) const;
    // Rows of the working set.
    int rows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // A double-click on a row: the full amount, or back to 0.
    void toggleFullAmount(int row);

signals:
    // An amount was stored ("Valoarea incasata" changes).
    void enteredChanged();

private:
    struct Column {
        QString heading;
        std::function<QVariant(int row)> value;
        bool money = true;
    };
    void buildColumns();

    collect::Grid grid_;
    collect::HouseholdAccount* account_ = nullptr;
    std::vector<Column> columns_;
};

// The editor of "ACHITA": whole lei, a leading minus allowed.
class EnteredAmountDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

// The grid view: the cursor stays in "ACHITA"; typing a digit or a minus starts an entry,
// Enter stores it and moves on to the next row (to the next control after the last row);
// a double-click sets the full amount.
class AccountGridView : public QTableView {
    Q_OBJECT
public:
    explicit AccountGridView(AccountGridModel* model, QWidget* parent = nullptr);
    AccountGridModel* accountModel() const { return model_; }
    // Stores the amount in an open editor, or drops it.
    void finishEntry();
    void cancelEntry();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void moveToNextRow();
    AccountGridModel* model_;
};

}  // namespace rarove::gui

namespace rarove::gui {

// A grid heading with bands: a column whose model gives a band text (Qt::UserRole of the
// horizontal header) shows it above its own heading, spread over the neighbouring columns
// of the same band.
class BandHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString bandOf(int logicalIndex) const;
};

}  // namespace rarove::gui
