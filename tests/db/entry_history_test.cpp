// An entry's history read back from the change log, as every login may read it.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "support/builders.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using testsupport::add;
using testsupport::Entry;
using testsupport::MaterialRow;
using testsupport::Session;

class EntryHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        testsupport::seedEnamelBatch(db, 100);
    }
    // The lines of a history query as one login reads them: "who | what | details".
    static QStringList lines(platform::Connection &c, const QString &sql) {
        platform::Dataset q(c, QStringLiteral("history"));
        q.setSql(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringList{q.field(QStringLiteral("app_name")).asString(), q.field(QStringLiteral("what")).asString(),
                               q.field(QStringLiteral("details")).asString()}
                       .join(QStringLiteral(" | "));
        return out;
    }

    testsupport::TestDatabase db;
};

// The life of an entry: added, quantity changed, moved to the next day, a material, a
// brigade member, divided, accepted, acceptance taken back. It reads back newest first,
// each change in the journal's words and formats, by who did it.
TEST_F(EntryHistoryTest, LifeOfAnEntryReadsBackInOrder) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    master.exec(QStringLiteral("set kolvan.login = 'Мастер Иванов'"));
    const qint64 id = add(master, Entry{.day = {2024, 3, 5}, .pieces = 10.5, .hours = 8});
    master.exec(QStringLiteral("update accounts_dep.smena set kol_vo = 12 where id = %1").arg(id));
    master.exec(QStringLiteral("update accounts_dep.smena set data = date '2024-03-06' where id = %1").arg(id));
    add(master, MaterialRow{.entry = id, .qty = 2.5});
    master.exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (%1, 1002)").arg(id));
    master.exec(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));
    const qint64 share = db.adminValue(QStringLiteral("select max(id) from accounts_dep.smena")).toLongLong();
    Session acceptor(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"));
    acceptor.exec(QStringLiteral("set kolvan.login = 'ulvemina'"));
    acceptor.exec(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(id));
    acceptor.exec(QStringLiteral("select accounts_dep.smena__take_back_acceptance(%1, 'не та операция')").arg(id));

    // The economist reads it too: every role may.
    Session econom(db, QStringLiteral("econom"), QStringLiteral("econom1"));
    const QStringList expected{
        QStringLiteral("ulvemina | приём отменён | Причина: не та операция"),
        QStringLiteral("ulvemina | принята | "),
        QStringLiteral("Мастер Иванов | разделена на бригаду | Кол-во: 12 → 6; Доли: № %1 Борисова Вера Павловна").arg(share),
        QStringLiteral("Мастер Иванов | изменена | Бригада: добавлен Борисова Вера Павловна"),
        QStringLiteral("Мастер Иванов | изменена | Расход ТМЦ: добавлен Эмаль ПФ-115 серая — 2,5"),
        QStringLiteral("Мастер Иванов | изменена | Дата: 05.03.2024 → 06.03.2024"),
        QStringLiteral("Мастер Иванов | изменена | Кол-во: 10,5 → 12"),
        QStringLiteral("Мастер Иванов | заведена | Дата: 05.03.2024; Смена: 1; Рабочий: Антонов Алексей Иванович; "
                       "Кол-во: 10,5"),
    };
    EXPECT_EQ(lines(econom.c, QStringLiteral("select * from accounts_dep.entry_history(%1)").arg(id)), expected);
    // Who: the server's login beside the name typed in the program.
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(distinct db_user, ',') from accounts_dep.entry_history(%1)")
                                .arg(id)),
              "master,ulvemina");
}

// The day's history lists every entry that was ever on the day and shift, deleted ones
// and ones moved away included, and nothing of other days or shifts.
TEST_F(EntryHistoryTest, DayHistoryKeepsDeletedEntries) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    const qint64 kept = add(master, Entry{.day = {2024, 3, 5}});
    const qint64 deleted = add(master, Entry{.worker = 102, .day = {2024, 3, 5}});
    const qint64 movedAway = add(master, Entry{.worker = 103, .day = {2024, 3, 5}});
    const qint64 movedIn = add(master, Entry{.worker = 104, .day = {2024, 3, 7}});
    add(master, Entry{.worker = 105, .shift = 2, .day = {2024, 3, 5}});
    master.exec(QStringLiteral("delete from accounts_dep.smena where id = %1").arg(deleted));
    master.exec(QStringLiteral("update accounts_dep.smena set data = date '2024-03-06' where id = %1").arg(movedAway));
    master.exec(QStringLiteral("update accounts_dep.smena set data = date '2024-03-05' where id = %1").arg(movedIn));

    Session acceptor(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"));
    platform::Dataset q(acceptor.c, QStringLiteral("day"));
    q.setSql(QStringLiteral("select entry_id, what from accounts_dep.day_history(date '2024-03-05', 1)"));
    q.open();
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got << q.field(QStringLiteral("entry_id")).asString() + u' ' + q.field(QStringLiteral("what")).asString();
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("%1 изменена").arg(movedIn),
                       QStringLiteral("%1 изменена").arg(movedAway),
                       QStringLiteral("%1 удалена").arg(deleted),
                       QStringLiteral("%1 заведена").arg(movedIn),
                       QStringLiteral("%1 заведена").arg(movedAway),
                       QStringLiteral("%1 заведена").arg(deleted),
                       QStringLiteral("%1 заведена").arg(kept),
                   }));
}

// The log stays unwritable by every login, history or not.
TEST_F(EntryHistoryTest, TheLogIsWrittenByNoLogin) {
    add(db, Entry{});
    for (auto [login, password] : {std::pair{"sys", "tovlamu"}, std::pair{"master", "master1"},
                                   std::pair{"econom", "econom1"}, std::pair{"ulvemina", "ulvemina1"}}) {
        Session s(db, QString::fromUtf8(login), QString::fromUtf8(password));
        for (const char *sql : {"insert into accounts_dep_audit.change_log(table_name, operation, db_user, changed_at, txid) "
                                "values ('smena', 'INSERT', 'x', now(), 1)",
                                "update accounts_dep_audit.change_log set db_user = 'x'",
                                "delete from accounts_dep_audit.change_log",
                                "insert into accounts_dep.acceptance_log(entry_id, action, db_user, changed_at, txid) "
                                "values (1, 'принята', 'x', now(), 1)"})
            EXPECT_NE(s.refusal(QString::fromUtf8(sql)), "") << login << ": " << sql;
    }
}

} // namespace
