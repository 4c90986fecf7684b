#include "db/data_module.h"
#include "timesheet/upkeep.h"
#include "platform/data/connection.h"
#include "platform/data/db_error.h"
#include "timesheet/month_rebuild.h"
#include "reports_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using reportstest::Entry;
using reportstest::hours;

constexpr int kMarch = 3, kYear = 2021;
QDate march(int day) { return QDate(kYear, kMarch, day); }

class MonthRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        // A mix of shifts: two entries of one day in one shift, overtime only, a day of 0
        // hours, the 31st, a worker code of nobody, and entries just outside the month.
        reportstest::addAll(db, std::vector<Entry>{
            Entry{.worker = 101, .shift = 1, .day = march(5), .hours = 6},
            Entry{.worker = 101, .shift = 1, .day = march(5), .hours = 4},
            Entry{.worker = 101, .shift = 1, .day = march(6), .hours = 8},
            Entry{.worker = 101, .shift = 2, .day = march(9), .hours = 9},
            Entry{.worker = 102, .shift = 3, .day = march(1), .hours = 8},
            Entry{.worker = 102, .shift = 2, .day = march(31), .hours = 12},
            Entry{.worker = 103, .shift = 4, .day = march(6), .hours = 3},
            Entry{.worker = 104, .shift = 1, .day = march(10), .hours = 0},
            Entry{.worker = 999, .shift = 1, .day = march(2), .hours = 7},
            Entry{.worker = 101, .shift = 1, .day = QDate(2021, 2, 28), .hours = 5},
            Entry{.worker = 101, .shift = 1, .day = QDate(2021, 4, 1), .hours = 5},
        });
        // What the timesheet held before: a row of a worker without entries, a wrong day,
        // and a February row that is not the rebuild's business.
        reportstest::addAll(db, {hours(105, 1, 3, 2021, {{1, 8}}), hours(101, 1, 3, 2021, {{5, 3}}),
                                 hours(101, 1, 2, 2021, {{1, 1}, {5, 1}})});
    }

    // Rows of March 2021 that differ, either way, from what the entries give.
    QString differencesInMarch() {
        const QString cols = QStringLiteral(
            "w_id, smena, month, year, d1,d2,d3,d4,d5,d6,d7,d8,d9,d10,d11,d12,d13,d14,d15,d16,d17,d18,d19,d20,d21,d22,d23,"
            "d24,d25,d26,d27,d28,d29,d30,d31");
        const QString month = QStringLiteral(" where month=3 and year=2021");
        return db.adminValue(QStringLiteral("select count(*) from (((select %1 from accounts_dep.h_tabel%2) except all "
                                            "(select %1 from accounts_dep.v_h_tabel_expected%2)) union all ((select %1 from "
                                            "accounts_dep.v_h_tabel_expected%2) except all (select %1 from "
                                            "accounts_dep.h_tabel%2))) x")
                                 .arg(cols, month));
    }
    QString february() { return reportstest::timesheetOf(db, 2, 2021); }

    testsupport::TestDatabase db;
};

TEST_F(MonthRebuildTest, MakesTheMonthEqualToItsEntriesDayByDay) {
    db::DataModule dm(db.defaults());
    const QString before = february();
    std::vector<int> progress;
    const timesheet::MonthRebuilt done =
        timesheet::rebuildMonth(dm, kMarch, kYear, [&](int day, int days) {
            EXPECT_EQ(days, 31);
            progress.push_back(day);
        });

    EXPECT_EQ(differencesInMarch(), QStringLiteral("0"));
    // Spelled out: both entries of the 5th added up, overtime in a row of its own, a
    // day of 0 hours still makes a row, nobody else is left.
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(concat_ws(':', w_id, smena, d1, d5, d6, d9, d10, d31), ' ' "
                                           "order by w_id, smena) from accounts_dep.h_tabel where month=3 and year=2021")),
              QStringLiteral("101:1:0:10:8:0:0:0 101:2:0:0:0:9:0:0 102:2:0:0:0:0:0:12 102:3:8:0:0:0:0:0 "
                             "103:4:0:0:3:0:0:0 104:1:0:0:0:0:0:0 999:1:0:0:0:0:0:0"));
    EXPECT_EQ(february(), before);

    std::vector<int> everyDay(31);
    for (int d = 1; d <= 31; ++d) everyDay[size_t(d - 1)] = d;
    EXPECT_EQ(progress, everyDay);
    // One statement a week, however many workers: the lock, the deletion and 5 weeks.
    EXPECT_EQ(done.days, 31);
    EXPECT_EQ(done.statements, 7);
}

