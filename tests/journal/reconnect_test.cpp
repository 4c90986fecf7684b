// The journal after the server dropped the program's connection (a restart at night, a
// network drop): the server process is ended from another connection, as a restart
// would end it.
#include "journal_fixture.h"

#include "platform/data/dataset.h"

#include <gmock/gmock.h>


namespace {

const QString kConnectionLost =
    QStringLiteral("Связь с сервером базы данных прервана. Действие не выполнено; повторите его.");

class ReconnectTest : public JournalFixture {
protected:
    // Presses the journal's button; a button that is missing fails the test, it never
    // crashes it (a crash would leave the test's database behind).
    void press(journal::JournalWindow &j, const char *name) {
        auto *b = j.findChild<QPushButton *>(QString::fromUtf8(name));
        if (!b) {
            ADD_FAILURE() << "no button " << name;
            return;
        }
        b->click();
    }
    static QString value(platform::Connection &c, const QString &sql) {
        platform::Dataset d(c);
        d.setSql(sql);
        d.open();
        return d.field(d.fieldNames().value(0)).asString();
    }
    // Ends the server process of the program's connection and waits until it is gone.
    void dropConnection(journal::JournalWindow &j) {
        const QString pid = value(j.dm().ADO_DB, QStringLiteral("select pg_backend_pid()"));
        testsupport::Session killer(db, QStringLiteral("sys"), QStringLiteral("tovlamu"));
        ASSERT_EQ(value(killer.c, QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid)), QStringLiteral("1"));
    }
    QString entries() { return db.adminValue(QStringLiteral("select count(*) from accounts_dep.smena")); }
};

TEST_F(ReconnectTest, RefreshAfterADroppedConnectionShowsTheRowsWithoutABox) {
    add({});
    add({.worker = 102});
    auto &j = openJournal();
    // What the login sets up, and the change log relies on.
    j.dm().ADO_DB.setApplicationName(QStringLiteral("petrov"));
    j.dm().ADO_DB.setSessionSetting(QStringLiteral("kolvan.login"), QStringLiteral("Петров"));
    ASSERT_EQ(j.dm().Smena1.recordCount(), 2);
    dropConnection(j);
    add({.worker = 103});

    press(j, "Button8"); // "Обновить"
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(j.dm().Smena1.recordCount(), 3);
    EXPECT_EQ(value(j.dm().ADO_DB, QStringLiteral("select concat_ws('|', current_setting('DateStyle'), "
                                                  "current_setting('application_name'), "
                                                  "current_setting('kolvan.login'), current_setting('lock_timeout'))")),
              QStringLiteral("ISO, DMY|petrov|Петров|5s"));

    // A deletion after the drop is written to the change log under the typed name.
    dropConnection(j);
    ASSERT_TRUE(j.dm().Smena1.locate(QStringLiteral("w_id"), 103));
    press(j, "Button3"); // "Удалить", answered Yes
    EXPECT_EQ(entries(), QStringLiteral("2"));
    EXPECT_EQ(db.adminValue(QStringLiteral("select app_name from accounts_dep_audit.change_log where table_name='smena' "
                                           "and operation='DELETE'")),
              QStringLiteral("Петров"));
    EXPECT_EQ(j.dm().Smena1.recordCount(), 2);
    EXPECT_EQ(messages.boxes().size(), 1u) << "the question only: " << messages.summary().toStdString();
}

TEST_F(ReconnectTest, ADeletionCutOffHalfWayLeavesNothingAndTheNextRefreshWorks) {
    add({.hours = 5});
    add({.oper = 2, .hours = 3});
    testsupport::rebuildTimesheet(db);
    auto &j = openJournal();
    const QString pid = value(j.dm().ADO_DB, QStringLiteral("select pg_backend_pid()"));

    // Another foreman keeps the worker's timesheet row busy, so the deletion stops after
    // removing the entry, waiting to correct the day; the connection is cut meanwhile.
    testsupport::Session other(db, QStringLiteral("master"), QStringLiteral("master1"));
    platform::Transaction busy(other.c);
    other.exec(QStringLiteral("select accounts_dep.h_tabel_lock(101, 1, 3, 2024)"));
    // The deletion waits for the lock, and its connection is cut meanwhile.
    testsupport::cutOnceItWaitsForALock(db, pid, [&] { press(j, "Button3"); }); // "Удалить", answered Yes
    busy.commit();

    ASSERT_EQ(messages.boxes().size(), 2u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[1].kind, platform::BoxKind::StandardError);
    EXPECT_EQ(messages.boxes()[1].text, kConnectionLost);
    EXPECT_THAT(messages.boxes()[1].details.toStdString(), ::testing::HasSubstr("terminating connection"));
    EXPECT_EQ(entries(), QStringLiteral("2")) << "nothing of the deletion stays";
    EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0"));

    messages.clear();
    press(j, "Button8");
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(j.dm().Smena1.recordCount(), 2);
    press(j, "Button3"); // and the deletion works again
    EXPECT_EQ(entries(), QStringLiteral("1"));
    EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0"));
}

TEST_F(ReconnectTest, WhileTheServerCannotBeReachedTheErrorIsShownAndTheJournalStaysForALaterTry) {
    add({});
    auto &j = openJournal();
    dropConnection(j);
    // New connections of the login fail, as they would while the server is down.
    db.admin(QStringLiteral("revoke connect on database %1 from public, kolvan_user").arg(db.name()));

    press(j, "Button8");
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::StandardError);
    EXPECT_EQ(messages.boxes()[0].text, kConnectionLost);
    EXPECT_THAT(messages.boxes()[0].details.toStdString(), ::testing::HasSubstr("CONNECT privilege"));
    EXPECT_TRUE(j.isVisible());

    db.admin(QStringLiteral("grant connect on database %1 to kolvan_user").arg(db.name()));
    messages.clear();
    press(j, "Button8");
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(j.dm().Smena1.recordCount(), 1);
}

} // namespace
