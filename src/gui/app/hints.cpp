/*
 * Sets the application's tool tip colours and installs a filter that shows each widget's tool tip
 * itself, with the program's hint delay.
 */
#include "gui/app/hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

#include "gui/app/balloon.h"

namespace rarove::gui {

namespace {

class HintDelay : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->toolTip().isEmpty()) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), kHintHideDelayMs);
        // Returning true stops the default tool tip from showing too; widgets with no tool tip are
        // left to the default handling.
        return true;
    }
};

}  // namespace

void installHints(QApplication& app) {
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, Qt::white);
    pal.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(pal);
    app.installEventFilter(new HintDelay(&app));
}

}  // namespace rarove::gui