TEST_F(MonthRebuildTest, RunTwiceLeavesTheSameRows) {
    db::DataModule dm(db.defaults());
    timesheet::rebuildMonth(dm, kMarch, kYear);
    const QString first = reportstest::timesheetOf(db, kMarch, kYear);
    timesheet::rebuildMonth(dm, kMarch, kYear);
    EXPECT_EQ(reportstest::timesheetOf(db, kMarch, kYear), first);
    EXPECT_EQ(differencesInMarch(), QStringLiteral("0"));
}

TEST_F(MonthRebuildTest, MonthWithoutEntriesLosesEveryRow) {
    db.admin(QStringLiteral("delete from accounts_dep.smena where data between '2021-03-01' and '2021-03-31'"));
    db::DataModule dm(db.defaults());
    const QString before = february();
    timesheet::rebuildMonth(dm, kMarch, kYear);
    EXPECT_EQ(reportstest::timesheetOf(db, kMarch, kYear), QString());
    EXPECT_EQ(february(), before);
}

TEST_F(MonthRebuildTest, FailureHalfwayLeavesTheMonthAsItWas) {
    // The server refuses the row of worker 107, whose month begins on the 15th: by then the
    // month has been deleted and 14 days written.
    reportstest::addAll(db, std::vector<Entry>{Entry{.worker = 107, .shift = 1, .day = march(15), .hours = 8}});
    db.admin(QStringLiteral(
        "create function public.refuse_107() returns trigger language plpgsql as $$ begin "
        "if new.w_id = 107 then raise exception 'worker 107 refused'; end if; return new; end $$; "
        "create trigger refuse_107 before insert or update on accounts_dep.h_tabel "
        "for each row execute function public.refuse_107();"));
    const QString before = reportstest::timesheetOf(db, kMarch, kYear);
    ASSERT_NE(before, QString());

    struct Injection {
        const char *what;
        timesheet::RebuildProgress progress;
        const char *message;
    };
    const Injection injections[] = {
        {"the server refuses the rows of the 15th", {}, "worker 107 refused"},
        {"the rebuild is stopped after day 10",
         [](int day, int) {
             if (day == 10) throw platform::DbError(QStringLiteral("stopped after day 10"));
         },
         "stopped after day 10"},
    };
    db::DataModule dm(db.defaults());
    for (const Injection &i : injections) {
        try {
            timesheet::rebuildMonth(dm, kMarch, kYear, i.progress);
            ADD_FAILURE() << i.what << ": the rebuild did not fail";
        } catch (const platform::DbError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(i.message))) << e.message().toStdString();
        }
        EXPECT_FALSE(dm.ADO_DB.inTransaction()) << i.what;
        EXPECT_EQ(reportstest::timesheetOf(db, kMarch, kYear), before) << i.what;
    }
    // The connection works on: once the server accepts the row, the month is rebuilt.
    db.admin(QStringLiteral("drop trigger refuse_107 on accounts_dep.h_tabel"));
    timesheet::rebuildMonth(dm, kMarch, kYear);
    EXPECT_EQ(differencesInMarch(), QStringLiteral("0"));
}

TEST_F(MonthRebuildTest, AMonthClosedForPayrollKeepsItsTimesheet) {
    db.admin(QStringLiteral("update accounts_dep.smena set ok = 'ok'; "
                            "insert into accounts_dep.month_close (year, month, closed) values (2021, 3, true) "
                            "on conflict (year, month) do update set closed = true"));
    const QString before = reportstest::timesheetOf(db, kMarch, kYear);
    db::DataModule dm(db.defaults());
    try {
        timesheet::rebuildMonth(dm, kMarch, kYear);
        ADD_FAILURE() << "a closed month was rebuilt";
    } catch (const platform::ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Месяц 03.2021 закрыт для расчёта зарплаты: его табель не перестраивается."));
    }
    EXPECT_FALSE(dm.ADO_DB.inTransaction());
    EXPECT_EQ(reportstest::timesheetOf(db, kMarch, kYear), before);
    // The next month is open.
    timesheet::rebuildMonth(dm, 4, kYear);
}

