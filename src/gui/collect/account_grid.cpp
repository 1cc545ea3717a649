/*
 * Shows one working set of a household account (taxes, fees or debits) as a table where the
 * cashier types the paid amounts. AccountGridModel builds one list of columns per grid kind, each
 * column a heading, a value closure and a money flag, with "ACHITA" last and the only editable
 * column. Typed amounts go to account_->enter and double-clicks to toggleFullAmount, and both emit
 * dataChanged and enteredChanged. AccountGridView keeps the cursor in "ACHITA" and moves down on
 * Enter, and BandHeader draws a two-tier heading from the model's Qt::UserRole header texts.
 */
#include "gui/collect/account_grid.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionHeader>

#include "gui/widgets/form_widgets.h"

namespace rarove::gui {

using collect::Grid;

namespace {

// Amounts travel as qlonglong, so data() can turn them back into whole lei with toLongLong.
QVariant lei(std::int64_t v) {
    return QVariant::fromValue<qlonglong>(v);
}
QVariant text(const std::string& s) {
    return qs(s);
}
QVariant date(const std::optional<collect::Date>& d) {
    return d ? qs(collect::displayDate(*d)) : QString();
}

}  // namespace

AccountGridModel::AccountGridModel(Grid grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    buildColumns();
}

void AccountGridModel::buildColumns() {
    // The row accessors read account_ when called, not when built, so the columns made once in the
    // constructor follow every setAccount; they index without a check, so callers keep r below
    // rows().
    auto tax = [this](int r) -> const collect::TaxRow& {
        return account_->taxes[static_cast<std::size_t>(r)];
    };
    auto fee = [this](int r) -> const collect::FeeRow& {
        return account_->fees[static_cast<std::size_t>(r)];
    };
    auto debit = [this](int r) -> const collect::DebitRow& {
        return account_->debits[static_cast<std::size_t>(r)];
    };
    switch (grid_) {
        case Grid::Taxes:
            // In every list "ACHITA" is last, which enteredColumn() relies on; columns left at the
            // default money flag are right-aligned numbers, "Nr." included. Taxes have 8 columns,
            // fees 9 and debits 10.
            columns_ = {
                {QStringLiteral("Denumire impozit"), [=](int r) { return text(tax(r).GRUPA); },
                 false},
                {QStringLiteral("Ramasite"), [=](int r) { return lei(tax(r).RAM1); }},
                {QStringLiteral("Valoare initiala"), [=](int r) { return lei(tax(r).SUMA); }},
                {QStringLiteral("Reducere"), [=](int r) { return lei(tax(r).RED1); }},
                {QStringLiteral("Rest de plata"), [=](int r) { return lei(tax(r).CUR1); }},
                {QStringLiteral("Majorari"), [=](int r) { return lei(tax(r).MAJOR1); }},
                {QStringLiteral("Total de plata"), [=](int r) { return lei(tax(r).DEPLATA); }},
                {QStringLiteral("ACHITA"), [=](int r) { return lei(tax(r).ACHITAT); }},
            };
            break;
        case Grid::Fees:
            columns_ = {
                {QStringLiteral("Din data"), [=](int r) { return date(fee(r).DINDATA); }, false},
                {QStringLiteral("Denumire creanta"), [=](int r) { return text(fee(r).GRUPA); },
                 false},
                {QStringLiteral("Nr."), [=](int r) { return lei(fee(r).NR); }},
                {QStringLiteral("Explicatii"), [=](int r) { return text(fee(r).DOCJUS); }, false},
                {QStringLiteral("Curent"), [=](int r) { return lei(fee(r).CUR1); }},
                {QStringLiteral("Restanta"), [=](int r) { return lei(fee(r).REST1); }},
                {QStringLiteral("Reducere"), [=](int r) { return lei(fee(r).REDUC); }},
                {QStringLiteral("Total de plata"), [=](int r) { return lei(fee(r).DEPLATA); }},
                {QStringLiteral("ACHITA"), [=](int r) { return lei(fee(r).ACHITAT); }},
            };
            break;
        case Grid::Debits:
            columns_ = {
                {QStringLiteral("Din data"), [=](int r) { return date(debit(r).DINDATA); }, false},
                {QStringLiteral("Denumire impozit"), [=](int r) { return text(debit(r).GRUPA); },
                 false},
                {QStringLiteral("Nr."), [=](int r) { return lei(debit(r).NR); }},
                {QStringLiteral("Explicatii"), [=](int r) { return text(debit(r).DOCJUS); }, false},
                {QStringLiteral("Categoria"), [=](int r) { return text(debit(r).CATEG); }, false},
                {QStringLiteral("Valoare"), [=](int r) { return lei(debit(r).SUMAINI); }},
                {QStringLiteral("Rest de plata"), [=](int r) { return lei(debit(r).SUMAC); }},
                {QStringLiteral("Majorari"), [=](int r) { return lei(debit(r).MAJOR); }},
                {QStringLiteral("Total de plata"), [=](int r) { return lei(debit(r).DEPLATA); }},
                {QStringLiteral("ACHITA"), [=](int r) { return lei(debit(r).ACHITAT); }},
            };
            break;
    }
}

void AccountGridModel::setAccount(collect::HouseholdAccount* account) {
    // The reset makes views drop their rows; the view answers it by putting the cursor on the
    // first row's "ACHITA" when there are rows.
    beginResetModel();
    account_ = account;
    endResetModel();
}

int AccountGridModel::enteredColumn() const {
    // Example: the tax grid has 8 columns, so "ACHITA" is column 7; it is 8 for fees and 9 for
    // debits.
    return static_cast<int>(columns_.size()) - 1;
}

bool AccountGridModel::moneyColumn(int column) const {
    return column >= 0 && column < static_cast<int>(columns_.size()) &&
           columns_[static_cast<std::size_t>(column)].money;
}

int AccountGridModel::rows() const {
    if (!account_) return 0;
    switch (grid_) {
        case Grid::Taxes:
            return static_cast<int>(account_->taxes.size());
        case Grid::Fees:
            return static_cast<int>(account_->fees.size());
        case Grid::Debits:
            return static_cast<int>(account_->debits.size());
    }
    return 0;
}

int AccountGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

int AccountGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant AccountGridModel::data(const QModelIndex& index, int role) const {
    // The row check keeps the column closures, which index the vectors unchecked, inside the
    // working set.
    if (!index.isValid() || index.row() >= rows()) return {};
    const auto& column = columns_[static_cast<std::size_t>(index.column())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant v = column.value(index.row());
        // The edit role hands the editor the raw number; displayed money is plain digits, for
        // example 1500 shows as "1500" with no separators.
        if (role == Qt::EditRole || !column.money) return v;
        return QString::number(v.toLongLong());
    }
    if (role == Qt::TextAlignmentRole)
        return column.money ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant AccountGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    // The heading is the display text; other roles fall through to the band check below, which
    // BandHeader reads through Qt::UserRole.
    if (role == Qt::DisplayRole) return columns_[static_cast<std::size_t>(section)].heading;
    // The band over the current part of the main taxes.
    if (role == Qt::UserRole && grid_ == Grid::Taxes && section >= 2 && section <= 4)
        return QStringLiteral("Curent");
    return {};
}

Qt::ItemFlags AccountGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == enteredColumn()) f |= Qt::ItemIsEditable;
    return f;
}

