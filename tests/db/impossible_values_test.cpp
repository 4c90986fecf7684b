// The database refuses values that can never be right, whoever writes them and with
// whatever client: the windows check what is typed first, these are the last line.
#include "db_rules_fixture.h"
#include "db/refusals.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "platform/data/refusal.h"
#include "support/case_names.h"
#include "support/test_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testsupport::Session;

// Entry 1: 10 pieces, no defects, 8 hours on 5 March 2024, with 2.5 kg of enamel from a
// batch of 40; its timesheet row.
class ImpossibleValuesTest : public DbRulesFixture {
protected:
    // Runs the base setup first, so the catalogue and logins exist before entry 1 is added.
    void SetUp() override {
        DbRulesFixture::SetUp();
        const qint64 entry = addFixtureEntry();
        // ASSERT in SetUp stops the test at once. Every statement in the lists below names id=1,
        // so a different first id would make them hit no row and prove nothing.
        ASSERT_EQ(entry, 1) << "the statements below name entry 1";
        // Gives smena_gds_use one row, so the updates on that table without a where clause have
        // exactly one row to change.
        testsupport::add(db, testsupport::MaterialRow{.entry = entry, .qty = 2.5});
        // One timesheet row for worker 101, March 2024, with 8 hours on day 5. The h_tabel
        // statements need a row to hit, and the last test reads d5 = 8 back from it.
        testsupport::add(db, testsupport::hours(101, 1, 3, 2024, {{5, 8}}));
    }
    // Reads, as the superuser, the columns that the refused statements try to change across smena,
    // norm, oper, smena_gds_use and h_tabel, joined into one string. A write that slipped past a
    // refusal shows up as a different string.
    std::string snapshot() const {
        return db.adminValue(QStringLiteral(
                                 "select concat_ws(' | ', (select string_agg(concat_ws(':', kol_vo, brak, time, data, "
                                 "vvod, cena, prize), ',') from accounts_dep.smena), (select string_agg(concat_ws(':', "
                                 "o_id, norma, price, prize), ',' order by id) from accounts_dep.norm), (select "
                                 "string_agg(cena_new::text, ',' order by id) from accounts_dep.oper), (select "
                                 "string_agg(f_qty_use::text, ',') from accounts_dep.smena_gds_use), (select "
                                 "string_agg(year || ':' || d5, ',') from accounts_dep.h_tabel))"))
            .toStdString();
    }
};

