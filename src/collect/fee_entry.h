// Fees and fines entered by hand: the claims the fee and fine dialog (FeeDialog, "Taxe /
// Amenzi") offers, the check of its "&Memoreaza", and the Datorii.dbf row a fee or fine
// added from the household account becomes.
//
// The dialog is used in two modes: the register's (every claim group that is not one of
// the four main taxes) and the household account's (only the drinking-water fee and the
// fines).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"
#include "collect/household_account.h"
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

}  // namespace rarove::collect
