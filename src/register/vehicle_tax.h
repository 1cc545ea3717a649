// The means-of-transport step of the assessment: from the vehicle pages (all stored in
// Pag5.dbf: cars and other vehicles, lorries over 12 t, road trains, vessels) the dues of
// the group "Impozit pe mijloace de transport", one row per vehicle class, 118 rows in
// all, also when a class holds no vehicle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "register/assessment.h"

namespace rarove::reg {

inline constexpr int kVehicleDueRows = 118;

// Units of `size` in `amount`, any fraction counting as a whole unit (ceiling division).
std::int64_t unitsRoundedUp(std::int64_t amount, std::int64_t size);

// The name of car class n (1 to 11, 14 to 23) as its due row is called.
std::string vehicleClassName(int n);
// Lorry (page 8) and road-train (page 9) row names; column B carries "fara ".
std::string lorryName(int row, bool columnB);
std::string roadTrainName(int row, bool columnB);
// Vessel line r (1 to 13).
std::string vesselName(int line);

// Appends the 118 vehicle dues of the household, in page order: classes 1 to 11 and 14 to
// 23, tractors 1 to 4, buses 1 and 2, lorries column A then B, road trains column A then B,
// vessels 1 to 13.
void appendVehicleDues(const AssessedHousehold& household, const PageRecord& pag5,
                       const Rates& rates, std::vector<ComputedDue>& dues);

}  // namespace rarove::reg
