// divide_between_person, called by a foreman through the driver as the material window
// does after the brigade has been recorded.
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/builders.h"
#include "support/test_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using testsupport::Session;

// Worker codes of the seeded persons: 101..105 are persons 1001..1005.
int personOf(int workerCode) { return workerCode + 900; }

const QString kSnapshot = QStringLiteral(
    "select string_agg(concat_ws(':', s.id, s.w_id, s.kol_vo, s.brak, s.ok, "
    "(select string_agg(concat_ws('/', u.id_gds_use, u.id_cons_use, u.f_qty_use), ',' order by u.id) "
    "from accounts_dep.smena_gds_use u where u.id_smena = s.id)), ' ' order by s.id) from accounts_dep.smena s");

class DivideFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        // Two materials, each in one batch of 100.
        testsupport::seedEnamelBatch(db, 100);
        db.admin(QStringLiteral(R"SQL(
insert into cmn_gds_and_srv.gds(id, id_gds_group, s_code, s_caption, s_full_caption, s_unit) values
  (50002, 1, '3.2.07', 'Растворитель 646', 'Растворитель 646, ГОСТ 18188-72', 'л');
insert into whs_consignment.consignment(id, id_gds, id_warehouse, s_code, d_date, f_qty) values
  (700002, 50002, 11, 'П-18', date '2024-02-21', 100);
)SQL"));
    }

    // An open entry of worker 101, operation 1, shift 2 on 12 March 2024, with 3 kg of
    // enamel and 1.25 l of solvent; the timesheet as the month rebuild leaves it.
    int addEntry(Session &s, double pieces, int defects) {
        const qint64 id = testsupport::add(s, testsupport::Entry{.worker = 101, .shift = 2, .day = QDate(2024, 3, 12),
                                                                 .pieces = pieces, .defects = defects});
        testsupport::add(s, testsupport::MaterialRow{.entry = id, .goods = 50001, .qty = 3, .batch = 700001});
        testsupport::add(s, testsupport::MaterialRow{.entry = id, .goods = 50002, .qty = 1.25, .batch = 700002});
        // Other entries of the month and shift: one of a brigade member, one of the worker.
        testsupport::add(db, testsupport::Entry{.worker = 102, .shift = 2, .day = QDate(2024, 3, 11), .oper = 2,
                                                .pieces = 4, .price = 5, .hours = 6, .doc = 0});
        testsupport::add(db, testsupport::Entry{.worker = 101, .shift = 2, .day = QDate(2024, 3, 12), .oper = 2,
                                                .pieces = 4, .price = 5, .hours = 3, .doc = 0});
        testsupport::rebuildTimesheet(db);
        return id;
    }
    std::string remainders() const {
        return value(QStringLiteral("select string_agg(f_cons_qty::text, ' ') from (select f_cons_qty from "
                                    "accounts_dep.show_consignment(50001) union all select f_cons_qty from "
                                    "accounts_dep.show_consignment(50002)) r"));
    }

    // The first value of a query run as the superuser.
    std::string value(const QString &sql) const { return db.adminValue(sql).toStdString(); }

    testsupport::TestDatabase db;
};

// One division: the entry's pieces and defects, the worker codes of its brigade rows in
// the order they were recorded, and the shares expected: worker, defects and good pieces
// of each (the entry's own share first). participation, when given, is the labour
// participation of the entry's worker followed by that of each brigade row; the shares
// keep it (a person listed twice with the participation of his first row). Without it
// everyone has the default 1.
struct DivideCase {
    const char *name;
    double pieces;
    int defects;
    std::vector<int> brigade;
    std::vector<int> workers;
    std::vector<int> brak;
    std::vector<const char *> good;
    std::vector<const char *> participation = {};
};

std::ostream &operator<<(std::ostream &os, const DivideCase &c) { return os << c.name; }

class DivideTest : public DivideFixture, public ::testing::WithParamInterface<DivideCase> {};

