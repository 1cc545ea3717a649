/*
 * Exercises the administration services against a temporary program folder whose tables all exist.
 * The fixture logs in an admin, and each test builds an Administration over the shared state,
 * settings, database, counters and in-memory registry. User and locality edits are checked in the
 * object's in-memory lists, then again after save in the accounts file, the counters and freshly
 * loaded settings. The folder tests check registry values and returned messages. The tests rely on
 * an Administration that is already built seeing later changes to state.user and state.dataFolder.
 */
#include "app/administration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "support/temp_dir.h"

namespace rarove::app {
namespace {

namespace fs = std::filesystem;

// Turns the clear-text password into a StoredPassword; the fourth field is left empty when not
// given, as for ANA below.
Account account(const std::string& name, const std::string& password, Role role,
                const std::string& legit = {}) {
    return {name, StoredPassword::fromClearText(password), role, legit};
}

// A program folder whose data folder has every table, ADMIN logged in with "PAROLA".
class AdministrationTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Built from dir's path, so dir must stay declared first, because members are constructed in
    // declaration order.
    AppState state = AppState::forProgramFolder(dir.path());
    // Held by pointer because the database and counter file can only be opened in SetUp, once the
    // data folder exists.
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::CounterFile> counters;
    Settings settings;
    // The folder tests read and write kRegServer and kRegBackupFolder here.
    MemoryRegistry registry;

