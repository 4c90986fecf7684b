// Waiting for another user: a read-only login cannot hold up the timesheet upkeep, and a
// wait for a writer that keeps the data busy ends with a message, leaving nothing
// half-written.
#include "journal_fixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class LockWaitTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        add({.hours = 5});
        add({.oper = 2, .hours = 3});
        testsupport::rebuildTimesheet(db);
    }
    QPushButton *deleteButton(journal::JournalWindow &j) { return j.findChild<QPushButton *>(QStringLiteral("Button3")); }
    QString entries() { return db.adminValue(QStringLiteral("select count(*) from accounts_dep.smena")); }
    QString day() {
        return db.adminValue(QStringLiteral("select d6 from accounts_dep.h_tabel where w_id=101 and smena=1"));
    }
};

TEST_F(LockWaitTest, TheEconomistCannotHoldUpAForemansDeletion) {
    testsupport::Session econom(db, QStringLiteral("econom"), QStringLiteral("econom1"));
    platform::Transaction t(econom.c);
    // The key the upkeep once locked with an advisory lock, which any login may take.
    econom.exec(QStringLiteral("select pg_advisory_lock(101, 202403001)"));
    // Everything else that would lock what the upkeep needs is refused.
    for (const char *sql : {"select accounts_dep.h_tabel_lock(101, 1, 3, 2024)",
                            "select * from accounts_dep.h_tabel_lock_key for update",
                            "select * from accounts_dep.h_tabel for share",
                            "select * from accounts_dep.smena for key share",
                            "lock table accounts_dep.h_tabel in share mode"})
        EXPECT_NE(econom.refusal(QString::fromUtf8(sql)), "") << sql;

    auto &j = openJournal();
    QElapsedTimer clock;
    clock.start();
    deleteButton(j)->click(); // answered Yes
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(messages.boxes().size(), 1u) << "the question only: " << messages.summary().toStdString();
    EXPECT_EQ(entries(), QStringLiteral("1"));
    EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0"));
}

TEST_F(LockWaitTest, AWaitThatRunsOutEndsTheDeletionWithAMessageAndWritesNothing) {
    auto &j = openJournal();
    j.dm().ADO_DB.setSessionSetting(QStringLiteral("lock_timeout"), QStringLiteral("300ms"));
    {
        // Another foreman is saving an entry of the same worker's day.
        testsupport::Session other(db, QStringLiteral("master"), QStringLiteral("master1"));
        platform::Transaction busy(other.c);
        other.exec(QStringLiteral("select accounts_dep.h_tabel_lock(101, 1, 3, 2024)"));

        deleteButton(j)->click(); // answered Yes
        ASSERT_EQ(messages.boxes().size(), 2u) << messages.summary().toStdString();
        EXPECT_EQ(messages.boxes()[1].text, QStringLiteral("Данные заняты другим пользователем, повторите позже"));
        EXPECT_EQ(entries(), QStringLiteral("2")) << "the entry removed before the wait is back";
        EXPECT_EQ(day(), QStringLiteral("8"));
        EXPECT_FALSE(j.dm().ADO_DB.inTransaction());
    }
    // The other user is done: the same deletion goes through.
    messages.clear();
    deleteButton(j)->click();
    EXPECT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(entries(), QStringLiteral("1"));
    EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0"));
}

TEST_F(LockWaitTest, TheHourglassShowsWhileTheWaitForAHeldLockLasts) {
    auto &j = openJournal();
    j.dm().ADO_DB.setSessionSetting(QStringLiteral("lock_timeout"), QStringLiteral("1500ms"));
    testsupport::Session other(db, QStringLiteral("master"), QStringLiteral("master1"));
    platform::Transaction busy(other.c);
    other.exec(QStringLiteral("select accounts_dep.h_tabel_lock(101, 1, 3, 2024)"));
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The window's thread is held in the statement: another thread looks at the cursor
    // the program shows meanwhile.
    std::atomic<int> shapeMeanwhile{-1};
    std::thread look([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const QCursor *c = QGuiApplication::overrideCursor();
        shapeMeanwhile = c ? int(c->shape()) : int(Qt::ArrowCursor);
    });
    QElapsedTimer clock;
    clock.start();
    deleteButton(j)->click(); // answered Yes; waits for the lock, then gives up
    const qint64 waited = clock.elapsed();
    look.join();
    ASSERT_GT(waited, 700) << "the deletion did not wait for the lock";
    EXPECT_EQ(shapeMeanwhile.load(), int(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass is gone after the wait";
    ASSERT_EQ(messages.boxes().size(), 2u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[1].text, QStringLiteral("Данные заняты другим пользователем, повторите позже"));
}

} // namespace
