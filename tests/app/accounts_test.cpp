/*
 * Tests the accounts file and the roles through login, readAccounts, writeAccounts,
 * updateOwnAccount, checkNewPassword and the role helpers. Each test works in its own TempDir;
 * clear-text records are built byte by byte with clearTextRecord, and written files are checked
 * byte by byte against the layout constants. The cases cover first run, name tidying,
 * last-match-wins login, hashing of every password after a successful login, field layout and code
 * page, letter case of the file name, refusal of bad data without writing, and own-account
 * updates.
 */
#include "app/accounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace rarove::app {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Reads the whole file in binary mode; a missing file gives an empty string because the stream
// simply fails.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates and writes exactly the given bytes, so a test controls the size, e.g. appending "xyz"
// to break the whole-record count.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A record as an older version wrote it: clear-text password, and the bytes past each
// text's length left as whatever was in memory ('#' here).
std::string clearTextRecord(const std::string& name, const std::string& password, int role,
                            const std::string& identity = "") {
    // Every byte starts as '#', so only the length bytes, texts and role byte carry meaning and
    // readers must honour the length prefix.
    std::string rec(kAccountRecordSize, '#');
    auto put = [&](std::size_t offset, const std::string& text) {
        // A text field is one length byte followed by the text; callers keep each text short
        // enough for its field.
        rec[offset] = static_cast<char>(text.size());
        rec.replace(offset + 1, text.size(), text);
    };
    put(kNameOffset, name);
    put(kPasswordOffset, password);
    // The role is one raw code byte.
    rec[kRoleOffset] = static_cast<char>(role);
    put(kIdentityDocumentOffset, identity);
    return rec;
}

unsigned char byteAt(const std::string& bytes, std::size_t i) {
    // at() throws std::out_of_range on a short file, so a bad offset fails the test instead of
    // reading past the string.
    return static_cast<unsigned char>(bytes.at(i));
}

bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

TEST(Accounts, FirstRunCreatesAdminWithTheFirstRunPasswordHashed) {
    TempDir dir;
    // With no accounts file, login creates one: the typed name and password are ignored, the user
    // becomes ADMIN with the first-run password, and tidiedName still reports the typed name
    // tidied.
    auto r = login(dir.path(), "  CINEVA ORICARE", "NIMIC");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.firstRun);
    EXPECT_EQ(r.user.name, "ADMIN");
    EXPECT_EQ(r.user.password, kDefaultFirstRunPassword);
    EXPECT_EQ(r.user.role, Role::Admin);
    EXPECT_EQ(r.user.identityDocument, "");
    EXPECT_EQ(r.tidiedName, "CINEVA ORICARE");

    std::string bytes = readBytes(dir / "s.mpg");
    // The new file is exactly one record: name length 5, the hashed-password marker, role byte 0
    // for Admin, an empty identity, and the first-run password nowhere in clear.
    ASSERT_EQ(bytes.size(), kAccountRecordSize);
    EXPECT_EQ(byteAt(bytes, kNameOffset), 5);
    EXPECT_EQ(bytes.substr(kNameOffset + 1, 5), "ADMIN");
    EXPECT_EQ(byteAt(bytes, kPasswordOffset), kHashedPasswordMarker);
    EXPECT_EQ(byteAt(bytes, kRoleOffset), 0);
    EXPECT_EQ(byteAt(bytes, kIdentityDocumentOffset), 0);
    EXPECT_FALSE(contains(bytes, std::string(kDefaultFirstRunPassword)));

    // Once the file exists it is no longer a first run, and only the first-run password opens
    // ADMIN.
    auto again = login(dir.path(), "ADMIN", kDefaultFirstRunPassword);
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.firstRun);
    EXPECT_FALSE(login(dir.path(), "ADMIN", "NIMIC").ok);

    std::string message = firstRunMessage();
    EXPECT_TRUE(contains(message, "ADMIN"));
    EXPECT_TRUE(contains(message, std::string(kDefaultFirstRunPassword)));
    EXPECT_TRUE(message.ends_with("\nPuteti modifica parola de la Utilitare > Contul meu"));
}

