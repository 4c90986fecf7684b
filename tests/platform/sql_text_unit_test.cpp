/*
 * Table-driven checks of toPositional, which turns :name parameters in a statement into ?
 * placeholders and returns the names in order, and of sqlQuote, which wraps text in single quotes.
 * The cases show colons inside quoted text, double-quoted identifiers, :: casts, line and block
 * comments and dollar-quoted bodies all left untouched.
 */
#include "support/case_names.h"
#include "platform/data/sql_text.h"

#include <gtest/gtest.h>

using platform::toPositional;

// statement is the input, text the expected rewritten statement and names the expected parameter
// names in order.
struct PositionalCase {
    const char *statement;
    const char *text;
    QStringList names;
};

class ToPositional : public ::testing::TestWithParam<PositionalCase> {};

TEST_P(ToPositional, RewritesOnlyRealParameters) {
    const auto &c = GetParam();
    auto ps = toPositional(QString::fromUtf8(c.statement));
    EXPECT_EQ(ps.text.toStdString(), std::string(c.text));
    // Names come back in lower case ('ID' gives 'id') and once per occurrence, so a repeated :a
    // yields two entries.
    EXPECT_EQ(ps.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ToPositional,
    ::testing::Values(
        PositionalCase{"select * from t where data=:data and ok!=:ok", "select * from t where data=? and ok!=?",
                       {"data", "ok"}},
        PositionalCase{"select to_char(x, 'HH24:MI:SS') from t where id=:ID", "select to_char(x, 'HH24:MI:SS') from t where id=?",
                       {"id"}},
        PositionalCase{"select s_code::t_integer, 0::t_id from t where a=:a", "select s_code::t_integer, 0::t_id from t where a=?",
                       {"a"}},
        PositionalCase{"select ':x' , \"col:y\" from t where a = :a and b = :a", "select ':x' , \"col:y\" from t where a = ? and b = ?",
                       {"a", "a"}},
        PositionalCase{"select 'it''s :no' from t -- :comment\nwhere a=:a /* :b */", "select 'it''s :no' from t -- :comment\nwhere a=? /* :b */",
                       {"a"}},
        PositionalCase{"select $$ :no $$, $tag$ :no $tag$ where a=:a", "select $$ :no $$, $tag$ :no $tag$ where a=?", {"a"}},
        PositionalCase{"select now()::t_date", "select now()::t_date", {}}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.statement)); });

TEST(SqlQuote, DoublesEveryQuote) {
    EXPECT_EQ(platform::sqlQuote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // The input's leading quote doubles right after the opening quote, so the whole input stays
    // inside one literal.
    EXPECT_EQ(platform::sqlQuote(QStringLiteral("'; drop table x; --")), QStringLiteral("'''; drop table x; --'"));
    // A null string gives an empty literal.
    EXPECT_EQ(platform::sqlQuote(QString()), QStringLiteral("''"));
}
