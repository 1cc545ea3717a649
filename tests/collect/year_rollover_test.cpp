// The new-year roll-over: amounts carried to 31 December 2009 worked out by hand, the
// patrimony changes of the sale and purchase debits, the boxes, the refusals, and a data
// folder left as it was by any failure.
#include "collect/year_rollover.h"

#include <gtest/gtest.h>

#include <map>

#include "app/app_state.h"
#include "app/refusal.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/counters.h"
#include "db/database.h"
#include "db/file_io.h"
#include "support/folder_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace rarove::collect::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::year;
using Row = std::vector<db::Value>;
using S = std::string;

// A program folder whose data folder the start-up sequence created.
fs::path startedFolder(const fs::path& program) {
    auto state = app::AppState::forProgramFolder(program);
    app::MemoryRegistry registry;
    app::Settings settings;
    auto result = app::runStartup(state, settings, registry);
    EXPECT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
    return state.dataFolder;
}

void household(db::Database& db, std::int64_t id, const S& rol, const S& notax = "NU",
               const S& village = "DEAL") {
    db.execute(
        "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, TIP, NOTAX) VALUES (?, ?, ?, ?, "
        "'FIZICA', ?)",
        {id, village, rol, S("GOSPODAR ") + rol, notax});
    db.execute("INSERT INTO Pag8 (IDGOS) VALUES (?)", {id});
}

// A SoldCalc.dbf row: SUMA, REST, SCUTIRE, DATOR, DEPOZ, MAJOR.
void balance(db::Database& db, std::int64_t id, const S& group, std::int64_t suma,
             std::int64_t rest, std::int64_t scutire = 0, std::int64_t dator = 0,
             std::int64_t depoz = 0, std::int64_t major = 0) {
    static std::int64_t idres = 100;
    db.execute(
        "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, "
        "SCUTIRE, DATOR, DEPOZ, MAJOR, TIP) VALUES (?, ?, 'DEAL', '', ?, ?, ?, 0, ?, ?, "
        "?, ?, 'I')",
        {++idres, id, group, suma, rest, scutire, dator, depoz, major});
}

void due(db::Database& db, std::int64_t id, const S& group, std::int64_t suma, std::int64_t rest,
         std::int64_t reduc, const S& denum = "", const S& docjus = "",
         const S& dindata = "2009-05-10") {
    static std::int64_t iddat = 500;
    db.execute(
        "INSERT INTO Datorii (IDDAT, IDGOS, DINDATA, SATUL, ROL, GRUPA, DENUM, DOCJUS, "
        "SUMA, REST, REDUC, TIP) VALUES (?, ?, ?, 'DEAL', '', ?, ?, ?, ?, ?, ?, 'M')",
        {++iddat, id, dindata, group, denum, docjus, suma, rest, reduc});
}

// A Debit.dbf row with up to three change pairs.
void debit(db::Database& db, std::int64_t iddeb, std::int64_t id, const S& categ, const S& group,
           std::int64_t sumac, const S& pendata, const S& fisier,
           const std::vector<std::pair<S, S>>& pairs = {}) {
    std::string names = "IDDEB, IDGOS, CATEG, GRUPA, SUMAC, SUMAINI, PENDATA, FISIER";
    std::string marks = "?, ?, ?, ?, ?, ?, ?, ?";
    Row params = {iddeb, id, categ, group, sumac, sumac, pendata, fisier};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        names += ", CAMP" + std::to_string(i + 1) + ", VAL" + std::to_string(i + 1);
        marks += ", ?, ?";
        params.emplace_back(pairs[i].first);
        params.emplace_back(pairs[i].second);
    }
    db.execute("INSERT INTO Debit (" + names + ") VALUES (" + marks + ")", params);
}

std::int64_t lei(const db::Value& v) {
    if (db::isNull(v)) return 0;
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    return std::stoll(std::get<std::string>(v));
}

