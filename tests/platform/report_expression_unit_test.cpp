/*
 * Checks report formulas and number masks. An Expression is compiled against a TableSource's field
 * names and an optional dataset name, and it throws ReportError on a mistake. evaluate reads one
 * row under an EvalContext of source, row and page. printedText formats the resulting Value
 * through a NumberMask, with the decimal comma. Aggregates such as sum collect values through feed
 * until reset, which lets a band total its rows.
 */
#include "platform/report/expression.h"
#include "platform/report/report_definition.h"
#include "platform/report/report_source.h"

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// One row of a production report's fields.
TableSource productionRow(int naimen, int color) {
    // The column order must match the order of values passed to addRow.
    TableSource s({QStringLiteral("fio"), QStringLiteral("naimen"), QStringLiteral("color"), QStringLiteral("summa"),
                   QStringLiteral("kolvo")});
    // summa is a double and kolvo a 64-bit integer, so formulas mix both kinds of number.
    s.addRow({QStringLiteral("Иванов И. И."), naimen, color, 10.5, QVariant(qlonglong(4))});
    return s;
}

// Compiling with t_Report as the dataset name lets qualified fields resolve. The default empty
// NumberMask prints the general form, and row -1 means no current row.
QString eval(const QString &formula, const TableSource &s, int row = 0, int page = 1) {
    Expression e(formula, s, QStringLiteral("t_Report"));
    return printedText(e.evaluate(EvalContext{&s, row, page}), NumberMask());
}

// The same formulas as the colour and stage cases below, reused where no row is current.
const QString kColourNote = QStringLiteral("if(color>0,if(color=1,' (грунт)',' (RAL: '+STR(color)+')'),' ')");
const QString kStage = QStringLiteral("IF(naimen=0,'Готовая продукция','Заготовки')");

struct Case {
    int naimen;
    int color;
    const char *formula;
    const char *expected;
};

class FormulaCases : public ::testing::TestWithParam<Case> {};

TEST_P(FormulaCases, PrintAsTheReportsExpect) {
    const Case &c = GetParam();
    const TableSource s = productionRow(c.naimen, c.color);
    EXPECT_EQ(eval(QString::fromUtf8(c.formula), s), QString::fromUtf8(c.expected)) << c.formula;
}

// Some cases need tracing. summa-kolvo*2 is 10.5 - 8 = 2.5, so * binds tighter than -. -kolvo/8 is
// -0.5. (kolvo+1)*2 is 10. A doubled quote inside a string is one quote. kolvo/0 prints empty
// instead of throwing.
INSTANTIATE_TEST_SUITE_P(
    Reports, FormulaCases,
    ::testing::Values(
        // the colour note: primer, a paint number after a space, a lone space for none
        Case{0, 1, "if(color>0,if(color=1,' (грунт)',' (RAL: '+STR(color)+')'),' ')", " (грунт)"},
        Case{0, 7, "if(color>0,if(color=1,' (грунт)',' (RAL: '+STR(color)+')'),' ')", " (RAL: 7)"},
        Case{0, 0, "if(color>0,if(color=1,' (грунт)',' (RAL: '+STR(color)+')'),' ')", " "},
        Case{0, 9016, "if(color>0,if(color=1,' (грунт)',' (RAL: '+STR(color)+')'),' ')", " (RAL: 9016)"},
        // the product stage: any stage other than 0 is blanks
        Case{0, 0, "IF(naimen=0,'Готовая продукция','Заготовки')", "Готовая продукция"},
        Case{1, 0, "IF(naimen=0,'Готовая продукция','Заготовки')", "Заготовки"},
        Case{3, 0, "IF(naimen=0,'Готовая продукция','Заготовки')", "Заготовки"},
        // fields plain and qualified by the dataset, names in any case
        Case{0, 0, "t_Report.fio", "Иванов И. И."}, Case{0, 0, "T_REPORT.FIO", "Иванов И. И."},
        Case{0, 0, "summa", "10,5"}, Case{0, 0, "kolvo", "4"},
        // arithmetic, joining, comparisons
        Case{0, 0, "summa+kolvo", "14,5"}, Case{0, 0, "summa-kolvo*2", "2,5"}, Case{0, 0, "-kolvo/8", "-0,5"},
        Case{0, 0, "fio+' '+STR(kolvo)", "Иванов И. И. 4"}, Case{0, 0, "'O''Brien'", "O'Brien"},
        Case{0, 0, "IF(fio='Иванов И. И.','да','нет')", "да"}, Case{0, 0, "IF(kolvo>=4,'да','нет')", "да"},
        Case{0, 0, "IF(kolvo<>4,'да','нет')", "нет"}, Case{0, 0, "IF(summa<kolvo,'да','нет')", "нет"},
        Case{0, 0, "STR(summa)", "10,5"}, Case{0, 0, "(kolvo+1)*2", "10"}, Case{0, 0, "kolvo/0", ""}));

