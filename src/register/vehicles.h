// Vehicle details (AutoDet.dbf): the descriptive list of a household's vehicles, kept
// beside the counts of page 5 and not used by the tax computation. Added, changed and
// deleted through the details dialog (VehicleDialog); viewed read-only from the
// household account (VehicleDetailsWindow).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/refusal.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::reg {

inline constexpr std::array<std::string_view, 5> kVehicleKinds = {
    "Autoturisme", "Alte autovehicule", "Remorci", "Tractoare", "Autobuze"};

inline constexpr std::string_view kUnspecifiedMake = "* nespecificata *";

// The makes offered by the dialog, in order: "* nespecificata *" (the default), then the
// 113 makes in alphabetical order.
extern const std::array<std::string_view, 114> kVehicleMakes;

// One row of AutoDet.dbf.
struct VehicleDetail {
    std::int64_t id = 0;         // IDDETA
    std::int64_t household = 0;  // IDGOS
    std::string kind;            // TipAuto
    std::string make;            // Marca
    std::int64_t capacity = 0;   // Capacit, cm3
    std::string serial;          // Serie (chassis)
    std::string engineSerial;    // SerieM
    std::string remarks;         // Obs

    // "Marca: " + make + " caros.:" + chassis + ", motor:" + engine (the list's Hintus).
    std::string hint() const;
};

// The details dialog's values as typed; the reset dialog: "Autoturisme",
// "* nespecificata *", capacity "0", the texts empty. A kind or make that is not in its
// list is no selection and is stored empty.
struct VehicleInput {
    std::string kind = std::string(kVehicleKinds[0]);
    std::string make = std::string(kUnspecifiedMake);
    std::string capacity = "0";
    std::string serial;
    std::string engineSerial;
    std::string remarks;

    static VehicleInput from(const VehicleDetail& d);
};

inline constexpr std::string_view kDetailsCaption = "Detalii Auto";
inline constexpr std::string_view kAddDetailsHeader = "Adauga Detalii";
inline constexpr std::string_view kChangeDetailsHeader = "Modificare date";
inline constexpr std::string_view kWrongCapacity = "Capacitate incorecta!";
inline constexpr std::string_view kDeleteDetailTitle = "Stergere detaliu";
inline constexpr std::string_view kDeleteDetailQuestion = "Doriti sa stergeti detaliul din tabel?";

// The dialog's acceptance ("Memoreaza"): the capacity as a whole number, at least 10
// (hint kWrongCapacity at "Capacit"), serial numbers upper case, serials and remark
// trimmed with runs of spaces collapsed. Returns the normalised detail (id and household
// not set).
VehicleDetail checkVehicle(const VehicleInput& input);

class VehicleDetails {
public:
    VehicleDetails(db::Database& db, db::CounterFile& counters);

    // The household's details in the list's order (by IDGOS, then IDDETA).
    std::vector<VehicleDetail> list(std::int64_t household) const;
    std::optional<VehicleDetail> find(std::int64_t id) const;

    // Adds a detail for the household with the next IDDETA; returns it.
    std::int64_t add(std::int64_t household, const VehicleInput& input);
    // Changes the six descriptive fields of detail `id`; refuses "Nu aveti ce modifica!"
    // at the grid when there is no such row.
    void change(std::int64_t id, const VehicleInput& input);
    // Deletes detail `id`; refuses "Nu aveti ce sterge!" when there is no such row.
    // Returns the key of the list's last row afterwards (nothing when empty).
    std::optional<std::int64_t> remove(std::int64_t id);

private:
    db::Database& db_;
    db::CounterFile& counters_;
};

}  // namespace rarove::reg
