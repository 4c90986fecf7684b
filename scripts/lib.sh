# Shared helpers of the database scripts. Sourced, not run.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PG_VERSION=15
PG_CLUSTER=main
# pg_admin, die, check_db_name, database_fact, db_exists, drop_db_quietly, stage_db_dir
# and the migration steps live in the administrator's command, which a plant installs.
# shellcheck source=kolvan-db
source "$ROOT/scripts/kolvan-db"

# Is database $1 at the migration level this checkout expects, with nothing pending,
# unknown or changed?
db_current() {
    "$ROOT/scripts/kolvan-db" status "$1" >/dev/null 2>&1
}

# The roles of a working copy: the system's cluster-wide roles (db/cluster-roles.sql,
# the groups and the service account sys), sys with the built-in password, and the
# logins of the demo department, each in the group of its role (the passwords are
# those written in README.md):
#   ulvemina, zarolova, kestrova  accepting users
#   econom                        economist
#   master                        foreman
# Every run sets the passwords, attributes, memberships and session settings again, so
# the roles always end as listed here (a login that changed its own password or
# settings gets them back). (kolvan-db at a plant makes the groups and sys only, and keeps a
# password of sys set there.)
ensure_roles() {
    ensure_cluster_roles
    # The logins made here get their session settings (db/login-settings.sql) too.
    pg_admin -d postgres -f - -f "$STAGED_DB_DIR/login-settings.sql" <<'SQL'
\o /dev/null
select pg_advisory_lock(hashtext('kolvan roles')); -- as in db/cluster-roles.sql
\o
do $$
declare
    acc record;
begin
    alter role sys password 'tovlamu';
    for acc in select * from (values ('ulvemina', 'ulvemina1', 'kolvan_acceptor'),
                                     ('zarolova', 'zarolova1', 'kolvan_acceptor'),
                                     ('kestrova', 'kestrova1', 'kolvan_acceptor'),
                                     ('econom',   'econom1',   'kolvan_economist'),
                                     ('master',   'master1',   'kolvan_foreman'))
                              a (login, password, grp) loop
        if not exists (select from pg_roles where rolname = acc.login) then
            execute format('create role %I login', acc.login);
        end if;
        execute format('alter role %I login inherit nosuperuser nocreatedb nocreaterole '
                       'noreplication nobypassrls password %L', acc.login, acc.password);
        if not exists (select from pg_auth_members m
                        where m.roleid = acc.grp::regrole
                          and m.member = acc.login::regrole) then
            execute format('grant %I to %I', acc.grp, acc.login);
        end if;
    end loop;
end
$$;
SQL
}

# The per-database settings. CREATE DATABASE ... TEMPLATE does not copy them,
# so both create-db and clone-db apply them through this one function.
apply_db_settings() {
    stage_db_dir
    pg_admin -d "$1" -v dbname="$1" -f "$STAGED_DB_DIR/database-settings.sql"
}
