/*
 * Implements the household register over Gospodar.dbf. It reads rows into Household values and
 * checks and normalises the dialog's input. It writes adds, changes and deletes, each inside one
 * db transaction. Both add and change run check before any write. Add, change and remove also
 * touch the page tables, Datorii.dbf and SoldCalc.dbf for the same household. The caller's village
 * list is shared by reference and grows when a household names a new village, but only add
 * rewrites Sate.lst.
 */
#include "register/households.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/startup.h"
#include "app/table_lookups.h"
#include "app/text.h"
#include "app/validators.h"
#include "db/codepage.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/numbers.h"
#include "register/pages.h"

namespace rarove::reg {
namespace {

// Section of the counter file that holds the IDGOS counter add draws from.
constexpr std::string_view kCounterSection = "Server";
// This order fixes the indexes fromRow reads (0 is IDGOS, 13 is SCTE) and the order fieldValues
// and the INSERT follow, so a column moved here must move in all of them.
constexpr std::string_view kColumns =
    "IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, OBS, NOTAX, SCCLAD, SCCC, SCAUTO, SCTI, SCTE";

// Field widths of Gospodar.dbf, as the dialog's boxes limit them.
constexpr std::size_t kVillageWidth = 32;
constexpr std::size_t kRolWidth = 9;
constexpr std::size_t kNameWidth = 40;
constexpr std::size_t kAddressWidth = 40;
constexpr std::size_t kRemarksWidth = 100;
constexpr std::int64_t kMaxExemption = 999999;

// The page tables a household's deletion clears, in order, with the progress after each.
struct Step {
    std::string_view table;
    int percent;
};
// Percents are reported after each table's delete, so a caller sees 20, 30, 30, 40 and so on up to
// 70.
constexpr Step kPageSteps[] = {{"PAG1.dbf", 20}, {"PAG2.dbf", 30}, {"PAG4.dbf", 30},
                               {"PAG5.dbf", 40}, {"PAG6.dbf", 50}, {"PAG7.dbf", 60},
                               {"PAG8.dbf", 70}};

// A flag is true only when the stored text, trimmed and upper-cased, is exactly "DA"; blank, "NU"
// or any other text reads as false.
bool isYes(const db::Row& row, int i) {
    return app::toUpperAscii(app::trim(row.text(i))) == "DA";
}

std::string yesNo(bool on) {
    return on ? "DA" : "NU";
}

Household fromRow(const db::Row& row) {
    Household h;
    // A null numeric column reads as 0 here and for SCTE below.
    h.id = row.isNull(0) ? 0 : row.integer(0);
    h.village = row.text(1);
    h.rol = row.text(2);
    h.name = row.text(3);
    h.cnp = row.text(4);
    h.address = row.text(5);
    h.type = row.text(6);
    h.remarks = row.text(7);
    h.noIncreases = isYes(row, 8);
    h.exemptBuildings = isYes(row, 9);
    h.exemptYard = isYes(row, 10);
    h.exemptVehicles = isYes(row, 11);
    h.exemptIntravilan = isYes(row, 12);
    h.exemptExtravilan = row.isNull(13) ? 0 : row.integer(13);
    return h;
}

// `where` is appended verbatim after the table name, so it must start with a space and use ?
// placeholders in the order of `params`.
std::vector<Household> select(db::Database& db, const std::string& where,
                              const std::vector<db::Value>& params) {
    std::vector<Household> out;
    db.forEach("SELECT " + std::string(kColumns) + " FROM \"GOSPODAR.dbf\"" + where +
                   " ORDER BY SATUL, NUMEP, ROL",
               params, [&](const db::Row& row) { out.push_back(fromRow(row)); });
    return out;
}

// Builds a width refusal, e.g. label "Numele" and width 40 give "Numele are cel mult 40
// caractere!".
std::string tooLong(std::string_view label, std::size_t width) {
    return std::string(label) + " are cel mult " + std::to_string(width) + " caractere!";
}

// The values of the thirteen dialog fields, in the order of kColumns after IDGOS.
std::vector<db::Value> fieldValues(const Household& h) {
    return {h.village,
            h.rol,
            h.name,
            h.cnp,
            h.address,
            h.type,
            h.remarks,
            yesNo(h.noIncreases),
            yesNo(h.exemptBuildings),
            yesNo(h.exemptYard),
            yesNo(h.exemptVehicles),
            yesNo(h.exemptIntravilan),
            h.exemptExtravilan};
}

// Case-insensitive, so "Sat" and "SAT" count as one village and are not appended twice.
bool listed(const std::vector<std::string>& villages, std::string_view village) {
    const auto key = app::toUpperAscii(village);
    return std::any_of(villages.begin(), villages.end(),
                       [&](const std::string& v) { return app::toUpperAscii(v) == key; });
}

}  // namespace

HouseholdInput HouseholdInput::from(const Household& h) {
    HouseholdInput in;
    in.village = h.village;
    in.rol = h.rol;
    in.name = h.name;
    in.cnp = h.cnp;
    in.address = h.address;
    in.type = h.type;
    in.remarks = h.remarks;
    in.noIncreases = h.noIncreases;
    in.exemptBuildings = h.exemptBuildings;
    in.exemptYard = h.exemptYard;
    in.exemptVehicles = h.exemptVehicles;
    in.exemptIntravilan = h.exemptIntravilan;
    in.exemptExtravilan = std::to_string(h.exemptExtravilan);
    return in;
}

std::string deleteQuestion(const Household& h) {
    return "Doriti sa stergeti gospodaria cu \rnr.ROL " + h.rol + " din " + h.village + "?";
}

HouseholdRegister::HouseholdRegister(db::Database& db, db::CounterFile& counters,
                                     const app::Settings& settings,
                                     std::vector<std::string>& villages)
    : db_(db), counters_(counters), settings_(settings), villages_(villages) {}

// Blank parts add no condition, so an empty filter lists every household. The roll number is
// trimmed before binding, while the village is bound as given.
std::vector<Household> HouseholdRegister::list(const HouseholdFilter& filter) const {
    std::string where;
    std::vector<db::Value> params;
    if (!app::trim(filter.village).empty()) {
        where += " WHERE SATUL = ?";
        params.emplace_back(filter.village);
    }
    if (!app::trim(filter.rol).empty()) {
        where += where.empty() ? " WHERE ROL = ?" : " AND ROL = ?";
        params.emplace_back(app::trim(filter.rol));
    }
    return select(db_, where, params);
}

std::optional<Household> HouseholdRegister::find(std::int64_t id) const {
    auto rows = select(db_, " WHERE IDGOS = ?", {id});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::optional<Household> HouseholdRegister::find(std::string_view village,
                                                 std::string_view rol) const {
    // Both keys are normalised the way check stores them, so a lookup matches what add and change
    // wrote.
    auto rows =
        select(db_, " WHERE SATUL = ? AND ROL = ?",
               {app::toUpperAscii(app::tidyName(village)), app::toUpperAscii(app::tidyName(rol))});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// Steps run in order and the first failure throws, so the refusal's hint names that field. The
// exemption is checked before the village, and uniqueness comes last.
Household HouseholdRegister::check(const HouseholdInput& in,
                                   std::optional<std::int64_t> ownId) const {
    Household h;
    h.id = ownId.value_or(0);
    // 1. Normalise the address and the village; the extravilan exemption as a whole number.
    h.address = app::tidyName(in.address);
    h.village = app::toUpperAscii(app::tidyName(in.village));
    // The typed amount is parsed and then rounded to a whole number. It must lie in 0..999999, and
    // an unreadable amount gets the same refusal as one out of range.
    const auto exemption = readScaled(in.exemptExtravilan);
    if (!exemption) throw app::Refusal::hint("Suma scutita incorecta!", "SCTE");
    h.exemptExtravilan = roundToWhole(*exemption);
    if (h.exemptExtravilan < 0 || h.exemptExtravilan > kMaxExemption)
        throw app::Refusal::hint("Suma scutita incorecta!", "SCTE");

    // 2. Village.
    if (h.village.empty()) throw app::Refusal::hint(std::string(kMissingVillage), "SATUL");
    // Widths are measured with characterCount rather than the string's byte size.
    if (characterCount(h.village) > kVillageWidth)
        throw app::Refusal::hint(tooLong("Localitatea", kVillageWidth), "SATUL");

    // 3. Roll number.
    h.rol = app::toUpperAscii(app::tidyName(in.rol));
    // An empty roll number and one longer than 9 get the same refusal.
    if (h.rol.empty() || characterCount(h.rol) > kRolWidth)
        throw app::Refusal::hint(std::string(kWrongRol), "ROL");

    // 4. CNP / CUI: blank, or a valid CNP, or a valid fiscal code.
    h.cnp = app::trim(in.cnp);
    // A blank CNP is accepted; any other text must pass as a CNP or a fiscal code.
    if (!h.cnp.empty() && !app::isValidCnpOrCui(h.cnp))
        throw app::Refusal::hint(std::string(kWrongCnp), "CNP");

    // 5. Name.
    h.name = app::toUpperAscii(app::tidyName(in.name));
    if (h.name.empty()) throw app::Refusal::hint(std::string(kMissingName), "NUMEP");
    if (characterCount(h.name) > kNameWidth)
        throw app::Refusal::hint(tooLong("Numele", kNameWidth), "NUMEP");

    // The remaining fields come from selectors and boxes with limits in the dialog.
    if (characterCount(h.address) > kAddressWidth)
        throw app::Refusal::hint(tooLong("Adresa", kAddressWidth), "ADRESA");
    // Remarks are stored exactly as typed, without trimming or upper-casing.
    h.remarks = in.remarks;
    if (characterCount(h.remarks) > kRemarksWidth)
        throw app::Refusal::hint(tooLong("Observatiile", kRemarksWidth), "OBS");
    h.type = app::toUpperAscii(app::trim(in.type));
    // The type is upper-cased first, so "fizica" is accepted and stored as "FIZICA".
    if (h.type != kPersonNatural && h.type != kPersonLegal)
        throw app::Refusal::hint("Tipul este FIZICA sau JURIDICA!", "TIP");
    h.noIncreases = in.noIncreases;
    h.exemptBuildings = in.exemptBuildings;
    h.exemptYard = in.exemptYard;
    h.exemptVehicles = in.exemptVehicles;
    h.exemptIntravilan = in.exemptIntravilan;

    // 6. The roll number is unique within the village, the household itself left out.
    std::string sql = "SELECT COUNT(*) FROM \"Gospodar.dbf\" WHERE SATUL = ? AND ROL = ?";
    std::vector<db::Value> params = {h.village, h.rol};
    // When changing, the household's own row is excluded, so saving it again under the same
    // village and ROL is not counted as a duplicate.
    if (ownId) {
        sql += " AND IDGOS <> ?";
        params.emplace_back(*ownId);
    }
    const auto rs = db_.query(sql, params);
    // COUNT(*) yields one row with one value; any count above zero means another household already
    // holds this village and roll number.
    if (std::get<std::int64_t>(rs.rows.at(0).at(0)) > 0)
        throw app::Refusal::hint(std::string(kDuplicateRol), "ROL");
    return h;
}

std::int64_t HouseholdRegister::add(const HouseholdInput& input) {
    Household h = check(input, std::nullopt);
    // The id is allocated from the counter before the transaction starts and outside it.
    h.id = std::stoll(counters_.allocate(kCounterSection, "IDGOS"));
    db_.transaction([&] {
        std::vector<db::Value> params = {h.id};
        const auto values = fieldValues(h);
        params.insert(params.end(), values.begin(), values.end());
        db_.execute(
            "INSERT INTO \"GOSPODAR.dbf\" (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, "
            "OBS, NOTAX, SCCLAD, SCCC, SCAUTO, SCTI, SCTE) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            params);
        // The empty page rows are created inside the same unit of work as the household row.
        createEmptyPages(db_, settings_, h.id);
    });
    // The village list and Sate.lst are updated only after the transaction returns, so a throwing
    // write leaves both untouched.
    if (!listed(villages_, h.village)) {
        villages_.push_back(h.village);
        app::writeVillageFile(db_.dataFolder(), villages_);
    }
    return h.id;
}

void HouseholdRegister::change(std::int64_t id, const HouseholdInput& input) {
    // The old row is read first because its village and ROL are the keys of the Datorii.dbf and
    // SoldCalc.dbf rows that must follow the household.
    const auto old = find(id);
    if (!old) throw app::Refusal::hint(std::string(kNothingToChange), std::string(kGridControl));
    const Household h = check(input, id);
    db_.transaction([&] {
        auto params = fieldValues(h);
        params.emplace_back(id);
        db_.execute(
            "UPDATE \"GOSPODAR.dbf\" SET SATUL = ?, ROL = ?, NUMEP = ?, CNP = ?, "
            "ADRESA = ?, TIP = ?, OBS = ?, NOTAX = ?, SCCLAD = ?, SCCC = ?, SCAUTO = ?, "
            "SCTI = ?, SCTE = ? WHERE IDGOS = ?",
            params);
        // New values come first and old ones last as the WHERE keys. For example, moving ROL 12 of
        // SAT A to ROL 15 rewrites every Datorii and SoldCalc row keyed (SAT A, 12).
        const std::vector<db::Value> carry = {h.village, h.rol, old->village, old->rol};
        db_.execute("UPDATE \"Datorii.dbf\" SET SATUL = ?, ROL = ? WHERE SATUL = ? AND ROL = ?",
                    carry);
        db_.execute("UPDATE \"SoldCalc.dbf\" SET SATUL = ?, ROL = ? WHERE SATUL = ? AND ROL = ?",
                    carry);
    });
    // The list grows in memory; Sate.lst is rewritten only when a household is added.
    if (!listed(villages_, h.village)) villages_.push_back(h.village);
}

std::optional<std::int64_t> HouseholdRegister::remove(std::int64_t id,
                                                      const std::vector<std::int64_t>& view,
                                                      const DeleteProgressFn& progress) {
    const auto h = find(id);
    if (!h) throw app::Refusal::hint(std::string(kNothingToDelete), std::string(kGridControl));
    // The progress callback is optional; an empty function is simply not called.
    auto report = [&](int percent) {
        if (progress) progress(percent);
    };
    db_.transaction([&] {
        db_.execute("DELETE FROM \"GOSPODAR.dbf\" WHERE IDGOS = ?", {id});
        report(10);
        // Reports run 10 after the household row, 20 to 70 for the pages, 80 after Datorii and 85
        // after SoldCalc; nothing above 85 is reported here.
        for (const auto& step : kPageSteps) {
            db_.execute("DELETE FROM \"" + std::string(step.table) + "\" WHERE IDGOS = ?", {id});
            report(step.percent);
        }
        const std::vector<db::Value> key = {h->village, h->rol};
        db_.execute("DELETE FROM \"Datorii.dbf\" WHERE SATUL = ? AND ROL = ?", key);
        report(80);
        db_.execute("DELETE FROM \"SoldCalc.dbf\" WHERE SATUL = ? AND ROL = ?", key);
        report(85);
    });
    // The position comes from the caller's view alone, not from the database after the deletion.
    return positionAfterDelete(view, id);
}

std::vector<std::string> HouseholdRegister::addresses() const {
    return app::distinctValues(db_, db::Folder::Data, "Gospodar.dbf", "ADRESA");
}

// A blank prefix returns nothing. A non-blank prefix is upper-cased but not trimmed, so its
// leading spaces must match, and the first match in list order wins.
std::optional<std::size_t> findByNamePrefix(const std::vector<Household>& list,
                                            std::string_view prefix) {
    if (app::trim(prefix).empty()) return std::nullopt;
    const std::string key = app::toUpperAscii(prefix);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (app::toUpperAscii(list[i].name).starts_with(key)) return i;
    return std::nullopt;
}

// With view {5, 8, 9}, deleting 8 gives 5 and deleting 5 gives 8. A key not in the view gives the
// front, 5, and deleting 5 from {5} gives nothing.
std::optional<std::int64_t> positionAfterDelete(const std::vector<std::int64_t>& view,
                                                std::int64_t deleted) {
    const auto it = std::find(view.begin(), view.end(), deleted);
    if (it == view.end()) return view.empty() ? std::nullopt : std::optional(view.front());
    if (it != view.begin()) return *(it - 1);
    if (it + 1 != view.end()) return *(it + 1);
    return std::nullopt;
}

std::optional<std::vector<std::string>> readVillageFile(const std::filesystem::path& dataFolder) {
    std::optional<std::filesystem::path> path;
    std::error_code ec;
    // With an error_code, a missing or unreadable folder ends the loop instead of throwing. The
    // file name is matched without regard to case.
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder, ec)) {
        if (app::toUpperAscii(entry.path().filename().string()) ==
            app::toUpperAscii(app::kVillageFileName)) {
            path = entry.path();
            break;
        }
    }
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    // The file is read whole in binary mode, so CRLF line ends are split by hand below.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> villages;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // A trailing \r is dropped from each line and blank lines are skipped. A last line without
        // a newline is still read, and each kept line is converted from code page 1250 to UTF-8.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!app::trim(line).empty()) villages.push_back(db::cp1250ToUtf8(line));
        start = end + 1;
    }
    return villages;
}

}  // namespace rarove::reg
