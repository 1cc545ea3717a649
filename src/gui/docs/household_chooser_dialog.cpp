/*
 * Builds and drives the modal household chooser. It has a village box, an editable holder box that
 * is refilled for each village, an optional panel supplied by another caller, and the "Am ales"
 * and "Renunt" buttons. run() binds a HouseholdChooser for the length of one exec and clears it
 * afterwards, so onVillageChanged lists no holders and onChooseClicked does nothing outside a run.
 * A choice is checked by the caller's check_ when one is set, otherwise by the chooser's own
 * choose, inside guarded; the dialog is accepted only when that check passes.
 */
#include "gui/docs/household_chooser_dialog.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/docs/selection_fields.h"

namespace rarove::gui {

HouseholdChooserDialog::HouseholdChooserDialog(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("TAlegeROLF"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // headerBand hands back its heading label through the out-pointer, which fills Titlu_.
    root->addWidget(headerBand(qs(docs::kChooserHeading), this, &Titlu_));
    Titlu_->setObjectName(QStringLiteral("Titlu"));

    Village_ = villageChooser(qs(docs::kChooserVillageControl), 320, this);
    // The holder can be typed: the text completes from the village's list.
    Holder_ = new QComboBox(this);
    Holder_->setObjectName(qs(docs::kChooserHolderControl));
    Holder_->setEditable(true);
    // Typed text is never added as an item, so the list stays exactly the village's holders. The
    // typed text still reaches the check as currentText.
    Holder_->setInsertPolicy(QComboBox::NoInsert);
    Holder_->setMaxVisibleItems(20);
    Holder_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // As the user types, the box fills in the rest of the first matching holder, ignoring case.
    Holder_->completer()->setCompletionMode(QCompleter::InlineCompletion);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(18, 14, 18, 8);
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(10);
    // Both rows come from one table: the label sits right-aligned in column 0 and the combo in
    // column 1, which takes all the extra width.
    const std::pair<const char*, QComboBox*> rows[] = {{"Localitatea", Village_},
                                                       {"Titular / ROL", Holder_}};
    int row = 0;
    for (const auto& [text, combo] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(combo);
        fields->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(combo, row, 1);
        ++row;
    }
    fields->setColumnStretch(1, 1);
    root->addLayout(fields);

    // The host has no vertical margins and the root has no spacing, so it adds no height while it
    // is empty.
    panelHost_ = new QVBoxLayout;
    panelHost_->setContentsMargins(18, 0, 18, 0);
    root->addLayout(panelHost_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 12, 18, 16);
    buttons->setSpacing(10);
    AmAles_ = formButton(QStringLiteral("&Am ales"), "AmAles", this);
    Renunt_ = formButton(QStringLiteral("&Renunt"), "Renunt", this);
    buttons->addStretch(1);
    buttons->addWidget(AmAles_);
    buttons->addWidget(Renunt_);
    root->addLayout(buttons);

    setTabOrder(Village_, Holder_);
    setTabOrder(Holder_, AmAles_);
    setTabOrder(AmAles_, Renunt_);

    setEnterPresses(Village_, AmAles_);
    setEnterMoves(Holder_);
    connect(Village_, &QComboBox::currentIndexChanged, this,
            &HouseholdChooserDialog::onVillageChanged);
    connect(AmAles_, &QPushButton::clicked, this, &HouseholdChooserDialog::onChooseClicked);
    connect(Renunt_, &QPushButton::clicked, this, &QDialog::reject);
}

bool HouseholdChooserDialog::run(const docs::HouseholdChooser& chooser, const QString& caption) {
    setWindowTitle(caption);
    chooser_ = &chooser;
    // Cleared so that a run ended with "Renunt" does not leave the previous run's household in
    // chosen().
    chosen_ = docs::ChooserEntry{};
    {
        // Signals are blocked so that clear and addItem do not call onVillageChanged once per
        // item. It is called once, explicitly, after the block.
        const QSignalBlocker quiet(Village_);
        Village_->clear();
        for (const auto& v : chooser.villages())
            Village_->addItem(qs(v));
        // With no villages the index is -1 and the text empty, so onVillageChanged asks the
        // chooser for the entries of an empty village name.
        Village_->setCurrentIndex(Village_->count() > 0 ? 0 : -1);
    }
    onVillageChanged();
    adjustSize();
    Village_->setFocus(Qt::OtherFocusReason);
    const bool accepted = exec() == QDialog::Accepted;
    // Cleared after exec because the chooser belongs to the caller and may not live beyond this
    // call.
    chooser_ = nullptr;
    return accepted;
}

void HouseholdChooserDialog::setPanel(QWidget* panel) {
    if (panel_) {
        // The old panel leaves the layout, is hidden and is unparented, so the dialog no longer
        // deletes it and its owner must.
        panelHost_->removeWidget(panel_);
        panel_->hide();
        panel_->setParent(nullptr);
    }
    panel_ = panel;
    if (panel_) {
        panelHost_->addWidget(panel_);
        panel_->show();
        // Enter and Tab walk from the holder through the panel's boxes to "Am ales".
        QWidget* previous = Holder_;
        // This walks the focus chain that starts after the panel. It stops at the first widget
        // outside the panel or when the chain comes back to the panel, and links every
        // tab-focusable descendant in turn. For example, a panel holding a label, a date box and a
        // number box gives Holder → date → number → "Am ales".
        for (QWidget* w = panel_->nextInFocusChain(); w && w != panel_; w = w->nextInFocusChain()) {
            if (!panel_->isAncestorOf(w)) break;
            if (!(w->focusPolicy() & Qt::TabFocus)) continue;
            setTabOrder(previous, w);
            previous = w;
        }
        setTabOrder(previous, AmAles_);
    }
    // Resized so the form grows or shrinks with the panel.
    adjustSize();
}

void HouseholdChooserDialog::onVillageChanged() {
    // The form stays disabled while the holders are listed again.
    const QPointer<QWidget> focus = focusWidget();
    setEnabled(false);
    Holder_->clear();
    if (chooser_) {
        for (const auto* entry : chooser_->entries(ss(Village_->currentText())))
            Holder_->addItem(qs(entry->text));
    }
    // No holder is preselected and the edit text is empty, so "Am ales" with nothing typed sends
    // an empty holder text to the check.
    Holder_->setCurrentIndex(-1);
    Holder_->clearEditText();
    setEnabled(true);
    // Focus is restored only when the dialog is shown; inside run() this is called before exec.
    if (focus && isVisible()) focus->setFocus(Qt::OtherFocusReason);
}

void HouseholdChooserDialog::onChooseClicked() {
    if (!chooser_) return;
    docs::ChooserEntry entry;
    const bool passed = guarded(
        this,
        [&] {
            const std::string village = ss(Village_->currentText());
            const std::string holder = ss(Holder_->currentText());
            // Either check may throw a refusal, which guarded shows, and then the dialog stays
            // open.
            entry = check_ ? check_(village, holder) : chooser_->choose(village, holder);
        },
        [this](const std::string& control) -> QWidget* {
            if (control == docs::kChooserVillageControl) return Village_;
            if (control == docs::kChooserHolderControl) return Holder_;
            QWidget* other = findChild<QWidget*>(qs(control));
            return other ? other : static_cast<QWidget*>(Holder_);
        });
    if (!passed) return;
    // chosen_ is set only after a passing check.
    chosen_ = entry;
    accept();
}

}  // namespace rarove::gui