class Rollover : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    fs::path oldData, newProgram, newData;

    void SetUp() override {
        oldData = startedFolder(dir / "old");
        newProgram = dir / "new";
        newData = startedFolder(newProgram);
    }

    db::Database oldDb() { return db::Database(oldData, dir / "oldwork"); }

    RolloverResult run(RolloverChoice choice = {}) {
        return rollOver(oldData, newData, newProgram, year{2010}, choice);
    }

    // The 19 amounts of the household's PAG8.dbf row in the new folder, by field name.
    std::map<std::string, std::int64_t> pag8(std::int64_t id) {
        db::Database db(newData, newProgram);
        const auto rs = db.query("SELECT * FROM Pag8 WHERE IDGOS = ?", {id});
        EXPECT_EQ(rs.size(), 1u) << "IDGOS " << id;
        std::map<std::string, std::int64_t> m;
        if (rs.empty()) return m;
        for (std::size_t c = 0; c < rs.columns.size(); ++c)
            if (rs.columns[c] != "IDGOS" && lei(rs.rows[0][c]) != 0)
                m[rs.columns[c]] = lei(rs.rows[0][c]);
        return m;
    }
};

// The old year's commune of the carry cases, one household per case.
void fillCarryCases(db::Database& db) {
    db.transaction([&] {
        household(db, 1, "1");
        balance(db, 1, "Impozit pe cladiri", 100, 100);
        household(db, 2, "2");
        balance(db, 2, "Impozit pe teren extravilan", 0, 0, 0, 375, 0, 7);
        household(db, 3, "3");
        balance(db, 3, "Impozit pe teren intravilan", 100, 30);
        household(db, 4, "4");
        balance(db, 4, "Impozit pe mijloace de transport", 100, 100, 0, 0, 60);
        household(db, 5, "5");
        balance(db, 5, "Impozit pe cladiri", 20, 20, 0, 0, 30);
        // No increases: arrears carried, increases only from its purchase debit.
        household(db, 6, "6", "DA");
        balance(db, 6, "Impozit pe teren extravilan", 0, 0, 0, 100, 0, 5);
        debit(db, 1, 6, "Cumparare", "Impozit pe cladiri", 500, "2009-07-15", "");
        // Exempt from the year's tax, with arrears of 50.
        household(db, 7, "7");
        balance(db, 7, "Impozit pe cladiri", 100, 100, 100, 50);
        // Fees and a fine.
        household(db, 8, "8");
        due(db, 8, "Paza", 30, 0, 0);
        due(db, 8, "Paza", 20, 10, 0);
        due(db, 8, "Iluminat", 50, 0, 5);
        due(db, 8, "Amenzi", 0, 200, 0, "Amenda", "PV 12", "2009-05-10");
        due(db, 8, "Amenzi", 0, 0, 0, "Amenda achitata", "PV 3");
        due(db, 8, "Impozit pe cladiri", 70, 70, 0);  // a main tax kind: never a fee
        // No PAG8.dbf row in the old year.
        household(db, 9, "9");
        db.execute("DELETE FROM Pag8 WHERE IDGOS = 9");
        balance(db, 9, "Impozit pe cladiri", 40, 40);
    });
}

