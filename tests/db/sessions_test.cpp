// What a login can do to its own sessions and to the server: its own defaults cannot
// turn the program read-only and are undone by the role scripts, its sessions are bounded
// in time and temporary storage, the change log keeps a bounded text of it, and only the
// system's logins reach the department's database and the server's own databases.
#include "db/connection_text.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/test_db.h"

#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testsupport::Session;

class SessionsTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::seedCatalog(db); }
    void TearDown() override {
        if (!madeRole.isEmpty()) db.admin(QStringLiteral("drop owned by %1; drop role %1").arg(madeRole));
    }
    // A login made for the test, in the group given (none: outside the system).
    QString makeLogin(const QString &group) {
        madeRole = QStringLiteral("kt_login_") + db.name().right(10).toLower();
        db.admin(QStringLiteral("create role %1 login password 'kt-pass-1'%2")
                     .arg(madeRole, group.isEmpty() ? QString() : QStringLiteral(" in role ") + group));
        return madeRole;
    }
    static QString show(Session &s, const QString &setting) {
        platform::Dataset q(s.c);
        q.setSql(QStringLiteral("select current_setting(:name) as v"));
        q.setParam(QStringLiteral("name"), setting);
        q.open();
        return q.field(QStringLiteral("v")).asString();
    }
    static void runScript(const QString &script, const QStringList &arguments = {}) {
        QProcess p;
        p.start(testsupport::sourcePath(QStringLiteral("scripts/") + script), arguments);
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // Connecting as `login` to `database`: the server's refusal, empty when it connects.
    static std::string connectRefusal(const QString &database, const QString &login, const QString &password) {
        platform::Connection c;
        c.setConnectionString(db::driverText(QStringLiteral("127.0.0.1"), database, login, password));
        try {
            c.open();
        } catch (const platform::DbError &e) {
            return e.message().toStdString();
        }
        return {};
    }

    testsupport::TestDatabase db;
    QString madeRole;
};

// Whatever a login sets as its own defaults, the program's session runs with the
// settings it relies on: it may write, finds its tables, reads dates as day.month.year,
// takes a backslash literally and waits for a lock at most 5 seconds.
TEST_F(SessionsTest, ALoginsOwnDefaultsDoNotReachTheProgramsSession) {
    const QString login = makeLogin(QStringLiteral("kolvan_foreman"));
    const std::pair<const char *, const char *> settings[][2] = {
        // what the login sets            what the program's session has
        {{"default_transaction_read_only", "on"}, {"default_transaction_read_only", "off"}},
        {{"search_path", "pg_catalog"}, {"search_path", "accounts_dep, public"}},
        {{"DateStyle", "ISO, MDY"}, {"DateStyle", "ISO, DMY"}},
        {{"standard_conforming_strings", "off"}, {"standard_conforming_strings", "on"}},
        {{"lock_timeout", "0"}, {"lock_timeout", "5s"}},
    };
    {
        Session own(db, login, QStringLiteral("kt-pass-1"));
        for (const auto &s : settings)
            own.exec(QStringLiteral("alter role current_user set %1 = '%2'")
                         .arg(QString::fromUtf8(s[0].first), QString::fromUtf8(s[0].second)));
    }
    Session program(db, login, QStringLiteral("kt-pass-1"));
    for (const auto &s : settings)
        EXPECT_EQ(show(program, QString::fromUtf8(s[1].first)), QString::fromUtf8(s[1].second)) << s[1].first;
    EXPECT_EQ(program.exec(QStringLiteral("insert into vid_oper(vid) values ('Контроль ОТК')")), 1);
}

// The change log keeps the server's user in full and at most 128 characters of the login
// typed in the program, whatever a client puts there.
TEST_F(SessionsTest, TheChangeLogKeepsABoundedTypedLogin) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    master.c.setSessionSetting(QStringLiteral("kolvan.login"), QString(200000, QChar(u'Ж')));
    master.exec(QStringLiteral("insert into accounts_dep.vid_oper(vid) values ('Контроль ОТК')"));
    EXPECT_EQ(db.adminValue(QStringLiteral("select db_user || ' ' || length(app_name) || ' ' || left(app_name, 3) from "
                                           "accounts_dep_audit.change_log where table_name = 'vid_oper' and operation "
                                           "= 'INSERT' and new_row->>'vid' = 'Контроль ОТК'")),
              QStringLiteral("master 128 ЖЖЖ"));
}

