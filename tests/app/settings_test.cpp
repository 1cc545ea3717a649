/*
 * Tests Settings: numeric parsing into a fixed-point integer, defaults and the legal-persons
 * coefficient derived from CoefPJ3, and the round trip through Ini.dbf. Loading lays stored rows
 * over the defaults, and saving updates only existing rows or creates the table when it is
 * missing. Yes/no switches are read from Rarove.ini through CounterFile and checked against the
 * text written back. Further tests cover removal of RAROVE.BIN, the backup folder read from the
 * registry, and IniRegistry keys kept in separate files.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/registry.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/ini_file.h"
#include "support/temp_dir.h"

namespace rarove::app {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Values are scaled by 10000 to keep four decimals ("40" -> 400000, "1.23456" -> 12346). An exact
// half at the fifth decimal goes to the even neighbour (0.00005 -> 0, 0.00015 -> 2), while
// anything above half rounds up (0.000051 -> 1). Comma thousands separators and surrounding spaces
// are accepted; any other malformed text yields 0.
TEST(SettingNumber, ParsesAsTheNumericBoxesReadThem) {
    const struct {
        const char* text;
        std::int64_t scaled;
    } cases[] = {
        {"40", 400000},    {" 7 ", 70000}, {"1,234.5", 12345000},
        {"-3.25", -32500}, {"0.0001", 1},  {"1.23456", 12346},
        {"0.00005", 0},    {"0.00015", 2}, {"0.000051", 1},
        {".5", 5000},      {"", 0},        {"abc", 0},
        {"1.2.3", 0},      {"-", 0},       {"12a", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSettingNumber(c.text), c.scaled) << c.text;
}

class SettingsTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path data = dir / "Data";
    std::unique_ptr<db::Database> db;
    MemoryRegistry registry;

    void SetUp() override {
        fs::create_directories(data);
        // The temp dir serves as the database's work folder, with its Data subfolder as the data
        // folder.
        db = std::make_unique<db::Database>(data, dir.path());
    }
    std::string stored(const std::string& form, const std::string& name) {
        auto rs =
            db->query("SELECT VALOARE FROM \"Ini.dbf\" WHERE FORMA = ? AND NUME = ?", {form, name});
        return rs.empty() ? "<none>" : db::toText(rs.rows[0][0]);
    }
    std::string iniText() {
        // Binary mode keeps the \r\n line endings exactly as written, for comparison with the
        // expected text.
        std::ifstream in(data / "Rarove.ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(SettingsTest, DefaultsAndDerivedCoefficient) {
    Settings s;
    EXPECT_EQ(s.text("EC1ZA"), "40");
    EXPECT_EQ(s.text(kHeavyVehiclesForm, "g1a"), "0");
    EXPECT_EQ(s.text("ComboBox3"), "IV");
    // number returns the scaled value: ERED's default of 7 gives 70000.
    EXPECT_EQ(s.number("ERED"), 70000);
    // The coefficient is the percentage divided by 100 on the same four-decimal scale: 5 gives
    // 0.05, held as 500; 7.5 gives 750.
    EXPECT_EQ(s.legalPersonsCoefficient(), 500);  // 5 % -> 0.05
    EXPECT_TRUE(s.set("CoefPJ3", "7.5"));
    EXPECT_EQ(s.legalPersonsCoefficient(), 750);
    // A name outside the catalogue is refused, and reading it gives an empty string.
    EXPECT_FALSE(s.set("NuExista", "1"));
    EXPECT_EQ(s.text("NuExista"), "");
}

TEST_F(SettingsTest, RoundTripThroughIniDbf) {
    Settings original;
    original.createTable(*db);
    // createTable writes one row per catalogue entry, 336 in all.
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM \"Ini.dbf\"").rows[0][0],
              db::Value(std::int64_t{336}));

    db->execute("UPDATE \"Ini.dbf\" SET VALOARE = '45.5' WHERE FORMA = 'FORM4' AND NUME = 'EC1ZA'");
    db->execute("UPDATE \"Ini.dbf\" SET VALOARE = ' 12 ' WHERE FORMA = 'FR12' AND NUME = 'G3B'");
    db->execute("UPDATE \"Ini.dbf\" SET VALOARE = 'X' WHERE NUME = 'ComboBox2'");
    db->execute("UPDATE \"Ini.dbf\" SET VALOARE = 'II' WHERE NUME = 'ComboBox3'");
    db->execute("UPDATE \"Ini.dbf\" SET VALOARE = '10' WHERE NUME = 'CoefPJ3'");
    db->execute("UPDATE \"Ini.dbf\" SET VALOARE = 'PRIMARIA  ARINI' WHERE NUME = 'PrimariaLab'");
    // Vechi is not in the catalogue and ERED loses its row; the checks below show load ignores the
    // first and keeps the current value of the second.
    db->execute("INSERT INTO \"Ini.dbf\" (FORMA, NUME, VALOARE) VALUES ('FORM4', 'Vechi', '99')");
    db->execute("DELETE FROM \"Ini.dbf\" WHERE NUME = 'ERED'");

    Settings loaded;
    // Set before loading so the missing ERED row can be seen to leave 9 in place.
    loaded.set("ERED", "9");
    loaded.loadTable(*db);
    EXPECT_EQ(loaded.text("EC1ZA"), "45.5");
    EXPECT_EQ(loaded.number("EC1ZA"), 455000);
    EXPECT_EQ(loaded.text(kHeavyVehiclesForm, "G3B"), "12");  // numeric boxes are trimmed
    EXPECT_EQ(loaded.text("ComboBox2"), "");                  // not an item: no selection
    EXPECT_EQ(loaded.text("ComboBox3"), "II");
    EXPECT_EQ(loaded.text("PrimariaLab"), "PRIMARIA  ARINI");  // text kept as stored
    EXPECT_EQ(loaded.legalPersonsCoefficient(), 1000);
    EXPECT_EQ(loaded.text("ERED"), "9");  // no row: the value stays
    EXPECT_EQ(loaded.text("Vechi"), "");

    // Saving updates existing rows only.
    db::CounterFile counters(data);
    loaded.set("EC2ZA", "23");
    loaded.setPreviewReceipts(true);
    // 335 is the 336 catalogue entries minus the deleted ERED row: save inserts no row for ERED
    // and leaves the unknown Vechi row untouched.
    EXPECT_EQ(loaded.save(*db, counters), 335);
    EXPECT_EQ(stored("FORM4", "EC2ZA"), "23");
    EXPECT_EQ(stored("FORM4", "ERED"), "<none>");
    EXPECT_EQ(stored("FORM4", "Vechi"), "99");
    // The preview switch is written to the Server section of the counter file rather than to
    // Ini.dbf; BONIF50 keeps its NU default.
    EXPECT_EQ(counters.get("Server", "PREVIEWL"), "DA");
    EXPECT_EQ(counters.get("Server", "BONIF50"), "NU");

    Settings reloaded;
    reloaded.loadTable(*db);
    EXPECT_EQ(reloaded.text("EC2ZA"), "23");
    EXPECT_EQ(reloaded.text("EC1ZA"), "45.5");
}

TEST_F(SettingsTest, SaveCreatesAMissingTable) {
    Settings s;
    s.set("ICRED", "8");
    db::CounterFile counters(data);
    // With no Ini.dbf, save creates it, so every one of the 336 entries is written.
    EXPECT_EQ(s.save(*db, counters), 336);
    EXPECT_EQ(stored("FORM4", "ICRED"), "8");
}

TEST_F(SettingsTest, SwitchesAreReadAndWrittenBackAsTheirRulesSay) {
    // The table is created once for all cases; each case starts from its own Rarove.ini.
    Settings(Settings{}).createTable(*db);
    // With no file, loading writes a Server section with FARAMAJORARI, ADMINBLOCAT and
    // REDUCERE_JURIDICE set to NU, but not PREVIEWL or BONIF50. Values already present are kept as
    // written; BONIF50 counts only as exact DA ("da" is off), while the other switches ignore case
    // and spaces (" da ", "Da"). Empty values are rewritten as NU, and a missing key is appended
    // at the end of the section after unrelated keys such as IDGOS.
    const struct {
        const char* ini;
        bool preview, under50, withoutIncreases, blocked, legal;
        const char* after;  // the file after loading
    } cases[] = {
        {"", false, false, false, false, false,
         "[Server]\r\nFARAMAJORARI=NU\r\nADMINBLOCAT=NU\r\nREDUCERE_JURIDICE=NU\r\n"},
        {"[SERVER]\r\nPREVIEWL=DA\r\nBONIF50=da\r\nFARAMAJORARI= da "
         "\r\nADMINBLOCAT=Da\r\nREDUCERE_JURIDICE=da\r\n",
         true, false, true, true, true,
         "[SERVER]\r\nPREVIEWL=DA\r\nBONIF50=da\r\nFARAMAJORARI= da "
         "\r\nADMINBLOCAT=Da\r\nREDUCERE_JURIDICE=da\r\n"},
        {"[Server]\r\nBONIF50=DA\r\nFARAMAJORARI=\r\nREDUCERE_JURIDICE=\r\nIDGOS=5\r\n", false,
         true, false, false, false,
         "[Server]\r\nBONIF50=DA\r\nFARAMAJORARI=NU\r\nREDUCERE_JURIDICE=NU\r\nIDGOS="
         "5\r\nADMINBLOCAT=NU\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        fs::remove(data / "Rarove.ini");
        // An empty text means the case starts with no file at all.
        if (*c.ini) {
            std::ofstream(data / "Rarove.ini", std::ios::binary) << c.ini;
        }
        Settings s;
        db::CounterFile counters(data);
        s.load(*db, counters, registry);
        EXPECT_EQ(s.previewReceipts(), c.preview);
        EXPECT_EQ(s.reductionUnder50(), c.under50);
        EXPECT_EQ(s.withoutIncreases(), c.withoutIncreases);
        EXPECT_EQ(s.adminBlocked(), c.blocked);
        EXPECT_EQ(s.legalPersonsReduction(), c.legal);
        EXPECT_EQ(iniText(), c.after);
    }
}

TEST_F(SettingsTest, LoadRemovesTheObsoleteFileAndReadsTheBackupFolder) {
    Settings{}.createTable(*db);
    // The file's content does not matter; only its removal by load is checked.
    std::ofstream(data / "RAROVE.BIN") << "x";
    registry.set(kRegBackupFolder, "/srv/salvari");
    Settings s;
    db::CounterFile counters(data);
    s.load(*db, counters, registry);
    EXPECT_FALSE(fs::exists(data / "RAROVE.BIN"));
    EXPECT_EQ(s.backupFolder(), "/srv/salvari");

    // A missing settings table is the engine's error.
    db->dropTable(db::Folder::Data, "Ini.dbf");
    EXPECT_THROW(s.load(*db, counters, registry), db::Error);
}

TEST(IniRegistryTest, KeysAreSeparateFilesAndValuesPersist) {
    TempDir dir;
    // Each key reads and writes its own file from registryFile, so a value set under one key is
    // not seen under the other.
    IniRegistry current(registryFile(kRegistryKey, dir.path()), std::string(kRegistryKey));
    IniRegistry previous(registryFile(kPreviousEditionKey, dir.path()),
                         std::string(kPreviousEditionKey));
    EXPECT_EQ(current.get(kRegServer), "");
    current.set(kRegServer, "/srv/baza");
    previous.set(kRegPreviousProgramFolder, "/opt/rarove2009");
    current.set(kRegServer, "");
    current.set(kRegBackupFolder, "/srv/salvari");

    // A new IniRegistry on the same file sees the earlier values, so set writes them through to
    // the file; the server value set to empty reads back empty.
    IniRegistry reread(registryFile(kRegistryKey, dir.path()), std::string(kRegistryKey));
    EXPECT_EQ(reread.get(kRegServer), "");
    EXPECT_EQ(reread.get(kRegBackupFolder), "/srv/salvari");
    EXPECT_EQ(reread.get(kRegPreviousProgramFolder), "");
    EXPECT_EQ(previous.get(kRegPreviousProgramFolder), "/opt/rarove2009");
    EXPECT_EQ(registryFile(kRegistryKey, dir.path()).filename(), "Software_Norvalt_41.ini");
}

}  // namespace
}  // namespace rarove::app
