/*
 * A modal window for checking the dues and balances tables. The administrator types a ROL and
 * picks a table with a button. The upper grid then lists the matching rows, each headed by its
 * record number, and the lower list shows the ROLs that occur more than once with their counts.
 * VerificationRowsModel holds the rows from app::readVerificationRows and sends each changed cell
 * through its Writer. The window's Writer changes the record and reads it back, and
 * VerificationCellDelegate limits what each cell editor accepts. load() sets db_ and showTable()
 * sets table_; done() closes any open editor before both are cleared. Write failures are kept in
 * failure_ and shown only after the model's setData call has returned.
 */
#include "gui/app/verification_window.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "app/refusal.h"
#include "db/database.h"
#include "gui/app/form_keys.h"
#include "gui/app/message_dialog.h"

namespace rarove::gui {

namespace {

const QString kCaption = QStringLiteral("Taxe si Impozite");
const QString kStatusText = QStringLiteral("ESC - Iesire; Delete - stergere");

// Numeric and Float are treated alike for formatting, alignment, the editor pattern and column
// width.
bool isNumeric(const db::FieldDef& f) {
    return f.type == db::FieldType::Numeric || f.type == db::FieldType::Float;
}

// The fields the grid lets the administrator type into: those of the types the engine writes.
bool isEditable(const db::FieldDef& f) {
    // An unreadable field is never editable. Any type not listed below is shown but cannot be
    // typed into.
    if (!f.readable) return false;
    switch (f.type) {
        case db::FieldType::Char:
        case db::FieldType::Numeric:
        case db::FieldType::Float:
        case db::FieldType::Date:
        case db::FieldType::Logical:
            return true;
        default:
            return false;
    }
}

// A value as the grid shows it: numbers with the field's decimals, dates as dd.MM.yyyy.
QString cellText(const db::FieldDef& f, const db::Value& v) {
    // A null value shows as an empty cell, whatever the field's type.
    if (db::isNull(v)) return {};
    if (isNumeric(f)) {
        // An integer in a field with decimals is padded to them: 12 in a field with 2 decimals
        // shows as "12.00".
        if (const auto* i = std::get_if<std::int64_t>(&v))
            return f.decimals > 0 ? QString::number(static_cast<double>(*i), 'f', f.decimals)
                                  : QString::number(*i);
        if (const auto* d = std::get_if<double>(&v)) return QString::number(*d, 'f', f.decimals);
    }
    // Only a date held as text goes through the ISO-to-display conversion; any other value falls
    // through to db::toText.
    if (f.type == db::FieldType::Date)
        if (const auto* s = std::get_if<std::string>(&v)) return qs(db::displayFromIsoDate(*s));
    return qs(db::toText(v));
}

// Only the two numeric alternatives yield a number. Anything else gives nullopt, which makes
// sameValue compare the values as text.
std::optional<double> numberOf(const db::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

std::string textOf(const db::Value& v) {
    std::string s = db::isNull(v) ? std::string() : db::toText(v);
    // Trailing blanks are dropped, so "ABC   " and "ABC" compare equal.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// A value typed that the field already holds: nothing to write. Texts are compared as the
// table keeps them (padded with blanks), a blank field equals an empty text.
bool sameValue(const db::Value& shown, const db::Value& typed) {
    const auto a = numberOf(shown);
    const auto b = numberOf(typed);
    // Both sides are numbers and are compared as doubles, so 5 and 5.0 count as the same value.
    if (a && b) return *a == *b;
    // When only one side is a number, the two count as equal only if db::isNull holds for both.
    if (a || b) return db::isNull(shown) && db::isNull(typed);
    // Neither side is a number, so the texts are compared after trimming; a null value counts as
    // empty text.
    return textOf(shown) == textOf(typed);
}

}  // namespace

// The rows of the table shown, one column per field, the record number in the row heading.
class VerificationRowsModel : public QAbstractTableModel {
public:
    // Writes one typed value over the row shown; false when it was refused (the window
    // tells it).
    using Writer =
        std::function<bool(std::int64_t recordNumber, const std::vector<db::Value>& shown,
                           const db::FieldDef& field, const db::Value& value)>;

    VerificationRowsModel(Writer writer, QObject* parent)
        : QAbstractTableModel(parent), writer_(std::move(writer)) {}

    // A full reset, because a new table brings a different field list and so a different column
    // count; the views drop their old indexes.
    void setRows(app::VerificationRows rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    // Empty rows and fields give zero rows and zero columns.
    void clear() { setRows({}); }

    const app::VerificationRows& rows() const { return rows_; }
    // at() throws for a column outside the field list rather than reading past it.
    const db::FieldDef& field(int column) const {
        return rows_.fields.at(static_cast<std::size_t>(column));
    }

    // The row of a record read again after a change.
    void replaceRow(std::int64_t recordNumber, std::vector<db::Value> values) {
        const auto& numbers = rows_.recordNumbers;
        const auto it = std::find(numbers.begin(), numbers.end(), recordNumber);
        // A record no longer among the rows shown (for example after the ROL filter changed) is
        // left alone.
        if (it == numbers.end()) return;
        const int row = static_cast<int>(it - numbers.begin());
        rows_.rows[static_cast<std::size_t>(row)] = std::move(values);
        // One dataChanged covers the whole row, since reading the record again may change more
        // than the edited cell.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.fields.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const db::FieldDef& f = field(index.column());
        // Display and Edit return the same formatted text, so an editor opens holding, for
        // example, "12.00" or a dd.MM.yyyy date.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const auto& row = rows_.rows[static_cast<std::size_t>(index.row())];
            return cellText(f, row.at(static_cast<std::size_t>(index.column())));
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                Qt::Alignment((isNumeric(f) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::DisplayRole) {
            if (orientation == Qt::Horizontal) return qs(field(section).name);
            // The vertical heading shows the record number from the table, not the row's position
            // in the grid.
            return QString::number(rows_.recordNumbers.at(static_cast<std::size_t>(section)));
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                Qt::Alignment((orientation == Qt::Horizontal ? Qt::AlignLeft : Qt::AlignRight) |
                              Qt::AlignVCenter));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (isEditable(field(index.column()))) f |= Qt::ItemIsEditable;
        return f;
    }

    // A cell's editor closed with a text: written at once when it changes the value shown.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid()) return false;
        const db::FieldDef& f = field(index.column());
        const std::size_t row = static_cast<std::size_t>(index.row());
        // app::typedValue turns the edited text into a value for this field's type before the
        // comparison.
        const db::Value typed = app::typedValue(f, ss(value.toString()));
        // A copy: a successful write replaces the row.
        const std::vector<db::Value> shown = rows_.rows[row];
        // An unchanged value writes nothing: typing "12" over a shown "12.00" compares as 12 == 12
        // and returns false.
        if (sameValue(shown.at(static_cast<std::size_t>(index.column())), typed)) return false;
        // The Writer's result is returned as is. On success it has already replaced this row with
        // the record read back.
        return writer_(rows_.recordNumbers[row], shown, f, typed);
    }

private:
    Writer writer_;
    app::VerificationRows rows_;
};

// The editors of the upper grid, limited to each field's type, width and decimals: a
// character field takes at most its width, a number its whole digits and decimals (and a
// sign), a date dd.MM.yyyy, a logical field one of T, F, Y, N, ?.
class VerificationCellDelegate : public QStyledItemDelegate {
public:
    VerificationCellDelegate(VerificationRowsModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const db::FieldDef& f = model_->field(index.column());
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("Editor"));
        edit->setFrame(false);
        QString pattern;
        if (isNumeric(f)) {
            // The whole digits are the length minus the decimals and one place for the point.
            // Length 10 with 2 decimals gives 7, so the pattern is -?\d{0,7}([.,]\d{0,2})?.
            const int whole = f.decimals > 0 ? f.length - f.decimals - 1 : f.length;
            // std::max keeps the count from going negative for a field whose decimals leave no
            // room for whole digits.
            pattern = QStringLiteral("-?\\d{0,%1}").arg(std::max(whole, 0));
            if (f.decimals > 0) pattern += QStringLiteral("([.,]\\d{0,%1})?").arg(f.decimals);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else if (f.type == db::FieldType::Date) {
            // Every part is optional, so a date can be typed step by step: "1", "12.", "12.03.20"
            // are all accepted on the way to dd.MM.yyyy.
            pattern = QStringLiteral("\\d{0,2}(\\.(\\d{0,2}(\\.\\d{0,4})?)?)?");
        } else if (f.type == db::FieldType::Logical) {
            pattern = QStringLiteral("[TtFfYyNn?]?");
        } else {
            // A character field, or any other type, gets only its length limit and no validator.
            edit->setMaxLength(f.length);
        }
        if (!pattern.isEmpty())
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
        // The editor is remembered so that finish() can close it later. The QPointer becomes null
        // once the view deletes it.
        open_ = edit;
        return edit;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit) return;
        QString text = edit->text();
        const db::FieldDef& f = model_->field(index.column());
        // A decimal comma becomes a point before conversion, so "3,5" is written as 3.5.
        if (isNumeric(f)) text.replace(QLatin1Char(','), QLatin1Char('.'));
        // Lower-case input is stored upper-case: "t" becomes "T".
        if (f.type == db::FieldType::Logical) text = text.toUpper();
        model->setData(index, text, Qt::EditRole);
    }

    // Closes the editor still open, keeping (and so writing) what it holds.
    void finish() {
        // open_ is cleared first, so a second call finds nothing to close.
        QWidget* editor = open_;
        open_ = nullptr;
        if (!editor || !editor->isVisible()) return;
        // commitData makes the view call setModelData, so the value is written before closeEditor
        // removes the editor.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

private:
    VerificationRowsModel* model_;
    mutable QPointer<QLineEdit> open_;
};

VerificationWindow::VerificationWindow(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TFVerificari"));
    setWindowTitle(kCaption);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(app::kVerificationTitle), this));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 8);
    body->setSpacing(12);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(boldLabel(QStringLiteral("ROL"), this));
    ROL_ = new QLineEdit(this);
    ROL_->setObjectName(QStringLiteral("ROL"));
    setupUpperCaseEdit(ROL_, 9);
    enterMovesFocus(ROL_);
    left->addWidget(ROL_);
    left->addSpacing(6);
    BazaDatorii_ = formButton(QStringLiteral("Baza Datorii"), "BazaDatorii", this, 150);
    BazaSolduri_ = formButton(QStringLiteral("Baza Solduri"), "BazaSolduri", this, 150);
    DubluriDatorii_ = formButton(QStringLiteral("Dubluri Datorii"), "DubluriDatorii", this, 150);
    DubluriSolduri_ = formButton(QStringLiteral("Dubluri Solduri"), "DubluriSolduri", this, 150);
    left->addWidget(BazaDatorii_);
    left->addWidget(BazaSolduri_);
    left->addSpacing(6);
    left->addWidget(DubluriDatorii_);
    left->addWidget(DubluriSolduri_);
    left->addStretch(1);
    Inchide_ = formButton(QStringLiteral("Inchide"), "Inchide", this, 150);
    left->addWidget(Inchide_);
    body->addLayout(left);

