/*
 * Backs the administration screen. Every changing call first checks through requireAdmin that the
 * shared state's user has the `ADMIN` role. Users are loaded into an in-memory list from the
 * accounts file plus each user's section of the counter file, edited there, and written back only
 * by saveUsers, which writes both files or neither. Localities are changed directly in the
 * `DefZone.dbf` table, and the cached list is reloaded after each change. The server and
 * automatic-backup folders are registry values. Call loadUsers before the user methods, since they
 * work on row indexes of that list.
 */
#include "app/administration.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "app/app_state.h"
#include "app/folder_files.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/settings_catalogue.h"
#include "app/startup.h"
#include "app/text.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/file_io.h"

namespace rarove::app {

namespace fs = std::filesystem;

namespace {

// Keys inside each user's own counter-file section, which is named after the user: the receipt
// series and the next receipt number.
constexpr std::string_view kSeriesKey = "SERIA";
constexpr std::string_view kNumberKey = "CHIT";
// Section and counter that addLocality allocates new locality IDs from.
constexpr std::string_view kCounterSection = "Server";
constexpr std::string_view kLocalityCounter = "DEFZONE";
// checkModifyUser refuses a row of this name. Deleting it is not refused here.
constexpr std::string_view kUnmodifiableUser = "ADMIN";
// Limit for text settings, checked in characters rather than bytes.
constexpr std::size_t kSettingValueChars = 40;  // VALOARE CHAR(40)

// Characters of a UTF-8 text.
bool allDigits(std::string_view text) {
    // The empty text counts as all digits, so checkSettingValue accepts "12." (empty fraction) and
    // ".5" (empty whole part).
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isItem(const std::vector<std::string>& items, std::string_view value) {
    // Exact, case-sensitive match: "a" is not a zone item.
    return std::find(items.begin(), items.end(), value) != items.end();
}

// A folder as chosen, without a trailing separator (a root stays as it is).
std::string withoutTrailingSeparator(const fs::path& chosen) {
    std::string text = chosen.string();
    // Removes any number of trailing '\\' or '/', but always keeps the first character, so "/"
    // survives and "D:\\Date\\\\" becomes "D:\\Date".
    while (text.size() > 1 && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
    return text;
}

// The folder takes a new file: creates and removes test.txt in it.
bool canWriteIn(const fs::path& folder) {
    const fs::path probe = folder / "test.txt";
    {
        // Truncates any existing file of that name. A folder that refuses the open, or the write,
        // counts as not writable.
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "test";
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(probe, ec);
            return false;
        }
    }
    // A failure to remove the probe is ignored: the answer depends only on whether the write
    // succeeded.
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

void sortUsers(std::vector<UserEntry>& users) {
    // Orders names by byte comparison. Being stable, two records of one name keep their file
    // order.
    std::stable_sort(users.begin(), users.end(),
                     [](const UserEntry& a, const UserEntry& b) { return a.name < b.name; });
}

const SwitchDef* findSwitch(std::string_view key) {
    // The key is upper-cased (ASCII only) before the comparison, so "backup" and "BACKUP" find the
    // same definition. The first definition whose key equals it wins.
    const std::string upper = toUpperAscii(key);
    for (const SwitchDef& def : iniSwitches())
        if (def.key == upper) return &def;
    return nullptr;
}

}  // namespace

std::optional<std::string> readSwitch(db::CounterFile& counters, std::string_view key) {
    const SwitchDef* def = findSwitch(key);
    if (!def) return std::nullopt;
    // A missing entry and a blank one both fall back to the definition's default; an unknown key
    // gives none.
    std::string value = trim(counters.get(def->section, def->key).value_or(std::string()));
    return value.empty() ? def->defaultValue : value;
}

// The exception's text is the same complaint the screen shows, so callers can show e.what()
// directly.
AdministrationDenied::AdministrationDenied() : db::Error(std::string(kNoAdministrationComplaint)) {}

const std::vector<std::string>& zoneItems() {
    // Built once on first call and shared. Their order is the order the lists offer.
    static const std::vector<std::string> items = {"A", "B", "C", "D"};
    return items;
}

const std::vector<std::string>& rankItems() {
    static const std::vector<std::string> items = {"0", "I", "II", "III", "IV", "V"};
    return items;
}

bool isNumericSetting(std::string_view form, std::string_view name) {
    const SettingDef* def = findSetting(form, name);
    if (!def) return false;
    // Every setting on page "PGen" is text, and so are the main form's COMBOBOX2 (zone) and
    // COMBOBOX3 (rank). Every other known setting is numeric; an unknown one is not.
    if (def->page == "PGen") return false;
    const std::string upper = toUpperAscii(def->name);
    return !(def->form == kMainForm && (upper == "COMBOBOX2" || upper == "COMBOBOX3"));
}

std::string checkSettingValue(std::string_view form, std::string_view name,
                              std::string_view value) {
    const SettingDef* def = findSetting(form, name);
    if (!def) return "Setare necunoscuta: " + std::string(name);
    const std::string upper = toUpperAscii(def->name);
    // Checks run in this order: zone and rank lists first, then the text length, then the number
    // rule.
    if (def->form == kMainForm && upper == "COMBOBOX2") {
        return isItem(zoneItems(), value) ? "" : "Zona implicita poate fi A, B, C sau D!";
    }
    if (def->form == kMainForm && upper == "COMBOBOX3") {
        return isItem(rankItems(), value) ? ""
                                          : "Rangul implicit poate fi 0, I, II, III, IV sau V!";
    }
    if (!isNumericSetting(form, name)) {
        return charCount(value) <= kSettingValueChars
                   ? ""
                   : "Textul are cel mult " + std::to_string(kSettingValueChars) + " de caractere!";
    }
    const std::string text = trim(value);
    // Splits at the first dot only. With no dot, substr(0, npos) is the whole text and the
    // fraction is empty. Example: "12.50" gives whole "12" and fraction "50". "1.2.3" gives
    // fraction "2.3", which fails allDigits.
    const auto dot = text.find('.');
    const std::string_view whole = std::string_view(text).substr(0, dot);
    const std::string_view fraction =
        dot == std::string::npos ? std::string_view() : std::string_view(text).substr(dot + 1);
    const bool ok = allDigits(whole) && allDigits(fraction) &&
                    whole.size() <= static_cast<std::size_t>(kSettingWholeDigits) &&
                    fraction.size() <= static_cast<std::size_t>(kSettingFractionDigits) &&
                    !(whole.empty() && fraction.empty() && dot != std::string::npos);
    if (ok) return "";
    return "Valoarea trebuie sa fie un numar cu cel mult " + std::to_string(kSettingWholeDigits) +
           " cifre intregi si " + std::to_string(kSettingFractionDigits) + " zecimale!";
}

// ---------------------------------------------------------------------------

Administration::Administration(AppState& state, Settings& settings, db::Database& db,
                               db::CounterFile& counters, Registry& registry,
                               std::optional<Account> self)
    : state_(state),
      settings_(settings),
      db_(db),
      counters_(counters),
      registry_(registry),
      self_(std::move(self)) {
    // Checked already at construction, so a non-admin never gets an object. Each method checks
    // again because the role is read from the shared state at every call.
    requireAdmin();
}

void Administration::requireAdmin() const {
    if (!canAdminister(state_.user.role)) throw AdministrationDenied();
}

// ---- users ----------------------------------------------------------------

void Administration::loadUsers() {
    requireAdmin();
    const std::vector<Account> accounts = readAccounts(state_.dataFolder);
    const db::IniFile ini = counters_.read();
    users_.clear();
    for (const Account& a : accounts) {
        // Every record named like the logged-in user is left out of the list. saveUsers writes
        // that user back once, as the first record, through selfRecord.
        if (a.name == state_.user.name) continue;
        UserEntry u;
        u.name = a.name;
        u.password = a.password;
        u.role = a.role;
        u.identityDocument = a.identityDocument;
        // A user without a section gets an empty series, and a missing or blank receipt number
        // reads as "1".
        u.series = ini.get(a.name, kSeriesKey).value_or(std::string());
        u.nextNumber = ini.get(a.name, kNumberKey).value_or(std::string());
        if (u.nextNumber.empty()) u.nextNumber = "1";
        users_.push_back(std::move(u));
    }
    sortUsers(users_);
}

std::optional<std::size_t> Administration::findUser(std::string_view name) const {
    // Exact byte comparison; the first match is returned.
    for (std::size_t i = 0; i < users_.size(); ++i)
        if (users_[i].name == name) return i;
    return std::nullopt;
}

std::string Administration::checkUserInput(const UserInput& input) const {
    // The first failing check's complaint is returned, so the order of these tests decides what
    // the user sees.
    if (charCount(input.name) > kUserNameChars)
        return "Numele are cel mult " + std::to_string(kUserNameChars) + " de caractere!";
    // The name also names the user's section of Rarove.ini ("[NAME]"), and every text
    // goes into the receipt rows: none may hold what those cannot.
    if (hasControlCharacters(input.name) || input.name.find(']') != std::string::npos)
        return std::string(kNameNotAllowed);
    if (hasControlCharacters(input.identityDocument))
        return std::string(kIdentityDocumentNotAllowed);
    if (hasControlCharacters(input.series)) return std::string(kSeriesNotAllowed);
    if (charCount(input.identityDocument) > kIdentityDocumentChars)
        return "Legitimatia are cel mult " + std::to_string(kIdentityDocumentChars) +
               " de caractere!";
    if (charCount(input.series) > kSeriesChars)
        return "Seria are cel mult " + std::to_string(kSeriesChars) + " caractere!";
    // Digits only, at most kReceiptNumberDigits of them. An empty number passes this test.
    if (!allDigits(input.nextNumber) || input.nextNumber.size() > kReceiptNumberDigits)
        return "Numarul chitantei este un numar intreg de cel mult " +
               std::to_string(kReceiptNumberDigits) + " cifre!";
    // `ADMIN` and `NECUNOSCUT` can never be given to a listed user.
    if (input.role != Role::OperatorDeRol && input.role != Role::Casier)
        return "Rangul poate fi OPERATOR DE ROL sau CASIER!";
    return "";
}

EditOutcome Administration::addUser(const UserInput& raw, std::string_view password) {
    requireAdmin();
    UserInput input = raw;
    // Name is tidied and upper-cased, so "  ion   pop " becomes "ION POP" before the duplicate
    // check. The password is used exactly as typed.
    input.name = toUpperAscii(tidyName(raw.name));
    input.identityDocument = tidyName(raw.identityDocument);
    input.series = tidyName(raw.series);
    input.nextNumber = trim(raw.nextNumber);
    if (input.name.empty()) return {std::string(kMissingName), std::nullopt};
    // The logged-in user is not in the list, but a second record of that name would
    // be dropped at the next save: it counts as taken too.
    if (findUser(input.name) || input.name == state_.user.name)
        return {std::string(kNameExists), std::nullopt};
    if (std::string complaint = checkUserInput(input); !complaint.empty())
        return {std::move(complaint), std::nullopt};
    UserEntry u;
    u.name = input.name;
    try {
        // The password stays clear text in memory until writeAccounts hashes it at save. Its
        // length or code page complaint becomes the screen's complaint.
        u.password = StoredPassword::fromClearText(password);
    } catch (const AccountsError& e) {
        return {e.what(), std::nullopt};
    }
    u.role = input.role;
    u.identityDocument = input.identityDocument;
    u.series = input.series;
    u.nextNumber = input.nextNumber;
    users_.push_back(std::move(u));
    sortUsers(users_);
    // Sorting moves rows, so the new row is found again by name.
    return {"", findUser(input.name)};
}

std::string Administration::checkModifyUser(std::optional<std::size_t> row) const {
    // A missing or out-of-range row gives the same complaint as no selection.
    if (!row || *row >= users_.size()) return std::string(kNothingToModify);
    if (users_[*row].name == kUnmodifiableUser) return std::string(kUserNotModifiable);
    return "";
}

EditOutcome Administration::modifyUser(std::size_t row, const UserInput& raw) {
    requireAdmin();
    if (std::string complaint = checkModifyUser(row); !complaint.empty())
        return {std::move(complaint), std::nullopt};
    UserInput input = raw;
    // The name cannot change here; only role, identity document, series and number do. The
    // password is not touched.
    input.name = users_[row].name;
    input.identityDocument = tidyName(raw.identityDocument);
    input.series = tidyName(raw.series);
    input.nextNumber = trim(raw.nextNumber);
    if (std::string complaint = checkUserInput(input); !complaint.empty())
        return {std::move(complaint), row};
    UserEntry& u = users_[row];
    u.role = input.role;
    u.identityDocument = input.identityDocument;
    u.series = input.series;
    u.nextNumber = input.nextNumber;
    return {"", row};
}

std::string Administration::checkDeleteUser(std::optional<std::size_t> row) const {
    if (!row || *row >= users_.size()) return std::string(kNoUserToDelete);
    return "";
}

std::string Administration::deleteUserQuestion(std::string_view name) {
    // Confirmation text for the form. deleteUser itself asks nothing.
    return "Chiar il stergem pe " + std::string(name) + "?";
}

std::optional<std::size_t> Administration::deleteUser(std::size_t row) {
    requireAdmin();
    if (row >= users_.size()) return std::nullopt;
    users_.erase(users_.begin() + static_cast<std::ptrdiff_t>(row));
    if (users_.empty()) return std::nullopt;
    // Row to select next: the same index, or the new last row when the last one was removed.
    // Example: three users, delete row 2 → rows 0-1 remain, returns 1.
    return std::min(row, users_.size() - 1);
}

void Administration::saveUsers() {
    requireAdmin();
    std::vector<Account> accounts;
    accounts.reserve(users_.size() + 1);
    // The logged-in user goes first, then the list in its sorted order.
    accounts.push_back(selfRecord());
    for (const UserEntry& u : users_)
        accounts.push_back({u.name, u.password, u.role, u.identityDocument});
    // s.mpg and Rarove.ini are written both or neither: the counter file's changes are
    // made in memory first (a name or value it cannot hold stops everything there), then
    // s.mpg is written (it refuses a text it cannot hold before writing), and only then
    // Rarove.ini; should that last write fail, s.mpg gets its old bytes back.
    const std::optional<std::filesystem::path> oldFile = findAccountsFile(state_.dataFolder);
    // Old bytes are taken before anything is written, so they can be put back later.
    const std::optional<std::string> oldBytes =
        oldFile ? std::optional<std::string>(db::io::readWholeFile(*oldFile)) : std::nullopt;
    bool accountsWritten = false;
    try {
        // The counter file sets only the series and number of listed users. Sections of deleted
        // users stay as they were.
        counters_.update([&](db::IniFile& ini) {
            for (const UserEntry& u : users_) {
                ini.set(u.name, kSeriesKey, u.series);
                ini.set(u.name, kNumberKey, u.nextNumber);
            }
            // Written inside the update callback: if this throws, the counter file's changes never
            // reach disk.
            writeAccounts(state_.dataFolder, std::move(accounts));
            accountsWritten = true;
        });
    } catch (...) {
        if (accountsWritten) {
            const auto written = findAccountsFile(state_.dataFolder);
            // With no earlier file, the new one is removed, so the next login finds no accounts
            // file again. After the rollback the original exception is rethrown.
            if (oldBytes)
                db::io::replaceFileAtomically(*oldFile, *oldBytes);
            else if (written)
                db::io::removeFile(*written);
        }
        throw;
    }
}

Account Administration::selfRecord() const {
    // A record given at construction takes precedence over the one built from the logged-in user.
    if (self_) return *self_;
    const CurrentUser& user = state_.user;
    // Starts from the password typed at login. It stays in this form only if no matching record is
    // found, and writeAccounts hashes it then.
    Account self{user.name, StoredPassword::fromClearText(user.password), user.role,
                 user.identityDocument};
    // The stored password of the account the user logged in with, when it is still there
    // (the last matching record, as the login takes it).
    const std::vector<Account> accounts = readAccounts(state_.dataFolder);
    // Searched from the end, because login lets a later matching record override an earlier one.
    for (auto it = accounts.rbegin(); it != accounts.rend(); ++it) {
        if (it->name == user.name && it->password.matches(user.password)) {
            self.password = it->password;
            break;
        }
    }
    return self;
}

void Administration::save(const std::function<void(int)>& progress) {
    requireAdmin();
    // A missing progress function is allowed: positions are then just not reported.
    auto report = [&](int position) {
        if (progress) progress(position);
    };
    report(0);
    // Users first; a failure here throws before settings are saved or the village list is rebuilt.
    saveUsers();
    report(kSavingUsersDone);
    settings_.save(db_, counters_);
    report(kSavingSteps);
    state_.villages = buildVillageList(db_);
    // The village list is rebuilt from the database in every mode, but written into the data
    // folder only in local mode.
    if (state_.localMode()) writeVillageFile(state_.dataFolder, state_.villages);
}

void Administration::reloadSettings() {
    // Not gated by requireAdmin. The state's flag is copied after loading so the rest of the
    // program sees the reloaded value.
    settings_.load(db_, counters_, registry_);
    state_.withoutIncreases = settings_.withoutIncreases();
}

void Administration::saveSettings() {
    requireAdmin();
    settings_.save(db_, counters_);
}

std::string Administration::setSwitch(std::string_view key, std::string_view value) {
    requireAdmin();
    const SwitchDef* def = findSwitch(key);
    if (!def) return "Comutator necunoscut: " + std::string(key);
    // Trimmed and upper-cased: " da " is stored as "DA". Anything else is refused without writing.
    const std::string upper = toUpperAscii(trim(value));
    if (upper != "DA" && upper != "NU") return def->key + " poate fi DA sau NU!";
    // Stored under the definition's own section and key, whatever case the caller used.
    counters_.set(def->section, def->key, upper);
    return "";
}

// ---- localities -----------------------------------------------------------

const std::vector<Locality>& Administration::refreshLocalities() {
    localities_.clear();
    // Ordered by name, then ID. NULL columns read as 0 or empty text.
    db_.forEach("SELECT ID, LOCALIT, ZONA, RANG FROM \"DefZone.dbf\" ORDER BY LOCALIT, ID", {},
                [&](const db::Row& row) {
                    Locality l;
                    l.id = row.isNull(0) ? 0 : row.integer(0);
                    l.name = row.isNull(1) ? std::string() : row.text(1);
                    l.zone = row.isNull(2) ? std::string() : row.text(2);
                    l.rank = row.isNull(3) ? std::string() : row.text(3);
                    localities_.push_back(std::move(l));
                });
    // The reference stays valid until the next refresh replaces the list's contents.
    return localities_;
}

std::optional<std::size_t> Administration::localityRow(std::int64_t id) const {
    for (std::size_t i = 0; i < localities_.size(); ++i)
        if (localities_[i].id == id) return i;
    return std::nullopt;
}

std::string Administration::checkLocality(const std::string& name, std::string_view zone,
                                          std::string_view rank,
                                          std::optional<std::int64_t> exceptId) {
    if (name.empty()) return std::string(kMissingLocality);
    if (charCount(name) > kLocalityChars)
        return "Localitatea are cel mult " + std::to_string(kLocalityChars) + " de caractere!";
    if (!isItem(zoneItems(), zone)) return "Zona poate fi A, B, C sau D!";
    if (!isItem(rankItems(), rank)) return "Rangul poate fi 0, I, II, III, IV sau V!";
    std::int64_t total = 0;
    // COUNT(*) yields one row; total keeps 0 if it is NULL.
    const auto count = [&](const db::Row& row) { total = row.isNull(0) ? 0 : row.integer(0); };
    // When modifying, the row's own ID is excluded, so keeping its current name is not a
    // duplicate.
    if (exceptId) {
        db_.forEach("SELECT COUNT(*) AS TOT FROM \"DefZone.dbf\" WHERE LOCALIT = ? AND ID <> ?",
                    {name, *exceptId}, count);
    } else {
        db_.forEach("SELECT COUNT(*) AS TOT FROM \"DefZone.dbf\" WHERE LOCALIT = ?", {name}, count);
    }
    if (total > 0) return std::string(kLocalityExists);
    return "";
}

EditOutcome Administration::addLocality(std::string_view rawName, std::string_view zone,
                                        std::string_view rank) {
    requireAdmin();
    const std::string name = toUpperAscii(tidyName(rawName));
    if (std::string complaint = checkLocality(name, zone, rank, std::nullopt); !complaint.empty())
        return {std::move(complaint), std::nullopt};
    // An ID is allocated only after the checks pass. std::stoll throws if the counter's value is
    // not a number.
    const std::int64_t id = std::stoll(counters_.allocate(kCounterSection, kLocalityCounter));
    db_.execute("INSERT INTO \"DefZone.dbf\" (ID, LOCALIT, ZONA, RANG) VALUES (?, ?, ?, ?)",
                {id, name, std::string(zone), std::string(rank)});
    refreshLocalities();
    // Rows are reordered by the refresh, so the new row is found again by its ID.
    return {"", localityRow(id)};
}

std::string Administration::checkModifyLocality(std::optional<std::size_t> row) const {
    if (!row || *row >= localities_.size()) return std::string(kNothingToModify);
    return "";
}

EditOutcome Administration::modifyLocality(std::size_t row, std::string_view rawName,
                                           std::string_view zone, std::string_view rank) {
    requireAdmin();
    if (std::string complaint = checkModifyLocality(row); !complaint.empty())
        return {std::move(complaint), std::nullopt};
    // ID is taken before the refresh, which renumbers rows.
    const std::int64_t id = localities_[row].id;
    const std::string name = toUpperAscii(tidyName(rawName));
    if (std::string complaint = checkLocality(name, zone, rank, id); !complaint.empty())
        return {std::move(complaint), row};
    db_.execute("UPDATE \"DefZone.dbf\" SET LOCALIT = ?, ZONA = ?, RANG = ? WHERE ID = ?",
                {name, std::string(zone), std::string(rank), id});
    refreshLocalities();
    return {"", localityRow(id)};
}

std::string Administration::checkDeleteLocality(std::optional<std::size_t> row) const {
    if (!row || *row >= localities_.size()) return std::string(kNoLocalityToDelete);
    return "";
}

EditOutcome Administration::deleteLocality(std::size_t row) {
    requireAdmin();
    if (std::string complaint = checkDeleteLocality(row); !complaint.empty())
        return {std::move(complaint), std::nullopt};
    db_.execute("DELETE FROM \"DefZone.dbf\" WHERE ID = ?", {localities_[row].id});
    refreshLocalities();
    if (localities_.empty()) return {"", std::nullopt};
    // Same next-selection rule as deleteUser.
    return {"", std::min(row, localities_.size() - 1)};
}

// ---- shared data folder ---------------------------------------------------

std::string Administration::serverLabel() const {
    // Outside network mode no server folder applies, whatever the registry holds.
    if (state_.networkMode()) return registry_.get(kRegServer);
    return " - ";
}

FolderOutcome Administration::changeServerFolder(const fs::path& chosen) {
    requireAdmin();
    const std::string folder = withoutTrailingSeparator(chosen);
    FolderOutcome out;
    // Every required file must be found in the folder; an empty path counts as incomplete and
    // changes nothing.
    const bool complete =
        !folder.empty() &&
        std::all_of(requiredServerFiles().begin(), requiredServerFiles().end(),
                    [&](std::string_view file) { return findInFolder(folder, file).has_value(); });
    if (!complete) {
        out.message = AdminMessage{AdminMessage::Kind::Error,
                                   std::string(kServerErrorTitle),
                                   {"Baza de date " + folder, "NU este accesibila!",
                                    "Verificati conexiunea si reporniti programul!"}};
        return out;
    }
    registry_.set(kRegServer, folder);
    out.changed = true;
    out.label = folder;
    // The new folder only takes effect on restart, so the caller is told to end the program.
    out.endProgram = true;
    out.message = AdminMessage{AdminMessage::Kind::Information,
                               "Conectat la server",
                               {"Conectarea la server a reusit!", "Porniti programul din nou !"}};
    return out;
}

std::string Administration::checkClearServerFolder(std::string_view label) {
    // Labels shorter than 7 characters count as no server set, e.g. " - " or "  -" (3 characters).
    return charCount(label) < 7 ? std::string(kNothingToClear) : std::string();
}

FolderOutcome Administration::clearServerFolder() {
    requireAdmin();
    // An empty value means no server; as with a change, the program must restart.
    registry_.set(kRegServer, "");
    FolderOutcome out;
    out.changed = true;
    out.label = "  -";
    out.endProgram = true;
    out.message = AdminMessage{AdminMessage::Kind::Information,
                               "Deconectat de la server",
                               {"Sunteti deconectat de la server!", "Porniti programul din nou !"}};
    return out;
}

// ---- automatic-backup folder ----------------------------------------------

std::string Administration::backupLabel() const {
    const std::string folder = registry_.get(kRegBackupFolder);
    // An empty registry value shows as "-".
    return folder.empty() ? std::string("-") : folder;
}

std::optional<AdminMessage> Administration::checkChangeBackupFolder() const {
    // Automatic backups can be set only in local mode; a network workstation is refused.
    if (state_.networkMode()) {
        return AdminMessage{
            AdminMessage::Kind::Error, "Salvare Automata", {"Numai Serverul poate salva automat!"}};
    }
    return std::nullopt;
}

FolderOutcome Administration::changeBackupFolder(const fs::path& chosen) {
    requireAdmin();
    FolderOutcome out;
    if (auto refused = checkChangeBackupFolder()) {
        out.message = std::move(refused);
        return out;
    }
    const std::string folder = withoutTrailingSeparator(chosen);
    // The folder must accept a test file before it is stored; otherwise the registry is left as it
    // was.
    if (folder.empty() || !canWriteIn(folder)) {
        out.message = AdminMessage{
            AdminMessage::Kind::Error,
            "Stabilire cale salvari",
            {"Nu pot scrie in " + folder + " !", "Alegeti alta cale, unde sa pot scrie!"}};
        return out;
    }
    registry_.set(kRegBackupFolder, folder);
    out.changed = true;
    out.label = folder;
    out.message = AdminMessage{AdminMessage::Kind::Information,
                               "Salvari automate",
                               {"Calea pentru Salvari Automate este acum", folder + "."}};
    return out;
}

std::string Administration::checkClearBackupFolder(std::string_view label) {
    // After trimming, a label under 2 characters, such as "-", counts as nothing to clear.
    return charCount(trim(label)) < 2 ? std::string(kNothingToClear) : std::string();
}

FolderOutcome Administration::clearBackupFolder() {
    requireAdmin();
    // Unlike the server folder, clearing this needs no restart: endProgram stays false.
    registry_.set(kRegBackupFolder, "");
    FolderOutcome out;
    out.changed = true;
    out.label = "-";
    out.message = AdminMessage{AdminMessage::Kind::Information,
                               "Salvare Automata",
                               {"Salvarea automata a fost dezactivata!"}};
    return out;
}

}  // namespace rarove::app
