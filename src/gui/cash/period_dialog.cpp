/*
 * Builds and runs the period dialog. The constructor lays out the heading band, the two date
 * edits, the transfers box and the two buttons once. run() resets them for each use and shows the
 * dialog modally, and from(), to() and includeTransfers() are read afterwards. "Am ales" closes
 * the dialog only when cash::checkPeriod accepts the two dates, while "Renunt" rejects it
 * directly.
 */
#include "gui/cash/period_dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/collect/collect_dates.h"

namespace rarove::gui {

PeriodDialog::PeriodDialog(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TFAlegePerioada"));
    setWindowTitle(qs(cash::kPeriodTitle));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(cash::kPeriodTitle), this));

    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(18, 16, 18, 10);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto dateEdit = [body](std::string_view name) {
        auto* e = new QDateEdit(body);
        e->setObjectName(qs(name));
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    IncepandCu_ = dateEdit(cash::RegisterControl::PeriodStart);
    TerminandCu_ = dateEdit("TerminandCu");
    Virament_ = new QCheckBox(QStringLiteral("Inclusiv platile prin virament"), body);
    Virament_->setObjectName(QStringLiteral("Virament"));
    form->addRow(QStringLiteral("Incepand cu data"), IncepandCu_);
    form->addRow(QStringLiteral("terminand cu data"), TerminandCu_);
    form->addRow(Virament_);
    root->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 6, 18, 16);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    AmAles_ = formButton(QStringLiteral("Am ales"), "AmAles", this, 96);
    Renunt_ = formButton(QStringLiteral("Renunt"), "Renunt", this, 96);
    buttons->addWidget(AmAles_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);

    setEnterPresses(TerminandCu_, AmAles_);
    connect(AmAles_, &QPushButton::clicked, this, &PeriodDialog::onChooseClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

bool PeriodDialog::run(cash::Date day, bool withTransfers) {
    IncepandCu_->setDate(toQDate(day));
    TerminandCu_->setDate(toQDate(day));
    // Unchecked on every run, so a choice made for an earlier listing never carries over.
    Virament_->setChecked(false);
    Virament_->setVisible(withTransfers);
    // Showing or hiding the box changes the needed height, so the size is recomputed on each run
    // and then fixed, which leaves the dialog not resizable.
    adjustSize();
    setFixedSize(sizeHint());
    IncepandCu_->setFocus(Qt::OtherFocusReason);
    // Centres the dialog on the parent's top-level window, using rect() after the size was fixed.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    return exec() == QDialog::Accepted;
}

cash::Date PeriodDialog::from() const {
    return fromQDate(IncepandCu_->date());
}
cash::Date PeriodDialog::to() const {
    return fromQDate(TerminandCu_->date());
}
bool PeriodDialog::includeTransfers() const {
    // Read after the dialog has closed, when no child is visible: the box counts when it
    // was offered.
    return !Virament_->isHidden() && Virament_->isChecked();
}

void PeriodDialog::onChooseClicked() {
    // accept() runs only when guarded returns true after checkPeriod; on a failure the chooser
    // ignores the message and names the start date as the control to return to.
    if (guarded(
            this, [&] { cash::checkPeriod(from(), to()); },
            [this](const std::string&) { return static_cast<QWidget*>(IncepandCu_); }))
        accept();
}

}  // namespace rarove::gui
