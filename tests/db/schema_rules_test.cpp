// Rules the schema keeps whoever writes: what a deletion takes with it or refuses, the
// first norm of a new operation, the change log of the entries, and the names the
// program's statements use without a schema.
#include "db_rules_fixture.h"
#include "db/statements.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Session;

// Adds a helper for inserting entries through a login's session, so the schema rules are tested as
// that login sees them.
class SchemaRulesTest : public DbRulesFixture {
protected:
    // An open entry of worker 101 on 5 March 2024, as the entry dialog inserts it.
    static int addEntry(Session &s, int oper = 1, double pieces = 10) {
        // The values come from a select on the operation, so the entry takes its product from that
        // operation. The returning clause gives back the new id.
        platform::Command c(s.c);
        // %1 is the operation id and %2 is the piece count. The arg calls below fill them in that
        // order.
        c.setSql(QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                                "color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, "
                                "id_cons_use) select 101, i_id, id, 12.345,%2, 0, to_date('05.03.2024', "
                                "'DD.MM.YYYY HH24:MI:SS'), 1, 0, 8, '06.03.2024', 'no', 0, 1, 0, 0, 0, 0 "
                                "from accounts_dep.oper where id = %1 returning id")
                     .arg(oper)
                     .arg(pieces));
        c.execute();
        // The new entry's id, read from the returning clause.
        return c.returned(QStringLiteral("id")).asInt();
    }
};

TEST_F(SchemaRulesTest, DeletingAnEntryTakesItsMaterialsAndBrigadeAndGivesTheBatchBack) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    // Two entries. Deleting one must leave the other's rows alone.
    const int kept = addEntry(master);
    const int id = addEntry(master);
    // Both rows draw on batch 50001: 2.5 for the entry that is kept and 12.75 for the one that is
    // deleted.
    master.exec(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) "
                               "values (%1, 50001, 2.5, 700001), (%2, 50001, 12.75, 700001)")
                    .arg(kept)
                    .arg(id));
    // The first arg call fills %1 with the entry to be deleted, giving it members 1002 and 1003.
    // The kept entry gets member 1004.
    master.exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (%1, 1002), (%1, 1003), "
                               "(%2, 1004)")
                    .arg(id)
                    .arg(kept));
    const QString left = QStringLiteral("select f_cons_qty from accounts_dep.show_consignment(50001)");
    // What batch 50001 has left after both rows: the 2.5 and 12.75 taken from 40 leave 24.75.
    ASSERT_EQ(value(left), "24.75");

    EXPECT_EQ(master.exec(QStringLiteral("delete from accounts_dep.smena where id=%1").arg(id)), 1);

    // Only the deleted entry's 12.75 comes back: 24.75 + 12.75 = 37.5.
    EXPECT_EQ(value(left), "37.5");
    // Only the kept entry's material row remains.
    EXPECT_EQ(value(QStringLiteral("select string_agg(id_smena::text, ',') from accounts_dep.smena_gds_use")),
              std::to_string(kept));
    // Only the kept entry's brigade row remains.
    EXPECT_EQ(value(QStringLiteral("select string_agg(id_smena || ':' || id_person, ',') from accounts_dep.person_temp")),
              std::to_string(kept) + ":1004");
}

// A catalog row that operations or entries still name cannot be deleted: the inner joins
// of the journal and the reports would silently lose those entries.
struct NamedRowCase {
    // Test name and printed label.
    const char *name;
    const char *login;
    const char *password;
    // Deletion that must be refused.
    const char *deletion;
    const char *stillThere; // counts the row afterwards
};

std::ostream &operator<<(std::ostream &os, const NamedRowCase &c) { return os << c.name; }

class NamedRowTest : public SchemaRulesTest, public ::testing::WithParamInterface<NamedRowCase> {};

