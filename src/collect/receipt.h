// The printed receipt: what one receipt (the "C" rows of Chitante.dbf sharing an IDCHIT)
// shows, read once and handed to whatever draws it (preview, printer, PDF file).
//
// The rows are grouped by claim (GRUPA, DENUM and the header fields) and ordered by
// GRUPA; each group is one line of the receipt. Payment orders, accounting notes and
// transfers never make a receipt.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {
class Settings;
}

namespace rarove::collect {

inline constexpr const char* kReceiptTitle = "Listare chitanta";
inline constexpr const char* kEmptyReceipt = "Chitanta nu contine nimic!";
// Placeholder of an empty cell.
inline constexpr const char* kNoValue = " - ";
// Line slots of one copy of the receipt.
inline constexpr int kReceiptSlots = 8;

// The receipt holds no row of kind "C": the message is kEmptyReceipt.
class EmptyReceiptError : public std::runtime_error {
public:
    EmptyReceiptError() : std::runtime_error(kEmptyReceipt) {}
};

// Whole lei, all positive: the columns of one line or of the totals.
struct ReceiptAmounts {
    std::int64_t curente = 0;
    std::int64_t restante = 0;
    std::int64_t majorari = 0;
    std::int64_t bonificatie = 0;
    std::int64_t total = 0;  // curente + restante + majorari - bonificatie
};

struct ReceiptLine {
    std::string name;  // GRUPA + " - " + DENUM
    std::string code;  // CODCLAS
    ReceiptAmounts amounts;
};

// The seven cells of one line slot as printed: name, code, Curente, Restante, Majorari,
// Bonificatie, TOTAL. An unused slot has kNoValue in every cell.
using ReceiptSlot = std::array<std::string, 7>;

struct ReceiptData {
    // Issuer, from the settings.
    std::string county;      // "Judetul " + JudetulLab
    std::string issuer;      // PrimariaLab
    std::string fiscalCode;  // CUILab, after "Cod inregistrare fiscala (C.U.I.):"
    std::string locality;    // LocalitateaLab in upper case

    // Document and payer, from the first row.
    std::string series;            // SERIA
    std::string number;            // NR
    std::string date;              // DATAI as "dd.MM.yyyy"
    std::string village;           // SATUL
    std::string rol;               // ROL
    std::string taxpayer;          // NUMEP
    std::string address;           // ADRESA
    std::string payer;             // PLATNUME
    std::string personKind;        // "PF" when TIPF is "F", else "PJ"
    std::string personalCode;      // CNP for "PF", kNoValue for "PJ"
    std::string registrationCode;  // CNP for "PJ", kNoValue for "PF"
    std::string collector;         // INCANUME
    std::string collectorId;       // LEGITIMA

    std::vector<ReceiptLine> lines;  // query order
    ReceiptAmounts totals;
    bool validityNote = false;  // PE_VERSO is "DA"

    // The receipt is printed kReceiptSlots lines to a page: one page, or more when the
    // lines do not fit, so that no line is ever left off a receipt.
    int pageCount() const;
    // The kReceiptSlots slots of page `page` (0-based).
    std::vector<ReceiptSlot> slotsOfPage(int page) const;
    // The totals row as printed: the five amounts.
    std::array<std::string, 5> totalCells() const;
};

// Loads receipt `idchit`: runs the receipt query, fills the header from the first row and
// the settings, the lines and the totals. Reads the switch PE_VERSO of section SERVER of
// the counter file; when it is empty or missing, "DA" is written there and used.
// Throws EmptyReceiptError when the document has no receipt row; database errors pass on.
ReceiptData loadReceipt(db::Database& db, db::CounterFile& counters, const app::Settings& settings,
                        std::int64_t idchit);

// An amount as printed on the receipt: whole lei without separators.
std::string receiptAmount(std::int64_t lei);

}  // namespace rarove::collect
