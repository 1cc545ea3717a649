/*
 * Edits how one grouped line of a posting is split into six parts. Each entry of kFields ties a
 * line edit to a DocumentLine member through a member pointer. The constructor fills the edits
 * from the first line whose GRUPA matches, and onSaveClicked reads them back into a LineSplit in
 * the same order. Saving stays disabled until the cashier types in a field. The new split goes
 * through collect::changeLineSplit, and the dialog closes only when that call goes through.
 */
#include "gui/collect/tax_line_details_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace rarove::gui {

namespace {

// One edit of the dialog: its band caption, its label, its object name, and the DocumentLine
// member it shows.
struct SplitField {
    const char* band;
    const char* label;
    const char* name;
    std::int64_t collect::DocumentLine::*line;
};
// The order is shared: entry i is grid column i, fields_[i], and parts[i] in onSaveClicked. The
// first three fall under the RESTANTA band and the last three under CURENT.
constexpr SplitField kFields[6] = {
    {"RESTANTA", "Ramasita", "RESTANTA", &collect::DocumentLine::RESTANTA},
    {"RESTANTA", "Majorari", "MAJOREST", &collect::DocumentLine::MAJOREST},
    {"RESTANTA", "Sold", "DEPOZIT", &collect::DocumentLine::DEPOZIT},
    {"CURENT", "Curente", "CURENT", &collect::DocumentLine::CURENT},
    {"CURENT", "Majorari", "MAJOR", &collect::DocumentLine::MAJOR},
    {"CURENT", "Reducere", "REDUCERE", &collect::DocumentLine::REDUCERE},
};

}  // namespace

TaxLineDetailsDialog::TaxLineDetailsDialog(collect::Posting& posting, std::string group,
                                           QWidget* parent)
    : FormDialog(parent), posting_(posting), group_(std::move(group)) {
    setObjectName(QStringLiteral("TFModificare"));
    setWindowTitle(qs(collect::kLineDetailsTitle));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Only the first line of the group is shown; when no line has the group, the six edits start
    // empty.
    const auto line = std::find_if(posting_.lines.begin(), posting_.lines.end(),
                                   [this](const auto& l) { return l.GRUPA == group_; });

    auto* root = new QVBoxLayout(this);
    root->addWidget(headerBand(qs(group_), this));
    auto* grid = new QGridLayout;
    grid->addWidget(boldLabel(QStringLiteral("RESTANTA"), this), 0, 0, 1, 3, Qt::AlignCenter);
    grid->addWidget(boldLabel(QStringLiteral("CURENT"), this), 0, 3, 1, 3, Qt::AlignCenter);
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QLatin1String(kFields[i].label), this), 1, i);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(kFields[i].name));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // An optional minus sign and at most nine digits, so "-123456789" is the smallest value a
        // field can hold.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), edit));
        takeWholeLeiOnly(edit);
        if (line != posting_.lines.end()) edit->setText(QString::number((*line).*kFields[i].line));
        grid->addWidget(edit, 2, i);
        fields_[i] = edit;
    }
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Memoreaza_ = new QPushButton(QStringLiteral("&Memoreaza"), this);
    Memoreaza_->setObjectName(QStringLiteral("BMemoreaza"));
    // setText in the loop above does not emit textEdited, so prefilled values leave the button off
    // until the cashier types.
    Memoreaza_->setEnabled(false);
    Renunt_ = new QPushButton(QStringLiteral("&Renunt"), this);
    Renunt_->setObjectName(QStringLiteral("BRenunt"));
    buttons->addWidget(Memoreaza_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);
    // Without auto-default, Enter in a field does not press the focused button.
    for (auto* b : {Memoreaza_, Renunt_})
        b->setAutoDefault(false);

    for (auto* edit : fields_)
        connect(edit, &QLineEdit::textEdited, Memoreaza_, [this] { Memoreaza_->setEnabled(true); });
    connect(Memoreaza_, &QPushButton::clicked, this, &TaxLineDetailsDialog::onSaveClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
    fields_[0]->setFocus(Qt::OtherFocusReason);
}

void TaxLineDetailsDialog::onSaveClicked() {
    collect::LineSplit split;
    std::int64_t* parts[6] = {&split.RESTANTA, &split.MAJOREST, &split.DEPOZIT,
                              &split.CURENT,   &split.MAJOR,    &split.REDUCERE};
    for (int i = 0; i < 6; ++i)
        *parts[i] = fields_[i]->text().toLongLong();
    // On failure the dialog stays open with the typed values, so the cashier can correct them.
    if (guarded(this, [&] { collect::changeLineSplit(posting_, group_, split); })) accept();
}

bool TaxLineDetailsDialog::edit(const collect::HouseholdAccount& account, collect::Posting& posting,
                                const std::string& group, QWidget* parent) {
    // For a group the account does not allow, nothing opens and false comes back.
    if (!collect::lineDetailsAvailable(account, group)) return false;
    TaxLineDetailsDialog window(posting, group, parent);
    return window.exec() == QDialog::Accepted;
}

}  // namespace rarove::gui
