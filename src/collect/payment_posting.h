// Payment posting ("&OPEREAZA" on the household account): turns the amounts typed in the
// "ACHITA" columns into one financial document. It decides the kind of document from the
// signs of the amounts, spreads each amount over the row's money on account, arrears,
// increases, instalments and surplus, and gives (a) the document lines grouped by claim
// group, explanation and letter (FCHIT.dbf), and (b) the new balances of the rows
// (FinalTmp.dbf, FTaxe.dbf, FDebit.dbf). Nothing in the data folder changes here: the
// commit (payment_commit.h) writes the result once the cashier confirms.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"
#include "collect/household_account.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::collect {

using Refusal = app::Refusal;

enum class DocumentKind {
    Receipt,         // "C", "CHITANTA": only positive amounts
    Transfer,        // "V", "VIRAMENT": a receipt for which "VIRAMENT" is chosen
    PaymentOrder,    // "O", "O.P.": only negative amounts
    AccountingNote,  // "N", "N.C.": positive and negative amounts that cancel
};

std::string_view kindLetter(DocumentKind kind);  // "C", "V", "O", "N"
std::string_view kindDocJus(DocumentKind kind);  // "CHITANTA", "VIRAMENT", "O.P.", "N.C."
// The chooser's items in the confirmation: "CHITANTA", "VIRAMENT" for a receipt,
// "Ordin de plata", "Nota contabila".
std::vector<std::string> kindChoices(DocumentKind kind);

inline constexpr std::string_view kPostingTitle = "Operare";
inline constexpr std::string_view kNothingEntered = "Nu aveti nimic operat!";
inline constexpr std::string_view kNoteNotBalanced = "Nota contabila nu se inchide cu 0!";

// The kind of document for the amounts typed in the account, or the refusal
// kNothingEntered / kNoteNotBalanced (error messages titled kPostingTitle).
DocumentKind documentKind(const HouseholdAccount& account);

// A document line (ChitTmp1.dbf) and a grouped line (FCHIT.dbf).
struct DocumentLine {
    std::string GRUPA;          // the row's claim group, at most 60 characters
    std::string DOCJUS;         // "CHITANTA", "VIRAMENT", "O.P." or "N.C." (grouped lines)
    std::string SERIA;          // the cashier's series for a receipt
    std::int64_t NR = 0;        // the cashier's next receipt number as stored (not yet taken)
    std::string DENUM;          // empty for main taxes, the row's DOCJUS for fees and debits
    std::string CODCLAS;        // the group's classification code for the household's person type
    std::int64_t RESTANTA = 0;  // arrears paid
    std::int64_t MAJOREST = 0;  // established increases paid
    std::int64_t DEPOZIT = 0;   // put on account (taken from it when negative)
    std::int64_t CURENT = 0;    // current dues paid
    std::int64_t MAJOR = 0;     // increase of the year paid
    std::int64_t REDUCERE = 0;  // reduction granted
    std::string TIP;            // the document's letter
    std::int64_t TOTAL = 0;     // RESTANTA + MAJOREST + DEPOZIT + CURENT + MAJOR - REDUCERE

    std::int64_t sumOfParts() const {
        return RESTANTA + MAJOREST + DEPOZIT + CURENT + MAJOR - REDUCERE;
    }
    bool operator==(const DocumentLine&) const = default;
};

// New balances (FinalTmp.dbf, FTaxe.dbf, FDebit.dbf).
struct NewTaxBalance {
    std::int64_t IDRES = 0, SUMA = 0, REST = 0, REDUC = 0, DATOR = 0, DEPOZ = 0, MAJOR = 0;
    bool operator==(const NewTaxBalance&) const = default;
};
struct NewFeeBalance {
    std::int64_t IDDAT = 0, SUMA = 0, REST = 0;
    bool operator==(const NewFeeBalance&) const = default;
};
struct NewDebitBalance {
    std::int64_t IDDEB = 0, SUMAC = 0;
    bool operator==(const NewDebitBalance&) const = default;
};

// The distribution of the typed amounts: the document lines before grouping, one per
// touched row, in the order taxes, fees, debits, and the new balances of every tax row and
// of the touched fee and debit rows.
struct Distribution {
    DocumentKind kind = DocumentKind::Receipt;
    std::vector<DocumentLine> lines;  // ChitTmp1.dbf
    std::vector<NewTaxBalance> FinalTmp;
    std::vector<NewFeeBalance> FTaxe;
    std::vector<NewDebitBalance> FDebit;
};

// Checks the amounts (documentKind) and distributes them. Increases are charged unless the
// account's posting flag (FARAMAJORARI on and NOTAX "DA") is set.
Distribution distributePayment(const HouseholdAccount& account);

// What grouping needs from outside: the cashier's series and next receipt number as
// stored, and the classification code of a group for the household's person type.
struct GroupingContext {
    std::string SERIA;
    std::int64_t CHIT = 1;
    std::function<std::string(const std::string& group)> codeOf;
};

// Sums the lines per GRUPA, DENUM and TIP into grouped lines with their DOCJUS, SERIA, NR,
// CODCLAS and TOTAL, in the order of the confirmation grid and of the commit: DENUM, GRUPA,
// TIP.
std::vector<DocumentLine> groupLines(const std::vector<DocumentLine>& lines,
                                     const GroupingContext& context);

// A posting ready for confirmation.
struct Posting {
    DocumentKind kind = DocumentKind::Receipt;
    // No increases are recorded on the document ("MAJOREST", "MAJOR" written as 0).
    bool noIncrease = false;
    std::vector<DocumentLine> lines;  // FCHIT.dbf, grouped
    std::vector<NewTaxBalance> FinalTmp;
    std::vector<NewFeeBalance> FTaxe;
    std::vector<NewDebitBalance> FDebit;
    std::int64_t entered = 0;  // the account's "Valoarea incasata" ("TOTAL:" of the dialog)
};

// The whole posting of the account's typed amounts for the cashier `user`: checks,
// distribution and grouping, with the series and the next number read (not taken) from
// the user's section of the counter file and the codes from CODCL.dbf. Throws the
// refusals of documentKind().
Posting postPayment(db::Database& db, db::CounterFile& counters, const HouseholdAccount& account,
                    const std::string& user);

// ---- moving a grouped line's amount between its parts ("Detalii / Modificari") ----

inline constexpr std::string_view kLineDetailsTitle = "Detalii / Modificari";

// The window serves only the account's taxes: false (nothing opens) for a group that is
// not among the account's tax rows.
bool lineDetailsAvailable(const HouseholdAccount& account, std::string_view group);

struct LineSplit {
    std::int64_t RESTANTA = 0, MAJOREST = 0, DEPOZIT = 0, CURENT = 0, MAJOR = 0, REDUCERE = 0;
};

// Stores a new split on the first grouped line of the group. The line's TOTAL cannot
// change: when RESTANTA + MAJOREST + DEPOZIT + CURENT + MAJOR - REDUCERE differs from it,
// refuses with the error titled kLineDetailsTitle "Suma totala incasata trebuie sa fie
// <TOTAL>!", a line break and "Acum aveti suma <sum>. Mai studiati problema..." and
// changes nothing. Throws std::out_of_range for a group without a line.
void changeLineSplit(Posting& posting, std::string_view group, const LineSplit& split);

}  // namespace rarove::collect
