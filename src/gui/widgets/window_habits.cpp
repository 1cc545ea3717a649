/*
 * Installs the window behaviour shared by the whole application: the Romanian Qt texts, then the
 * grid keys, then screen fitting.
 */
#include "gui/widgets/window_habits.h"

#include <QApplication>
#include <QTranslator>

#include "gui/widgets/fit_to_screen.h"
#include "gui/widgets/grid_keys.h"

namespace rarove::gui {

void installRomanian(QApplication& app) {
    // The translator belongs to the application. When the resource fails to load it is deleted and
    // Qt's texts stay untranslated.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/i18n/qt_ro.qm")))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

void installWindowHabits(QApplication& app) {
    installRomanian(app);
    setUpEveryGrid(app);
    fitEveryWindow(app);
}

}  // namespace rarove::gui
