// User accounts: the accounts file `s.mpg` of the data folder, the roles, the login check
// and the own-account update.
//
// `s.mpg` is a sequence of fixed 100-byte records with no header, one record per user:
//
//   offset  size  field
//        0    33  name               length byte + 32 characters (code page 1250)
//       33    33  password           see below
//       66     1  role               0 ADMIN, 1 OPERATOR DE ROL, 2 CASIER, 3 NECUNOSCUT
//       67    33  identity document  length byte + 32 characters ("Legitimatia")
//
// A text field holds its length (0 to 32) in the first byte and the characters after it;
// bytes past the length carry no meaning. We write them as zero bytes.
//
// Passwords are never stored in the clear: this is a rule of the system. Every record we
// write holds a salted slow hash in the password field, in this compact form that fits
// the 33 bytes:
//
//   byte 0      kHashedPasswordMarker (0xA1): "Argon2id v1.3, 2 passes, 64 MiB, 16-byte
//               salt, 16-byte hash" (libsodium crypto_pwhash, its interactive limits)
//   bytes 1-16  the random salt
//   bytes 17-32 the hash of the password's code page 1250 bytes
//
// The marker sits where a clear-text field keeps its length, which is never above 32, so
// a hashed field can always be told from a clear one. Folders written by older versions
// hold clear-text passwords (length byte + characters): such a record still logs in, and
// it is stored hashed at the next write of the file, a successful login included.
// Any other length byte above 32 is kept as it is and never matches a password.
//
// The file name is matched without regard to case. Every write replaces the whole file
// atomically (a temporary file in the same folder, synced, then renamed over the old one),
// so a reader on another workstation sees either the old file or the new one. Nothing
// locks the file: of two writers, the last one wins.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/errors.h"

namespace rarove::app {

// A damaged accounts file or a value that cannot be stored in it. Failures of the
// operating system are db::IoError.
class AccountsError : public db::Error {
public:
    using db::Error::Error;
};

inline constexpr std::string_view kAccountsFileName = "s.mpg";
inline constexpr std::size_t kAccountRecordSize = 100;
inline constexpr std::size_t kAccountTextChars = 32;  // characters of every text field
inline constexpr std::size_t kAccountFieldSize = 1 + kAccountTextChars;
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kPasswordOffset = 33;
inline constexpr std::size_t kRoleOffset = 66;
inline constexpr std::size_t kIdentityDocumentOffset = 67;
inline constexpr unsigned char kHashedPasswordMarker = 0xA1;

// The password of the `ADMIN` account that the first run creates when the data folder
// has no accounts file. It is a setting: login() takes the value to use, and this is its
// default. The first-run message tells the user this password and how to change it.
inline constexpr std::string_view kDefaultFirstRunPassword = "123";

enum class Role : std::uint8_t {
    Admin = 0,          // `ADMIN`
    OperatorDeRol = 1,  // `OPERATOR DE ROL`
    Casier = 2,         // `CASIER`
    Necunoscut = 3,     // `NECUNOSCUT`: nobody logged in
};

// "ADMIN", "OPERATOR DE ROL", "CASIER", "NECUNOSCUT".
std::string_view roleName(Role role);
// The role of that name (exact text), none for any other text.
std::optional<Role> roleFromName(std::string_view name);
// The role stored as that code; codes above 3 read as `NECUNOSCUT`, so they never log in.
Role roleFromCode(std::uint8_t code);

// What each role may open. The forms and the core services ask these, never the role
// codes directly.
bool isLoggedIn(Role role);                      // any role but `NECUNOSCUT`
bool canAdminister(Role role);                   // "Administrare": `ADMIN` only
bool canImportAgriculturalRegister(Role role);   // "Preluare date din Reg.Agricol"
bool canVerifyDatabase(Role role);               // "Verificare baze"
bool canRestoreBackup(Role role);                // restoring a backup
bool canImportPreviousYear(Role role);           // the new-year import offered at login
bool canChangeCashRegisterEntries(Role role);    // change and delete entries of the cash register
bool seesOnlyOwnCashRegisterEntries(Role role);  // `CASIER`: the cash register shows own entries

// Complaint shown on "Administrare" for a role that may not open it.
inline constexpr std::string_view kNoAdministrationComplaint = "Nu aveti treaba aici.";

// The password field of one record: a hash as described above, a clear text (from an
// older file, or typed and not yet written) or an unknown form kept byte for byte.
class StoredPassword {
public:
    using Field = std::array<unsigned char, kAccountFieldSize>;

    StoredPassword();  // the empty clear-text password

    // A password as typed (UTF-8). Throws AccountsError when it has more than 32
    // characters or a character code page 1250 cannot hold.
    static StoredPassword fromClearText(std::string_view text);
    // The 33 bytes of a record's password field.
    static StoredPassword fromField(const Field& field);

