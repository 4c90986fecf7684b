// The connection after the server dropped it (restart, network), and its session
// settings. The server process of a connection is ended from another connection of the
// same login, as a restart would end it.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/test_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.admin(QStringLiteral("create table accounts_dep.t_probe(id integer primary key); grant select, insert, "
                                "update, delete on accounts_dep.t_probe to sys;"));
        conn.setConnectionString(db.driverText());
        conn.open();
        other.setConnectionString(db.driverText());
        other.open();
    }
    static QString value(Connection &c, const QString &sql) {
        Dataset d(c);
        d.setSql(sql);
        d.open();
        return d.field(d.fieldNames().value(0)).asString();
    }
    static int exec(Connection &c, const QString &sql) {
        Command cmd(c);
        cmd.setSql(sql);
        return cmd.execute();
    }
    // Ends the server process of conn and waits until it is gone.
    void dropConnection() {
        const QString pid = value(conn, QStringLiteral("select pg_backend_pid()"));
        ASSERT_EQ(value(other, QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid)), QStringLiteral("1"));
    }
    QString rows() { return db.adminValue(QStringLiteral("select coalesce(string_agg(id::text, ',' order by id), '') from accounts_dep.t_probe")); }

    testsupport::TestDatabase db;
    Connection conn, other;
};

TEST_F(ConnectionTest, AStatementOutsideATransactionRunsAgainOnANewConnectionWithTheSessionSettings) {
    conn.setApplicationName(QStringLiteral("petrov"));
    conn.setSessionSetting(QStringLiteral("kolvan.login"), QStringLiteral("Петров"));
    const QString before = value(conn, QStringLiteral("select pg_backend_pid()"));
    dropConnection();

    EXPECT_EQ(exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (1)")), 1);
    EXPECT_EQ(rows(), QStringLiteral("1"));
    EXPECT_NE(value(conn, QStringLiteral("select pg_backend_pid()")), before);
    EXPECT_EQ(value(conn, QStringLiteral("select concat_ws('|', current_setting('DateStyle'), "
                                         "current_setting('application_name'), current_setting('kolvan.login'), "
                                         "current_setting('lock_timeout'), '05.03.2024'::date)")),
              QStringLiteral("ISO, DMY|petrov|Петров|5s|2024-03-05"));

    // The same for a query opened after a drop.
    dropConnection();
    EXPECT_EQ(value(conn, QStringLiteral("select count(*) from accounts_dep.t_probe")), QStringLiteral("1"));
}

// Every database of the system sets DateStyle itself; this one is made to lack it, so
// that only the connection's own session settings give the new session the day-month
// order after a drop.
TEST_F(ConnectionTest, AReconnectRestoresTheSessionSettingsOnADatabaseThatLacksThem) {
    db.admin(QStringLiteral("alter database \"%1\" reset datestyle").arg(db.name()));
    ASSERT_NE(db.adminValue(QStringLiteral("show datestyle")), QStringLiteral("ISO, DMY"))
        << "a new session of this database must not get the day-month order by itself";
    dropConnection();
    EXPECT_EQ(value(conn, QStringLiteral("select concat_ws('|', current_setting('DateStyle'), "
                                         "current_setting('lock_timeout'), '05.03.2024'::date)")),
              QStringLiteral("ISO, DMY|5s|2024-03-05"));
}

TEST_F(ConnectionTest, ATransactionThatRanAStatementIsNotRepeatedAndTheNextStatementReconnects) {
    {
        Transaction t(conn);
        exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (1)"));
        dropConnection();
        try {
            exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (2)"));
            ADD_FAILURE() << "the second statement of the transaction ran";
        } catch (const DbError &e) {
            EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("terminating connection"));
        }
    } // rolled back
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(rows(), QString()) << "nothing of the transaction stays";

    EXPECT_EQ(exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (3)")), 1);
    Transaction t(conn);
    exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (4)"));
    t.commit();
    EXPECT_EQ(rows(), QStringLiteral("3,4"));
}

TEST_F(ConnectionTest, ATransactionLostBeforeItsFirstStatementStartsAfresh) {
    (void)value(conn, QStringLiteral("select 1"));
    dropConnection(); // while idle, as overnight
    Transaction t(conn);
    exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (1)"));
    exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (2)"));
    t.commit();
    EXPECT_EQ(rows(), QStringLiteral("1,2"));
}

TEST_F(ConnectionTest, WhileTheServerCannotBeReachedEachStatementReportsItAndTriesAgainLater) {
    dropConnection();
    // The login may not connect any more: the new connection fails as it would while the
    // server is down.
    db.admin(QStringLiteral("revoke connect on database %1 from public, kolvan_user").arg(db.name()));
    for (int i = 0; i < 2; ++i) {
        try {
            exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (1)"));
            ADD_FAILURE() << "ran without a connection";
        } catch (const DbError &e) {
            EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("CONNECT privilege"));
        }
    }
    db.admin(QStringLiteral("grant connect on database %1 to kolvan_user").arg(db.name()));
    EXPECT_EQ(exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (1)")), 1);
    EXPECT_EQ(rows(), QStringLiteral("1"));
}

// The typed login reaches the server as a bound value, whatever quoting rules the session
// has: a backslash before a quote cannot end the text.
TEST_F(ConnectionTest, SessionSettingsTravelAsBoundValues) {
    exec(conn, QStringLiteral("set standard_conforming_strings = off"));
    const QString typed = QStringLiteral("O'Brien\\'; select 1; --");
    conn.setApplicationName(typed);
    conn.setSessionSetting(QStringLiteral("kolvan.login"), typed);
    EXPECT_EQ(value(conn, QStringLiteral("select current_setting('kolvan.login')")), typed);
    EXPECT_EQ(value(conn, QStringLiteral("select current_setting('application_name')")), typed);
}

TEST_F(ConnectionTest, AWaitForALockEndsWithDataBusyAfterTheLockTimeout) {
    conn.setSessionSetting(QStringLiteral("lock_timeout"), QStringLiteral("200ms"));
    exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (1)"));
    Transaction holder(other);
    exec(other, QStringLiteral("update accounts_dep.t_probe set id = id where id = 1"));
    {
        Transaction t(conn);
        exec(conn, QStringLiteral("insert into accounts_dep.t_probe values (2)"));
        EXPECT_THROW(exec(conn, QStringLiteral("delete from accounts_dep.t_probe where id = 1")), DataBusy);
    }
    holder.commit();
    EXPECT_EQ(rows(), QStringLiteral("1")) << "the interrupted transaction left nothing";
}

} // namespace
