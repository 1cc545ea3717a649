// Listing a receipt: right after a receipt is committed and from the receipt history.
// The receipt is previewed when the setting "Arata chitanta inainte de listare" (PREVIEWL)
// is on, else printed on the default printer. Every complaint goes through MessageDialog under
// the title "Listare chitanta"; a failed print never touches the committed receipt, which
// can be listed again from the history.
#pragma once

#include <cstdint>

#include "collect/receipt.h"

class QPrinter;
class QWidget;

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {
class Settings;
}

namespace rarove::gui {

// The two lines of the complaint about a print that failed.
inline constexpr const char* kPrinterNotReady =
    "Imprimanta nu este pregatita sau nu este instalata!\n"
    "Intrati la istoric chitante si listati din nou!";

// Loads receipt `idchit` and lists it. A document without receipt rows gives the error
// "Chitanta nu contine nimic!". `printer`, when given, replaces the default printer (the
// preview prints on it too). Returns true when the receipt was printed or previewed.
bool printReceipt(db::Database& db, db::CounterFile& counters, const app::Settings& settings,
                  std::int64_t idchit, QWidget* parent = nullptr, QPrinter* printer = nullptr);

// Lists a receipt already loaded: the preview when `preview`, else the printer.
bool printReceipt(const collect::ReceiptData& data, bool preview, QWidget* parent = nullptr,
                  QPrinter* printer = nullptr);

}  // namespace rarove::gui
