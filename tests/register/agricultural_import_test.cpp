// The import from the agricultural register: archives of dBase tables written here with
// Python's dbf package and packed by a small archive writer; every expected value worked
// out by hand from the register's lines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "agri_archive.h"
#include "db/errors.h"
#include "db/file_io.h"
#include "register/agricultural_import.h"
#include "register_fixture.h"
#include "support/process.h"

namespace rarove::reg::test {
namespace {

namespace fs = std::filesystem;

class AgriImportTest : public RegisterTest {
protected:
    fs::path tables = dir / "ra-tables";

    void SetUp() override {
        RegisterTest::SetUp();
        if (!fs::exists(kPython)) GTEST_SKIP() << kPython << " is missing";
        state.dataFolder = db().dataFolder();
        db().execute("INSERT INTO DefZone (ID, LOCALIT, ZONA, RANG) VALUES (1, 'DEAL', 'B', 'II')");
    }

    Entries files(const Register& r) { return registerFiles(r, tables); }

    fs::path archive(const Entries& entries, const std::string& name = "registru.ra") {
        const fs::path p = dir / name;
        writeFile(p, archiveBytes(entries));
        return p;
    }
    fs::path archive(const Register& r, const std::string& name = "registru.ra") {
        return archive(files(r), name);
    }

    AgriImportResult import(const fs::path& file) {
        AgriculturalImport imp(state, db(), *counters, settings);
        imp.prepare(file);
        return imp.run();
    }

    // Every file of the data folder, with its bytes.
    std::map<std::string, std::string> dataFiles() {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(db().dataFolder())) {
            const std::string name = e.path().filename().string();
            // The engine's lock files and commit log are not the register: a failed commit
            // may leave a record it never completed in the log, which is then ignored.
            if (name.find(".lck") != std::string::npos || name == "Rarove.jnl" || e.is_directory())
                continue;
            m[name] = db::io::readWholeFile(e.path());
        }
        return m;
    }

    std::string row(const std::string& table, std::int64_t id,
                    const std::vector<std::string>& fields) {
        std::string out;
        for (const auto& f : fields)
            out += (out.empty() ? "" : "|") + value(table, f, id);
        return out;
    }

    // The fields of the categories 1 to `last` of a land page in zones A to D with a value
    // other than 0, as "FIELD=value" in field order.
    std::string nonZero(const std::string& table, std::int64_t id, const std::string& prefix,
                        int first, int last, const std::string& zones = "ABCD") {
        std::string out;
        for (int c = first; c <= last; ++c)
            for (char z : zones) {
                const std::string f = prefix + (c ? std::to_string(c) : "") + z;
                const std::string v = value(table, f, id);
                if (v != "0") out += (out.empty() ? "" : " ") + f + "=" + v;
            }
        return out;
    }

    std::int64_t idOf(const std::string& village, const std::string& rol) {
        const auto rs =
            db().query("SELECT IDGOS FROM Gospodar WHERE SATUL = ? AND ROL = ?", {village, rol});
        return rs.empty() ? 0 : std::get<std::int64_t>(rs.rows[0][0]);
    }

