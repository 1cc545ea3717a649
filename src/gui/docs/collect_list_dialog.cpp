/*
 * A modal dialog that asks what the list to collect should include: village, date and two
 * checkboxes. Call run() after construction. It refills the village chooser and opens the dialog.
 * "Arata Lista" then builds a docs::CollectListRequest from the controls and checks it against the
 * construction date. Only when the check passes is the request stored and the dialog accepted, so
 * request() is meaningful only after run() returned true.
 */
#include "gui/docs/collect_list_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/docs/selection_fields.h"

namespace rarove::gui {

namespace {

// Rebuilds the QDate's year, month and day as a docs::Date from std::chrono parts; month and day
// are cast to unsigned because the chrono month and day types take unsigned values.
docs::Date dateOf(const QDate& d) {
    return docs::Date{std::chrono::year{d.year()},
                      std::chrono::month{static_cast<unsigned>(d.month())},
                      std::chrono::day{static_cast<unsigned>(d.day())}};
}

}  // namespace

CollectListDialog::CollectListDialog(const QDate& today, QWidget* parent)
    : FormDialog(parent), today_(today) {
    setObjectName(QStringLiteral("TAddListDeInc"));
    setWindowTitle(qs(docs::kCollectListTitle));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(headerBand(qs(docs::kCollectListHeading), this));

    Village_ = villageChooser(qs(docs::kCollectVillageControl), 240, this);
    Date_ = new QDateEdit(today, this);
    Date_->setObjectName(qs(docs::kCollectDateControl));
    Date_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Date_->setCalendarPopup(true);
    Plusuri_ = new QCheckBox(qs(docs::kWithCreditsCaption), this);
    Plusuri_->setObjectName(QStringLiteral("Plusuri"));
    FaraDebite_ = new QCheckBox(qs(docs::kWithoutDebtsCaption), this);
    FaraDebite_->setObjectName(QStringLiteral("FaraDebite"));

    auto* fields = fieldGrid();
    addField(fields, 0, QStringLiteral("Localitatea"), Village_, 2);
    addField(fields, 1, QStringLiteral("la data de"), Date_);
    fields->addWidget(Plusuri_, 2, 0, 1, 3);
    fields->addWidget(FaraDebite_, 3, 0, 1, 3);
    fields->setColumnStretch(2, 1);
    root->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 12, 18, 16);
    buttons->setSpacing(10);
    ArataLista_ = formButton(QStringLiteral("&Arata Lista"), "ArataLista", this);
    Renunt_ = formButton(QStringLiteral("R&enunt"), "Renunt", this);
    buttons->addStretch(1);
    buttons->addWidget(ArataLista_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);

    setTabOrder(Village_, Date_);
    setTabOrder(Date_, Plusuri_);
    setTabOrder(Plusuri_, FaraDebite_);
    setTabOrder(FaraDebite_, ArataLista_);
    setTabOrder(ArataLista_, Renunt_);

    setEnterPresses(FaraDebite_, ArataLista_);
    connect(ArataLista_, &QPushButton::clicked, this, &CollectListDialog::onShowClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

bool CollectListDialog::run(const std::vector<std::string>& villages) {
    // The villages are refilled on every run, with the "any village" entry added through
    // fillVillages, so each opening offers the list passed in at that time.
    fillVillages(Village_, villages, qs(docs::kAnyVillage));
    adjustSize();
    Village_->setFocus(Qt::OtherFocusReason);
    // Only an accept from onShowClicked gives QDialog::Accepted; "Renunt" and closing the window
    // reject.
    return exec() == QDialog::Accepted;
}

void CollectListDialog::onShowClicked() {
    docs::CollectListRequest r;
    r.village = ss(Village_->currentText());
    r.date = dateOf(Date_->date());
    r.withCredits = Plusuri_->isChecked();
    r.withoutDebts = FaraDebite_->isChecked();
    // guarded runs the check; the second lambda maps the control named by a failing check to a
    // widget: the date control name gives the date edit, and any other name falls back to the
    // village chooser.
    const bool passed = guarded(
        this, [&] { docs::checkCollectList(r, dateOf(today_)); },
        [this](const std::string& control) -> QWidget* {
            if (control == docs::kCollectDateControl) return Date_;
            return Village_;
        });
    // A refused attempt returns here with the dialog still open, and request_ keeps its earlier
    // value because it is only assigned after a passing check.
    if (!passed) return;
    request_ = r;
    accept();
}

}  // namespace rarove::gui
