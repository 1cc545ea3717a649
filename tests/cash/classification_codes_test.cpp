/*
 * Tests the classification-code store against a fresh data folder. The fixture builds a temporary
 * directory with a database and a counter file, then seeds the table, so each test starts from the
 * eleven seed groups with the SERVER/IDCOD counter at 12. check tidies an entry in place and
 * returns the first problem it finds. add and modify run the same check and throw
 * ClassificationEntryError carrying that problem. remove refuses identifiers up to twelve.
 */
#include "cash/classification_codes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/counters.h"
#include "db/database.h"
#include "support/temp_dir.h"

namespace rarove::cash {
namespace {

// A valid Romanian IBAN and the same with a wrong check pair.
constexpr const char* kIban = "RO49AAAA1B31007593840000";
constexpr const char* kBadIban = "RO48AAAA1B31007593840000";

class ClassificationCodesTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Members are initialised in declaration order, so this lambda creates the Data folder after
    // dir exists and before db and counters are built on it. codes comes last because it holds
    // both db and counters.
    std::filesystem::path data = [this] {
        std::filesystem::create_directories(dir / "Data");
        return dir / "Data";
    }();
    db::Database db{data, dir / "work"};
    db::CounterFile counters{data};
    ClassificationCodes codes{db, counters};

    // Asserting 11 inserted rows makes every test start from the full seed with the counter at 12.
    // If the seed step fails, the test stops here instead of running against a partly built table.
    void SetUp() override { ASSERT_EQ(ensureClassificationTable(db, counters), 11u); }

    // Collects only the group names in the requested order, so a test can compare the first and
    // last names without building whole rows.
    std::vector<std::string> names(ClassificationOrder order = ClassificationOrder::TipGrupa) {
        std::vector<std::string> out;
        for (const auto& row : codes.list(order))
            out.push_back(row.grupa);
        return out;
    }
};

TEST_F(ClassificationCodesTest, NewFolderListsTheElevenGroupsTaxesFirst) {
    const auto rows = codes.list();
    ASSERT_EQ(rows.size(), 11u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].grupa);
        // In the default order the four rows of kind "I" come first and the seven of kind "T"
        // follow.
        EXPECT_EQ(rows[i].tip, i < 4 ? "I" : "T");
        EXPECT_EQ(rows[i].codClF, "");
        EXPECT_EQ(rows[i].codClJ, "");
    }
    EXPECT_EQ(rows[0].grupa, "Impozit pe cladiri");
    EXPECT_EQ(rows[3].grupa, "Impozit pe teren intravilan");
    // After seeding identifiers 1 to 11, the counter holds the next free identifier, 12.
    EXPECT_EQ(counters.peek("SERVER", "IDCOD"), "12");

    // An existing table is left as it is.
    codes.add({"Taxa speciala", "A", "A"});
    // A second call finds the table and inserts nothing, so it returns 0. The row added above
    // survives (12 rows), and only add moved the counter from 12 to 13.
    EXPECT_EQ(ensureClassificationTable(db, counters), 0u);
    EXPECT_EQ(codes.list().size(), 12u);
    EXPECT_EQ(counters.peek("SERVER", "IDCOD"), "13");
}

TEST_F(ClassificationCodesTest, SortOrdersOfTheColumnTitles) {
    // Identifiers follow the seed order: 9 is Paza, 5 is Apa potabila and 6 is Concesionari.
    codes.modify(9, "B", "A");  // Paza
    codes.modify(5, "A", "C");  // Apa potabila
    codes.modify(6, "A", "B");  // Concesionari
    const auto byF = codes.list(ClassificationOrder::CodClF);
    // Empty codes first; equal codes in the order of their identifiers.
    ASSERT_EQ(byF.size(), 11u);
    // The eight untouched rows keep empty codes and fill positions 0 to 7. By the F code, Apa
    // potabila (A, id 5) comes before Concesionari (A, id 6), and Paza (B) comes last. By the J
    // code the order is Paza (A), Concesionari (B), then Apa potabila (C).
    EXPECT_EQ(byF[8].grupa, "Apa potabila");
    EXPECT_EQ(byF[9].grupa, "Concesionari");
    EXPECT_EQ(byF[10].grupa, "Paza");
    const auto byJ = codes.list(ClassificationOrder::CodClJ);
    EXPECT_EQ(byJ[8].grupa, "Paza");
    EXPECT_EQ(byJ[9].grupa, "Concesionari");
    EXPECT_EQ(byJ[10].grupa, "Apa potabila");
    const auto byName = names(ClassificationOrder::Grupa);
    EXPECT_EQ(byName.front(), "Apa potabila");
    EXPECT_EQ(byName.back(), "Vehicule lente");
}

