// Fees and fines entered by hand: the claims the fee and fine dialog (FeeDialog, "Taxe /
// Amenzi") offers, the check of its "&Memoreaza", and the Datorii.dbf row a fee or fine
// added from the household account becomes.
//
// The dialog is used in two modes: the register's (every claim group that is not one of
// the four main taxes) and the household account's (only the drinking-water fee and the
// fines).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"
#include "collect/household_account.h"
#include "register/debits.h"
#include "register/households.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::collect {

// Texts of the dialog.
inline constexpr std::string_view kFeeCaption = "Taxe / Amenzi";
inline constexpr std::string_view kAddFeeFromAccountTitle = "Adaugare Taxa / Amenda";
inline constexpr std::string_view kFeeCheckTitle = "Adaugare creanta";
inline constexpr std::string_view kFeeSeveralOperations =
    "Nu puteti avea mai mult de-o operatie simultan!";
inline constexpr std::string_view kFeeNoAmount = "Nu ati trecut nici o suma!";
// The control a refusal of several amounts points at ("Reducere").
inline constexpr std::string_view kFeeReductionControl = "REDUC";

// Limits of the fields.
inline constexpr std::size_t kFeeExplanationChars = 50;  // DOCJUS CHAR(50)
inline constexpr int kFeeNumberDigits = 10;              // NR DECIMAL(10,0)
inline constexpr int kFeeAmountDigits = 6;               // DECIMAL(6,0)

enum class FeeClaimMode {
    General,     // the register: TIP<>"I"
    Restricted,  // the household account: (TIP<>"I") AND (GRUPA="Apa potabila" OR
                 // UPPER(GRUPA) LIKE "AMEN%")
};

// The claims offered: the distinct GRUPA values of CODCL.dbf in the mode's filter, in
// ascending order, blank names left out.
std::vector<std::string> feeClaimNames(db::Database& db, FeeClaimMode mode);

// The dialog's fields as typed.
struct FeeEntryInput {
    Date date{};              // "Din data de"
    std::string claim;        // "Denumirea creantei"
    std::string number;       // "Numarul"
    std::string explanation;  // "Explicatii"
    std::string current;      // "Suma curenta"
    std::string arrears;      // "Restanta"
    std::string reduction;    // "Reducere"
};

// The fields as callers read them once the dialog accepted.
struct FeeEntry {
    Date date{};
    std::string claim;
    std::string explanation;     // trimmed, single spaces, at most 50 characters
    std::int64_t number = 0;     // whole number
    std::int64_t current = 0;    // whole lei, fractions dropped
    std::int64_t arrears = 0;    // whole lei
    std::int64_t reduction = 0;  // whole lei

    bool operator==(const FeeEntry&) const = default;
};

// An amount as typed, in whole lei with the fraction dropped ("40.75" is 40, "-3.5" is
// -3); blank or unreadable text is 0.
std::int64_t feeWholeLei(std::string_view typed);
// The number as typed, as a whole number (fraction dropped; blank or unreadable is 0).
std::int64_t feeWholeNumber(std::string_view typed);
// The explanation as stored: trimmed, every run of spaces made one, cut to 50 characters
// (and trimmed again).
std::string feeExplanation(std::string_view typed);

// The check of "&Memoreaza": exactly one of "Suma curenta", "Restanta" and "Reducere"
// must be non-zero. Two or three non-zero: the balloon kFeeSeveralOperations at
// "Reducere". None: the error kFeeNoAmount titled kFeeCheckTitle. The one amount typed
// must also be at least a whole leu: an amount under 1 leu would be stored as 0 and the
// row would hold nothing, so it counts as no amount. Throws app::Refusal; otherwise
// returns the fields normalised.
FeeEntry checkFeeEntry(const FeeEntryInput& input);

// Adds an accepted fee or fine to a household, as one unit of work: one Datorii.dbf row
// with a new IDDAT from the counter file, DINDATA the entry's date, the household's
// IDGOS, SATUL and ROL, GRUPA and DENUM both the claim, DOCJUS the explanation, NR,
// SUMA the current amount, REST the arrears, REDUC the reduction, UM "buc", CANT 1,
// REDUCP 0, SCUTIT 0, TIP "M", SUMA2 = SUMA and RESTINI = REST. Returns the IDDAT.
//
// The reduction is stored as the dialog accepted it: a reduction accepted as the only
// amount and then written as 0 would report a fee added that changes nothing.
std::int64_t addFeeRow(db::Database& db, db::CounterFile& counters, const reg::Household& household,
                       const FeeEntry& entry);

// ---- the register's in-year fees and fines (Datorii.dbf rows with TIP "M") ----