// The row must survive a refused deletion, not just produce an error.
TEST_P(NamedRowTest, DeletionIsRefused) {
    const NamedRowCase &k = GetParam();
    {
        // The session closes at the end of this block, so the entry is committed before the
        // deletion runs on another connection.
        Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
        // Entry on operation 2, which is then named only by this entry.
        addEntry(master, 2); // operation 2: no other operation or entry names it
    }
    Session s(db, QString::fromUtf8(k.login), QString::fromUtf8(k.password));
    // Any refusal is enough. The message is not checked.
    EXPECT_NE(s.refusal(QString::fromUtf8(k.deletion)), "");
    EXPECT_EQ(value(QString::fromUtf8(k.stillThere)), "1");
}

// Deleting a product needs sys, because master may not edit products in RoleRightsTest. Type 3 and
// product 3 are refused because an operation still names them.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, NamedRowTest,
    ::testing::Values(
        NamedRowCase{"OperationNamedByAnEntry", "master", "master1", "delete from accounts_dep.oper where id=2",
                     "select count(*) from accounts_dep.oper where id=2"},
        NamedRowCase{"TypeNamedByOperations", "master", "master1", "delete from accounts_dep.vid_oper where id=3",
                     "select count(*) from accounts_dep.vid_oper where id=3"},
        NamedRowCase{"ProductNamedByOperations", "sys", "tovlamu", "delete from accounts_dep.izdel where id=3",
                     "select count(*) from accounts_dep.izdel where id=3"}),
    [](const ::testing::TestParamInfo<NamedRowCase> &i) { return std::string(i.param.name); });

// Operation 3 has one norm already. Adding one more makes two, both of which must go with the
// operation.
TEST_F(SchemaRulesTest, DeletingAnUnusedOperationOrTypeTakesItsNorms) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    master.exec(QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize) values (3, 100, 6.5, 10)"));
    ASSERT_EQ(value(QStringLiteral("select count(*) from accounts_dep.norm where o_id=3")), "2");

    // One operation row is deleted, and its norms go with it.
    EXPECT_EQ(master.exec(QStringLiteral("delete from accounts_dep.oper where id=3")), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.norm where o_id=3")), "0");
    EXPECT_EQ(master.exec(QStringLiteral("delete from accounts_dep.vid_oper where id=3")), 1)
        << "the type is free once its last operation is gone";
    // The norms of the other operations remain, four in all.
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.norm")), "4");
}

// The insert uses named parameters and CRLF line endings, as the operation dialog sends it.
TEST_F(SchemaRulesTest, ANewOperationGetsItsFirstNormFromItsPriceAndIsListed) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    platform::Command ins(master.c);
    ins.setSql(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) \r\n"
                              "values (:oper_vid, :naimen, :i_id, :cena_new)\r\n"));
    ins.setParam(QStringLiteral("oper_vid"), 3);
    ins.setParam(QStringLiteral("naimen"), 0);
    ins.setParam(QStringLiteral("i_id"), 2);
    ins.setParam(QStringLiteral("cena_new"), 17.125);
    ins.execute();
    const std::string id =
        value(QStringLiteral("select id from accounts_dep.oper where vid=3 and naimen=0 and i_id=2"));
    ASSERT_NE(id, "");
    // The first norm is built from the price alone: norma 0, price 17.125, prize 0.
    EXPECT_EQ(value(QStringLiteral("select string_agg(concat_ws(':', norma, price, prize), ',') from accounts_dep.norm "
                                   "where o_id=") +
                    QString::fromStdString(id)),
              "0:17.125:0");

    // The operations list must show the new operation with its product, type and stage names
    // joined in.
    platform::Dataset list(master.c);
    list.setSql(db::operQuery());
    list.open();
    // The list must contain the new operation; the field checks below read that row.
    ASSERT_TRUE(list.locate(QStringLiteral("id"), std::stoi(id)));
    EXPECT_EQ(list.field(QStringLiteral("MARKA")).asString(), QStringLiteral("ПЛ-200"));
    EXPECT_EQ(list.field(QStringLiteral("VID")).asString(), QStringLiteral("Сварка"));
    EXPECT_EQ(list.field(QStringLiteral("nmn")).asString(), QStringLiteral("Готовая продукция"));
    EXPECT_EQ(list.field(QStringLiteral("norma")).asInt(), 1);
    EXPECT_DOUBLE_EQ(list.field(QStringLiteral("cena")).asDouble(), 17.125);
    // Six rows: the new operation adds one to the five seeded ones.
    EXPECT_EQ(list.recordCount(), 6);
}

