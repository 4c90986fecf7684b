-- Append-only change log of the entries and their material rows.
--
-- Every insert, update and delete of accounts_dep.smena and
-- accounts_dep.smena_gds_use (and every row removed by a TRUNCATE) is written
-- with the login (session_user), the role set with SET ROLE if any, the
-- session's application name (the program puts its user's login there), the
-- time and the row before and after, so that a deleted or wrongly edited
-- entry can be found and restored.
--
-- The log belongs to kolvan_audit, a role no login of the program uses. The
-- trigger function runs with the rights of that role (SECURITY DEFINER, with a
-- fixed search_path); nobody else may insert, update, delete or truncate the
-- log, sys included, though it owns accounts_dep.
set client_min_messages = warning;

create schema accounts_dep_audit authorization kolvan_audit;

set role kolvan_audit;

create table accounts_dep_audit.change_log (
    id          bigint generated always as identity primary key,
    table_name  text not null,            -- 'smena', 'smena_gds_use'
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
        return null;
    end if;

    insert into accounts_dep_audit.change_log
           (table_name, operation, row_id, db_user, db_role, app_name, changed_at, txid,
            old_row, new_row)
    values (tg_table_name, tg_op,
            case when tg_op = 'DELETE' then (to_jsonb(old) ->> 'id')::bigint
                 else (to_jsonb(new) ->> 'id')::bigint end,
            session_user, role_name, app, clock_timestamp(), txid_current(),
            case when tg_op in ('UPDATE', 'DELETE') then to_jsonb(old) end,
            case when tg_op in ('INSERT', 'UPDATE') then to_jsonb(new) end);
    return null;
end
$$;

revoke all on function accounts_dep_audit.log_change() from public;

reset role;

-- A TRUNCATE is logged row by row: the log's owner reads the logged tables.
grant usage on schema accounts_dep to kolvan_audit;
grant select on accounts_dep.smena, accounts_dep.smena_gds_use to kolvan_audit;

-- Created by the superuser: the function is not executable by the table owner.
create trigger smena_change_log
    after insert or update or delete on accounts_dep.smena
    for each row execute function accounts_dep_audit.log_change();
create trigger smena_change_log_truncate
    before truncate on accounts_dep.smena
    for each statement execute function accounts_dep_audit.log_change();

create trigger smena_gds_use_change_log
    after insert or update or delete on accounts_dep.smena_gds_use
    for each row execute function accounts_dep_audit.log_change();
create trigger smena_gds_use_change_log_truncate
    before truncate on accounts_dep.smena_gds_use
    for each statement execute function accounts_dep_audit.log_change();