inline constexpr std::string_view kAddFeeTitle = "Adaugare Taxa / Amenda";
inline constexpr std::string_view kChangeFeeTitle = "Modifcare Taxa / Amenda";
inline constexpr std::string_view kChangeFeeRefusalTitle = "Modificare taxa";
inline constexpr std::string_view kFeeClaimLocked =
    "Aveti taiata chitanta pe aceasta taxa/amenda!\rNu puteti sa-i modificati Grupa!";
inline constexpr std::string_view kDeleteFeeTitle = "Stergere taxa / amenda";
inline constexpr std::string_view kFeeDeleteLocked =
    "Aveti taiata chitanta pe aceasta taxa/amenda!\rNu puteti s-o stergeti!";
inline constexpr std::string_view kFeeDeleteQuestion =
    "Sunteti sigur ca vreti sa stergeti taxa/amenda?";
// A row changed or removed at another workstation since the list was read.
using reg::kRowChangedMeanwhile;
// The control of the fee grid.
inline constexpr std::string_view kFeeGridControl = "FeeGrid";

// One fee or fine of the list; amounts in whole lei (a blank field reads 0).
struct FeeItem {
    std::int64_t IDDAT = 0, IDGOS = 0;
    std::optional<Date> DINDATA;
    std::string SATUL, ROL, GRUPA, DENUM, DOCJUS;
    std::int64_t NR = 0, SUMA = 0, REST = 0, REDUC = 0, SUMA2 = 0, RESTINI = 0;

    // A receipt took part of it: SUMA2 differs from SUMA or RESTINI from REST.
    bool touched() const { return SUMA2 != SUMA || RESTINI != REST; }
    bool operator==(const FeeItem&) const = default;
};

// The household's fees and fines: WHERE IDGOS=? AND TIP="M", ordered by GRUPA, DINDATA,
// IDDAT. Empty for a household key that has none (the page with no household uses -2).
std::vector<FeeItem> listFeeItems(db::Database& db, std::int64_t householdId);
// The fee or fine IDDAT (a TIP "M" row only).
std::optional<FeeItem> findFeeItem(db::Database& db, std::int64_t iddat);

// The fee dialog filled from a row ("Modifcare Taxa / Amenda").
FeeEntryInput feeInputFromItem(const FeeItem& row);

// "&Modifica" once the dialog accepted `entry` for the row `opened` (as the list showed
// it). One unit of work that reads the row again first: when it is gone or its amounts
// changed meanwhile, refuses kRowChangedMeanwhile (title kChangeFeeRefusalTitle) and writes
// nothing. A touched row whose claim changes is refused with kFeeClaimLocked. Otherwise one
// UPDATE sets DINDATA, DOCJUS, NR, SUMA, REST, REDUC, SUMA2 += new SUMA - old SUMA,
// RESTINI += new REST - old REST, and GRUPA = DENUM = the new claim when it changed. A
// blank claim keeps the row's.
void changeFeeItem(db::Database& db, const FeeItem& opened, const FeeEntry& entry);

// "&Sterge" of the row `opened`, after the question: one unit of work that reads the row
// again (kRowChangedMeanwhile as above, title kDeleteFeeTitle) and refuses a touched row
// with kFeeDeleteLocked.
void deleteFeeItem(db::Database& db, const FeeItem& opened);

// ---- a fee for a whole village ("Adauga o taxa la to&ti") ----

inline constexpr std::string_view kVillageFeeTitle = "Adaugare taxa la toti";
inline constexpr std::string_view kVillageFeeCaption = "Adauga taxa la toti";
inline constexpr std::string_view kVillageFeeHeader = "Definire taxa";
inline constexpr std::string_view kVillageFeeProgress = "Adaug taxa...";
inline constexpr std::string_view kChooseVillageFirst = "Alegeti mai intai o localitate!";
std::string villageFeeQuestion(std::string_view village, std::string_view fee, std::int64_t amount);
std::string villageFeeDone(std::string_view village, std::string_view fee, std::int64_t amount);

// The fees offered: the distinct GRUPA of CODCL.dbf with TIP "T".
std::vector<std::string> villageFeeNames(db::Database& db);

// Adds the fee to every household WHERE SATUL = village, as one unit of work: a row each
// with DINDATA 1 January of `year`, GRUPA = DENUM = fee, DOCJUS empty, NR 0, SUMA = SUMA2 =
// amount, REST, REDUC, RESTINI 0, UM "buc", CANT 1, REDUCP 0, SCUTIT 0, TIP "M", the
// identifiers one block of the IDDAT counter. `progress(done, total)` is called after each
// household. A failure adds the fee to nobody. A blank village is refused
// (kChooseVillageFirst). Returns the number of rows added.
using VillageFeeProgress = std::function<void(std::size_t done, std::size_t total)>;
std::size_t addVillageFee(db::Database& db, db::CounterFile& counters, std::string_view village,
                          std::string_view fee, std::int64_t amount, std::chrono::year year,
                          const VillageFeeProgress& progress = {});

}  // namespace rarove::collect
