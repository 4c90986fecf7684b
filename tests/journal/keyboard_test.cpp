// Keys as a foreman uses them, through the real windows: Tab leaves a date box, Escape in
// an open drop-down closes only the drop-down.
#include "entry_fixture.h"

#include "platform/widgets/data_grid.h"
#include "reports/reports_window.h"
#include "reports/timesheet_window.h"
#include "timesheet/month_rebuild.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>

namespace {

using testsupport::type;

class KeyboardTest : public EntryFixture {
protected:
    // Runs inside in the window that opens, shown by open.
    static void inWindow(QDialog &window, const std::function<void()> &inside, const std::function<void()> &open) {
        whileShown(window, inside, open);
    }
    // The window becomes the active one, as it is for a user typing into it.
    static void activate(QWidget &window) {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    static QString focusName() {
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("(none)");
    }
    // Presses a key where a keyboard would send it: to the open drop-down, or else to
    // the control with the focus.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget *target = QApplication::activePopupWidget();
        if (target && target->focusWidget()) target = target->focusWidget();
        if (!target) target = QApplication::focusWidget();
        if (!target) {
            ADD_FAILURE() << "no control has the focus";
            return;
        }
        QTest::keyClick(target, k, m);
    }
};

struct DateBoxCase {
    const char *window;
    const char *box;
    const char *next;     // the control Tab moves to
    const char *previous; // the control Shift+Tab moves to
};

std::ostream &operator<<(std::ostream &os, const DateBoxCase &c) { return os << c.window << "." << c.box; }

class DateBoxTabTest : public KeyboardTest, public ::testing::WithParamInterface<DateBoxCase> {
protected:
    // Opens the window of the case and runs inside in it.
    void inCaseWindow(const std::function<void(QWidget &)> &inside) {
        auto &j = openJournal();
        const QString window = QString::fromUtf8(GetParam().window);
        if (window == QLatin1String("journal")) {
            activate(j);
            inside(j);
        } else if (window == QLatin1String("reports")) {
            auto &r = *app::forms().Form18;
            inWindow(r, [&] { activate(r); inside(r); }, [&] { j.summaryReportsAction->trigger(); });
        } else {
            inWindow(dialog(), [&] { activate(dialog()); inside(dialog()); }, [&] { j.editButton->click(); });
        }
    }
};

TEST_P(DateBoxTabTest, TabAndShiftTabLeaveTheDateBoxWhileArrowsAndDigitsWorkInside) {
    const DateBoxCase &c = GetParam();
    add({});
    QString afterTab, afterBacktab, changedByKeys;
    inCaseWindow([&](QWidget &w) {
        auto *box = child<QDateEdit>(&w, c.box);
        box->setDate(QDate(2024, 3, 6));
        box->setFocus(Qt::TabFocusReason); // on the day
        key(Qt::Key_Tab);
        afterTab = focusName();
        box->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        afterBacktab = focusName();

        box->setFocus(Qt::TabFocusReason); // on the day
        type(box, QStringLiteral("15042025")); // each section full moves on to the next
        key(Qt::Key_Up);                       // the year
        key(Qt::Key_Left);                     // back in the month
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        key(Qt::Key_Down);
        changedByKeys = box->date().toString(QStringLiteral("dd.MM.yyyy")) + u' ' + focusName();
    });
    EXPECT_EQ(afterTab, QString::fromUtf8(c.next));
    EXPECT_EQ(afterBacktab, QString::fromUtf8(c.previous));
    EXPECT_EQ(changedByKeys, QStringLiteral("15.03.2026 ") + QString::fromUtf8(c.box));
}

INSTANTIATE_TEST_SUITE_P(Windows, DateBoxTabTest,
                         ::testing::Values(DateBoxCase{"journal", "DateT", "RadioButton1", "Button4"},
                                           DateBoxCase{"reports", "DTPicker1", "DTPicker2", "RadioGroup1Item0"},
                                           DateBoxCase{"reports", "DTPicker2", "Button4", "DTPicker1"},
                                           DateBoxCase{"entry", "DTimeP", "Edit4", "Edit6"}),
                         [](const auto &info) {
                             return std::string(info.param.window) + "_" + std::string(info.param.box);
                         });

// Tab and Shift+Tab leave a grid for the window's other controls and keep its current row;
// the arrows move the row. (The journal's day has two entries, the timesheet one worker.)
TEST_F(KeyboardTest, TabLeavesAGridAndArrowsMoveWithinIt) {
    add({.docItem = kLine});
    add({.docItem = kLine});
    auto &j = openJournal();
    struct Seen {
        QString afterTab, afterBacktab;
        int rows = 0, rowBefore = -1, rowAfterTabs = -1, rowAfterDown = -1;
    };
    auto tabAround = [&](QWidget &window, platform::DataGrid *grid) {
        Seen s;
        activate(window);
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(grid->model()->index(0, 1));
        s.rows = grid->model()->rowCount();
        s.rowBefore = grid->currentIndex().row();
        key(Qt::Key_Tab);
        s.afterTab = focusName();
        grid->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        s.afterBacktab = focusName();
        s.rowAfterTabs = grid->currentIndex().row();
        grid->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Down);
        s.rowAfterDown = grid->currentIndex().row();
        return s;
    };
    auto expectLeft = [](const Seen &s, const QString &grid) {
        SCOPED_TRACE(grid.toStdString());
        EXPECT_EQ(s.rowBefore, 0) << "the grid shows rows";
        EXPECT_NE(s.afterTab, grid);
        EXPECT_NE(s.afterTab, QStringLiteral("(none)"));
        EXPECT_NE(s.afterBacktab, grid);
        EXPECT_NE(s.afterBacktab, QStringLiteral("(none)"));
        EXPECT_EQ(s.rowAfterTabs, s.rowBefore);
        EXPECT_EQ(s.rowAfterDown, std::min(s.rowBefore + 1, s.rows - 1)); // the last row stays
    };

