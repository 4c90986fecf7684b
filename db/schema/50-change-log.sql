-- Append-only change log of the department's data.
--
-- Every insert, update and delete of the logged tables (and every row removed
-- by a TRUNCATE) is written with the login (session_user), the role set with
-- SET ROLE if any, the session's application name (the program puts its user's
-- login there), the time and the row before and after, so that a deleted or
-- wrongly edited row can be found and restored. Logged: the entries and their
-- material rows and brigade rows, the catalogs (products, operation types,
-- operations, norms: renaming an operation relabels every entry that names
-- it) and the hours timesheet. An update that leaves a row as it was is not
-- written.
--
-- The log belongs to kolvan_audit, a role no login of the program uses. The
-- trigger function runs with the rights of that role (SECURITY DEFINER, with a
-- fixed search_path); nobody else may insert, update, delete or truncate the
-- log, and no login can switch the triggers off: the logged tables belong to
-- kolvan_owner.
--
-- To log another table of accounts_dep, add its name to the list at the end.
set client_min_messages = warning;

create schema accounts_dep_audit authorization kolvan_audit;

set role kolvan_audit;

create table accounts_dep_audit.change_log (
    id          bigint generated always as identity primary key,
    table_name  text not null,            -- 'smena', 'smena_gds_use', 'oper', ...
    operation   text not null,            -- 'INSERT', 'UPDATE', 'DELETE', 'TRUNCATE'
    row_id      bigint,                   -- id of the changed row
    db_user     text not null,            -- session_user: the login
    db_role     text,                     -- role set with SET ROLE, null when none
    app_name    text,                     -- login typed in the program (kolvan.login), else application_name
    changed_at  timestamptz not null,     -- clock_timestamp() of the change
    txid        bigint not null,          -- transaction, to group one action's rows
    old_row     jsonb,                    -- row before (update, delete, truncate)
    new_row     jsonb                     -- row after (insert, update)
);
create index change_log_row_idx on accounts_dep_audit.change_log (table_name, row_id);
create index change_log_changed_at_idx on accounts_dep_audit.change_log (changed_at);

-- Fires once per statement with the statement's rows (transition tables
-- old_rows and new_rows), so that a statement changing thousands of rows (the
-- month rebuild of the timesheet) is logged with one insert. An update's rows
-- are paired by id.
create function accounts_dep_audit.log_change()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    role_name text := nullif(current_setting('role'), 'none');
    -- The name typed at the login: the program sets kolvan.login (any text) besides the
    -- application name (which the server keeps in ASCII only).
    app text := coalesce(nullif(current_setting('kolvan.login', true), ''),
                         current_setting('application_name', true));
begin
    if tg_op = 'TRUNCATE' then
        execute format(
            'insert into accounts_dep_audit.change_log
                 (table_name, operation, row_id, db_user, db_role, app_name, changed_at, txid, old_row)
             select %L, %L, (to_jsonb(t) ->> ''id'')::bigint, %L, %L, %L, clock_timestamp(),
                    txid_current(), to_jsonb(t)
               from %I.%I t',
            tg_table_name, tg_op, session_user, role_name, app, tg_table_schema, tg_table_name);
    elsif tg_op = 'INSERT' then
        insert into accounts_dep_audit.change_log
               (table_name, operation, row_id, db_user, db_role, app_name, changed_at, txid, new_row)
        select tg_table_name, tg_op, (r.j ->> 'id')::bigint, session_user, role_name, app,
               clock_timestamp(), txid_current(), r.j
          from (select to_jsonb(n) as j from new_rows n) r;
    elsif tg_op = 'DELETE' then
        insert into accounts_dep_audit.change_log
               (table_name, operation, row_id, db_user, db_role, app_name, changed_at, txid, old_row)
        select tg_table_name, tg_op, (r.j ->> 'id')::bigint, session_user, role_name, app,
               clock_timestamp(), txid_current(), r.j
          from (select to_jsonb(o) as j from old_rows o) r;
    else
        insert into accounts_dep_audit.change_log
               (table_name, operation, row_id, db_user, db_role, app_name, changed_at, txid,
                old_row, new_row)
        select tg_table_name, tg_op, coalesce(n.j ->> 'id', o.j ->> 'id')::bigint, session_user,
               role_name, app, clock_timestamp(), txid_current(), o.j, n.j
          from (select to_jsonb(x) as j from old_rows x) o
          full join (select to_jsonb(x) as j from new_rows x) n on n.j -> 'id' = o.j -> 'id'
         where o.j is distinct from n.j;
    end if;
    return null;
end
$$;

revoke all on function accounts_dep_audit.log_change() from public;

reset role;

-- The triggers, created by the superuser (the function is not executable by
-- the tables' owner). A TRUNCATE is logged row by row: the log's owner reads
-- the logged tables.
grant usage on schema accounts_dep to kolvan_audit;
do $$
declare
    t text;
begin
    foreach t in array array['smena', 'smena_gds_use', 'person_temp', 'izdel', 'vid_oper', 'oper',
                             'norm', 'h_tabel'] loop
        execute format('grant select on accounts_dep.%I to kolvan_audit', t);
        -- A trigger with transition tables fires on one kind of change only.
        execute format('create trigger %I after insert on accounts_dep.%I '
                       'referencing new table as new_rows '
                       'for each statement execute function accounts_dep_audit.log_change()',
                       t || '_change_log_insert', t);
        execute format('create trigger %I after update on accounts_dep.%I '
                       'referencing old table as old_rows new table as new_rows '
                       'for each statement execute function accounts_dep_audit.log_change()',
                       t || '_change_log_update', t);
        execute format('create trigger %I after delete on accounts_dep.%I '
                       'referencing old table as old_rows '
                       'for each statement execute function accounts_dep_audit.log_change()',
                       t || '_change_log_delete', t);
        execute format('create trigger %I before truncate on accounts_dep.%I '
                       'for each statement execute function accounts_dep_audit.log_change()',
                       t || '_change_log_truncate', t);
    end loop;
end
$$;
