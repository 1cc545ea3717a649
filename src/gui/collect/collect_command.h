// The main form's "Incasari" command: opens the cashier's screen over the data folder that
// start-up opened. The screen is created on first use and kept.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace rarove::gui {

class StartupWindow;

// `printReceipt` prints a committed receipt by IDCHIT; empty prints nothing.
std::function<void()> collectCommand(StartupWindow& startup, QWidget* parent,
                                     std::function<void(std::int64_t)> printReceipt = {});

}  // namespace rarove::gui
