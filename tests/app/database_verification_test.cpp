// Database verification: rows by ROL, corrections written only over the values shown,
// deletions by record number, and the duplicate assessments.
#include "app/database_verification.h"

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/refusal.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/startup.h"
#include "db/database.h"
#include "db/errors.h"
#include "support/temp_dir.h"

namespace rarove::app {
namespace {

namespace fs = std::filesystem;
using S = std::string;

// Each test starts from a program folder prepared by runStartup, with fixed Datorii and SoldCalc
// rows.
class Verification : public ::testing::Test {
protected:
    rarove::test::TempDir dir;
    std::unique_ptr<db::Database> db;

    void SetUp() override {
        auto state = AppState::forProgramFolder(dir / "prog");
        MemoryRegistry registry;
        Settings settings;
        // The registry and settings are needed only for startup, so they stay local to SetUp.
        auto result = runStartup(state, settings, registry);
        ASSERT_EQ(result.outcome, StartupOutcome::Ready) << result.error;
        db = std::move(result.database);
        db->transaction([&] {
            // ROL 12 in two villages; ROL 12 of DEAL assessed twice.
            db->execute(
                "INSERT INTO Datorii (IDDAT, IDGOS, SATUL, ROL, GRUPA, DENUM, SUMA, REST) VALUES "
                "(1, 1, 'DEAL', '12', 'Impozit pe mijloace de transport', 'Vapoare', 100, 100), "
                "(2, 1, 'DEAL', '12', 'Impozit pe mijloace de transport', 'Vapoare', 100, 100), "
                "(3, 2, 'VALE', '12', 'Impozit pe mijloace de transport', 'Vapoare', 50, 50), "
                "(4, 3, 'DEAL', '13', 'Impozit pe mijloace de transport', 'Vapoare', 70, 70), "
                "(5, 3, 'DEAL', '13', 'Paza', 'Paza', 30, 30)");
            // ROL 14 has two buildings rows, which makes it the duplicate; ROL 13 has one
            // buildings row and one land row.
            db->execute(
                "INSERT INTO SoldCalc (IDRES, IDGOS, SATUL, ROL, GRUPA, SUMA, REST) VALUES "
                "(1, 1, 'DEAL', '12', 'Impozit pe cladiri', 200, 200), "
                "(2, 3, 'DEAL', '13', 'Impozit pe cladiri', 10, 10), "
                "(3, 3, 'DEAL', '13', 'Impozit pe teren intravilan', 10, 10), "
                "(4, 4, 'DEAL', '14', 'Impozit pe cladiri', 10, 10), "
                "(5, 4, 'DEAL', '14', 'Impozit pe cladiri', 10, 10)");
        });
    }