TEST_P(DivideTest, SharesGoodPiecesByParticipationAndDealsDefectsFromTheFirstShare) {
    const DivideCase &k = GetParam();
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    const int id = addEntry(master, k.pieces, k.defects);
    const auto participation = [&](size_t i) {
        return k.participation.empty() ? QStringLiteral("1") : QString::fromUtf8(k.participation[i]);
    };
    master.exec(QStringLiteral("update accounts_dep.smena set ktu = %1 where id = %2").arg(participation(0)).arg(id));
    for (size_t i = 0; i < k.brigade.size(); ++i)
        master.exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person, ktu) values (%1, %2, %3)")
                        .arg(id)
                        .arg(personOf(k.brigade[i]))
                        .arg(participation(i + 1)));
    const std::string before = remainders();

    master.exec(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));

    // The shares: the entry itself first, then the new entries in brigade order.
    const QString shares = QStringLiteral("from accounts_dep.smena where o_id = 1");
    QStringList expected;
    for (size_t i = 0; i < k.workers.size(); ++i)
        expected << QStringLiteral("%1:%2:%3").arg(k.workers[i]).arg(k.brak[i]).arg(QString::fromUtf8(k.good[i]));
    EXPECT_EQ(value(QStringLiteral("select string_agg(concat_ws(':', w_id, brak, trim_scale(kol_vo::numeric - "
                                           "brak)), ' ' order by id <> %1, id) ")
                                .arg(id) +
                            shares),
              expected.join(u' ').toStdString());
    EXPECT_EQ(value(QStringLiteral("select sum(kol_vo::numeric) = %1 and sum(brak) = %2 and "
                                           "max((kol_vo - brak) * cena / ktu) - min((kol_vo - brak) * cena / ktu) < 1e-6 ")
                                .arg(k.pieces)
                                .arg(k.defects) +
                            shares),
              "t")
        << "totals exact, earnings in proportion to the participation";
    if (!k.participation.empty()) {
        // The participation each share keeps, in the order of the shares.
        QStringList kept;
        for (size_t i = 0; i < k.workers.size(); ++i) {
            const auto row = std::find(k.brigade.begin(), k.brigade.end(), k.workers[i]);
            kept << (i == 0 ? participation(0) : participation(size_t(row - k.brigade.begin()) + 1));
        }
        EXPECT_EQ(value(QStringLiteral("select string_agg(trim_scale(ktu)::text, ' ' order by id <> %1, id) ").arg(id) +
                        shares),
                  kept.join(u' ').toStdString());
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) ") + shares +
                            QStringLiteral(" and (data, smena, i_id, cena, time, id_doc, ok) is distinct from "
                                           "(date '2024-03-12', 2, 1, 12.345, 8, 1, 'no')")),
              "0")
        << "every share keeps the entry's day, shift, product, price, hours, requisition and open mark";

    // Every share has both materials, from the same batches; the batches are as before.
    EXPECT_EQ(value(QStringLiteral("select count(*) ") + shares +
                            QStringLiteral(" and (select string_agg(id_gds_use || '/' || id_cons_use, ',' order by "
                                           "id_gds_use) from accounts_dep.smena_gds_use u where u.id_smena = smena.id) "
                                           "is distinct from '50001/700001,50002/700002'")),
              "0");
    EXPECT_EQ(value(QStringLiteral("select string_agg(id_cons_use || '=' || trim_scale(round(sum::numeric, 10)), "
                                           "' ' order by id_cons_use) from (select id_cons_use, sum(f_qty_use::numeric) "
                                           "from accounts_dep.smena_gds_use group by id_cons_use) s")),
              "700001=3 700002=1.25");
    EXPECT_EQ(remainders(), before);

    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.person_temp")), "0")
        << "the brigade is consumed";
    EXPECT_EQ(testsupport::timesheetDifferences(db).toStdString(), "0");

    // A second call finds an empty brigade and changes nothing.
    const std::string after = value(kSnapshot);
    master.exec(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));
    EXPECT_EQ(value(kSnapshot), after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DivideTest,
    ::testing::Values(
        DivideCase{"TwoWorkersNoDefects", 10, 0, {102}, {101, 102}, {0, 0}, {"5", "5"}},
        DivideCase{"DefectsDealtOneByOneFromTheFirst", 10, 4, {102, 103}, {101, 102, 103}, {2, 1, 1}, {"2", "2", "2"}},
        DivideCase{"FewerDefectsThanPeople", 3, 1, {102, 103, 104, 105}, {101, 102, 103, 104, 105}, {1, 0, 0, 0, 0},
                   {"0.4", "0.4", "0.4", "0.4", "0.4"}},
        DivideCase{"OnlyDefects", 7, 7, {102, 103}, {101, 102, 103}, {3, 2, 2}, {"0", "0", "0"}},
        DivideCase{"FirstShareTakesTheRoundingRest", 10, 3, {102, 103}, {101, 102, 103}, {1, 1, 1},
                   {"2.3333333334", "2.3333333333", "2.3333333333"}},
        DivideCase{"FractionalPieces", 10.5, 2, {102, 103, 104}, {101, 102, 103, 104}, {1, 1, 0, 0},
                   {"2.125", "2.125", "2.125", "2.125"}},
        // Brigade rows naming the worker himself or a person twice count once, in the
        // order of their first row.
        DivideCase{"RepeatedPersonsAndTheWorkerHimself", 9, 1, {101, 104, 102, 104}, {101, 104, 102}, {1, 0, 0},
                   {"2.6666666666", "2.6666666667", "2.6666666667"}},
        DivideCase{"BrigadeOfTheWorkerAlone", 10, 3, {101}, {101}, {3}, {"7"}},
        // By labour participation.
        DivideCase{"ByParticipation", 30, 0, {102, 103}, {101, 102, 103}, {0, 0, 0}, {"12", "10", "8"},
                   {"1.2", "1", "0.8"}},
        DivideCase{"ByParticipationTheFirstTakesTheRest", 10, 0, {102, 103}, {101, 102, 103}, {0, 0, 0},
                   {"4.2857142858", "2.8571428571", "2.8571428571"}, {"1.5", "1", "1"}},
        DivideCase{"ByParticipationDefectsDealtAsEver", 11, 4, {102}, {101, 102}, {2, 2}, {"2.1", "4.9"},
                   {"0.3", "0.7"}},
        DivideCase{"ByParticipationAtTheLimits", 31, 0, {102}, {101, 102}, {0, 0}, {"1", "30"}, {"0.1", "3"}},
        // Everyone equal, whatever the figure, divides as everyone at 1.
        DivideCase{"AllEqualAsEver", 10, 3, {102, 103}, {101, 102, 103}, {1, 1, 1},
                   {"2.3333333334", "2.3333333333", "2.3333333333"}, {"2.5", "2.5", "2.5"}},
        DivideCase{"RepeatedPersonKeepsHisFirstRow", 9, 0, {104, 102, 104}, {101, 104, 102}, {0, 0, 0},
                   {"2", "4", "3"}, {"1", "2", "1.5", "0.5"}}),
    [](const ::testing::TestParamInfo<DivideCase> &i) { return std::string(i.param.name); });

