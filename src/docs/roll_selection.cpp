/*
 * Picks the households that a roll register or list takes, and gives the pieces it is built from.
 * rollNumberOf gives a ROL its number, and inRollRange tests that number, or the raw text, against
 * the selection under one of two rules. selectRollHouseholds reads Gospodar once, filters each row
 * on its ROL before reading the other columns, and then sorts by village, number, ROL text and
 * IDGOS. checkRollRange and rollVillages serve the dialogs that fill a RollSelection before the
 * selection runs.
 */
#include "docs/roll_selection.h"

#include <algorithm>
#include <charconv>

#include "app/refusal.h"
#include "app/startup.h"
#include "app/table_lookups.h"
#include "app/text.h"
#include "collect/household_account.h"
#include "db/database.h"

namespace rarove::docs {

std::optional<std::int64_t> rollNumberOf(std::string_view rol) {
    const auto t = app::trim(rol);
    // At most 15 digits keeps the value far below the int64 limit of 19 digits, so from_chars
    // cannot overflow here. An all-digit ROL of 16 digits or more gets no number.
    if (t.empty() || t.size() > 15 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t n = 0;
    std::from_chars(t.data(), t.data() + t.size(), n);
    return n;
}

bool inRollRange(std::string_view rol, std::int64_t fromRol, std::int64_t toRol, RangeRule rule) {
    // RollRegister switches on the end alone: 0 to 0 and 5 to 0 are both unranged. Lists switches
    // on the sum: 0 to 0 lets every ROL through.
    const bool ranged = rule == RangeRule::RollRegister ? toRol >= 1 : fromRol + toRol > 0;
    if (!ranged) {
        // An unranged register compares the ROL text with the start written out. With start 0, an
        // empty ROL sorts below "0" and is left out.
        if (rule == RangeRule::RollRegister) return std::string(rol) >= std::to_string(fromRol);
        return true;
    }
    const auto n = rollNumberOf(rol);
    // A ROL with no number passes any range. With 3 to 7, " 5 " passes and "5A" passes, while "8"
    // does not.
    return !n || (*n >= fromRol && *n <= toRol);
}

void checkRollRange(const RollSelection& s) {
    // An equal start and end is accepted as a range of one.
    if (s.toRol < s.fromRol)
        throw app::Refusal::hint(std::string(kWrongRange), std::string(kFromRolControlName));
}

std::vector<std::string> rollVillages(db::Database& db) {
    // A village file that exists is used as it stands, with no look at Gospodar.dbf.
    if (auto listed = reg::readVillageFile(db.dataFolder())) return *listed;
    auto villages = app::distinctValues(db, db::Folder::Data, "Gospodar.dbf", "SATUL");
    app::writeVillageFile(db.dataFolder(), villages);
    return villages;
}

std::vector<reg::Household> selectRollHouseholds(db::Database& db, const RollSelection& s,
                                                 RangeRule rule) {
    struct Item {
        reg::Household h;
        std::optional<std::int64_t> number;
    };
    std::vector<Item> items;
    const bool oneVillage = !s.village.empty();
    const std::string sql =
        std::string("SELECT IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX FROM Gospodar") +
        (oneVillage ? " WHERE SATUL = ?" : "");
    std::vector<db::Value> params;
    if (oneVillage) params.emplace_back(s.village);
    db.forEach(sql, params, [&](const db::Row& r) {
        Item it;
        it.h.rol = collect::textFromValue(r.value(2));
        // Rows outside the range are dropped before their other columns are converted.
        if (!inRollRange(it.h.rol, s.fromRol, s.toRol, rule)) return;
        it.h.id = collect::leiFromValue(r.value(0));
        it.h.village = collect::textFromValue(r.value(1));
        it.h.name = collect::textFromValue(r.value(3));
        it.h.cnp = collect::textFromValue(r.value(4));
        it.h.address = collect::textFromValue(r.value(5));
        it.h.type = collect::textFromValue(r.value(6));
        // Only an exact "DA", with blanks around it ignored, marks the household.
        it.h.noIncreases = app::trim(collect::textFromValue(r.value(7))) == "DA";
        it.number = rollNumberOf(it.h.rol);
        items.push_back(std::move(it));
    });
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.h.village != b.h.village) return a.h.village < b.h.village;
        // An empty optional compares below any number, so households with no number come first in
        // their village, ordered by ROL text and then IDGOS.
        if (a.number != b.number) return a.number < b.number;  // none first
        if (a.h.rol != b.h.rol) return a.h.rol < b.h.rol;
        return a.h.id < b.h.id;
    });
    std::vector<reg::Household> out;
    out.reserve(items.size());
    for (auto& it : items)
        out.push_back(std::move(it.h));
    return out;
}

}  // namespace rarove::docs
