// The administration services behind "Administrator program": the user accounts with
// their receipt series, saving and discarding the settings, the localities of
// DefZone.dbf with their tax zone and rank, the shared data folder and the
// automatic-backup folder. Only the `ADMIN` role may use them: every service checks the
// role of the logged-in user and throws AdministrationDenied for any other.
//
// The users are edited in memory (the list of the accounts other than the logged-in
// user) and reach `s.mpg` and the users' Rarove.ini sections only through save().
// Localities and the two folders are written at once.
//
// Input mistakes come back as complaint texts (empty when the edit was done) and the
// outcomes of the folder services as messages for the message dialog, so the form and
// the command line show the same words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/accounts.h"
#include "db/errors.h"

namespace rarove::db {
class Database;
class CounterFile;
}  // namespace rarove::db

namespace rarove::app {

struct AppState;
class Settings;
class Registry;

// A service of the administration asked for by a role other than `ADMIN`. Its text is
// kNoAdministrationComplaint.
class AdministrationDenied : public db::Error {
public:
    AdministrationDenied();
};

// ---- texts ----
inline constexpr std::string_view kFormTitle = "Administrator program";
inline constexpr std::string_view kSavingCaption = "Salvare Constante";
inline constexpr int kSavingSteps = 10;
inline constexpr int kSavingUsersDone = 6;

inline constexpr std::string_view kMissingName = "Lipseste numele!";
inline constexpr std::string_view kNameNotAllowed =
    "Numele nu poate contine caractere de control sau \"]\"!";
inline constexpr std::string_view kIdentityDocumentNotAllowed =
    "Legitimatia nu poate contine caractere de control!";
inline constexpr std::string_view kSeriesNotAllowed =
    "Seria nu poate contine caractere de control!";
inline constexpr std::string_view kNameExists = "Acest nume mai exista!";
inline constexpr std::string_view kNothingToModify = "Nu aveti ce modifica!";
inline constexpr std::string_view kUserNotModifiable = "Acest utilizator nu poate fi modificat!";
inline constexpr std::string_view kNoUserToDelete = "Nu prea mai aveti ce sterge...";
inline constexpr std::string_view kDeleteUserTitle = "Stergere utilizator";

inline constexpr std::string_view kMissingLocality = "Nu ati specificat localitatea!";
inline constexpr std::string_view kLocalityExists = "Localitatea specificat exista deja!";
inline constexpr std::string_view kNoLocalityToDelete = "Nu aveti ce sterge!";
inline constexpr std::string_view kDeleteLocalityTitle = "Stergere localitate";
inline constexpr std::string_view kDeleteLocalityQuestion =
    "Sunteti sigur ca vreti sa stergeti localitatea?";

inline constexpr std::string_view kNothingToClear = "Nu aveti ce sterge.";
inline constexpr std::string_view kClearServerTitle = "Stergere cale server";
inline constexpr std::string_view kClearServerQuestion = "Doriti sa va deconectati de la server?";
inline constexpr std::string_view kClearBackupTitle = "Stergere cale salvari";
inline constexpr std::string_view kClearBackupQuestion = "Doriti sa dezactivati salvarea automata?";
inline constexpr std::string_view kServerFolderDialogTitle = "Indicati baza de date din retea";
inline constexpr std::string_view kBackupFolderDialogTitle = "Indicati calea salvarilor automate";

inline constexpr std::string_view kExplanationsTitle = "Explicatii";
// The three lines of "Explicatii".
inline constexpr std::string_view kExplanations[3] = {
    "Nivelul impozitelor se calculeaza inmultind valoarea din lege",
    "cu coeficientul stabilit de consiliul local si cu", "coeficientii de zona si rang."};

// Limits of the user dialog.
inline constexpr std::size_t kUserNameChars = 32;
inline constexpr std::size_t kIdentityDocumentChars = 32;
inline constexpr std::size_t kSeriesChars = 10;
inline constexpr std::size_t kReceiptNumberDigits = 10;
inline constexpr std::size_t kLocalityChars = 32;

// The items of the zone and rank drop-downs.
const std::vector<std::string>& zoneItems();  // "A" ... "D"
const std::vector<std::string>& rankItems();  // "0", "I" ... "V"

// ---- messages and outcomes ----

// A message for the message dialog (OK button).
struct AdminMessage {
    enum class Kind { Error, Information };
    Kind kind = Kind::Error;
    std::string title;
    std::vector<std::string> lines;
};

// The outcome of an edit: the complaint (empty when it was done) and the row of the list
// to show afterwards (none when the list is empty).
struct EditOutcome {
    std::string complaint;
    std::optional<std::size_t> row;
    bool ok() const { return complaint.empty(); }
};

// The outcome of a folder change: the message to show, the label's new text, and
// whether the program must end now (a new or cleared shared folder is used only after a
// restart).
struct FolderOutcome {
    std::optional<AdminMessage> message;
    bool changed = false;
    std::string label;
    bool endProgram = false;
};

// ---- users ----

// One account other than the logged-in user, with its receipt numbering.
struct UserEntry {
    std::string name;
    StoredPassword password;  // kept as stored; never shown
    Role role = Role::OperatorDeRol;
    std::string identityDocument;  // "Legitimatia"
    std::string series;            // SERIA
    std::string nextNumber;        // CHIT, the next receipt number
};

// What the user dialog gives: "Nume utilizator", "Rang", "Legitimatia", "Seria",
// "De la nr.". The name is ignored by a modification.
struct UserInput {
    std::string name;
    Role role = Role::OperatorDeRol;
    std::string identityDocument;
    std::string series;
    std::string nextNumber;
};

// ---- localities ----

struct Locality {
    std::int64_t id = 0;  // ID
    std::string name;     // LOCALIT
    std::string zone;     // ZONA
    std::string rank;     // RANG
};

// ---- settings ----

// A setting edited as a number: every one but the identity texts and the two drop-downs.
bool isNumericSetting(std::string_view form, std::string_view name);
// The digits a numeric setting takes: whole digits, then "." and fractional digits.
inline constexpr int kSettingWholeDigits = 10;
inline constexpr int kSettingFractionDigits = 4;
// The complaint for a value a setting cannot take, empty when it may be stored: numbers
// of up to 10 whole and 4 fractional digits, one of the drop-down's items, a text of up
// to 40 characters.
std::string checkSettingValue(std::string_view form, std::string_view name, std::string_view value);

// The value of a Rarove.ini switch (a key of iniSwitches(), any case), its built-in
// value when missing or empty; none for a key that is not a switch.
std::optional<std::string> readSwitch(db::CounterFile& counters, std::string_view key);

class Administration {
public:
    // Throws AdministrationDenied unless the state's logged-in user is `ADMIN`. `self`
    // is the record written first at save; by default it is the logged-in user as held
    // in memory, keeping the stored password of the account it logged in with.
    Administration(AppState& state, Settings& settings, db::Database& db, db::CounterFile& counters,
                   Registry& registry, std::optional<Account> self = {});

