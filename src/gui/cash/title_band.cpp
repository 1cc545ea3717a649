/*
 * Builds a fixed-height gradient band holding a bold white title label, optionally handing the
 * label back to the caller.
 */
#include "gui/cash/title_band.h"

#include <QHBoxLayout>
#include <QLabel>

#include "gui/app/look.h"

namespace rarove::gui {

GradientBand* titleBand(QWidget* parent, const QString& text, QLabel** label) {
    auto* band = new GradientBand(parent);
    band->setColors(colorFromWindows(13869697), colorFromWindows(10247990));
    band->setFixedHeight(38);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(14, 0, 14, 0);
    auto* title = new QLabel(text, band);
    title->setObjectName(QStringLiteral("Titlu"));
    QFont font = title->font();
    font.setBold(true);
    // The title is 1.15 times the inherited point size, for example 10 pt becomes 11.5 pt.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    layout->addWidget(title);
    // label may be null when the caller needs no handle.
    if (label) *label = title;
    return band;
}

}  // namespace rarove::gui
