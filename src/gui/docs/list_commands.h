// The main strip's registers and lists ("Liste si Formulare"): the roll register, printed
// directly or exported to a spreadsheet, the matricol registers, the lists of arrears and
// credits and the list to collect. Each run asks its dialog, shows the progress window
// with its caption while the households are gone over, and hands the file to the file
// opener; refusals and failures are shown through the message dialog.
#pragma once

#include <QDate>
#include <filesystem>
#include <optional>

#include "docs/matricol.h"
#include "docs/roll_lists.h"

class QPrinter;
class QWidget;

namespace rarove::db {
class Database;
}
namespace rarove::app {
class Settings;
}

namespace rarove::gui {

class MainWindow;
class StartupWindow;
class RollSelectionDialog;
class CollectListDialog;

// "Registrul de ROL" / "Export in Excel".
std::optional<docs::ReportResult> runRollRegisterExport(RollSelectionDialog& dialog,
                                                        db::Database& db,
                                                        const std::filesystem::path& outputFolder,
                                                        QWidget* parent);

// "Registrul de ROL" / "Listare directa": the question titled "Listare ROL-uri", then
// every page printed on `printer` (the default printer when null) in one job. True when
// printed; a printer that fails is told "Imprimanta nu este pregatita sau nu este
// instalata!".
bool runRollRegisterListing(RollSelectionDialog& dialog, db::Database& db, QWidget* parent,
                            QPrinter* printer = nullptr);

// "Lista cu Ramasite" / "Lista cu Plusuri".
std::optional<docs::ListResult> runBalanceList(RollSelectionDialog& dialog, db::Database& db,
                                               const app::Settings& settings,
                                               const std::filesystem::path& outputFolder,
                                               docs::BalanceListKind kind, QWidget* parent);

// "Lista de incasat".
std::optional<docs::ListResult> runCollectList(CollectListDialog& dialog, db::Database& db,
                                               const app::Settings& settings,
                                               const std::filesystem::path& outputFolder,
                                               QWidget* parent);

// "Registrul Matricol" / each variant.
std::optional<docs::MatricolResult> runMatricol(RollSelectionDialog& dialog, db::Database& db,
                                                const app::Settings& settings,
                                                const std::filesystem::path& outputFolder,
                                                docs::MatricolKind kind, QWidget* parent);

// Makes the commands usable over the data folder start-up opened; `today` is the day the
// program started.
void installListCommands(MainWindow& main, StartupWindow& startup, const QDate& today);

}  // namespace rarove::gui