// PAGENUMBER is read from the context's page number, and the name is matched in any letter case.
TEST(Formula, PageNumberIsThePageBeingPlaced) {
    const TableSource s = productionRow(0, 0);
    EXPECT_EQ(eval(QStringLiteral("PAGENUMBER"), s, 0, 3), QStringLiteral("3"));
    EXPECT_EQ(eval(QStringLiteral("'Лист '+STR(PageNumber)"), s, 0, 12), QStringLiteral("Лист 12"));
}

// With row -1 every field is empty. fio prints nothing, an empty color is not above 0 so the note
// is the lone space, and an empty naimen equals 0, so the stage takes its first branch.
TEST(Formula, FieldsOfNoRowAreEmpty) {
    const TableSource s = productionRow(0, 7);
    EXPECT_EQ(eval(QStringLiteral("fio"), s, -1), QString());
    EXPECT_EQ(eval(kColourNote, s, -1), QStringLiteral(" "));
    EXPECT_EQ(eval(kStage, s, -1), QStringLiteral("Готовая продукция"));
}

// evaluate returns the fed totals, not the given row's values. Feeding rows 0 to 2 gives summa
// 10.25 + 4.75 = 15 and s_prize 1 + 2.5 = 3.5, so 18.5 in all, with nulls skipped. After reset
// both sums are 0. Feeding row 0 again gives 10.25 + 1 = 11.25.
TEST(Formula, SumsRunUntilReset) {
    TableSource s({QStringLiteral("summa"), QStringLiteral("s_prize")});
    s.addRow({10.25, 1.0}).addRow({QVariant(), 2.5}).addRow({4.75, QVariant()});
    Expression e(QStringLiteral("sum(summa)+sum(s_prize)"), s);
    EXPECT_TRUE(e.hasAggregates());
    for (int r = 0; r < 3; ++r) e.feed(EvalContext{&s, r, 1});
    EXPECT_DOUBLE_EQ(e.evaluate(EvalContext{&s, 2, 1}).number, 18.5); // nulls add nothing
    e.reset();
    EXPECT_DOUBLE_EQ(e.evaluate(EvalContext{&s, 2, 1}).number, 0);
    e.feed(EvalContext{&s, 0, 1});
    EXPECT_DOUBLE_EQ(e.evaluate(EvalContext{&s, 0, 1}).number, 11.25);
}

// Each formula must throw while it is compiled, with a message naming the offending part. The
// cases are an unknown field, an unknown dataset prefix, IF with too few arguments, an unclosed
// quote, a dangling operator, two operands in a row, nested and unknown aggregates, an unknown
// operator and an empty formula. The messages are in Russian, so some cases look for a Russian
// word.
TEST(Formula, MistakesAreNamed) {
    const TableSource s = productionRow(0, 0);
    struct Bad {
        const char *formula;
        const char *named;
    };
    const Bad cases[] = {{"fio2", "fio2"},           {"w_Report.fio", "w_Report"}, {"IF(color>0,'a')", "IF"},
                         {"'open", "кавычкой"},       {"summa +", "обрывается"},   {"summa summa", "summa"},
                         {"sum(sum(summa))", "SUM"}, {"median(summa)", "MEDIAN"},  {"summa # 2", "#"},
                         {"", "Пустая"}};
    // ADD_FAILURE records that a formula was accepted without stopping the loop, so every formula
    // is tried.
    for (const Bad &b : cases) {
        try {
            Expression e(QString::fromUtf8(b.formula), s, QStringLiteral("t_Report"));
            ADD_FAILURE() << "accepted: " << b.formula;
        } catch (const ReportError &err) {
            EXPECT_TRUE(err.message().contains(QString::fromUtf8(b.named))) << err.message().toStdString();
        }
    }
}

