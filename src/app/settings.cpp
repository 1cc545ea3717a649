/*
 * Implements the settings store: the catalogue gives each setting its built-in value and its
 * position, and values_ holds the texts in that order, found through index_ by the upper-cased
 * form and name. Every change goes through set(), which validates drop-down items and trims
 * numeric boxes, so loading from Ini.dbf gets the same checks as the form. The legal-persons
 * coefficient is cached and recomputed whenever CoefPJ3 may have changed. The DA/NU switches are
 * read from and written to one section of the counter file, inside its update callback.
 */
#include "app/settings.h"

#include <algorithm>

#include "app/folder_files.h"
#include "app/registry.h"
#include "app/settings_catalogue.h"
#include "app/text.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/schema.h"

namespace rarove::app {

namespace {

// The section that holds every DA/NU switch in the counter file, for both load() and save().
constexpr std::string_view kSwitchSection = "Server";
constexpr std::string_view kDa = "DA";
constexpr std::string_view kNu = "NU";

// The items of the two drop-down settings; every other setting is a text or numeric box.
const std::vector<std::string_view>* dropDownItems(std::string_view name) {
    static const std::vector<std::string_view> zones = {"A", "B", "C", "D"};
    static const std::vector<std::string_view> ranks = {"0", "I", "II", "III", "IV", "V"};
    const std::string upper = toUpperAscii(name);
    if (upper == "COMBOBOX2") return &zones;
    if (upper == "COMBOBOX3") return &ranks;
    return nullptr;
}

// The identity texts of page "PGen" are free text; the other boxes are numeric.
bool isTextBox(const SettingDef& def) {
    return def.page == "PGen";
}

// Rounds the quotient of a magnitude and then restores the sign, so -250/100 gives -2 just as
// 250/100 gives 2; 350/100 gives 4, since the tie goes to the even quotient.
std::int64_t divideHalfEven(std::int64_t value, std::int64_t divisor) {
    const bool negative = value < 0;
    const std::int64_t a = negative ? -value : value;
    std::int64_t q = a / divisor;
    const std::int64_t r = a % divisor;
    if (r * 2 > divisor || (r * 2 == divisor && (q % 2) != 0)) ++q;
    return negative ? -q : q;
}

// Throws SqlError rather than returning null, so createTable() never builds a table without
// fields.
const db::TableSchema& settingsSchema() {
    const auto* schema = db::findTable(kSettingsTable);
    if (!schema) throw db::SqlError("Tabela Ini.dbf lipseste din schema");
    return *schema;
}

}  // namespace

std::int64_t parseSettingNumber(std::string_view raw) {
    const std::string text = trim(raw);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        const char c = text[i];
        if (c == ',') continue;
        // Leading zeros are not counted, because wholeDigits grows only once whole is non-zero. A
        // fifteenth significant digit makes the whole text read as 0.
        if (c < '0' || c > '9' || wholeDigits >= 14) return 0;
        whole = whole * 10 + (c - '0');
        if (whole != 0) ++wholeDigits;
    }
    std::int64_t fraction = 0;  // the first four fractional digits
    int fractionDigits = 0;
    int roundDigit = 0;   // the fifth fractional digit
    bool beyond = false;  // any non-zero digit after the fifth
    // Covers a whole part made only of zeros, such as "0" or "00.", which leaves wholeDigits at 0.
    // When the text has no digit, find_first_of returns npos, which is never below i.
    bool sawDigit = wholeDigits > 0 || text.find_first_of("0123456789") < i;
    if (i < text.size()) {  // text[i] == '.'
        for (++i; i < text.size(); ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') return 0;
            sawDigit = true;
            if (fractionDigits < 4) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                roundDigit = c - '0';
                ++fractionDigits;
            } else if (c != '0') {
                beyond = true;
            }
        }
    }
    if (!sawDigit) return 0;
    // Pads a short fraction to four digits: ".5" becomes 5000.
    for (int d = std::min(fractionDigits, 4); d < 4; ++d)
        fraction *= 10;
    std::int64_t scaled = whole * kSettingScale + fraction;
    // Example "1.23455": scaled is 12345 and the round digit is 5 with nothing after it, so the
    // odd value rounds up to 12346. "1.23445" stays at 12344. "1.234451" rounds up to 12345,
    // because beyond is set.
    if (roundDigit > 5 || (roundDigit == 5 && (beyond || (scaled % 2) != 0))) ++scaled;
    return negative ? -scaled : scaled;
}

Settings::Settings() {
    const auto& catalogue = settingsCatalogue();
    values_.reserve(catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i) {
        // For a duplicate (form, name) pair, emplace keeps the first index.
        index_.emplace(
            std::make_pair(toUpperAscii(catalogue[i].form), toUpperAscii(catalogue[i].name)), i);
        values_.push_back(catalogue[i].defaultValue);
    }
    // The coefficient is derived from the built-in CoefPJ3 until a load or a set replaces it.
    computeDerived();
}

std::string Settings::text(std::string_view form, std::string_view name) const {
    auto it = index_.find({toUpperAscii(form), toUpperAscii(name)});
    return it == index_.end() ? std::string() : values_[it->second];
}

std::int64_t Settings::number(std::string_view form, std::string_view name) const {
    return parseSettingNumber(text(form, name));
}

