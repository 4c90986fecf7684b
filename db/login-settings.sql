-- What each login of the system (every login role in the group kolvan_user) may use
-- of the server. Every run first removes whatever settings a login made for itself
-- (any login can ALTER ROLE itself: turn itself read-only, lift its timeouts, in
-- every database or in one), so the logins always end with exactly these:
--   every login   a statement runs at most 10 minutes; a transaction left open and
--                 idle is ended after 5 minutes (its locks would hold up every
--                 foreman's save)
--   read-only     logins that cannot write (economists, accepting users) write at
--   logins        most 1 GB of temporary files per session (a sort or a hash too big
--                 for memory); only a superuser may raise that
--   connections   sys, shared by every workstation, 80 at once; every other login 20
-- Run by cluster-roles.sql (so by every kolvan-db create and upgrade) and by the
-- working copy's scripts after they make the demo department's logins. A login's own
-- change of its password cannot be forbidden; the administrator sets it again.
\o /dev/null
select pg_advisory_lock(hashtext('kolvan roles')); -- as in cluster-roles.sql
\o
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