    AppState& state() { return state_; }
    Settings& settings() { return settings_; }

    // ---- users ----
    // Reads the accounts other than the logged-in user from `s.mpg` with their SERIA and
    // CHIT ("1" when empty), ordered by name. Any earlier edits are dropped.
    void loadUsers();
    const std::vector<UserEntry>& users() const { return users_; }
    std::optional<std::size_t> findUser(std::string_view name) const;

    // "Adaugare": tidies name (upper case), identity document and series; complains
    // kMissingName or kNameExists, then about a text too long or one holding what s.mpg,
    // the user's Rarove.ini section or the receipt rows cannot (control characters, "]" in
    // the name). The password is the new user's (empty: the user sets
    // one through "Contul meu"). The row is the new user's.
    EditOutcome addUser(const UserInput& input, std::string_view password = {});
    // "Modificare" before the dialog: kNothingToModify without a row, kUserNotModifiable
    // for "ADMIN"; empty when the dialog may open.
    std::string checkModifyUser(std::optional<std::size_t> row) const;
    // "Memoreaza" of the modification: role, identity document, series, number.
    EditOutcome modifyUser(std::size_t row, const UserInput& input);
    // "Stergere" before the question: kNoUserToDelete without a row.
    std::string checkDeleteUser(std::optional<std::size_t> row) const;
    // "Chiar il stergem pe <name>?"
    static std::string deleteUserQuestion(std::string_view name);
    // Removes the row; returns the row to show next.
    std::optional<std::size_t> deleteUser(std::size_t row);

