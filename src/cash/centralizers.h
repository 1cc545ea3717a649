// The collection centralizers: the receipt lines of Chitante.dbf of a period (DATAI from
// the start to the end date, both included) broken down for the accountant, each written
// as a one-sheet workbook:
//
//   1 "Chitante - Denumire Cont"    one row per document, one block of columns per tax kind
//                                   index, group, person type and code ("C", "O")
//   2 "Chitante - Numar Cont"       the same per classification code ("C", "O", "V" asked)
//   3 "Chitante - Incasator"        one row per series, number, date and cashier ("C", "O")
//   4 "Conturi - Incasatori total"  per group, person type, code and cashier ("C", "O")
//   5 "Conturi - Totaluri"          five sums per code ("C", "O", "V" asked)
//   6 "Centralizator compensari"    report 1 over the accounting notes ("N")
//
// Reports 1, 2, 3 and 6 cover one cashier's lines or all of them (centralizerCashier());
// reports 4 and 5 always cover every cashier. Every amount lands in exactly one cell: a
// line goes to the block of its own group, person type and code, several lines of one
// document in one block add up, and a fee block shows the line's TOTAL, so a document's
// cells add up to its total and the column totals to the grand total. Sums are held in
// 64 bits: a year's totals above 999 999 lei are shown whole.
//
// The sheet is built in memory (buildCentralizer); the caller saves it under the report's
// stem in the output folder and opens it (publishSpreadsheet), or prints it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "app/accounts.h"
#include "cash/spreadsheet.h"

namespace rarove::db {
class Database;
}
namespace rarove::app {
class Settings;
}

namespace rarove::cash {

enum class Centralizer {
    ByGroup = 1,        // "Chitante - Denumire Cont"
    ByCode = 2,         // "Chitante - Numar Cont"
    ReceiptList = 3,    // "Chitante - Incasator"
    CashierTotals = 4,  // "Conturi - Incasatori total"
    CodeTotals = 5,     // "Conturi - Totaluri"
    Compensations = 6,  // "Centralizator compensari" (main menu)
};

struct CentralizerInfo {
    std::string_view caption;  // the button or menu entry
    std::string_view title;    // in the sheet
    std::string_view stem;     // of the file in the output folder
    bool scoped;               // one cashier's lines, or all (centralizerCashier)
    bool takesTransfers;       // "Inclusiv platile prin virament" is offered
};
const CentralizerInfo& centralizerInfo(Centralizer report);

// Texts of the progress window shown while a report is built.
inline constexpr std::string_view kCreatingCentralizer = "Creez Centralizatorul...";
inline constexpr std::string_view kSearchingReceipts = "Caut chitantele...";
inline constexpr std::string_view kMakingList = "Generez lista...";
inline constexpr std::string_view kPreparingCentralizer = "Pregatesc centralizatorul ...";
inline constexpr std::string_view kTransfersCheck = "Inclusiv platile prin virament";

struct CentralizerRequest {
    Centralizer report = Centralizer::ByGroup;
    std::chrono::year_month_day from, to;
    // "Inclusiv platile prin virament": adds the transfers ("V") to reports 2 and 5;
    // ignored by the others.
    bool transfers = false;
    // The "Operator" chosen (in the register, or the register's last choice of the run
    // for report 6): a cashier's name, or "" / " * indiferent *" for all.
    std::string operatorName;
};

// The cashier whose lines a scoped report covers, "" for all: a CASIER always gets his
// own name (naming anybody else is refused with "Nu aveti ce cauta aici!" at the
// operator); ADMIN and OPERATOR DE ROL get the operator chosen. Refuses a user who is not
// logged in.
std::string centralizerCashier(const app::CurrentUser& user, std::string_view chosenOperator);

// Called while a report is built: the progress window's text and how far it is (0-100).
using CentralizerProgress = std::function<void(std::string_view text, int percent)>;

// Builds the report's sheet. Refuses "Perioada incorecta!" for a start after the end, and
// as centralizerCashier() for a scoped report; database errors pass on.
SpreadsheetWriter buildCentralizer(db::Database& db, const app::Settings& settings,
                                   const app::CurrentUser& user, const CentralizerRequest& request,
                                   const CentralizerProgress& progress = {});

}  // namespace rarove::cash