TEST_F(Rollover, CarriesWhatEachHouseholdLeftUnpaidOn31December) {
    {
        auto db = oldDb();
        fillCarryCases(db);
        db::CounterFile(oldData).set("SERVER", "IDDAT", "900");
    }
    const auto before = rarove::test::folderBytes(oldData);
    const auto r = run();
    EXPECT_EQ(rarove::test::folderBytes(oldData), before);  // the old folder is never written

    using M = std::map<std::string, std::int64_t>;
    // 50 due 31 March (275 days: 13.75 -> 14), 50 due 30 September (92 days: 4.6 -> 5).
    EXPECT_EQ(pag8(1), (M{{"LIN2", 100}, {"PEN2", 19}}));
    // 375 x 364 days x 0.1 % = 136.5 -> 136, plus the established 7.
    EXPECT_EQ(pag8(2), (M{{"LIN1", 375}, {"PEN1", 143}}));
    // The first instalment is paid; 30 of the second, 92 days: 2.76 -> 3.
    EXPECT_EQ(pag8(3), (M{{"LIN3", 30}, {"PEN3", 3}}));
    // 60 on account pays the first 50 and 10 of the second: 40 x 92 days = 3.68 -> 4.
    EXPECT_EQ(pag8(4), (M{{"LIN4", 40}, {"PEN4", 4}}));
    // 30 on account against 20 unpaid: 10 over.
    EXPECT_EQ(pag8(5), (M{{"SOLD2", 10}}));
    // Arrears without increases; the purchase: 500 x 169 days x 0.1 % = 84.5 -> 84.
    EXPECT_EQ(pag8(6), (M{{"LIN1", 100}, {"LIN2", 500}, {"PEN2", 84}}));
    // Exempt: nothing of the year's tax; the arrears 50 x 364 days = 18.2 -> 18.
    EXPECT_EQ(pag8(7), (M{{"LIN2", 50}, {"PEN2", 18}}));
    // Paza 30 + (20 + 10) add up; Iluminat 50 - 5.
    EXPECT_EQ(pag8(8), (M{{"LIN11", 60}, {"LIN8", 45}}));
    // A row is made for it: 40 under 50 falls due at once, 275 days: 11.
    EXPECT_EQ(pag8(9), (M{{"LIN2", 40}, {"PEN2", 11}}));
    EXPECT_EQ(r.households, 9);
    EXPECT_EQ(r.pag8RowsCreated, 1);

    // The fine, carried as a due of the new year, field by field.
    db::Database db(newData, newProgram);
    const auto rs = db.query(
        "SELECT IDDAT, DINDATA, SATUL, ROL, GRUPA, DENUM, DOCJUS, SUMA, REST, REDUC, UM, CANT, "
        "REDUCP, SCUTIT, TIP, SUMA2, RESTINI, IDGOS, NR FROM Datorii");
    // The paid fine (all 0) is not a due, nor the tax line kept among the dues.
    ASSERT_EQ(rs.size(), 1u);
    const auto& f = rs.rows[0];
    EXPECT_EQ(lei(f[0]), 900);
    EXPECT_EQ(db::toText(f[1]), "2009-05-10");
    EXPECT_EQ(db::toText(f[2]), "DEAL");
    EXPECT_EQ(db::toText(f[3]), "8");
    EXPECT_EQ(db::toText(f[4]), "Amenzi");
    EXPECT_EQ(db::toText(f[5]), "Amenda");
    EXPECT_EQ(db::toText(f[6]), "PV 12");
    EXPECT_EQ(lei(f[7]), 0);
    EXPECT_EQ(lei(f[8]), 200);
    EXPECT_EQ(lei(f[9]), 0);
    EXPECT_EQ(db::toText(f[10]), "buc");
    EXPECT_EQ(lei(f[11]), 1);
    EXPECT_EQ(lei(f[12]), 0);
    EXPECT_EQ(lei(f[13]), 0);
    EXPECT_EQ(db::toText(f[14]), "M");
    EXPECT_EQ(lei(f[15]), 0);
    EXPECT_EQ(lei(f[16]), 200);
    EXPECT_EQ(lei(f[17]), 8);
    EXPECT_EQ(lei(f[18]), 0);
    EXPECT_EQ(db::CounterFile(newData).peek("SERVER", "IDDAT"), "901");
    EXPECT_EQ(r.carriedDues, 1);
}

TEST_F(Rollover, TheBoxesChooseWhatIsCarried) {
    {
        auto db = oldDb();
        db.transaction([&] {
            household(db, 1, "1");
            db.execute("UPDATE Pag8 SET LIN2 = 77, LIN11 = 3 WHERE IDGOS = 1");
            balance(db, 1, "Impozit pe cladiri", 100, 100);
            due(db, 1, "Paza", 30, 0, 0);
            due(db, 1, "Amenzi", 0, 200, 0, "Amenda", "PV 12");
        });
    }
    using M = std::map<std::string, std::int64_t>;
    struct Case {
        const char* name;
        RolloverChoice choice;
        M pag8;
        std::size_t dues;
    };
    const Case cases[] = {
        {"both", {true, true}, {{"LIN2", 100}, {"PEN2", 19}, {"LIN11", 30}}, 1},
        {"arrears only", {true, false}, {{"LIN2", 100}, {"PEN2", 19}}, 0},
        {"fees only", {false, true}, {{"LIN2", 100}, {"PEN2", 19}, {"LIN11", 30}}, 1},
        // Only the copy: last year's page 11 as it was.
        {"none", {false, false}, {{"LIN2", 77}, {"LIN11", 3}}, 0},
    };
    const auto pristine = rarove::test::folderBytes(newData);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, bytes] : rarove::test::folderBytes(newData))
            if (!pristine.count(name)) fs::remove(newData / name);
        for (const auto& [name, bytes] : pristine)
            db::io::replaceFileAtomically(newData / name, bytes);
        run(c.choice);
        EXPECT_EQ(pag8(1), c.pag8);
        db::Database db(newData, newProgram);
        EXPECT_EQ(db.query("SELECT * FROM Datorii").size(), c.dues);
    }
}

