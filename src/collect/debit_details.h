// The debit details of a household (opened by "&Detalii debite" of the
// household account): the initial value of every due, debit and arrear it has this year.
//
// The rows are built in memory each time they are asked for; nothing is written.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/household_account.h"

namespace rarove::db {
class Database;
}

namespace rarove::collect {

// DENUM of the row an arrear at the start of the year is shown as.
inline constexpr std::string_view kDebitDetailsArrearsName = "*** Lista Ramasite";
// The unit of the debits and arrears rows.
inline constexpr std::string_view kDebitDetailsNoUnit = "-";

// One row of the details, with the fields of the working table Detalii.dbf.
struct DebitDetailRow {
    std::optional<Date> DINDATA;
    std::string GRUPA, DENUM, DOCJUS;
    std::optional<std::int64_t> NR;  // none when the source has no number
    std::int64_t SUMA2 = 0;          // initial current amount ("Curent")
    std::int64_t RESTINI = 0;        // initial arrears ("Ramas.")
    // CANT with four decimals (times kFixedScale); none when the source field is blank.
    std::optional<std::int64_t> CANT;
    std::string UM;

    bool operator==(const DebitDetailRow&) const = default;
};

// The details of household `idgos`, ordered by GRUPA, DENUM, DINDATA (rows that tie keep
// the order below):
//  - its Datorii.dbf rows with SUMA2<>0 OR RESTINI<>0, a CANT of 0 shown as 1;
//  - its Debit.dbf rows, SUMA2 = SUMAINI, RESTINI 0, CANT 1, UM "-";
//  - one row per SoldCalc.dbf row with DATORI-DEPOZI-SCUTIRE<>0: DINDATA 1 January of
//    the working year, its GRUPA, DENUM "*** Lista Ramasite", SUMA2 0,
//    RESTINI = DATORI-DEPOZI-SCUTIRE, CANT 1, UM "-".
std::vector<DebitDetailRow> debitDetails(db::Database& db, std::int64_t idgos,
                                         std::chrono::year workingYear);

}  // namespace rarove::collect