    void expectRefused(const fs::path& file, std::string_view title, const std::string& text) {
        const auto before = dataFiles();
        AgriculturalImport imp(state, db(), *counters, settings);
        try {
            imp.prepare(file);
            imp.run();
            ADD_FAILURE() << "imported";
        } catch (const app::Refusal& r) {
            EXPECT_EQ(r.kind(), app::RefusalKind::Error);
            EXPECT_EQ(r.title(), title);
            EXPECT_EQ(std::string(r.what()), text);
        }
        EXPECT_FALSE(fs::exists(state.programFolder / "RA"));
        EXPECT_EQ(dataFiles(), before);
    }
};

class AgriImportTypes : public AgriImportTest, public ::testing::WithParamInterface<Types> {};

// 3.6's own cases and the rest of a register, read from N fields and from character fields
// with "," decimals (with the remarks in a memo file): the same result.
TEST_P(AgriImportTypes, ImportsHouseholdsAndPagesThenUpdatesThemOnASecondImport) {
    const std::int64_t h1 = addHousehold("DEAL", "7", "POPESCU VECHI");
    db().execute("UPDATE Gospodar SET SCCLAD = 'DA', OBS = 'vechi', NOTAX = 'DA' WHERE IDGOS = ?",
                 {h1});
    // A household not in the archive, without any page row.
    db().execute(
        "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP) VALUES (500, 'LUNCA', '1', 'STAN')");
    const auto file = archive(standardRegister(GetParam()), "registru.RA");

    std::vector<std::string> captions;
    AgriculturalImport imp(state, db(), *counters, settings,
                           [&](std::string_view caption, std::int64_t, std::int64_t) {
                               if (captions.empty() || captions.back() != caption)
                                   captions.emplace_back(caption);
                           });
    EXPECT_EQ(imp.prepare(file), 3);  // CODID 1, 2, 3
    EXPECT_TRUE(fs::exists(state.programFolder / "RA" / "DATA"));
    const auto result = imp.run();
    EXPECT_FALSE(fs::exists(state.programFolder / "RA"));
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "Verificare baza de date...", "Prelucrare baza...", "Identificare ...",
                            "Import extravilan...", "Transfer Cladiri..",
                            "Transfer teren intravilan..", "Transfer animalele domestice..",
                            "Transfer vehicule lente..", "Initializare ..."}));
    EXPECT_EQ(result.created, 1);
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(result.withoutHead, 1);
    EXPECT_EQ(result.pageRows,
              (std::map<int, std::int64_t>{{1, 2}, {2, 2}, {4, 2}, {6, 1}, {7, 1}}));
    EXPECT_EQ(result.initialised, 6);  // pages 5, 7 and 11 of VALE 8 and of LUNCA 1

    // DEAL 7 updated: head by COD, address with street, exemptions and remarks kept.
    EXPECT_EQ(idOf("DEAL", "7"), h1);
    const std::vector<std::string> household = {"SATUL",  "ROL",   "NUMEP",  "CNP",  "ADRESA",
                                                "TIP",    "NOTAX", "SCCLAD", "SCCC", "SCTI",
                                                "SCAUTO", "SCTE",  "OBS"};
    EXPECT_EQ(row("Gospodar.dbf", h1, household),
              "DEAL|7|POPA ION|1700101123456|str. Morii nr.12|FIZICA|NU|DA|NU|NU|NU|0|vechi");
    // Page 1, zone B of DEAL: arable 1.5 - 0.2; pastures 0.4 + 0.05; vineyards 2 and 1.5
    // give 1.5 and 0.5; orchards 1 and 0.25 give 0.25 and 0.75; forest 3.6 - 0.6;
    // line 10 at 0; unproductive 0.2 - 0.15. Lines 8 and 12 and the line of 2009 not taken.
    EXPECT_EQ(nonZero("PAG1.dbf", h1, "L", 1, 11),
              "L1B=1.3 L2B=0.45 L3B=1.5 L4B=0.5 L5B=0.25 L6B=0.75 L7B=3 L9B=0.05");
    // Page 4: the yard 0.1 + 0.2 ha = 3 000 m2 less 120 and 25 + 15 m2 of buildings.
    EXPECT_EQ(nonZero("PAG4.dbf", h1, "CC", 0, 0), "CCB=2840");
    EXPECT_EQ(nonZero("PAG4.dbf", h1, "AL", 1, 8),
              "AL1B=0.2 AL2B=0.1 AL3B=0.05 AL4B=0.3 AL5B=0.4 AL6B=0.15 AL7B=0.6");
    // Page 2: building 1 of 120 m2, material 3 (index 1), year 1975; building 2 of
    // material 2 (index 0) and year 2001; the annex 25 + 15; line 16 not taken.
    EXPECT_EQ(row("PAG2.dbf", h1, {"C1S", "C1A", "C1C", "C1Z", "C1R", "V1", "AM1", "INV1", "NR1"}),
              "120|1975|1|B|II|0|NU|NU|1");
    EXPECT_EQ(row("PAG2.dbf", h1, {"C2S", "C2A", "C2C", "NR2", "C4S", "C4Z", "C4R", "NR4"}),
              "0|2001|0|2|0|B|II|4");
    EXPECT_EQ(row("PAG2.dbf", h1,
                  {"CAS", "CAA", "CAC", "CAZ", "CAR", "VA1", "AMA1", "INVA1", "VA2", "AMA2",
                   "INVA2", "CAS2", "CAZ2", "CAR2"}),
              "40|0|0|B|II|0|NU|NU|0|NU|NU|0||");
    // Page 6: 3 + 1 - 1 - 1; 1 + 1 + 2 - 1; 10 + 5 - 4 + 2; 4 + 1 - 2.
    EXPECT_EQ(row("PAG6.dbf", h1, {"LIN1", "LIN2", "LIN3", "LIN4"}), "2|3|13|3");
    EXPECT_EQ(row("PAG7.dbf", h1, {"LIN1", "LIN5", "LIN6"}), "0|0|2");

    // VALE 8 created: a legal person without street, the defaults A and IV, a building
    // larger than its yard of 100 m2.
    const std::int64_t h2 = idOf("VALE", "8");
    ASSERT_GT(h2, 0);
    EXPECT_EQ(row("Gospodar.dbf", h2, household),
              "VALE|8|SC AGRO SRL||nr.5|JURIDICA|NU|NU|NU|NU|NU|0|firma");
    EXPECT_EQ(nonZero("PAG1.dbf", h2, "L", 1, 11), "L1A=5");
    EXPECT_EQ(nonZero("PAG4.dbf", h2, "CC", 0, 0, "ABCDE"), "");
    EXPECT_EQ(row("PAG2.dbf", h2, {"C1S", "C1Z", "C1R", "CAZ", "CAR"}), "500|A|IV|A|IV");
    EXPECT_EQ(count("PAG6.dbf", "IDGOS = ?", {h2}), 0);
    for (const char* table : {"PAG5.dbf", "PAG7.dbf", "PAG8.dbf"}) {
        EXPECT_EQ(count(table, "IDGOS = ?", {h2}), 1) << table;
        EXPECT_EQ(count(table, "IDGOS = 500"), 1) << table;
    }
    EXPECT_EQ(row("PAG8.dbf", 500, {"LIN1", "PEN4", "SOLD4"}), "0|0|0");
    EXPECT_EQ(count("PAG1.dbf", "IDGOS = 500"), 0);
    // Not imported: no head, another year, ROL 0.
    EXPECT_EQ(count("Gospodar.dbf"), 3);
    EXPECT_EQ(db::io::readWholeFile(db().dataFolder() / "Sate.lst"), "DEAL\r\nLUNCA\r\nVALE\r\n");

    // The second import of the same file: same households, exemptions and remarks kept,
    // pages rewritten, zone E of page 1 kept and of page 4 zeroed.
    db().execute("UPDATE PAG1 SET L1E = 5, L1B = 9 WHERE IDGOS = ?", {h1});
    db().execute("UPDATE PAG4 SET CCE = 7 WHERE IDGOS = ?", {h1});
    db().execute("UPDATE Gospodar SET OBS = 'nou', SCCC = 'DA' WHERE IDGOS = ?", {h2});
    const auto again = import(file);
    EXPECT_EQ(again.created, 0);
    EXPECT_EQ(again.updated, 2);
    EXPECT_EQ(again.initialised, 0);
    EXPECT_EQ(idOf("VALE", "8"), h2);
    EXPECT_EQ(count("Gospodar.dbf"), 3);
    EXPECT_EQ(row("PAG1.dbf", h1, {"L1B", "L1E"}), "1.3|5");
    EXPECT_EQ(row("PAG4.dbf", h1, {"CCB", "CCE"}), "2840|0");
    EXPECT_EQ(row("Gospodar.dbf", h2, {"OBS", "SCCC"}), "nou|DA");
}