    void SetUp() override {
        fs::create_directories(state.dataFolder);
        db = std::make_unique<db::Database>(state.dataFolder, state.programFolder);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        // The callback discards every startup message.
        StartupContext ctx{state, *db, *counters, settings, [](std::string_view) {}};
        createMissingTables(ctx, {});
        // Set after the tables exist so admin() passes its role check; "PAROLA" matches the ADMIN
        // account written in the users test.
        state.user = {"ADMIN", "PAROLA", Role::Admin, "AB 123"};
    }
    // Built afresh on each call, so the role check in the constructor sees state.user as it is at
    // that moment.
    Administration admin() { return Administration(state, settings, *db, *counters, registry); }
    // Keeps the order localities() returns, which the tests expect to be sorted by name.
    std::vector<std::string> localityNames(const Administration& a) {
        std::vector<std::string> names;
        for (const auto& l : a.localities())
            names.push_back(l.name);
        return names;
    }
};

TEST_F(AdministrationTest, OnlyAdminMayUseTheServices) {
    // The constructor itself throws for each of these roles.
    for (Role role : {Role::OperatorDeRol, Role::Casier, Role::Necunoscut}) {
        state.user.role = role;
        EXPECT_THROW(admin(), AdministrationDenied);
    }
    state.user.role = Role::Admin;
    Administration a = admin();
    state.user.role = Role::Casier;  // logged out and in again as somebody else
    // An object built while the user was admin still checks the role on each service, so edits and
    // saving are refused too.
    EXPECT_THROW(a.addLocality("BRADU", "A", "IV"), AdministrationDenied);
    EXPECT_THROW(a.save(), AdministrationDenied);
}

TEST_F(AdministrationTest, SavedSettingsReloadAndUnsavedEditsAreDiscarded) {
    Administration a = admin();
    // The two-argument set goes to the default form; the three-argument one names the form
    // explicitly.
    ASSERT_TRUE(settings.set("EC1ZA", "45"));
    ASSERT_TRUE(settings.set(kCombinationsForm, "GC3B", "1200"));
    settings.setReductionUnder50(true);
    int last = -1;
    // save reports progress positions; the last one reported must equal kSavingSteps.
    a.save([&](int position) { last = position; });
    EXPECT_EQ(last, kSavingSteps);

    // Another program run reads what was stored.
    Settings fresh;
    fresh.load(*db, *counters, registry);
    EXPECT_EQ(fresh.text("EC1ZA"), "45");
    EXPECT_EQ(fresh.text(kCombinationsForm, "GC3B"), "1200");
    EXPECT_TRUE(fresh.reductionUnder50());

    // An edit closed without saving is gone after the reload.
    ASSERT_TRUE(settings.set("EC1ZA", "99"));
    // The check at the end expects legalPersonsCoefficient() back at 500, so this unsaved 9 must
    // not survive the reload.
    ASSERT_TRUE(settings.set("CoefPJ3", "9"));
    a.reloadSettings();
    EXPECT_EQ(settings.text("EC1ZA"), "45");
    EXPECT_EQ(settings.legalPersonsCoefficient(), 500);
}

// An empty string from checkSettingValue means the value is accepted; anything else is the
// complaint. Numbers may be blank and may use a dot with few decimals, but not a comma, a sign, 11
// digits, five decimals or a lone dot. The drop-downs take only their listed entries, free text
// passes, and unknown names are refused.
TEST(SettingValues, NumbersDropDownsAndUnknownNames) {
    const struct {
        const char* form;
        const char* name;
        const char* value;
        bool ok;
    } cases[] = {
        {"FORM4", "EC1ZA", "45", true},
        {"FORM4", "EC1ZA", "12.5", true},
        {"FORM4", "EC1ZA", "", true},
        {"FORM4", "EC1ZA", "1,5", false},
        {"FORM4", "EC1ZA", "-3", false},
        {"FORM4", "EC1ZA", "12345678901", false},
        {"FORM4", "EC1ZA", "1.23456", false},
        {"FORM4", "EC1ZA", ".", false},
        {"FR12", "G1A", "300", true},
        {"FORM4", "ComboBox2", "D", true},
        {"FORM4", "ComboBox2", "E", false},
        {"FORM4", "ComboBox3", "III", true},
        {"FORM4", "PrimariaLab", "Primaria X", true},
        {"FORM4", "NuExista", "1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkSettingValue(c.form, c.name, c.value).empty(), c.ok)
            << c.form << "/" << c.name << " = '" << c.value << "'";
}

TEST_F(AdministrationTest, UsersAreListedEditedAndSavedWithTheirReceiptSeries) {
    // Written straight to the accounts file in this order (ION, ADMIN, ANA); the listing below
    // comes back sorted by name.
    writeAccounts(state.dataFolder, {account("ION", "X1", Role::OperatorDeRol, "CI 1"),
                                     account("ADMIN", "PAROLA", Role::Admin, "AB 123"),
                                     account("ANA", "", Role::Casier)});
    // Receipt series and next number are kept in counters under the user's name; ANA has none, so
    // her next number shows as "1".
    counters->set("ION", "SERIA", "TX");
    counters->set("ION", "CHIT", "15");

    Administration a = admin();
    a.loadUsers();
    ASSERT_EQ(a.users().size(), 2u);  // the logged-in user is not listed
    EXPECT_EQ(a.users()[0].name, "ANA");
    EXPECT_EQ(a.users()[0].nextNumber, "1");
    EXPECT_EQ(a.users()[1].name, "ION");
    EXPECT_EQ(a.users()[1].series, "TX");
    EXPECT_EQ(a.users()[1].nextNumber, "15");

    const struct {
        const char* name;
        const char* complaint;
    } refused[] = {{"   ", "Lipseste numele!"},
                   {" ion ", "Acest nume mai exista!"},
                   {"admin", "Acest nume mai exista!"}};
    // Names are trimmed and uppercased before the duplicate check, so " ion " hits ION, and
    // "admin" hits the logged-in ADMIN even though it is not listed.
    for (const auto& r : refused)
        EXPECT_EQ(a.addUser({r.name, Role::Casier, "", "", "1"}).complaint, r.complaint) << r.name;
    // std::nullopt stands for no row selected.
    EXPECT_EQ(a.checkModifyUser(std::nullopt), "Nu aveti ce modifica!");
    EXPECT_EQ(a.checkDeleteUser(std::nullopt), "Nu prea mai aveti ce sterge...");

    // Inner runs of blanks collapse in both the name and the document; the name is also
    // uppercased, while "CI  77" only loses its extra blank.
    const EditOutcome added = a.addUser({"  maria   pop ", Role::Casier, " CI  77 ", "CS", "100"});
    ASSERT_TRUE(added.ok()) << added.complaint;
    ASSERT_EQ(added.row, 2u);  // ANA, ION, MARIA POP
    EXPECT_EQ(a.users()[2].name, "MARIA POP");
    EXPECT_EQ(a.users()[2].identityDocument, "CI 77");

    // The name in the edit is ignored: row 1 keeps its name and only the role, document, series
    // and number change.
    ASSERT_TRUE(a.modifyUser(1, {"ignored", Role::Casier, "CI 2", "TY", "40"}).ok());
    EXPECT_EQ(a.users()[1].name, "ION");
    EXPECT_EQ(a.deleteUser(0), 0u);  // ANA gone, ION shown
    EXPECT_EQ(Administration::deleteUserQuestion("ION"), "Chiar il stergem pe ION?");

    // Nothing reaches the accounts file before the save.
    EXPECT_EQ(readAccounts(state.dataFolder).size(), 3u);
    a.save();

    // The logged-in admin is written first, then the listed users in order; ANA, deleted before
    // the save, is gone.
    const auto stored = readAccounts(state.dataFolder);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].name, "ADMIN");
    EXPECT_EQ(stored[1].name, "ION");
    EXPECT_EQ(stored[1].role, Role::Casier);
    EXPECT_EQ(stored[1].identityDocument, "CI 2");
    EXPECT_EQ(stored[2].name, "MARIA POP");
    // Every stored password ends up hashed, including those written as clear text before.
    for (const auto& s : stored)
        EXPECT_TRUE(s.password.isHashed()) << s.name;
    EXPECT_TRUE(login(state.dataFolder, "ADMIN", "PAROLA").ok);
    EXPECT_TRUE(login(state.dataFolder, "ION", "X1").ok);  // password kept as stored
    // MARIA POP was added with an empty password, so logging in with "" must succeed.
    const auto maria = login(state.dataFolder, "MARIA POP", "");
    EXPECT_TRUE(maria.ok);
    EXPECT_EQ(maria.user.role, Role::Casier);
    EXPECT_EQ(counters->get("MARIA POP", "SERIA"), "CS");
    EXPECT_EQ(counters->get("MARIA POP", "CHIT"), "100");
    EXPECT_EQ(counters->get("ION", "SERIA"), "TY");
    EXPECT_EQ(counters->get("ION", "CHIT"), "40");
}

TEST_F(AdministrationTest, UserNamedAdminCannotBeModifiedAndSavingNoUsersKeepsOnlyTheAdmin) {
    // The logged-in user is SEF, so the account named ADMIN is listed and is the one protected, by
    // its name rather than by being logged in.
    state.user = {"SEF", "S", Role::Admin, ""};
    writeAccounts(state.dataFolder,
                  {account("SEF", "S", Role::Admin), account("ADMIN", "123", Role::Admin)});
    Administration a = admin();
    a.loadUsers();
    ASSERT_EQ(a.users().size(), 1u);
    EXPECT_EQ(a.checkModifyUser(0), "Acest utilizator nu poate fi modificat!");
    // ADMIN may still be deleted; an empty result means no complaint.
    EXPECT_EQ(a.checkDeleteUser(0), "");
    // Deleting the only listed row leaves no row to show.
    EXPECT_FALSE(a.deleteUser(0).has_value());
    a.save();
    const auto stored = readAccounts(state.dataFolder);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "SEF");
    EXPECT_EQ(stored[0].role, Role::Admin);
    EXPECT_TRUE(login(state.dataFolder, "SEF", "S").ok);
}

