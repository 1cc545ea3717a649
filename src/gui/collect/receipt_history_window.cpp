/*
 * Shows the documents of one history scope in an upper grid and the lines of the current document
 * in a lower one, with reprint, correction and cancellation. reload() reads the whole history
 * through the service and refills the upper grid, storing each document id under Qt::UserRole in
 * column 0; it then restores the selection and refreshes the lines. Moving the current cell
 * refreshes the lines again. Every service call runs inside guarded(), and a reported failure
 * stops the action there. A successful cancellation is remembered so the caller can recalculate
 * the account.
 */
#include "gui/collect/receipt_history_window.h"

#include "gui/collect/receipt_correction_dialog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/refusal.h"
#include "db/database.h"
#include "gui/app/balloon.h"
#include "gui/app/form_keys.h"
#include "gui/app/message_dialog.h"

namespace rarove::gui {

ReceiptHistoryWindow::ReceiptHistoryWindow(db::Database& db, app::Role role,
                                           collect::HistoryScope scope, const QString& title,
                                           QWidget* parent)
    : FormDialog(parent), db_(db), role_(role), scope_(std::move(scope)) {
    setObjectName(QStringLiteral("TFIstoricChit"));
    setWindowTitle(title);
    setModal(true);
    resize(860, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(title, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 4);
    body->setSpacing(2);
    body->addWidget(gridCaption(qs(collect::kDocumentsGridTitle), this));
    Grid_ = makeGrid(QStringLiteral("Grid"),
                     {QStringLiteral("Document justificativ"), QStringLiteral("Suma"),
                      QStringLiteral("Platitor"), QStringLiteral("Casier")},
                     this);
    Grid_->setColumnWidth(0, 330);
    Grid_->setColumnWidth(1, 80);
    Grid_->setColumnWidth(2, 220);
    Grid_->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(Grid_, 3);

    body->addWidget(gridCaption(qs(collect::kLinesGridTitle), this));
    GridLinii_ =
        makeGrid(QStringLiteral("GridLinii"),
                 {QStringLiteral("Grupa"), QStringLiteral("Rest."), QStringLiteral("Penal. rest."),
                  QStringLiteral("Avans"), QStringLiteral("Curent"), QStringLiteral("Penalit."),
                  QStringLiteral("Reducere"), QStringLiteral("Suma")},
                 this);
    // The lines grid takes no keyboard focus, so the arrow keys stay on the document grid.
    GridLinii_->setFocusPolicy(Qt::NoFocus);
    setLineWidths(GridLinii_);
    // The bands sit just above the lines grid: RESTANTE over columns 1 to 3 and CURENTE over
    // columns 4 to 6 of its eight columns.
    body->addWidget(spacedBands(
        GridLinii_, {{QStringLiteral("RESTANTE"), 1, 3}, {QStringLiteral("CURENTE"), 4, 3}}, this));
    body->addWidget(GridLinii_, 2);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->addStretch(1);
    Modifica_ = addButton(buttons, QStringLiteral("Modifica"), QStringLiteral("Modifica"), this);
    Listeaza_ = addButton(buttons, QStringLiteral("Listeaza"), QStringLiteral("Listeaza"), this);
    Anuleaza_ = addButton(buttons, QStringLiteral("Anuleaza"), QStringLiteral("Anuleaza"), this);
    Inchide_ = addButton(buttons, QStringLiteral("Inchide"), QStringLiteral("Inchide"), this);
    root->addLayout(buttons);
    // Listing needs a printer function; setReceiptPrinter enables the button only once a non-empty
    // one is given.
    Listeaza_->setEnabled(false);

    connect(Grid_, &QTableWidget::currentCellChanged, this, [this] { showLines(); });
    connect(Modifica_, &QPushButton::clicked, this, &ReceiptHistoryWindow::onModifyClicked);
    connect(Listeaza_, &QPushButton::clicked, this, &ReceiptHistoryWindow::onListClicked);
    connect(Anuleaza_, &QPushButton::clicked, this, &ReceiptHistoryWindow::onCancelClicked);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);

    // No id is passed, so the first document, if there is one, becomes current.
    reload();
    Grid_->setFocus(Qt::OtherFocusReason);
}

void ReceiptHistoryWindow::setReceiptPrinter(ReceiptPrinter print) {
    print_ = std::move(print);
    Listeaza_->setEnabled(static_cast<bool>(print_));
}

void ReceiptHistoryWindow::reload(std::int64_t idchit) {
    history_ = collect::loadHistory(db_, scope_);
    // Signals are blocked while the grid is emptied and refilled, so currentCellChanged cannot
    // call showLines on half-filled rows. showLines runs once at the end instead.
    const QSignalBlocker block(Grid_);
    Grid_->clearContents();
    Grid_->setRowCount(static_cast<int>(history_.documents.size()));
    int r = 0;
    for (const auto& d : history_.documents) {
        auto* label = textItem(d.label);
        label->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(d.idchit));
        Grid_->setItem(r, 0, label);
        Grid_->setItem(r, 1, amountItem(d.sum));
        Grid_->setItem(r, 2, textItem(d.payer));
        Grid_->setItem(r, 3, textItem(d.cashier));
        ++r;
    }
    // Keeps the previous document current when its id is still listed, and otherwise falls back to
    // the first row.
    selectId(Grid_, idchit);
    showLines();
}

