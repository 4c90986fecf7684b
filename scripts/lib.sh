# Shared helpers of the database scripts. Sourced, not run.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PG_VERSION=15
PG_CLUSTER=main
PG_PORT=5432
PG_SOCKET_DIR=/var/run/postgresql

# Drops a database that a failed script left half made.
drop_db_quietly() {
    pg_admin -d postgres -v name="$1" \
        <<<'set client_min_messages = warning; drop database if exists :"name" with (force);' \
        >/dev/null 2>&1 || true
}

die() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# psql as the cluster's superuser over the local socket, stopping at the first error.
pg_admin() {
    local env=(env -u PGUSER -u PGPASSWORD -u PGDATABASE -u PGSERVICE
               PGHOST="$PG_SOCKET_DIR" PGPORT="$PG_PORT")
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "${env[@]}" psql -X -q -v ON_ERROR_STOP=1 "$@"
    else
        sudo -u postgres "${env[@]}" psql -X -q -v ON_ERROR_STOP=1 "$@"
    fi
}

# Database names are passed to psql as variables and quoted there; keep them to
# what a shell word and a file name can carry without surprises.
check_db_name() {
    [[ "$1" =~ ^[A-Za-z_][A-Za-z0-9_]{0,62}$ ]] \
        || die "bad database name '$1' (letters, digits and _ only)"
}

# What a database made from this db/ carries as its comment, so that one made from an
# earlier db/ (lacking tables, rules or rights this program relies on) is recognised
# instead of failing later in the middle of someone's work. Raise the number whenever a
# change to db/ means an existing database no longer fits the program.
SCHEMA_MARK="kolvan schema 4"

# What a query about database $1 (named :'name' in it) gives, read in the server's
# catalog. Run it in $(...) followed by "|| exit 1": it says why it failed.
database_fact() {
    pg_admin -At -v name="$1" -d postgres <<<"$2" \
        || die "cannot reach the database server (run scripts/start-db)"
}

# Does database $1 carry this db/'s mark?
db_current() {
    local mark
    mark="$(database_fact "$1" "select shobj_description(oid, 'pg_database') from pg_database where datname = :'name';")" \
        || exit 1
    [ "$mark" = "$SCHEMA_MARK" ]
}

db_exists() {
    local n
    n="$(database_fact "$1" "select count(*) from pg_database where datname = :'name';")" || exit 1
    [ "$n" = "1" ]
}

# The cluster-wide roles every database of the system relies on.
#   kolvan_owner      owns each database of the system, its schema accounts_dep and
#                     everything in it (tables, sequences, views, functions, and so
#                     the triggers); nothing logs in as it
#   kolvan_erp        owns the enterprise schemas (persons, goods, documents, warehouse)
#   kolvan_audit      owns the change log
#   kolvan_user       group of the program's logins: read access to the enterprise data
#                     and to the department's tables
#   kolvan_acceptor   group of the accepting users: read, accept entries
#   kolvan_economist  group of the economists: read only
#   kolvan_foreman    group of the foremen: entries, materials, brigades, timesheet,
#                     catalogs
#   sys               the service account: a member of kolvan_user, kolvan_foreman and
#                     kolvan_acceptor, so it reads, writes and accepts; it owns nothing
# and the logins of the department, each in the group of its role (the
# passwords are those written in README.md):
#   ulvemina, zarolova, kestrova  accepting users
#   econom                        economist
#   master                        foreman
# The three owning roles cannot log in and no role is a member of them: no login
# can alter, drop or take over what they own, nor switch a trigger off. Only the
# scripts, running as the server's administrator, create and change the schema.
# What each group may do inside a database is granted by db/roles.sql. Every
# run sets the passwords, attributes and memberships again, so the roles always
# end as listed here.
ensure_roles() {
    pg_admin -d postgres <<'SQL'
do $$
declare
    grp  text;
    acc  record;
    own  record;
begin
    foreach grp in array array['kolvan_owner', 'kolvan_erp', 'kolvan_audit', 'kolvan_user',
                               'kolvan_acceptor', 'kolvan_economist', 'kolvan_foreman'] loop
        if not exists (select from pg_roles where rolname = grp) then
            execute format('create role %I nologin', grp);
        end if;
        execute format('alter role %I nologin nosuperuser nocreatedb nocreaterole noreplication '
                       'nobypassrls', grp);
    end loop;

    -- Nobody acts with the rights of an owner.
    for own in select r.rolname as owner, u.rolname as member
               from pg_auth_members am
               join pg_roles r on r.oid = am.roleid
               join pg_roles u on u.oid = am.member
              where r.rolname in ('kolvan_owner', 'kolvan_erp', 'kolvan_audit') loop
        execute format('revoke %I from %I', own.owner, own.member);
    end loop;

    foreach grp in array array['kolvan_acceptor', 'kolvan_economist', 'kolvan_foreman'] loop
        if not pg_has_role(grp, 'kolvan_user', 'member') then
            execute format('grant kolvan_user to %I', grp);
        end if;
    end loop;

    if not exists (select from pg_roles where rolname = 'sys') then
        create role sys login;
    end if;
    alter role sys login inherit nosuperuser nocreatedb nocreaterole noreplication nobypassrls
        password 'tovlamu';
    foreach grp in array array['kolvan_user', 'kolvan_foreman', 'kolvan_acceptor'] loop
        if not exists (select from pg_auth_members am
                        where am.roleid = grp::regrole and am.member = 'sys'::regrole) then
            execute format('grant %I to sys', grp);
        end if;
    end loop;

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
    pg_admin -d "$1" -v dbname="$1" -v schema_mark="$SCHEMA_MARK" -f "$STAGED_DB_DIR/database-settings.sql"
}

# psql runs as the postgres user, which may not be able to read the work tree
# (a clone under /root, say). Hand it a readable copy of db/.
# Call in the script's own shell (not in $(...)): it sets STAGED_DB_DIR.
STAGED_DB_DIR=""
stage_db_dir() {
    if [ -z "$STAGED_DB_DIR" ]; then
        STAGED_DB_DIR="$(mktemp -d /tmp/kolvan-db.XXXXXX)"
        trap 'rm -rf "$STAGED_DB_DIR"' EXIT
        cp -r "$ROOT/db/." "$STAGED_DB_DIR/"
        chmod -R a+rX "$STAGED_DB_DIR"
    fi
}