TEST(Accounts, FirstRunPasswordIsASetting) {
    TempDir dir;
    // The fourth argument replaces the default first-run password, which then no longer works.
    auto r = login(dir.path(), "ADMIN", "", "PORNIRE77");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.user.password, "PORNIRE77");
    EXPECT_TRUE(login(dir.path(), "ADMIN", "PORNIRE77").ok);
    EXPECT_FALSE(login(dir.path(), "ADMIN", kDefaultFirstRunPassword).ok);
    EXPECT_TRUE(contains(firstRunMessage("PORNIRE77"), "PORNIRE77"));
}

// Clear-text records from an older folder; every case starts from this file.
const std::string kLongName(32, 'N');

// Seven records: ION POPESCU twice (codes 2 then 1, two identity documents), an empty password, a
// 32-character name, and BLOCAT twice (codes 0 then 3); as the cases read them, 0 is Admin, 1
// OperatorDeRol, 2 Casier and 3 Necunoscut.
std::string olderAccountsFile() {
    return clearTextRecord("ION POPESCU", "PAROLA1", 2, "CI AB 123456") +
           clearTextRecord("MARIA", "SECRET9", 2) +
           clearTextRecord("ION POPESCU", "PAROLA1", 1, "CI XY 999999") +
           clearTextRecord("GHEORGHE", "", 1) + clearTextRecord(kLongName, "LUNG", 1) +
           clearTextRecord("BLOCAT", "ZAVOR", 0) + clearTextRecord("BLOCAT", "ZAVOR", 3);
}

TEST(Accounts, LoginChecksTidiedNameAndExactPasswordLastMatchWins) {
    struct Case {
        std::string name, password;
        bool ok;
        Role role;
        std::string tidied, identity;
    };
    // The expectations rely on the order in olderAccountsFile: for a name with two matching
    // records, role and identity come from the later one.
    const std::vector<Case> cases = {
        // tidied name; the later of two matching records gives role and identity document
        {"  ION   POPESCU ", "PAROLA1", true, Role::OperatorDeRol, "ION POPESCU", "CI XY 999999"},
        {"MARIA", "SECRET9", true, Role::Casier, "MARIA", ""},
        {"GHEORGHE", "", true, Role::OperatorDeRol, "GHEORGHE", ""},
        // typed name and password are cut to 32 characters
        {kLongName + "XYZ", "LUNG", true, Role::OperatorDeRol, kLongName + "XYZ", ""},
        // exact comparison: case, length, wrong password, unknown name
        {"ION POPESCU", "parola1", false, Role::Necunoscut, "ION POPESCU", ""},
        {"MARIA", "SECRET", false, Role::Necunoscut, "MARIA", ""},
        {"MARIA", "SECRET99", false, Role::Necunoscut, "MARIA", ""},
        {"IONPOPESCU", "PAROLA1", false, Role::Necunoscut, "IONPOPESCU", ""},
        {"GHEORGHE", " ", false, Role::Necunoscut, "GHEORGHE", ""},
        // a later matching record with role NECUNOSCUT takes the access away
        {"BLOCAT", "ZAVOR", false, Role::Necunoscut, "BLOCAT", ""},
    };
    // Each case starts from a fresh directory and file, because a successful login rewrites the
    // file.
    for (const auto& c : cases) {
        SCOPED_TRACE("name '" + c.name + "', password '" + c.password + "'");
        TempDir dir;
        writeBytes(dir / "s.mpg", olderAccountsFile());
        auto r = login(dir.path(), c.name, c.password);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_FALSE(r.firstRun);
        // tidiedName is trimmed and has its space runs collapsed but is not cut: "  ION   POPESCU
        // " gives "ION POPESCU", while kLongName plus "XYZ" stays 35 characters though only 32 are
        // compared.
        EXPECT_EQ(r.tidiedName, c.tidied);
        EXPECT_EQ(r.user.role, c.role);
        EXPECT_EQ(r.user.identityDocument, c.identity);
        EXPECT_EQ(r.upgradeError, "");
        if (c.ok) {
            EXPECT_EQ(r.user.password, c.password);
        } else {
            // A failed login writes nothing.
            EXPECT_EQ(readBytes(dir / "s.mpg"), olderAccountsFile());
        }
    }
}

