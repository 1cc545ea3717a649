// Operations without debit ("Operatiuni fara debit"): a receipt ("INCASARE") or a payment
// order ("PLATA") for a person who has no account in the register, typically someone from
// outside the commune. The lines are gathered in memory, one per claim kind, and the
// commit writes them straight to Chitante.dbf under one document identifier, with no
// balance behind them: IDANUL -1, IDGOS -1, SATUL and ROL empty. Such documents are
// cancelled from the history of documents without debit, in any order.
//
// A document is one document: at the commit every line gets the letter, series and number
// of the kind selected then, the number being the one actually taken from the counter
// (another workstation may have taken the one shown when the window opened), and the date,
// the person's fields and the classification codes as they stand then, so that a line
// added before the kind, the date or the person was set does not carry stale values.
//
// Refusals are app::Refusal balloon complaints whose control() names the field they belong
// to (WithoutDebitControl). Nothing has been written when one is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/accounts.h"
#include "collect/household_account.h"
#include "collect/payment_commit.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::collect {

enum class WithoutDebitKind {
    Incasare,  // "INCASARE": a receipt, letter "C", the cashier's series and CHIT
    Plata,     // "PLATA": a payment order, letter "O", no series, [SERVER] OP
};

std::string_view withoutDebitKindName(WithoutDebitKind kind);    // "INCASARE", "PLATA"
std::string_view withoutDebitKindLetter(WithoutDebitKind kind);  // "C", "O"

// ---- texts ----
inline constexpr std::string_view kWithoutDebitTitle = "Operatiuni fara debit";
inline constexpr std::string_view kReceiptSeriesLabel = "Chitanta seria";
inline constexpr std::string_view kPaymentOrderSeriesLabel = "O.P. seria";
inline constexpr std::string_view kNoSum = "Nu ati trecut suma!";
inline constexpr std::string_view kNoGroup = "Nu ales grupa!";
inline constexpr std::string_view kAlreadyOnReceipt = "Ati adaugat deja operatiunea pe chitanta!";
inline constexpr std::string_view kNothingOnReceipt = "Nu aveti nimic pe chitanta!";
inline constexpr std::string_view kNoHolder = "Nu ati specificat Titularul!";
inline constexpr std::string_view kWrongCnp = "C.N.P. incorect!";
inline constexpr std::string_view kNoAddress = "Lipseste adresa!";
inline constexpr std::string_view kNoPayerName = "Lipseste numele platitorului!";
// A receipt needs the cashier's receipt series; a user without one may only pay out.
inline constexpr std::string_view kNoReceiptSeries =
    "Nu aveti serie de chitante! Numai un casier cu serie de chitante poate face o INCASARE.";
// Back in the account after a payment order.
inline constexpr std::string_view kPaymentOrderTitle = "Ordin de plata";
inline constexpr std::string_view kPaymentOrderSaved = "Ordinul de plata a fost memorat!";

// The fields the complaints point at (the controls' names in the window).
struct WithoutDebitControl {
    static constexpr std::string_view Kind = "TipOperatiune";  // "Tipul operatiunii"
    static constexpr std::string_view Group = "Contul";
    static constexpr std::string_view Sum = "Suma";    // "SUMA"
    static constexpr std::string_view Lines = "Grid";  // the grid of the lines
    static constexpr std::string_view Holder = "Titular";
    static constexpr std::string_view Cnp = "Cnp";  // "C.N.P. / C.F."
    static constexpr std::string_view Address = "Adresa";
    static constexpr std::string_view Payer = "Platitor";
};

// Widths of the fields as stored.
inline constexpr std::size_t kWithoutDebitGroupChars = 60;    // GRUPA, "Contul"
inline constexpr std::size_t kWithoutDebitDetailsChars = 50;  // DENUM, "Detalii"
inline constexpr std::size_t kWithoutDebitNameChars = 40;     // NUMEP, ADRESA, PLATNUME
inline constexpr std::size_t kWithoutDebitCnpChars = 13;      // CNP
inline constexpr int kWithoutDebitSumDigits = 6;              // "SUMA", whole lei

