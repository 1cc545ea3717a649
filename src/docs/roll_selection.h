// The households a register or a list of the roll takes: a village (or all villages) and a
// range of roll numbers, in the order SATUL, roll number, ROL, IDGOS.
//
// A ROL made of digits only (blanks around it ignored) has that number; any other ROL,
// the empty one included, has none: it passes every range and sorts before the numbered
// ones of its village.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "register/households.h"

namespace rarove::db {
class Database;
}

namespace rarove::docs {

// What the roll selection dialog ("Listare") gathers.
struct RollSelection {
    std::string village;  // empty: all villages
    std::int64_t fromRol = 0, toRol = 0;
};

// How a report applies the roll range.
enum class RangeRule {
    // The roll register: with an end of 1 or more the range applies; with no range (0 to
    // 0) the households whose ROL is not below "<start>" in text order.
    RollRegister,
    // The lists and the matricol registers: the range applies when start + end is above 0.
    Lists,
};

// The choice that stands for all villages in the roll selection dialog, and in the
// list-to-collect dialog.
inline constexpr std::string_view kAllVillages = " * toate *";
inline constexpr std::string_view kAnyVillage = " * indiferent *";

// Texts shared by the reports.
inline constexpr std::string_view kNoRollInRange =
    "Nu exista nici un ROL in intervalul specificat!";
inline constexpr std::string_view kWrongRange = "Interval incorect!";
inline constexpr std::string_view kFromRolControlName = "FromRol";

// The number of a ROL: its digits when it is made of digits only; nothing otherwise.
std::optional<std::int64_t> rollNumberOf(std::string_view rol);

// Whether a ROL passes the range under the rule.
bool inRollRange(std::string_view rol, std::int64_t fromRol, std::int64_t toRol, RangeRule rule);

// Refuses an end below the start ("Interval incorect!" at the start).
void checkRollRange(const RollSelection& selection);

// The villages the dialogs offer: the lines of Sate.lst; when the file is missing, the
// distinct non-empty SATUL of Gospodar.dbf, which are then saved to Sate.lst.
std::vector<std::string> rollVillages(db::Database& db);

// The households of the selection, in order (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP
// and NOTAX filled).
std::vector<reg::Household> selectRollHouseholds(db::Database& db, const RollSelection& selection,
                                                 RangeRule rule);

// What a report did: the file written and the households on it.
struct ReportResult {
    std::filesystem::path file;
    std::size_t households = 0;
};

// Called before each household and once at the end: (households done, households
// selected).
using ReportProgress = std::function<void(std::size_t done, std::size_t total)>;

}  // namespace rarove::docs
