/*
 * Drives the timesheet window the way a user does, from the journal's menu over a seeded database.
 * The fixture sets the journal's date, opens the window through its menu action, runs the test's
 * checks while the window is shown and then closes it. The tests read what the window shows
 * through its shift grids, month and year boxes and buttons. They also check side effects outside
 * the window: the parameters and open state of the three shift views, the stored timesheet rows,
 * the message boxes raised and the exported rows. Print and export are redirected into the test by
 * replacing the window's presenter callbacks.
 */
#include "platform/widgets/data_grid.h"
#include "reports/timesheet_window.h"
#include "reports_fixture.h"
#include "support/pdf_text.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using reportstest::Entry;
using reportstest::hours;

class TimesheetWindowTest : public reportstest::ProgramFixture {
protected:
    // Dereferences the journal's pointer, so it is only valid once the journal has been opened at
    // least once in the test.
    reports::TimesheetWindow &window() { return *app::forms().Form1->timesheetWindow; }

    // Opens the timesheet from the journal's menu with the journal on day; while it is
    // shown, inside does what the test wants, then the window is closed with "Выход".
    void openFromMenu(const QDate &day, const std::function<void(reports::TimesheetWindow &)> &inside) {
        // The journal is opened only when it is not there yet, so a test that opens the timesheet
        // several times reuses one journal.
        if (!app::forms().Form1) openJournal();
        journal::JournalWindow &j = *app::forms().Form1;
        // The timesheet takes its month and year from the journal's date at the moment of opening.
        j.dateEdit->setDate(day);
        ProgramFixture::openFromMenu(j.timesheetAction, j.timesheetWindow, inside);
    }

