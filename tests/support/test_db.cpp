/*
 * Gives each TestDatabase a PostgreSQL database of its own. The constructor clones it with the
 * clone-db script from the template named by KOLVAN_TEMPLATE_PREFIX, and the destructor drops it
 * with drop-db. Superuser SQL goes through the pg-admin script, while Session opens a login's own
 * platform::Connection. cutOnceItWaitsForALock runs the caller's action while a second thread
 * terminates a given server process once it waits on a lock. The seed helpers write fixed keys
 * that builders.h defaults refer to.
 */
#include "support/test_db.h"

#include "platform/data/dataset.h"
#include "platform/data/db_error.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#ifndef KOLVAN_SOURCE_DIR
#error KOLVAN_SOURCE_DIR must name the source tree
#endif

namespace testsupport {

namespace {

// Runs a script from scripts/ with separate output channels and waits up to 120000 ms. If the
// script cannot start, the result is empty. A nonzero exit adds a failure but still returns what
// the script printed.
QString runScript(const QString &script, const QStringList &args, const QByteArray &input = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(sourcePath(QStringLiteral("scripts/") + script), args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << script.toStdString();
        return {};
    }
    if (!input.isEmpty()) p.write(input);
    // Closing stdin even when input is empty lets a script that reads it see end of input instead
    // of waiting.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << " " << args.join(u' ').toStdString() << " failed:\n"
                      << p.readAllStandardError().toStdString();
    }
    return out;
}

} // namespace

// KOLVAN_SOURCE_DIR is a string literal joined to "/" at compile time.
QString sourcePath(const QString &relative) { return QStringLiteral(KOLVAN_SOURCE_DIR "/") + relative; }

// The DO block polls pg_stat_activity every 0.05 s for up to 400 rounds, about 20 s, clearing the
// statistics snapshot each round so it sees fresh state. It then terminates the backend, waiting
// up to 5000 ms, whether or not a lock wait was seen.
void cutOnceItWaitsForALock(const TestDatabase &db, const QString &backendPid, const std::function<void()> &act) {
    const std::string admin =
        QStringLiteral("%1 -d %2 -q >/dev/null").arg(sourcePath(QStringLiteral("scripts/pg-admin")), db.name()).toStdString();
    const std::string cutOff = QStringLiteral(R"SQL(
do $$
begin
    for i in 1 .. 400 loop
        perform pg_stat_clear_snapshot();
        exit when exists (select from pg_stat_activity where pid = %1 and wait_event_type = 'Lock');
        perform pg_sleep(0.05);
    end loop;
    perform pg_terminate_backend(%1, 5000);
end
$$;
)SQL").arg(backendPid).toStdString();
    // The thread captures admin and cutOff by reference; they stay alive because join comes before
    // they go out of scope. A failed ASSERT_NE only leaves the lambda.
    std::thread cut([&] {
        FILE *psql = popen(admin.c_str(), "w");
        ASSERT_NE(psql, nullptr);
        fputs(cutOff.c_str(), psql);
        EXPECT_EQ(pclose(psql), 0);
    });
    act();
    cut.join();
}