std::string typesName(const ::testing::TestParamInfo<Types>& param) {
    return param.param == Types::Numeric ? "NumericFields" : "CharacterFields";
}

INSTANTIATE_TEST_SUITE_P(NumbersAndTexts, AgriImportTypes,
                         ::testing::Values(Types::Numeric, Types::Text), typesName);

TEST_F(AgriImportTest, RefusalsLeaveTheRegisterAsItWasAndNoWorkingFolder) {
    addHousehold("DEAL", "7", "POPESCU VECHI");
    const Entries good = files(standardRegister(Types::Numeric));
    const std::string failedText = "Preluare esuata !";
    const auto withEntry = [&](const std::string& name) {
        Entries e = good;
        e.emplace_back(name, "x");
        return e;
    };

    // Wrong or missing file.
    writeFile(dir / "registru.zip", archiveBytes(good));
    expectRefused(
        dir / "registru.zip", "Preluare date",
        "Fisierul " + (dir / "registru.zip").string() + " nu este salvare a Registrului Agricol!");
    expectRefused(
        dir / "lipsa.ra", "Preluare date",
        "Fisierul " + (dir / "lipsa.ra").string() + " nu este salvare a Registrului Agricol!");

    // Damaged or hostile archives: nothing is written anywhere.
    const std::string whole = archiveBytes(good);
    writeFile(dir / "trunchiat.ra", whole.substr(0, whole.size() - 10));
    expectRefused(dir / "trunchiat.ra", "Preluare date RA", failedText);
    std::string corrupt = whole;
    corrupt[4 + 4 + good[0].first.size() + 4 + 20] ^= 0x55;
    writeFile(dir / "deteriorat.ra", corrupt);
    expectRefused(dir / "deteriorat.ra", "Preluare date RA", failedText);
    writeFile(dir / "in-plus.ra", whole + "x");
    expectRefused(dir / "in-plus.ra", "Preluare date RA", failedText);
    for (const std::string name :
         {"DATA\\..\\x.dbf", "DATA\\sub\\x.dbf", "DATA\\C:x.dbf", "DATA\\..", "x.dbf", "DATA/x.dbf",
          "DATA\\cap1.DBF", "DATA\\Rarove.jnl"}) {
        SCOPED_TRACE(name);
        expectRefused(archive(withEntry(name), "ostil.ra"), "Preluare date RA", failedText);
        EXPECT_FALSE(fs::exists(state.programFolder / "x.dbf"));
        EXPECT_FALSE(fs::exists(dir / "x.dbf"));
    }

    // Nothing of the working year.
    Register old = standardRegister(Types::Numeric);
    for (auto& r : *old.find("Identificare.dbf"))
        r[6] = 2009;
    expectRefused(archive(old), "Preluare date",
                  "Baza de date specificata este goala\rsau nu are trecut numarul unic de ROL!");

    // Duplicated village and ROL pairs, also behind a blank village.
    const auto duplicated = [&](const std::vector<std::pair<std::string, int>>& extra) {
        Register r = standardRegister(Types::Numeric);
        int codid = 20;
        for (const auto& [village, rol] : extra)
            r.find("Identificare.dbf")->push_back({codid++, village, "", "", rol, 1, 2010});
        return archive(r);
    };
    const auto duplicates = [](int n, const std::string& village, int rol) {
        return "Exista in baza RA " + std::to_string(n) +
               " de ROL-uri dublate!!\rDe exemplu, localitatea " + village + " ROL " +
               std::to_string(rol) + "!\rCorectati in RA si mai reveniti!";
    };
    expectRefused(duplicated({{"DEAL", 7}}), "Problema in baza RA", duplicates(1, "DEAL", 7));
    expectRefused(duplicated({{"", 3}, {"", 3}, {"DEAL", 9}}), "Problema in baza RA",
                  duplicates(2, "DEAL", 9));
    expectRefused(duplicated({{"", 3}, {"", 3}}), "Problema in baza RA", duplicates(1, "", 3));

    // A needed table or field missing, or of a type that is not read.
    Register noCap2 = standardRegister(Types::Numeric);
    noCap2.remove("CAP2.dbf");
    expectRefused(archive(noCap2), "Preluare date RA", failedText + "\rTabela CAP2.dbf lipseste");
    Register foxPro = standardRegister(Types::Numeric);
    foxPro.remove("Identificare.dbf");
    foxPro
        .table("Identificare.dbf",
               "CODID I; LOCALIT C(40); STRADA C(40); NR C(10); ROL N(10,0); TIPRA N(2,0); ANUL "
               "N(4,0)",
               "vfp")
        .push_back({1, "DEAL", "", "", 7, 1, 2010});
    expectRefused(
        archive(foxPro), "Preluare date RA",
        failedText + "\rTabela Identificare.dbf: campul CODID (INTEGER) nu poate fi citit");
    Register notNumber = standardRegister(Types::Text);
    (*notNumber.find("CAP2.dbf"))[0][2] = "unu";
    expectRefused(
        archive(notNumber), "Preluare date RA",
        failedText + "\rTabela CAP2.dbf: campul BHA are valoarea \"unu\", care nu este un numar");

    // A village longer than SATUL: cutting it could merge two villages.
    Register longVillage = standardRegister(Types::Numeric);
    (*longVillage.find("Identificare.dbf"))[1][1] = std::string(33, 'V');
    expectRefused(archive(longVillage), "Preluare date RA",
                  failedText + "\rLocalitatea \"" + std::string(33, 'V') +
                      "\" are mai mult de 32 de caractere");

    // The question answered "NU".
    const auto before = dataFiles();
    {
        AgriculturalImport imp(state, db(), *counters, settings);
        EXPECT_EQ(imp.prepare(archive(good)), 3);
        imp.discard();
        EXPECT_FALSE(fs::exists(state.programFolder / "RA"));
    }
    EXPECT_EQ(dataFiles(), before);
}

