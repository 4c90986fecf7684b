/*
 * Checks that the timesheet rows in accounts_dep.h_tabel follow the journal entries when each save
 * calls timesheet::upkeepAfterSave in the entry's own transaction and each removal goes through
 * journal::deleteEntry. The fixture's save() ties the insert and the upkeep into one commit, and
 * row() reads a row back as days 1 to 6 plus the sum of days 7 to 31. The tests cover adding to a
 * day, a separate row per shift, a rollback when the timesheet write fails, and two data modules
 * contending for one row. A seeded random run of saves and deletions from two clients is then
 * checked against the month rebuild through timesheetDifferences.
 */
#include "db/data_module.h"
#include "timesheet/upkeep.h"
#include "journal/entry_row_actions.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/builders.h"
#include "support/test_db.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>


namespace {

// Each test seeds the catalog into its own database and builds the data modules it needs.
class HoursUpkeepTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::seedCatalog(db); }

    // An entry of operation 1 written on the data module's connection; returns its id.
    static qint64 insertEntry(db::DataModule &dm, int w, int shift, const QDate &day, int hours) {
        return testsupport::add(dm.ADO_DB, {.worker = w, .shift = shift, .day = day, .pieces = 1, .price = 1, .hours = hours});
    }
    // Saves a new entry as one action: the entry and its timesheet day in one transaction.
    static qint64 save(db::DataModule &dm, int w, int shift, const QDate &day, int hours) {
        // If the insert or the upkeep throws, commit is never reached. The failure test checks
        // that neither the entry nor the row then remains.
        platform::Transaction t(dm.ADO_DB);
        qint64 id = insertEntry(dm, w, shift, day, hours);
        // Upkeep receives the worker, shift and day keys that the save touched.
        timesheet::upkeepAfterSave(dm, {{w, shift, day}});
        t.commit();
        return id;
    }
    static void remove(db::DataModule &dm, qint64 id) { journal::deleteEntry(dm, id); }
    // For example, "0,0,0,0,8,0 0" means 8 hours on day 5 and nothing from day 7 to day 31. The
    // result is "none" when the worker has no row for that shift and month.
    QString row(int w, int shift, int month = 3) {
        return db.adminValue(QStringLiteral("select coalesce((select concat_ws(',', d1,d2,d3,d4,d5,d6) || ' ' || "
                                            "(d7+d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+d19+d20+d21+d22+d23+d24+d25+d26+"
                                            "d27+d28+d29+d30+d31) from accounts_dep.h_tabel where w_id=%1 and smena=%2 and "
                                            "month=%3 and year=2024), 'none')")
                                 .arg(w)
                                 .arg(shift)
                                 .arg(month));
    }
    testsupport::TestDatabase db;
};

TEST_F(HoursUpkeepTest, FirstEntryInsertsTheRowAndASecondAddsToTheDay) {
    db::DataModule dm(db.defaults());
    const QDate d5(2024, 3, 5);
    save(dm, 101, 1, d5, 8);
    EXPECT_EQ(row(101, 1), QStringLiteral("0,0,0,0,8,0 0"));
    save(dm, 101, 1, d5, 3);
    EXPECT_EQ(row(101, 1), QStringLiteral("0,0,0,0,11,0 0"));
    save(dm, 101, 4, d5, 2);
    // Overtime is kept as shift 4, so it lands in a second row and leaves shift 1's total alone.
    EXPECT_EQ(row(101, 4), QStringLiteral("0,0,0,0,2,0 0")) << "overtime keeps a row of its own";
    EXPECT_EQ(row(101, 1), QStringLiteral("0,0,0,0,11,0 0"));
    save(dm, 101, 1, QDate(2024, 3, 31), 0);
    EXPECT_EQ(row(101, 1), QStringLiteral("0,0,0,0,11,0 0")) << "0 hours is written as 0 into d31";
    EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0"));
}