// The program's own insert of an entry, with the quantity, defects, hours, date and price
// given.
std::string programInsert(const char *qty, const char *brak, const char *hours, const char *date, const char *price) {
    // Builds the statement in the program's own column order, so price comes before quantity even
    // though it is the last argument. The date goes through to_date with the 'DD.MM.YYYY
    // HH24:MI:SS' pattern. For example, programInsert("5", "6", "8", "05.03.2024", "12.345")
    // stores 5 pieces with 6 defects and is expected to be refused.
    return std::string("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                       "time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(102, "
                       "1, 1, ") +
           price + "," + qty + ", " + brak + ", to_date('" + date + "', 'DD.MM.YYYY HH24:MI:SS'), 1, 0, " + hours +
           ", '06.03.2024', 'no', 0, 1, 0, 0, 0, 0) returning id";
}

// A refusal as the server words it and as the program tells the user (by the system's
// table of refusals).
struct Refusal {
    // The raw text of the server's error, matched by substring in the tests.
    std::string server;
    // What platform::refusalMessage makes of that error for the user.
    std::string told;
};

// The refusal rules are installed again on each call, so the mapping from server text to message
// always comes from db::refusals(). If the statement goes through, the result is empty. The
// HasSubstr checks then fail, which reports that an impossible value was stored.
Refusal refusalOf(Session &s, const QString &sql) {
    platform::setRefusalRules(db::refusals());
    try {
        s.exec(sql);
    } catch (const platform::DbError &e) {
        return {e.serverText().toStdString(), platform::refusalMessage(e).toStdString()};
    }
    return {};
}

// The message given when no rule matches the server's text. Receiving it means the user is not
// told why.
const char kToldNothingOfTheCause[] = "Сервер базы данных отказал в выполнении действия. Данные не изменены.";

class RefusedTest : public ImpossibleValuesTest, public ::testing::WithParamInterface<std::string> {};

// The user is told the cause in Russian: each constraint has its row in the program's
// table of refusals.
TEST_P(RefusedTest, ByTheDatabaseNamingTheCause) {
    // Taken once, before either login tries, so the comparison below covers both attempts.
    const std::string before = snapshot();
    // The statement must fail for the ordinary master and for sys alike. A refusal that came only
    // from grants would let sys through and fail this test.
    for (auto [login, password] : {std::pair{"master", "master1"}, std::pair{"sys", "tovlamu"}}) {
        Session s(db, QString::fromUtf8(login), QString::fromUtf8(password));
        const Refusal r = refusalOf(s, QString::fromStdString(GetParam()));
        // Requires the words "check constraint", so the refusal comes from a CHECK on the column.
        // A missing privilege or a syntax error would not pass.
        EXPECT_THAT(r.server, ::testing::HasSubstr("check constraint")) << login;
        // The told text must differ from the generic message, meaning the constraint has its own
        // row in the table of refusals.
        EXPECT_NE(r.told, kToldNothingOfTheCause) << r.server;
    }
    // Neither login's failed statement may have left any change.
    EXPECT_EQ(snapshot(), before);
}

// Each string runs as its own case, named by testsupport::caseName from its index and text. The
// h_tabel and smena_gds_use updates without a where clause rely on the single row seeded in SetUp.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedTest,
    ::testing::Values(
        // quantities and defects
        "update accounts_dep.smena set kol_vo=-1 where id=1", "update accounts_dep.smena set brak=-1 where id=1",
        "update accounts_dep.smena set brak=11 where id=1", "update accounts_dep.smena set kol_vo='NaN' where id=1",
        programInsert("-10", "0", "8", "05.03.2024", "12.345"), programInsert("5", "6", "8", "05.03.2024", "12.345"),
        // hours of an entry, a timesheet day
        "update accounts_dep.smena set time=-8 where id=1", "update accounts_dep.smena set time=100000 where id=1",
        "update accounts_dep.smena set time=25 where id=1", programInsert("10", "0", "-8", "05.03.2024", "12.345"),
        "update accounts_dep.h_tabel set d5=-24", "update accounts_dep.h_tabel set year=1900",
        // dates
        "update accounts_dep.smena set data='infinity' where id=1",
        "update accounts_dep.smena set data='-infinity' where id=1",
        "update accounts_dep.smena set data='31.12.1999' where id=1",
        "update accounts_dep.smena set data='01.01.2101' where id=1",
        "update accounts_dep.smena set vvod='infinity' where id=1",
        programInsert("10", "0", "8", "05.03.0024", "12.345"),
        // prices and premiums
        "update accounts_dep.smena set cena='NaN' where id=1", "update accounts_dep.smena set cena=-1000 where id=1",
        "update accounts_dep.smena set cena='infinity' where id=1",
        "update accounts_dep.smena set prize=-5 where id=1", "update accounts_dep.norm set price='NaN' where o_id=1",
        "update accounts_dep.norm set price=-1000 where o_id=1", "update accounts_dep.norm set prize=-10 where o_id=1",
        "update accounts_dep.oper set cena_new='NaN' where id=1",
        "insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (3, 0, 3, -1)",
        // consumption: a negative one would put stock back into the batch
        "update accounts_dep.smena_gds_use set f_qty_use=-1000000",
        "update accounts_dep.smena_gds_use set f_qty_use=0",
        "insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) values (1, 50001, "
        "'NaN', 700001)",
        // labour participation: from 0.1 to 3.0
        "update accounts_dep.smena set ktu=0.09 where id=1", "update accounts_dep.smena set ktu=3.01 where id=1",
        "update accounts_dep.smena set ktu=0 where id=1", "update accounts_dep.smena set ktu=-1 where id=1",
        "insert into accounts_dep.person_temp(id_smena, id_person, ktu) values (1, 1002, 3.1)",
        "insert into accounts_dep.person_temp(id_smena, id_person, ktu) values (1, 1002, 0)",
        // above the bounds that every report can sum
        "update accounts_dep.smena set kol_vo=1e300 where id=1",
        programInsert("1000000.001", "0", "8", "05.03.2024", "12.345"),
        programInsert("10", "0", "8", "05.03.2024", "1000001"), "update accounts_dep.smena set prize=1001 where id=1",
        "update accounts_dep.smena set f_gds_qty_use=1e300 where id=1",
        "update accounts_dep.norm set price=1000001 where o_id=1", "update accounts_dep.norm set prize=1001 where o_id=1",
        "update accounts_dep.norm set norma=1000001 where o_id=1", "update accounts_dep.norm set norma=-1 where o_id=1",
        "update accounts_dep.oper set cena_new=1e7 where id=1", "update accounts_dep.oper set cena=1000000.5 where id=1",
        "update accounts_dep.smena_gds_use set f_qty_use=1000001, id_cons_use=null",
        // consumption too small to be one
        "update accounts_dep.smena_gds_use set f_qty_use=1e-300", "update accounts_dep.smena_gds_use set f_qty_use=0.00009",
        // worker codes are 1 or more
        "update accounts_dep.smena set w_id=0 where id=1", "update accounts_dep.smena set w_id=-101 where id=1",
        "update accounts_dep.h_tabel set w_id=0"),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromStdString(info.param)); });

