// "Preluare date din Reg.Agricol": the main form's command that imports a saved copy of the
// agricultural register. It asks for the file ("Incarcare din Registrul Agricol"), shows the
// progress window over the main form with each step's caption and rows, asks whether to go
// on, and tells the outcome through the message dialog; the household register's village
// chooser takes the new village list afterwards.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace rarove::app {
struct AppState;
class Settings;
}  // namespace rarove::app
namespace rarove::db {
class Database;
}

namespace rarove::gui {

class StartupWindow;

// Asks for the archive's path; an empty text when the user cancels.
using AgriPathChooser = std::function<QString(QWidget* parent)>;

// The program's open dialog: "Incarcare din Registrul Agricol", "Salvare Registru Agricol"
// files matching "*.ra".
QString askAgriculturalArchive(QWidget* parent);

// The whole import from the file chosen over `owner`. Returns true when it went through.
bool importAgriculturalRegister(app::AppState& state, db::Database& db,
                                const app::Settings& settings, QWidget* owner,
                                const AgriPathChooser& chooser = &askAgriculturalArchive);

std::function<void()> agriculturalImportCommand(StartupWindow& startup, QWidget* owner,
                                                AgriPathChooser chooser = &askAgriculturalArchive);

}  // namespace rarove::gui
