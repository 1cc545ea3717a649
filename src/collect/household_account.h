// The household account: what one household owes on a calculation date, as the cashier's
// screen ("Operatiuni") shows it in three grids, with the amounts the cashier enters as
// paid now.
//
// The three working sets keep the names of the working tables' fields as member names:
//   taxes  (Impozite.dbf, grid " IMPOZITE"): one row per SoldCalc.dbf row of the household;
//   fees   (Taxe.dbf, grid " TAXE / AMENZI"): the household's Datorii.dbf rows with
//          SUMA+REST-REDUC<>0 whose GRUPA is none of the four main tax kinds;
//   debits (Debite.dbf, grid " DEBITE IN TIMPUL ANULUI"): its Debit.dbf rows with SUMAC<>0.
// Rows keep the order of their source table. Nothing here writes to the data folder.
//
// Money: whole lei in the stored fields; intermediate results keep four decimals (a 64-bit
// integer scaled by 10 000) and each stored result is rounded to whole lei, halves to the
// even leu.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"
#include "register/households.h"

namespace rarove::db {
class Database;
}
namespace rarove::app {
class Settings;
}

namespace rarove::collect {

using Date = std::chrono::year_month_day;

// ---- fixed point ----

// Four decimals: a value times kFixedScale.
inline constexpr std::int64_t kFixedScale = 10000;
// numerator / denominator rounded to a whole number, halves to the even one
// (denominator not 0).
std::int64_t divideHalfEven(std::int64_t numerator, std::int64_t denominator);
// The ratio numerator / denominator kept to four decimals (times kFixedScale).
std::int64_t ratio4(std::int64_t numerator, std::int64_t denominator);
// A ratio of four decimals times whole lei, rounded to whole lei.
std::int64_t applyRatio(std::int64_t ratio, std::int64_t lei);

// ---- dates ----

// "dd.MM.yyyy" (one-digit day and month accepted); nothing for anything else.
std::optional<Date> parseDisplayDate(std::string_view text);
std::string displayDate(Date d);  // "dd.MM.yyyy"
std::string isoDate(Date d);      // "yyyy-mm-dd", as DATE fields take it in SQL
// A DATE field's value ("yyyy-mm-dd"); nothing for NULL or an unreadable text.
std::optional<Date> dateFromValue(const db::Value& v);

// Whole lei of a numeric field's value; NULL (a blank field) reads as 0.
std::int64_t leiFromValue(const db::Value& v);
std::string textFromValue(const db::Value& v);

// ---- the increase rule ----

// Increases run at 0.1 % a day up to this date, and at 2 % a month from it on. The date
// is fixed: it does not follow the working year.
inline constexpr Date kIncreaseSwitchDate{std::chrono::year{2010}, std::chrono::July,
                                          std::chrono::day{1}};

// The late-payment increase in whole lei on `amount` (whole lei) due on `due`, computed on
// `date`: 0 when `noIncrease`, when `date` is not after `due` or when the amount is not
// positive. Before 1 July 2010: days = date - due, months = 0. From it on: days = 1 July
// 2010 - due (not below 0) and months = 12 x (year - 2010) + (month - 6), counted from July
// 2010 whatever the due date. Increase = amount x days x 0.1 % + amount x months x 2 %.
std::int64_t CalcMajorari(bool noIncrease, Date due, Date date, std::int64_t amount);

// ---- instalments ----

struct Instalments {
    std::int64_t first = 0, second = 0;                    // the two parts of SUMA
    std::int64_t firstRemaining = 0, secondRemaining = 0;  // what remains of each of REST
};
// SUMA >= 50: first = SUMA/2 truncated, second = SUMA - first; when second >= REST the
// first is paid (0 remains of it, REST of the second), otherwise REST - second (not below
// 0) remains of the first and the whole second. SUMA < 50: the whole REST falls due with
// the first instalment, nothing with the second.
Instalments instalments(std::int64_t SUMA, std::int64_t REST);

// ---- the working sets ----

// The four main tax kinds (the first four tax kinds).
bool isMainTaxKind(std::string_view group);

struct TaxRow {  // Impozite.dbf
    std::int64_t IDRES = 0;
    std::string GRUPA;
    std::int64_t SUMA = 0, REST = 0, REDUC = 0, SCUTIRE = 0, DATOR = 0, DEPOZ = 0, MAJOR = 0;
    std::string TIP;
    // Computed.
    std::int64_t CUR1 = 0;     // current part due ("Rest de plata")
    std::int64_t RAM1 = 0;     // arrears, negative for money on account ("Ramasite")
    std::int64_t MAJOR1 = 0;   // increases: new ones plus the established MAJOR ("Majorari")
    std::int64_t RED1 = 0;     // reduction in force ("Reducere")
    std::int64_t SCUT1 = 0;    // exemption
    std::int64_t DEPLATA = 0;  // "Total de plata"
    std::int64_t ACHITAT = 0;  // "ACHITA", typed by the cashier
};

struct FeeRow {  // Taxe.dbf
    std::int64_t IDDAT = 0;
    std::string GRUPA, DENUM, DOCJUS;
    std::int64_t NR = 0;
    std::string TIP;
    std::int64_t SUMA = 0;
    std::optional<Date> DINDATA;
    std::int64_t SUMA2 = 0, RESTINI = 0, REST = 0, REDUC = 0;
    // Computed.
    std::int64_t CUR1 = 0, REST1 = 0, DEPLATA = 0, ACHITAT = 0;
};

struct DebitRow {  // Debite.dbf
    std::int64_t IDDEB = 0;
    std::string GRUPA, DOCJUS;
    std::int64_t NR = 0;
    std::string CATEG, DENUM;
    std::optional<Date> DINDATA, PENDATA;
    std::int64_t SUMAINI = 0, SUMAC = 0;
    // Computed.
    std::int64_t MAJOR = 0, DEPLATA = 0, ACHITAT = 0;
};

// What the computation needs besides the rows.
struct AccountRules {
    std::chrono::year year{2010};    // the working year Y
    bool BONIF50 = false;            // reduction also for a year's tax under 50
    bool REDUCERE_JURIDICE = false;  // reduction also for legal persons
    bool FARAMAJORARI = false;       // the household's NOTAX is honoured at posting

