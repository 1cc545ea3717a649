// The new-year roll-over: the first state of the new year's data folder, built from the
// previous year's.
//
// It copies the settings, accounts, counters, localities, classification codes, households
// and declaration pages of the old folder; applies to the copied pages the patrimony
// changes of the old year's sale and purchase debits; and, when asked, computes what each
// household left unpaid at 31 December of the old year: arrears, increases and
// overpayments of the four main taxes and the fees into PAG8.dbf, the other claims (fines)
// as new dues rows of Datorii.dbf.
//
// The old folder is only read (a read-only opening: nothing is ever written into it).
// Everything is checked before anything is written, and the new state is built in a
// staging folder beside the data folder, started as a copy of its files; only when
// complete are the files swapped into the data folder in one short step under its writer
// lock. Any failure (a refusal, an engine error, a fault of the disk, a killed process)
// leaves the data folder as it was, so the import is still offered there.
//
// Amounts are whole lei; increases are rounded to whole lei, halves to the even leu.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rarove::collect {

// The boxes of the selection form; the copy of households and pages is always done.
struct RolloverChoice {
    bool carryArrears = true;  // "Preia lista de ramasite calculata la 1.ian.a.c."
    bool carryFees = true;     // "Preia taxele restante din anul trecut"
};

// A step's caption, and done of total for its bar.
using RolloverProgress =
    std::function<void(std::string_view caption, std::size_t done, std::size_t total)>;

struct RolloverResult {
    std::vector<std::string> filesCopied;  // names as found in the old folder
    std::int64_t debitsRead = 0;           // sale and purchase debits of the old year
    std::int64_t debitsApplied = 0;        // of them, those that changed a page row
    std::int64_t pageRowsCreated = 0;      // page rows a debit's household lacked
    bool carried = false;                  // the carry computation ran
    std::int64_t households = 0;           // households carried
    std::int64_t pag8RowsWithAmounts = 0;  // PAG8.dbf rows holding carried amounts
    std::int64_t pag8RowsCreated = 0;      // of them, rows the household lacked
    std::int64_t carriedDues = 0;          // fines and other claims added to Datorii.dbf
};

struct RolloverOptions {
    // How long the swap waits for another program's work on the data folder.
    std::chrono::milliseconds lockWait{10000};
};

// Builds the new year in newDataFolder from oldDataFolder; `workingYear` is the new year
// Y, the old year is Y - 1 and amounts are carried as they stood on 31 December Y - 1.
// `workFolder` is the program folder (no working table is written there).
//
// Refuses with app::Refusal, nothing written: a new Gospodar.dbf that holds rows; an old
// folder that lacks one of the tables the steps read (DefZone, Ini, CODCL, Gospodar, Pag1,
// Pag2, Pag4 to Pag8, Debit, and SoldCalc and Datorii when amounts are carried) or a field
// of them the steps read; a sale or purchase debit whose changes name a table other than
// the pages PAG1, PAG2, PAG4 to PAG7 or a field that table lacks (naming IDDEB and the
// field); a data folder changed by someone else while the new state was built. Engine
// and file errors pass on, with the data folder likewise untouched.
RolloverResult rollOver(const std::filesystem::path& oldDataFolder,
                        const std::filesystem::path& newDataFolder,
                        const std::filesystem::path& workFolder, std::chrono::year workingYear,
                        const RolloverChoice& choice, const RolloverProgress& progress = {},
                        const RolloverOptions& options = {});

// ---- the carry of one tax line, as the roll-over computes it ----

// One SoldCalc.dbf row of the old year.
struct CarryTaxLine {
    std::string GRUPA;
    std::int64_t SUMA = 0, REST = 0, SCUTIRE = 0, DATOR = 0, DEPOZ = 0, MAJOR = 0;
};

// What one tax line leaves on 31 December of the old year: the remainder (negative for
// money on account) and the increases carried with it.
struct CarriedTax {
    std::int64_t remainder = 0;
    std::int64_t increases = 0;
};
CarriedTax carryTaxLine(const CarryTaxLine& line, bool noIncrease, std::chrono::year oldYear);

// The column index k of PAG8.dbf for a group: 1 to 4 for the main tax kinds (LINk, PENk,
// SOLDk), 5 to 11 for the fees carried in LINk; 0 for any other group.
int pag8Column(std::string_view group);

// Texts of the roll-over.
inline constexpr std::string_view kStepSettings = "Preiau setarile...";
inline constexpr std::string_view kStepRegister = "Preiau matricola recalculata...";
inline constexpr std::string_view kStepArrears = "Calculez ramasitele...";
// "Operez debite 2009..." for the old year.
std::string debitStepCaption(std::chrono::year oldYear);
inline constexpr std::string_view kRolloverTitle = "Initializare An Nou";
// "Alegeti datele de preluat din 2009" for the old year.
std::string rolloverChoiceHeading(std::chrono::year oldYear);
// The boxes of the selection form, the first always ticked.
inline constexpr std::string_view kBoxRegister = "Preia Matricola actualizata de anul trecut";
inline constexpr std::string_view kBoxArrears = "Preia lista de ramasite calculata la 1.ian.a.c.";
inline constexpr std::string_view kBoxFees = "Preia taxele restante din anul trecut";
// The caption line of the window that shows the roll-over running.
inline constexpr std::string_view kRolloverRunning = "Initializare...";

}  // namespace rarove::collect