bool Settings::set(std::string_view form, std::string_view name, std::string_view value) {
    auto it = index_.find({toUpperAscii(form), toUpperAscii(name)});
    if (it == index_.end()) return false;
    const SettingDef& def = settingsCatalogue()[it->second];
    std::string stored;
    // Items are compared with their case. A value that matches no item leaves stored empty, and
    // only the main form's two names count as drop-downs.
    if (const auto* items = dropDownItems(def.name); items && def.form == kMainForm) {
        for (auto item : *items)
            if (item == value) stored = std::string(item);
    } else if (isTextBox(def)) {
        stored = std::string(value);
    } else {
        stored = trim(value);
    }
    values_[it->second] = std::move(stored);
    // Only this setting feeds the cached coefficient.
    if (def.form == kMainForm && toUpperAscii(def.name) == "COEFPJ3") computeDerived();
    return true;
}

std::vector<std::pair<std::pair<std::string, std::string>, std::string>> Settings::all() const {
    const auto& catalogue = settingsCatalogue();
    std::vector<std::pair<std::pair<std::string, std::string>, std::string>> out;
    out.reserve(catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i)
        out.push_back({{catalogue[i].form, catalogue[i].name}, values_[i]});
    return out;
}

void Settings::computeDerived() {
    // CoefPJ3 is already scaled, so 5 gives 50000, and 50000/100 = 500, which is 0.05 times
    // kSettingScale.
    legalPersonsCoefficient_ = divideHalfEven(number("CoefPJ3"), 100);
}

void Settings::loadTable(db::Database& db) {
    // Table and field names are fixed here; no value enters the statement text.
    db.forEach("SELECT FORMA, NUME, VALOARE FROM \"Ini.dbf\" ORDER BY FORMA, NUME", {},
               [&](const db::Row& row) {
                   // A row naming no setting of ours is left alone.
                   set(row.isNull(0) ? std::string() : row.text(0),
                       row.isNull(1) ? std::string() : row.text(1),
                       row.isNull(2) ? std::string() : row.text(2));
               });
    computeDerived();
}

void Settings::load(db::Database& db, db::CounterFile& counters, const Registry& registry) {
    removeFromFolder(db.dataFolder(), kObsoleteSettingsFile);
    loadTable(db);
    counters.update([&](db::IniFile& ini) {
        auto read = [&](std::string_view key) {
            return ini.get(kSwitchSection, key).value_or(std::string());
        };
        // Compared exactly: "da" or " DA" read as off, while FARAMAJORARI is trimmed and
        // upper-cased and ADMINBLOCAT is upper-cased.
        previewReceipts_ = read("PREVIEWL") == kDa;
        reductionUnder50_ = read("BONIF50") == kDa;

        const std::string withoutIncreases = toUpperAscii(trim(read("FARAMAJORARI")));
        if (withoutIncreases.empty()) ini.set(kSwitchSection, "FARAMAJORARI", kNu);
        withoutIncreases_ = withoutIncreases == kDa;

        const std::string blocked = read("ADMINBLOCAT");
        if (blocked.empty()) ini.set(kSwitchSection, "ADMINBLOCAT", kNu);
        adminBlocked_ = toUpperAscii(blocked) == kDa;

        std::string legal = read("REDUCERE_JURIDICE");
        if (legal.empty()) legal = kNu;
        // Always written back, so the key exists after every load.
        ini.set(kSwitchSection, "REDUCERE_JURIDICE", legal);
        legalPersonsReduction_ = toUpperAscii(legal) == kDa;
    });
    backupFolder_ = registry.get(kRegBackupFolder);
    computeDerived();
}

void Settings::createTable(db::Database& db) const {
    if (db.tableExists(db::Folder::Data, kSettingsTable))
        db.dropTable(db::Folder::Data, kSettingsTable);
    // The table is created with the fields of the schema entry, then filled in one transaction, so
    // a failure leaves no partly filled table.
    db.createTable(db::Folder::Data, kSettingsTable, settingsSchema().fields);
    const auto& catalogue = settingsCatalogue();
    db.transaction([&] {
        for (size_t i = 0; i < catalogue.size(); ++i) {
            db.execute("INSERT INTO \"Ini.dbf\" (FORMA, NUME, VALOARE) VALUES (?, ?, ?)",
                       {catalogue[i].form, catalogue[i].name, values_[i]});
        }
    });
}

std::int64_t Settings::save(db::Database& db, db::CounterFile& counters) const {
    // A table created here already holds the current values, and the UPDATEs below then rewrite
    // them. The count therefore includes these rows too.
    if (!db.tableExists(db::Folder::Data, kSettingsTable)) createTable(db);
    counters.update([&](db::IniFile& ini) {
        ini.set(kSwitchSection, "PREVIEWL", previewReceipts_ ? kDa : kNu);
        ini.set(kSwitchSection, "BONIF50", reductionUnder50_ ? kDa : kNu);
    });
    const auto& catalogue = settingsCatalogue();
    std::int64_t updated = 0;
    db.transaction([&] {
        for (size_t i = 0; i < catalogue.size(); ++i) {
            // execute returns the rows affected, so a setting with no row adds 0 and is not
            // stored.
            updated += db.execute("UPDATE \"Ini.dbf\" SET VALOARE = ? WHERE FORMA = ? AND NUME = ?",
                                  {values_[i], catalogue[i].form, catalogue[i].name});
        }
    });
    return updated;
}

}  // namespace rarove::app
