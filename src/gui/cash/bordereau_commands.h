// The main menu's "Liste si Formulare" commands of the accounting outputs: "Borderouri
// Debite" > "Borderou detaliat" (the bordereau chosen in "Borderouri"), "Centralizator
// Borderouri" and "Centralizator compensari" (a period chosen in "Alegeti perioada",
// without the transfers box). The compensations cover the operator last chosen in the
// cash register during this run, or every cashier when the register was not opened.
#pragma once

#include "cash/cash_register.h"

namespace rarove::gui {

class MainWindow;
class StartupWindow;

// `choice` is the cash register's choice, kept for the whole run.
void installBordereauCommands(MainWindow& main, StartupWindow& startup,
                              const cash::RegisterChoice& choice);

}  // namespace rarove::gui
