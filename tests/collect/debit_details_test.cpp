// The debit details of a household: its dues with an initial value, its debits and one
// "*** Lista Ramasite" row per arrear at the start of the year, in the grid's order.
#include "collect/debit_details.h"

#include <gtest/gtest.h>

#include "collect_fixture.h"

namespace rarove::collect::test {
namespace {

Date day(unsigned m, unsigned d) {
    return Date{std::chrono::year{2010}, std::chrono::month{m}, std::chrono::day{d}};
}

TEST(DebitDetails, DuesDebitsAndArrearsOfTheHouseholdInOrder) {
    rarove::test::TempDir dir;
    app::AppState state = app::AppState::forProgramFolder(dir / "prog");
    app::MemoryRegistry registry;
    app::Settings settings;
    auto started = app::runStartup(state, settings, registry);
    ASSERT_EQ(started.outcome, app::StartupOutcome::Ready) << started.error;
    db::Database& db = *started.database;

    db.transaction([&] {
        // Household 1: arrears 300 with money on account 50 on the building tax; the land
        // tax owes nothing and the vehicle tax's arrears are exempted.
        db.execute(
            "INSERT INTO SoldCalc (IDRES, IDGOS, GRUPA, SCUTIRE, DATORI, DEPOZI) VALUES "
            "(1, 1, 'Impozit pe cladiri', 0, 300, 50), "
            "(2, 1, 'Impozit pe teren intravilan', 0, 0, 0), "
            "(3, 1, 'Impozit pe mijloace de transport', 100, 100, 0), "
            "(4, 2, 'Impozit pe cladiri', 0, 999, 0)");
        db.execute(
            "INSERT INTO Datorii (IDDAT, IDGOS, DINDATA, GRUPA, DENUM, DOCJUS, NR, SUMA, REST, "
            "SUMA2, RESTINI, CANT, UM) VALUES "
            "(1, 1, '2010-01-01', 'Impozit pe cladiri', 'Cladire locuinta', '', NULL, 400, 0, "
            "400, 0, 0, 'mp'), "
            "(2, 1, '2010-01-01', 'Paza', 'Paza', '', NULL, 0, 0, 0, 0, 1, 'buc'), "
            "(3, 1, '2010-05-10', 'Apa potabila', 'Apa potabila', 'Apa mai', 12, 40, 0, 40, 0, "
            "2.5, 'mc'), "
            "(4, 1, '2010-02-10', 'Apa potabila', 'Apa potabila', 'Din 2009', 0, 0, 30, 0, 30, "
            "1, 'buc'), "
            "(5, 2, '2010-01-01', 'Paza', 'Paza', '', NULL, 30, 0, 30, 0, 1, 'buc')");
        db.execute(
            "INSERT INTO Debit (IDDEB, IDGOS, GRUPA, DOCJUS, NR, CATEG, DENUM, DINDATA, SUMAINI, "
            "SUMAC) VALUES (1, 1, 'Impozit pe cladiri', 'Contract 9', 9, 'Cumparare', 'Cladiri', "
            "'2010-04-01', 500, 0)");
    });

    const auto rows = debitDetails(db, 1, std::chrono::year{2010});
    const std::vector<DebitDetailRow> expected = {
        {day(2, 10), "Apa potabila", "Apa potabila", "Din 2009", 0, 0, 30, 10000, "buc"},
        {day(5, 10), "Apa potabila", "Apa potabila", "Apa mai", 12, 40, 0, 25000, "mc"},
        {day(1, 1), "Impozit pe cladiri", "*** Lista Ramasite", "", std::nullopt, 0, 250, 10000,
         "-"},
        // CANT 0 is shown as 1.
        {day(1, 1), "Impozit pe cladiri", "Cladire locuinta", "", std::nullopt, 400, 0, 10000,
         "mp"},
        // A debit: its initial value is current, with no arrears.
        {day(4, 1), "Impozit pe cladiri", "Cladiri", "Contract 9", 9, 500, 0, 10000, "-"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i << ": " << rows[i].GRUPA << " / "
                                        << rows[i].DENUM << " RESTINI " << rows[i].RESTINI;

    // The start of the year follows the working year.
    const auto next = debitDetails(db, 1, std::chrono::year{2011});
    ASSERT_EQ(next.at(2).DENUM, kDebitDetailsArrearsName);
    EXPECT_EQ(next[2].DINDATA,
              (Date{std::chrono::year{2011}, std::chrono::January, std::chrono::day{1}}));

    EXPECT_TRUE(debitDetails(db, 3, std::chrono::year{2010}).empty());
}

}  // namespace
}  // namespace rarove::collect::test