TEST_F(DivideFixture, AnAcceptedEntryIsRefusedAndKeepsItsBrigade) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    const int id = addEntry(master, 10, 0);
    master.exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (%1, 1002)").arg(id));
    Session accepting(db, QStringLiteral("zarolova"), QStringLiteral("zarolova1"));
    accepting.exec(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(id));
    const std::string before = value(kSnapshot);

    try {
        master.exec(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));
        ADD_FAILURE() << "an accepted entry was divided";
    } catch (const platform::DbError &e) {
        EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("принята, разделить её нельзя"));
    }
    EXPECT_EQ(value(kSnapshot), before);
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.person_temp")), "1");
}

// Consumption is always above 0: a share without pieces takes no material, and the
// entry's own share keeps it all.
TEST_F(DivideFixture, SharesWithoutPiecesGetNoMaterialRow) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    const int id = addEntry(master, 1, 1);
    master.exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (%1, 1002), (%1, 1003)")
                    .arg(id));
    const std::string before = remainders();
    master.exec(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));
    EXPECT_EQ(value(QStringLiteral("select string_agg(concat_ws(':', w_id, kol_vo, (select string_agg(u.f_qty_use::text, "
                                   "',' order by u.id) from accounts_dep.smena_gds_use u where u.id_smena = s.id)), ' ' "
                                   "order by id) from accounts_dep.smena s where o_id = 1")),
              "101:1:3,1.25 102:0 103:0");
    EXPECT_EQ(remainders(), before);
}

TEST_F(DivideFixture, EveryShareCanBeAccepted) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    const int id = addEntry(master, 9, 2);
    master.exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (%1, 1003), (%1, 1005)")
                    .arg(id));
    master.exec(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));

    Session accepting(db, QStringLiteral("kestrova"), QStringLiteral("kestrova1"));
    platform::Dataset shares(accepting.c);
    shares.setSql(QStringLiteral("select id from accounts_dep.smena where o_id = 1 order by id"));
    shares.open();
    ASSERT_EQ(shares.recordCount(), 3);
    for (int row = 0; row < shares.recordCount(); ++row)
        accepting.exec(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(shares.valueAt(row, 0).toInt()));
    EXPECT_EQ(value(QStringLiteral("select string_agg(ok, ',') from accounts_dep.smena where o_id = 1")),
              "ok,ok,ok");
}

} // namespace