    // ---- save ----
    // "Salveaza si inchide": rewrites `s.mpg` (the logged-in user's record, then the
    // users in list order, passwords hashed) and each user's SERIA and CHIT (progress 6),
    // saves the settings with PREVIEWL and BONIF50 (progress 10) and rebuilds the village
    // list. `progress` gets the positions out of kSavingSteps.
    void save(const std::function<void(int)>& progress = {});
    // The first part of save(): `s.mpg` and the users' SERIA and CHIT only, both written
    // or neither.
    void saveUsers();
    // Closing the form any way: the settings are read again, dropping unsaved edits.
    void reloadSettings();
    // The settings alone, with PREVIEWL and BONIF50 (the command line's "setting set").
    void saveSettings();
    // Writes a switch of Rarove.ini (a key of iniSwitches(), any case) as "DA" or "NU"
    // (any case). Returns the complaint, empty when written.
    std::string setSwitch(std::string_view key, std::string_view value);

    // ---- localities ----
    // The rows of DefZone.dbf ordered by LOCALIT, as read by the last change or refresh.
    const std::vector<Locality>& localities() const { return localities_; }
    const std::vector<Locality>& refreshLocalities();
    // "Adauga" / "Memoreaza": tidies the name (upper case); complains kMissingLocality or
    // kLocalityExists; inserts with ID from the DEFZONE counter. The row is the new one.
    EditOutcome addLocality(std::string_view name, std::string_view zone, std::string_view rank);
    // "Modifica" before the dialog: kNothingToModify without a row.
    std::string checkModifyLocality(std::optional<std::size_t> row) const;
    EditOutcome modifyLocality(std::size_t row, std::string_view name, std::string_view zone,
                               std::string_view rank);
    // "Sterge" before the question: kNoLocalityToDelete without a row.
    std::string checkDeleteLocality(std::optional<std::size_t> row) const;
    // Deletes the row; the row to show next is the following one, or the previous one
    // when the last was deleted.
    EditOutcome deleteLocality(std::size_t row);

    // ---- shared data folder ----
    // "Cale Server :": SERVER in network mode, " - " otherwise.
    std::string serverLabel() const;
    // "Modificare cale server.": the chosen folder must hold the tables of a data
    // folder; then SERVER is written and the program must end.
    FolderOutcome changeServerFolder(const std::filesystem::path& chosen);
    // kNothingToClear when the label is shorter than 7 characters; else empty and the
    // question kClearServerTitle / kClearServerQuestion follows.
    static std::string checkClearServerFolder(std::string_view label);
    FolderOutcome clearServerFolder();

    // ---- automatic-backup folder ----
    // "Cale Salvari :": CALESALVARI, "-" when empty.
    std::string backupLabel() const;
    // "Modificare cale salvari automate." in network mode: the error message; none when
    // the folder dialog may open.
    std::optional<AdminMessage> checkChangeBackupFolder() const;
    FolderOutcome changeBackupFolder(const std::filesystem::path& chosen);
    static std::string checkClearBackupFolder(std::string_view label);
    FolderOutcome clearBackupFolder();

private:
    void requireAdmin() const;
    Account selfRecord() const;
    std::string checkUserInput(const UserInput& input) const;
    std::string checkLocality(const std::string& name, std::string_view zone, std::string_view rank,
                              std::optional<std::int64_t> exceptId);
    std::optional<std::size_t> localityRow(std::int64_t id) const;

    AppState& state_;
    Settings& settings_;
    db::Database& db_;
    db::CounterFile& counters_;
    Registry& registry_;
    std::optional<Account> self_;
    std::vector<UserEntry> users_;
    std::vector<Locality> localities_;
};

}  // namespace rarove::app
