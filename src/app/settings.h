// The settings store: every rate and identity text of the administration form, held in
// memory for the whole run and read by the assessment and the collection; the DA/NU
// switches of Rarove.ini; the automatic-backup folder of the registry.
//
// The stored values live in the settings table Ini.dbf of the data folder (one row per
// setting, FORMA + NUME, value in VALOARE as text) and start as the catalogue's built-in
// values. Loading takes every row that names a known setting; a setting without a row
// keeps the value it had and is not saved.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {

class Registry;

inline constexpr std::string_view kSettingsTable = "Ini.dbf";
inline constexpr std::string_view kMainForm = "FORM4";
inline constexpr std::string_view kHeavyVehiclesForm = "FR12";
inline constexpr std::string_view kCombinationsForm = "FRCOMB";

// A left-over file of older versions, removed from the data folder at every load.
inline constexpr std::string_view kObsoleteSettingsFile = "rarove.bin";

// Numbers of the settings are read with four fractional digits: the value times this.
inline constexpr std::int64_t kSettingScale = 10000;

// Parses a number as the form's numeric boxes read it: blanks around it, an optional
// sign, "," thousands separators, "." decimals, rounded half to even to four fractional
// digits. Returns the value times kSettingScale; an unreadable or empty text reads as 0.
std::int64_t parseSettingNumber(std::string_view text);

class Settings {
public:
    // Every setting at its built-in value, every switch off.
    Settings();

    // Load settings: removes rarove.bin from the data folder; reads Ini.dbf; reads the
    // switches from Rarove.ini, writing "NU" for an empty FARAMAJORARI and ADMINBLOCAT and
    // writing REDUCERE_JURIDICE back as read ("NU" when empty); reads CALESALVARI from the
    // registry; computes the legal-persons coefficient. Database errors (a missing
    // Ini.dbf among them) pass on; the values read until then stay.
    void load(db::Database& db, db::CounterFile& counters, const Registry& registry);

    // Reads Ini.dbf only (step two of load()).
    void loadTable(db::Database& db);

    // Create settings table: drops Ini.dbf when present and creates it with one row per
    // setting of the catalogue, in catalogue order, holding the current values. One unit
    // of work.
    void createTable(db::Database& db) const;

    // Save: creates Ini.dbf when missing, writes PREVIEWL and BONIF50 from the switches,
    // then updates VALOARE of every setting's existing row (a setting without a row is not
    // stored). Returns the number of rows updated.
    std::int64_t save(db::Database& db, db::CounterFile& counters) const;

    // ---- values ----
    // The current text of a setting; "" for a name the catalogue does not have. Names are
    // compared without regard to case. The one-argument forms read the main form.
    std::string text(std::string_view form, std::string_view name) const;
    std::string text(std::string_view name) const { return text(kMainForm, name); }
    // The setting as a number times kSettingScale (see parseSettingNumber).
    std::int64_t number(std::string_view form, std::string_view name) const;
    std::int64_t number(std::string_view name) const { return number(kMainForm, name); }
    // Changes a setting in memory. A drop-down setting (default zone ComboBox2, default
    // rank ComboBox3) takes only one of its items; any other text leaves it empty, as a
    // drop-down with no selection. Returns false for a name the catalogue does not have.
    bool set(std::string_view form, std::string_view name, std::string_view value);
    bool set(std::string_view name, std::string_view value) { return set(kMainForm, name, value); }
    // Every setting as (form, name, value), in catalogue order.
    std::vector<std::pair<std::pair<std::string, std::string>, std::string>> all() const;

    // ---- derived value ----
    // CoefPJ3 / 100 (5 gives 0.05), times kSettingScale, rounded half to even.
    std::int64_t legalPersonsCoefficient() const { return legalPersonsCoefficient_; }

    // ---- switches ----
    bool previewReceipts() const { return previewReceipts_; }              // PREVIEWL
    bool reductionUnder50() const { return reductionUnder50_; }            // BONIF50
    bool withoutIncreases() const { return withoutIncreases_; }            // FARAMAJORARI
    bool adminBlocked() const { return adminBlocked_; }                    // ADMINBLOCAT
    bool legalPersonsReduction() const { return legalPersonsReduction_; }  // REDUCERE_JURIDICE
    void setPreviewReceipts(bool on) { previewReceipts_ = on; }
    void setReductionUnder50(bool on) { reductionUnder50_ = on; }

    // The registry's CALESALVARI as read at load; "" when none.
    const std::string& backupFolder() const { return backupFolder_; }

private:
    void computeDerived();

    // Index in the catalogue by (FORM, NAME) upper-cased.
    std::map<std::pair<std::string, std::string>, size_t> index_;
    std::vector<std::string> values_;  // catalogue order

    std::int64_t legalPersonsCoefficient_ = 0;
    bool previewReceipts_ = false;
    bool reductionUnder50_ = false;
    bool withoutIncreases_ = false;
    bool adminBlocked_ = false;
    bool legalPersonsReduction_ = false;
    std::string backupFolder_;
};

}  // namespace rarove::app
