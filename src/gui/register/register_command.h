// The main form's "Gospodarii" command: opens the household register over the data
// folder that start-up opened. The register form is created on first use and kept.
#pragma once

#include <functional>

class QWidget;

namespace rarove::gui {

class StartupWindow;

std::function<void()> householdRegisterCommand(StartupWindow& startup, QWidget* parent);

}  // namespace rarove::gui
