/*
 * The claim-group nomenclature window: a read-only grid of a ClassificationCodes object, listed in
 * a chosen order, with add, modify, delete and sorting by clicking column titles. showNomenclature
 * binds the codes object, lists it and runs the window modally. done() empties the grid and drops
 * the binding, so no pointer outlives the call. Every change goes through change(), which disables
 * the controls while the work runs and reports any error. It then relists through reopen(),
 * landing on the row the work returned, the row that was current, or the same position clamped to
 * the list. Adding and modifying share one ClassificationCodeDialog owned by the window.
 */
#include "gui/cash/classification_codes_window.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <vector>

#include "app/app_state.h"
#include "db/counters.h"
#include "gui/app/balloon.h"
#include "gui/app/message_dialog.h"
#include "gui/cash/classification_code_dialog.h"
#include "gui/cash/title_band.h"

namespace rarove::gui {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Wider margins around the text of the grid's cells and headings.
class GridStyle : public QProxyStyle {
public:
    // The proxy style is parented to its widget so it is deleted with it; QWidget::setStyle does
    // not take ownership.
    explicit GridStyle(QWidget* owner) : QProxyStyle() { setParent(owner); }
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Both the cell focus-frame margin and the header margin become 6 pixels. Every other
        // metric comes from the base style.
        if (metric == PM_FocusFrameHMargin || metric == PM_HeaderMargin) return 6;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

// The grid's rows: "Denumirea creantei", "Cod persoane fizice", "Cod persoane juridice".
class ClassificationModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Resetting the model drops the view's current index; reopen() sets it again afterwards.
    void setRows(std::vector<cash::ClassificationCode> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<cash::ClassificationCode>& rows() const { return rows_; }
    // A linear search by id that returns the first match, or -1 when the id is absent, for example
    // after the row was deleted.
    int rowOf(std::int64_t idCod) const {
        const auto it = std::find_if(rows_.begin(), rows_.end(),
                                     [&](const auto& r) { return r.idCod == idCod; });
        return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const auto& row = rows_[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            // Column 0 shows the name, column 1 the natural-person code, and any other column the
            // legal-person code.
            const std::string& text = index.column() == 0   ? row.grupa
                                      : index.column() == 1 ? row.codClF
                                                            : row.codClJ;
            return QString::fromStdString(text);
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) {
            switch (section) {
                case 0:
                    return QStringLiteral("Denumirea creantei");
                case 1:
                    return QStringLiteral("Cod persoane fizice");
                case 2:
                    return QStringLiteral("Cod persoane juridice");
                default:
                    return {};
            }
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }

private:
    std::vector<cash::ClassificationCode> rows_;
};

ClassificationCodesWindow::ClassificationCodesWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFClasificare"));
    setWindowTitle(qs(cash::kNomenclatureCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(titleBand(this, qs(cash::kNomenclatureCaption)));

    model_ = new ClassificationModel(this);
    SMDBGrid1_ = new QTableView(this);
    SMDBGrid1_->setObjectName(QStringLiteral("SMDBGrid1"));
    SMDBGrid1_->setModel(model_);
    SMDBGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid1_->setAlternatingRowColors(true);
    SMDBGrid1_->setWordWrap(false);
    SMDBGrid1_->verticalHeader()->hide();
    // Each row is the font height plus 10 pixels.
    SMDBGrid1_->verticalHeader()->setDefaultSectionSize(SMDBGrid1_->fontMetrics().height() + 10);
    SMDBGrid1_->setStyle(new GridStyle(SMDBGrid1_));
    QHeaderView* header = SMDBGrid1_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStyle(new GridStyle(header));
    header->setMinimumHeight(SMDBGrid1_->fontMetrics().height() + 12);
    // Wide enough for a whole treasury account, with room to spare.
    const int codeWidth =
        SMDBGrid1_->fontMetrics().horizontalAdvance(QStringLiteral("RO49AAAA1B31007593840000")) +
        40;
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->resizeSection(1, codeWidth);
    header->resizeSection(2, codeWidth);
    header->setStretchLastSection(false);
    // The filter lets Enter on the grid open the modify dialog; see eventFilter.
    SMDBGrid1_->installEventFilter(this);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 0);
    body->addWidget(SMDBGrid1_);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 10, 12, 12);
    buttons->setSpacing(8);
    Adauga_ = new QPushButton(QStringLiteral("&Adauga"), this);
    Adauga_->setObjectName(QStringLiteral("Adauga"));
    Modifica_ = new QPushButton(QStringLiteral("&Modifica"), this);
    Modifica_->setObjectName(QStringLiteral("Modifica"));
    Sterge_ = new QPushButton(QStringLiteral("&Sterge"), this);
    Sterge_->setObjectName(QStringLiteral("Sterge"));
    Inchide_ = new QPushButton(QStringLiteral("&Inchide"), this);
    Inchide_->setObjectName(QStringLiteral("Inchide"));
    for (QPushButton* b : {Adauga_, Modifica_, Sterge_, Inchide_}) {
        b->setMinimumSize(96, 28);
        b->setAutoDefault(false);
    }
    buttons->addWidget(Adauga_);
    buttons->addWidget(Modifica_);
    buttons->addWidget(Sterge_);
    buttons->addStretch(1);
    buttons->addWidget(Inchide_);
    root->addLayout(buttons);

    entry_ = new ClassificationCodeDialog(this);
    // The width fits both code columns plus 380 pixels for the name column and the frame. The
    // height fits 17 row heights plus 110 pixels for the title band, the header and the buttons.
    resize(2 * codeWidth + 380, 17 * SMDBGrid1_->verticalHeader()->defaultSectionSize() + 110);

    connect(Adauga_, &QPushButton::clicked, this, &ClassificationCodesWindow::onAddClicked);
    connect(Modifica_, &QPushButton::clicked, this, &ClassificationCodesWindow::onModifyClicked);
    connect(Sterge_, &QPushButton::clicked, this, &ClassificationCodesWindow::onDeleteClicked);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);
    connect(SMDBGrid1_, &QAbstractItemView::doubleClicked, this,
            &ClassificationCodesWindow::onModifyClicked);
    connect(header, &QHeaderView::sectionClicked, this,
            &ClassificationCodesWindow::onColumnTitleClicked);
}

ClassificationCodesWindow::~ClassificationCodesWindow() = default;

void ClassificationCodesWindow::showNomenclature(cash::ClassificationCodes& codes) {
    load(codes);
    // Centres the window on the parent's screen, or on the primary screen when there is no parent.
    // exec() blocks until the window closes.
    if (QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    exec();
}

void ClassificationCodesWindow::load(cash::ClassificationCodes& codes) {
    codes_ = &codes;
    // Each load starts from the default order, with no sort indicator. A work that returns no id
    // just lists the rows.
    order_ = cash::ClassificationOrder::TipGrupa;
    SMDBGrid1_->horizontalHeader()->setSortIndicatorShown(false);
    change([] { return std::optional<std::int64_t>(); });
    SMDBGrid1_->setFocus(Qt::OtherFocusReason);
}

void ClassificationCodesWindow::release() {
    // The codes object belongs to the caller. Emptying the rows and dropping the pointer leaves
    // the window holding nothing from it once it closes.
    model_->setRows({});
    codes_ = nullptr;
}

void ClassificationCodesWindow::done(int result) {
    // Every way of closing, including "Inchide", Escape and accept or reject, passes through
    // done().
    release();
    QDialog::done(result);
}

std::optional<cash::ClassificationCode> ClassificationCodesWindow::currentRow() const {
    const int row = SMDBGrid1_->currentIndex().row();
    // Returns none when there is no current index (row -1) or when the index lies past the rows;
    // otherwise it returns a copy of the row.
    if (row < 0 || row >= model_->rowCount()) return std::nullopt;
    return model_->rows()[static_cast<size_t>(row)];
}

void ClassificationCodesWindow::reopen(std::optional<std::int64_t> idCod, int fallbackRow) {
    model_->setRows(codes_ ? codes_->list(order_) : std::vector<cash::ClassificationCode>{});
    const int count = model_->rowCount();
    if (count == 0) return;
    int row = idCod ? model_->rowOf(*idCod) : -1;
    // If the target id is gone, the old position is clamped. For example, with 5 rows left,
    // position 7 and a deleted target, clamp(7,0,4) gives 4, the last row.
    if (row < 0) row = std::clamp(fallbackRow, 0, count - 1);
    const QModelIndex index = model_->index(row, 0);
    SMDBGrid1_->setCurrentIndex(index);
    SMDBGrid1_->scrollTo(index);
}

void ClassificationCodesWindow::change(const std::function<std::optional<std::int64_t>()>& work) {
    const auto current = currentRow();
    // No current index counts as position 0.
    const int position = std::max(0, SMDBGrid1_->currentIndex().row());
    // The target starts as the current row's id and is replaced only when the work returns one, as
    // add() does with the new row's id.
    std::optional<std::int64_t> target = current ? std::optional(current->idCod) : std::nullopt;
    const auto controls = {static_cast<QWidget*>(SMDBGrid1_), static_cast<QWidget*>(Adauga_),
                           static_cast<QWidget*>(Modifica_), static_cast<QWidget*>(Sterge_)};
    // The grid and the three editing buttons stay disabled while the work runs and are enabled
    // again whether it succeeds or fails.
    for (QWidget* w : controls)
        w->setEnabled(false);
    try {
        if (auto landOn = work()) target = landOn;
    } catch (const cash::ClassificationEntryError& e) {
        // Another workstation got there first (the same name added, the row deleted).
        complain(QString::fromStdString(e.problem().message), SMDBGrid1_);
    } catch (const std::exception& e) {
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromStdString(e.what()),
                                    this);
    }
    for (QWidget* w : controls)
        w->setEnabled(true);
    // The grid is relisted even after a failed work. If relisting itself throws, the grid is left
    // empty and the error is shown.
    try {
        reopen(target, position);
    } catch (const std::exception& e) {
        model_->setRows({});
        MessageDialog::errorMessage(qs(app::kApplicationTitle), QString::fromStdString(e.what()),
                                    this);
    }
}

void ClassificationCodesWindow::onAddClicked() {
    if (!codes_) return;
    entry_->clear();
    if (!entry_->run(*codes_, qs(cash::kAddTitle))) return;
    // The window lands on the row just added, through the id that add returns.
    change([&] { return std::optional(codes_->add(entry_->entry()).idCod); });
}

void ClassificationCodesWindow::onModifyClicked() {
    if (!codes_) return;
    const auto row = currentRow();
    if (!row) {
        complain(qs(cash::kNothingToModify), SMDBGrid1_);
        return;
    }
    entry_->fill(*row);
    if (!entry_->run(*codes_, qs(cash::kModifyTitle), row->idCod)) return;
    change([&] {
        const auto e = entry_->entry();
        // Only the two codes are passed, because the name is read-only in the dialog. The returned
        // empty id keeps the cursor on the same row.
        codes_->modify(row->idCod, e.codClF, e.codClJ);
        return std::optional<std::int64_t>();
    });
}

void ClassificationCodesWindow::onDeleteClicked() {
    if (!codes_) return;
    const auto row = currentRow();
    if (!row) {
        complain(qs(cash::kNothingToDelete), SMDBGrid1_);
        return;
    }
    const QString title = qs(cash::kDeleteTitle);
    // Whether a row may be deleted is decided from its id alone, before the user is asked to
    // confirm.
    if (!cash::ClassificationCodes::deletable(row->idCod)) {
        MessageDialog::errorMessage(title, qs(cash::kDeleteForbidden), this);
        return;
    }
    if (!MessageDialog::warningQuestion(title, qs(cash::kDeleteQuestion), this)) return;
    change([&] {
        // The deleted id is no longer found, so the cursor falls back to the same position,
        // clamped to the shorter list.
        codes_->remove(row->idCod);
        return std::optional<std::int64_t>();
    });
}

void ClassificationCodesWindow::onColumnTitleClicked(int column) {
    // Ignored when no codes object is bound or the grid is empty.
    if (!codes_ || model_->rowCount() == 0) return;
    // Column 0 sorts by name, column 1 by the natural-person code, and any other column by the
    // legal-person code. The indicator is always ascending, and the current row is kept by its id.
    order_ = column == 0   ? cash::ClassificationOrder::Grupa
             : column == 1 ? cash::ClassificationOrder::CodClF
                           : cash::ClassificationOrder::CodClJ;
    QHeaderView* header = SMDBGrid1_->horizontalHeader();
    header->setSortIndicator(column, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    change([] { return std::optional<std::int64_t>(); });
}

bool ClassificationCodesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SMDBGrid1_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A bare Enter or Return on the grid acts like a double-click and opens the modify dialog.
        // Combinations with other modifiers pass on to the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            onModifyClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void openClassificationCodes(db::Database& db, const std::filesystem::path& countersFolder,
                             QWidget* parent) {
    // The counters and the codes object live only for this modal session. The window drops its
    // pointer to them in done() before they are destroyed.
    db::CounterFile counters(countersFolder);
    cash::ClassificationCodes codes(db, counters);
    ClassificationCodesWindow form(parent);
    form.showNomenclature(codes);
}

}  // namespace rarove::gui
