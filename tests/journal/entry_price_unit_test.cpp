#include "journal/entry_actions.h"

#include <gtest/gtest.h>

namespace {

struct FactorCase {
    bool weekend;
    int shift;
    double factor;
};

class PriceFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(PriceFactor, WeekendDoublesThirdShiftAddsAFifthOvertimeAHalf) {
    const FactorCase &c = GetParam();
    EXPECT_DOUBLE_EQ(journal::priceFactor(c.weekend, c.shift), c.factor);
    // An operation's price of 10 is stored at ten times the factor.
    EXPECT_DOUBLE_EQ(journal::storedPrice({10, false}, c.weekend, c.shift), 10 * c.factor);
}

INSTANTIATE_TEST_SUITE_P(Shifts, PriceFactor,
                         ::testing::Values(FactorCase{false, 1, 1}, FactorCase{false, 2, 1}, FactorCase{false, 3, 1.2},
                                           FactorCase{false, 4, 1.5}, FactorCase{true, 1, 2}, FactorCase{true, 2, 2},
                                           FactorCase{true, 3, 2.4}, FactorCase{true, 4, 3}));

TEST(PriceText, FourDecimalsInTheShortestFormWithADecimalPoint) {
    EXPECT_EQ(journal::priceText(1.23456).toStdString(), "1.2346");
    EXPECT_EQ(journal::priceText(3).toStdString(), "3");
    EXPECT_EQ(journal::priceText(12.5).toStdString(), "12.5");
    EXPECT_EQ(journal::priceText(1234.5678).toStdString(), "1234.5678");
    EXPECT_EQ(journal::priceText(123456.7).toStdString(), "123456.7"); // no grouping
    EXPECT_EQ(journal::priceText(0.00004).toStdString(), "0");
}

TEST(StoredPrice, AStoredPriceIsWrittenAsItIsAndNeverMultipliedAgain) {
    // An entry stored on a weekend in overtime at 3 x 12.345.
    const double stored = journal::storedPrice({12.345, false}, true, 4);
    EXPECT_DOUBLE_EQ(stored, 37.035);
    EXPECT_DOUBLE_EQ(journal::storedPrice({stored, true}, true, 4), 37.035);
    EXPECT_DOUBLE_EQ(journal::storedPrice({journal::storedPrice({stored, true}, true, 4), true}, true, 4), 37.035);
    // A price above what a 32-bit float holds exactly keeps its last decimal.
    EXPECT_DOUBLE_EQ(journal::storedPrice({1234.5678, false}, false, 1), 1234.5678);
}

} // namespace
