/*
 * Asks for a corrected date, series and number of one document and hands them to a store function
 * supplied by the caller. edit() fills the three edits from the starting header, keeps the store
 * function and runs the dialog modally. "Modifica" reads the edits back into a header and calls
 * the store function under guarded(). Only when that reports success does the dialog accept, which
 * is what makes edit() return true; "Inchide" rejects without storing.
 */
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

namespace {

// Length limits handed to setupUpperCaseEdit for the series edit and to NumericEdit for the number
// edit.
constexpr int kSeriesLength = 10;
constexpr int kNumberDigits = 10;

}  // namespace

ReceiptCorrectionDialog::ReceiptCorrectionDialog(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TFModiChit"));
    setWindowTitle(qs(collect::kModifyTitle));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(collect::kModifyTitle), this));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(18, 16, 18, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    Data_ = new QDateEdit(this);
    Data_->setObjectName(QStringLiteral("Data"));
    Data_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Data_->setCalendarPopup(true);
    Seria_ = new QLineEdit(this);
    Seria_->setObjectName(QStringLiteral("Seria"));
    setupUpperCaseEdit(Seria_, kSeriesLength);
    Numarul_ = new NumericEdit(kNumberDigits, 0, this);
    Numarul_->setObjectName(QStringLiteral("Numarul"));
    // Each pair gives a label text and its edit. The loop puts one pair per row, with the label
    // right-aligned in column 0, the edit in column 1, and the label set as the buddy of its edit.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Din data de", Data_}, {"Seria", Seria_}, {"Numarul", Numarul_}};
    int r = 0;
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(edit);
        grid->addWidget(label, r, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 10, 18, 16);
    buttons->addStretch(1);
    Modifica_ = addButton(buttons, QStringLiteral("Modifica"), QStringLiteral("Modifica"), this);
    Inchide_ = addButton(buttons, QStringLiteral("Inchide"), QStringLiteral("Inchide"), this);
    root->addLayout(buttons);
    setEnterPresses(Numarul_, Modifica_);

    connect(Modifica_, &QPushButton::clicked, this, &ReceiptCorrectionDialog::onModifyClicked);
    connect(Inchide_, &QPushButton::clicked, this, &QDialog::reject);
}

bool ReceiptCorrectionDialog::edit(const collect::DocumentHeader& start, const Store& store) {
    store_ = store;
    // The stored date is read as ISO (yyyy-MM-dd); an empty or unparsable date opens on today
    // instead.
    QDate date = QDate::fromString(qs(start.date), Qt::ISODate);
    Data_->setDate(date.isValid() ? date : QDate::currentDate());
    Seria_->setText(qs(start.series));
    Numarul_->setText(QString::number(start.number));
    Data_->setFocus(Qt::OtherFocusReason);
    // Blocks until the dialog closes; Accepted comes only from onModifyClicked after a successful
    // store.
    return exec() == QDialog::Accepted;
}

void ReceiptCorrectionDialog::onModifyClicked() {
    collect::DocumentHeader h;
    h.date = ss(Data_->date().toString(Qt::ISODate));
    h.series = ss(Seria_->text());
    // Empty or non-numeric text converts to 0, and that 0 is handed to the store function as it
    // is.
    h.number = Numarul_->text().toLongLong();
    // The store runs under guarded(). The second lambda turns a control name reported with a
    // failure into a widget: only "Numarul" maps to one here, and every other name gives nullptr.
    const bool stored = guarded(
        this, [&] { store_(h); },
        [this](const std::string& control) {
            return control == "Numarul" ? static_cast<QWidget*>(Numarul_) : nullptr;
        });
    // On failure the dialog stays open with the values as typed, so they can be changed and stored
    // again.
    if (stored) accept();
}

}  // namespace rarove::gui
