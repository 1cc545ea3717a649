/*
 * Keeps the descriptive list of a household's vehicles in AutoDet.dbf: reads rows into
 * VehicleDetail, validates typed dialog values into a normalised detail, and adds, changes and
 * removes rows. VehicleInput::from turns a stored row back into dialog values, and checkVehicle
 * turns dialog values into a row and runs before any write. VehicleDetails holds references to the
 * database and the counter file, which must outlive it. New keys come from the IDDETA counter of
 * the "Server" section, and every read goes through one SELECT with a fixed column order and sort.
 */
#include "register/vehicles.h"

#include <algorithm>

#include "app/text.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/households.h"
#include "register/numbers.h"

namespace rarove::reg {

// Index 0 is kUnspecifiedMake, the dialog's default; selected() accepts a make only when it equals
// an entry exactly, so spelling and case here decide what can be stored.
const std::array<std::string_view, 114> kVehicleMakes = {kUnspecifiedMake,
                                                         "ACURA",
                                                         "AIXAM",
                                                         "ALFA ROMEO",
                                                         "ARO",
                                                         "ASIA",
                                                         "ASTON MARTIN",
                                                         "AUDI",
                                                         "AUSTIN",
                                                         "BENTLEY",
                                                         "BMW",
                                                         "BUGATTI",
                                                         "BUICK",
                                                         "CADILLAC",
                                                         "CATERHAM",
                                                         "CHEVROLET",
                                                         "CHRYSLER",
                                                         "CITROEN",
                                                         "COMARTH",
                                                         "DACIA",
                                                         "DAEWOO",
                                                         "DAIHATSU",
                                                         "DATSUN",
                                                         "DODGE",
                                                         "EAGLE",
                                                         "EXCALIBUR",
                                                         "FERRARI",
                                                         "FIAT",
                                                         "FORD",
                                                         "GAZ",
                                                         "GEELY",
                                                         "GMC",
                                                         "GWM",
                                                         "HONDA",
                                                         "HUMMER",
                                                         "HYUNDAI",
                                                         "INFINITI",
                                                         "INNOCENTI",
                                                         "ISUZU",
                                                         "IVECO",
                                                         "JAGUAR",
                                                         "JDM",
                                                         "JEEP",
                                                         "KAWASAKI",
                                                         "KIA",
                                                         "LADA",
                                                         "LAMBORGHINI",
                                                         "LANCIA",
                                                         "LAND ROVER",
                                                         "LANDWIND",
                                                         "LEXUS",
                                                         "LIGIER",
                                                         "LINCOLN",
                                                         "LOTUS",
                                                         "LTI",
                                                         "LUAZ",
                                                         "MAHINDRA",
                                                         "MARTIN MOTORS",
                                                         "MARUTI",
                                                         "MASERATI",
                                                         "MAYBACH",
                                                         "MAZDA",
                                                         "MERCEDES",
                                                         "MERCURY",
                                                         "MG",
                                                         "MICROCAR",
                                                         "MINI",
                                                         "MITSUBISHI",
                                                         "MORGAN",
                                                         "MORRIS",
                                                         "MOSKVITCH",
                                                         "NISSAN",
                                                         "OLDSMOBILE",
                                                         "OLTCIT",
                                                         "OPEL",
                                                         "PEUGEOT",
                                                         "PLYMOUTH",
                                                         "PONTIAC",
                                                         "PORSCHE",
                                                         "PROTON",
                                                         "RAYTON FISSORE",
                                                         "RENAULT",
                                                         "REVA",
                                                         "ROLLS ROYCE",
                                                         "ROVER",
                                                         "SAAB",
                                                         "SANTANA",
                                                         "SATURN",
                                                         "SCION",
                                                         "SEAT",
                                                         "SHUANGHUAN",
                                                         "SKODA",
                                                         "SMART",
                                                         "SSANG YONG",
                                                         "SUBARU",
                                                         "SUZUKI",
                                                         "TALBOT",
                                                         "TATA",
                                                         "TESLA",
                                                         "TOFAS",
                                                         "TOYOTA",
                                                         "TRABANT",
                                                         "TRIUMPH",
                                                         "TVR",
                                                         "UAZ",
                                                         "VAUXHALL",
                                                         "VOLGA",
                                                         "VOLKSWAGEN",
                                                         "VOLVO",
                                                         "WARSZAWA",
                                                         "WARTBURG",
                                                         "WIESMANN",
                                                         "WOLSELEY",
                                                         "ZAZ"};

namespace {

// Section and key under which CounterFile hands out the next IDDETA.
constexpr std::string_view kCounterSection = "Server";
// This order fixes the indices 0 to 7 that select reads, so both must change together.
constexpr std::string_view kColumns = "IDDETA, IDGOS, TipAuto, Marca, Capacit, Serie, SerieM, Obs";
// Widths in characters: 24 for Serie and SerieM, 100 for Obs; going over one refuses the input.
constexpr std::size_t kSerialWidth = 24;
constexpr std::size_t kRemarksWidth = 100;
// Accepted capacity range, inclusive, applied after rounding: 10 to 999999 cm3.
constexpr std::int64_t kMinCapacity = 10;
constexpr std::int64_t kMaxCapacity = 999999;

template <size_t N>
std::string selected(const std::array<std::string_view, N>& list, std::string_view text) {
    // Exact, case-sensitive match: "dacia" gives an empty string, "DACIA" gives "DACIA".
    return std::find(list.begin(), list.end(), text) != list.end() ? std::string(text) : "";
}

std::vector<VehicleDetail> select(db::Database& db, const std::string& where,
                                  const std::vector<db::Value>& params) {
    std::vector<VehicleDetail> out;
    // where is appended as given and must begin with a space; rows come sorted by household, then
    // by key.
    db.forEach("SELECT " + std::string(kColumns) + " FROM \"AutoDet.dbf\"" + where +
                   " ORDER BY IDGOS, IDDETA",
               params, [&](const db::Row& row) {
                   VehicleDetail d;
                   // NULL numeric columns read as 0; text columns are taken as row.text returns
                   // them.
                   d.id = row.isNull(0) ? 0 : row.integer(0);
                   d.household = row.isNull(1) ? 0 : row.integer(1);
                   d.kind = row.text(2);
                   d.make = row.text(3);
                   d.capacity = row.isNull(4) ? 0 : row.integer(4);
                   d.serial = row.text(5);
                   d.engineSerial = row.text(6);
                   d.remarks = row.text(7);
                   out.push_back(std::move(d));
               });
    return out;
}

std::string tooLong(std::string_view label, std::size_t width) {
    // E.g. "Seria motorului" and 24 give "Seria motorului are cel mult 24 caractere!".
    return std::string(label) + " are cel mult " + std::to_string(width) + " caractere!";
}

}  // namespace

std::string VehicleDetail::hint() const {
    // Plain concatenation; empty fields leave their labels, e.g. "Marca:  caros.:, motor:".
    return "Marca: " + make + " caros.:" + serial + ", motor:" + engineSerial;
}

VehicleInput VehicleInput::from(const VehicleDetail& d) {
    VehicleInput in;
    // Kind and make go through their lists, so a stored value no longer offered comes back empty,
    // meaning no selection; the capacity returns as its decimal text.
    in.kind = selected(kVehicleKinds, d.kind);
    in.make = selected(kVehicleMakes, d.make);
    in.capacity = std::to_string(d.capacity);
    in.serial = d.serial;
    in.engineSerial = d.engineSerial;
    in.remarks = d.remarks;
    return in;
}

VehicleDetail checkVehicle(const VehicleInput& in) {
    VehicleDetail d;
    // readScaled gives nothing for text that is not a number; roundToWhole rounds the value to
    // whole cm3, so the bounds apply to the rounded value.
    const auto scaled = readScaled(in.capacity);
    d.capacity = scaled ? roundToWhole(*scaled) : 0;
    // One refusal covers unreadable text and out-of-range values at the Capacit control; capacity
    // is checked before any text, so its refusal comes first.
    if (!scaled || d.capacity < kMinCapacity || d.capacity > kMaxCapacity)
        throw app::Refusal::hint(std::string(kWrongCapacity), "Capacit");
    // Serials are tidied and then upper-cased; remarks are only tidied and keep their case.
    d.serial = app::toUpperAscii(app::tidyName(in.serial));
    d.engineSerial = app::toUpperAscii(app::tidyName(in.engineSerial));
    d.remarks = app::tidyName(in.remarks);
    // Widths are tested after tidying, on characterCount of the result, so collapsed spaces do not
    // count; the first field over its width stops the check.
    if (characterCount(d.serial) > kSerialWidth)
        throw app::Refusal::hint(tooLong("Seria caroseriei", kSerialWidth), "Serie");
    if (characterCount(d.engineSerial) > kSerialWidth)
        throw app::Refusal::hint(tooLong("Seria motorului", kSerialWidth), "SerieM");
    if (characterCount(d.remarks) > kRemarksWidth)
        throw app::Refusal::hint(tooLong("Observatiile", kRemarksWidth), "Obs");
    // Kind and make are trimmed before the exact lookup, unlike in VehicleInput::from; anything
    // still not in its list is stored empty rather than refused.
    d.kind = selected(kVehicleKinds, app::trim(in.kind));
    d.make = selected(kVehicleMakes, app::trim(in.make));
    // id and household stay 0; callers supply them.
    return d;
}

VehicleDetails::VehicleDetails(db::Database& db, db::CounterFile& counters)
    : db_(db), counters_(counters) {}

std::vector<VehicleDetail> VehicleDetails::list(std::int64_t household) const {
    // One household's rows, in IDDETA order.
    return select(db_, " WHERE IDGOS = ?", {household});
}

std::optional<VehicleDetail> VehicleDetails::find(std::int64_t id) const {
    // IDDETA is the key, so only the first row is taken.
    auto rows = select(db_, " WHERE IDDETA = ?", {id});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::int64_t VehicleDetails::add(std::int64_t household, const VehicleInput& input) {
    // Validation comes first, so a refused input takes no counter value and writes nothing.
    VehicleDetail d = checkVehicle(input);
    // The counter gives text; std::stoll throws when it does not begin with a number.
    d.id = std::stoll(counters_.allocate(kCounterSection, "IDDETA"));
    // The household goes into IDGOS here, since checkVehicle leaves it unset.
    db_.execute(
        "INSERT INTO \"AutoDet.dbf\" (IDGOS, IDDETA, TipAuto, Marca, Capacit, Serie, "
        "SerieM, Obs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {household, d.id, d.kind, d.make, d.capacity, d.serial, d.engineSerial, d.remarks});
    return d.id;
}

void VehicleDetails::change(std::int64_t id, const VehicleInput& input) {
    // Existence is checked before validation, so a missing row is reported at the grid even when
    // the input is also invalid.
    if (!find(id))
        throw app::Refusal::hint(std::string(kNothingToChange), std::string(kGridControl));
    const VehicleDetail d = checkVehicle(input);
    // Only the six descriptive columns are written; IDDETA and IDGOS keep their values.
    db_.execute(
        "UPDATE \"AutoDet.dbf\" SET TipAuto = ?, Marca = ?, Capacit = ?, Serie = ?, "
        "SerieM = ?, Obs = ? WHERE IDDETA = ?",
        {d.kind, d.make, d.capacity, d.serial, d.engineSerial, d.remarks, id});
}

std::optional<std::int64_t> VehicleDetails::remove(std::int64_t id) {
    // The row is read before deleting so its household is known for listing afterwards.
    const auto d = find(id);
    if (!d) throw app::Refusal::hint(std::string(kNothingToDelete), std::string(kGridControl));
    db_.execute("DELETE FROM \"AutoDet.dbf\" WHERE IDDETA = ?", {id});
    // rest is in IDDETA order, so back() is the household's largest remaining key; nullopt when
    // the household has no rows left.
    const auto rest = list(d->household);
    if (rest.empty()) return std::nullopt;
    return rest.back().id;
}

}  // namespace rarove::reg
