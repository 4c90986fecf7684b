/*
 * Checks the journal window as a user sees it: its layout, the rows and values listed for a day
 * and shift, the weekend box that follows the chosen date and the production calendar, and the
 * colours of shift buttons and acceptance marks. Colours are read from real renderings through
 * widget grabs, so the checks depend on what is actually painted. Dates are driven through the
 * date edit with Enter or the calendar popup. Window activation is triggered by showChild with a
 * dialog that accepts itself at once.
 */
#include "journal_fixture.h"

#include <QCalendarWidget>
#include <QImage>
#include <QTimer>
#include <QMenuBar>

namespace {

using JournalWindowTest = JournalFixture;

// The colour the widget shows behind its caption, read from its rendering.
QColor background(QWidget *w) { return w->grab().toImage().pixelColor(w->width() - 2, 1); }
// Exact matches only: pure red, and green as (0,128,0).
bool isRed(QWidget *w) { return background(w) == QColor(255, 0, 0); }
bool isGreen(QWidget *w) { return background(w) == QColor(0, 128, 0); }

// Headers and widths are read for every model column, with -1 marking a hidden one, so "Премия
// (%)" is the only hidden column.
TEST_F(JournalWindowTest, HasTheDescribedLayout) {
    auto &j = openJournal();
    EXPECT_EQ(j.objectName(), QStringLiteral("TForm1"));
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Табель"));
    auto *m = j.grid->dataSource();
    QStringList titles;
    QList<int> widths;
    for (int i = 0; i < m->columnCount(); ++i) {
        titles << m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        widths << (j.grid->isColumnHidden(i) ? -1 : j.grid->columnWidth(i));
    }
    EXPECT_EQ(titles.join(u'|'), QStringLiteral("Фамилия И.О.|Марка изделия|Операция|Вид|Цвет|Часы|Кол-во|Брак|Итого (р.)|"
                                                "Премия (%)|OK|Заведен"));
    EXPECT_EQ(widths, (QList<int>{250, 260, 155, 157, 64, 64, 57, 49, 78, -1, 37, 72}));
    QStringList buttons;
    for (QPushButton *b : {j.addButton, j.editButton, j.deleteButton, j.acceptButton, j.cancelButton, j.refreshButton,
                           j.historyButton, j.exitButton})
        buttons << b->text();
    EXPECT_EQ(buttons.join(u'|'), QStringLiteral("Добавить|Изменить|Удалить|Принять|Отмена|Обновить|История|Выход"));
    QStringList menus;
    for (QAction *a : j.mainMenu->actions()) menus << a->text();
    EXPECT_EQ(menus.join(u'|'), QStringLiteral("Справочники|Табель по времени|Отчеты|История дня|Выход"));
    // The workers and products menu entries start disabled, and shift 1 starts checked, bold and
    // green.
    EXPECT_FALSE(j.workersAction->isEnabled());
    EXPECT_FALSE(j.productsAction->isEnabled());
    EXPECT_TRUE(j.shift1Button->isChecked());
    EXPECT_TRUE(j.shift1Button->font().bold());
    EXPECT_TRUE(isGreen(j.shift1Button));
    EXPECT_FALSE(isGreen(j.shift2Button));
}

// Only worker 101's Wednesday entry is listed: worker 102's falls on Tuesday, and worker 999 has
// no personnel record, so that entry does not appear.
TEST_F(JournalWindowTest, ListsTheDayWithEarningsRoundedByTheServer) {
    add({.defects = 3});
    add({.worker = 102, .day = kWednesday.addDays(-1)}); // another day
    add({.worker = 999});             // worker unknown to the personnel records
    auto &j = openJournal();
    EXPECT_EQ(j.dateEdit->date(), kWednesday);
    EXPECT_EQ(column(j.grid, QStringLiteral("fio")), QStringList{QStringLiteral("Антонов Алексей Иванович")});
    // The earnings arrive already rounded by the server and are shown with a decimal comma.
    EXPECT_EQ(column(j.grid, QStringLiteral("summa")), QStringList{QStringLiteral("86,42")});
    EXPECT_EQ(column(j.grid, QStringLiteral("nmn")), QStringList{QStringLiteral("Готовая продукция")});
    EXPECT_EQ(column(j.grid, QStringLiteral("vvod")), QStringList{QStringLiteral("06.03.2024")});
    EXPECT_EQ(j.dm().Smena1.recNo(), 1);
}

// With the clock fixed on a Saturday, opening the journal checks the box and makes it bold and
// red. Enter on a Wednesday clears all three. Choosing Sunday and then closing the calendar popup
// checks the box again without Enter.
TEST_F(JournalWindowTest, WeekendBoxFollowsTheDateOnActivationAndOnPicking) {
    platform::Clock::setFixed(QDateTime(QDate(2024, 3, 9), QTime(8, 0))); // Saturday
    auto &j = openJournal();
    EXPECT_TRUE(j.weekendBox->isChecked());
    EXPECT_TRUE(j.weekendBox->font().bold());
    EXPECT_TRUE(isRed(j.weekendBox));

    j.dateEdit->setDate(QDate(2024, 3, 13)); // Wednesday, then Enter in the picker
    QTest::keyClick(j.dateEdit, Qt::Key_Return);
    EXPECT_FALSE(j.weekendBox->isChecked());
    EXPECT_FALSE(j.weekendBox->font().bold());
    EXPECT_FALSE(isRed(j.weekendBox));

    j.dateEdit->setDate(QDate(2024, 3, 10)); // Sunday, picked from the drop-down calendar
    QWidget *popup = j.dateEdit->calendarWidget()->window();
    popup->show();
    popup->hide();
    EXPECT_TRUE(j.weekendBox->isChecked());
}

// The box follows the production calendar: a holiday is a day off whatever its weekday,
// a weekend day moved to be worked is a working day.
TEST_F(JournalWindowTest, WeekendBoxFollowsTheProductionCalendar) {
    // The inserted row makes Saturday 28 November a working day. Of the cases, 4 November and 7
    // January are weekdays expected off, so they rely on holidays in the calendar. 21 and 29
    // November are a Saturday and a Sunday expected off.
    db.admin(QStringLiteral("insert into accounts_dep.prod_calendar(day, day_off, note) values "
                            "(date '2026-11-28', false, 'Рабочая суббота')"));
    platform::Clock::setFixed(QDateTime(QDate(2026, 11, 4), QTime(8, 0))); // a holiday, a Wednesday
    auto &j = openJournal();
    EXPECT_TRUE(j.weekendBox->isChecked()) << "opened on a holiday";
    EXPECT_TRUE(isRed(j.weekendBox));

    struct Case {
        QDate day;
        bool dayOff;
    };
    for (const Case &c : {Case{QDate(2026, 11, 5), false}, Case{QDate(2026, 11, 4), true},
                          Case{QDate(2026, 11, 28), false}, Case{QDate(2026, 11, 29), true},
                          Case{QDate(2026, 11, 21), true}, Case{QDate(2027, 1, 7), true},
                          Case{QDate(2027, 1, 11), false}}) {
        j.dateEdit->setDate(c.day);
        QTest::keyClick(j.dateEdit, Qt::Key_Return);
        EXPECT_EQ(j.weekendBox->isChecked(), c.dayOff) << c.day.toString(Qt::ISODate).toStdString();
    }

    // Opened on the moved working Saturday: a working day, the box stays as it was left.
    platform::Clock::setFixed(QDateTime(QDate(2026, 11, 28), QTime(8, 0)));
    // Activation resets the date to the clock's day. On the working Saturday the box keeps
    // whatever state it was left in. The zero timer accepts the child as soon as its event loop
    // runs, so showChild returns and the journal is activated again.
    for (bool left : {false, true}) {
        j.weekendBox->setChecked(left);
        QDialog child;
        QTimer::singleShot(0, &child, &QDialog::accept);
        j.showChild(&child);
        EXPECT_EQ(j.dateEdit->date(), QDate(2026, 11, 28));
        EXPECT_EQ(j.weekendBox->isChecked(), left);
    }
}

// On a weekday a box checked by hand stays checked, and the date moved back to 1 March returns to
// the clock's day, Wednesday.
TEST_F(JournalWindowTest, OnAWeekdayActivationKeepsTheBoxAndReturnsToToday) {
    auto &j = openJournal();
    EXPECT_FALSE(j.weekendBox->isChecked());
    j.weekendBox->click(); // checked by hand
    j.dateEdit->setDate(QDate(2024, 3, 1));
    QDialog child;
    QTimer::singleShot(0, &child, &QDialog::accept);
    j.showChild(&child);
    EXPECT_TRUE(j.weekendBox->isChecked());
    EXPECT_EQ(j.dateEdit->date(), kWednesday);
}

// Only Enter reloads: the query's data parameter takes the typed date, and the 5 March entry
// appears.
TEST_F(JournalWindowTest, TypingADateReloadsNothingUntilEnter) {
    add({.day = QDate(2024, 3, 5)});
    auto &j = openJournal();
    EXPECT_EQ(j.dm().Smena1.recordCount(), 0);
    j.dateEdit->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(j.dm().Smena1.recordCount(), 0);
    QTest::keyClick(j.dateEdit, Qt::Key_Enter);
    EXPECT_EQ(j.dm().Smena1.recordCount(), 1);
    EXPECT_EQ(j.dm().Smena1.param(QStringLiteral("data")).toDate(), QDate(2024, 3, 5));
}

// Shift buttons only point the grid at that shift's already open query, so the entry saved after
// loading is missing until refresh reopens all four queries. Overtime is shift 4. After the
// refresh the shift-2 query stands on its first row.
TEST_F(JournalWindowTest, SwitchingShiftsShowsTheOpenQueriesWithoutReloading) {
    add({.shift = 2});
    auto &j = openJournal();
    add({.worker = 102, .shift = 2}); // saved by another client after the journal was loaded
    j.shift2Button->click();
    EXPECT_EQ(j.CurrentShift, 2);
    EXPECT_EQ(j.grid->dataSource(), j.shiftSource(2));
    EXPECT_EQ(column(j.grid, QStringLiteral("fio")).size(), 1) << "the query was not reopened";
    EXPECT_TRUE(j.shift2Button->font().bold());
    EXPECT_FALSE(j.shift1Button->font().bold());
    EXPECT_TRUE(isGreen(j.shift2Button));
    EXPECT_FALSE(isGreen(j.shift1Button));
    j.overtimeButton->click();
    EXPECT_EQ(j.CurrentShift, 4);
    EXPECT_EQ(j.grid->dataSource(), j.shiftSource(4));

    j.shift2Button->click();
    j.refreshButton->click(); // "Обновить" reads all four again
    EXPECT_EQ(column(j.grid, QStringLiteral("fio")).size(), 2);
    EXPECT_EQ(j.dm().Smena2.recNo(), 1);
}

// Each shift gets the same six entries. In shift 1 the expected order, read from the mark,
// operation and colour columns, puts worker 101's five rows first and worker 102's row last.
// Within worker 101, КР-100 comes before ПЛ-200, operations run alphabetically and colour 0 comes
// before 5.
TEST_F(JournalWindowTest, ShiftOneOrdersAWorkersRowsShiftsTwoToFourByNameOnly) {
    // Worker 101: operations on product 1 with types Сварка (blanks), Сборка, Покраска,
    // and a second colour of Покраска.
    for (int shift : {1, 2}) {
        add({.worker = 102, .shift = shift, .oper = 3});
        add({.shift = shift, .oper = 3});
        add({.shift = shift, .color = 5});
        add({.shift = shift, .oper = 2});
        add({.shift = shift});
        add({.shift = shift, .oper = 4});
    }
    auto &j = openJournal();
    const QStringList shift1 = column(j.grid, QStringLiteral("marka"));
    QStringList rows;
    auto *m = j.grid->dataSource();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->data(m->index(r, 1), Qt::DisplayRole).toString() + u'/' + m->data(m->index(r, 2), Qt::DisplayRole).toString() +
                    u'/' + m->data(m->index(r, 4), Qt::DisplayRole).toString();
    EXPECT_EQ(rows.join(u' '), QStringLiteral("КР-100/Покраска/0 КР-100/Покраска/5 КР-100/Сборка/0 КР-100/Сварка/0 "
                                              "ПЛ-200/Покраска/0 КР-100/Сварка/0"));
    // Shift 2 is only checked for names in non-decreasing order, so rows sharing a name may come
    // in any order.
    j.shift2Button->click();
    const QStringList names = column(j.grid, QStringLiteral("fio"));
    ASSERT_EQ(names.size(), 6);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
}

// The query's ok parameter is "ta", and only four rows are listed, so the null mark and "ta" are
// left out. The entry added without a mark shows "no", and the empty mark shows nothing.
TEST_F(JournalWindowTest, DrawsAcceptedMarksGreenAndOthersRedAndHidesNullAndTa) {
    add({.mark = QStringLiteral("ok")});
    add({.worker = 102, .mark = QStringLiteral("да")});
    add({.worker = 103});
    add({.worker = 104, .mark = QStringLiteral("")});
    add({.worker = 105, .mark = std::nullopt});
    add({.worker = 105, .mark = QStringLiteral("ta")});
    auto &j = openJournal();
    EXPECT_EQ(j.dm().Smena1.param(QStringLiteral("ok")).toString(), QStringLiteral("ta"));
    ASSERT_EQ(column(j.grid, QStringLiteral("ok")),
              (QStringList{QStringLiteral("ok"), QStringLiteral("да"), QStringLiteral("no"), QString()}));
    // Clearing the selection and current index keeps any highlight from tinting the OK cells being
    // sampled.
    j.grid->clearSelection();
    j.grid->setCurrentIndex({});
    const QImage img = j.grid->viewport()->grab().toImage();
    // Scans every pixel of the OK cell (column 10) for near-green and near-red, so a cell without
    // text shows neither colour, whatever its text colour would be.
    auto colours = [&](int row) {
        const QRect r = j.grid->visualRect(j.grid->model()->index(row, 10));
        bool green = false, red = false;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                green |= c.red() < 60 && c.green() > 100 && c.blue() < 60;
                red |= c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return std::pair{green, red};
    };
    EXPECT_EQ(colours(0), std::pair(true, false)) << "ok";
    EXPECT_EQ(colours(1), std::pair(true, false)) << "да";
    EXPECT_EQ(colours(2), std::pair(false, true)) << "no";
    EXPECT_EQ(colours(3), std::pair(false, false)) << "empty: a red cell with no text";
}

} // namespace
