// The two rules that depend on what other clients committed meanwhile, a batch is never
// overdrawn and an entry is accepted only with materials, hold at every isolation level a
// client may choose. Two logins, each on its own connection through the driver; the first
// takes its snapshot, the second commits, then the first acts on what it saw.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/test_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using testsupport::Session;

// Entries 1 and 2 of 5 March 2024, open; batch 700001 of 50 kg of enamel; entry 1 takes
// 5 kg of it.
class IsolationRulesTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        testsupport::seedEnamelBatch(db, 50);
        db.admin(QStringLiteral(R"SQL(
insert into accounts_dep.smena(id, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, id_doc) values
  (1, 101, 1, 1, 12.345, 10, 0, date '2024-03-05', 1, 8, 1),
  (2, 102, 1, 1, 12.345, 10, 0, date '2024-03-05', 1, 8, 1);
select setval(pg_get_serial_sequence('accounts_dep.smena', 'id'), 100);
insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) values (1, 50001, 5, 700001);
)SQL"));
    }
    // Begins a transaction at the test's isolation level and takes its snapshot.
    static void beginAtLevel(Session &s) {
        s.c.begin();
        s.exec(QStringLiteral("set transaction isolation level %1").arg(QString::fromUtf8(GetParam())));
        s.exec(QStringLiteral("select count(*) from accounts_dep.smena_gds_use"));
    }
    // The server's refusal of a statement: its SQLSTATE, empty when it ran.
    static QString refusalState(Session &s, const QString &sql) {
        try {
            s.exec(sql);
        } catch (const platform::DbError &e) {
            return e.sqlState().isEmpty() ? QStringLiteral("(none)") : e.sqlState();
        }
        return {};
    }
    static bool readCommitted() { return QString::fromUtf8(GetParam()) == QLatin1String("read committed"); }
    QString left() const {
        return db.adminValue(QStringLiteral("select f_cons_qty from accounts_dep.show_consignment(50001)"));
    }

    testsupport::TestDatabase db;
};

const QString kTake40 = QStringLiteral(
    "insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) values (%1, 50001, 40, "
    "700001)");

TEST_P(IsolationRulesTest, ABatchTakenMeanwhileIsNotOverdrawn) {
    // Once with the batch's key made by an earlier consumption, once with a batch that
    // nobody has taken from through a trigger yet.
    for (const bool keyExists : {true, false}) {
        SCOPED_TRACE(keyExists ? "key row exists" : "key row made now");
        if (!keyExists) db.admin(QStringLiteral("delete from accounts_dep.consignment_lock_key"));
        else db.admin(QStringLiteral("insert into accounts_dep.consignment_lock_key values (700001) on conflict do nothing"));
        db.admin(QStringLiteral("delete from accounts_dep.smena_gds_use where f_qty_use = 40"));

        Session first(db, QStringLiteral("master"), QStringLiteral("master1"));
        Session second(db, QStringLiteral("sys"), QStringLiteral("tovlamu"));
        beginAtLevel(first);
        EXPECT_EQ(second.exec(kTake40.arg(1)), 1);
        // 45 of 50 are taken; the first client's snapshot still shows 5.
        const QString state = refusalState(first, kTake40.arg(2));
        first.c.rollback();
        // Under read committed the trigger sees the other row and refuses; at the higher
        // levels the snapshot is stale and the client is told to run again.
        EXPECT_EQ(state, readCommitted() ? QStringLiteral("KB001") : QStringLiteral("40001"));
        EXPECT_EQ(left(), QStringLiteral("5"));
    }
}

TEST_P(IsolationRulesTest, AnEntryWhoseMaterialsWereRemovedMeanwhileIsNotAccepted) {
    Session acceptor(db, QStringLiteral("ulvemina"), QStringLiteral("ulvemina1"));
    Session foreman(db, QStringLiteral("master"), QStringLiteral("master1"));
    beginAtLevel(acceptor);
    EXPECT_EQ(foreman.exec(QStringLiteral("delete from accounts_dep.smena_gds_use where id_smena=1")), 1);
    const QString state = refusalState(acceptor, QStringLiteral("select accounts_dep.smena__accept_row(1)"));
    try {
        acceptor.c.commit();
    } catch (const platform::DbError &) {
    }
    EXPECT_EQ(state, readCommitted() ? QStringLiteral("23514") : QStringLiteral("40001"));
    EXPECT_EQ(db.adminValue(QStringLiteral("select ok || ' ' || (select count(*) from accounts_dep.smena_gds_use "
                                           "where id_smena=1) from accounts_dep.smena where id=1")),
              QStringLiteral("no 0"));
}