TEST(Accounts, ClearTextPasswordsAreStoredHashedAfterASuccessfulLogin) {
    TempDir dir;
    writeBytes(dir / "s.mpg", olderAccountsFile());
    // One user's login converts the passwords of all seven records, not only that user's.
    ASSERT_TRUE(login(dir.path(), "MARIA", "SECRET9").ok);

    std::string bytes = readBytes(dir / "s.mpg");
    ASSERT_EQ(bytes.size(), 7 * kAccountRecordSize);
    for (const char* secret : {"PAROLA1", "SECRET9", "LUNG", "ZAVOR"}) {
        EXPECT_FALSE(contains(bytes, secret)) << secret;
    }
    for (std::size_t i = 0; i < 7; ++i) {
        // Each record's password field now starts with the hashed marker.
        EXPECT_EQ(byteAt(bytes, i * kAccountRecordSize + kPasswordOffset), kHashedPasswordMarker);
    }

    // Everything else reads back as before, in the same order.
    auto accounts = readAccounts(dir.path());
    // Order, names, roles and identity documents survive the rewrite; accounts[0] still reads as
    // Casier from code 2.
    ASSERT_EQ(accounts.size(), 7u);
    EXPECT_EQ(accounts[0].name, "ION POPESCU");
    EXPECT_EQ(accounts[0].role, Role::Casier);
    EXPECT_EQ(accounts[0].identityDocument, "CI AB 123456");
    EXPECT_EQ(accounts[2].identityDocument, "CI XY 999999");
    EXPECT_EQ(accounts[4].name, kLongName);
    EXPECT_EQ(accounts[6].role, Role::Necunoscut);

    // The hashed records answer as the clear-text ones did.
    auto ion = login(dir.path(), "ION POPESCU", "PAROLA1");
    EXPECT_TRUE(ion.ok);
    EXPECT_EQ(ion.user.role, Role::OperatorDeRol);
    EXPECT_TRUE(login(dir.path(), "GHEORGHE", "").ok);
    EXPECT_FALSE(login(dir.path(), "MARIA", "SECRET").ok);
    EXPECT_FALSE(login(dir.path(), "BLOCAT", "ZAVOR").ok);
}

TEST(Accounts, WrittenRecordsFollowTheFileLayout) {
    TempDir dir;
    // fromClearText hashes the password before anything is written, so the file never holds it in
    // clear.
    writeAccounts(
        dir.path(),
        {
            {"ADMIN", StoredPassword::fromClearText("ZEBRA42"), Role::Admin, "BI 1"},
            {"ȘTEFAN ION", StoredPassword::fromClearText("TIGRU77"), Role::Casier, "CI ȚȚ 123"},
        });
    std::string bytes = readBytes(dir / "s.mpg");
    ASSERT_EQ(bytes.size(), 2 * kAccountRecordSize);

    // Checks one text field: the length byte, the code page 1250 bytes, then zero padding up to
    // kAccountFieldSize, unlike the '#' filler of clearTextRecord.
    auto expectText = [&](std::size_t offset, const std::string& cp1250) {
        EXPECT_EQ(byteAt(bytes, offset), cp1250.size()) << "offset " << offset;
        EXPECT_EQ(bytes.substr(offset + 1, cp1250.size()), cp1250) << "offset " << offset;
        for (std::size_t i = offset + 1 + cp1250.size(); i < offset + kAccountFieldSize; ++i) {
            EXPECT_EQ(byteAt(bytes, i), 0) << "padding at " << i;
        }
    };
    // Record 1 at 0, record 2 at 100; comma-below letters stored as code page 1250 cedillas.
    expectText(0, "ADMIN");
    // The offsets fix the layout: name at 0, password field at 33, role byte at 66, identity at
    // 67, the next record at 100; Admin is written as 0 and Casier as 2.
    EXPECT_EQ(byteAt(bytes, 33), kHashedPasswordMarker);
    EXPECT_EQ(byteAt(bytes, 66), 0);
    expectText(67, "BI 1");
    expectText(100,
               "\xAA"
               "TEFAN ION");
    EXPECT_EQ(byteAt(bytes, 133), kHashedPasswordMarker);
    EXPECT_EQ(byteAt(bytes, 166), 2);
    expectText(167, "CI \xDE\xDE 123");

    // Salts are random: two hashes never share their 32 bytes.
    EXPECT_NE(bytes.substr(34, 32), bytes.substr(134, 32));
    EXPECT_FALSE(contains(bytes, "ZEBRA42"));
    EXPECT_FALSE(contains(bytes, "TIGRU77"));

    auto accounts = readAccounts(dir.path());
    ASSERT_EQ(accounts.size(), 2u);
    // Reading back gives the cedilla letters, so comma-below letters do not come back as typed.
    EXPECT_EQ(accounts[1].name, "ŞTEFAN ION");
    EXPECT_EQ(accounts[1].identityDocument, "CI ŢŢ 123");
    EXPECT_EQ(accounts[1].role, Role::Casier);
    EXPECT_TRUE(accounts[1].password.isHashed());
    // The password is only checked through matches; a shorter prefix of it does not match.
    EXPECT_TRUE(accounts[1].password.matches("TIGRU77"));
    EXPECT_FALSE(accounts[1].password.matches("ZEBRA42"));
    EXPECT_FALSE(accounts[1].password.matches("TIGRU7"));
}

