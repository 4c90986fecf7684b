/*
 * Checks the pieces of the reports that need no window and no database. These are how a timesheet
 * day cell is drawn from its hours and its column, which period the reports window proposes for a
 * given day, and how a report's title is built. The cell checks run as one parameterised suite,
 * and each case carries its own name into the failure messages.
 */
#include "reports/report_statements.h"
#include "reports/reports_window.h"
#include "reports/timesheet_window.h"

#include <gtest/gtest.h>

namespace {

using reports::CellLook;
using reports::DayColumn;
using Text = CellLook::Text;

// One row of the cell table: the hours and the column go in, and the expected text kind, boldness
// and fill come out, with what naming the case when a check fails.
struct CellCase {
    const char *what;
    int value;
    DayColumn column;
    Text text;
    bool bold;
    bool filled;
};

class DayCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(DayCell, IsDrawnByItsHoursAndItsDay) {
    const CellCase &c = GetParam();
    const CellLook look = reports::dayCellLook(c.value, c.column);
    // The text kinds are compared as int, so a mismatch prints both sides as plain numbers.
    EXPECT_EQ(int(look.text), int(c.text)) << c.what;
    EXPECT_EQ(look.bold, c.bold) << c.what;
    EXPECT_EQ(look.filled, c.filled) << c.what;
}

// The two flags go in aggregate order, weekend first and beyond-the-month second, as the case
// names below bear out.
constexpr DayColumn kWorkday{false, false};
constexpr DayColumn kWeekend{true, false};
constexpr DayColumn kBeyond{false, true};

// Together the cases fix the rules: beyond the month a cell is invisible whatever its value; a
// weekend is red at any value, even 0; a workday 0 is silver; 8 or more is bold; only above 8 (9,
// 12) is the cell filled; anything else, including −1, is plain.
INSTANTIATE_TEST_SUITE_P(
    Timesheet, DayCell,
    ::testing::Values(CellCase{"0 on a workday is silver", 0, kWorkday, Text::Silver, false, false},
                      CellCase{"0 on a weekend stays red", 0, kWeekend, Text::Red, false, false},
                      CellCase{"0 beyond the month is invisible", 0, kBeyond, Text::Invisible, false, false},
                      CellCase{"8 is bold", 8, kWorkday, Text::Normal, true, false},
                      CellCase{"8 on a weekend is bold and red", 8, kWeekend, Text::Red, true, false},
                      CellCase{"9 is bold on green", 9, kWorkday, Text::Normal, true, true},
                      CellCase{"12 on a weekend is bold red on green", 12, kWeekend, Text::Red, true, true},
                      CellCase{"5 is plain", 5, kWorkday, Text::Normal, false, false},
                      CellCase{"5 on a weekend is red", 5, kWeekend, Text::Red, false, false},
                      CellCase{"7 beyond the month stays invisible", 7, kBeyond, Text::Invisible, false, false},
                      CellCase{"a negative value is plain", -1, kWorkday, Text::Normal, false, false}));

struct PeriodCase {
    QDate today;
    QDate from, to;
};

// The period runs from the 1st of the month before today's up to the 1st of today's month. The
// cases cover a year boundary, a 31st whose previous month is shorter, and a 1st.
TEST(ReportsPeriod, IsThePreviousCalendarMonth) {
    for (const PeriodCase &c : {PeriodCase{{2022, 1, 15}, {2021, 12, 1}, {2022, 1, 1}},
                                PeriodCase{{2021, 3, 31}, {2021, 2, 1}, {2021, 3, 1}},
                                PeriodCase{{2024, 4, 1}, {2024, 3, 1}, {2024, 4, 1}},
                                PeriodCase{{2025, 1, 1}, {2024, 12, 1}, {2025, 1, 1}}}) {
        // previousMonth is static, so no window has to exist for this check.
        const auto [from, to] = reports::ReportsWindow::previousMonth(c.today);
        EXPECT_EQ(from, c.from) << c.today.toString().toStdString();
        EXPECT_EQ(to, c.to) << c.today.toString().toStdString();
    }
}

// The title is three spaces, the report's name, then both dates as dd.MM.yyyy; the second date is
// the exclusive end, the 1st of the next month.
TEST(ReportTitle, HasThreeLeadingSpacesAndBothDates) {
    const QDate from(2021, 3, 1), to(2021, 4, 1);
    EXPECT_EQ(reports::reportTitle(reports::Report::Workers, from, to),
              QStringLiteral("   Отчет по рабочим за период с 01.03.2021 по 01.04.2021"));
    EXPECT_EQ(reports::reportTitle(reports::Report::RequisitionsDetail, from, to),
              QStringLiteral("   Детальный отчет по заявкам за период с 01.03.2021 по 01.04.2021"));
}

} // namespace