// A failure inside the unit of work leaves the register exactly as it was: a value too
// wide for page 1, and a fault at each file operation in turn.
TEST_F(AgriImportTest, AFailureInsideTheUnitLeavesTheRegisterAsItWas) {
    const std::int64_t h1 = addHousehold("DEAL", "7", "POPESCU VECHI");
    Register wide = standardRegister(Types::Numeric);
    (*wide.find("CAP2.dbf"))[0][2] = 100000000;  // 100 000 000 ha of arable land
    const auto before = dataFiles();
    try {
        import(archive(wide));
        ADD_FAILURE() << "imported";
    } catch (const app::Refusal& r) {
        EXPECT_EQ(r.title(), "Preluare date RA");
        EXPECT_EQ(std::string(r.what()).rfind("Preluare esuata !\r", 0), 0u) << r.what();
        EXPECT_NE(std::string(r.what()).find("L1B"), std::string::npos) << r.what();
    }
    EXPECT_EQ(dataFiles(), before);
    EXPECT_FALSE(fs::exists(state.programFolder / "RA"));

    // Each write-side file operation fails in turn until the import goes through.
    const auto file = archive(standardRegister(Types::Numeric));
    int failures = 0;
    std::vector<std::map<std::string, std::string>> afterCommit;
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 2000);
        db::io::setFaultAfter(n);
        try {
            import(file);
            db::io::setFaultAfter(-1);
            break;
        } catch (const std::exception&) {
            db::io::setFaultAfter(-1);
            ++failures;
            EXPECT_FALSE(fs::exists(state.programFolder / "RA")) << n;
            auto now = dataFiles();
            // Only the village list written after the commit may be what failed.
            if (now != before) afterCommit.push_back(std::move(now));
        }
    }
    EXPECT_GT(failures, 10);
    EXPECT_LE(afterCommit.size(), 2u);
    auto done = dataFiles();
    done.erase("Sate.lst");
    for (auto& files : afterCommit) {
        files.erase("Sate.lst");
        std::string differing;
        for (const auto& [name, bytes] : done)
            if (files[name] != bytes) differing += " " + name;
        EXPECT_EQ(differing, "") << "a failed import left these files changed";
    }
    EXPECT_EQ(idOf("DEAL", "7"), h1);
    EXPECT_GT(idOf("VALE", "8"), h1);
}

