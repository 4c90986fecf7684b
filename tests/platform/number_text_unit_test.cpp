// Numbers as the program shows and exports them: general form, up to 15 significant
// digits, in the Russian locale.
#include "platform/data/field_value.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using platform::formatNumber;

TEST(FormatNumber, WritesGeneralFormInTheRussianLocale) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {8, "8"},
        {-8, "-8"},
        {2.5, "2,5"},
        {-0.75, "-0,75"},
        {1000000, "1000000"}, // no group separator
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {-1e15, "-1E+15"},
        {1e-5, "1E-05"},
        {0.1 + 0.2, "0,3"}, // 15 digits hide the binary remainder
        {1234567.125, "1234567,125"},
        // Halfway between two numbers of 15 digits: rounded away from zero.
        {775959429149068.5, "775959429149069"},
        {-12345678901234.25, "-12345678901234,3"},
        {100.0001220703125, "100,000122070313"},
    };
    for (const auto &c : cases) EXPECT_EQ(formatNumber(c.value), QString::fromUtf8(c.text)) << c.value;
}

// Numbers take shortcuts past the locale; whatever the value, they write what it writes.
TEST(FormatNumber, WritesWhatTheLocaleWrites) {
    const QLocale &ru = platform::russianLocale();
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + i % 17;
        const double scale = std::pow(10.0, digits);
        double v = std::trunc(std::uniform_real_distribution<double>(-scale, scale)(random));
        if (v == 0) continue;
        ASSERT_EQ(formatNumber(v), ru.toString(v, 'g', 15)) << qint64(v);
        v += 0.5;
        ASSERT_EQ(formatNumber(v), ru.toString(v, 'g', 15)) << v;
        // Any fraction, from 10^-20 to 10^20.
        const double w = std::uniform_real_distribution<double>(-1, 1)(random) * std::pow(10.0, i % 41 - 20);
        ASSERT_EQ(formatNumber(w), ru.toString(w, 'g', 15)) << w;
    }
}