    // Header sections are indexed by day number: column 0 holds the name, days 1–31 sit in columns
    // 1–31 and the total in column 32.
    static QColor titleColour(platform::DataGrid *grid, int day) {
        return grid->model()->headerData(day, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color();
    }
};

TEST_F(TimesheetWindowTest, OpenerChoosesTheJournalsMonthAndYear) {
    struct Case {
        QDate journal;
        const char *month;
        const char *year;
    };
    // The clock stands in 2024: the list runs to 2025; other years join it in their place.
    for (const Case &c : {Case{{2021, 3, 15}, "Март", "2021"}, Case{{2024, 12, 31}, "Декабрь", "2024"},
                          Case{{2025, 1, 2}, "Январь", "2025"}, Case{{2031, 7, 1}, "Июль", "2031"},
                          Case{{2005, 2, 1}, "Февраль", "2005"}}) {
        // On opening, the month and year boxes show the journal's month, the views are
        // parameterised with it, the first tab is current and the progress bar is hidden.
        openFromMenu(c.journal, [&](reports::TimesheetWindow &w) {
            EXPECT_EQ(w.monthBox->currentText(), QString::fromUtf8(c.month));
            EXPECT_EQ(w.yearBox->currentText(), QString::fromUtf8(c.year));
            EXPECT_EQ(app::forms().DataModule6->H_Tabel_1.param(QStringLiteral("mnth")).toInt(), c.journal.month());
            EXPECT_TRUE(app::forms().DataModule6->H_Tabel_3.isOpen());
            EXPECT_EQ(w.pages->currentIndex(), 0);
            EXPECT_FALSE(w.progressBar->isVisible());
        });
        // After closing, the year list must still be in numeric order, keep its usual span through
        // 2007 and 2025, and hold a year from outside that span (2031, 2005) in its sorted place.
        QStringList years;
        for (int i = 0; i < window().yearBox->count(); ++i) years << window().yearBox->itemText(i);
        QStringList sorted = years;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(years, sorted);
        EXPECT_TRUE(years.contains(QStringLiteral("2007")) && years.contains(QStringLiteral("2025")));
        // Closed: the opener closes the three shift views.
        EXPECT_FALSE(app::forms().DataModule6->H_Tabel_1.isOpen());
        // The opener closes the views it opened; leaving them open would carry one case's month
        // into the next.
        EXPECT_FALSE(app::forms().DataModule6->H_Tabel_2.isOpen());
    }
}

TEST_F(TimesheetWindowTest, DayColumnsFollowTheMonth) {
    openFromMenu(QDate(2024, 2, 10), [&](reports::TimesheetWindow &w) {
        // February 2024: 29 days; 30 and 31 read-only, invisible, titles silver.
        for (int day = 1; day <= 31; ++day) EXPECT_EQ(w.dayColumn(day).beyondMonth, day > 29) << day;
        // Days after the 29th take the silver title on every shift's grid, not only the first.
        EXPECT_EQ(titleColour(w.shiftGrids[1], 30), QColor(192, 192, 192));
        EXPECT_EQ(titleColour(w.shiftGrids[2], 31), QColor(192, 192, 192));

        // March 2021 (the 1st a Monday): weekends red, text and titles.
        w.yearBox->setCurrentText(QStringLiteral("2021"));
        // Month indices count from 0, so index 2 is March; changing the boxes reloads the columns
        // without reopening the window.
        w.monthBox->setCurrentIndex(2);
        QList<int> red;
        for (int day = 1; day <= 31; ++day) {
            EXPECT_FALSE(w.dayColumn(day).beyondMonth);
            if (w.dayColumn(day).weekend) {
                red << day;
                EXPECT_EQ(titleColour(w.shiftGrids[0], day), QColor(255, 0, 0)) << day;
            }
        }
        // With the 1st a Monday, Saturdays and Sundays fall on 6/7, 13/14, 20/21 and 27/28.
        EXPECT_EQ(red, (QList<int>{6, 7, 13, 14, 20, 21, 27, 28}));
        // Switching the year also re-parameterises the shift views, not only the columns.
        EXPECT_EQ(app::forms().DataModule6->H_Tabel_2.param(QStringLiteral("yea")).toInt(), 2021);
    });
}

// Red are the production calendar's days off: Saturdays, Sundays and holidays, but not a
// Saturday moved to be worked.
TEST_F(TimesheetWindowTest, RedDaysFollowTheProductionCalendar) {
    // Adds a worked Saturday, 28 November 2026, which must not be red, and a Thursday off, 31
    // December 2026, which must be.
    db.admin(QStringLiteral("insert into accounts_dep.prod_calendar(day, day_off, note) values "
                            "(date '2026-11-28', false, 'Рабочая суббота'), (date '2026-12-31', true, 'Перенос')"));
    struct Case {
        QDate month;
        QList<int> red;
    };
    // November lacks the 28th, and its 4th is a Wednesday off. December gains the 31st. January's
    // first ten days are all off.
    for (const Case &c : {Case{QDate(2026, 11, 1), {1, 4, 7, 8, 14, 15, 21, 22, 29}},
                          Case{QDate(2026, 12, 1), {5, 6, 12, 13, 19, 20, 26, 27, 31}},
                          Case{QDate(2027, 1, 1), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 23, 24, 30, 31}}}) {
        openFromMenu(c.month, [&](reports::TimesheetWindow &w) {
            QList<int> red;
            for (int day = 1; day <= 31; ++day)
                if (w.dayColumn(day).weekend) {
                    red << day;
                    // The title colour must follow the same day-off rule as the cell text.
                    EXPECT_EQ(titleColour(w.shiftGrids[0], day), QColor(255, 0, 0)) << day;
                }
            EXPECT_EQ(red, c.red) << c.month.toString(Qt::ISODate).toStdString();
        });
    }
}

TEST_F(TimesheetWindowTest, TabsListTheirShiftWithTheMonthsTotal) {
    // Worker 102 on shift 1 has 8 + 9 + 1 = 18 hours. Worker 101 has 4 on shift 1 and 5 in April.
    // Workers 103 and 104 are on other shifts. Code 777 belongs to no person.
    reportstest::addAll(db, {hours(102, 1, 3, 2021, {{1, 8}, {2, 9}, {31, 1}}), hours(101, 1, 3, 2021, {{1, 4}}),
                             hours(103, 2, 3, 2021, {{31, 12}}), hours(104, 4, 3, 2021, {{1, 8}}),
                             hours(777, 1, 3, 2021, {{1, 8}}), hours(101, 1, 4, 2021, {{1, 5}})});
    openFromMenu(QDate(2021, 3, 15), [&](reports::TimesheetWindow &w) {
        // Rows come in name order, and code 777 is absent because it matches no person.
        EXPECT_EQ(column(w.shiftGrids[0], QStringLiteral("fio")),
                  (QStringList{QStringLiteral("Антонов Алексей Иванович"), QStringLiteral("Борисова Вера Павловна")}));
        EXPECT_EQ(column(w.shiftGrids[0], QStringLiteral("summ")), (QStringList{QStringLiteral("4"), QStringLiteral("18")}));
        // A day with no hours reads 0, not empty.
        EXPECT_EQ(column(w.shiftGrids[0], QStringLiteral("d2")), (QStringList{QStringLiteral("0"), QStringLiteral("9")}));
        EXPECT_EQ(column(w.shiftGrids[1], QStringLiteral("fio")), QStringList{QStringLiteral("Васильев Глеб Олегович")});
        // The third tab is empty because no March row exists for shift 3.
        EXPECT_EQ(column(w.shiftGrids[2], QStringLiteral("fio")), QStringList());
        // April of the year: "Обновить" reads the views again, with what changed meanwhile.
        w.monthBox->setCurrentIndex(3);
        // April holds only worker 101's 5 hours.
        EXPECT_EQ(column(w.shiftGrids[0], QStringLiteral("summ")), QStringList{QStringLiteral("5")});
        // The update goes straight to the table, behind the window; after refresh the total is 5 +
        // 3 = 8.
        db.admin(QStringLiteral("update accounts_dep.h_tabel set d2 = 3 where month = 4"));
        w.refreshButton->click();
        EXPECT_EQ(column(w.shiftGrids[0], QStringLiteral("summ")), QStringList{QStringLiteral("8")});
    });
    // None of the steps may have raised a message box.
    EXPECT_EQ(messages.summary(), QString());
}

