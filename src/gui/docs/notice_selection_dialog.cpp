/*
 * Builds the notice selection form once and turns its fields into a checked docs::NoticeSelection.
 * The constructor creates the controls, gives them their first values (roll 0 to 1, first number
 * 1, both dates the day passed in), lays them out and fixes the Tab order. run() sets the heading
 * for the kind, refills the villages and shows the form modally. "Raporteaza" reads the fields,
 * writes the parsed numbers back into the boxes and runs docs::checkSelection through guarded;
 * only a passing check stores the selection and accepts, so selection() keeps the last accepted
 * choice after a refused or cancelled run.
 */
#include "gui/docs/notice_selection_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/docs/selection_fields.h"

namespace rarove::gui {

namespace {

// Width given to both roll-number edits; the registration-number edit gets the wider
// kNumberDigits.
constexpr int kRollDigits = 6;
constexpr int kNumberDigits = 9;

// Copies the QDate's year, month and day one for one into the chrono fields, so a QDate of day 5
// in month 3 gives month{3} and day{5}; month and day are cast because chrono::month and
// chrono::day take unsigned values.
docs::Date dateOf(const QDate& d) {
    return docs::Date{std::chrono::year{d.year()},
                      std::chrono::month{static_cast<unsigned>(d.month())},
                      std::chrono::day{static_cast<unsigned>(d.day())}};
}

// Every date edit of the form shows day.month.year with a calendar popup; the object name lets the
// control be found by name.
QDateEdit* dateEdit(const QDate& date, const char* name, QWidget* parent) {
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

}  // namespace

NoticeSelectionDialog::NoticeSelectionDialog(const QDate& today, QWidget* parent)
    : FormDialog(parent) {
    setObjectName(QStringLiteral("TPerSelect"));
    setWindowTitle(qs(docs::kSelectionCaption));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // headerBand hands back its label through Titlu_; the text stays empty here because run() sets
    // it for each kind.
    root->addWidget(headerBand(QString(), this, &Titlu_));
    Titlu_->setObjectName(QStringLiteral("Titlu"));

    // The controls are made in the order Enter walks through them.
    Village_ = villageChooser(qs(docs::kVillageControl), 260, this);
    // Both roll boxes and the first-number box start with the text set below, not with a blank.
    FromRol_ = new NumericEdit(kRollDigits, 0, this);
    FromRol_->setObjectName(qs(docs::kFromRolControl));
    ToRol_ = new NumericEdit(kRollDigits, 0, this);
    ToRol_->setObjectName(qs(docs::kToRolControl));
    CalcDate_ = dateEdit(today, "CalcDate", this);
    // The registration number and its date sit in their own group box, so their captions are made
    // with the group as parent (see captionFor).
    auto* numbers = new QGroupBox(QStringLiteral("Numere de inregistrare"), this);
    numbers->setObjectName(QStringLiteral("NumereInregistrare"));
    FirstNumber_ = new NumericEdit(kNumberDigits, 0, numbers);
    FirstNumber_->setObjectName(QStringLiteral("FirstNumber"));
    RegDate_ = dateEdit(today, "RegDate", numbers);

    FromRol_->setText(QStringLiteral("0"));
    ToRol_->setText(QStringLiteral("1"));
    FirstNumber_->setText(QStringLiteral("1"));

    auto* fields = fieldGrid();
    // The village chooser spans three columns and column 3 takes the spare width, so the chooser
    // widens with the form while the narrow fields keep their size.
    addField(fields, 0, QStringLiteral("Localitatea"), Village_, 3);
    addField(fields, 1, QStringLiteral("incepand cu numarul de ROL"), FromRol_);
    addField(fields, 2, QStringLiteral("pana la numarul de ROL"), ToRol_);
    addField(fields, 3, QStringLiteral("Situatia se va calcula la data de"), CalcDate_);
    fields->setColumnStretch(3, 1);
    root->addLayout(fields);

    auto* numbersLayout = new QHBoxLayout(numbers);
    numbersLayout->setContentsMargins(12, 8, 12, 10);
    numbersLayout->setSpacing(10);
    numbersLayout->addWidget(captionFor(QStringLiteral("incepand cu nr."), FirstNumber_));
    numbersLayout->addWidget(FirstNumber_);
    numbersLayout->addSpacing(12);
    numbersLayout->addWidget(captionFor(QStringLiteral("din data"), RegDate_));
    numbersLayout->addWidget(RegDate_);
    numbersLayout->addStretch(1);
    auto* numbersHost = new QVBoxLayout;
    numbersHost->setContentsMargins(18, 4, 18, 6);
    numbersHost->addWidget(numbers);
    root->addLayout(numbersHost);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 12, 18, 16);
    buttons->setSpacing(10);
    Raporteaza_ = formButton(QStringLiteral("&Raporteaza"), "Raporteaza", this);
    Renunt_ = formButton(QStringLiteral("R&enunt"), "Renunt", this);
    buttons->addStretch(1);
    buttons->addWidget(Raporteaza_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);

    // The Tab chain repeats the creation order, crossing from the calculation date into the group
    // box and ending on the two buttons.
    setTabOrder(Village_, FromRol_);
    setTabOrder(FromRol_, ToRol_);
    setTabOrder(ToRol_, CalcDate_);
    setTabOrder(CalcDate_, FirstNumber_);
    setTabOrder(FirstNumber_, RegDate_);
    setTabOrder(RegDate_, Raporteaza_);
    setTabOrder(Raporteaza_, Renunt_);

    setEnterPresses(RegDate_, Raporteaza_);
    connect(Raporteaza_, &QPushButton::clicked, this, &NoticeSelectionDialog::onReportClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

bool NoticeSelectionDialog::run(docs::NoticeKind kind, const std::vector<std::string>& villages) {
    // The heading is the only part that changes with the kind; the fields keep the values of the
    // previous run.
    Titlu_->setText(qs(docs::noticeKindInfo(kind).title));
    // No "all villages" line is offered here, unlike the roll selection: a notice run always names
    // one village.
    fillVillages(Village_, villages);
    // Resized on each run because the heading text, and with it the needed width, changes with the
    // kind.
    adjustSize();
    Village_->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

void NoticeSelectionDialog::onReportClicked() {
    docs::NoticeSelection s;
    s.village = ss(Village_->currentText());
    // The boxes take digits only: a blank is 0.
    s.fromRol = docs::rollNumber(ss(FromRol_->text())).value_or(0);
    s.toRol = docs::rollNumber(ss(ToRol_->text())).value_or(0);
    s.firstNumber = docs::rollNumber(ss(FirstNumber_->text())).value_or(0);
    // Writing the parsed numbers back shows in the boxes the values the check and the report use,
    // e.g. a blank box becomes "0".
    FromRol_->setText(QString::number(s.fromRol));
    ToRol_->setText(QString::number(s.toRol));
    FirstNumber_->setText(QString::number(s.firstNumber));
    s.date = dateOf(CalcDate_->date());
    s.registrationDate = dateOf(RegDate_->date());
    // guarded runs the check; the mapper turns the control name the check names into the widget it
    // stands for: the from and to roll names give their boxes, any other name gives the village
    // chooser.
    const bool passed = guarded(
        this, [&] { docs::checkSelection(s); },
        [this](const std::string& control) -> QWidget* {
            if (control == docs::kFromRolControl) return FromRol_;
            if (control == docs::kToRolControl) return ToRol_;
            return Village_;
        });
    if (!passed) return;
    // Stored only after the check passes, so a refused click leaves the previously accepted
    // selection in place.
    selection_ = s;
    accept();
}

}  // namespace rarove::gui