// The counterpart of RefusedTest: values at or just inside the bounds that must still be stored.
class AllowedTest : public ImpossibleValuesTest, public ::testing::WithParamInterface<const char *> {};

// exec returns the number of rows affected. Requiring at least 1 proves the statement really wrote
// a row, not merely that it ran, and it runs as master only.
TEST_P(AllowedTest, AtTheLimits) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    EXPECT_GE(master.exec(QString::fromUtf8(GetParam())), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AllowedTest,
    ::testing::Values("update accounts_dep.smena set brak=10 where id=1",
                      "update accounts_dep.smena set kol_vo=0, time=0, cena=0, prize=0 where id=1",
                      "update accounts_dep.smena set time=24 where id=1",
                      "update accounts_dep.smena set data='01.01.2000' where id=1",
                      "update accounts_dep.smena set data='31.12.2100' where id=1",
                      "update accounts_dep.smena set kol_vo=10.5, brak=10 where id=1",
                      // a timesheet day sums the day's entries: it has no upper bound
                      "update accounts_dep.h_tabel set d5=999",
                      // the norms grid stores a row as soon as one cell is left
                      "insert into accounts_dep.norm(o_id, norma, price, prize) values (1, null, null, null)",
                      "update accounts_dep.smena_gds_use set f_qty_use=0.0001",
                      "update accounts_dep.smena set ktu=0.1 where id=1",
                      "update accounts_dep.smena set ktu=3 where id=1",
                      "insert into accounts_dep.person_temp(id_smena, id_person, ktu) values (1, 1002, 2.75)",
                      // at the upper bounds
                      "update accounts_dep.smena set kol_vo=1000000, cena=1000000, prize=1000 where id=1",
                      "update accounts_dep.norm set norma=1000000, price=1000000, prize=1000 where o_id=1",
                      "update accounts_dep.oper set cena=1000000, cena_new=1000000 where id=1",
                      "update accounts_dep.smena_gds_use set f_qty_use=1000000, id_cons_use=null",
                      // no batch, no requisition
                      "update accounts_dep.smena_gds_use set id_cons_use=0",
                      "update accounts_dep.smena set id_doc=0, id_doc_item=0 where id=1"),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param)); });