TEST_F(TimesheetWindowTest, CellsAreDrawnByTheirHours) {
    // 1 March 2021 is a Monday, the 6th a Saturday.
    reportstest::addAll(db, {hours(101, 1, 3, 2021, {{1, 9}, {2, 8}})});
    openFromMenu(QDate(2021, 3, 15), [&](reports::TimesheetWindow &w) {
        platform::DataGrid *grid = w.shiftGrids[0];
        // Selection and the current cell are cleared so their highlight does not cover the colours
        // being sampled.
        grid->clearSelection();
        grid->setCurrentIndex({});
        const QImage image = grid->viewport()->grab().toImage();
        auto colourIn = [&](int column) {
            const QRect r = grid->visualRect(grid->model()->index(0, column));
            // The pixel is taken 2 pixels inside the cell's top-left corner, past the grid line,
            // where only the fill shows.
            return image.pixelColor(r.left() + 2, r.top() + 2);
        };
        EXPECT_EQ(colourIn(1), QColor(192, 220, 192)) << "9 hours: green";
        EXPECT_EQ(colourIn(32), QColor(225, 228, 255)) << "the total";
        // 8 hours is bold but unfilled, since the fill starts above 8.
        EXPECT_NE(colourIn(2), QColor(192, 220, 192)) << "8 hours: no fill";
    });
}

TEST_F(TimesheetWindowTest, RebuildMovesTheBarAndShowsTheRebuiltMonth) {
    // Two entries for worker 101 on 3 February must be summed into one day, 6 + 5 = 11.
    reportstest::addAll(db, std::vector<Entry>{Entry{.worker = 101, .shift = 1, .day = QDate(2021, 2, 3), .hours = 6},
                                 Entry{.worker = 101, .shift = 1, .day = QDate(2021, 2, 3), .hours = 5},
                                 Entry{.worker = 102, .shift = 2, .day = QDate(2021, 2, 28), .hours = 8},
                                 Entry{.worker = 103, .shift = 4, .day = QDate(2021, 2, 6), .hours = 4}});
    // A stored row with no entries behind it, which the rebuild must drop.
    reportstest::addAll(db, {hours(105, 3, 2, 2021, {{1, 8}})});
    openFromMenu(QDate(2021, 2, 15), [&](reports::TimesheetWindow &w) {
        EXPECT_EQ(column(w.shiftGrids[2], QStringLiteral("fio")), QStringList{QStringLiteral("Дмитриева Елена Сергеевна")});
        QList<int> positions;
        bool barShown = true;
        // Records every position the bar passes and whether the bar was visible at each of them.
        QObject::connect(w.progressBar, &QProgressBar::valueChanged, [&](int v) {
            positions << v;
            barShown = barShown && w.progressBar->isVisible();
        });
        w.rebuildButton->click();
        // The maximum is the number of days in February 2021, 28.
        EXPECT_EQ(w.progressBar->maximum(), 28);
        EXPECT_EQ(positions.size(), 27); // from 1 to 28
        EXPECT_EQ(positions.value(positions.size() - 1), 28);
        EXPECT_TRUE(barShown);
        // The bar is hidden again once the rebuild ends.
        EXPECT_FALSE(w.progressBar->isVisible());
        EXPECT_EQ(column(w.shiftGrids[0], QStringLiteral("d3")), QStringList{QStringLiteral("11")});
        EXPECT_EQ(column(w.shiftGrids[1], QStringLiteral("d28")), QStringList{QStringLiteral("8")});
        // The third tab ends up empty: worker 105's row was dropped because it has no entries.
        EXPECT_EQ(column(w.shiftGrids[2], QStringLiteral("fio")), QStringList());
    });
    EXPECT_EQ(messages.summary(), QString());
    // The rebuilt table must agree with the entries; the support check reports the number of
    // disagreeing rows.
    EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0"));
}

