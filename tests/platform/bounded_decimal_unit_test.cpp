/*
 * Runs platform::boundedDecimal over typed strings with the range 0.1 to 3.0 and two decimals.
 * Accepted inputs must give the expected number, and all others must give no value. The cases
 * cover both separators, surrounding spaces, the exact bounds, values just outside them, a third
 * decimal, and empty, malformed, nan and inf text.
 */
#include "platform/data/bounded_decimal.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct DecimalCase {
    const char *typed;
    std::optional<double> read; // within 0.1 to 3.0, two decimals
};

class BoundedDecimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(BoundedDecimal, TakesTwoDecimalsWithinTheRangeAndNothingElse) {
    const DecimalCase &c = GetParam();
    const std::optional<double> read = platform::boundedDecimal(QString::fromUtf8(c.typed), 0.1, 3.0, 2);
    // Presence is compared first, so an empty optional is never dereferenced.
    ASSERT_EQ(read.has_value(), c.read.has_value()) << c.typed;
    if (read) {
        // EXPECT_DOUBLE_EQ allows a few ulps, so a value parsed from text compares equal to the
        // literal.
        EXPECT_DOUBLE_EQ(*read, *c.read) << c.typed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, BoundedDecimal,
    ::testing::Values(DecimalCase{"1", 1.0}, DecimalCase{"1,25", 1.25}, DecimalCase{"1.25", 1.25},
                      DecimalCase{" 0,1 ", 0.1}, DecimalCase{"3", 3.0}, DecimalCase{"3,00", 3.0},
                      DecimalCase{"0,8", 0.8}, DecimalCase{"0,09", std::nullopt}, DecimalCase{"3,01", std::nullopt},
                      DecimalCase{"0", std::nullopt}, DecimalCase{"-1", std::nullopt},
                      DecimalCase{"1,255", std::nullopt}, DecimalCase{"", std::nullopt}, DecimalCase{",", std::nullopt},
                      DecimalCase{"1,2,3", std::nullopt}, DecimalCase{"abc", std::nullopt},
                      DecimalCase{"nan", std::nullopt}, DecimalCase{"inf", std::nullopt}));

} // namespace