// Rows that name what does not exist, or what does not belong together, are refused
// with a message that says so, whoever writes them.
struct Dangling {
    // Run by both logins like the check cases.
    const char *sql;
    // A substring of the server's text: either a constraint name or the wording of the database's
    // own error.
    const char *message;
};

// Adds what the cases need in order to name a real but mismatched row.
class DanglingTest : public ImpossibleValuesTest, public ::testing::WithParamInterface<Dangling> {
protected:
    void SetUp() override {
        ImpossibleValuesTest::SetUp();
        // Goods 50002 has its own batch 700002, so a batch of the other goods can be named. Person
        // 1009 has b_employee false, so it exists but is not a worker. setval moves the smena
        // sequence so that the next number it gives is 101.
        db.admin(QStringLiteral(R"SQL(
insert into cmn_gds_and_srv.gds(id, id_gds_group, s_code, s_caption, s_full_caption, s_unit) values
  (50002, 1, '3.1.02', 'Эмаль ПФ-115 белая', 'Эмаль ПФ-115 белая, ГОСТ 6465-76', 'кг');
insert into whs_consignment.consignment(id, id_gds, id_warehouse, s_code, d_date, f_qty) values
  (700002, 50002, 11, 'П-18', date '2024-02-21', 10);
insert into cmn_contractor.person(id, s_code, s_caption, b_employee) values (1009, '109', 'ООО Поставщик', false);
select setval(pg_get_serial_sequence('accounts_dep.smena', 'id'), 100);
)SQL"));
    }
    // Row counts of four tables. These catch an insert into person_temp or vid_oper, which the
    // snapshot does not read.
    std::string counts() const {
        return db.adminValue(QStringLiteral("select concat_ws(' ', (select count(*) from accounts_dep.smena), (select "
                                            "count(*) from accounts_dep.smena_gds_use), (select count(*) from "
                                            "accounts_dep.person_temp), (select count(*) from accounts_dep.vid_oper))"))
            .toStdString();
    }
};

// Same check as RefusedTest, but with the expected cause given per case instead of "check
// constraint".
TEST_P(DanglingTest, IsRefused) {
    // Snapshot and counts together form one string to compare after both logins.
    const std::string before = snapshot() + counts();
    for (auto [login, password] : {std::pair{"master", "master1"}, std::pair{"sys", "tovlamu"}}) {
        Session s(db, QString::fromUtf8(login), QString::fromUtf8(password));
        const Refusal r = refusalOf(s, QString::fromUtf8(GetParam().sql));
        EXPECT_THAT(r.server, ::testing::HasSubstr(GetParam().message)) << login;
        EXPECT_NE(r.told, kToldNothingOfTheCause) << r.server;
    }
    EXPECT_EQ(snapshot() + counts(), before);
}

// Each case is named by caseName from its index and SQL text.
INSTANTIATE_TEST_SUITE_P(
    Rows, DanglingTest,
    ::testing::Values(
        // an entry makes its operation's product
        Dangling{"update accounts_dep.smena set i_id=2 where id=1", "smena_o_id_i_id_fkey"},
        Dangling{"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, data, smena, time) values (102, 2, 1, "
                 "12.345, 10, '05.03.2024', 1, 8)",
                 "smena_o_id_i_id_fkey"},
        // requisitions: 0 is none, anything else exists
        Dangling{"update accounts_dep.smena set id_doc=424242 where id=1", "Заявка 424242 не найдена"},
        Dangling{"update accounts_dep.smena set id_doc_item=424242 where id=1", "Строка заявки 424242 не найдена"},
        // materials
        Dangling{"insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) values (1, "
                 "99999, 1, null)",
                 "ТМЦ 99999 не найдена"},
        Dangling{"insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) values (1, "
                 "50001, 1, 424242)",
                 "Партия 424242 не найдена"},
        Dangling{"insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) values (1, "
                 "50002, 1, 700001)",
                 "Партия 700001 относится к другой ТМЦ"},
        Dangling{"update accounts_dep.smena_gds_use set id_cons_use=700002", "Партия 700002 относится к другой ТМЦ"},
        // the brigade
        Dangling{"insert into accounts_dep.person_temp(id_smena, id_person) values (1, 424242)",
                 "В бригаду включают только работников"},
        Dangling{"insert into accounts_dep.person_temp(id_smena, id_person) values (1, 1009)",
                 "В бригаду включают только работников"},
        // keys are the database's: an id given or changed by hand would collide later
        Dangling{"insert into accounts_dep.vid_oper(id, vid) values (500, 'Контроль ОТК')",
                 "Номер новой записи присваивает база данных"},
        Dangling{"insert into accounts_dep.smena_gds_use(id, id_smena, id_gds_use, f_qty_use, id_cons_use) values "
                 "((select last_value + 1 from accounts_dep.smena_gds_use_id_seq), 1, 50001, 1, 700001)",
                 "Номер новой записи присваивает база данных"},
        Dangling{"update accounts_dep.smena set id=500 where id=1", "Номер записи не меняется"}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.sql)); });

