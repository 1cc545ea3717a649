// The main form's "Registru de Casa" command: opens the cash register over the data folder
// that start-up opened, on the run's choice of day and operator.
#pragma once

#include <functional>

#include "cash/cash_register.h"

class QWidget;

namespace rarove::gui {

class StartupWindow;

// `choice` lives for the whole run (the centralizers read it too).
std::function<void()> cashRegisterCommand(StartupWindow& startup, QWidget* parent,
                                          cash::RegisterChoice& choice);

}  // namespace rarove::gui