bool AccountGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!account_ || role != Qt::EditRole || index.column() != enteredColumn() ||
        index.row() >= rows())
        return false;
    bool ok = false;
    // Surrounding spaces are trimmed; an empty text or a lone minus means 0; otherwise the text
    // must parse as a whole number, for example " 250 " stores 250 and "12a" is refused with the
    // cell unchanged.
    const QString typed = value.toString().trimmed();
    const qlonglong amount =
        typed.isEmpty() || typed == QLatin1String("-") ? 0 : typed.toLongLong(&ok);
    if (!ok && !typed.isEmpty() && typed != QLatin1String("-")) return false;
    // The cell then shows what the account kept, read back through the column closure; only this
    // one cell is signalled as changed.
    account_->enter(grid_, static_cast<std::size_t>(index.row()), amount);
    emit dataChanged(index, index);
    emit enteredChanged();
    return true;
}

void AccountGridModel::toggleFullAmount(int row) {
    // A row outside the working set, such as -1 from an invalid index, is ignored.
    if (!account_ || row < 0 || row >= rows()) return;
    account_->toggleFullAmount(grid_, static_cast<std::size_t>(row));
    const QModelIndex i = index(row, enteredColumn());
    emit dataChanged(i, i);
    emit enteredChanged();
}

QWidget* EnteredAmountDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("ACHITA"));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // At most six digits with an optional leading minus, so an entry stays within -999999 to
    // 999999; an empty text is allowed while typing.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,6}")), edit));
    // A separator drops the entry: the cell keeps the amount it had.
    auto* self = const_cast<EnteredAmountDelegate*>(this);
    takeWholeLeiOnly(edit, [self, edit] {
        // self is the delegate with const cast away, since the signal cannot be emitted from the
        // const createEditor; RevertModelCache leaves the model untouched and, unlike a submit,
        // does not move the view on.
        emit self->closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
    });
    return edit;
}

