// The main strip's document commands ("Liste si Formulare": the notices, summonses and
// enforcement titles of a village, the fiscal certificate and the garnishment address
// and its annex of one taxpayer; "Utilitare" / "Modele listare - Retusare": the
// templates opened for editing). Each run's failures are shown through the message
// dialog; the documents are opened through the program's file opener.
#pragma once

#include <QDate>
#include <filesystem>
#include <optional>
#include <string_view>

#include "docs/notices.h"
#include "docs/taxpayer_documents.h"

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
class NoticeSelectionDialog;
class HouseholdChooserDialog;

// The selection of `kind` in `dialog`, then the generation with the progress window over
// `parent`; the document is written into `outputFolder` and opened. Nothing when the
// dialog was cancelled or the run refused or failed (which has been shown).
std::optional<docs::NoticeRun> runNotices(NoticeSelectionDialog& dialog, db::Database& db,
                                          const app::Settings& settings,
                                          const std::filesystem::path& outputFolder,
                                          docs::NoticeKind kind, QWidget* parent);

// The household chooser captioned for `document`, then the document written into
// `outputFolder` and opened. Nothing when the chooser was cancelled or the document
// refused or failed (which has been shown).
std::optional<docs::TaxpayerDocumentResult> runTaxpayerDocument(
    HouseholdChooserDialog& dialog, db::Database& db, const app::Settings& settings,
    const std::filesystem::path& outputFolder, docs::TaxpayerDocument document, QWidget* parent);

// "Modele listare - Retusare": the template `name` of the data folder (written from its
// default when missing) opened for editing. False when it failed (which has been shown).
bool editTemplateFile(const std::filesystem::path& dataFolder, std::string_view name,
                      QWidget* parent);

// Makes the main strip's document commands usable, over the data folder start-up opened.
// `today` is the day the program started.
void installDocumentCommands(MainWindow& main, StartupWindow& startup, const QDate& today);

}  // namespace rarove::gui