    bool isHashed() const { return kind_ == Kind::Hashed; }
    bool isClearText() const { return kind_ == Kind::ClearText; }

    // True when the typed password (UTF-8) is this password, compared exactly.
    bool matches(std::string_view typed) const;

    // The same password in hashed form, with a fresh salt; a hash or an unknown form is
    // returned unchanged.
    StoredPassword hashed() const;

    // The 33 bytes written to the record. A clear-text password must be hashed first:
    // throws std::logic_error otherwise, so a clear text never reaches a file.
    Field field() const;

private:
    enum class Kind { ClearText, Hashed, Unknown };
    Kind kind_ = Kind::ClearText;
    std::string clear_;  // code page 1250 bytes (ClearText only)
    Field field_{};      // stored bytes (Hashed and Unknown)
};

// One record of `s.mpg`. Texts are UTF-8, up to 32 characters each.
struct Account {
    std::string name;  // login name, upper case
    StoredPassword password;
    Role role = Role::Necunoscut;
    std::string identityDocument;  // "Legitimatia"
};

// The logged-in user, held in memory for the whole run. The password is the one typed at
// login (it is what the own-account form starts from); it is never written as typed.
struct CurrentUser {
    std::string name;
    std::string password;
    Role role = Role::Necunoscut;
    std::string identityDocument;

    bool loggedIn() const { return isLoggedIn(role); }
};

// The accounts file of the data folder, whatever the letter case of its name; none when
// the folder holds no such file.
std::optional<std::filesystem::path> findAccountsFile(const std::filesystem::path& dataFolder);

// Every record of the accounts file in file order; empty when there is no file. Throws
// db::IoError when the file cannot be read and AccountsError when its size is not a whole
// number of records.
std::vector<Account> readAccounts(const std::filesystem::path& dataFolder);

// Replaces the accounts file with these records, in this order, every password hashed.
// Keeps the name of an existing file, otherwise creates `s.mpg`. Throws AccountsError
// for a text longer than 32 characters or with a character code page 1250 cannot hold
// (nothing is written then), db::IoError when the file cannot be written.
void writeAccounts(const std::filesystem::path& dataFolder, std::vector<Account> accounts);

// The login check.
struct LoginResult {
    bool ok = false;
    // The typed name tidied (trimmed, runs of spaces made single): the login form shows it
    // in place of what was typed.
    std::string tidiedName;
    // The data folder had no accounts file and the first run created the `ADMIN` account:
    // show firstRunMessage(), titled kFirstRunTitle.
    bool firstRun = false;
    // On success the account's user; otherwise the typed name and password with role
    // `NECUNOSCUT`. A failed login shows no message.
    CurrentUser user;
    // Set when clear-text passwords were found and storing them hashed failed; the login
    // itself stands and the file stays as it was.
    std::string upgradeError;
};

// Tidies the name, cuts name and password to 32 characters and looks them up: a record
// whose name and password equal them exactly gives its role and identity document, a
// later matching record overriding an earlier one; the login succeeds when a role other
// than `NECUNOSCUT` results. Without an accounts file it first creates one holding only
// `ADMIN` with the first-run password, role `ADMIN`, and logs in as that account whatever
// was typed. Throws db::IoError or AccountsError when the file cannot be read or created.
LoginResult login(const std::filesystem::path& dataFolder, std::string_view typedName,
                  std::string_view typedPassword,
                  std::string_view firstRunPassword = kDefaultFirstRunPassword);

inline constexpr std::string_view kFirstRunTitle = "PRIMA PORNIRE";
// The first-run message: the name "ADMIN", the password, and the closing line
// "Puteti modifica parola de la Utilitare > Contul meu".
std::string firstRunMessage(std::string_view firstRunPassword = kDefaultFirstRunPassword);

// Own account ("Contul meu"). The complaint on the first password edit when the two
// passwords differ or are empty, none when they may be saved.
inline constexpr std::string_view kPasswordMismatchComplaint =
    "Parola nesetata sau nu este identica in cele doua casute!";
std::optional<std::string_view> checkNewPassword(std::string_view password,
                                                 std::string_view repeated);

inline constexpr std::string_view kOwnAccountTitle = "Schimbare cont";
inline constexpr std::string_view kOwnAccountSaved = "Modificarile au fost memorate cu succes!";
inline constexpr std::string_view kOwnAccountNotSaved = "Modificarile nu pot fi memorate!";

// Rewrites the first record whose name and password are the current user's with the new
// password and identity document (name and role unchanged), and updates the current user
// in memory. Returns false, changing nothing, when no such record is found (show
// kOwnAccountNotSaved); true on success (show kOwnAccountSaved). Throws as writeAccounts.
bool updateOwnAccount(const std::filesystem::path& dataFolder, CurrentUser& user,
                      std::string_view newPassword, std::string_view newIdentityDocument);

}  // namespace rarove::app
