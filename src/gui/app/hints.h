// The program's hints (tool tips): white, and shown for kHintHideDelayMs.
#pragma once

class QApplication;

namespace rarove::gui {

// Makes every hint of the application white and keeps it up for kHintHideDelayMs
// (see balloon.h), whatever the platform's default.
void installHints(QApplication& app);

}  // namespace rarove::gui
