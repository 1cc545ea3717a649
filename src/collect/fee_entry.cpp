/*
 * Enters, lists, changes and deletes the manual fee and fine rows of Datorii.dbf, which are the
 * rows marked with TIP "M". checkFeeEntry turns the typed fields into a FeeEntry in whole lei and
 * refuses an entry with no amount or with several. addFeeRow and addVillageFee insert rows, taking
 * their IDDAT values from the "Server" section of the counter file. listFeeItems and findFeeItem
 * read the rows back as FeeItem values. changeFeeItem and deleteFeeItem re-read the row inside
 * their transaction and refuse to act when it no longer matches the FeeItem the caller opened, so
 * callers must pass the row as they first read it.
 */
#include "collect/fee_entry.h"

#include "app/table_lookups.h"
#include "app/text.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/numbers.h"

namespace rarove::collect {

namespace {

constexpr std::string_view kCounterSection = "Server";
// The restricted claim list offers this fee plus every claim whose upper-case name starts with
// "AMEN".
constexpr std::string_view kWaterFee = "Apa potabila";
constexpr std::string_view kFinesPattern = "AMEN%";

// The whole part of a typed number (the fraction dropped, towards 0); 0 when blank or
// unreadable.
std::int64_t wholePart(std::string_view typed) {
    // reg::readScaled gives the value times kScale, and integer division drops the fraction:
    // "12.75" gives 12.
    return reg::readScaled(typed).value_or(0) / reg::kScale;
}

// The typed amount is not zero (fractions count).
bool typedNonZero(std::string_view typed) {
    // "0.5" counts as typed here even though its whole part is 0. checkFeeEntry then refuses it
    // for having no amount.
    return reg::readScaled(typed).value_or(0) != 0;
}

}  // namespace

std::vector<std::string> feeClaimNames(db::Database& db, FeeClaimMode mode) {
    // The general list is every distinct GRUPA of CODCL.dbf whose TIP is not "I". A null TIP is
    // read as '' and is therefore kept.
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
    // The explanation is tidied, cut to kFeeExplanationChars characters, and only then trimmed, so
    // the cut counts any leading blanks.
    return app::trim(app::firstCharacters(app::tidyName(typed), kFeeExplanationChars));
}

FeeEntry checkFeeEntry(const FeeEntryInput& input) {
    // Each row carries only one of current, arrears or reduction. Typing both a current and a
    // reduction is refused with a hint pointing at the reduction control.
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
    // Only the whole parts are tested, so an entry of fractions only is refused here.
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
    // The counter returns the next IDDAT as text, and it is taken before the insert's transaction
    // starts.
    const std::int64_t id = std::stoll(counters.allocate(kCounterSection, "IDDAT"));
    db.transaction([&] {
        // GRUPA and DENUM both get the claim. SUMA2 and RESTINI start equal to SUMA and REST, and
        // UM "buc", CANT 1, REDUCP 0 and SCUTIT 0 are fixed.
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

// ---- in-year fees and fines ----

namespace {

// The order of these columns must match the positions read in feeItemOf.
constexpr std::string_view kFeeColumns =
    "IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, DOCJUS, NR, SUMA, REST, REDUC, SUMA2, "
    "RESTINI";

FeeItem feeItemOf(const std::vector<db::Value>& v) {
    FeeItem r;
    r.IDDAT = leiFromValue(v[0]);
    r.IDGOS = leiFromValue(v[1]);
    r.DINDATA = dateFromValue(v[2]);
    r.SATUL = textFromValue(v[3]);
    r.ROL = textFromValue(v[4]);
    r.GRUPA = textFromValue(v[5]);
    r.DENUM = textFromValue(v[6]);
    r.DOCJUS = textFromValue(v[7]);
    r.NR = leiFromValue(v[8]);
    r.SUMA = leiFromValue(v[9]);
    r.REST = leiFromValue(v[10]);
    r.REDUC = leiFromValue(v[11]);
    r.SUMA2 = leiFromValue(v[12]);
    r.RESTINI = leiFromValue(v[13]);
    return r;
}

bool sameAmounts(const FeeItem& a, const FeeItem& b) {
    return a.SUMA == b.SUMA && a.REST == b.REST && a.SUMA2 == b.SUMA2 && a.RESTINI == b.RESTINI;
}

// The row as it stands now, refused when it is gone or a receipt changed it since `opened`.
FeeItem currentFeeItem(db::Database& db, const FeeItem& opened, std::string_view title) {
    const auto now = findFeeItem(db, opened.IDDAT);
    // A row that has moved to another household is refused as well.
    if (!now || now->IDGOS != opened.IDGOS || !sameAmounts(*now, opened))
        throw app::Refusal(app::RefusalKind::Error, std::string(title),
                           std::string(kRowChangedMeanwhile), std::string(kFeeGridControl));
    return *now;
}

}  // namespace

std::vector<FeeItem> listFeeItems(db::Database& db, std::int64_t householdId) {
    std::vector<FeeItem> rows;
    // The household's key picks the rows; TIP is written so that the engine cannot take it
    // as an index instead: "M" is shared by the fees of every household (a village fee adds
    // one per household), so its rows grow with the commune.
    const auto rs = db.query("SELECT " + std::string(kFeeColumns) +
                                 " FROM \"Datorii.dbf\" WHERE IDGOS = ? AND IFNULL(TIP, '') = ? "
                                 "ORDER BY GRUPA, DINDATA, IDDAT",
                             {householdId, std::string("M")});
    for (const auto& v : rs.rows)
        rows.push_back(feeItemOf(v));
    return rows;
}

std::optional<FeeItem> findFeeItem(db::Database& db, std::int64_t iddat) {
    // This lookup matches only rows whose TIP is exactly "M", so it never returns a row that
    // listFeeItems would leave out.
    const auto rs = db.query(
        "SELECT " + std::string(kFeeColumns) + " FROM \"Datorii.dbf\" WHERE IDDAT = ? AND TIP = ?",
        {iddat, std::string("M")});
    if (rs.empty()) return std::nullopt;
    return feeItemOf(rs.rows.front());
}

// The amounts are written back as plain integers, so checkFeeEntry reads them back to the same
// whole values. A row without a date leaves the input's default date.
FeeEntryInput feeInputFromItem(const FeeItem& row) {
    FeeEntryInput in;
    if (row.DINDATA) in.date = *row.DINDATA;
    in.claim = row.GRUPA;
    in.explanation = row.DOCJUS;
    in.number = std::to_string(row.NR);
    in.current = std::to_string(row.SUMA);
    in.arrears = std::to_string(row.REST);
    in.reduction = std::to_string(row.REDUC);
    return in;
}

void changeFeeItem(db::Database& db, const FeeItem& opened, const FeeEntry& entry) {
    db.transaction([&] {
        // The row is re-read inside the same transaction that updates it, so the check and the
        // write happen together.
        const FeeItem row = currentFeeItem(db, opened, kChangeFeeRefusalTitle);
        // A blank claim keeps the stored one. A different claim is refused once the row has been
        // touched, and otherwise it replaces both GRUPA and DENUM.
        const bool claimChanged = !app::trim(entry.claim).empty() && entry.claim != row.GRUPA;
        if (row.touched() && claimChanged)
            throw app::Refusal(app::RefusalKind::Error, std::string(kChangeFeeRefusalTitle),
                               std::string(kFeeClaimLocked), std::string(kFeeGridControl));
        const std::string claim = claimChanged ? entry.claim : row.GRUPA;
        const std::string denum = claimChanged ? entry.claim : row.DENUM;
        // SUMA2 and RESTINI move by the change in SUMA and REST. With SUMA 100 and SUMA2 60, a new
        // current of 120 gives SUMA2 80.
        db.execute(
            "UPDATE \"Datorii.dbf\" SET DINDATA = ?, DOCJUS = ?, NR = ?, SUMA = ?, REST = ?, "
            "REDUC = ?, SUMA2 = ?, RESTINI = ?, GRUPA = ?, DENUM = ? WHERE IDGOS = ? AND IDDAT = ?",
            {isoDate(entry.date), entry.explanation, entry.number, entry.current, entry.arrears,
             entry.reduction, row.SUMA2 + (entry.current - row.SUMA),
             row.RESTINI + (entry.arrears - row.REST), claim, denum, row.IDGOS, row.IDDAT});
    });
}

void deleteFeeItem(db::Database& db, const FeeItem& opened) {
    db.transaction([&] {
        const FeeItem row = currentFeeItem(db, opened, kDeleteFeeTitle);
        // A row that has been touched cannot be deleted. An untouched row is deleted by both
        // household and IDDAT.
        if (row.touched())
            throw app::Refusal(app::RefusalKind::Error, std::string(kDeleteFeeTitle),
                               std::string(kFeeDeleteLocked), std::string(kFeeGridControl));
        db.execute("DELETE FROM \"Datorii.dbf\" WHERE IDGOS = ? AND IDDAT = ?",
                   {row.IDGOS, row.IDDAT});
    });
}

std::string villageFeeQuestion(std::string_view village, std::string_view fee,
                               std::int64_t amount) {
    // The "\r" breaks the message onto a second line.
    return "Adaugam la toata localitatea " + std::string(village) + " taxa " + std::string(fee) +
           "\r in valoare de " + std::to_string(amount) + " lei ?";
}

std::string villageFeeDone(std::string_view village, std::string_view fee, std::int64_t amount) {
    return "Taxa " + std::string(fee) + ", in valoare de " + std::to_string(amount) + " lei" +
           "\ra fost adaugata la toata localitatea " + std::string(village) + ".";
}

std::vector<std::string> villageFeeNames(db::Database& db) {
    // Fees that can be added to a whole village are the CODCL.dbf claims whose TIP is "T".
    return app::distinctValues(db, db::Folder::Data, "CODCL.dbf", "GRUPA", "TIP = ?",
                               {std::string("T")});
}

std::size_t addVillageFee(db::Database& db, db::CounterFile& counters, std::string_view village,
                          std::string_view fee, std::int64_t amount, std::chrono::year year,
                          const VillageFeeProgress& progress) {
    if (app::trim(village).empty())
        throw app::Refusal::hint(std::string(kChooseVillageFirst), "SatCombo");
    // Every village fee row is dated 1 January of the given year.
    const std::string first = isoDate(Date{year, std::chrono::January, std::chrono::day{1}});
    std::size_t added = 0;
    db.transaction([&] {
        const auto households =
            db.query("SELECT IDGOS, ROL FROM \"Gospodar.dbf\" WHERE SATUL = ? ORDER BY IDGOS",
                     {std::string(village)});
        // A village with no households adds nothing and reserves no counter values.
        if (households.empty()) return;
        const auto total = households.size();
        // One block is reserved for all households, and the rows take consecutive IDDATs starting
        // from the returned value.
        std::int64_t id =
            counters.allocateBlock(kCounterSection, "IDDAT", static_cast<std::int64_t>(total));
        for (const auto& h : households.rows) {
            db.execute(
                "INSERT INTO \"Datorii.dbf\" (IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, "
                "DOCJUS, NR, SUMA, REST, REDUC, UM, CANT, REDUCP, SCUTIT, TIP, SUMA2, RESTINI) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id++, h[0], first, std::string(village), h[1], std::string(fee), std::string(fee),
                 std::string(), std::int64_t{0}, amount, std::int64_t{0}, std::int64_t{0},
                 std::string("buc"), std::int64_t{1}, std::int64_t{0}, std::int64_t{0},
                 std::string("M"), amount, std::int64_t{0}});
            ++added;
            // The progress callback, when set, gets the running count and the total after each
            // insert.
            if (progress) progress(added, total);
        }
    });
    return added;
}

}  // namespace rarove::collect
