// No login of the program can switch the database's protections off: everything of the
// department belongs to roles nothing logs in as, so no login may alter, drop or take
// over a table, switch a trigger off, or drop the database with its change log.
#include "db/connection_text.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/case_names.h"
#include "support/builders.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Session;

struct Login {
    const char *name;
    const char *password;
};

const Login kLogins[] = {
    {"sys", "tovlamu"}, {"master", "master1"}, {"econom", "econom1"}, {"ulvemina", "ulvemina1"}};

class ProtectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        ASSERT_EQ(testsupport::add(db, testsupport::Entry{.day = QDate(2024, 3, 5)}), 1)
            << "the statements below name entry 1";
    }
    std::string value(const QString &sql) const { return db.adminValue(sql).toStdString(); }
    // What a refused statement must leave as it was: the rows, the log, the triggers,
    // the constraints, the owners and the settings of the database.
    std::string state() const {
        return value(QStringLiteral(
            "select concat_ws(' | ', (select string_agg(id || ':' || kol_vo || ':' || ok, ',') from accounts_dep.smena), "
            "(select count(*) from accounts_dep_audit.change_log), "
            "(select string_agg(tgname || tgenabled::text, ',' order by tgname) from pg_trigger where not tgisinternal), "
            "(select count(*) from pg_constraint where connamespace = 'accounts_dep'::regnamespace), "
            "(select string_agg(relname || '/' || relowner::regrole, ',' order by relname) from pg_class "
            "  where relnamespace = 'accounts_dep'::regnamespace), "
            "(select datdba::regrole || coalesce(array_to_string(setconfig, ';'), '') from pg_database d "
            "  left join pg_db_role_setting s on s.setdatabase = d.oid and s.setrole = 0 "
            "  where d.datname = current_database()), "
            "(select last_value from accounts_dep.smena_id_seq))"));
    }

    testsupport::TestDatabase db;
};

// Everything of the department, and the database itself, belongs to a role that no login
// is, nor is a member of (superusers aside: the scripts run as one). A table, view,
// function or type added later is covered as well.
TEST_F(ProtectionsTest, NothingBelongsToARoleALoginActsAs) {
    EXPECT_EQ(value(QStringLiteral(R"SQL(
with owned(what, owner) as (
    select 'relation ' || c.oid::regclass, c.relowner from pg_class c
     where c.relnamespace in ('accounts_dep'::regnamespace, 'accounts_dep_audit'::regnamespace,
                              'accounts_dep_meta'::regnamespace)
    union all
    select 'function ' || p.oid::regprocedure, p.proowner from pg_proc p
     where p.pronamespace in ('accounts_dep'::regnamespace, 'accounts_dep_audit'::regnamespace,
                              'public'::regnamespace)
    union all
    select 'type ' || t.oid::regtype, t.typowner from pg_type t
     where t.typnamespace in ('accounts_dep'::regnamespace, 'public'::regnamespace)
    union all
    select 'schema ' || n.nspname, n.nspowner from pg_namespace n
     where n.nspname in ('accounts_dep', 'accounts_dep_audit', 'accounts_dep_meta', 'public')
    union all
    select 'database ' || d.datname, d.datdba from pg_database d where d.datname = current_database())
select coalesce(string_agg(what || ' of ' || owner::regrole, ', '), 'none')
  from owned
 where exists (select from pg_roles l
                where l.rolcanlogin and not l.rolsuper and pg_has_role(l.oid, owned.owner, 'MEMBER'))
)SQL")),
              "none");
    EXPECT_EQ(value(QStringLiteral("select string_agg(rolname || ':' || rolcanlogin, ',' order by rolname) from pg_roles "
                                   "where rolname in ('kolvan_owner', 'kolvan_erp', 'kolvan_audit')")),
              "kolvan_audit:false,kolvan_erp:false,kolvan_owner:false");
}

class SwitchOffTest : public ProtectionsTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(SwitchOffTest, EveryLoginIsRefused) {
    const QString sql = QString::fromUtf8(GetParam()).replace(QStringLiteral("$DB"), db.name());
    const std::string before = state();
    for (const Login &l : kLogins) {
        Session s(db, QString::fromUtf8(l.name), QString::fromUtf8(l.password));
        std::string refused;
        {
            platform::Transaction t(s.c); // rolled back, should anything get through
            refused = s.refusal(sql);
        }
        EXPECT_NE(refused, "") << l.name << " may: " << sql.toStdString();
    }
    EXPECT_EQ(state(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, SwitchOffTest,
    ::testing::Values(
        // the change log and the freezing of accepted entries
        "alter table accounts_dep.smena disable trigger smena_change_log_delete",
        "alter table accounts_dep.smena disable trigger smena_frozen",
        "alter table accounts_dep.smena_gds_use disable trigger all",
        "set session_replication_role = replica",
        "create or replace function accounts_dep.smena_frozen() returns trigger language plpgsql as "
        "$$ begin return coalesce(new, old); end $$",
        "drop trigger smena_frozen on accounts_dep.smena",
        "create trigger probe before insert on accounts_dep.smena for each row execute function "
        "accounts_dep.oper_first_norm()",
        // tables, constraints and sequences
        "drop table accounts_dep.smena_gds_use",
        "truncate accounts_dep.smena_gds_use",
        "alter table accounts_dep.smena drop constraint smena_time_check",
        "alter table accounts_dep.smena owner to current_user",
        "alter view accounts_dep.v_h_tabel_expected rename to v_probe",
        "alter sequence accounts_dep.smena_id_seq restart with 1",
        "select setval('accounts_dep.smena_id_seq', 1)",
        "alter function accounts_dep.h_tabel_lock(integer, integer, integer, integer) owner to current_user",
        // new objects
        "create table accounts_dep.probe(id integer)",
        "create function public.probe() returns integer language sql return 1",
        "create or replace function public.iif(condition boolean, if_true text, if_false text) returns text "
        "language sql return if_false",
        "create schema probe",
        // the record of applied migrations
        "insert into accounts_dep_meta.applied_migration (number, name, checksum) values (999, 'probe', 'x')",
        "update accounts_dep_meta.applied_migration set checksum = 'x'",
        "delete from accounts_dep_meta.applied_migration",
        "drop schema accounts_dep_meta cascade",
        // the schema and the database
        "alter schema accounts_dep owner to current_user",
        "drop schema accounts_dep_audit cascade",
        "alter database $DB owner to current_user",
        "alter database $DB set standard_conforming_strings = off",
        "alter database $DB set search_path = public"),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param)); });

TEST_F(ProtectionsTest, NoLoginDropsTheDatabase) {
    for (const Login &l : kLogins) {
        platform::Connection c;
        c.setConnectionString(db::driverText(QStringLiteral("127.0.0.1"), QStringLiteral("postgres"),
                                             QString::fromUtf8(l.name), QString::fromUtf8(l.password)));
        c.open();
        platform::Command drop(c);
        drop.setSql(QStringLiteral("drop database ") + db.name());
        EXPECT_THROW(drop.execute(), platform::DbError) << l.name;
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.smena")), "1");
}

} // namespace
