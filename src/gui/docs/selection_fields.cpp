/*
 * Shared pieces of the selection forms: captions tied to their fields, the village chooser and its
 * refill, and the grid the captioned fields stand in. fillVillages keeps the choice across refills
 * by remembering the chosen text before clearing. addField places each caption through captionFor
 * in column 0 and the field from column 1.
 */
#include "gui/docs/selection_fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace rarove::gui {

QLabel* captionFor(const QString& text, QWidget* buddy) {
    // The caption takes the buddy's parent, so the buddy must already have one; a field inside a
    // group box gets its caption inside that group.
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

QComboBox* villageChooser(const QString& name, int minimumWidth, QWidget* parent) {
    auto* chooser = new QComboBox(parent);
    chooser->setObjectName(name);
    chooser->setMinimumWidth(minimumWidth);
    chooser->setMaxVisibleItems(20);
    return chooser;
}

void fillVillages(QComboBox* chooser, const std::vector<std::string>& villages,
                  const QString& first) {
    const QString chosen = chooser->currentText();
    chooser->clear();
    if (!first.isEmpty()) chooser->addItem(first);
    for (const auto& v : villages)
        chooser->addItem(QString::fromStdString(v));
    const int again = chosen.isEmpty() ? -1 : chooser->findText(chosen);
    chooser->setCurrentIndex(again >= 0 ? again : (chooser->count() > 0 ? 0 : -1));
}

QGridLayout* fieldGrid() {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(18, 14, 18, 6);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    return grid;
}

void addField(QGridLayout* grid, int row, const QString& caption, QWidget* field, int span) {
    grid->addWidget(captionFor(caption, field), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    // A spanning field is added without alignment so it stretches over its columns; a
    // single-column field stays left-aligned at its own size.
    if (span > 1)
        grid->addWidget(field, row, 1, 1, span);
    else
        grid->addWidget(field, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace rarove::gui