std::int64_t ReceiptHistoryWindow::selectedDocument() const {
    return currentId(Grid_);
}

void ReceiptHistoryWindow::showLines() {
    fillLines(GridLinii_, history_.linesOf(selectedDocument()));
}

// Maps a control name reported with a failure to a button; any other name, including an empty one,
// maps to the document grid.
QWidget* ReceiptHistoryWindow::controlOf(const std::string& name) const {
    if (name == "Modifica") return Modifica_;
    if (name == "Anuleaza") return Anuleaza_;
    if (name == "Listeaza") return Listeaza_;
    return Grid_;
}

void ReceiptHistoryWindow::onListClicked() {
    const std::int64_t idchit = selectedDocument();
    // Reached when no row is current, for example with an empty history; nothing is printed then.
    if (idchit == kNoDocument) {
        complain(qs(collect::kNothingToList), Grid_);
        return;
    }
    if (print_) print_(idchit);
}

void ReceiptHistoryWindow::onModifyClicked() {
    const std::int64_t idchit = selectedDocument();
    // The id goes to the service even when it is kNoDocument. A failure reported by guarded() ends
    // the action before the correction dialog opens.
    const auto at = [this](const std::string& c) { return controlOf(c); };
    collect::DocumentHeader header;
    if (!guarded(
            this, [&] { header = collect::documentHeader(db_, role_, idchit); }, at))
        return;
    ReceiptCorrectionDialog dialog(this);
    // The dialog calls this lambda on "Modifica" and stays open if it fails. After a stored
    // change, reload keeps the edited document selected.
    const bool changed = dialog.edit(header, [&](const collect::DocumentHeader& h) {
        collect::modifyDocument(db_, role_, idchit, h);
    });
    if (changed) reload(idchit);
}

void ReceiptHistoryWindow::onCancelClicked() {
    const std::int64_t idchit = selectedDocument();
    const auto at = [this](const std::string& c) { return controlOf(c); };
    std::string question;
    // Three steps, each of which can stop the action: the service builds the question, the user
    // confirms it, and then the service cancels the document.
    if (!guarded(
            this, [&] { question = collect::cancelQuestion(db_, role_, scope_, idchit); }, at))
        return;
    if (!MessageDialog::confirmationQuestion(qs(collect::kCancelTitle), qs(question), this)) return;
    if (!guarded(
            this, [&] { collect::cancelDocument(db_, role_, scope_, idchit); }, at))
        return;
    cancelledAny_ = true;
    MessageDialog::informationMessage(qs(collect::kCancelledTitle), qs(collect::kCancelled), this);
    // Reloads without an id, so the first row becomes current afterwards.
    reload();
}

bool openReceiptHistory(db::Database& db, const app::CurrentUser& user,
                        const collect::HistoryScope& scope, const ReceiptPrinter& print,
                        QWidget* parent, const QString& title) {
    // The window runs modally. An empty print function leaves "Listeaza" disabled, and the return
    // value reports whether any cancellation succeeded while the window was open.
    ReceiptHistoryWindow form(db, user.role, scope, title, parent);
    form.setReceiptPrinter(print);
    form.exec();
    return form.cancelledAny();
}

}  // namespace rarove::gui