TEST_F(TimesheetWindowTest, FailedRebuildShowsTheErrorAndTheMonthAsItWas) {
    reportstest::addAll(db, std::vector<Entry>{Entry{.worker = 101, .shift = 1, .day = QDate(2021, 3, 20), .hours = 6}});
    reportstest::addAll(db, {hours(102, 1, 3, 2021, {{1, 8}})});
    // The trigger refuses any row with hours on day 20, and 101's entry on the 20th makes the
    // rebuild hit it.
    db.admin(QStringLiteral(
        "create function public.refuse_day_20() returns trigger language plpgsql as $$ begin "
        "if new.d20 <> 0 then raise exception 'day 20 refused'; end if; return new; end $$; "
        "create trigger refuse_day_20 before insert or update on accounts_dep.h_tabel "
        "for each row execute function public.refuse_day_20();"));
    openFromMenu(QDate(2021, 3, 15), [&](reports::TimesheetWindow &w) {
        w.rebuildButton->click();
        EXPECT_FALSE(w.progressBar->isVisible());
        // The grid still shows the month as stored before, with only 102's row.
        EXPECT_EQ(column(w.shiftGrids[0], QStringLiteral("fio")), QStringList{QStringLiteral("Борисова Вера Павловна")});
    });
    // Exactly one standard error box is shown, and its details carry the database's own message.
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::StandardError);
    EXPECT_TRUE(messages.boxes()[0].details.contains(QStringLiteral("day 20 refused"))) << messages.summary().toStdString();
    // The stored month is unchanged: 102's shift-1 row with 8 hours on day 1 and nothing written
    // for 101.
    EXPECT_EQ(reportstest::timesheetOf(db, 3, 2021), QStringLiteral("102|1|8|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"));
}

TEST_F(TimesheetWindowTest, PrintAndExportReadAllShiftsOfTheMonthPerWorker) {
    // Two workers share one name; overtime counts; a code of nobody is left out.
    reportstest::addAll(db, {hours(101, 1, 3, 2021, {{1, 8}, {2, 1}}), hours(101, 4, 3, 2021, {{1, 2}}),
                             hours(106, 2, 3, 2021, {{1, 5}}), hours(102, 3, 3, 2021, {{2, 7}}),
                             hours(777, 1, 3, 2021, {{1, 8}, {2, 8}}), hours(101, 1, 4, 2021, {{1, 8}, {2, 8}})});
    openFromMenu(QDate(2021, 3, 15), [&](reports::TimesheetWindow &w) {
        QStringList printed, exported;
        QString period;
        // Replaces the printing presenter with a capture of the rows it receives and the caption
        // it is given.
        w.showTimesheet = [&](platform::Dataset &q, const QString &caption) {
            printed = reportstest::rowsOf(q, {QStringLiteral("fio"), QStringLiteral("w_id"), QStringLiteral("sd1"),
                                              QStringLiteral("sd2"), QStringLiteral("sd31")});
            period = caption;
        };
        // Replaces the export with a capture and sets the button caption the way a running export
        // would.
        w.exportTimesheet = [&](platform::Dataset &q) {
            exported = reportstest::rowsOf(q, {QStringLiteral("fio"), QStringLiteral("w_id"), QStringLiteral("sd1")});
            w.excelButton->setText(QStringLiteral("Excel (3 из 3)"));
        };
        w.printButton->click();
        w.excelButton->click();
        // Print and export open the per-worker query only for their own run and close it
        // afterwards.
        EXPECT_FALSE(w.H_Tabel.isOpen());
        printed.sort();
        // One row per worker code, not per name. For 101, day 1 is 8 + 2 = 10 across shifts and
        // day 2 is 1.
        EXPECT_EQ(printed, (QStringList{QStringLiteral("Антонов Алексей Иванович|101|10|1|0"),
                                        QStringLiteral("Антонов Алексей Иванович|106|5|0|0"),
                                        QStringLiteral("Борисова Вера Павловна|102|0|7|0")}));
        // The caption is the month's name, the year and "г.".
        EXPECT_EQ(period, QStringLiteral("Март 2021 г."));
        EXPECT_EQ(exported.size(), 3);
        // The export's caption stays until the window is active again.
        EXPECT_EQ(w.excelButton->text(), QStringLiteral("Excel (3 из 3)"));
    });
    openFromMenu(QDate(2021, 3, 15), [&](reports::TimesheetWindow &w) {
        // A fresh opening resets the caption to plain "Excel".
        EXPECT_EQ(w.excelButton->text(), QStringLiteral("Excel"));
    });
    // Neither printing nor exporting may raise a message.
    EXPECT_EQ(messages.summary(), QString());
}

} // namespace