    // The working year and the switches of the settings.
    static AccountRules from(const app::Settings& settings);

    // The calculation dates the account accepts: 1 January to 31 December of the working
    // year (the date control's limits).
    Date firstDate() const { return Date{year, std::chrono::January, std::chrono::day{1}}; }
    Date lastDate() const { return Date{year, std::chrono::December, std::chrono::day{31}}; }
    bool acceptsDate(Date d) const { return d >= firstDate() && d <= lastDate(); }
};

// The computed fields of one row, from its source fields. `naturalPerson`: the
// household's TIP is "FIZICA"; `noIncrease`: the account's no-increase flag.
void computeTaxRow(TaxRow& row, Date date, bool noIncrease, bool naturalPerson,
                   const AccountRules& rules);
void computeFeeRow(FeeRow& row);
void computeDebitRow(DebitRow& row, Date date);

// The balance rows an account was computed from, as read: every field of the household's
// SoldCalc.dbf rows, and of its Datorii.dbf and Debit.dbf rows taken into the account. A
// commit compares them with the rows as they stand when it writes.
struct SourceRows {
    std::vector<std::vector<db::Value>> balances, dues, debits;
    bool operator==(const SourceRows&) const = default;
};

// Reads the source rows of a household as the account takes them.
SourceRows readSourceRows(db::Database& db, std::int64_t idgos);

enum class Grid { Taxes, Fees, Debits };

class HouseholdAccount {
public:
    HouseholdAccount() = default;

    // Reads the household's rows and computes the account on `date`.
    static HouseholdAccount compute(db::Database& db, const reg::Household& household, Date date,
                                    const AccountRules& rules);
    // The account of these source rows (they must be the household's, as read).
    static HouseholdAccount fromSource(const reg::Household& household, Date date,
                                       const AccountRules& rules, SourceRows source);

    // Recomputes every computed field from the source fields; ACHITAT returns to 0.
    // Walks the debits, then the fees, then the taxes.
    void recalculate();

    const reg::Household& household() const { return household_; }
    Date date() const { return date_; }
    const AccountRules& rules() const { return rules_; }
    const SourceRows& source() const { return source_; }
    // The no-increase flag of the account: the household's NOTAX is "DA", whatever the
    // switch FARAMAJORARI.
    bool noIncrease() const { return household_.noIncreases; }
    // The no-increase flag of a posting: FARAMAJORARI on and NOTAX "DA".
    bool postingNoIncrease() const { return rules_.FARAMAJORARI && household_.noIncreases; }
    // "Fara majorari" is shown only with FARAMAJORARI on.
    bool showsNoIncreaseMark() const { return rules_.FARAMAJORARI; }

    std::vector<TaxRow> taxes;
    std::vector<FeeRow> fees;
    std::vector<DebitRow> debits;

    // "Total datorie": the sum of DEPLATA over the three sets.
    std::int64_t totalDue() const;
    // "Valoarea incasata": the sum of ACHITAT over the three sets.
    std::int64_t totalEntered() const;

    // The cashier types an amount into "ACHITA" of a row: it is stored after the grid's
    // caps (see capEnteredAmount). Returns the amount stored.
    std::int64_t enter(Grid grid, std::size_t row, std::int64_t amount);
    // A double-click on a row: ACHITAT becomes the row's DEPLATA, or 0 when it already is.
    std::int64_t toggleFullAmount(Grid grid, std::size_t row);
    // Every ACHITAT back to 0.
    void clearEntered();

private:
    std::int64_t& entered(Grid grid, std::size_t row, std::int64_t& deplata);

    reg::Household household_;
    Date date_{};
    AccountRules rules_;
    SourceRows source_;
};

// The amount stored for a typed amount on a row owing `deplata`:
//  fees: a non-zero amount larger in size than DEPLATA becomes DEPLATA;
//  taxes and debits: a negative amount smaller than DEPLATA becomes DEPLATA; positive
//  amounts above DEPLATA stay (the surplus goes on account at posting).
std::int64_t capEnteredAmount(Grid grid, std::int64_t deplata, std::int64_t achitat);

// The debits grid cancels a row the grid appended (its GRUPA empty) instead of storing it.
inline bool isAppendedDebitRow(const DebitRow& row) {
    return row.GRUPA.empty();
}

// Texts of the screen.
inline constexpr std::string_view kAccountCaption = "Operatiuni";
inline constexpr std::string_view kTotalDueLabel = "Total datorie";
inline constexpr std::string_view kTotalEnteredLabel = "Valoarea incasata";

}  // namespace rarove::collect