TEST_F(Rollover, SaleAndPurchaseDebitsChangeTheCopiedPages) {
    {
        auto db = oldDb();
        db.transaction([&] {
            household(db, 1, "1");
            household(db, 2, "2");
            household(db, 3, "3");
            db.execute("INSERT INTO Pag5 (IDGOS, AUTO3) VALUES (1, 2)");
            db.execute("INSERT INTO Pag1 (IDGOS, L1A) VALUES (1, 2.25)");
            db.execute("INSERT INTO Pag2 (IDGOS, C1Z) VALUES (2, 'A')");  // C1S left blank
            // A sale of one car.
            debit(db, 1, 1, "Vanzare", "Impozit pe mijloace de transport", 0, "2009-03-01", "PAG5",
                  {{"AUTO3", "1"}});
            // A purchase of 1.5 ha written with a comma; "0" and empty pairs are skipped,
            // whatever field they name.
            debit(db, 2, 1, "Cumparare", "Impozit pe teren extravilan", 0, "2009-03-01", "pag1",
                  {{"L1A", "1,5"}, {"NOSUCH", "0"}, {"", ""}});
            // A text value, and a number on a blank field.
            debit(db, 3, 2, "Cumparare", "Impozit pe cladiri", 0, "2009-03-01", "Pag2",
                  {{"C1Z", "B"}, {"C1S", "12.5"}});
            // No PAG5.dbf row yet: one is made first.
            debit(db, 4, 3, "Cumparare", "Impozit pe mijloace de transport", 0, "2009-03-01",
                  "PAG5", {{"AUTO1", "2"}});
            // Only "Vanzare" and "Cumparare" as written are changes of patrimony.
            debit(db, 5, 1, "vanzare", "", 0, "2009-03-01", "PAG5", {{"AUTO3", "5"}});
            debit(db, 6, 1, "Amenda", "", 0, "2009-03-01", "Gospodar", {{"ROL", "X"}});
        });
    }
    // Last year's page 5 spelt in capitals replaces this year's "Pag5.dbf": never two
    // spellings side by side.
    fs::rename(oldData / "Pag5.dbf", oldData / "PAG5.DBF");
    const auto r = run({false, false});
    int page5 = 0;
    for (const auto& e : fs::directory_iterator(newData))
        page5 += e.path().filename() == "Pag5.dbf" || e.path().filename() == "PAG5.DBF";
    EXPECT_EQ(page5, 1);
    EXPECT_EQ(r.debitsRead, 4);
    EXPECT_EQ(r.debitsApplied, 4);
    EXPECT_EQ(r.pageRowsCreated, 1);
    db::Database db(newData, newProgram);
    const auto value = [&](const S& sql) { return db::toText(db.query(sql).rows.at(0).at(0)); };
    EXPECT_EQ(value("SELECT AUTO3 FROM Pag5 WHERE IDGOS = 1"), "1");
    EXPECT_EQ(value("SELECT L1A FROM Pag1 WHERE IDGOS = 1"), "3.75");
    EXPECT_EQ(value("SELECT C1Z FROM Pag2 WHERE IDGOS = 2"), "B");
    EXPECT_EQ(value("SELECT C1S FROM Pag2 WHERE IDGOS = 2"), "12.5");
    EXPECT_EQ(value("SELECT AUTO1 FROM Pag5 WHERE IDGOS = 3"), "2");
    EXPECT_EQ(value("SELECT AUTO3 FROM Pag5 WHERE IDGOS = 3"), "0");
}