TEST_F(MonthRebuildTest, ForemanRebuilds) {
    db::DataModule dm(db.defaults());
    dm.ADO_DB.close();
    dm.ADO_DB.setConnectionString(db.driverText(QStringLiteral("master"), QStringLiteral("master1")));
    dm.ADO_DB.open();
    timesheet::rebuildMonth(dm, kMarch, kYear);
    EXPECT_EQ(differencesInMarch(), QStringLiteral("0"));
}

TEST_F(MonthRebuildTest, EntrySavedDuringTheRebuildKeepsItsHours) {
    // Worker 105 has an entry on the 20th that the timesheet does not show yet.
    reportstest::addAll(db, std::vector<Entry>{Entry{.worker = 105, .shift = 1, .day = march(20), .hours = 8}});
    db::DataModule dm(db.defaults());
    std::atomic<bool> saved{false};
    std::thread other;
    timesheet::rebuildMonth(dm, kMarch, kYear, [&](int day, int) {
        if (day != 3) return;
        // Another client saves a second entry of the 20th, with its timesheet upkeep,
        // while the rebuild is still to write that day.
        other = std::thread([&] {
            db::DataModule client(db.defaults());
            platform::Transaction t(client.ADO_DB);
            platform::Command insert(client.ADO_DB);
            insert.setSql(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                                         "color, time, ok, vvod, prize, id_doc, id_doc_item) values "
                                         "(105, 1, 1, 1, 1, 0, '2021-03-20', 1, 0, 4, 'no', '2021-03-20', 0, 0, 0)"));
            insert.execute();
            timesheet::syncTimesheetDay(client, 105, 1, march(20));
            t.commit();
            saved = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(saved) << "the save's upkeep must wait for the rebuild";
    });
    other.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(db.adminValue(QStringLiteral("select d20 from accounts_dep.h_tabel where w_id=105 and smena=1 and month=3 "
                                           "and year=2021")),
              QStringLiteral("12"));
    EXPECT_EQ(differencesInMarch(), QStringLiteral("0"));
}

// Months shorter than 31 days: an entry on the next month's 1st belongs to the next month,
// never to a day past the month's end, and makes no row of its own in the month.
struct ShortMonthCase {
    const char *name;
    int month;
    int year;
    const char *rows; // w_id:smena:d<last day>:d29:d30:d31 of workers 106 and 108
};

std::ostream &operator<<(std::ostream &os, const ShortMonthCase &c) { return os << c.name; }

class ShortMonthRebuildTest : public MonthRebuildTest, public ::testing::WithParamInterface<ShortMonthCase> {};

TEST_P(ShortMonthRebuildTest, TheNextMonthsFirstStaysOutOfTheMonth) {
    const ShortMonthCase &c = GetParam();
    const QDate first(c.year, c.month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    reportstest::addAll(db, std::vector<Entry>{
                                Entry{.worker = 108, .shift = 1, .day = last, .hours = 6},
                                Entry{.worker = 108, .shift = 1, .day = first.addMonths(1), .hours = 9},
                                Entry{.worker = 106, .shift = 2, .day = first.addMonths(1), .hours = 7},
                            });
    db::DataModule dm(db.defaults());
    const timesheet::MonthRebuilt done = timesheet::rebuildMonth(dm, c.month, c.year);
    EXPECT_EQ(done.days, last.day());
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(concat_ws(':', w_id, smena, d%1, d29, d30, d31), ' ' "
                                           "order by w_id, smena) from accounts_dep.h_tabel where month=%2 and year=%3 "
                                           "and w_id in (106, 108)")
                                .arg(last.day())
                                .arg(c.month)
                                .arg(c.year)),
              QString::fromUtf8(c.rows));
}

INSTANTIATE_TEST_SUITE_P(MonthRebuildTest, ShortMonthRebuildTest,
                         ::testing::Values(ShortMonthCase{"April", 4, 2021, "108:1:6:0:6:0"},
                                           ShortMonthCase{"February", 2, 2021, "108:1:6:0:0:0"},
                                           ShortMonthCase{"LeapFebruary", 2, 2024, "108:1:6:6:0:0"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
