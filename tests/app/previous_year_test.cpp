/*
 * Checks that previousYearImportOffer returns a folder only when every condition holds together:
 * the household table was empty at the upgrade, the user is Admin, and the registry's
 * previous-program-folder value names an existing folder that has a Data subfolder. The folder it
 * offers is that Data subfolder. The fixed title and question texts are checked at the end.
 */
#include "app/previous_year.h"

#include <gtest/gtest.h>

#include "app/registry.h"
#include "support/temp_dir.h"

namespace {

using rarove::app::Role;

TEST(PreviousYear, OfferedOnlyToAdminOnAnEmptyFolderWithLastYearsDataFound) {
    rarove::test::TempDir previous;
    std::filesystem::create_directory(previous.path() / "Data");
    // noData exists but has no Data subfolder, so its case tests the subfolder check apart from
    // whether the folder itself exists.
    rarove::test::TempDir noData;  // an installation folder without its Data folder

    struct Case {
        const char* name;
        bool empty;
        Role role;
        std::string cale;
        bool offered;
    };
    // Each row after the first breaks exactly one condition of the all-hold row, so a wrong answer
    // points at that one condition.
    const Case cases[] = {
        {"all hold", true, Role::Admin, previous.path().string(), true},
        {"households present", false, Role::Admin, previous.path().string(), false},
        {"operator", true, Role::OperatorDeRol, previous.path().string(), false},
        {"casier", true, Role::Casier, previous.path().string(), false},
        {"no Cale", true, Role::Admin, "", false},
        {"Cale missing", true, Role::Admin, (previous.path() / "gone").string(), false},
        {"no Data under Cale", true, Role::Admin, noData.path().string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry and state for each case keep one case's values out of the next.
        rarove::app::MemoryRegistry reg;
        reg.set(rarove::app::kRegPreviousProgramFolder, c.cale);
        rarove::app::AppState state;
        state.householdTableEmptyAtUpgrade = c.empty;
        state.user.role = c.role;
        const auto offer = rarove::app::previousYearImportOffer(state, reg);
        // ASSERT_EQ ends the whole test at the first wrong answer, so the path below is compared
        // only when an offer was rightly made.
        ASSERT_EQ(offer.has_value(), c.offered);
        if (offer) {
            EXPECT_EQ(*offer, previous.path() / "Data");
        }
    }
    EXPECT_EQ(rarove::app::previousYearImportTitle(), "Import date 2009");
    EXPECT_EQ(rarove::app::previousYearImportQuestion(),
              "Doriti importarea datelor din anul 2009?");
}

}  // namespace