    // Reads the first column of each row, the table's id field, through its text form.
    std::vector<std::int64_t> ids(VerifiedTable t, const S& rol) {
        const auto rows = readVerificationRows(*db, t, rol);
        std::vector<std::int64_t> out;
        for (const auto& r : rows.rows)
            out.push_back(std::stoll(db::toText(r.at(0))));
        return out;
    }
};

TEST_F(Verification, RowsOfOneRolWithTheirRecordNumbers) {
    EXPECT_EQ(ids(VerifiedTable::Dues, "12"), (std::vector<std::int64_t>{1, 2, 3}));
    // An empty ROL selects every row of the table.
    EXPECT_EQ(ids(VerifiedTable::Dues, ""), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ids(VerifiedTable::Balances, "14"), (std::vector<std::int64_t>{4, 5}));
    // The quotes are matched literally as part of the ROL, so no row is found.
    EXPECT_TRUE(ids(VerifiedTable::Dues, "12' OR '1'='1").empty());
    const auto rows = readVerificationRows(*db, VerifiedTable::Balances, "");
    // SoldCalc shows 16 fields, with one record number per row.
    EXPECT_EQ(rows.fields.size(), 16u);
    EXPECT_EQ(rows.recordNumbers.size(), 5u);
    EXPECT_EQ(rows.fields.at(0).name, "IDRES");
}

// According to these data, rows that share ROL and GRUPA count together whatever their SATUL or
// IDGOS, while different GRUPA values under one ROL do not.
TEST_F(Verification, DuplicateAssessmentsByRolAlone) {
    // ROL 12: two in DEAL and one in VALE, counted together; ROL 13 once.
    EXPECT_EQ(duplicateRols(*db, VerifiedTable::Dues), (std::vector<DuplicateRol>{{"12", 3}}));
    // ROL 12 and 13 have one buildings row each.
    EXPECT_EQ(duplicateRols(*db, VerifiedTable::Balances), (std::vector<DuplicateRol>{{"14", 2}}));
}

TEST_F(Verification, ACorrectionWritesOnlyTheChangedFieldsOverTheValuesShown) {
    // ROL 13 comes back as IDDAT 4 then 5, so the Paza row is at index 1.
    auto shown = readVerificationRows(*db, VerifiedTable::Dues, "13");
    ASSERT_EQ(shown.rows.size(), 2u);
    const auto paza = shown.recordNumbers[1];
    const auto& fields = shown.fields;
    const auto fieldNamed = [&](const S& n) {
        for (const auto& f : fields)
            if (f.name == n) return f;
        throw std::runtime_error(n);
    };
    // The shown row acts as the expected old values, and only the listed fields are written;
    // typedValue reads "15.03.2010" as day.month.year, which is returned as 2010-03-15.
    changeVerificationRow(*db, VerifiedTable::Dues, paza, shown.rows[1],
                          {{"REST", typedValue(fieldNamed("REST"), "25")},
                           {"DINDATA", typedValue(fieldNamed("DINDATA"), "15.03.2010")}});
    auto now = db->query("SELECT REST, SUMA, DINDATA FROM Datorii WHERE IDDAT = 5");
    EXPECT_EQ(db::toText(now.rows[0][0]), "25");
    // SUMA was not in the change list and keeps 30.
    EXPECT_EQ(db::toText(now.rows[0][1]), "30");
    EXPECT_EQ(db::toText(now.rows[0][2]), "2010-03-15");

    // Another workstation posts a payment meanwhile: the old view may not overwrite it.
    db->execute("UPDATE Datorii SET SUMA = 0 WHERE IDDAT = 5");
    // SUMA no longer matches the value shown, so the edit is refused with kStaleRow and DENUM
    // stays "Paza".
    try {
        changeVerificationRow(*db, VerifiedTable::Dues, paza, shown.rows[1],
                              {{"DENUM", S("Paza noua")}});
        FAIL() << "a stale edit was written";
    } catch (const Refusal& r) {
        EXPECT_EQ(S(r.what()), S(kStaleRow));
    }
    now = db->query("SELECT DENUM, SUMA FROM Datorii WHERE IDDAT = 5");
    EXPECT_EQ(db::toText(now.rows[0][0]), "Paza");
    EXPECT_EQ(db::toText(now.rows[0][1]), "0");

    // A value too wide for its field: the engine's message, nothing written.
    const auto fresh = readVerificationRows(*db, VerifiedTable::Dues, "13");
    // Seven digits do not fit REST, so the database raises ValueError; an unknown field name is
    // refused as a Refusal before anything reaches the database.
    EXPECT_THROW(changeVerificationRow(*db, VerifiedTable::Dues, paza, fresh.rows[1],
                                       {{"REST", typedValue(fieldNamed("REST"), "1234567")}}),
                 db::ValueError);
    EXPECT_THROW(
        changeVerificationRow(*db, VerifiedTable::Dues, paza, fresh.rows[1], {{"NOSUCH", S("1")}}),
        Refusal);
    // Neither failing call wrote anything: REST still holds the 25 from the first correction.
    EXPECT_EQ(db::toText(db->query("SELECT REST FROM Datorii WHERE IDDAT = 5").rows[0][0]), "25");
}

TEST_F(Verification, DeleteByRecordNumberOnlyOverTheValuesShown) {
    auto shown = readVerificationRows(*db, VerifiedTable::Balances, "14");
    ASSERT_EQ(shown.rows.size(), 2u);
    // Changed meanwhile: refused, kept.
    db->execute("UPDATE SoldCalc SET REST = 0 WHERE IDRES = 5");
    EXPECT_THROW(
        deleteVerificationRow(*db, VerifiedTable::Balances, shown.recordNumbers[1], shown.rows[1]),
        Refusal);
    // IDRES 4 is unchanged since it was shown, so it is deleted, leaving only 5.
    deleteVerificationRow(*db, VerifiedTable::Balances, shown.recordNumbers[0], shown.rows[0]);
    EXPECT_EQ(ids(VerifiedTable::Balances, "14"), (std::vector<std::int64_t>{5}));
    // Deleted already: refused.
    EXPECT_THROW(
        deleteVerificationRow(*db, VerifiedTable::Balances, shown.recordNumbers[0], shown.rows[0]),
        Refusal);
}

}  // namespace
}  // namespace rarove::app