TEST(Accounts, AccountsFileIsFoundWhateverItsLetterCase) {
    TempDir dir;
    // An upper-case file name, where the other tests use "s.mpg".
    writeBytes(dir / "S.MPG", clearTextRecord("ANA", "MERE", 2));
    auto r = login(dir.path(), "ANA", "MERE");
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.firstRun);
    // The rewrite kept the file's own name and left no second file or temporary behind.
    std::vector<std::string> names;
    // Listing the folder shows the rewrite replaced S.MPG in place, with no lower-case twin and no
    // leftover temporary.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"S.MPG"});
    EXPECT_FALSE(contains(readBytes(dir / "S.MPG"), "MERE"));
}

TEST(Accounts, BadFilesAndValuesAreRefusedWithoutDamage) {
    TempDir dir;
    std::string older = clearTextRecord("ANA", "MERE", 2);

    // A file that is not a whole number of records cannot be read, and login fails loudly.
    writeBytes(dir / "s.mpg", older + "xyz");
    // Three extra bytes make the size not a multiple of kAccountRecordSize; both reading and login
    // throw AccountsError.
    EXPECT_THROW(readAccounts(dir.path()), AccountsError);
    EXPECT_THROW(login(dir.path(), "ANA", "MERE"), AccountsError);

    // Texts the record cannot hold are refused before anything is written.
    writeBytes(dir / "s.mpg", older);
    auto tooLong = std::string(33, 'A');
    // A 33-character name, an identity with a character code page 1250 cannot hold, and a
    // 33-character password each throw AccountsError, and the file stays byte-identical.
    EXPECT_THROW(writeAccounts(dir.path(), {{tooLong, {}, Role::Casier, ""}}), AccountsError);
    EXPECT_THROW(writeAccounts(dir.path(), {{"ANA", {}, Role::Casier, "名"}}), AccountsError);
    EXPECT_THROW(StoredPassword::fromClearText(tooLong), AccountsError);
    EXPECT_EQ(readBytes(dir / "s.mpg"), older);

    // A password field of a form we do not know never logs in and survives a rewrite.
    std::string odd = clearTextRecord("ODD", "", 1);
    // A first password byte of 0xFF gives a form the reader does not recognise; such a record
    // never logs in.
    odd[kPasswordOffset] = static_cast<char>(0xFF);
    writeBytes(dir / "s.mpg", older + odd);
    EXPECT_FALSE(login(dir.path(), "ODD", "").ok);
    // ANA's login rewrites the file; her record stays first, and ODD's password field is copied
    // unchanged into the second record.
    EXPECT_TRUE(login(dir.path(), "ANA", "MERE").ok);
    std::string bytes = readBytes(dir / "s.mpg");
    ASSERT_EQ(bytes.size(), 2 * kAccountRecordSize);
    EXPECT_EQ(bytes.substr(kAccountRecordSize + kPasswordOffset, kAccountFieldSize),
              odd.substr(kPasswordOffset, kAccountFieldSize));
}

