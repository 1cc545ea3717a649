// What every window of the program does without being asked, installed once for the
// application (the program and the GUI tests both call it): grids that Tab leaves and that
// mark their current cell (grid_keys.h); windows that open centred on the main strip's screen
// and never larger than it (fit_to_screen.h); Qt's own texts in Romanian.
#pragma once

class QApplication;

namespace rarove::gui {

void installWindowHabits(QApplication& app);

// Qt's own texts in Romanian (qt_ro.ts, built into the program); part of installWindowHabits.
void installRomanian(QApplication& app);

}  // namespace rarove::gui
