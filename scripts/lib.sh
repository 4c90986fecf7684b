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
# Every run sets the passwords, attributes and memberships again, so the roles always
# end as listed here. (kolvan-db at a plant makes the groups and sys only, and keeps a
# password of sys set there.)
ensure_roles() {
    ensure_cluster_roles
    pg_admin -d postgres <<'SQL'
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
    ensure_login_settings
}

# What each login of the system (every login role in the group kolvan_user) may use of
# the server, set again on every run of ensure_roles after every setting the login made
# for itself is removed (any login can ALTER ROLE itself: turn itself read-only, lift
# its timeouts, in every database or in one), so the logins always end with exactly
# these:
#   every login   a statement runs at most 10 minutes; a transaction left open and idle
#                 is ended after 5 minutes (its locks would hold up every foreman's save)
#   read-only     logins that cannot write (economists, accepting users) write at most
#   logins        1 GB of temporary files per session (a sort or a hash too big for
#                 memory); only a superuser may raise that
#   connections   sys, shared by every workstation, 80 at once; every other login 20
# A login's password cannot be kept from being changed by the login itself: running
# ensure_roles (scripts/start-db) sets the passwords again.
ensure_login_settings() {
    pg_admin -d postgres <<'SQL'
do $$
declare
    acc record;
    old record;
begin
    for acc in select r.rolname as login,
                      not pg_has_role(r.oid, 'kolvan_foreman', 'member') as read_only
                 from pg_roles r
                where r.rolcanlogin and not r.rolsuper
                  and pg_has_role(r.oid, 'kolvan_user', 'member') loop
        for old in select s.setdatabase, d.datname
                     from pg_db_role_setting s
                     left join pg_database d on d.oid = s.setdatabase
                    where s.setrole = acc.login::regrole loop
            if old.setdatabase = 0 then
                execute format('alter role %I reset all', acc.login);
            elsif old.datname is not null then
                execute format('alter role %I in database %I reset all', acc.login, old.datname);
            end if;
        end loop;
        execute format('alter role %I connection limit %s', acc.login,
                       case when acc.login = 'sys' then 80 else 20 end);
        execute format('alter role %I set statement_timeout = %L', acc.login, '10min');
        execute format('alter role %I set idle_in_transaction_session_timeout = %L', acc.login, '5min');
        if acc.read_only then
            execute format('alter role %I set temp_file_limit = %L', acc.login, '1GB');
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
