// Building a centralizer or a bordereau sheet from a form: the progress window over the
// form with the report's texts while the sheet is built, then the workbook saved in the
// output folder under the report's stem and opened. On failure the error display shows
// the engine's text (a refusal its own message) and nothing is opened.
#pragma once

#include <filesystem>

#include "cash/bordereaux.h"
#include "cash/centralizers.h"

class QWidget;

namespace rarove::app {
struct AppState;
class Settings;
}  // namespace rarove::app
namespace rarove::db {
class Database;
}

namespace rarove::gui {

// Each returns the file written and opened; empty when the report failed.
std::filesystem::path makeCentralizer(QWidget* form, const app::AppState& state,
                                      const app::Settings& settings, db::Database& db,
                                      const cash::CentralizerRequest& request);
std::filesystem::path makeBordereau(QWidget* form, const app::AppState& state,
                                    const app::Settings& settings, db::Database& db,
                                    const cash::BordereauKey& key);
std::filesystem::path makeBordereauCentralizer(QWidget* form, const app::AppState& state,
                                               const app::Settings& settings, db::Database& db,
                                               std::chrono::year_month_day from,
                                               std::chrono::year_month_day to);

}  // namespace rarove::gui