TEST_F(SchemaRulesTest, TheChangeLogRecordsWhoChangedAnEntryAndHow) {
    Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
    // The program names its session after the name typed at the login, which may differ
    // from the database account (everyone may connect through one account).
    master.c.setApplicationName(QStringLiteral("petrov"));
    // This value is what the log records as app_name, alongside the database account in db_user.
    master.c.setSessionSetting(QStringLiteral("kolvan.login"), QStringLiteral("Петров"));
    // Insert with 10 pieces, logged with no old value and 10 as the new one.
    const int id = addEntry(master, 1, 10);
    // Logs 10 as the old value and 12 as the new one.
    master.exec(QStringLiteral("update accounts_dep.SMENA set kol_vo=12 where id=%1").arg(id));
    // Logs 12 as the old value and nothing as the new one. w_id is taken from the old row, so
    // every log row shows worker 101.
    master.exec(QStringLiteral("delete from accounts_dep.smena where id=%1").arg(id));

    EXPECT_EQ(value(QStringLiteral("select string_agg(concat_ws('|', operation, row_id, db_user, app_name, "
                                   "coalesce(old_row->>'kol_vo', '-'), coalesce(new_row->>'kol_vo', '-'), "
                                   "coalesce(new_row->>'w_id', old_row->>'w_id')), ' ' order by id) "
                                   "from accounts_dep_audit.change_log where table_name = 'smena'")),
              QStringLiteral("INSERT|%1|master|Петров|-|10|101 UPDATE|%1|master|Петров|10|12|101 "
                             "DELETE|%1|master|Петров|12|-|101")
                  .arg(id)
                  .toStdString());
    // Each statement ran in its own transaction, so three distinct transaction ids appear. No
    // change time lies after the current time.
    EXPECT_EQ(value(QStringLiteral("select count(distinct txid) = 3 and bool_and(changed_at <= now()) "
                                   "from accounts_dep_audit.change_log where table_name = 'smena'")),
              "t");
}

// The catalogs, the brigades and the timesheet are logged like the entries: renaming an
// operation relabels every entry that names it, accepted ones included.
struct LoggedChange {
    // Test name and printed label.
    const char *name;
    const char *login;
    const char *sql;
    const char *field;    // the field shown before and after
    const char *expected; // table|operation|login|typed name|field before|field after, one per logged row
};

std::ostream &operator<<(std::ostream &os, const LoggedChange &c) { return os << c.name; }

class ChangeLogCoverageTest : public SchemaRulesTest, public ::testing::WithParamInterface<LoggedChange> {};

