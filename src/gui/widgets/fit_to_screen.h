// Windows on small screens: every window opens centred on the screen that holds the main
// strip and never larger than its available area. A window whose content is taller than that
// puts the content in a scrolling body (scrollingBody) and keeps its buttons outside it, so
// they stay in view.
#pragma once

class QApplication;
class QRect;
class QScreen;
class QScrollArea;
class QWidget;

namespace rarove::gui {

// The window whose screen every other window opens on (the main strip).
void setMainStrip(QWidget* window);

// The screen of the main strip; else the one of `window`'s parent, else the primary screen.
QScreen* screenFor(const QWidget* window);

// Makes `window` no larger than the available area of its screen and centres it there.
void fitToScreen(QWidget* window);

// Does fitToScreen for every window of the application as it is shown (the main strip
// places itself).
void fitEveryWindow(QApplication& app);

// A frameless scrolling area around `content`, for the part of a window that may be taller
// than the screen; it asks only for a small height and scrolls what does not fit.
QScrollArea* scrollingBody(QWidget* content, QWidget* parent);

}  // namespace rarove::gui
