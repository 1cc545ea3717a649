#include "collect/fee_entry.h"

#include "app/table_lookups.h"
#include "app/text.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/numbers.h"

namespace rarove::collect {

namespace {

constexpr std::string_view kCounterSection = "Server";
constexpr std::string_view kWaterFee = "Apa potabila";
constexpr std::string_view kFinesPattern = "AMEN%";

// The whole part of a typed number (the fraction dropped, towards 0); 0 when blank or
// unreadable.
std::int64_t wholePart(std::string_view typed) {
    return reg::readScaled(typed).value_or(0) / reg::kScale;
}

// The typed amount is not zero (fractions count).
bool typedNonZero(std::string_view typed) {
    return reg::readScaled(typed).value_or(0) != 0;
}

// At most `chars` characters of a UTF-8 text.
std::string firstChars(std::string_view text, std::size_t chars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == chars) return std::string(text.substr(0, i));
        ++count;
    }
    return std::string(text);
}

}  // namespace

std::vector<std::string> feeClaimNames(db::Database& db, FeeClaimMode mode) {
    if (mode == FeeClaimMode::General)
        return app::distinctValues(db, db::Folder::Data, "CODCL.dbf", "GRUPA",
                                   "IFNULL(TIP, '') <> ?", {std::string("I")});
    return app::distinctValues(
        db, db::Folder::Data, "CODCL.dbf", "GRUPA",
        "IFNULL(TIP, '') <> ? AND (GRUPA = ? OR UPPER(GRUPA) LIKE ?)",
        {std::string("I"), std::string(kWaterFee), std::string(kFinesPattern)});
}

std::int64_t feeWholeLei(std::string_view typed) {
    return wholePart(typed);
}

std::int64_t feeWholeNumber(std::string_view typed) {
    return wholePart(typed);
}

std::string feeExplanation(std::string_view typed) {
    return app::trim(firstChars(app::tidyName(typed), kFeeExplanationChars));
}

FeeEntry checkFeeEntry(const FeeEntryInput& input) {
    const int typed = static_cast<int>(typedNonZero(input.current)) +
                      static_cast<int>(typedNonZero(input.arrears)) +
                      static_cast<int>(typedNonZero(input.reduction));
    if (typed > 1)
        throw app::Refusal::hint(std::string(kFeeSeveralOperations),
                                 std::string(kFeeReductionControl));
    FeeEntry e;
    e.current = feeWholeLei(input.current);
    e.arrears = feeWholeLei(input.arrears);
    e.reduction = feeWholeLei(input.reduction);
    if (e.current == 0 && e.arrears == 0 && e.reduction == 0)
        throw app::Refusal(app::RefusalKind::Error, std::string(kFeeCheckTitle),
                           std::string(kFeeNoAmount), std::string(kFeeReductionControl));
    e.date = input.date;
    e.claim = input.claim;
    e.explanation = feeExplanation(input.explanation);
    e.number = feeWholeNumber(input.number);
    return e;
}

std::int64_t addFeeRow(db::Database& db, db::CounterFile& counters, const reg::Household& household,
                       const FeeEntry& entry) {
    const std::int64_t id = std::stoll(counters.allocate(kCounterSection, "IDDAT"));
    db.transaction([&] {
        db.execute(
            "INSERT INTO \"Datorii.dbf\" (IDDAT, DINDATA, SATUL, ROL, IDGOS, GRUPA, DENUM, "
            "DOCJUS, NR, SUMA, REST, REDUC, UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, RESTINI) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, isoDate(entry.date), household.village, household.rol, household.id, entry.claim,
             entry.claim, entry.explanation, entry.number, entry.current, entry.arrears,
             entry.reduction, std::string("buc"), std::int64_t{1}, std::int64_t{0}, std::int64_t{0},
             std::string("M"), entry.current, entry.arrears});
    });
    return id;
}

}  // namespace rarove::collect
