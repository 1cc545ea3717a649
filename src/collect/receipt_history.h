// Receipt history, cancellation and modification: the documents of one household (or the
// documents issued without debit) with their lines, the correction of a document's date,
// series and number, the cancellation of a document from its undo snapshots, and the list
// of cancelled documents with its summary.
//
// A document is the set of `Chitante.dbf` rows sharing one `IDCHIT`. `IDANUL` links it to
// the undo snapshots written when it was posted (`UndelSold.dbf`, `UndelDat.dbf`,
// `UndelDebit.dbf`); documents without debit carry `IDANUL` -1 and `IDGOS` -1.
//
// Refusals are app::Refusal with the system's texts: a balloon complaint at a control, or
// an error message with its title. Nothing has been written when one is thrown. Database
// errors pass through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "collect/messages.h"

#include "app/accounts.h"
#include "db/database.h"

namespace rarove::collect {

// `IDANUL` of a document that has no undo snapshots (documents without debit).
inline constexpr std::int64_t kNoUndo = -1;

// ---- texts ----
inline constexpr std::string_view kHistoryTitle = "Istoric chitante";
inline constexpr std::string_view kDocumentsGridTitle = "  Chitante taiate";
inline constexpr std::string_view kLinesGridTitle = "  Continut chitanta";
inline constexpr std::string_view kNothingToList = "Nu aveti ce lista!";
inline constexpr std::string_view kNotAllowedToModify = "Nu aveti voie aici!";
inline constexpr std::string_view kModifyTitle = "Modificare";
inline constexpr std::string_view kNotAllowedToCancel = "Nu-i voie aici!";
inline constexpr std::string_view kCancelTitle = "Anulare chitanta";
inline constexpr std::string_view kNothingToCancel = kNothingToDelete;
inline constexpr std::string_view kOnlyLastTitle = "Anulare";
inline constexpr std::string_view kOnlyLast = "Nu puteti anula decat ultima chitanta!";
inline constexpr std::string_view kCancelledTitle = "Anulare operatiune";
inline constexpr std::string_view kCancelled = "Operatiunea a fost anulata!";
inline constexpr std::string_view kCopyingProgress = "Anulez chitanta...";
inline constexpr std::string_view kRestoringProgress = "Refac situatia...";
inline constexpr std::string_view kCancelledListTitle = "Chitante anulate";
inline constexpr std::string_view kCancelledListGridTitle = "  Chitante anulate";
inline constexpr std::string_view kNoCancelledDocuments = "Nu exista chitante anulate!";
inline constexpr std::string_view kCancelledSummaryTitle = "CENTRALIZATOR CHITANTE ANULATE";

// ---- whose documents ----
struct HistoryScope {
    // The household `IDGOS`; none for the documents issued without debit.
    std::optional<std::int64_t> household;

    static HistoryScope ofHousehold(std::int64_t idgos) { return {idgos}; }
    static HistoryScope withoutDebit() { return {}; }

    // The row condition on `Chitante.dbf` (and on the balance tables when restoring):
    // "IDGOS=?" with household() as its parameter, or "(IDGOS IS NULL OR IDGOS=-1)".
    std::string rowFilter() const;
    std::vector<db::Value> filterParams() const;
};

// ---- labels ----
// History label: "CHIT." (letter "C" or empty), "N.C." ("N"), "O.P." ("O"), "VIRAM." ("V"),
// any other letter as it is; then " seria " SERIA " nr." NR " / " the date as "dd.MM.yyyy".
// `isoDate` is the `DATAI` value as the engine gives it ("2010-03-15", or empty).
std::string historyLabel(std::string_view tip, std::string_view series, std::int64_t number,
                         std::string_view isoDate);
// Cancelled-list label: "Chit." ("C"), "N.C.", "O.P.", any other letter as it is; then
// SERIA directly, " nr." NR " / " the date.
std::string cancelledLabel(std::string_view tip, std::string_view series, std::int64_t number,
                           std::string_view isoDate);

// ---- history ----
// One row of the lower grid: a line of a document.
struct HistoryLine {
    std::int64_t idchit = 0;
    std::string group;                  // GRUPA
    std::int64_t arrears = 0;           // RESTANTA ("Rest.")
    std::int64_t arrearsIncreases = 0;  // MAJOREST ("Penal. rest.")
    std::int64_t advance = 0;           // DEPOZIT ("Avans")
    std::int64_t current = 0;           // CURENT ("Curent")
    std::int64_t currentIncreases = 0;  // MAJOR ("Penalit.")
    std::int64_t reduction = 0;         // REDUCERE ("Reducere")
    std::int64_t total = 0;             // TOTAL ("Suma")
};

// One row of the upper grid: a document with its label and the total of its rows.
struct HistoryDocument {
    std::int64_t idchit = 0;
    std::int64_t idanul = kNoUndo;
    std::string label;     // "Document justificativ"
    std::string payer;     // PLATNUME ("Platitor")
    std::string cashier;   // INCANUME ("Casier")
    std::int64_t sum = 0;  // "Suma"
};

struct ReceiptHistory {
    // Ordered by IDCHIT. Rows of one document that differ in payer, cashier or label (which
    // a posting never writes) make separate entries, as the grid groups them.
    std::vector<HistoryDocument> documents;
    // Every line of the scope, in the order the rows stand in the table.
    std::vector<HistoryLine> lines;