    // The Writer changes only the edited field of the record, passing the row as shown. It then
    // reads the record back, so the grid shows what the table now holds.
    model_ = new VerificationRowsModel(
        [this](std::int64_t recordNumber, const std::vector<db::Value>& shown,
               const db::FieldDef& field, const db::Value& value) {
            // After release(), or before a table is chosen, every write is refused.
            if (!db_ || !table_) return false;
            try {
                app::changeVerificationRow(*db_, *table_, recordNumber, shown,
                                           {{field.name, value}});
                // When the record cannot be read back, the row shown stays as it was.
                if (auto now = app::readVerificationRow(*db_, *table_, recordNumber))
                    model_->replaceRow(recordNumber, std::move(*now));
                return true;
            } catch (const std::exception& e) {
                // Told and the rows read again once the editor has closed.
                failure_ = Failure{failureTitle(e), QString::fromUtf8(e.what())};
                QTimer::singleShot(0, this, [this] {
                    // tellFailure returns false when finishEditing has already shown this failure
                    // in the meantime; in that case no reload happens here.
                    if (tellFailure()) reload(Randuri_->currentIndex().row());
                });
                return false;
            }
        },
        this);
    delegate_ = new VerificationCellDelegate(model_, this);

    auto* grids = new QVBoxLayout;
    grids->setSpacing(8);
    Randuri_ = new QTableView(this);
    Randuri_->setObjectName(QStringLiteral("Randuri"));
    Randuri_->setModel(model_);
    Randuri_->setItemDelegate(delegate_);
    // AnyKeyPressed lets typing over a cell start its editor at once.
    Randuri_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    Randuri_->setSelectionBehavior(QAbstractItemView::SelectItems);
    Randuri_->setSelectionMode(QAbstractItemView::SingleSelection);
    Randuri_->setAlternatingRowColors(true);
    Randuri_->setWordWrap(false);
    // One height for rows and the column heading: the font height plus 8 pixels.
    const int rowHeight = Randuri_->fontMetrics().height() + 8;
    Randuri_->verticalHeader()->setDefaultSectionSize(rowHeight);
    Randuri_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Room for the record numbers of a large table, and headings of one height, also while
    // no table is shown.
    Randuri_->verticalHeader()->setMinimumWidth(
        Randuri_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    Randuri_->horizontalHeader()->setMinimumHeight(rowHeight);
    Randuri_->horizontalHeader()->setHighlightSections(false);
    Randuri_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets eventFilter take Delete and Enter from the grid before the view handles them.
    Randuri_->installEventFilter(this);
    grids->addWidget(Randuri_, 3);

    Dubluri_ = new QTableWidget(0, 2, this);
    Dubluri_->setObjectName(QStringLiteral("Dubluri"));
    Dubluri_->setHorizontalHeaderLabels({QStringLiteral("ROL"), QStringLiteral("NR")});
    Dubluri_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dubluri_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dubluri_->setSelectionMode(QAbstractItemView::SingleSelection);
    Dubluri_->verticalHeader()->hide();
    Dubluri_->verticalHeader()->setDefaultSectionSize(rowHeight);
    Dubluri_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widths are counted in digit widths: 12 digits for ROL, 7 for NR, and the list itself 22
    // digits plus margins.
    const int digit = Dubluri_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    Dubluri_->setColumnWidth(0, digit * 12 + 16);
    Dubluri_->setColumnWidth(1, digit * 7 + 16);
    Dubluri_->horizontalHeader()->setStretchLastSection(true);
    Dubluri_->setFixedWidth(digit * 22 + 48);
    // At least six rows tall, even when the list is empty.
    Dubluri_->setMinimumHeight(6 * rowHeight);
    grids->addWidget(Dubluri_, 1, Qt::AlignLeft);
    body->addLayout(grids, 1);
    root->addLayout(body, 1);

    Explicatie_ = new QLabel(this);
    Explicatie_->setObjectName(QStringLiteral("Explicatie"));
    Explicatie_->setContentsMargins(12, 2, 12, 6);
    root->addWidget(Explicatie_);
    auto* status = new QLabel(kStatusText, this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setContentsMargins(12, 4, 12, 6);
    status->setStyleSheet(QStringLiteral("QLabel { background: #e4e8ee; }"));
    root->addWidget(status);

    resize(1180, 660);

    connect(BazaDatorii_, &QPushButton::clicked, this, &VerificationWindow::onDuesClicked);
    connect(BazaSolduri_, &QPushButton::clicked, this, &VerificationWindow::onBalancesClicked);
    connect(DubluriDatorii_, &QPushButton::clicked, this,
            &VerificationWindow::onDuesDuplicatesClicked);
    connect(DubluriSolduri_, &QPushButton::clicked, this,
            &VerificationWindow::onBalancesDuplicatesClicked);
    // Rejecting goes through done(), which writes any open edit and lets go of the database.
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);
    // Every change to the ROL text reads the shown table again with the new filter.
    connect(ROL_, &QLineEdit::textChanged, this, &VerificationWindow::onRolChanged);
}

VerificationWindow::~VerificationWindow() = default;

// load() must run before exec(). When exec() returns, done() has already called release().
void VerificationWindow::openOn(db::Database& db) {
    load(db);
    exec();
}

void VerificationWindow::load(db::Database& db) {
    db_ = &db;
    // Opening on a database starts with no table chosen, an empty grid and empty duplicate list,
    // and no pending failure.
    table_.reset();
    failure_.reset();
    Explicatie_->clear();
    model_->clear();
    Dubluri_->setRowCount(0);
    ROL_->setFocus(Qt::OtherFocusReason);
}

// Clears the rows and the table choice and drops the pointer to the database. Any later write,
// reload or delete then does nothing.
void VerificationWindow::release() {
    model_->clear();
    Dubluri_->setRowCount(0);
    table_.reset();
    db_ = nullptr;
}

void VerificationWindow::done(int result) {
    // The open editor is written while db_ is still set. If release() ran first, the Writer would
    // refuse the last edit.
    finishEditing();
    release();
    FormDialog::done(result);
}

QString VerificationWindow::failureTitle(const std::exception& failure) {
    // A Refusal supplies its own title; any other exception is shown under the window's title.
    if (const auto* refusal = dynamic_cast<const app::Refusal*>(&failure))
        return qs(refusal->title());
    return qs(app::kVerificationTitle);
}

bool VerificationWindow::tellFailure() {
    if (!failure_) return false;
    // The failure is copied and cleared before the message is shown, so a second call, such as the
    // deferred one from the Writer, shows it only once.
    const Failure told = *failure_;
    failure_.reset();
    MessageDialog::errorMessage(told.title, told.text, this);
    return true;
}

void VerificationWindow::tell(const std::exception& failure) {
    failure_ = Failure{failureTitle(failure), QString::fromUtf8(failure.what())};
    tellFailure();
}

void VerificationWindow::finishEditing() {
    // Committing the editor may record a write failure in failure_. It is shown right here, not
    // only later from the deferred call.
    delegate_->finish();
    tellFailure();
}

void VerificationWindow::onDuesClicked() {
    showTable(app::VerifiedTable::Dues);
}

void VerificationWindow::onBalancesClicked() {
    showTable(app::VerifiedTable::Balances);
}

void VerificationWindow::onDuesDuplicatesClicked() {
    showDuplicates(app::VerifiedTable::Dues);
}

void VerificationWindow::onBalancesDuplicatesClicked() {
    showDuplicates(app::VerifiedTable::Balances);
}

void VerificationWindow::onRolChanged(const QString&) {
    // With no table chosen there is nothing to filter. Otherwise the grid is read again from its
    // first row.
    if (!table_) return;
    finishEditing();
    reload(0);
}

void VerificationWindow::showTable(app::VerifiedTable table) {
    Explicatie_->setText(
        qs(table == app::VerifiedTable::Dues ? app::kDuesExplanation : app::kBalancesExplanation));
    // An edit still open is written first; one that cannot be was told and is dropped.
    finishEditing();
    // The explanation is set even without a database; only the reading stops here.
    if (!db_) return;
    // Cleared before the switch, so a failed read leaves an empty grid rather than rows from the
    // other table.
    model_->clear();
    table_ = table;
    reload(0);
    // Each column as wide as its field (long texts a little less), its name always readable.
    const QFontMetrics fm = Randuri_->fontMetrics();
    const auto& fields = model_->rows().fields;
    for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
        const db::FieldDef& f = fields[static_cast<std::size_t>(c)];
        int text = 0;
        if (isNumeric(f))
            text = fm.horizontalAdvance(QLatin1Char('0')) * f.length;
        else if (f.type == db::FieldType::Date)
            text = fm.horizontalAdvance(QStringLiteral("00.00.0000"));
        else
            text = fm.averageCharWidth() * std::min(f.length, 34);
        const int name = fm.horizontalAdvance(qs(f.name)) + 8;
        // The wider of content and name, plus 14 pixels, so the heading text never gets cut off.
        Randuri_->setColumnWidth(c, std::max(text, name) + 14);
    }
    // Focus moves to the grid only when it has rows; otherwise it stays where it was.
    if (model_->rowCount() > 0) Randuri_->setFocus(Qt::OtherFocusReason);
}

void VerificationWindow::reload(int row) {
    if (!db_ || !table_) {
        model_->clear();
        return;
    }
    // The current column is kept across the reload. With no current cell the index gives -1, and
    // column 0 is used.
    const int column = std::max(0, Randuri_->currentIndex().column());
    try {
        // The ROL text is passed as the filter for the rows read.
        model_->setRows(app::readVerificationRows(*db_, *table_, ss(ROL_->text())));
    } catch (const std::exception& e) {
        model_->clear();
        tell(e);
        return;
    }
    const int count = model_->rowCount();
    if (count == 0) return;
    const QModelIndex index =
        model_->index(std::clamp(row, 0, count - 1), std::min(column, model_->columnCount() - 1));
    Randuri_->setCurrentIndex(index);
    Randuri_->scrollTo(index);
}

void VerificationWindow::showDuplicates(app::VerifiedTable table) {
    if (!db_) return;
    std::vector<app::DuplicateRol> found;
    try {
        found = app::duplicateRols(*db_, table);
    } catch (const std::exception& e) {
        // A failed search empties the list, so no stale duplicates remain shown.
        Dubluri_->setRowCount(0);
        tell(e);
        return;
    }
    Dubluri_->setRowCount(static_cast<int>(found.size()));
    for (int r = 0; r < static_cast<int>(found.size()); ++r) {
        const app::DuplicateRol& d = found[static_cast<std::size_t>(r)];
        Dubluri_->setItem(r, 0, new QTableWidgetItem(qs(d.ROL)));
        auto* nr = new QTableWidgetItem(QString::number(d.NR));
        nr->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Dubluri_->setItem(r, 1, nr);
    }
}

void VerificationWindow::deleteCurrentRow() {
    const int row = Randuri_->currentIndex().row();
    if (!db_ || !table_ || row < 0 || row >= model_->rowCount()) return;
    const auto& rows = model_->rows();
    try {
        // The row's values as shown are passed along with its record number.
        app::deleteVerificationRow(*db_, *table_, rows.recordNumbers[static_cast<std::size_t>(row)],
                                   rows.rows[static_cast<std::size_t>(row)]);
    } catch (const std::exception& e) {
        tell(e);
    }
    // Reloads even when the delete failed, so the grid matches the table. The cursor stays on the
    // same row number where one remains.
    reload(row);
}

bool VerificationWindow::eventFilter(QObject* watched, QEvent* event) {
    // Keys the grid gets itself, not those a cell editor passes on.
    if (watched == Randuri_ && event->type() == QEvent::KeyPress && Randuri_->hasFocus()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Plain means no modifier other than the keypad one. Keypad Delete and Enter count, but
        // Shift+Delete does not.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (key->key() == Qt::Key_Delete && plain) {
            deleteCurrentRow();
            // The key is consumed so the view does not also act on it.
            return true;
        }
        // Enter opens the current cell's editor (Enter in the editor writes it).
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
            const QModelIndex current = Randuri_->currentIndex();
            if (current.isValid() && (current.flags() & Qt::ItemIsEditable))
                Randuri_->edit(current);
            // Enter is consumed even on a read-only cell, so the view never receives it.
            return true;
        }
    }
    return FormDialog::eventFilter(watched, event);
}

}  // namespace rarove::gui