    expectLeft(tabAround(j, child<platform::DataGrid>(&j, "DBGrid2")), QStringLiteral("DBGrid2"));

    timesheet::rebuildMonth(j.dm(), kWednesday.month(), kWednesday.year()); // rows for the timesheet's grid
    auto &t = *app::forms().Form19;
    Seen timesheet;
    whileShown(t, [&] { timesheet = tabAround(t, child<platform::DataGrid>(&t, "DBGrid1")); },
               [&] { j.timesheetAction->trigger(); });
    expectLeft(timesheet, QStringLiteral("DBGrid1"));
}

// Tab, "9,5", Tab, "8", Tab, Tab, "1", Enter from "Кол-во": the defects land in "Брак"
// and the entry keeps its date.
TEST_F(KeyboardTest, TypingOnPastTheDateBoxFillsTheDefectsAndKeepsTheDate) {
    const qint64 id = add({.pieces = 4, .hours = 2, .docItem = kLine});
    auto &j = openJournal();
    auto &d = dialog();
    whileShown(
        d,
        [&] {
            activate(d);
            auto *quantity = child<QLineEdit>(&d, "Edit3");
            quantity->setFocus(Qt::TabFocusReason);
            quantity->selectAll();
            type(quantity, QStringLiteral("9,5"));
            key(Qt::Key_Tab);
            EXPECT_EQ(focusName(), QStringLiteral("Edit6"));
            child<QLineEdit>(&d, "Edit6")->selectAll();
            type(child<QLineEdit>(&d, "Edit6"), QStringLiteral("8"));
            key(Qt::Key_Tab);
            key(Qt::Key_Tab);
            EXPECT_EQ(focusName(), QStringLiteral("Edit4"));
            child<QLineEdit>(&d, "Edit4")->selectAll();
            type(child<QLineEdit>(&d, "Edit4"), QStringLiteral("1"));
            key(Qt::Key_Return);
        },
        [&] { j.editButton->click(); });
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(entryRow(id, QStringLiteral("kol_vo, time, data, brak")), QStringLiteral("9.5|8|2024-03-06|1"));
    EXPECT_EQ(count(QStringLiteral("accounts_dep.h_tabel"), QStringLiteral("month <> 3")), QStringLiteral("0"));
}

// The first Escape closes the open list and keeps what was chosen and typed; the second
// closes the window.
TEST_F(KeyboardTest, EscapeInAnOpenListClosesOnlyTheList) {
    add({.docItem = kLine});
    auto &j = openJournal();
    struct Seen {
        bool listClosed = false, windowOpen = false, closedBySecond = false;
    };
    auto escapeTwice = [&](QDialog &window, QComboBox *list) {
        Seen s;
        activate(window);
        list->setFocus(Qt::TabFocusReason);
        list->showPopup();
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << list->objectName().toStdString();
        key(Qt::Key_Escape);
        s.listClosed = QApplication::activePopupWidget() == nullptr;
        s.windowOpen = window.isVisible();
        key(Qt::Key_Escape);
        s.closedBySecond = !window.isVisible();
        return s;
    };
    auto expectClosedInTurn = [](const Seen &s, const char *what) {
        EXPECT_TRUE(s.listClosed) << what;
        EXPECT_TRUE(s.windowOpen) << what;
        EXPECT_TRUE(s.closedBySecond) << what;
    };

    // The entry dialog in add mode, with a quantity typed.
    auto &d = dialog();
    QString typed;
    Seen entry;
    whileShown(
        d,
        [&] {
            auto *requisitions = child<QComboBox>(&d, "LCB_id_doc");
            requisitions->setCurrentIndex(requisitions->findText(QStringLiteral("Заявка № 15 от 01.03.2024")));
            entry = escapeTwice(d, requisitions);
        },
        [&] { j.addButton->click(); });
    expectClosedInTurn(entry, "Заявка");

    // The material window over an entry being edited.
    Seen goods;
    whileShown(
        d,
        [&] {
            whileShown(
                materialWindow(), [&] { goods = escapeTwice(materialWindow(), child<QComboBox>(&materialWindow(), "LCB_id_gds_use")); },
                [&] { child<QPushButton>(&d, "Button5")->click(); });
            EXPECT_TRUE(d.isVisible()) << "the entry dialog stays";
        },
        [&] { j.editButton->click(); });
    expectClosedInTurn(goods, "ТМЦ");

    // The timesheet's month list.
    auto &t = *app::forms().Form19;
    Seen month;
    whileShown(t, [&] { month = escapeTwice(t, child<QComboBox>(&t, "ComboBox1")); }, [&] { j.timesheetAction->trigger(); });
    expectClosedInTurn(month, "Месяц");
}

} // namespace

namespace {

// Each opening in add mode starts at "Заявка", also after a use that ended on "Выход".
TEST_F(KeyboardTest, EveryNewEntryStartsAtTheRequisition) {
    auto &j = openJournal();
    auto &d = dialog();
    QStringList startedAt;
    for (int opening = 1; opening <= 2; ++opening)
        whileShown(
            d,
            [&] {
                activate(d);
                startedAt << focusName();
                child<QPushButton>(&d, "Button2")->setFocus(Qt::TabFocusReason); // "Выход"
                key(Qt::Key_Return);
            },
            [&] { j.addButton->click(); });
    EXPECT_EQ(startedAt, (QStringList{QStringLiteral("LCB_id_doc"), QStringLiteral("LCB_id_doc")}));
}

} // namespace
