// The confirmation and commit of a posting (dialog "Operare"): the document kind chosen
// where there is a choice, the number, the payer, the classification codes, then the commit
// itself: an undo snapshot of every touched balance row, the new balances and one
// Chitante.dbf row per grouped line, all under one document identifier IDCHIT and one undo
// identifier IDANUL.
//
// The commit is one unit of work: after a failure or a crash at any point the data folder
// holds the whole posting or nothing of it. Every value is checked against its field before
// a number is taken, and the counters (IDANUL, IDCHIT, the cashier's CHIT) move with the
// unit (see db::CounterFile): a refused or failed commit leaves the numbering as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "collect/messages.h"

#include "app/accounts.h"
#include "collect/household_account.h"
#include "collect/payment_posting.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::collect {

// Texts of the confirmation.
inline constexpr std::string_view kConfirmCaption = "Operare";
inline constexpr std::string_view kClosedYearTitle = "Memorare chitanta";
inline constexpr std::string_view kMissingPayer = "Nu ati scris Platitorul!";
inline constexpr std::size_t kPayerChars = 40;
inline constexpr std::string_view kLongPayer = "Platitorul are cel mult 40 de caractere!";
inline constexpr std::string_view kNotLoggedIn =
    "Nu sunteti autentificat! Intrati in program cu numele si parola.";
inline constexpr std::string_view kStaleAccount =
    "Datele gospodariei au fost modificate de alt utilizator. Situatia a fost recalculata; "
    "verificati si operati din nou.";
// Controls the complaints point at.
inline constexpr std::string_view kNumberControl = "Nr.";
inline constexpr std::string_view kPayerControl = "Cine plateste";
inline constexpr std::string_view kGridControl = "Grid";

// The posting has no line: "Nu ati facut nici o operatiune!" and "Nu aveti ce opera..." on
// two lines, titled "Operare"; the posting is abandoned. Nothing when it has lines.
std::optional<Refusal> emptyPostingRefusal(const Posting& posting);

// What the cashier sets in the dialog.
struct Confirmation {
    std::string choice;  // the chooser's item: "CHITANTA", "VIRAMENT", "Ordin de plata", ...
    std::string number;  // "Nr." as shown or typed
    std::string payer;   // "Cine plateste"
    Date date{};         // "din data"
};

// The dialog as it opens: the first item chosen; for a receipt the number is the
// cashier's stored next number (the lines' NR), otherwise empty; the payer is NUMEP; the
// date is the account's calculation date.
Confirmation openConfirmation(const Posting& posting, const HouseholdAccount& account);

// Whether "Nr." can be typed: for every choice other than "CHITANTA".
bool numberEditable(const Confirmation& confirmation);
// Whether the payer can be typed: not for an accounting note.
bool payerEditable(const Posting& posting);

// "Nr." read as a whole number (anything that is not one reads as 0).
std::int64_t normaliseNumber(std::string_view text);
// The payer as stored: trimmed, runs of spaces made single, upper case, at most 40
// characters.
std::string normalisePayer(std::string_view text);

// The checks of "&OPEREAZA", in order; throws the Refusal of the first that fails:
//  1. closed year: ANINCHIS of [VARIABILE] set and not below the year of "din data":
//     error titled "Memorare chitanta", "Anul <year> este inchis!" and on a second line
//     "Nu mai puteti lucra in el! Adios...";
//  2. the number normalised is 0: kWrongNumber at "Nr.";
//  3. the payer tidied is empty: kMissingPayer at "Cine plateste"; longer than 40
//     characters: kLongPayer there (the dialog's field holds 40);
//  4. the first line (grid order) without a classification code: "Nu aveti Contul la
//     <GRUPA>!" and on a second line "Apasati pe butonul Coduri clasificare si
//     adaugati-l!" at the grid.
void checkConfirmation(db::CounterFile& counters, const Posting& posting,
                       const Confirmation& confirmation);

// "Coduri clasificare" closed: every line's code looked up again.
void refreshClassificationCodes(db::Database& db, Posting& posting,
                                const HouseholdAccount& account);

// "Detalii / &Modificari" on a line: kNothingToModify without lines; for a group without a
// natural-person code in CODCL.dbf the three-line error titled kLineDetailsTitle; nothing
// when the details window may open.
std::optional<Refusal> lineDetailsRefusal(db::Database& db, const Posting& posting,
                                          std::string_view group);

// One row written to Chitante.dbf.
struct ReceiptRow {
    std::int64_t IDCHIT = 0, IDGOS = 0, IDANUL = 0;
    std::string SERIA;
    std::int64_t NR = 0;
    Date DATAI{};
    std::string SATUL, ROL, GRUPA, DENUM, CODCLAS, NUMEP, CNP, ADRESA, TIPF, PLATNUME, INCANUME,
        LEGITIMA;
    std::int64_t RESTANTA = 0, MAJOREST = 0, DEPOZIT = 0, CURENT = 0, MAJOR = 0, REDUCERE = 0,
                 TOTAL = 0;
    std::string TIP;
};

// Appends one row to Chitante.dbf, every field as given.
void insertReceiptRow(db::Database& db, const ReceiptRow& row);

struct CommitResult {
    DocumentKind kind = DocumentKind::Receipt;  // Transfer when "VIRAMENT" was chosen
    std::int64_t IDANUL = 0, IDCHIT = 0;
    std::vector<ReceiptRow> rows;  // as written, in order
    // A receipt (not a transfer) is printed by IDCHIT.
    bool print() const { return kind == DocumentKind::Receipt; }
};

// Only a logged-in user may post.
bool canPostPayments(app::Role role);

// Confirms and commits the posting of `account` for the logged-in `user`: the role, the
// checks of checkConfirmation, every value of the rows and balances checked against its
// field (the engine's ValueError when one does not fit), then, in one unit of work: the
// household's balance, due and debit rows read again and compared with those the account
// was computed from (a refusal kStaleAccount, titled kConfirmCaption, when another
// workstation changed them: recalculate the account and post again), IDANUL taken, the
// undo snapshots (UndelSold.dbf, UndelDat.dbf, UndelDebit.dbf), the new balances, IDCHIT
// taken and the Chitante.dbf rows in the order DENUM, GRUPA, TIP, the cashier's CHIT taken
// at the first receipt line. "VIRAMENT" turns every line's letter into "V" first. The
// posting's lines become those written.
CommitResult commitPosting(db::Database& db, db::CounterFile& counters,
                           const HouseholdAccount& account, Posting& posting,
                           const Confirmation& confirmation, const app::CurrentUser& user);

}  // namespace rarove::collect