TEST_F(ClassificationCodesTest, EntryChecks) {
    struct Case {
        const char* what;
        ClassificationEntry entry;
        std::optional<EntryProblem> problem;
        ClassificationEntry tidied;  // compared when there is no problem
    };
    const auto at = [](EntryField f, std::string_view m) {
        return std::optional<EntryProblem>(EntryProblem{f, std::string(m)});
    };
    // Taken together, the cases show the order of the checks. A blank name comes first, then a
    // missing or wrong code for natural persons, then for legal persons, and only then a duplicate
    // name. Duplicates are compared after tidying and without regard to case.
    const std::vector<Case> cases = {
        {"tidied and upper-cased",
         {"  Taxa   de  salubrizare ", " 07.02.01 x", "07.02.01  y"},
         std::nullopt,
         {"Taxa de salubrizare", "07.02.01 X", "07.02.01 Y"}},
        {"free text code without RO is not checked",
         {"Taxa", "cont 5-abc / 2010", "21.02.50"},
         std::nullopt,
         {"Taxa", "CONT 5-ABC / 2010", "21.02.50"}},
        {"valid IBAN for both", {"Taxa", kIban, kIban}, std::nullopt, {"Taxa", kIban, kIban}},
        {"IBAN typed in lower case is upper-cased, then checked",
         {"Taxa", "ro49aaaa1b31007593840000", "1"},
         std::nullopt,
         {"Taxa", kIban, "1"}},
        {"IBAN in groups of four: the check ignores the spaces",
         {"Taxa", "RO49 AAAA 1B31 0075 9384 0000", "1"},
         std::nullopt,
         {"Taxa", "RO49 AAAA 1B31 0075 9384 0000", "1"}},
        {"blank name", {"   ", "1", "1"}, at(EntryField::Grupa, kMissingGroupName), {}},
        {"missing natural-person code",
         {"Taxa", " ", "1"},
         at(EntryField::CodClF, kMissingCode),
         {}},
        {"missing legal-person code", {"Taxa", "1", ""}, at(EntryField::CodClJ, kMissingCode), {}},
        {"name is checked before the codes",
         {"", "", kBadIban},
         at(EntryField::Grupa, kMissingGroupName),
         {}},
        {"wrong IBAN, natural person",
         {"Taxa", kBadIban, "1"},
         at(EntryField::CodClF, kWrongAccount),
         {}},
        {"wrong IBAN, legal person",
         {"Taxa", "1", kBadIban},
         at(EntryField::CodClJ, kWrongAccount),
         {}},
        {"short RO text is a wrong IBAN",
         {"Taxa", "1", "ro 12"},
         at(EntryField::CodClJ, kWrongAccount),
         {}},
        {"natural-person account is checked first",
         {"Taxa", kBadIban, kBadIban},
         at(EntryField::CodClF, kWrongAccount),
         {}},
        {"duplicate ignoring case",
         {"apa potabila", "1", "1"},
         at(EntryField::Grupa, kDuplicateGroup),
         {}},
        {"duplicate after tidying",
         {" APA   POTABILA", "1", "1"},
         at(EntryField::Grupa, kDuplicateGroup),
         {}},
        {"accounts are checked before the name's uniqueness",
         {"Paza", "1", kBadIban},
         at(EntryField::CodClJ, kWrongAccount),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry is copied because check tidies its argument in place, and the tidied fields
        // are compared only when no problem is expected.
        ClassificationEntry entry = c.entry;
        EXPECT_EQ(codes.check(entry), c.problem);
        if (!c.problem) {
            EXPECT_EQ(entry.grupa, c.tidied.grupa);
            EXPECT_EQ(entry.codClF, c.tidied.codClF);
            EXPECT_EQ(entry.codClJ, c.tidied.codClJ);
        }
    }
}

// Passing identifier 5 leaves that row out of the duplicate search. Its own name in upper case
// passes, while Paza (id 9) still counts as taken.
TEST_F(ClassificationCodesTest, ModifyingExcludesOnlyTheOwnRowFromTheNameCheck) {
    ClassificationEntry own{"APA POTABILA", "1", "1"};
    EXPECT_EQ(codes.check(own, 5), std::nullopt);
    ClassificationEntry other{"Paza", "1", "1"};
    EXPECT_EQ(codes.check(other, 5),
              (EntryProblem{EntryField::Grupa, std::string(kDuplicateGroup)}));
}

TEST_F(ClassificationCodesTest, AddTakesTheIdentifierFromTheCounterAndKindT) {
    // With the counter set to 40, the two adds get 40 and 41 and leave 42. The table grows from 11
    // to 13 rows.
    counters.set("SERVER", "IDCOD", "40");
    const auto first = codes.add({" Taxa  salubrizare", "21.02.50", kIban});
    const auto second = codes.add({"Chirii", "ro49aaaa1b31007593840000", "x"});
    // The stored row holds the tidied name and codes and is given kind "T".
    EXPECT_EQ(first, (ClassificationCode{40, "Taxa salubrizare", "21.02.50", kIban, "T"}));
    EXPECT_EQ(second.idCod, 41);
    EXPECT_EQ(second.codClF, kIban);
    EXPECT_EQ(counters.peek("SERVER", "IDCOD"), "42");
    EXPECT_EQ(codes.find(40), first);
    EXPECT_EQ(codes.find(41), second);
    EXPECT_EQ(codes.list().size(), 13u);
}

// Each refused entry fails a different check: duplicate name, wrong IBAN and blank name. The table
// stays at 11 rows and the counter stays at 12, so an identifier is only taken once an entry
// passes.
TEST_F(ClassificationCodesTest, RefusedAddStoresNothingAndTakesNoIdentifier) {
    for (const ClassificationEntry& bad :
         {ClassificationEntry{"PAZA", "1", "1"}, ClassificationEntry{"Taxa", kBadIban, "1"},
          ClassificationEntry{"", "1", "1"}}) {
        SCOPED_TRACE(bad.grupa);
        try {
            codes.add(bad);
            ADD_FAILURE() << "stored";
        } catch (const ClassificationEntryError& e) {
            ClassificationEntry copy = bad;
            // The exception carries exactly the problem that check reports, and what() returns
            // that problem's message.
            EXPECT_EQ(e.problem(), codes.check(copy));
            EXPECT_EQ(std::string(e.what()), e.problem().message);
        }
    }
    EXPECT_EQ(codes.list().size(), 11u);
    EXPECT_EQ(counters.peek("SERVER", "IDCOD"), "12");
}

TEST_F(ClassificationCodesTest, ModifyChangesOnlyTheCodes) {
    // modify tidies and checks only the two codes. The name, identifier and kind "I" of row 2 stay
    // as seeded.
    const auto stored = codes.modify(2, " 07.01.02 ", "ro49aaaa1b31007593840000");
    const ClassificationCode expected{2, "Impozit pe teren intravilan", "07.01.02", kIban, "I"};
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(codes.find(2), expected);

    try {
        codes.modify(2, kBadIban, "1");
        ADD_FAILURE() << "stored";
    } catch (const ClassificationEntryError& e) {
        EXPECT_EQ(e.problem(), (EntryProblem{EntryField::CodClF, std::string(kWrongAccount)}));
    }
    // The rejected modification left the stored row as it was after the first change.
    EXPECT_EQ(codes.find(2), expected);

    try {
        // An identifier with no row is reported through the same exception type, with the
        // kNothingToModify message.
        codes.modify(77, "1", "1");
        ADD_FAILURE() << "stored";
    } catch (const ClassificationEntryError& e) {
        EXPECT_EQ(e.problem().message, kNothingToModify);
    }
}

TEST_F(ClassificationCodesTest, IdentifiersUpToTwelveCannotBeDeleted) {
    // The counter starts at 12, so these two adds take 12 and 13, placing one user row on each
    // side of the limit.
    const auto twelve = codes.add({"Taxa 12", "1", "1"});
    const auto thirteen = codes.add({"Taxa 13", "1", "1"});
    ASSERT_EQ(twelve.idCod, 12);
    ASSERT_EQ(thirteen.idCod, 13);
    // Identifier 12 is refused like the seeded ones, so the limit depends on the number only and
    // not on who created the row.
    for (std::int64_t id : {1, 4, 11, 12}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ClassificationCodes::deletable(id));
        EXPECT_THROW(codes.remove(id), ClassificationDeleteRefused);
        EXPECT_TRUE(codes.find(id).has_value());
    }
    try {
        codes.remove(12);
    } catch (const ClassificationDeleteRefused& e) {
        EXPECT_EQ(std::string(e.what()), kDeleteForbidden);
    }
    // remove returns true when it deletes a row and false when the identifier no longer exists.
    // This leaves 12 rows.
    EXPECT_TRUE(codes.remove(13));
    EXPECT_FALSE(codes.find(13).has_value());
    EXPECT_FALSE(codes.remove(13));
    EXPECT_EQ(codes.list().size(), 12u);
    // The name of a deleted group can be used again.
    EXPECT_EQ(codes.add({"taxa 13", "1", "1"}).idCod, 14);
}

}  // namespace
}  // namespace rarove::cash