    // The lines of one document (the lower grid once that document is selected).
    std::vector<HistoryLine> linesOf(std::int64_t idchit) const;
    const HistoryDocument* find(std::int64_t idchit) const;
};

ReceiptHistory loadHistory(db::Database& db, const HistoryScope& scope);

// ---- roles ----
// The history's "Modifica": every logged-in role but `CASIER`.
bool canModifyDocuments(app::Role role);
// "Anuleaza": `ADMIN` only.
bool canCancelDocuments(app::Role role);

// ---- modification ("Modificare") ----
struct DocumentHeader {
    std::string date;         // DATAI as ISO text "YYYY-MM-DD"
    std::string series;       // SERIA, up to 10 characters
    std::int64_t number = 0;  // NR, up to 10 digits
};

// The date, series and number of the document's first row, as the dialog opens with them.
// Refuses: a role that may not modify, "Nu aveti voie aici!" at "Modifica"; no such
// document, "Nu aveti ce modifica!" at the grid.
DocumentHeader documentHeader(db::Database& db, app::Role role, std::int64_t idchit);

// Sets DATAI, SERIA (upper-cased) and NR of every row of the document in one statement.
// Balances, counters (the cashier's `CHIT` included) and snapshots are not touched.
// Refuses as documentHeader(), and a number not above 0 with "Numar incorect!" at
// "Numarul". Returns the number of rows changed.
std::int64_t modifyDocument(db::Database& db, app::Role role, std::int64_t idchit,
                            const DocumentHeader& header);

// ---- cancellation ("Anuleaza") ----
// The scope a document belongs to: its household, or the documents without debit when its
// IDGOS is empty or -1. None when no row has that IDCHIT.
std::optional<HistoryScope> scopeOfDocument(db::Database& db, std::int64_t idchit);

// The confirmation question for cancelling the document: "Stergem chitanta " + its label +
// " ?" (title "Anulare chitanta"). Refuses: a role other than `ADMIN`, "Nu-i voie aici!" at
// "Anuleaza"; no such document in the scope, error "Nu aveti ce sterge!" (title
// "Anulare chitanta").
std::string cancelQuestion(db::Database& db, app::Role role, const HistoryScope& scope,
                           std::int64_t idchit);

struct CancelResult {
    std::int64_t rowsMoved = 0;     // rows copied to ChitAnul.dbf and deleted from Chitante.dbf
    bool restored = false;          // balances were put back from undo snapshots
    std::int64_t restoredRows = 0;  // rows of SoldCalc.dbf, Datorii.dbf, Debit.dbf put back
};

// Cancels the document, after the user said yes to cancelQuestion(), as one unit of work:
// every row of the document is copied, every field of it, to ChitAnul.dbf and deleted from
// Chitante.dbf; for a document with an undo identifier the rows of the scope named in its
// snapshots get back their values from before the posting, and the snapshots are deleted.
// Either all of it is done or none of it.
//
// Refuses as cancelQuestion(), checked again inside the unit of work, and a document with
// an undo identifier that is not the last one of its scope (the highest IDCHIT now in
// Chitante.dbf) with error "Nu puteti anula decat ultima chitanta!" (title "Anulare").
// Documents without an undo identifier cancel in any order. On success the caller shows
// "Operatiunea a fost anulata!" (title "Anulare operatiune") and recalculates the account.
CancelResult cancelDocument(db::Database& db, app::Role role, const HistoryScope& scope,
                            std::int64_t idchit);

// ---- cancelled documents ("Chitante anulate") ----
struct CancelledDocument {
    std::int64_t idchit = 0;
    std::string tip, series;
    std::int64_t number = 0;
    std::string date;      // DATAI as ISO text
    std::string village;   // SATUL ("Localitatea")
    std::string rol;       // ROL
    std::string label;     // "Document justificativ"
    std::string holder;    // NUMEP ("Titular")
    std::string cashier;   // INCANUME ("Casier")
    std::int64_t sum = 0;  // "Suma"
};

// The column whose title was clicked; None keeps the order by date and IDCHIT.
enum class CancelledSort { None, Document, Village, Rol, Sum, Holder, Cashier };

// One entry per cancelled document, by date and IDCHIT, then re-sorted by the column
// (ties keep the order by date and IDCHIT). Empty when ChitAnul.dbf has no rows: the window
// then shows "Nu exista chitante anulate!" (title "Chitante anulate") and does not open.
std::vector<CancelledDocument> loadCancelled(db::Database& db,
                                             CancelledSort sort = CancelledSort::None);

// The lines of a cancelled document (the lower grid: "Grupa", "Rest.", "Majorari", "Avans",
// "Curent", "Majorari", "Reducere", "Suma").
std::vector<HistoryLine> cancelledLines(db::Database& db, std::int64_t idchit);

// The landscape summary "CENTRALIZATOR CHITANTE ANULATE" of the list as shown.
struct CancelledSummaryRow {
    int position = 0;      // "Nr." / "crt."
    std::string document;  // "Document justificativ"
    std::string cashier;   // "Operator"
    std::string holder;    // "Titular"
    std::int64_t sum = 0;  // "Suma"
    std::string rol;       // "ROL"
    std::string village;   // "Localitatea"
};
struct CancelledSummary {
    std::string header;  // "Primaria " + the municipality setting PrimariaLab
    std::string title;   // "CENTRALIZATOR CHITANTE ANULATE"
    std::vector<CancelledSummaryRow> rows;
    std::int64_t total = 0;  // the sum of the rows
};

// Refuses an empty list with "Nu aveti ce lista!" at "Listeaza".
CancelledSummary cancelledSummary(const std::vector<CancelledDocument>& list,
                                  std::string_view municipality);

}  // namespace rarove::collect