TEST_F(AdministrationTest, LocalitiesAreCheckedWrittenAtOnceAndPositioned) {
    Administration a = admin();
    a.refreshLocalities();
    EXPECT_EQ(a.checkModifyLocality(std::nullopt), "Nu aveti ce modifica!");
    EXPECT_EQ(a.checkDeleteLocality(std::nullopt), "Nu aveti ce sterge!");

    // The Server/DEFZONE counter supplies the id of the next locality added, 41 here.
    counters->set("Server", "DEFZONE", "41");
    const EditOutcome bradu = a.addLocality(" bradu  de  sus ", "B", "III");
    ASSERT_TRUE(bradu.ok()) << bradu.complaint;
    EXPECT_EQ(a.localities()[*bradu.row].id, 41);
    EXPECT_EQ(a.localities()[*bradu.row].name, "BRADU DE SUS");
    ASSERT_TRUE(a.addLocality("ARINI", "A", "IV").ok());
    // The returned row is the position after sorting: CORNU comes after ARINI and BRADU DE SUS, so
    // 2.
    const EditOutcome cornu = a.addLocality("CORNU", "D", "0");
    ASSERT_TRUE(cornu.ok());
    EXPECT_EQ(cornu.row, 2u);
    EXPECT_EQ(localityNames(a), (std::vector<std::string>{"ARINI", "BRADU DE SUS", "CORNU"}));

    const struct {
        const char* name;
        const char* complaint;
    } refused[] = {{"  ", "Nu ati specificat localitatea!"},
                   {"  ARINI ", "Localitatea specificat exista deja!"},
                   {"bradu de  sus", "Localitatea specificat exista deja!"},
                   {"ARINI') OR ('1'='1", ""}};  // a name like any other
    for (const auto& r : refused)
        EXPECT_EQ(a.addLocality(r.name, "A", "IV").complaint, r.complaint) << r.name;
    // ARINI is a prefix of the quoted name, so that name sorts right after it, at row 1.
    ASSERT_EQ(a.localities().size(), 4u);
    ASSERT_TRUE(a.deleteLocality(1).ok());  // the quoted one, second in order

    // Modifying keeps its own name, refuses another's.
    EXPECT_TRUE(a.modifyLocality(0, "ARINI", "C", "V").ok());
    EXPECT_EQ(a.localities()[0].zone, "C");
    EXPECT_EQ(a.modifyLocality(0, "CORNU", "C", "V").complaint,
              "Localitatea specificat exista deja!");
    // After the rename the row moves to its new sorted place at the end, and the outcome reports
    // that place.
    const EditOutcome renamed = a.modifyLocality(0, "ZAVOI", "C", "V");
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(renamed.row, 2u);
    EXPECT_EQ(localityNames(a), (std::vector<std::string>{"BRADU DE SUS", "CORNU", "ZAVOI"}));

    // Deleting the last row shows the previous one; any other, the following one.
    EXPECT_EQ(a.deleteLocality(2).row, 1u);
    // Deleting row 0 lets CORNU move up into row 0, which is then shown.
    EXPECT_EQ(a.deleteLocality(0).row, 0u);
    EXPECT_EQ(localityNames(a), (std::vector<std::string>{"CORNU"}));
    EXPECT_FALSE(a.deleteLocality(0).row.has_value());
    EXPECT_EQ(a.checkDeleteLocality(std::nullopt), "Nu aveti ce sterge!");
}