namespace {

// A name too long for its column ends with "…" and shows whole as the cell's tooltip; a
// name that fits has no tooltip. Every grid of the program cuts text the same way.
TEST_F(TimesheetWindowTest, ALongNameEndsWithAnEllipsisAndShowsWholeAsATooltip) {
    const QString longName = QStringLiteral("Константинопольская-Преображенская Виолетта Вениаминовна");
    // Person 1007 is given code 107, which is the code the hours rows refer to.
    db.admin(QStringLiteral("insert into cmn_contractor.person(id, s_code, s_caption, b_employee) values "
                            "(1007, '107', '%1', true)")
                 .arg(longName));
    // Rows sort by name, so the short name comes first and the long one second.
    reportstest::addAll(db, {hours(107, 1, 3, 2021, {{1, 8}}), hours(102, 1, 3, 2021, {{2, 8}})});
    struct Cell {
        QString text;
        bool cut = false;
        QString tooltip;
    };
    std::vector<Cell> cells;
    openFromMenu(QDate(2021, 3, 15), [&](reports::TimesheetWindow &w) {
        platform::DataGrid *grid = w.shiftGrids[0];
        EXPECT_EQ(grid->textElideMode(), Qt::ElideRight);
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QModelIndex index = grid->model()->index(r, 0);
            // Whether the text is cut is judged by the platform's own measure, not by comparing
            // lengths in the test.
            Cell c{index.data().toString(), platform::cellTextIsCut(grid, index), {}};
            // Any earlier tooltip is hidden first, so isVisible reflects only this cell's event.
            QToolTip::hideText();
            const QRect rect = grid->visualRect(index);
            // A synthetic help event at the cell's centre, sent to the viewport, stands for
            // hovering over the cell.
            QHelpEvent help(QEvent::ToolTip, rect.center(), grid->viewport()->mapToGlobal(rect.center()));
            QApplication::sendEvent(grid->viewport(), &help);
            if (QToolTip::isVisible()) c.tooltip = QToolTip::text();
            cells.push_back(c);
        }
        // Saves a picture of the window so the cut name can be inspected by eye.
        testsupport::keepForLooking(w.grab().toImage(), QStringLiteral("timesheet-long-name"));
    });
    // The checks run after the window has closed, on the values collected while it was open.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].text, QStringLiteral("Борисова Вера Павловна"));
    EXPECT_FALSE(cells[0].cut);
    EXPECT_TRUE(cells[0].tooltip.isEmpty()) << cells[0].tooltip.toStdString();
    EXPECT_EQ(cells[1].text, longName);
    EXPECT_TRUE(cells[1].cut);
    EXPECT_EQ(cells[1].tooltip, longName);

    // The grids of every window.
    for (QWidget *top : QApplication::topLevelWidgets())
        for (QTableView *grid : top->findChildren<QTableView *>()) {
            // Table views whose names begin with "qt_" belong to Qt itself and are skipped.
            if (grid->objectName().startsWith(QLatin1String("qt_"))) continue; // Qt's own calendar
            EXPECT_EQ(grid->textElideMode(), Qt::ElideRight) << grid->objectName().toStdString();
            // Every grid of the program must draw through the platform's cell delegate, which does
            // the cutting and the tooltip.
            EXPECT_NE(qobject_cast<platform::GridCellDelegate *>(grid->itemDelegate()), nullptr)
                << top->objectName().toStdString() << "." << grid->objectName().toStdString();
        }
}

} // namespace