TEST_F(HoursUpkeepTest, AFailureInsideTheActionLeavesNeitherEntryNorTimesheet) {
    db::DataModule dm(db.defaults());
    db.admin(QStringLiteral("create function accounts_dep.t_fail() returns trigger language plpgsql as "
                            "$$ begin raise exception 'timesheet unavailable'; end $$; "
                            "create trigger t_fail before insert on accounts_dep.h_tabel "
                            "for each row execute function accounts_dep.t_fail();"));
    // The trigger makes the upkeep's row insert throw inside save(), after the entry has been
    // inserted.
    EXPECT_THROW(save(dm, 101, 1, QDate(2024, 3, 5), 8), platform::DbError);
    EXPECT_FALSE(dm.ADO_DB.inTransaction());
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("0"));
    EXPECT_EQ(row(101, 1), QStringLiteral("none"));
}

TEST_F(HoursUpkeepTest, TwoClientsSavingTheFirstEntriesOfAMonthAtOnceLeaveOneCompleteRow) {
    db::DataModule a(db.defaults());
    db::DataModule b(db.defaults());
    // This is PostgreSQL's session-wide lock timeout. B's wait for the row lock held by A fails
    // after 300 ms instead of blocking the test.
    b.runControl(QStringLiteral("select set_config('lock_timeout', '300ms', false)"));
    const QDate d5(2024, 3, 5);
    // A saves and holds its transaction open: B's upkeep of the same row must wait for it,
    // here until B's short lock timeout runs out, and nothing of B's save stays.
    {
        platform::Transaction ta(a.ADO_DB);
        insertEntry(a, 101, 1, d5, 8);
        timesheet::upkeepAfterSave(a, {{101, 1, d5}});
        // A has not committed, so B's upkeep must wait for A's row and fails on the timeout. B's
        // own entry insert is rolled back with it.
        EXPECT_THROW(save(b, 101, 1, d5, 3), platform::DbError);
        EXPECT_FALSE(b.ADO_DB.inTransaction());
        ta.commit();
    }
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("1"));
    // Once A has committed, B's save goes through and its total includes A's entry.
    save(b, 101, 1, d5, 3);
    // B does not create a second row. It adds its 3 hours to A's 8, giving 11 on day 5.
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from accounts_dep.h_tabel")), QStringLiteral("1"));
    EXPECT_EQ(row(101, 1), QStringLiteral("0,0,0,0,11,0 0"));
}

TEST_F(HoursUpkeepTest, ARandomRunOfSavesAndDeletionsFromTwoClientsMatchesTheRebuild) {
    db::DataModule a(db.defaults());
    db::DataModule b(db.defaults());
    struct Entry {
        qint64 id;
        int w, shift;
        QDate day;
    };
    std::vector<Entry> entries;
    // The seed is fixed, so every run makes the same 300 steps.
    QRandomGenerator rng(20261212);
    for (int step = 0; step < 300; ++step) {
        db::DataModule &dm = rng.bounded(2) ? a : b;
        // A save happens when nothing is left to delete, and otherwise about 60 times in 100. The
        // rest delete a remembered entry.
        if (entries.empty() || rng.bounded(100) < 60) {
            // Workers 101 to 103, shifts 1 to 4 and days 1 to 4 of February or March keep
            // collisions on the same rows frequent. Hours run from 0 to 12.
            Entry e{0, 101 + int(rng.bounded(3)), 1 + int(rng.bounded(4)),
                    QDate(2024, 2 + int(rng.bounded(2)), 1 + int(rng.bounded(4)))};
            e.id = save(dm, e.w, e.shift, e.day, int(rng.bounded(13)));
            entries.push_back(e);
        } else {
            size_t i = rng.bounded(quint32(entries.size()));
            Entry e = entries[i];
            // The entry is forgotten before removal, so no later step deletes it twice.
            entries.erase(entries.begin() + long(i));
            remove(dm, e.id);
        }
    }
    EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0"));
}

} // namespace