TEST_F(AdministrationTest, ServerFolderMustHoldTheTables) {
    Administration a = admin();
    registry.set(kRegServer, "/old/server");
    const fs::path server = dir / "server";
    fs::create_directories(server);
    // Every required file but Pag6.dbf, so the first change must be refused.
    for (auto file : requiredServerFiles())
        if (file != "Pag6.dbf") std::ofstream(server / std::string(file)) << "x";

    // A trailing slash is given on purpose; the message, label and registry all expect the path
    // without it.
    FolderOutcome refused = a.changeServerFolder(server.string() + "/");
    ASSERT_TRUE(refused.message);
    EXPECT_EQ(refused.message->kind, AdminMessage::Kind::Error);
    EXPECT_EQ(refused.message->title, "Conectare server");
    EXPECT_EQ(refused.message->lines,
              (std::vector<std::string>{"Baza de date " + server.string(), "NU este accesibila!",
                                        "Verificati conexiunea si reporniti programul!"}));
    EXPECT_FALSE(refused.endProgram);
    // A refused change leaves the previous registry value in place.
    EXPECT_EQ(registry.get(kRegServer), "/old/server");

    // The missing file is supplied in upper case and then accepted, so file names match without
    // regard to case.
    std::ofstream(server / "PAG6.DBF") << "x";
    const FolderOutcome done = a.changeServerFolder(server.string() + "/");
    EXPECT_TRUE(done.endProgram);
    EXPECT_EQ(done.label, server.string());
    EXPECT_EQ(registry.get(kRegServer), server.string());
    ASSERT_TRUE(done.message);
    EXPECT_EQ(done.message->title, "Conectat la server");

    // The label a.serverLabel() returns at this point draws the nothing-to-clear complaint; the
    // new path itself may be cleared.
    EXPECT_EQ(Administration::checkClearServerFolder(a.serverLabel()), "Nu aveti ce sterge.");
    EXPECT_EQ(Administration::checkClearServerFolder(server.string()), "");
    const FolderOutcome cleared = a.clearServerFolder();
    EXPECT_TRUE(cleared.endProgram);
    // The cleared server label has two leading blanks, unlike the backup label "-".
    EXPECT_EQ(cleared.label, "  -");
    EXPECT_EQ(registry.get(kRegServer), "");
}

