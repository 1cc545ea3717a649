/*
 * Runs the `words` verb: an amount is printed in words, thousands separators are accepted, and the
 * fraction after the point is not spelled. A missing amount exits with 2, and an unreadable one
 * exits with 1 and a message on standard error; in both cases standard output stays empty.
 */
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(WordsVerb, PrintsTheAmountInWords) {
    const auto r = rarove::test::run(rarove::test::cliPath(), {"words", "1234"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "unamiidouasutetreizecisipatru\n");
}

TEST(WordsVerb, AcceptsSeparators) {
    const auto r = rarove::test::run(rarove::test::cliPath(), {"words", "2,000,001.50"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "douamilioaneunu\n");
}

TEST(WordsVerb, RejectsMissingOrBadAmount) {
    const auto missing = rarove::test::run(rarove::test::cliPath(), {"words"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    const auto bad = rarove::test::run(rarove::test::cliPath(), {"words", "12x"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err, "");
}

}  // namespace
