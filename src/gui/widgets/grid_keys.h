// The keyboard and the focus marker of every grid of the program: Tab and Shift+Tab leave a
// grid for the next and previous control (the arrows move between its cells), and the current
// cell of the grid that has the focus wears a frame. Installed once for the application, every
// grid gets it when it is first shown; the lists of combo boxes and completers keep their own.
#pragma once

class QAbstractItemView;
class QApplication;
class QColor;

namespace rarove::gui {

// The colour of the frame around the current cell of a focused grid.
QColor gridFocusColor();

// Sets up one grid (done for every grid once setUpEveryGrid has run).
void setUpGrid(QAbstractItemView* view);

// Sets up every grid of the application as it is first shown.
void setUpEveryGrid(QApplication& app);

}  // namespace rarove::gui
