// A data folder with one household owing a building tax with arrears, a guard fee and a
// purchase debit, codes for its groups and a cashier with receipt series AB, next number 57.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "collect/payment_commit.h"
#include "db/counters.h"
#include "db/database.h"
#include "register/households.h"
#include "support/temp_dir.h"

namespace rarove::collect::test {

// March 31, 2010, as a Date.
inline constexpr collect::Date kMarch31{std::chrono::year{2010}, std::chrono::March,
                                        std::chrono::day{31}};

// Fills a freshly started data folder. The household is IDGOS 1, DEAL / 7, "POP ION".
inline void fillPaymentFixture(db::Database& db, db::CounterFile& counters) {
    // Everything except the counters is written in one transaction. Building tax: SUMA and REST
    // 2000, REDUC 200, DATOR 100, MAJOR 20. Land tax: all zero. Guard fee: SUMA 30, REST 0.
    // Purchase debit: 1000.
    db.transaction([&] {
        db.execute(
            "INSERT INTO Gospodar (IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX) "
            "VALUES (1, 'DEAL', '7', 'POP ION', '1800101221144', 'Str. 1', 'FIZICA', 'NU')");
        db.execute(
            "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST, REDUC, SCUTIRE, "
            "DATOR, DEPOZ, MAJOR, DATORI, DEPOZI, MAJORI, TIP) VALUES "
            "(1, 1, 'DEAL', '7', 'Impozit pe cladiri', 2000, 2000, 200, 0, 100, 0, 20, 100, 0, "
            "20, 'I'), "
            "(2, 1, 'DEAL', '7', 'Impozit pe teren intravilan', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
            "'I')");
        db.execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, ROL, GRUPA, DENUM, DOCJUS, SUMA, REST, "
            "REDUC, SUMA2, RESTINI) VALUES (1, 1, 'DEAL', '7', 'Paza', 'Paza', 'Taxa paza', 30, "
            "0, 0, 30, 0)");
        db.execute(
            "INSERT INTO Debit (IDDEB, IDGOS, GRUPA, DOCJUS, CATEG, PENDATA, SUMAINI, SUMAC) "
            "VALUES (1, 1, 'Cumparare teren', 'Contract 9', 'Cumparare', '2010-03-01', 1000, "
            "1000)");
        // These updates only change CODCL rows that startup already created for these groups; a
        // group without a row gets no code.
        db.execute(
            "UPDATE CODCL SET CODCLF = ?, CODCLJ = ? WHERE GRUPA = ?",
            {std::string("07.02.01"), std::string("07.02.02"), std::string("Impozit pe cladiri")});
        db.execute("UPDATE CODCL SET CODCLF = ?, CODCLJ = ? WHERE GRUPA = ?",
                   {std::string("36.02.50"), std::string("36.02.50"), std::string("Paza")});
        // The purchase group gets a new code row, IDCOD 20, which the updates above would not
        // create.
        db.execute(
            "INSERT INTO CODCL (IDCOD, GRUPA, CODCLF, CODCLJ, TIP) "
            "VALUES (20, 'Cumparare teren', '39.02.01', '39.02.01', 'T')");
    });
    // The counters live in a separate CounterFile, outside the database transaction, under the
    // section CASIER1.
    counters.set("CASIER1", "SERIA", "AB");
    counters.set("CASIER1", "CHIT", "57");
}

// The user name matches the counter section CASIER1 that fillPaymentFixture fills.
inline app::CurrentUser cashier() {
    return {"CASIER1", "", app::Role::Casier, "BV 123456"};
}

// Reads the first Gospodar row. `at` throws if the table is empty, and `std::get` throws if IDGOS
// is not held as an int64. Only the exact text "DA" sets noIncreases, so the fixture's 'NU' gives
// false.
inline reg::Household fixtureHousehold(db::Database& db) {
    auto rs = db.query("SELECT IDGOS, SATUL, ROL, NUMEP, CNP, ADRESA, TIP, NOTAX FROM Gospodar");
    reg::Household h;
    h.id = std::get<std::int64_t>(rs.rows.at(0).at(0));
    h.village = db::toText(rs.rows[0][1]);
    h.rol = db::toText(rs.rows[0][2]);
    h.name = db::toText(rs.rows[0][3]);
    h.cnp = db::toText(rs.rows[0][4]);
    h.address = db::toText(rs.rows[0][5]);
    h.type = db::toText(rs.rows[0][6]);
    h.noIncreases = db::toText(rs.rows[0][7]) == "DA";
    return h;
}

// A started data folder holding the fixture above, for the tests of the counter.
class PaymentFolderTest : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    // Built from `dir`, which is declared above it and therefore already exists.
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::CounterFile> counters;

    void SetUp() override {
        // Startup has to report Ready before the database can be taken. The counter file is opened
        // on the same data folder before it is filled, because fillPaymentFixture writes to it.
        auto result = app::runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, app::StartupOutcome::Ready) << result.error;
        database = std::move(result.database);
        counters = std::make_unique<db::CounterFile>(state.dataFolder);
        fillPaymentFixture(*database, *counters);
    }
};

}  // namespace rarove::collect::test
