/*
 * Builds one modal fixed-fee dialog whose header band, fee list and whole-number box are created
 * once in the constructor and only relabelled afterwards. runQuantity and runTax each fill a Mode
 * with their caption, header, labels and fee list and hand it to run, which rewrites the texts,
 * refills the list, puts the box back to 0, fixes the size and blocks in exec. Once it returns,
 * feeIndex, fee and amount read what was chosen and typed.
 */
#include "gui/register/fixed_quantity_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "register/pages.h"

namespace rarove::gui {

namespace {

// The whole-number box holds up to six digits.
constexpr int kAmountDigits = 6;

}  // namespace

FixedQuantityDialog::FixedQuantityDialog(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TFAddTaxaFixa"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Titlu_ is passed by address and used on the next line, so headerBand is what sets it to the
    // band's title label.
    root->addWidget(headerBand(QString(), this, &Titlu_));
    Titlu_->setObjectName(QStringLiteral("Titlu"));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(18, 16, 18, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    TaxaLabel_ = new QLabel(this);
    Taxa_ = new QComboBox(this);
    Taxa_->setObjectName(QStringLiteral("Taxa"));
    Taxa_->setMinimumWidth(220);
    TaxaLabel_->setBuddy(Taxa_);
    ValoareLabel_ = new QLabel(this);
    // Valoare_ accepts whole lei of at most kAmountDigits digits.
    Valoare_ = NumericEdit::wholeLei(kAmountDigits, this);
    Valoare_->setObjectName(QStringLiteral("Valoare"));
    ValoareLabel_->setBuddy(Valoare_);
    grid->addWidget(TaxaLabel_, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(Taxa_, 0, 1);
    grid->addWidget(ValoareLabel_, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(Valoare_, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 10, 18, 16);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    Adauga_ = new QPushButton(QStringLiteral("Adauga"), this);
    Adauga_->setObjectName(QStringLiteral("Adauga"));
    Renunt_ = new QPushButton(QStringLiteral("Renunt"), this);
    Renunt_->setObjectName(QStringLiteral("Renunt"));
    // Auto-default is off, so a focused button does not become the default and Enter does not
    // press it.
    for (QPushButton* b : {Adauga_, Renunt_}) {
        b->setMinimumSize(100, 30);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    connect(Adauga_, &QPushButton::clicked, this, &QDialog::accept);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

bool FixedQuantityDialog::runQuantity() {
    Mode mode;
    mode.caption = QStringLiteral("Alte taxe");
    mode.header = QStringLiteral("Stabilire cantitate");
    for (auto f : reg::kOtherFees)
        mode.fees << qs(f);
    // feeLabel stays empty in this mode, so run hides the caption beside the fee list.
    mode.amountLabel = QStringLiteral("cantitatea");
    return run(mode);
}

bool FixedQuantityDialog::runTax(const QStringList& fees) {
    Mode mode;
    mode.caption = QStringLiteral("Adauga taxa la toti");
    mode.header = QStringLiteral("Definire taxa");
    mode.feeLabel = QStringLiteral("Taxa");
    mode.fees = fees;
    mode.amountLabel = QStringLiteral("Valoare");
    return run(mode);
}

bool FixedQuantityDialog::run(const Mode& mode) {
    setWindowTitle(mode.caption);
    Titlu_->setText(mode.header);
    TaxaLabel_->setText(mode.feeLabel);
    TaxaLabel_->setVisible(!mode.feeLabel.isEmpty());
    Taxa_->clear();
    Taxa_->addItems(mode.fees);
    // With an empty list nothing is selected, so feeIndex gives -1 and fee gives an empty text.
    Taxa_->setCurrentIndex(mode.fees.isEmpty() ? -1 : 0);
    ValoareLabel_->setText(mode.amountLabel);
    Valoare_->setText(QStringLiteral("0"));
    // The hidden or shown fee caption and the new texts change the layout, so each run refits the
    // dialog and then locks that size.
    adjustSize();
    setFixedSize(sizeHint());
    Taxa_->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

int FixedQuantityDialog::feeIndex() const {
    return Taxa_->currentIndex();
}

QString FixedQuantityDialog::fee() const {
    return Taxa_->currentText();
}

QString FixedQuantityDialog::amount() const {
    // The box takes digits only, at most six of them.
    return QString::number(Valoare_->text().toLongLong());
}

}  // namespace rarove::gui