// Builds entry 1, an 8-hour day 5 for worker 101 and one brigade row. Only log rows written after
// that setup are compared. The rows are ordered by table and id, so the norm row logged by the new
// operation comes before the operation's row.
TEST_P(ChangeLogCoverageTest, RecordsTheChange) {
    const LoggedChange &k = GetParam();
    // The case statements name entry 1, so the fixture entry must take id 1.
    ASSERT_EQ(addFixtureEntry(), 1) << "the statements of the cases name entry 1";
    // The timesheet day that the timesheet case later changes from 8 to 10.
    testsupport::add(db, testsupport::hours(101, 1, 3, 2024, {{5, 8}}));
    // The brigade row that is logged when the entry case deletes entry 1.
    db.admin(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (1, 1003);"));
    // The highest log id before the statement. Only rows above it are compared.
    const QString last = db.adminValue(QStringLiteral("select max(id) from accounts_dep_audit.change_log"));
    const QString login = QString::fromUtf8(k.login);
    // sys has its own password. Every other login's password is built from the login name.
    Session s(db, login, login == QLatin1String("sys") ? QStringLiteral("tovlamu") : login + u'1');
    // Every case expects this value in the app_name column.
    s.c.setSessionSetting(QStringLiteral("kolvan.login"), QStringLiteral("Петров"));
    s.exec(QString::fromUtf8(k.sql));
    // A field the table lacks prints as '-', for example on the norm row of a new operation. If no
    // row was logged, coalesce gives an empty string.
    EXPECT_EQ(value(QStringLiteral("select coalesce(string_agg(concat_ws('|', table_name, operation, db_user, app_name, "
                                   "coalesce(old_row->>'%1', '-'), coalesce(new_row->>'%1', '-')), ' ' order by "
                                   "table_name, id), '') from accounts_dep_audit.change_log where id > %2")
                        .arg(QString::fromUtf8(k.field), last)),
              k.expected);
}

// The entry case logs the brigade row it takes with it as well as the entry. Updating vid to
// itself must log nothing, so the expected string is empty.
INSTANTIATE_TEST_SUITE_P(
    Tables, ChangeLogCoverageTest,
    ::testing::Values(
        LoggedChange{"RenamedOperationType", "master", "update accounts_dep.vid_oper set vid='Окраска' where id=1", "vid",
                     "vid_oper|UPDATE|master|Петров|Покраска|Окраска"},
        LoggedChange{"OperationGivenAnotherType", "master", "update accounts_dep.oper set vid=3 where id=1", "vid",
                     "oper|UPDATE|master|Петров|1|3"},
        LoggedChange{"NewOperationWithItsFirstNorm", "master",
                     "insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (3, 0, 3, 9.5)", "cena_new",
                     "norm|INSERT|master|Петров|-|- oper|INSERT|master|Петров|-|9.5"},
        LoggedChange{"NormPrice", "master", "update accounts_dep.norm set price=13 where o_id=1", "price",
                     "norm|UPDATE|master|Петров|12.345|13"},
        LoggedChange{"Product", "sys", "update accounts_dep.izdel set marka='КР-101' where id=1", "marka",
                     "izdel|UPDATE|sys|Петров|КР-100|КР-101"},
        LoggedChange{"BrigadeMember", "master",
                     "insert into accounts_dep.person_temp(id_smena, id_person) values (1, 1004)", "id_person",
                     "person_temp|INSERT|master|Петров|-|1004"},
        LoggedChange{"TimesheetDay", "master", "update accounts_dep.h_tabel set d5=10", "d5",
                     "h_tabel|UPDATE|master|Петров|8|10"},
        LoggedChange{"EntryWithItsBrigade", "master", "delete from accounts_dep.smena where id=1", "id_smena",
                     "person_temp|DELETE|master|Петров|1|- smena|DELETE|master|Петров|-|-"},
        LoggedChange{"NothingChanged", "master", "update accounts_dep.oper set vid=vid", "vid", ""}),
    [](const ::testing::TestParamInfo<LoggedChange> &i) { return std::string(i.param.name); });

// Nobody changes or empties the change log, not even sys.
class ChangeLogOutOfReachTest : public SchemaRulesTest, public ::testing::WithParamInterface<const char *> {};

// Adding and deleting an entry gives the log two rows. The count and highest id must then stay the
// same through every refused statement.
TEST_P(ChangeLogOutOfReachTest, EveryLoginIsRefused) {
    {
        Session master(db, QStringLiteral("master"), QStringLiteral("master1"));
        const int id = addEntry(master);
        // The entry is deleted again, so only the two log rows remain from this setup.
        master.exec(QStringLiteral("delete from accounts_dep.smena where id=%1").arg(id));
    }
    ASSERT_EQ(value(QStringLiteral("select count(*) from accounts_dep_audit.change_log where table_name = 'smena'")),
              "2");
    // Catches a deletion and an addition alike, because either changes the count or the highest
    // id.
    const std::string before = value(QStringLiteral("select count(*) || ':' || max(id) from accounts_dep_audit.change_log"));
    // A refusal for both sys and a foreman shows the log is out of reach even for sys.
    for (auto [login, password] : {std::pair{"sys", "tovlamu"}, std::pair{"master", "master1"}}) {
        Session s(db, QString::fromUtf8(login), QString::fromUtf8(password));
        EXPECT_NE(s.refusal(QString::fromUtf8(GetParam())), "") << login;
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) || ':' || max(id) from accounts_dep_audit.change_log")), before);
}

// Covers writing rows, removing the table, switching off its triggers and replacing the logging
// function.
INSTANTIATE_TEST_SUITE_P(
    Statements, ChangeLogOutOfReachTest,
    ::testing::Values("delete from accounts_dep_audit.change_log",
                      "truncate accounts_dep_audit.change_log",
                      "update accounts_dep_audit.change_log set db_user = 'nobody'",
                      "insert into accounts_dep_audit.change_log(table_name, operation, db_user, changed_at, txid) "
                      "values ('smena', 'DELETE', 'nobody', now(), 1)",
                      "drop table accounts_dep_audit.change_log",
                      "alter table accounts_dep_audit.change_log disable trigger all",
                      "create or replace function accounts_dep_audit.log_change() returns trigger language plpgsql "
                      "as $$ begin return null; end $$"));

// The operations export names its tables and iif without a schema; every login's
// session finds them through the database's search path.
class ExportStatementTest : public SchemaRulesTest, public ::testing::WithParamInterface<const char *> {};

// Every login in the list must resolve the unqualified table names and iif through the search
// path, with no schema given.
TEST_P(ExportStatementTest, RunsAsQuoted) {
    const QString login = QString::fromUtf8(GetParam());
    Session s(db, login, login == QLatin1String("sys") ? QStringLiteral("tovlamu") : login + u'1');
    platform::Dataset xls(s.c);
    xls.setSql(QStringLiteral("select izdel.MARKA, vid_oper.VID, oper.NAIMEN, iif(naimen=0,'Готовая продукция',"
                              "'Заготовки') as nmn, oper.CENA, oper.id, oper.i_id,\n oper.VID as oper_vid from "
                              "OPER,IZDEL,VID_OPER where OPER.i_id=IZDEL.id \nand oper.vid=vid_oper.id order by "
                              "izdel.marka, vid_oper.vid, oper.naimen"));
    // Opening the query is where a missing table or function would fail.
    xls.open();
    QStringList rows;
    // The record number is 1-based, hence r + 1.
    for (int r = 0; r < xls.recordCount(); ++r) {
        xls.setRecNo(r + 1);
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(xls.field(QStringLiteral("MARKA")).asString(), xls.field(QStringLiteral("VID")).asString(),
                         xls.field(QStringLiteral("nmn")).asString(), xls.field(QStringLiteral("oper_vid")).asString());
    }
    // Five seeded operations, ordered by product, type name and stage. The last column is the type
    // id.
    EXPECT_EQ(rows.join(u'|').toStdString(),
              "КР-100 Покраска Готовая продукция 1|КР-100 Сборка Готовая продукция 2|КР-100 Сварка Заготовки 3|"
              "ПЛ-200 Покраска Готовая продукция 1|ШК-300 Сборка Заготовки 2");
}

// Only these four logins run the export.
INSTANTIATE_TEST_SUITE_P(Logins, ExportStatementTest, ::testing::Values("sys", "master", "econom", "ulvemina"));

} // namespace
