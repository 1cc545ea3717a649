/*
 * Tests the vehicle rules against a freshly started home: the fixed list of makes, the capacity
 * check on input, and adding, listing, changing and removing a household's vehicle details. The
 * last test shows that detail ids come from the counter file and that a removal reports which
 * detail of the household is left.
 */
#include "register/vehicles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "register_fixture.h"

namespace rarove::reg::test {
namespace {

// Only entry 0 is the default marker, so the sort check starts at index 1; the set-size comparison
// catches duplicates.
TEST(VehicleMakes, DefaultFirstThenSortedUniqueMakes) {
    EXPECT_EQ(kVehicleMakes.front(), "* nespecificata *");
    EXPECT_EQ(kVehicleMakes[1], "ACURA");
    EXPECT_EQ(kVehicleMakes.back(), "ZAZ");
    EXPECT_TRUE(std::is_sorted(kVehicleMakes.begin() + 1, kVehicleMakes.end()));
    EXPECT_EQ(std::set<std::string_view>(kVehicleMakes.begin(), kVehicleMakes.end()).size(),
              kVehicleMakes.size());
    EXPECT_TRUE(std::none_of(kVehicleMakes.begin(), kVehicleMakes.end(),
                             [](std::string_view m) { return m.empty(); }));
}

TEST(VehicleCheck, CapacityIsAWholeNumberOfAtLeastTen) {
    struct Case {
        std::string kind;
        std::string capacity;
        bool accepted;
    };
    // "9.6" is accepted for a tractor, so the check does not demand whole-number text; only a
    // stored value of at least 10 is asserted. Empty, non-numeric and negative text are refused.
    const Case cases[] = {
        {"Autoturisme", "9", false},  {"Autoturisme", "10", true},   {"Remorci", "0", false},
        {"Remorci", "10", true},      {"Tractoare", "9.6", true},    {"Autobuze", "", false},
        {"Autoturisme", "x1", false}, {"Autoturisme", "-20", false},
    };
    for (const auto& c : cases) {
        VehicleInput in;
        in.kind = c.kind;
        in.capacity = c.capacity;
        try {
            const auto d = checkVehicle(in);
            EXPECT_TRUE(c.accepted) << c.capacity;
            EXPECT_GE(d.capacity, 10);
        } catch (const app::Refusal& r) {
            EXPECT_FALSE(c.accepted) << c.capacity;
            EXPECT_STREQ(r.what(), "Capacitate incorecta!");
            EXPECT_EQ(r.control(), "Capacit");
        }
    }
}

TEST_F(RegisterTest, VehicleDetailsAddChangeDelete) {
    const auto id = addHousehold("SAT", "1", "ION");
    const auto other = addHousehold("SAT", "2", "ANA");
    VehicleDetails details(db(), *counters);

    VehicleInput in;
    in.make = "DACIA";
    in.capacity = "1400";
    in.serial = "  uu1  abc ";
    in.engineSerial = "m 12";
    in.remarks = " rosie   1998 ";
    const auto first = details.add(id, in);
    // Brace order is kind, make, capacity.
    const auto second = details.add(id, VehicleInput{"Remorci", "* nespecificata *", "750"});
    details.add(other, VehicleInput{"Autobuze", "IVECO", "9000"});
    EXPECT_EQ(second, first + 1);
    // The three adds took second - 1, second and second + 1, so the counter now holds the next id,
    // second + 2.
    EXPECT_EQ(counters->peek("Server", "IDDETA"), std::to_string(second + 2));

    const auto list = details.list(id);
    ASSERT_EQ(list.size(), 2u);
    // The first input set no kind, so this is the kind it gets by default.
    EXPECT_EQ(list[0].kind, "Autoturisme");
    // Serials are trimmed, their inner runs of spaces collapsed and their letters upper-cased;
    // remarks get the same spacing but keep their case.
    EXPECT_EQ(list[0].serial, "UU1 ABC");
    EXPECT_EQ(list[0].engineSerial, "M 12");
    EXPECT_EQ(list[0].remarks, "rosie 1998");
    EXPECT_EQ(list[0].capacity, 1400);
    EXPECT_EQ(list[0].hint(), "Marca: DACIA caros.:UU1 ABC, motor:M 12");

    // A make outside the list shows as no selection and is saved empty.
    db().execute("UPDATE \"AutoDet.dbf\" SET Marca = 'TRABANTUL' WHERE IDDETA = ?", {first});
    auto edit = VehicleInput::from(*details.find(first));
    EXPECT_EQ(edit.make, "");
    edit.capacity = "1600";
    details.change(first, edit);
    EXPECT_EQ(value("AutoDet.dbf", "MARCA", first, "IDDETA"), "");
    EXPECT_EQ(value("AutoDet.dbf", "CAPACIT", first, "IDDETA"), "1600");
    EXPECT_EQ(value("AutoDet.dbf", "IDGOS", first, "IDDETA"), std::to_string(id));

    edit.capacity = "9";
    // A refused change writes nothing: the stored capacity stays 1600.
    EXPECT_THROW(details.change(first, edit), app::Refusal);
    EXPECT_EQ(value("AutoDet.dbf", "CAPACIT", first, "IDDETA"), "1600");

    // Removing returns another detail of the same household while one is left (here second), and
    // nullopt once none is; the other household's vehicle does not count.
    EXPECT_EQ(details.remove(first), second);
    EXPECT_EQ(details.remove(second), std::nullopt);
    EXPECT_TRUE(details.list(id).empty());
    EXPECT_EQ(details.list(other).size(), 1u);
    // An id that no longer exists is refused.
    EXPECT_THROW(details.remove(second), app::Refusal);
}

}  // namespace
}  // namespace rarove::reg::test
