#include "support/case_names.h"
#include "platform/data/row_filter.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {

// One row with the fields the windows filter by.
struct Row {
    QStringList names{QStringLiteral("i_id"), QStringLiteral("marka"), QStringLiteral("id_doc"), QStringLiteral("fio")};
    QVariantList values;
};

bool matches(const QString &filter, const Row &row) {
    platform::RowFilter f(filter);
    return f.matches([&](const QString &n) { return int(row.names.indexOf(n.toLower())); },
                     [&](int c) -> const QVariant & { return row.values[c]; });
}

struct FilterCase {
    const char *filter;
    bool expected;
};

class RowFilterCases : public ::testing::TestWithParam<FilterCase> {};

TEST_P(RowFilterCases, MatchesAsTheWindowsExpect) {
    Row r;
    r.values = {QVariant(56), QVariant(QStringLiteral("Кронштейн КР-1")), QVariant(1001.0),
                QVariant(QStringLiteral("O'Brien Петр"))};
    EXPECT_EQ(matches(QString::fromUtf8(GetParam().filter), r), GetParam().expected) << GetParam().filter;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RowFilterCases,
    ::testing::Values(FilterCase{"i_id=56", true}, FilterCase{"i_id=0", false}, FilterCase{"id_doc=1001", true},
                      FilterCase{"I_ID=56", true},
                      // prefix match ignores letter case, Cyrillic included
                      FilterCase{"marka like 'кронш%'", true}, FilterCase{"marka like 'КРОНШ%'", true},
                      FilterCase{"marka like 'ронш%'", false}, FilterCase{"marka like '%'", true},
                      FilterCase{"i_id=56 and marka like 'Кр%'", true}, FilterCase{"i_id=57 and marka like 'Кр%'", false},
                      // a quote inside a value is doubled, as in a statement
                      FilterCase{"fio like 'O''Brien%'", true}, FilterCase{"fio like 'O''Br%'", true},
                      FilterCase{"fio like 'O''''%'", false}, FilterCase{"fio like '''%'", false},
                      FilterCase{"i_id=56 and fio like 'o''b%'", true},
                      FilterCase{"fio like 'x'' and i_id=56 and fio like ''%'", false},
                      // a lone quote inside a value leaves text the grammar cannot read
                      FilterCase{"fio like 'O'Brien%'", false}, FilterCase{"fio like ''%'", false},
                      // regular-expression characters are plain text
                      FilterCase{"marka like 'Кронштейн КР-1.%'", false}, FilterCase{"marka like '(%'", false},
                      // text that is not a filter matches nothing instead of failing
                      FilterCase{"i_id=", false}, FilterCase{"marka like 'abc", false}, FilterCase{"nonsense", false},
                      FilterCase{"unknown=1", false}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.filter)); });

TEST(RowFilter, NullNeverMatches) {
    Row r;
    r.values = {QVariant(), QVariant(), QVariant(), QVariant()};
    EXPECT_FALSE(matches(QStringLiteral("i_id=0"), r));
    EXPECT_FALSE(matches(QStringLiteral("marka like '%'"), r));
}

TEST(RowFilter, DigitsInTextCompareAsNumbers) {
    Row r;
    r.values = {QVariant(QStringLiteral("56")), QVariant(), QVariant(), QVariant()};
    EXPECT_TRUE(matches(QStringLiteral("i_id=56"), r));
}

// A name may hold characters outside the basic plane (two UTF-16 units each); a prefix
// typed with them finds the name, and one "_" stands for one such character.
TEST(RowFilter, NamesWithCharactersOutsideTheBasicPlaneAreFound) {
    Row r;
    r.values = {QVariant(1), QVariant(QStringLiteral("Сушка🎨 (синяя)")), QVariant(), QVariant()};
    const struct {
        const char *filter;
        bool expected;
    } cases[] = {
        {"marka like 'Сушка🎨%'", true},   {"marka like 'сушка🎨 (%'", true}, {"marka like 'Сушка_ (%'", true},
        {"marka like 'Сушка🎨x%'", false}, {"marka like '🎨%'", false},       {"marka like 'Сушка🎨'", false},
        {"marka like '%🎨 (синяя)'", true},
    };
    for (const auto &c : cases) EXPECT_EQ(matches(QString::fromUtf8(c.filter), r), c.expected) << c.filter;
}

} // namespace