AccountGridView::AccountGridView(AccountGridModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setHorizontalHeader(new BandHeader(this));
    setModel(model);
    for (int c = 0; c < model->columnCount(); ++c)
        setColumnWidth(c, model->moneyColumn(c) ? 92 : 96);
    setItemDelegateForColumn(model->enteredColumn(), new EnteredAmountDelegate(this));
    // A key press starts an entry; double-click is not an edit trigger, so it reaches
    // toggleFullAmount instead of opening an editor.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Without tab navigation, Tab leaves the grid for the next control instead of walking its
    // cells.
    setTabKeyNavigation(false);
    takeWholeLeiOnly(this);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { model_->toggleFullAmount(i.row()); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (model_->rows() > 0) setCurrentIndex(model_->index(0, model_->enteredColumn()));
    });
}

void AccountGridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    const QModelIndex c = currentIndex();
    // Focus arriving by any route puts the cursor back in "ACHITA", keeping its row, or on row 0
    // when there was none.
    if (model_->rows() > 0 && (!c.isValid() || c.column() != model_->enteredColumn()))
        setCurrentIndex(model_->index(c.isValid() ? c.row() : 0, model_->enteredColumn()));
}

void AccountGridView::keyPressEvent(QKeyEvent* event) {
    // Outside an entry Enter moves down; an entry that Enter ends moves on through closeEditor's
    // submit hint instead.
    if (state() != QAbstractItemView::EditingState &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        moveToNextRow();
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) return;  // stays in "ACHITA"
    QTableView::keyPressEvent(event);
}

void AccountGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Qt's delegate closes an editor with SubmitModelCache on Enter; Escape and a separator give
    // RevertModelCache and leave the cursor where it is.
    if (hint == QAbstractItemDelegate::SubmitModelCache) moveToNextRow();
}

void AccountGridView::finishEntry() {
    if (state() != QAbstractItemView::EditingState) return;
    if (auto* editor = indexWidget(currentIndex())) {
        // Commits first, then calls the base closeEditor with NoHint, bypassing the override so
        // the cursor does not move on.
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void AccountGridView::cancelEntry() {
    if (state() != QAbstractItemView::EditingState) return;
    if (auto* editor = indexWidget(currentIndex()))
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void AccountGridView::moveToNextRow() {
    // No current cell counts as row -1, so the move goes to row 0; after the last row the focus
    // passes to the next control.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row + 1 < model_->rows()) {
        setCurrentIndex(model_->index(row + 1, model_->enteredColumn()));
    } else {
        focusNextChild();
    }
}

}  // namespace rarove::gui

namespace rarove::gui {

BandHeader::BandHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize BandHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    // Every section is twice as tall, band or not: the upper half is for a band, the lower one for
    // the heading.
    s.setHeight(s.height() * 2);
    return s;
}

QString BandHeader::bandOf(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::UserRole).toString()
                   : QString();
}

void BandHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    const QString band = bandOf(section);
    if (band.isEmpty()) {
        QHeaderView::paintSection(painter, rect, section);
        return;
    }
    const int half = rect.height() / 2;
    // The band spans the visual neighbours that carry the same band.
    int first = visualIndex(section), last = first;
    // Example: painting tax column 3 walks left to column 2 and right to column 4, so the band's
    // rectangle runs from column 2's left edge to column 4's right edge.
    while (first > 0 && bandOf(logicalIndex(first - 1)) == band)
        --first;
    while (last + 1 < count() && bandOf(logicalIndex(last + 1)) == band)
        ++last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = QRect(left, rect.top(), right - left, half);
    opt.text = band;
    opt.textAlignment = Qt::AlignCenter;
    opt.section = section;
    painter->save();
    // Each section paints only its slice of the wide band, clipped to its own top half, so the
    // neighbours together draw one continuous cell.
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    painter->save();
    painter->setClipRect(rect.adjusted(0, half, 0, 0));
    QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), section);
    painter->restore();
}

}  // namespace rarove::gui