// rarove-cli import-agri: the count with --check, the import without a question, and a
// process killed at any point leaving the register before or after the whole import.
TEST_F(AgriImportTest, CommandLineChecksImportsAndSurvivesAKill) {
    const auto file = archive(standardRegister(Types::Numeric));
    database.reset();
    const std::string home = state.programFolder.string();
    const auto cli = [&](std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), {"--home", home});
        return rarove::test::run(rarove::test::cliPath(), args, "", env);
    };
    const auto register_ = [&] {
        const auto r = cli({"sql", "SELECT IDGOS, SATUL, ROL, NUMEP FROM Gospodar ORDER BY IDGOS"});
        EXPECT_EQ(r.status, 0) << r.err;
        const auto p = cli({"sql", "SELECT IDGOS, L1A, L1B FROM PAG1 ORDER BY IDGOS"});
        return r.out + p.out;
    };
    const std::string empty = register_();

    auto check = cli({"import-agri", file.string(), "--check"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out,
              "3 gospodarii asteapta sa fie preluate.\nPreluam datele din Registrul Agricol?\n");
    EXPECT_EQ(register_(), empty);

    const auto wrong = cli({"import-agri", (dir / "x.txt").string()});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Preluare date\nFisierul " + (dir / "x.txt").string() +
                             " nu este salvare a Registrului Agricol!\n");

    // Killed at a few points of its file operations: before or after, never between.
    std::string imported;
    {
        rarove::test::TempDir copy;
        fs::copy(home, copy.path() / "prog", fs::copy_options::recursive);
        const auto run = rarove::test::run(
            rarove::test::cliPath(),
            {"--home", (copy.path() / "prog").string(), "import-agri", file.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto r =
            rarove::test::run(rarove::test::cliPath(),
                              {"--home", (copy.path() / "prog").string(), "sql",
                               "SELECT IDGOS, SATUL, ROL, NUMEP FROM Gospodar ORDER BY IDGOS"});
        const auto p = rarove::test::run(rarove::test::cliPath(),
                                         {"--home", (copy.path() / "prog").string(), "sql",
                                          "SELECT IDGOS, L1A, L1B FROM PAG1 ORDER BY IDGOS"});
        imported = r.out + p.out;
    }
    ASSERT_NE(imported, empty);
    for (int n : {5, 20, 40, 60, 80}) {
        SCOPED_TRACE(n);
        const auto killed =
            cli({"import-agri", file.string()}, {"RAROVE_IO_CRASH_AFTER=" + std::to_string(n)});
        const std::string now = register_();
        if (killed.status == 0) {
            EXPECT_EQ(now, imported);
            break;
        }
        EXPECT_EQ(killed.status, 86) << killed.err;
        EXPECT_TRUE(now == empty || now == imported) << now;
        if (now == imported) break;
    }

    const auto json = cli({"import-agri", file.string(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = json::parse(json.out);
    EXPECT_EQ(doc["message"], "Preluarea s-a incheiat cu succes !");
    EXPECT_EQ(doc["created"].get<int>() + doc["updated"].get<int>(), 2);
    EXPECT_EQ(doc["withoutHead"], 1);
    EXPECT_EQ(doc["steps"].size(), 9u);
    EXPECT_EQ(register_(), imported);
}

}  // namespace
}  // namespace rarove::reg::test
