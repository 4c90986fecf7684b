-- Keys of the department's tables are always generated, and the change log keeps a
-- bounded text of the login typed in the program.
set client_min_messages = warning;
set role kolvan_owner;

-- A row's id comes from its table's sequence. An id written by hand beyond what the
-- sequence has issued (the last issued one plus 1, say) would make a later insert take
-- the same number and fail with a duplicate key, so the program's logins may neither
-- give such an id nor change an id. (An id the sequence has already issued either is
-- taken, and the insert fails at once, or was left free and collides with nothing to
-- come.) The scripts (the server's administrator: demo data, fixtures) and the owner
-- of the tables may still give ids. The inserted rows are checked once per statement,
-- so that a statement writing thousands of rows (the month rebuild of the timesheet)
-- pays for one check; the trigger is given its table's sequence.
create function accounts_dep.key_generated()
    returns trigger
    language plpgsql
    set search_path = pg_catalog, pg_temp
as $$
declare
    given numeric;
begin
    select max(n.id) into given from new_rows n;
    if given > coalesce(pg_sequence_last_value(tg_argv[0]::regclass), 0)
       and not pg_has_role(current_user,
                           (select c.relowner from pg_catalog.pg_class c where c.oid = tg_relid), 'USAGE') then
        raise exception 'Номер новой записи присваивает база данных'
            using errcode = 'generated_always',
                  detail = format('%s: %s', tg_table_name, given);
    end if;
    return null;
end
$$;

create function accounts_dep.key_unchanged()
    returns trigger
    language plpgsql
    set search_path = pg_catalog, pg_temp
as $$
begin
    if new.id is distinct from old.id
       and not pg_has_role(current_user,
                           (select c.relowner from pg_catalog.pg_class c where c.oid = tg_relid), 'USAGE') then
        raise exception 'Номер записи не меняется'
            using errcode = 'generated_always',
                  detail = format('%s: %s', tg_table_name, old.id);
    end if;
    return new;
end
$$;

do $$
declare
    t text;
begin
    foreach t in array array['smena', 'smena_gds_use', 'person_temp', 'izdel', 'vid_oper', 'oper',
                             'norm', 'h_tabel'] loop
        execute format('create trigger %I after insert on accounts_dep.%I '
                       'referencing new table as new_rows '
                       'for each statement execute function accounts_dep.key_generated(%L)',
                       t || '_key_generated', t,
                       pg_get_serial_sequence(format('accounts_dep.%I', t), 'id'));
        execute format('create trigger %I before update of id on accounts_dep.%I '
                       'for each row execute function accounts_dep.key_unchanged()',
                       t || '_key_unchanged', t);
    end loop;
end
$$;

-- The production calendar and the surcharge factors number their rows by identity
-- columns, which refuse an id given or changed by hand themselves, whoever writes.
alter table accounts_dep.prod_calendar alter column id set generated always;
alter table accounts_dep.surcharge alter column id set generated always;

reset role;

-- The change log keeps at most 128 characters of the login typed in the program
-- (kolvan.login, any text a client sets): the server's own user is the login that
-- counts, and a client must not be able to write megabytes into every logged row.
set role kolvan_audit;

create or replace function accounts_dep_audit.log_change()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    role_name text := nullif(current_setting('role'), 'none');
    -- The name typed at the login: the program sets kolvan.login (any text) besides the
    -- application name (which the server keeps in ASCII only); at most 128 characters.
    app text := left(coalesce(nullif(current_setting('kolvan.login', true), ''),
                              current_setting('application_name', true)), 128);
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

reset role;