TEST(Accounts, OwnAccountUpdateRewritesTheFirstMatchingRecord) {
    TempDir dir;
    writeBytes(dir / "s.mpg", clearTextRecord("ION", "VECHE", 2, "CI 1") +
                                  clearTextRecord("ANA", "MERE", 2) +
                                  clearTextRecord("ION", "VECHE", 1, "CI 2"));
    // Both ION records match, and the later one gives the role OperatorDeRol.
    auto r = login(dir.path(), "ION", "VECHE");
    ASSERT_TRUE(r.ok);
    CurrentUser user = r.user;
    ASSERT_EQ(user.role, Role::OperatorDeRol);

    // Twice in one login: each change finds the record by the password set before it.
    ASSERT_TRUE(updateOwnAccount(dir.path(), user, "NOUA1", "BI 77"));
    ASSERT_TRUE(updateOwnAccount(dir.path(), user, "NOUA2", "BI 78"));
    EXPECT_EQ(user.password, "NOUA2");
    EXPECT_EQ(user.identityDocument, "BI 78");

    auto accounts = readAccounts(dir.path());
    ASSERT_EQ(accounts.size(), 3u);
    // The first record took the user's current role; the later one is untouched.
    EXPECT_EQ(accounts[0].role, Role::OperatorDeRol);
    EXPECT_EQ(accounts[0].identityDocument, "BI 78");
    EXPECT_TRUE(accounts[0].password.matches("NOUA2"));
    EXPECT_EQ(accounts[2].identityDocument, "CI 2");
    EXPECT_TRUE(accounts[2].password.matches("VECHE"));
    EXPECT_TRUE(accounts[1].password.matches("MERE"));

    std::string bytes = readBytes(dir / "s.mpg");
    for (const char* secret : {"VECHE", "MERE", "NOUA1", "NOUA2"}) {
        EXPECT_FALSE(contains(bytes, secret)) << secret;
    }

    // Once the record no longer has the password held in memory, nothing is written.
    CurrentUser stale = user;
    // A copy still holding NOUA1 matches no record: the call returns false, leaves the copy's
    // password as it was, and the file byte-identical.
    stale.password = "NOUA1";
    EXPECT_FALSE(updateOwnAccount(dir.path(), stale, "ALTA", "X"));
    EXPECT_EQ(stale.password, "NOUA1");
    EXPECT_EQ(readBytes(dir / "s.mpg"), bytes);
}

TEST(Accounts, NewPasswordMustBeTypedTwiceAndNotEmpty) {
    // Two empty entries get the same complaint as a mismatch, so an empty password is never
    // accepted.
    EXPECT_EQ(checkNewPassword("", ""), kPasswordMismatchComplaint);
    EXPECT_EQ(checkNewPassword("ABC", "ABD"), kPasswordMismatchComplaint);
    EXPECT_EQ(checkNewPassword("ABC", ""), kPasswordMismatchComplaint);
    EXPECT_EQ(checkNewPassword("ABC", "ABC"), std::nullopt);
}

TEST(Roles, NamesCodesAndWhatEachRoleMayOpen) {
    struct Case {
        Role role;
        const char* name;
        bool loggedIn, admin, changesCash, ownCashOnly;
    };
    // Each row gives a role's name and rights: a Casier changes no cash entries and sees only its
    // own.
    const Case cases[] = {
        {Role::Admin, "ADMIN", true, true, true, false},
        {Role::OperatorDeRol, "OPERATOR DE ROL", true, false, true, false},
        {Role::Casier, "CASIER", true, false, false, true},
        {Role::Necunoscut, "NECUNOSCUT", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(roleName(c.role), c.name);
        // Name, code and role map both ways for all four roles.
        EXPECT_EQ(roleFromName(c.name), c.role);
        EXPECT_EQ(roleFromCode(static_cast<std::uint8_t>(c.role)), c.role);
        EXPECT_EQ(isLoggedIn(c.role), c.loggedIn);
        for (bool allowed :
             {canAdminister(c.role), canImportAgriculturalRegister(c.role),
              canVerifyDatabase(c.role), canRestoreBackup(c.role), canImportPreviousYear(c.role)}) {
            EXPECT_EQ(allowed, c.admin);
        }
        EXPECT_EQ(canChangeCashRegisterEntries(c.role), c.changesCash);
        EXPECT_EQ(seesOnlyOwnCashRegisterEntries(c.role), c.ownCashOnly);
    }
    // roleFromName is case-sensitive, and an unknown code reads as Necunoscut instead of failing.
    EXPECT_EQ(roleFromName("casier"), std::nullopt);
    EXPECT_EQ(roleFromCode(7), Role::Necunoscut);
}

}  // namespace
}  // namespace rarove::app
