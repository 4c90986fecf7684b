-- The cluster-wide roles every database of the system relies on, made or put
-- right by kolvan-db before it creates or upgrades a database (run as the
-- superuser, in any database of the cluster).
--   kolvan_owner      owns each database of the system, its schema accounts_dep and
--                     everything in it (tables, sequences, views, functions, and so
--                     the triggers), and the record of applied migrations; nothing
--                     logs in as it
--   kolvan_erp        owns the enterprise schemas (persons, goods, documents, warehouse)
--   kolvan_audit      owns the change log
--   kolvan_user       group of the program's logins: read access to the enterprise data
--                     and to the department's tables
--   kolvan_acceptor   group of the accepting users: read, accept entries
--   kolvan_economist  group of the economists: read, keep the production calendar and
--                     the surcharge factors, close and reopen months for payroll
--   kolvan_foreman    group of the foremen: entries, materials, brigades, timesheet,
--                     catalogs
--   sys               the service account: a member of kolvan_user, kolvan_foreman and
--                     kolvan_acceptor, so it reads, writes and accepts; it owns nothing.
--                     Made with the program's built-in password when it is missing; a
--                     password set since (a plant's own) is kept.
-- The three owning roles cannot log in and no role is a member of them: no login
-- can alter, drop or take over what they own, nor switch a trigger off. Only the
-- administrator's commands create and change the schema. What each group may do
-- inside a database is granted by roles.sql. Every login of the groups gets its session
-- settings and connection limit from login-settings.sql, run at the end.
-- Two runs at once (two upgrades, tests side by side) would update the same roles
-- together and fail: the second waits here until the first's session ends.
\o /dev/null
select pg_advisory_lock(hashtext('kolvan roles'));
\o
do $$
declare
    grp  text;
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
        create role sys login password 'tovlamu';
    end if;
    alter role sys login inherit nosuperuser nocreatedb nocreaterole noreplication nobypassrls;
    foreach grp in array array['kolvan_user', 'kolvan_foreman', 'kolvan_acceptor'] loop
        if not exists (select from pg_auth_members am
                        where am.roleid = grp::regrole and am.member = 'sys'::regrole) then
            execute format('grant %I to sys', grp);
        end if;
    end loop;
end
$$;

-- The logins' session settings and connection limits.
\ir login-settings.sql
