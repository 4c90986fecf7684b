#include "journal/entry_actions.h"

#include <gtest/gtest.h>

namespace {

// The factors the collective agreement starts with, and a later agreement's.
const journal::Surcharges kFirstAgreement{.weekend = 2, .thirdShift = 1.2, .overtime = 1.5};
const journal::Surcharges kLaterAgreement{.weekend = 2.5, .thirdShift = 1.35, .overtime = 1.75};

struct FactorCase {
    journal::Surcharges factors;
    bool weekend;
    int shift;
    double factor;
};

class PriceFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(PriceFactor, ADayOffAndTheShiftEachMultiplyByTheirFactor) {
    const FactorCase &c = GetParam();
    EXPECT_DOUBLE_EQ(journal::priceFactor(c.weekend, c.shift, c.factors), c.factor);
    // An operation's price of 10 is stored at ten times the factor.
    EXPECT_DOUBLE_EQ(journal::storedPrice({10, false}, c.weekend, c.shift, c.factors), 10 * c.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, PriceFactor,
    ::testing::Values(FactorCase{kFirstAgreement, false, 1, 1}, FactorCase{kFirstAgreement, false, 2, 1},
                      FactorCase{kFirstAgreement, false, 3, 1.2}, FactorCase{kFirstAgreement, false, 4, 1.5},
                      FactorCase{kFirstAgreement, true, 1, 2}, FactorCase{kFirstAgreement, true, 2, 2},
                      FactorCase{kFirstAgreement, true, 3, 2.4}, FactorCase{kFirstAgreement, true, 4, 3},
                      FactorCase{kLaterAgreement, false, 2, 1}, FactorCase{kLaterAgreement, false, 3, 1.35},
                      FactorCase{kLaterAgreement, true, 1, 2.5}, FactorCase{kLaterAgreement, true, 3, 3.375},
                      FactorCase{kLaterAgreement, true, 4, 4.375}));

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
    const double stored = journal::storedPrice({12.345, false}, true, 4, kFirstAgreement);
    EXPECT_DOUBLE_EQ(stored, 37.035);
    EXPECT_DOUBLE_EQ(journal::storedPrice({stored, true}, true, 4, kFirstAgreement), 37.035);
    EXPECT_DOUBLE_EQ(
        journal::storedPrice({journal::storedPrice({stored, true}, true, 4, kFirstAgreement), true}, true, 4, kFirstAgreement),
        37.035);
    // Nor do the factors of a later agreement reprice it.
    EXPECT_DOUBLE_EQ(journal::storedPrice({stored, true}, true, 4, kLaterAgreement), 37.035);
    // A price above what a 32-bit float holds exactly keeps its last decimal.
    EXPECT_DOUBLE_EQ(journal::storedPrice({1234.5678, false}, false, 1, kFirstAgreement), 1234.5678);
}

} // namespace
