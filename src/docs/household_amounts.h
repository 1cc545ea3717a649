// What one household owes on a date, as the fiscal documents and the lists state it: its
// tax lines, fees and debits with every computed field, and their total.
//
// The rules are the household account's (collect/household_account.h), with the
// differences the documents keep:
//   tax lines: every SoldCalc.dbf row of the household, computed with the reduction for a
//     year's tax under 50 lei always granted and never a reduction for a legal person,
//     whatever the settings say; NOTAX "DA" means no increases (old or new), whatever the
//     switch FARAMAJORARI says;
//   fees: the Datorii.dbf rows with SUMA<>0 OR REST<>0 OR REDUC>0 outside the four main
//     tax kinds; CUR1 = SUMA - REDUC, REST1 = REST, DEPLATA = REST + CUR1;
//   debits: every Debit.dbf row of the household (SUMAC 0 included), with its increase on
//     the date (none without PENDATA); NOTAX does not cancel it.
// Rows keep the order of their table. The household's Datorii.dbf rows are read once, for
// the fees and the quantities. Nothing is written anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collect/household_account.h"
#include "register/households.h"

namespace rarove::db {
class Database;
}

namespace rarove::docs {

using Date = collect::Date;

// A quantity the household's dues were assessed on: a Datorii.dbf row with CANT above 0.
struct QuantityRow {
    std::string SATUL, GRUPA, DENUM, UM;
    std::int64_t CANT = 0;  // times 10 000
};

struct HouseholdAmounts {
    std::vector<collect::TaxRow> taxes;
    std::vector<collect::FeeRow> fees;
    std::vector<collect::DebitRow> debits;
    // The sum of every DEPLATA.
    std::int64_t total = 0;
    // The household's quantities, in file order (the notices' details).
    std::vector<QuantityRow> quantities;
};

// The amounts of the household (its IDGOS, TIP and NOTAX are used) on `date`.
HouseholdAmounts householdAmounts(db::Database& db, const reg::Household& household, Date date);

}  // namespace rarove::docs
