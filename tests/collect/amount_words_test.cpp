/*
 * Table-driven checks of SumaInLitere, splitAmount and amountInWords. Each case is compared as
 * exact text, and the input is printed if the check fails. The cases show the spelling rules: the
 * last word "doua" at the very end becomes "doi", 1 spells "una" before suta, mii, milioane and
 * miliarde, and the group words run no higher than miliarde. Separators, the fraction and
 * surrounding spaces are ignored; signs, letters, exponents and spaces inside the number are
 * refused.
 */
#include "collect/amount_words.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace rarove::collect {
namespace {

// One input amount with the exact text it must spell.
struct Case {
    std::string amount;
    std::string words;
};

TEST(SumaInLitere, DocumentedExamples) {
    const std::vector<Case> cases = {
        {"0", "zero"},
        {"1", "unu"},
        {"2", "doi"},
        {"12", "doisprezece"},
        {"14", "patrusprezece"},
        {"16", "sasesprezece"},
        {"21", "douazecisiunu"},
        {"60", "sasezeci"},
        {"100", "unasuta"},
        {"102", "unasutadoi"},
        {"1000", "unamii"},
        {"2000", "douamii"},
        {"1,234.56", "unamiidouasutetreizecisipatru"},
        {"1000000", "unamilioane"},
        {"1000001", "unamilioaneunu"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SumaInLitere(c.amount), c.words) << c.amount;
}

// 2 and 22 end in "doi", while 200 keeps "douasute" because "doua" is not at the end there.
TEST(SumaInLitere, UnitsTeensAndTens) {
    const std::vector<Case> cases = {
        {"7", "sapte"},           {"10", "zece"},
        {"11", "unsprezece"},     {"13", "treisprezece"},
        {"15", "cincisprezece"},  {"19", "nouasprezece"},
        {"20", "douazeci"},       {"22", "douazecisidoi"},  // the final "doua" is said "doi"
        {"31", "treizecisiunu"},  {"48", "patruzecisiopt"},
        {"99", "nouazecisinoua"},  // "noua" is not touched by the ending rule
    };
    for (const auto& c : cases)
        EXPECT_EQ(SumaInLitere(c.amount), c.words) << c.amount;
}

TEST(SumaInLitere, HundredsThousandsAndMillions) {
    const std::vector<Case> cases = {
        {"101", "unasutaunu"},
        {"110", "unasutazece"},
        {"111", "unasutaunsprezece"},
        {"200", "douasute"},
        {"222", "douasutedouazecisidoi"},
        {"900", "nouasute"},
        {"1001", "unamiiunu"},
        {"1002", "unamiidoi"},
        {"11000", "unsprezecemii"},
        {"21000", "douazecisiunamii"},  // only the very end of the text is corrected
        {"100000", "unasutamii"},
        {"200002", "douasutemiidoi"},
        {"999999", "nouasutenouazecisinouamiinouasutenouazecisinoua"},
        {"2000000", "douamilioane"},
        {"2,500,000", "douamilioanecincisutemii"},
        {"1,000,000,000", "unamiliarde"},
        {"123,456,789,012",
         "unasutadouazecisitreimiliardepatrusutecincizecisisasemilioanesaptesuteoptzecisinoua"
         "miidoisprezece"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SumaInLitere(c.amount), c.words) << c.amount;
}

// The fraction is dropped and whole numbers are spelled: ".75" and "0.99" both spell zero, and
// "12.5" spells twelve.
TEST(SumaInLitere, SeparatorsDecimalsAndEmptyText) {
    const std::vector<Case> cases = {
        {"", "zero"},
        {".75", "zero"},  // read as "0.75"
        {"0.99", "zero"},
        {"12.5", "doisprezece"},  // the fraction is never spelled
        {"5.", "cinci"},
        {"2,001.10", "douamiiunu"},
        {"007", "sapte"},
        {"0001000000000", "unamiliarde"},  // leading zeros do not count against the limit
        {" 1,234 ", "unamiidouasutetreizecisipatru"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SumaInLitere(c.amount), c.words) << c.amount;
}

// Invalid text throws invalid_argument; thirteen digits throw out_of_range; twelve nines are the
// largest amount that can be spelled.
TEST(SumaInLitere, RefusesWhatItCannotSpell) {
    EXPECT_THROW(SumaInLitere("-5"), std::invalid_argument);
    EXPECT_THROW(SumaInLitere("12a"), std::invalid_argument);
    EXPECT_THROW(SumaInLitere("1 234"), std::invalid_argument);
    EXPECT_THROW(SumaInLitere("1e3"), std::invalid_argument);
    // Thirteen significant digits: past "miliarde" there is no group word.
    EXPECT_THROW(SumaInLitere("1,000,000,000,000"), std::out_of_range);
    EXPECT_EQ(SumaInLitere("999,999,999,999"),
              "nouasutenouazecisinouamiliardenouasutenouazecisinouamilioane"
              "nouasutenouazecisinouamiinouasutenouazecisinoua");
}

// Bani keep two digits without rounding: 12.567 gives 56, .5 gives 50, and "12." gives 00. With no
// point at all, bani is "0".
TEST(SplitAmount, LeiAndBani) {
    struct SplitCase {
        std::string amount, lei, bani;
    };
    const std::vector<SplitCase> cases = {
        {"1,234.56", "1234", "56"}, {"12.5", "12", "50"}, {"12.567", "12", "56"},
        {"12", "12", "0"},          {"", "0", "0"},       {".5", "0", "50"},
        {"12.", "12", "00"},
    };
    for (const auto& c : cases) {
        const AmountParts parts = splitAmount(c.amount);
        EXPECT_EQ(parts.lei, c.lei) << c.amount;
        EXPECT_EQ(parts.bani, c.bani) << c.amount;
    }
}

// Spells only the lei part, so 21.99 becomes twenty-one; bad text still throws invalid_argument.
TEST(AmountInWords, SpellsTheLei) {
    EXPECT_EQ(amountInWords("1,234.56"), "unamiidouasutetreizecisipatru");
    EXPECT_EQ(amountInWords("21.99"), "douazecisiunu");
    EXPECT_EQ(amountInWords(".75"), "zero");
    EXPECT_EQ(amountInWords(""), "zero");
    EXPECT_THROW(amountInWords("abc"), std::invalid_argument);
}

}  // namespace
}  // namespace rarove::collect