TestDatabase::TestDatabase(Kind kind) {
    // The process id plus the first 10 characters of a braceless random UUID, such as
    // kt_4321_3f9a0c1b2d, keeps parallel processes and tests within one process from colliding.
    name_ = QStringLiteral("kt_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    const QString tpl = QStringLiteral(KOLVAN_TEMPLATE_PREFIX) + (kind == Demo ? QStringLiteral("_demo") : QStringLiteral("_empty"));
    runScript(QStringLiteral("clone-db"), {tpl, name_});
}

TestDatabase::~TestDatabase() { runScript(QStringLiteral("drop-db"), {name_}); }

db::ConnectionDefaults TestDatabase::defaults() const {
    db::ConnectionDefaults d;
    d.server = QStringLiteral("127.0.0.1");
    d.database = name_;
    return d;
}

QString TestDatabase::driverText(const QString &login, const QString &password) const {
    return db::driverText(QStringLiteral("127.0.0.1"), name_, login, password);
}

// The SQL goes in on stdin, so multi-statement text such as the seed blocks runs as one script.
void TestDatabase::admin(const QString &sql) const {
    runScript(QStringLiteral("pg-admin"), {QStringLiteral("-d"), name_}, sql.toUtf8());
}

// Returns the script's whole output trimmed of surrounding whitespace; when there are several
// lines, callers such as addAsAdmin take the first.
QString TestDatabase::adminValue(const QString &sql) const {
    return runScript(QStringLiteral("pg-admin"), {QStringLiteral("-d"), name_, QStringLiteral("-At"), QStringLiteral("-c"), sql})
        .trimmed();
}

// The connection opens at once, so a refused login surfaces here rather than at the first exec.
Session::Session(const TestDatabase &db, const QString &login, const QString &password) {
    c.setConnectionString(db.driverText(login, password));
    c.open();
}

int Session::exec(const QString &sql) {
    platform::Command cmd(c);
    cmd.setSql(sql);
    return cmd.execute();
}

// Only platform::DbError is caught; any other exception propagates to the test.
std::string Session::refusal(const QString &sql) {
    try {
        exec(sql);
        return {};
    } catch (const platform::DbError &e) {
        return e.message().toStdString();
    }
}

// setval moves three serial sequences to 100, so rows a test inserts without explicit keys get 101
// and up, clear of the fixed keys.
void seedCatalog(const TestDatabase &db) {
    db.admin(QStringLiteral(R"SQL(
insert into cmn_contractor.person(id, s_code, s_caption, b_employee) values
  (1001, '101', 'Антонов Алексей Иванович', true),
  (1002, '102', 'Борисова Вера Павловна', true),
  (1003, '103', 'Васильев Глеб Олегович', true),
  (1004, '104', 'Григорьев Денис Юрьевич', true),
  (1005, '105', 'Дмитриева Елена Сергеевна', true);
insert into accounts_dep.izdel(id, marka, nom, massa) values
  (1, 'КР-100', 'Кронштейн КР-100', 0.25),
  (2, 'ПЛ-200', 'Плита ПЛ-200', 1.5),
  (3, 'ШК-300', 'Шкаф ШК-300', 3);
insert into accounts_dep.vid_oper(id, vid) values (1, 'Покраска'), (2, 'Сборка'), (3, 'Сварка');
insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) values
  (1, 1, 0, 1, 12.345), (2, 2, 0, 1, 5), (3, 3, 1, 1, 7.5), (4, 1, 0, 2, 20), (5, 2, 1, 3, 30);
insert into mnf_doc.doc(id, id_doc_kind, s_number, d_date) values (1, 1, '15', date '2024-03-01');
select setval(pg_get_serial_sequence('accounts_dep.izdel', 'id'), 100),
       setval(pg_get_serial_sequence('accounts_dep.vid_oper', 'id'), 100),
       setval(pg_get_serial_sequence('accounts_dep.oper', 'id'), 100);
)SQL"));
}

namespace {
// One column list serves both sides of every copy and comparison, so the columns line up position
// by position.
const QString kTimesheetColumns = QStringLiteral(
    "w_id, smena, month, year, d1,d2,d3,d4,d5,d6,d7,d8,d9,d10,d11,d12,d13,d14,d15,d16,d17,d18,d19,d20,d21,d22,d23,"
    "d24,d25,d26,d27,d28,d29,d30,d31");
}

void rebuildTimesheet(const TestDatabase &db) {
    db.admin(QStringLiteral("delete from accounts_dep.h_tabel; insert into accounts_dep.h_tabel(%1) "
                            "select %1 from accounts_dep.v_h_tabel_expected;")
                 .arg(kTimesheetColumns));
}

// except all keeps multiplicity: a row stored twice in h_tabel but expected once counts 1.
// Differences in both directions are summed and returned as text, such as "0".
QString timesheetDifferences(const TestDatabase &db) {
    return db.adminValue(QStringLiteral("select count(*) from (((select %1 from accounts_dep.h_tabel) except all "
                                        "(select %1 from accounts_dep.v_h_tabel_expected)) union all ((select %1 from "
                                        "accounts_dep.v_h_tabel_expected) except all (select %1 from "
                                        "accounts_dep.h_tabel))) x")
                             .arg(kTimesheetColumns));
}

// qty is written by QString::arg in its default double format.
void seedEnamelBatch(const TestDatabase &db, double qty) {
    db.admin(QStringLiteral(R"SQL(
insert into cmn_gds_and_srv.gds_group(id, s_caption) values (1, 'Лакокрасочные материалы');
insert into cmn_gds_and_srv.gds(id, id_gds_group, s_code, s_caption, s_full_caption, s_unit) values
  (50001, 1, '3.1.01', 'Эмаль ПФ-115 серая', 'Эмаль ПФ-115 серая, ГОСТ 6465-76', 'кг');
insert into whs_warehouse.warehouse(id, s_caption) values (11, 'Склад ЛКМ');
insert into whs_consignment.consignment(id, id_gds, id_warehouse, s_code, d_date, f_qty) values
  (700001, 50001, 11, 'П-17', date '2024-02-20', %1);
)SQL").arg(qty));
}

} // namespace testsupport