// The production calendar's and the surcharge factors' ids are given by the database too,
// to the economist as to sys.
TEST_F(ImpossibleValuesTest, TheCalendarsIdsAreTheDatabases) {
    // Both statements give an id by hand: one on insert, one by changing an existing surcharge
    // row.
    const char *const statements[] = {
        "insert into accounts_dep.prod_calendar(id, day, day_off) values (500, '09.03.2024', true)",
        "update accounts_dep.surcharge set id=500 where kind='weekend'",
    };
    // The economist edits these tables, so the refusal must hold for that login as well as for
    // sys.
    for (auto [login, password] : {std::pair{"econom", "econom1"}, std::pair{"sys", "tovlamu"}}) {
        Session s(db, QString::fromUtf8(login), QString::fromUtf8(password));
        for (const char *sql : statements) {
            const Refusal r = refusalOf(s, QString::fromUtf8(sql));
            // Compared exactly, so the table of refusals must map both statements to this one
            // message.
            EXPECT_EQ(r.told, "Номер новой записи присваивает база данных") << login << ": " << sql << ": " << r.server;
        }
        // The same row without an id must be stored, and exactly once, for each login.
        EXPECT_EQ(s.exec(QStringLiteral("insert into accounts_dep.prod_calendar(day, day_off) values ('09.03.2024', "
                                        "true)")),
                  1);
        // Removes that row again, so the next login starts from the calendar as seeded.
        s.exec(QStringLiteral("delete from accounts_dep.prod_calendar where day='09.03.2024'"));
    }
    // Read as the superuser: no row ever got id 500 from either statement.
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from accounts_dep.prod_calendar where id=500")), QStringLiteral("0"));
}

// One 'infinity' entry made the timesheet invariant fail for everybody; now none can be
// stored, and every login reads the view.
TEST_F(ImpossibleValuesTest, TheTimesheetInvariantReadsForEveryLogin) {
    // The view is read by both a login that edits norms and one that enters work.
    for (auto [login, password] : {std::pair{"econom", "econom1"}, std::pair{"master", "master1"}}) {
        Session s(db, QString::fromUtf8(login), QString::fromUtf8(password));
        // The result is not checked. The attempt is there so that, had 'infinity' been stored, the
        // view below would be read over it.
        s.refusal(QStringLiteral("update accounts_dep.smena set data='infinity' where id=1"));
        platform::Dataset v(s.c);
        // v_h_tabel_expected is read with each login's own connection, so a missing grant would
        // fail here too.
        v.setSql(QStringLiteral("select w_id, d5 from accounts_dep.v_h_tabel_expected"));
        v.open();
        // One row is expected: the fixture's single entry for worker 101.
        EXPECT_EQ(v.recordCount(), 1) << login;
        // 8 is the entry's 8 hours on 5 March, summed into day 5.
        EXPECT_EQ(v.field(QStringLiteral("d5")).asInt(), 8) << login;
    }
}

} // namespace