// The other order: the acceptance commits first, then the foreman, whose snapshot
// predates it, removes a material row or adds a brigade member.
TEST_P(IsolationRulesTest, AnEntryAcceptedMeanwhileKeepsItsMaterialsAndBrigade) {
    db.admin(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) "
                            "values (2, 50001, 1, 700001)"));
    for (const auto &[entry, sql] : {std::pair{1, "delete from accounts_dep.smena_gds_use where id_smena=1"},
                                     std::pair{2, "insert into accounts_dep.person_temp(id_smena, id_person) values (2, 1002)"}}) {
        SCOPED_TRACE(sql);
        Session foreman(db, QStringLiteral("master"), QStringLiteral("master1"));
        Session acceptor(db, QStringLiteral("kestrova"), QStringLiteral("kestrova1"));
        beginAtLevel(foreman);
        acceptor.exec(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(entry));
        const QString state = refusalState(foreman, QString::fromUtf8(sql));
        foreman.c.rollback();
        EXPECT_EQ(state, readCommitted() ? QStringLiteral("55000") : QStringLiteral("40001"));
        EXPECT_EQ(db.adminValue(QStringLiteral("select ok || ' ' || (select count(*) from accounts_dep.smena_gds_use u "
                                               "where u.id_smena=s.id) || ' ' || (select count(*) from "
                                               "accounts_dep.person_temp p where p.id_smena=s.id) from "
                                               "accounts_dep.smena s where s.id=%1")
                                    .arg(entry)),
                  QStringLiteral("ok 1 0"));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, IsolationRulesTest,
                         ::testing::Values("read committed", "repeatable read", "serializable"),
                         [](const auto &info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// The program runs an action again when it meets a serialization failure: here the
// foreman's session runs at repeatable read, and its consumption waits for another
// client's uncommitted one from the same batch. When the other commits, the first
// attempt fails; the second sees the other's row.
TEST(SerializationRetry, AConsumptionThatWaitedIsRunAgainOnTheCommittedState) {
    struct Case {
        double batch, other, mine;
        const char *state; // of the foreman's statement: empty when it ran
        const char *left;
    };
    for (const Case k : {Case{50, 40, 5, "", "5"}, Case{50, 40, 20, "KB001", "10"}}) {
        testsupport::TestDatabase db;
        testsupport::seedCatalog(db);
        testsupport::seedEnamelBatch(db, k.batch);
        db.admin(QStringLiteral("insert into accounts_dep.smena(id, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                                "time, id_doc) values (1, 101, 1, 1, 12.345, 10, 0, date '2024-03-05', 1, 8, 1)"));
        Session foreman(db, QStringLiteral("master"), QStringLiteral("master1"));
        foreman.c.setSessionSetting(QStringLiteral("default_transaction_isolation"), QStringLiteral("repeatable read"));

        std::thread other([&] {
            Session sys(db, QStringLiteral("sys"), QStringLiteral("tovlamu"));
            platform::Transaction t(sys.c);
            sys.exec(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, "
                                    "id_cons_use) values (1, 50001, %1, 700001)")
                         .arg(k.other));
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            t.commit();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QString state;
        try {
            platform::retryingSerializationFailure(foreman.c, [&] {
                platform::Transaction t(foreman.c);
                foreman.exec(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, "
                                            "id_cons_use) values (1, 50001, %1, 700001)")
                                 .arg(k.mine));
                t.commit();
            });
        } catch (const platform::DbError &e) {
            state = e.sqlState();
        }
        other.join();
        EXPECT_EQ(state, QString::fromUtf8(k.state)) << k.mine;
        EXPECT_EQ(db.adminValue(QStringLiteral("select f_cons_qty from accounts_dep.show_consignment(50001)")),
                  QString::fromUtf8(k.left));
    }
}

// An action of several statements is run once more when a later statement meets a
// serialization failure; a second failure reaches the user with its message.
TEST(SerializationRetry, AnActionIsRunOnceMore) {
    testsupport::TestDatabase db;
    testsupport::seedCatalog(db);
    Session foreman(db, QStringLiteral("master"), QStringLiteral("master1"));
    Session other(db, QStringLiteral("sys"), QStringLiteral("tovlamu"));
    foreman.c.setSessionSetting(QStringLiteral("default_transaction_isolation"), QStringLiteral("repeatable read"));

    for (const int failingRuns : {1, 2}) {
        int runs = 0;
        auto rename = [&] {
            ++runs;
            platform::Transaction t(foreman.c);
            foreman.exec(QStringLiteral("select count(*) from accounts_dep.vid_oper"));
            if (runs <= failingRuns)
                other.exec(QStringLiteral("update accounts_dep.vid_oper set vid = vid || '.' where id=1"));
            foreman.exec(QStringLiteral("update accounts_dep.vid_oper set vid = 'Окраска' where id=1"));
            t.commit();
        };
        QString shown;
        try {
            platform::retryingSerializationFailure(foreman.c, rename);
        } catch (const platform::SerializationFailure &e) {
            shown = e.message();
        }
        EXPECT_EQ(runs, 2);
        if (failingRuns == 1) {
            EXPECT_EQ(shown, QString());
            EXPECT_EQ(db.adminValue(QStringLiteral("select vid from accounts_dep.vid_oper where id=1")),
                      QStringLiteral("Окраска"));
        } else {
            EXPECT_EQ(shown, QStringLiteral("Данные одновременно изменил другой пользователь, повторите действие"));
            EXPECT_FALSE(foreman.c.inTransaction());
        }
    }
}

} // namespace