TEST_F(Rollover, RefusesBeforeWritingAnything) {
    struct Case {
        const char* name;
        std::function<void(db::Database& oldDb, db::Database& newDb)> make;
        const char* says;
    };
    const Case cases[] = {
        {"households already in the new year",
         [](db::Database&, db::Database& n) { household(n, 1, "1"); }, "are deja gospodarii"},
        {"page 11 missing in the old year",
         [](db::Database& o, db::Database&) { o.dropTable(db::Folder::Data, "Pag8"); },
         "nu are tabela Pag8.dbf"},
        {"a field the carry reads missing",
         [](db::Database& o, db::Database&) {
             o.alterTable(db::Folder::Data, "SoldCalc", {}, {"DEPOZ"});
         },
         "nu are campul DEPOZ"},
        {"a debit naming a table that is no page",
         [](db::Database& o, db::Database&) {
             household(o, 1, "1");
             debit(o, 41, 1, "Vanzare", "", 0, "2009-03-01", "Gospodar", {{"ROL", "9"}});
         },
         "Debitul IDDEB 41: campul FISIER"},
        {"a debit naming a field its page lacks",
         [](db::Database& o, db::Database&) {
             household(o, 1, "1");
             debit(o, 42, 1, "Cumparare", "", 0, "2009-03-01", "PAG5",
                   {{"AUTO1", "1"}, {"ZZZ", "1"}});
         },
         "Debitul IDDEB 42: campul \"ZZZ\""},
        {"a debit changing the key",
         [](db::Database& o, db::Database&) {
             household(o, 1, "1");
             debit(o, 43, 1, "Cumparare", "", 0, "2009-03-01", "PAG5", {{"IDGOS", "1"}});
         },
         "Debitul IDDEB 43: campul \"IDGOS\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rarove::test::TempDir d;
        const auto o = startedFolder(d / "old");
        const auto n = startedFolder(d / "new");
        {
            db::Database odb(o, d / "w"), ndb(n, d / "w");
            c.make(odb, ndb);
        }
        const auto oldBefore = rarove::test::folderBytes(o),
                   newBefore = rarove::test::folderBytes(n);
        try {
            rollOver(o, n, d / "new", year{2010}, {});
            ADD_FAILURE() << "not refused";
        } catch (const app::Refusal& r) {
            EXPECT_NE(std::string(r.what()).find(c.says), std::string::npos) << r.what();
        }
        EXPECT_EQ(rarove::test::folderBytes(o), oldBefore);
        EXPECT_EQ(rarove::test::folderBytes(n), newBefore);
    }
}

// A fault of the disk at any write of the roll-over leaves the data folder exactly as it
// was (and the old folder too); the next run succeeds.
TEST_F(Rollover, AFaultAtAnyWriteLeavesTheDataFolderAsItWas) {
    {
        auto db = oldDb();
        fillCarryCases(db);
        debit(db, 2, 1, "Vanzare", "", 0, "2009-03-01", "PAG5", {{"AUTO3", "1"}});
    }
    const auto oldBefore = rarove::test::folderBytes(oldData);
    const auto newBefore = rarove::test::folderBytes(newData);
    const auto restore = [&] {
        for (const auto& [name, bytes] : rarove::test::folderBytes(newData))
            if (!newBefore.count(name)) fs::remove(newData / name);
        for (const auto& [name, bytes] : newBefore)
            db::io::replaceFileAtomically(newData / name, bytes);
    };
    long failures = 0;
    // Every third write: each copy, unit and rename is cut at different places.
    for (long n = 0;; n += 3) {
        const long before = db::io::writeOperationCount();
        db::io::setFaultAfter(n);
        bool threw = false;
        try {
            run();
        } catch (const db::Error&) {
            threw = true;
        }
        db::io::setFaultAfter(-1);
        if (!threw && db::io::writeOperationCount() - before <= n) break;
        if (threw) {
            ++failures;
            ASSERT_EQ(rarove::test::folderBytes(newData), newBefore) << "fault at write " << n;
        } else {
            // A fault after a unit's commit is left to the log: the new year is whole.
            ASSERT_EQ(pag8(1), (std::map<std::string, std::int64_t>{{"LIN2", 100}, {"PEN2", 19}}))
                << "fault at write " << n;
            restore();
        }
        ASSERT_EQ(rarove::test::folderBytes(oldData), oldBefore);
        ASSERT_LT(n, 5000);
    }
    EXPECT_GT(failures, 30);
    EXPECT_EQ(pag8(1), (std::map<std::string, std::int64_t>{{"LIN2", 100}, {"PEN2", 19}}));
    // Nothing is left beside the data folder.
    for (const auto& e : fs::directory_iterator(newData.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".anul-nou-"), std::string::npos) << e.path();
}

// A roll-over killed at any point while it builds the new year leaves the data folder as
// it was; a second run succeeds.
TEST_F(Rollover, AKilledRollOverLeavesTheDataFolderAsItWas) {
    {
        auto db = oldDb();
        fillCarryCases(db);
    }
    const auto newBefore = rarove::test::folderBytes(newData);
    const fs::path oldHome = dir / "old";
    const auto cli = [&](const std::vector<std::string>& env) {
        return rarove::test::run(
            rarove::test::cliPath(),
            {"--home", newProgram.string(), "rollover", "--from", oldHome.string()}, "", env);
    };
    // How many writes a whole roll-over makes, on a copy of the new folder.
    long total = 0;
    {
        const fs::path copy = dir / "copy";
        fs::create_directories(copy / "Data");
        for (const auto& e : fs::directory_iterator(newData))
            fs::copy_file(e.path(), copy / "Data" / e.path().filename());
        const long before = db::io::writeOperationCount();
        rollOver(oldData, copy / "Data", copy, year{2010}, {});
        total = db::io::writeOperationCount() - before;
    }
    // Killed at writes spread over the building of the new year, up to the swap (the
    // last writes: two renames a file).
    const long building = total - 2 * static_cast<long>(newBefore.size()) - 20;
    ASSERT_GT(building, 50);
    for (long n = 0; n < building; n += building / 9) {
        SCOPED_TRACE(n);
        const auto r = cli({"RAROVE_IO_CRASH_AFTER=" + std::to_string(n)});
        ASSERT_EQ(r.status, 86) << r.out << r.err;
        ASSERT_EQ(rarove::test::folderBytes(newData), newBefore);
    }
    const auto r = cli({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Calculez ramasitele..."), std::string::npos) << r.out;
    EXPECT_EQ(pag8(2), (std::map<std::string, std::int64_t>{{"LIN1", 375}, {"PEN1", 143}}));
    // The staging folders the killed runs left are gone too.
    for (const auto& e : fs::directory_iterator(newProgram))
        EXPECT_EQ(e.path().filename().string().find(".anul-nou-"), std::string::npos) << e.path();
}

TEST(RolloverCarry, TaxLineTable) {
    struct Case {
        const char* name;
        CarryTaxLine line;
        bool noIncrease;
        std::int64_t remainder, increases;
    };
    const S b = "Impozit pe cladiri";
    const Case cases[] = {
        {"unpaid in full", {b, 100, 100}, false, 100, 19},
        {"paid in full", {b, 100, 0}, false, 0, 0},
        {"arrears and established increases", {b, 0, 0, 0, 375, 0, 7}, false, 375, 143},
        {"arrears without increases", {b, 0, 0, 0, 375, 0, 7}, true, 375, 0},
        {"money on account", {b, 100, 100, 0, 0, 60}, false, 40, 4},
        {"more on account than owed", {b, 20, 20, 0, 0, 30}, false, -10, 0},
        {"exempt", {b, 100, 100, 100, 50}, false, 50, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = carryTaxLine(c.line, c.noIncrease, year{2009});
        EXPECT_EQ(r.remainder, c.remainder);
        EXPECT_EQ(r.increases, c.increases);
    }
}

}  // namespace
}  // namespace rarove::collect::test
