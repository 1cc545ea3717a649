/*
 * Tests the text helpers: mapping a tax name to its kind number, the fixed tax and fee lists, name
 * tidying, joining bracketed conditions with AND, trimming and ASCII upper-casing.
 */
#include "app/text.h"

#include <gtest/gtest.h>

namespace rarove::app {
namespace {

// Each of the first four kinds matches ignoring case; anything else, including empty text or a
// trailing blank, gives 5.
TEST(TaxKindIndex, MatchesKindsOneToFourIgnoringCaseElseFive) {
    EXPECT_EQ(taxKindIndex("Impozit pe cladiri"), 1);
    EXPECT_EQ(taxKindIndex("IMPOZIT PE TEREN INTRAVILAN"), 2);
    EXPECT_EQ(taxKindIndex("impozit pe teren extravilan"), 3);
    EXPECT_EQ(taxKindIndex("Impozit pe mijloace de transport"), 4);
    EXPECT_EQ(taxKindIndex("Alte taxe"), 5);
    EXPECT_EQ(taxKindIndex("Iluminat"), 5);
    EXPECT_EQ(taxKindIndex(""), 5);
    EXPECT_EQ(taxKindIndex("Impozit pe cladiri "), 5);  // whole-text comparison, no trimming
}

// Index 4 of kTaxKinds is the catch-all kind 5, one past the four named kinds.
TEST(FixedLists, HoldTheSystemTexts) {
    EXPECT_EQ(kTaxKinds[0], "Impozit pe cladiri");
    EXPECT_EQ(kTaxKinds[3], "Impozit pe mijloace de transport");
    EXPECT_EQ(kTaxKinds[4], "Alte taxe");
    EXPECT_EQ(kFeeNames[0], "Concesionari");
    EXPECT_EQ(kFeeNames[2], "Apa potabila");
    EXPECT_EQ(kFeeNames[4], "Paza");
}

TEST(TidyName, TrimsAndCollapsesRunsOfSpaces) {
    EXPECT_EQ(tidyName("  POPESCU   ION  "), "POPESCU ION");
    EXPECT_EQ(tidyName("POPESCU  ION    VASILE"), "POPESCU ION VASILE");
    EXPECT_EQ(tidyName("POPESCU ION"), "POPESCU ION");
    EXPECT_EQ(tidyName("     "), "");
    EXPECT_EQ(tidyName(""), "");
}

// AND goes between each closing and opening bracket, at any depth, and the outer blanks are
// trimmed.
TEST(JoinConditions, InsertsAndBetweenAdjacentConditions) {
    EXPECT_EQ(joinConditions("(SATUL='VALEA')(ROL='12')"), "(SATUL='VALEA') AND (ROL='12')");
    EXPECT_EQ(joinConditions(" (A)(B)(C) "), "(A) AND (B) AND (C)");
    EXPECT_EQ(joinConditions("(SATUL='VALEA')"), "(SATUL='VALEA')");
    EXPECT_EQ(joinConditions("((A)(B))"), "((A) AND (B))");
    EXPECT_EQ(joinConditions("   "), "");
}

TEST(TextBasics, TrimAndUpperCase) {
    EXPECT_EQ(trim(" \t ab c \r\n"), "ab c");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(toUpperAscii("Apa potabila 2010"), "APA POTABILA 2010");
    // Only ASCII letters change; other bytes pass through as they are.
    EXPECT_EQ(toUpperAscii("\xC8\x99i"), "\xC8\x99I");  // non-ASCII bytes untouched
}

}  // namespace
}  // namespace rarove::app
