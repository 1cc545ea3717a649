// What the account and pay verbs of rarove-cli share: the household of --village/--rol
// with its account on --date, and printing rows as tab-separated text or as JSON objects
// keyed by their field names.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/json_output.h"
#include "cli/register_session.h"
#include "collect/household_account.h"
#include "collect/payment_commit.h"

namespace rarove::cli {

// A printed row: (field name, number or text), in the working table's field order.
using FieldValue = std::variant<std::int64_t, std::string>;
using Fields = std::vector<std::pair<std::string, FieldValue>>;

Fields fieldsOf(const collect::TaxRow& r);
Fields fieldsOf(const collect::FeeRow& r);
Fields fieldsOf(const collect::DebitRow& r);
Fields fieldsOf(const collect::ReceiptRow& r);

// Rows under a header line of field names (text), or a JSON array of objects.
void printRowsText(std::ostream& out, const std::vector<Fields>& rows,
                   const std::vector<std::string>& header);
Json rowsJson(const std::vector<Fields>& rows);

// The household of --village and --rol and the calculation date of --date (dd.MM.yyyy),
// taken from the arguments; the account computed with the settings of the data folder.
struct CollectSession {
    RegisterSession session;
    reg::Household household;
    collect::HouseholdAccount account;

    static CollectSession open(Context& ctx);
};

// A refusal of the collection: its title for an error message, then its text with one
// line per line break. Returns the exit status 1.
int printCollectRefusal(const Context& ctx, const app::Refusal& refusal);

}  // namespace rarove::cli