struct MaskCase {
    const char *mask;
    double value;
    const char *expected;
};

class MaskCases : public ::testing::TestWithParam<MaskCase> {};

// format applies the mask straight to a double, with no Value in between.
TEST_P(MaskCases, PrintWithTheDecimalComma) {
    const MaskCase &c = GetParam();
    EXPECT_EQ(NumberMask(QString::fromUtf8(c.mask)).format(c.value), QString::fromUtf8(c.expected))
        << c.mask << " " << c.value;
}

// Halves round away from zero (2.5 gives 3, -2.5 gives -3). A negative that rounds to zero prints
// without a sign. Rounding goes by the decimal as written, so 2.675 gives 2,68. A trailing # drops
// an unneeded digit (1.5 gives 1,5). "#.00" prints no zero before the comma, and large values
// print in full.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskCases,
    ::testing::Values(MaskCase{"#0", 0, "0"}, MaskCase{"#0", 2.5, "3"}, MaskCase{"#0", 0.4, "0"},
                      MaskCase{"#0", 1234567, "1234567"}, MaskCase{"#0", -2.5, "-3"}, MaskCase{"#0", -0.4, "0"},
                      MaskCase{"#0.00", 0, "0,00"}, MaskCase{"#0.00", 1234.5, "1234,50"}, MaskCase{"#0.00", 0.05, "0,05"},
                      // as written, not as stored: 2.675 and 1.005 are a hair below in binary
                      MaskCase{"#0.00", 2.675, "2,68"}, MaskCase{"#0.00", 1.005, "1,01"},
                      MaskCase{"#0.00", 0.1 + 0.2, "0,30"}, MaskCase{"#0.00", -0.001, "0,00"},
                      MaskCase{"#0.00", -1.5, "-1,50"}, MaskCase{"#0.000", 2.0005, "2,001"},
                      MaskCase{"#0.000", 86.42, "86,420"}, MaskCase{"#0.000", 0.0004, "0,000"},
                      MaskCase{"#0.000", 12345678.9, "12345678,900"}, MaskCase{"0.0#", 1.5, "1,5"},
                      MaskCase{"0.0#", 1.257, "1,26"}, MaskCase{"#.00", 0.5, ",50"},
                      // no mask: the general form
                      MaskCase{"", 10.5, "10,5"}, MaskCase{"", 10, "10"}, MaskCase{"", 0, "0"},
                      // a year's total at the bounds of the values: in full, never in exponent form
                      MaskCase{"#0.00", 576460752303423488.0, "576460752303423488,00"},
                      MaskCase{"#0", 7.32e19, "73200000000000000000"}, MaskCase{"", 7.32e16, "73200000000000000"}));

// Unknown masks are refused when constructed: letters, a comma as the separator, 0 before #, a
// required digit after an optional one, and a lone point.
TEST(Masks, UnknownMasksAreRefused) {
    for (const char *m : {"abc", "#0,00", "0#", "#0.0#0", "."})
        EXPECT_THROW(NumberMask(QString::fromUtf8(m)), ReportError) << m;
}

// Text values pass through the mask unchanged, and a null Value prints as empty.
TEST(Masks, TextsAndNullPrintAsTheyAre) {
    const NumberMask mask(QStringLiteral("#0.00"));
    EXPECT_EQ(printedText(Value::ofText(QStringLiteral("РК-12")), mask), QStringLiteral("РК-12"));
    EXPECT_EQ(printedText(Value(), mask), QString());
}

} // namespace