// The person the document is for, as typed.
struct WithoutDebitPerson {
    std::string holder;   // "Titular"
    std::string cnp;      // "C.N.P. / C.F."
    std::string address;  // "Adresa"
    std::string payer;    // "Platitor"
    bool legal = false;   // "Tip persoana": "Juridica" (else "Fizica")
};

// The claim kinds offered in "Contul": the distinct GRUPA values of CODCL.dbf whose TIP is
// not "I", ascending, blanks skipped.
std::vector<std::string> withoutDebitClaimKinds(db::Database& db);

struct WithoutDebitResult {
    std::int64_t IDCHIT = 0;
    WithoutDebitKind kind = WithoutDebitKind::Incasare;
    std::vector<ReceiptRow> rows;  // as written, in order
    // A receipt is printed by IDCHIT; a payment order gets kPaymentOrderSaved.
    bool print() const { return kind == WithoutDebitKind::Incasare; }
};

// One operation, from the window's opening to its commit.
class WithoutDebitOperation {
public:
    // Opening: no line, total 0, `kind` applied (setKind), "din data" = `date`.
    WithoutDebitOperation(db::Database& db, db::CounterFile& counters, app::CurrentUser user,
                          Date date, WithoutDebitKind kind = WithoutDebitKind::Incasare);

    // "Tipul operatiunii": shows, read only, "Chitanta seria" with the cashier's SERIA and
    // next CHIT as stored (no number for a user without a series), or "O.P. seria" with no
    // series and [SERVER] OP as stored. No counter moves. The lines are left as they are
    // (the commit stamps them).
    void setKind(WithoutDebitKind kind);
    WithoutDebitKind kind() const { return kind_; }
    std::string_view seriesLabel() const;
    const std::string& series() const { return series_; }
    const std::string& number() const { return number_; }

    // "din data".
    void setDate(Date date) { date_ = date; }
    Date date() const { return date_; }

    // "&Adauga pe chitanta". Refuses, in order: a receipt without the cashier's series
    // (kNoReceiptSeries at Kind); a sum not above 0 (kNoSum at Sum); "Contul" empty
    // (kNoGroup at Group); a line of the same claim kind already in the list, that is of
    // the same group or of the same non-empty classification code (kAlreadyOnReceipt at
    // Group). Otherwise appends the line: GRUPA, its code for the person type, DENUM (the
    // details trimmed), CURENT and TOTAL the sum, the other amounts 0, and the document's
    // fields as shown now.
    void addLine(std::string_view group, std::string_view details, std::int64_t sum,
                 const WithoutDebitPerson& person);

    // "&Sterge de pe chitanta": deletes every line of the group of line `selected`.
    // Refuses an empty list (kNothingToDelete at Lines).
    void removeLinesOfGroup(std::size_t selected);

    const std::vector<ReceiptRow>& lines() const { return lines_; }
    // "TOTAL": the sum of the lines' TOTAL.
    std::int64_t total() const;

    // The checks of "&Opereaza", in order: a receipt without the cashier's series
    // (kNoReceiptSeries at Kind: lines added as a payment order cannot become a receipt of
    // a user who has no series); no line (kNothingOnReceipt at Lines); "Titular" tidied
    // empty (kNoHolder); "C.N.P. / C.F." neither empty nor a valid personal numeric code
    // (kWrongCnp); "Adresa" tidied empty (kNoAddress); "Platitor" tidied empty
    // (kNoPayerName).
    void check(const WithoutDebitPerson& person);

    // "&Opereaza": the checks, then one unit of work: the counter of the kind selected now
    // taken (the cashier's CHIT, or [SERVER] OP), a new [SERVER] IDCHIT, and every line
    // written to Chitante.dbf stamped as described at the top. The list is emptied after.
    // Refuses as check(), and a user who is not logged in (kNotLoggedIn, error titled
    // kWithoutDebitTitle).
    WithoutDebitResult commit(const WithoutDebitPerson& person);

private:
    bool hasReceiptSeries();
    void requireSeriesForKind();

    db::Database& db_;
    db::CounterFile& counters_;
    app::CurrentUser user_;
    Date date_;
    WithoutDebitKind kind_ = WithoutDebitKind::Incasare;
    std::string series_;
    std::string number_;
    std::vector<ReceiptRow> lines_;
};

}  // namespace rarove::collect