TEST_F(AdministrationTest, BackupFolderMustBeWritableAndLocal) {
    Administration a = admin();
    EXPECT_EQ(a.backupLabel(), "-");
    EXPECT_EQ(Administration::checkClearBackupFolder(a.backupLabel()), "Nu aveti ce sterge.");

    const fs::path missing = dir / "nowhere";
    // A folder that does not exist cannot be written to, so the change is refused and the registry
    // stays empty.
    const FolderOutcome refused = a.changeBackupFolder(missing);
    ASSERT_TRUE(refused.message);
    EXPECT_EQ(refused.message->title, "Stabilire cale salvari");
    EXPECT_EQ(refused.message->lines[0], "Nu pot scrie in " + missing.string() + " !");
    EXPECT_EQ(registry.get(kRegBackupFolder), "");

    const fs::path backups = dir / "backups";
    fs::create_directories(backups);
    // As with the server folder, the trailing slash is dropped from what is stored.
    const FolderOutcome done = a.changeBackupFolder(backups.string() + "/");
    ASSERT_TRUE(done.changed);
    EXPECT_EQ(registry.get(kRegBackupFolder), backups.string());
    EXPECT_EQ(done.message->lines,
              (std::vector<std::string>{"Calea pentru Salvari Automate este acum",
                                        backups.string() + "."}));
    // The writability probe leaves no test file behind.
    EXPECT_FALSE(fs::exists(backups / "test.txt"));
    EXPECT_EQ(Administration::checkClearBackupFolder(a.backupLabel()), "");
    EXPECT_EQ(a.clearBackupFolder().label, "-");
    EXPECT_EQ(registry.get(kRegBackupFolder), "");

    state.dataFolder = dir / "server";  // network mode
    // checkChangeBackupFolder returns a message only when the change is refused.
    const auto network = a.checkChangeBackupFolder();
    ASSERT_TRUE(network);
    EXPECT_EQ(network->lines, (std::vector<std::string>{"Numai Serverul poate salva automat!"}));
    EXPECT_FALSE(a.changeBackupFolder(backups).changed);
}

}  // namespace
}  // namespace rarove::app
