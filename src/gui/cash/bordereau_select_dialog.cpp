/*
 * Builds the dialog for choosing a bordereau: a read-only four-column grid fed from a vector of
 * BordereauLine kept in the dialog, with choose and cancel buttons. select() and openModeless()
 * both call load() first, which clears the earlier state, reads and checks the list under
 * guarded() and fills the grid. A header click reorders the vector and refills the grid. Choosing
 * copies the current line's key into choice_ and accepts. The grid rows always mirror lines_ index
 * for index, which lets onChooseClicked map the current row straight back to a line.
 */
#include "gui/cash/bordereau_select_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/refusal.h"
#include "collect/household_account.h"

namespace rarove::gui {

namespace {

// Maps a header section to the order it sorts by: 0 by kind, 1 by number, 2 by date, 3 by value.
// onHeaderClicked indexes it only after checking that the section lies in 0..3.
constexpr cash::BordereauOrder kColumnOrders[] = {
    cash::BordereauOrder::Tip, cash::BordereauOrder::Nr, cash::BordereauOrder::Datab,
    cash::BordereauOrder::Tsuma};

}  // namespace

BordereauSelectDialog::BordereauSelectDialog(db::Database& db, QWidget* parent)
    : FormDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TBordSelect"));
    setWindowTitle(qs(cash::kBordereauDialogCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(cash::kBordereauDialogHeading), this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 6);
    body->setSpacing(8);
    root->addLayout(body, 1);

    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("TIP"), QStringLiteral("Nr."),
                                       QStringLiteral("Din data"), QStringLiteral("Valoare")});
    Grid_ = new QTableView(this);
    Grid_->setObjectName(QStringLiteral("Grid"));
    Grid_->setModel(model_);
    Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_->setAlternatingRowColors(true);
    Grid_->verticalHeader()->hide();
    Grid_->verticalHeader()->setDefaultSectionSize(Grid_->fontMetrics().height() + 8);
    QHeaderView* header = Grid_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // Widths are counted in digit widths so they follow the font. For example, with a 7-pixel '9'
    // the "Nr." column is 12*7 = 84 pixels and the grid is at least 52*7 = 364 pixels wide.
    const int digit = Grid_->fontMetrics().horizontalAdvance(QLatin1Char('9'));
    const int widths[] = {8, 12, 14, 14};
    for (int c = 0; c < 4; ++c)
        header->resizeSection(c, widths[c] * digit);
    header->setStretchLastSection(true);
    Grid_->setMinimumWidth(52 * digit);
    // The grid is tall enough for at least twelve rows at the row height set above.
    Grid_->setMinimumHeight(12 * Grid_->verticalHeader()->defaultSectionSize());
    body->addWidget(Grid_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    AmAles_ = formButton(QStringLiteral("Am ales"), "AmAles", this, 96);
    Renunt_ = formButton(QStringLiteral("Renunt"), "Renunt", this, 96);
    buttons->addWidget(AmAles_);
    buttons->addWidget(Renunt_);
    body->addLayout(buttons);

    Status_ = new QLabel(qs(cash::kBordereauDialogStatus), this);
    Status_->setObjectName(QStringLiteral("Status"));
    Status_->setContentsMargins(12, 4, 12, 6);
    Status_->setFrameShape(QFrame::StyledPanel);
    root->addWidget(Status_);

    setEnterPresses(Grid_, AmAles_);
    connect(header, &QHeaderView::sectionClicked, this, &BordereauSelectDialog::onHeaderClicked);
    connect(Grid_, &QAbstractItemView::doubleClicked, this,
            &BordereauSelectDialog::onChooseClicked);
    connect(AmAles_, &QPushButton::clicked, this, &BordereauSelectDialog::onChooseClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

// Every call starts with no choice and an empty grid, so a refused read leaves nothing from an
// earlier list. The list is checked before it replaces lines_, so if checkBordereauList throws,
// lines_ stays empty and select() returns false without showing the dialog.
bool BordereauSelectDialog::load() {
    chosen_ = false;
    choice_ = cash::BordereauKey{};
    lines_.clear();
    model_->removeRows(0, model_->rowCount());
    // Failures are told over the parent because at this point the dialog has not been shown yet.
    const bool listed = guarded(parentWidget(), [&] {
        auto lines = cash::bordereauList(db_);
        cash::checkBordereauList(lines);
        lines_ = std::move(lines);
    });
    if (!listed) return false;
    fill();
    Grid_->setFocus(Qt::OtherFocusReason);
    return true;
}

void BordereauSelectDialog::fill() {
    // The grid is cleared again here because a header click refills it from the reordered lines.
    model_->removeRows(0, model_->rowCount());
    for (const auto& l : lines_) {
        auto item = [](const QString& text, Qt::Alignment alignment) {
            auto* i = new QStandardItem(text);
            i->setTextAlignment(alignment | Qt::AlignVCenter);
            return i;
        };
        model_->appendRow(
            {item(qs(cash::bordereauKindName(l.key.kind)), Qt::AlignHCenter),
             item(l.key.number ? QString::number(*l.key.number) : QString(), Qt::AlignRight),
             item(l.key.date ? qs(collect::displayDate(*l.key.date)) : QString(), Qt::AlignHCenter),
             item(QString::number(l.total), Qt::AlignRight)});
    }
    // The cursor lands on the last line, so Enter or "Am ales" chooses it straight away.
    if (!lines_.empty()) Grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
}

bool BordereauSelectDialog::select() {
    if (!load()) return false;
    adjustSize();
    // Centres the dialog on the parent's top-level window. adjustSize() runs first so that rect()
    // already has the final size.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    exec();
    return chosen_;
}

bool BordereauSelectDialog::openModeless() {
    if (!load()) return false;
    show();
    return true;
}

void BordereauSelectDialog::onHeaderClicked(int section) {
    // With one line or none, ordering changes nothing. A section outside 0..3 would index past
    // kColumnOrders.
    if (lines_.size() <= 1 || section < 0 || section > 3) return;
    cash::orderBordereauList(lines_, kColumnOrders[section]);
    fill();
}

void BordereauSelectDialog::onChooseClicked() {
    // With no current index the row is -1, which is refused the same way as an empty list.
    const int row = Grid_->currentIndex().row();
    if (lines_.empty() || row < 0) {
        showRefusal(app::Refusal::hint(std::string(cash::kNothingToChoose), "Grid"), Grid_, this);
        return;
    }
    // The grid row is a valid index into lines_ because fill() appends one row per line, in the
    // same order.
    choice_ = lines_[static_cast<std::size_t>(row)].key;
    chosen_ = true;
    accept();
}

}  // namespace rarove::gui