// A department database admits the system's logins only; the server's maintenance
// database admits them too but keeps nothing of theirs; the templates admit nobody.
TEST_F(SessionsTest, OnlyTheSystemsLoginsConnectAndNothingIsStoredOutsideTheDepartment) {
    runScript(QStringLiteral("start-db"));
    const QString outsider = makeLogin({});
    EXPECT_THAT(connectRefusal(db.name(), outsider, QStringLiteral("kt-pass-1")), ::testing::HasSubstr("permission denied"));
    EXPECT_THAT(connectRefusal(QStringLiteral("postgres"), outsider, QStringLiteral("kt-pass-1")),
                ::testing::HasSubstr("permission denied"));
    EXPECT_THAT(connectRefusal(QStringLiteral("template1"), QStringLiteral("econom"), QStringLiteral("econom1")),
                ::testing::HasSubstr("permission denied"));
    EXPECT_EQ(connectRefusal(db.name(), QStringLiteral("econom"), QStringLiteral("econom1")), "");

    platform::Connection maintenance;
    maintenance.setConnectionString(
        db::driverText(QStringLiteral("127.0.0.1"), QStringLiteral("postgres"), QStringLiteral("econom"), QStringLiteral("econom1")));
    maintenance.open();
    for (const char *sql : {"create temporary table scratch(id integer)", "select lo_from_bytea(0, 'megabytes'::bytea)",
                            "create table public.scratch(id integer)"}) {
        platform::Command c(maintenance);
        c.setSql(QString::fromUtf8(sql));
        EXPECT_THROW(c.execute(), platform::DbError) << sql;
    }
}

// Every run of the role scripts, the working copy's and the administrator's command at a
// plant alike, takes away what a login set for itself, in every database, and leaves each
// login with its timeouts, temporary-file limit and connection limit.
TEST_F(SessionsTest, TheRoleScriptsUndoALoginsOwnSettings) {
    const std::pair<QString, QStringList> runs[] = {
        {QStringLiteral("start-db"), {}},
        {QStringLiteral("kolvan-db"), {QStringLiteral("upgrade"), db.name()}},
    };
    for (const auto &[script, arguments] : runs) {
        SCOPED_TRACE(script.toStdString());
        {
            Session econom(db, QStringLiteral("econom"), QStringLiteral("econom1"));
            econom.exec(QStringLiteral("alter role econom in database %1 set work_mem = '64kB'").arg(db.name()));
            econom.exec(QStringLiteral("alter role econom set statement_timeout = 0"));
        }
        runScript(script, arguments);
        EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from pg_db_role_setting where setrole = "
                                               "'econom'::regrole and setdatabase <> 0")),
                  QStringLiteral("0"));

        struct Expected {
            const char *login, *password, *tempFiles, *connections;
        };
        for (const Expected &e : {Expected{"econom", "econom1", "1GB", "20"}, Expected{"kestrova", "kestrova1", "1GB", "20"},
                                  Expected{"master", "master1", "-1", "20"}, Expected{"sys", "tovlamu", "-1", "80"}}) {
            Session s(db, QString::fromUtf8(e.login), QString::fromUtf8(e.password));
            EXPECT_EQ(show(s, QStringLiteral("statement_timeout")), QStringLiteral("10min")) << e.login;
            EXPECT_EQ(show(s, QStringLiteral("idle_in_transaction_session_timeout")), QStringLiteral("5min")) << e.login;
            EXPECT_EQ(show(s, QStringLiteral("temp_file_limit")), QString::fromUtf8(e.tempFiles)) << e.login;
            EXPECT_EQ(show(s, QStringLiteral("work_mem")), QStringLiteral("4MB")) << e.login;
            EXPECT_EQ(db.adminValue(QStringLiteral("select rolconnlimit from pg_roles where rolname = '%1'")
                                        .arg(QString::fromUtf8(e.login))),
                      QString::fromUtf8(e.connections));
        }
    }
}

} // namespace
