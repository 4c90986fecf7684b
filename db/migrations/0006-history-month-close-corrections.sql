-- An entry's history, closing a month for payroll, taking back an acceptance
-- and corrections of closed months.
set client_min_messages = warning;

-- The owner reads the change log: the history functions below run with its
-- rights, so every login reads an entry's history without reading the log.
-- The service account's reading of the log is taken away and given back after by
-- db/roles.sql, in this migration's transaction, so that every database lists the
-- two in one order.
revoke usage on schema accounts_dep_audit from sys;
revoke select on accounts_dep_audit.change_log from sys;
grant usage on schema accounts_dep_audit to kolvan_owner;
grant select on accounts_dep_audit.change_log to kolvan_owner;

-- The history of an entry looks up the rows of its materials and brigade by
-- the entry they belong to, and the history of a day the entries by their date.
create index change_log_entry_idx on accounts_dep_audit.change_log
    (((coalesce(new_row ->> 'id_smena', old_row ->> 'id_smena'))::integer))
    where table_name in ('smena_gds_use', 'person_temp');
create index change_log_new_day_idx on accounts_dep_audit.change_log ((new_row ->> 'data'))
    where table_name = 'smena';
create index change_log_old_day_idx on accounts_dep_audit.change_log ((old_row ->> 'data'))
    where table_name = 'smena';

set role kolvan_owner;

-- Corrections ------------------------------------------------------------------

-- A correction puts right an entry of a closed month in an open month: it names
-- the original (corr_of), has the original's worker, product, operation and
-- price, no hours, and a signed difference of pieces and defects. Only a
-- correction may carry negative figures; the original with its corrections
-- never goes below zero (smena_correction_totals).
alter table accounts_dep.smena
    add column corr_of integer references accounts_dep.smena (id);
create index smena_corr_of_idx on accounts_dep.smena (corr_of) where corr_of is not null;

alter table accounts_dep.smena
    drop constraint smena_kol_vo_check,
    drop constraint smena_brak_check,
    add constraint smena_kol_vo_check
        check ((kol_vo >= 0 or corr_of is not null) and kol_vo > '-infinity' and kol_vo < 'infinity'),
    add constraint smena_brak_check
        check (corr_of is not null or (brak >= 0 and brak <= kol_vo)),
    -- the hours stay in the closed month's timesheet
    add constraint smena_correction_hours_check check (corr_of is null or time = 0),
    add constraint smena_correction_self_check check (corr_of <> id);

-- Checks the corrections touched by a statement against their originals: same
-- worker, product, operation and price; the original is no correction itself;
-- the original's figures plus all its corrections stay at 0 or above, with no
-- more defects than pieces. The original's row is locked, so two corrections of
-- one entry written at once are checked one after the other.
create function accounts_dep.smena_correction_totals()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    orig      accounts_dep.smena%rowtype;
    o         integer;
    pieces    numeric;
    defects   numeric;
    originals integer[];
begin
    -- A deleted correction gives back what it took, or takes back what it gave.
    if tg_op = 'DELETE' then
        originals := array(select o2.corr_of from old_rows o2 where o2.corr_of is not null);
    else
        originals := array(select n.corr_of from new_rows n where n.corr_of is not null
                           union all
                           select n.id from new_rows n where n.corr_of is null
                              and exists (select from accounts_dep.smena c where c.corr_of = n.id));
    end if;
    for o in select distinct x from unnest(originals) x order by x
    loop
        select * into orig from accounts_dep.smena s where s.id = o for no key update;
        if not found then
            continue;
        end if;
        if orig.corr_of is not null then
            raise exception 'Корректировка относится к исходной позиции, а не к другой корректировке'
                using errcode = 'check_violation', constraint = 'smena_correction_original',
                      detail = format('Запись %s', o);
        end if;
        if exists (select from accounts_dep.smena c
                    where c.corr_of = o
                      and (c.w_id, c.i_id, c.o_id, c.cena) is distinct from
                          (orig.w_id, orig.i_id, orig.o_id, orig.cena)) then
            raise exception 'Работник, изделие, операция и цена корректировки — те же, что у исходной позиции'
                using errcode = 'check_violation', constraint = 'smena_correction_same',
                      detail = format('Запись %s', o);
        end if;
        select sum(s.kol_vo)::numeric, sum(s.brak)::numeric into pieces, defects
          from accounts_dep.smena s
         where s.id = o or s.corr_of = o;
        if pieces < 0 or defects < 0 or defects > pieces then
            raise exception 'С корректировками позиция № % уходит ниже нуля: кол-во %, брак %', o,
                            replace(trim_scale(pieces)::text, '.', ','), defects
                using errcode = 'check_violation', constraint = 'smena_correction_totals',
                      detail = format('Запись %s', o);
        end if;
    end loop;
    return null;
end
$$;

create trigger smena_correction_totals_insert
    after insert on accounts_dep.smena
    referencing new table as new_rows
    for each statement execute function accounts_dep.smena_correction_totals();
create trigger smena_correction_totals_update
    after update on accounts_dep.smena
    referencing new table as new_rows
    for each statement execute function accounts_dep.smena_correction_totals();
create trigger smena_correction_totals_delete
    after delete on accounts_dep.smena
    referencing old table as old_rows
    for each statement execute function accounts_dep.smena_correction_totals();

-- A correction has no brigade: it puts right the piece-work of the one worker it
-- names (a share of a divided entry is corrected as that share, with its КТУ), so
-- it is never divided again.
create function accounts_dep.person_temp_not_for_correction()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
begin
    if exists (select from accounts_dep.smena s where s.id = new.id_smena and s.corr_of is not null) then
        raise exception 'Корректировку не делят на бригаду: она исправляет работу одного рабочего'
            using errcode = 'check_violation', constraint = 'smena_correction_brigade',
                  detail = format('Запись %s', new.id_smena);
    end if;
    return new;
end
$$;

create trigger person_temp_not_for_correction
    before insert or update of id_smena on accounts_dep.person_temp
    for each row execute function accounts_dep.person_temp_not_for_correction();

-- Closed months ----------------------------------------------------------------

-- A month's state: closed for payroll or open. A month has a row from the first
-- time anything was written in it; no row means open. Whoever writes entries,
-- their materials or brigades, or timesheet rows of a month takes a share lock on
-- its row first, and closing takes it exclusively: a close waits for the writers
-- of its month, and a writer waiting for a close sees the month closed.
create table accounts_dep.month_close (
    year        integer not null check (year between 2000 and 2100),
    month       integer not null check (month between 1 and 12),
    closed      boolean not null default false,
    changed_by  text,                     -- login of the last close or reopening
    app_name    text,                     -- login typed in the program
    changed_at  timestamptz,
    reason      text,
    primary key (year, month)
);

-- Every close and reopening: who, when, why.
create table accounts_dep.month_close_log (
    id          bigint generated always as identity primary key,
    year        integer not null,
    month       integer not null,
    action      text not null check (action in ('закрыт', 'открыт')),
    db_user     text not null,
    app_name    text,
    changed_at  timestamptz not null,
    reason      text
);
create index month_close_log_month_idx on accounts_dep.month_close_log (year, month);

-- The month (as its first day) of a date.
create function accounts_dep.month_of(d date)
    returns date
    language sql immutable
as $$ select date_trunc('month', d)::date $$;

-- Whether the month of day d is closed; the windows ask it before offering a change.
create function accounts_dep.month_closed(d date)
    returns boolean
    language sql stable
as $$
    select coalesce((select c.closed from accounts_dep.month_close c
                      where c.year = extract(year from d) and c.month = extract(month from d)), false)
$$;

-- Takes the share lock on the months given (first days) and refuses when one is closed.
create function accounts_dep.month_close_guard(months date[])
    returns void
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    m      date;
    closed boolean;
begin
    for m in select distinct x from unnest(months) x where x is not null order by x loop
        if m < date '2000-01-01' or m > date '2100-12-01' then
            continue; -- the tables' own checks refuse such dates
        end if;
        insert into accounts_dep.month_close (year, month)
        values (extract(year from m), extract(month from m))
            on conflict do nothing;
        select c.closed into closed
          from accounts_dep.month_close c
         where c.year = extract(year from m) and c.month = extract(month from m)
           for share;
        if closed then
            raise exception 'Месяц закрыт: %', to_char(m, 'MM.YYYY')
                using errcode = 'KBC01', constraint = 'month_closed',
                      detail = format('Изменения за %s запрещены: месяц закрыт для расчёта зарплаты',
                                      to_char(m, 'MM.YYYY'));
        end if;
    end loop;
end
$$;

-- The statement triggers of the guarded tables: the months of the rows before
-- and after the change.
create function accounts_dep.smena_month_guard()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
begin
    if tg_op = 'INSERT' then
        perform accounts_dep.month_close_guard(array(select accounts_dep.month_of(n.data) from new_rows n));
    elsif tg_op = 'DELETE' then
        perform accounts_dep.month_close_guard(array(select accounts_dep.month_of(o.data) from old_rows o));
    else
        perform accounts_dep.month_close_guard(array(select accounts_dep.month_of(n.data) from new_rows n
                                                     union
                                                     select accounts_dep.month_of(o.data) from old_rows o));
    end if;
    return null;
end
$$;

-- Materials and brigade rows: the month of their entry. (Rows removed with a
-- deleted entry find no entry any more: the entry's own deletion was checked.)
create function accounts_dep.entry_rows_month_guard()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
begin
    if tg_op = 'INSERT' then
        perform accounts_dep.month_close_guard(array(
            select accounts_dep.month_of(s.data) from new_rows n join accounts_dep.smena s on s.id = n.id_smena));
    elsif tg_op = 'DELETE' then
        perform accounts_dep.month_close_guard(array(
            select accounts_dep.month_of(s.data) from old_rows o join accounts_dep.smena s on s.id = o.id_smena));
    else
        perform accounts_dep.month_close_guard(array(
            select accounts_dep.month_of(s.data) from new_rows n join accounts_dep.smena s on s.id = n.id_smena
            union
            select accounts_dep.month_of(s.data) from old_rows o join accounts_dep.smena s on s.id = o.id_smena));
    end if;
    return null;
end
$$;

create function accounts_dep.h_tabel_month_guard()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
begin
    if tg_op = 'INSERT' then
        perform accounts_dep.month_close_guard(array(select make_date(n.year, n.month, 1) from new_rows n));
    elsif tg_op = 'DELETE' then
        perform accounts_dep.month_close_guard(array(select make_date(o.year, o.month, 1) from old_rows o));
    else
        perform accounts_dep.month_close_guard(array(select make_date(n.year, n.month, 1) from new_rows n
                                                     union
                                                     select make_date(o.year, o.month, 1) from old_rows o));
    end if;
    return null;
end
$$;

-- A truncate would take every month with it: refused while any month is closed.
create function accounts_dep.month_guard_truncate()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
begin
    perform accounts_dep.month_close_guard(array(
        select make_date(c.year, c.month, 1) from accounts_dep.month_close c where c.closed));
    return null;
end
$$;

do $$
declare
    t record;
begin
    for t in select * from (values ('smena', 'smena_month_guard'),
                                   ('smena_gds_use', 'entry_rows_month_guard'),
                                   ('person_temp', 'entry_rows_month_guard'),
                                   ('h_tabel', 'h_tabel_month_guard')) x (tab, fn) loop
        execute format('create trigger %I after insert on accounts_dep.%I '
                       'referencing new table as new_rows '
                       'for each statement execute function accounts_dep.%I()',
                       t.tab || '_month_guard_insert', t.tab, t.fn);
        execute format('create trigger %I after update on accounts_dep.%I '
                       'referencing old table as old_rows new table as new_rows '
                       'for each statement execute function accounts_dep.%I()',
                       t.tab || '_month_guard_update', t.tab, t.fn);
        execute format('create trigger %I after delete on accounts_dep.%I '
                       'referencing old table as old_rows '
                       'for each statement execute function accounts_dep.%I()',
                       t.tab || '_month_guard_delete', t.tab, t.fn);
        -- A truncate takes every month with it.
        execute format('create trigger %I before truncate on accounts_dep.%I '
                       'for each statement execute function accounts_dep.month_guard_truncate()',
                       t.tab || '_month_guard_truncate', t.tab);
    end loop;
end
$$ ;

-- The name typed at the program's login (any text a client sets), at most 128
-- characters, as the change log keeps it.
create function accounts_dep.history_app_name()
    returns text
    language sql stable
as $$
    select nullif(left(coalesce(nullif(current_setting('kolvan.login', true), ''),
                                current_setting('application_name', true)), 128), '')
$$;

-- Closes a month for payroll, with an optional reason. Refused: anybody but an
-- economist (and the service account), a month already closed, a month holding
-- entries not accepted (the refusal counts them and names their days). Runs at
-- read committed only, so that it sees every entry written by whoever held the
-- month before it got the month's lock.
create function accounts_dep.close_month(year integer, month integer, reason text)
    returns void
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    first   date;
    open_n  integer;
    days    text;
    state   accounts_dep.month_close%rowtype;
begin
    if not (pg_has_role(session_user, 'kolvan_economist', 'member') or session_user = 'sys') then
        raise exception 'Закрывать месяц может только экономист'
            using errcode = 'insufficient_privilege';
    end if;
    if month is null or year is null or month not between 1 and 12 or year not between 2000 and 2100 then
        raise exception 'Неверный месяц: %.%', month, year
            using errcode = 'invalid_parameter_value';
    end if;
    if current_setting('transaction_isolation') <> 'read committed' then
        raise exception 'Месяц закрывается только в режиме read committed'
            using errcode = 'serialization_failure';
    end if;
    first := make_date(year, month, 1);
    insert into accounts_dep.month_close as c (year, month) values (close_month.year, close_month.month)
        on conflict do nothing;
    select * into state from accounts_dep.month_close c
     where c.year = close_month.year and c.month = close_month.month
       for update;
    if state.closed then
        raise exception 'Месяц % уже закрыт', to_char(first, 'MM.YYYY')
            using errcode = 'KBC02';
    end if;
    -- A new statement, so a fresh snapshot: every entry committed by a writer
    -- that held the month before us.
    select count(*), string_agg(distinct to_char(s.data, 'DD.MM.YYYY'), ', ')
      into open_n, days
      from accounts_dep.smena s
     where s.data >= first and s.data < (first + interval '1 month')::date
       and s.ok is distinct from 'ok';
    if open_n > 0 then
        raise exception 'Месяц % не закрыт: в нём % (%)', to_char(first, 'MM.YYYY'),
                        open_n || case when open_n % 10 = 1 and open_n % 100 <> 11 then ' непринятая позиция'
                                       when open_n % 10 between 2 and 4 and open_n % 100 not between 12 and 14
                                           then ' непринятые позиции'
                                       else ' непринятых позиций' end,
                        days
            using errcode = 'KBC03',
                  detail = format('Непринятых позиций: %s; дни: %s', open_n, days);
    end if;
    update accounts_dep.month_close c
       set closed = true, changed_by = session_user, app_name = accounts_dep.history_app_name(),
           changed_at = clock_timestamp(), reason = nullif(btrim(close_month.reason), '')
     where c.year = close_month.year and c.month = close_month.month;
    insert into accounts_dep.month_close_log (year, month, action, db_user, app_name, changed_at, reason)
    values (close_month.year, close_month.month, 'закрыт', session_user, accounts_dep.history_app_name(),
            clock_timestamp(), nullif(btrim(close_month.reason), ''));
end
$$;

-- Reopens a closed month; a reason is required.
create function accounts_dep.reopen_month(year integer, month integer, reason text)
    returns void
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    state accounts_dep.month_close%rowtype;
begin
    if not (pg_has_role(session_user, 'kolvan_economist', 'member') or session_user = 'sys') then
        raise exception 'Открывать месяц может только экономист'
            using errcode = 'insufficient_privilege';
    end if;
    if nullif(btrim(reason), '') is null then
        raise exception 'Укажите причину, по которой месяц открывается'
            using errcode = 'KBC04';
    end if;
    select * into state from accounts_dep.month_close c
     where c.year = reopen_month.year and c.month = reopen_month.month
       for update;
    if not found or not state.closed then
        raise exception 'Месяц %.% не закрыт', lpad(month::text, 2, '0'), year
            using errcode = 'KBC05';
    end if;
    update accounts_dep.month_close c
       set closed = false, changed_by = session_user, app_name = accounts_dep.history_app_name(),
           changed_at = clock_timestamp(), reason = btrim(reopen_month.reason)
     where c.year = reopen_month.year and c.month = reopen_month.month;
    insert into accounts_dep.month_close_log (year, month, action, db_user, app_name, changed_at, reason)
    values (reopen_month.year, reopen_month.month, 'открыт', session_user, accounts_dep.history_app_name(),
            clock_timestamp(), btrim(reopen_month.reason));
end
$$;

-- Acceptance and its taking back ------------------------------------------------

-- Every acceptance and every taking back, with the reason of a taking back.
create table accounts_dep.acceptance_log (
    id          bigint generated always as identity primary key,
    entry_id    integer not null,
    action      text not null check (action in ('принята', 'приём отменён')),
    db_user     text not null,
    app_name    text,
    changed_at  timestamptz not null,
    txid        bigint not null,
    reason      text
);
create index acceptance_log_entry_idx on accounts_dep.acceptance_log (entry_id);

-- Accepts an entry: its mark becomes 'ok', and the entry with its material
-- rows is frozen from then on (see smena_frozen).
-- Only an entry whose material consumption has been recorded can be accepted
-- (a correction that adds no pieces needs none); an unknown entry is refused
-- too, and an entry already accepted stays as it is. Acceptance and its taking
-- back are the only ways a mark changes: the functions run with the rights of
-- their owner (kolvan_owner), whom smena_frozen lets write the mark, and only the
-- accepting users and sys may call them (db/roles.sql).
create or replace function accounts_dep.smena__accept_row(entry_id t_id)
    returns void
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    entry accounts_dep.smena%rowtype;
begin
    -- the row lock keeps a concurrent removal of the last material row out
    select * into entry
      from accounts_dep.smena s
     where s.id = entry_id::integer
       for update;
    if not found then
        raise exception 'Запись % не найдена', entry_id
            using errcode = 'no_data_found';
    end if;
    if entry.ok = 'ok' then
        return;
    end if;
    -- The material rows are locked too: a row removed by a transaction that
    -- committed after this one's snapshot cannot be locked at REPEATABLE READ or
    -- above (40001), and at READ COMMITTED the lock waits for the removal and then
    -- finds the rows that are left.
    perform from accounts_dep.smena_gds_use u
      where u.id_smena = entry.id
        for share;
    if not found and not (entry.corr_of is not null and entry.kol_vo <= 0) then
        raise exception 'Не заведен расход ТМЦ!'
            using errcode = 'check_violation';
    end if;
    update accounts_dep.smena s set ok = 'ok' where s.id = entry.id;
    insert into accounts_dep.acceptance_log (entry_id, action, db_user, app_name, changed_at, txid)
    values (entry.id, 'принята', session_user, accounts_dep.history_app_name(), clock_timestamp(),
            txid_current());
end
$$;

-- Takes back the acceptance of an entry of an open month, for a mistake found
-- before payroll: the mark becomes 'no' and the entry can be changed again. A
-- reason is required. Only the accepting users and sys may call it.
create function accounts_dep.smena__take_back_acceptance(entry_id t_id, reason text)
    returns void
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    mark text;
begin
    if nullif(btrim(reason), '') is null then
        raise exception 'Укажите причину отмены приёма'
            using errcode = 'KBC04';
    end if;
    select s.ok into mark
      from accounts_dep.smena s
     where s.id = entry_id::integer
       for update;
    if not found then
        raise exception 'Запись % не найдена', entry_id
            using errcode = 'no_data_found';
    end if;
    if mark is distinct from 'ok' then
        raise exception 'Позиция не принята'
            using errcode = 'object_not_in_prerequisite_state', constraint = 'smena_not_accepted';
    end if;
    update accounts_dep.smena s set ok = 'no' where s.id = entry_id::integer;
    insert into accounts_dep.acceptance_log (entry_id, action, db_user, app_name, changed_at, txid, reason)
    values (entry_id::integer, 'приём отменён', session_user, accounts_dep.history_app_name(),
            clock_timestamp(), txid_current(), btrim(reason));
end
$$;

-- The acceptance mark and the freezing of accepted entries, whichever client
-- is used:
--  * an accepted entry (mark 'ok') can be neither changed nor deleted, but for
--    its mark going back to 'no' by the owner (smena__take_back_acceptance);
--  * a new entry carries the mark 'no';
--  * the mark of an entry changes only through smena__accept_row and
--    smena__take_back_acceptance.
-- The last two bind every login; only the owner of the table (kolvan_owner, as
-- whom those functions run) and a superuser (the scripts: demo data, upgrades)
-- are exempt. Marks already stored are left as they are: an entry marked 'да'
-- (drawn as accepted, not final) can still be edited. The check runs with the
-- rights of the caller (no SECURITY DEFINER): it looks at who is writing.
create or replace function accounts_dep.smena_frozen()
    returns trigger
    language plpgsql
as $$
declare
    by_owner boolean;
begin
    by_owner := pg_has_role(current_user,
                            (select c.relowner from pg_catalog.pg_class c where c.oid = tg_relid),
                            'USAGE');
    if tg_op = 'UPDATE' and old.ok = 'ok' and new.ok = 'no' and by_owner
       and (to_jsonb(new) - 'ok') = (to_jsonb(old) - 'ok') then
        return new;
    end if;
    if tg_op in ('UPDATE', 'DELETE') and old.ok = 'ok' then
        raise exception 'Позиция принята: изменять и удалять её нельзя'
            using errcode = 'object_not_in_prerequisite_state',
                  detail = format('Запись %s', old.id);
    end if;
    if tg_op = 'DELETE' then
        return old;
    end if;
    if tg_op = 'INSERT' and new.ok is distinct from 'no' and not by_owner then
        raise exception 'Новая позиция вносится с отметкой ''no''; отметку ставит только приёмка позиции (smena__accept_row)'
            using errcode = 'insufficient_privilege',
                  detail = format('Отметка %s', coalesce(quote_literal(new.ok), 'null'));
    end if;
    if tg_op = 'UPDATE' and new.ok is distinct from old.ok and not by_owner then
        raise exception 'Отметку ставит только приёмка позиции (smena__accept_row) и её отмена (smena__take_back_acceptance)'
            using errcode = 'insufficient_privilege',
                  detail = format('Запись %s', new.id);
    end if;
    return new;
end
$$;

-- Adds a correction of an accepted entry of a closed month, dated day in an open
-- month: the original's worker, product, operation, price, colour, premium,
-- requisition and labour participation (a share of a brigade is corrected as the
-- share it is), no hours, and the signed differences of pieces and defects. The
-- correction's worker gets his timesheet row of that month and shift (with no
-- hours), so the timesheet stays what the rebuild makes of the entries. Returns
-- the correction's id. Run by the accepting users and sys, with its owner's rights.
create function accounts_dep.smena__add_correction(original integer, day date, shift integer,
                                                   pieces double precision, defects integer)
    returns integer
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    orig   accounts_dep.smena%rowtype;
    new_id integer;
begin
    select * into orig from accounts_dep.smena s where s.id = original;
    if not found then
        raise exception 'Позиция уже удалена'
            using errcode = 'no_data_found', detail = format('Запись %s', original);
    end if;
    if orig.corr_of is not null then
        raise exception 'Корректировка относится к исходной позиции, а не к другой корректировке'
            using errcode = 'check_violation', constraint = 'smena_correction_original';
    end if;
    if orig.ok is distinct from 'ok' or not accounts_dep.month_closed(orig.data) then
        raise exception 'Корректировка заводится только к принятой позиции закрытого месяца; эту позицию исправьте саму'
            using errcode = 'object_not_in_prerequisite_state', constraint = 'smena_correction_original';
    end if;
    if coalesce(pieces, 0) = 0 and coalesce(defects, 0) = 0 then
        raise exception 'В корректировке нет разницы: укажите, на сколько меняются кол-во или брак'
            using errcode = 'check_violation', constraint = 'smena_correction_empty';
    end if;
    perform accounts_dep.h_tabel_lock(orig.w_id, shift, extract(month from day)::integer,
                                      extract(year from day)::integer);
    insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, vvod,
                                    prize, id_doc, id_doc_item, ktu, corr_of)
    values (orig.w_id, orig.i_id, orig.o_id, orig.cena, coalesce(pieces, 0), coalesce(defects, 0), day, shift,
            orig.color, 0, 'no', current_date, orig.prize, orig.id_doc, orig.id_doc_item, orig.ktu, orig.id)
    returning id into new_id;
    insert into accounts_dep.h_tabel (w_id, smena, month, year)
    values (orig.w_id, shift, extract(month from day), extract(year from day))
        on conflict (w_id, smena, month, year) do nothing;
    return new_id;
end
$$;

-- History -----------------------------------------------------------------------

-- A logged value as the journal shows it: dates dd.mm.yyyy, numbers with a
-- decimal comma, workers, products and operations by name.
create function accounts_dep.history_value(field text, v jsonb)
    returns text
    language plpgsql stable
    set search_path = pg_catalog, pg_temp
as $$
declare
    t text := v #>> '{}';
    r text;
begin
    if t is null then
        return '—';
    end if;
    case field
    when 'data' then
        return to_char(t::date, 'DD.MM.YYYY');
    when 'w_id' then
        select p.s_caption into r from cmn_contractor.person p where p.s_code = t limit 1;
    when 'id_person' then
        select p.s_caption into r from cmn_contractor.person p where p.id = t::numeric;
    when 'i_id' then
        select i.marka into r from accounts_dep.izdel i where i.id = t::integer;
    when 'o_id' then
        select v2.vid || ', ' || case o.naimen when 0 then 'Готовая продукция' else 'Заготовки' end
          into r
          from accounts_dep.oper o join accounts_dep.vid_oper v2 on v2.id = o.vid
         where o.id = t::integer;
    when 'id_gds_use' then
        select g.s_caption into r from cmn_gds_and_srv.gds g where g.id = t::numeric;
    when 'ok', 'color' then
        return t;
    else
        if jsonb_typeof(v) = 'number' then
            return replace(trim_scale(t::numeric)::text, '.', ',');
        end if;
        return t;
    end case;
    return coalesce(r, t);
end
$$;

-- The history of the entries given, newest first: one line per change of an
-- entry, of one of its material rows or of one of its brigade rows; who (the
-- name typed in the program and the server's login), when, what, and for a
-- change the fields that changed, by their titles in the journal ("Кол-во: 10,5
-- → 12"). A division is one line: the changes of the divided entry's materials
-- and brigade in the same transaction belong to it.
create function accounts_dep.history_of_entries(entries integer[])
    returns table (log_id bigint, changed_at timestamptz, app_name text, db_user text,
                   entry_id integer, what text, details text)
    language sql stable
    security definer
    set search_path = pg_catalog, pg_temp
as $$
    with log as (
        select l.*, l.row_id::integer as entry
          from accounts_dep_audit.change_log l
         where l.table_name = 'smena' and l.row_id = any (entries::bigint[])
        union all
        select l.*, (coalesce(l.new_row ->> 'id_smena', l.old_row ->> 'id_smena'))::integer
          from accounts_dep_audit.change_log l
         where l.table_name in ('smena_gds_use', 'person_temp')
           and (coalesce(l.new_row ->> 'id_smena', l.old_row ->> 'id_smena'))::integer = any (entries)
    ),
    divisions as (
        select distinct b.txid, b.entry
          from log b
          join log e on e.txid = b.txid and e.entry = b.entry and e.table_name = 'smena'
                    and e.operation = 'UPDATE'
         where b.table_name = 'person_temp' and b.operation = 'DELETE'
    ),
    titles (field, title, ord) as (
        values ('data', 'Дата', 1), ('smena', 'Смена', 2), ('w_id', 'Рабочий', 3),
               ('i_id', 'Изделие', 4), ('o_id', 'Операция', 5), ('color', 'Цвет', 6),
               ('time', 'Часы', 7), ('kol_vo', 'Кол-во', 8), ('brak', 'Брак', 9),
               ('cena', 'Цена', 10), ('prize', 'Премия (%)', 11), ('id_doc', 'Заявка', 12),
               ('id_doc_item', 'Строка заявки', 13), ('ktu', 'КТУ', 14), ('corr_of', 'Корректировка к №', 15)
    ),
    lines as (
        select l.id, l.changed_at, l.app_name, l.db_user, l.entry,
               case
                   when l.table_name <> 'smena' then 'изменена'
                   when l.operation = 'INSERT' then 'заведена'
                   when l.operation in ('DELETE', 'TRUNCATE') then 'удалена'
                   when l.new_row ->> 'ok' = 'ok' and l.old_row ->> 'ok' is distinct from 'ok' then 'принята'
                   when l.old_row ->> 'ok' = 'ok' and l.new_row ->> 'ok' is distinct from 'ok' then 'приём отменён'
                   when exists (select from divisions d where d.txid = l.txid and d.entry = l.entry)
                       then 'разделена на бригаду'
                   else 'изменена'
               end as what,
               case
                   when l.table_name = 'smena_gds_use' then
                       'Расход ТМЦ: ' ||
                       case l.operation
                           when 'INSERT' then 'добавлен ' ||
                               accounts_dep.history_value('id_gds_use', l.new_row -> 'id_gds_use') || ' — ' ||
                               accounts_dep.history_value('f_qty_use', l.new_row -> 'f_qty_use')
                           when 'UPDATE' then
                               accounts_dep.history_value('id_gds_use', l.new_row -> 'id_gds_use') || ' ' ||
                               accounts_dep.history_value('f_qty_use', l.old_row -> 'f_qty_use') || ' → ' ||
                               accounts_dep.history_value('f_qty_use', l.new_row -> 'f_qty_use')
                           else 'удалён ' ||
                               accounts_dep.history_value('id_gds_use', l.old_row -> 'id_gds_use') || ' — ' ||
                               accounts_dep.history_value('f_qty_use', l.old_row -> 'f_qty_use')
                       end
                   when l.table_name = 'person_temp' then
                       'Бригада: ' ||
                       case l.operation
                           when 'INSERT' then 'добавлен ' ||
                               accounts_dep.history_value('id_person', l.new_row -> 'id_person')
                           when 'UPDATE' then
                               accounts_dep.history_value('id_person', l.old_row -> 'id_person') || ' → ' ||
                               accounts_dep.history_value('id_person', l.new_row -> 'id_person')
                           else 'убран ' ||
                               accounts_dep.history_value('id_person', l.old_row -> 'id_person')
                       end
                   when l.operation = 'INSERT' then
                       concat_ws('; ',
                           case when l.new_row ->> 'corr_of' is not null then
                               'корр. к № ' || (l.new_row ->> 'corr_of') end,
                           'Дата: ' || accounts_dep.history_value('data', l.new_row -> 'data'),
                           'Смена: ' || accounts_dep.history_value('smena', l.new_row -> 'smena'),
                           'Рабочий: ' || accounts_dep.history_value('w_id', l.new_row -> 'w_id'),
                           'Кол-во: ' || accounts_dep.history_value('kol_vo', l.new_row -> 'kol_vo'))
                   when l.operation = 'UPDATE' and l.old_row ->> 'ok' = 'ok'
                        and l.new_row ->> 'ok' is distinct from 'ok' then
                       (select 'Причина: ' || a.reason from accounts_dep.acceptance_log a
                         where a.txid = l.txid and a.entry_id = l.entry and a.action = 'приём отменён'
                         order by a.id desc limit 1)
                   when l.operation = 'UPDATE' and exists (select from divisions d
                                                            where d.txid = l.txid and d.entry = l.entry) then
                       concat_ws('; ',
                           (select string_agg(t.title || ': ' ||
                                              accounts_dep.history_value(t.field, l.old_row -> t.field) || ' → ' ||
                                              accounts_dep.history_value(t.field, l.new_row -> t.field),
                                              '; ' order by t.ord)
                              from titles t
                             where (l.old_row -> t.field) is distinct from (l.new_row -> t.field)),
                           (select 'Доли: ' || string_agg('№ ' || s.row_id || ' ' ||
                                                          accounts_dep.history_value('w_id', s.new_row -> 'w_id'),
                                                          ', ' order by s.row_id)
                              from accounts_dep_audit.change_log s
                             where s.txid = l.txid and s.table_name = 'smena' and s.operation = 'INSERT'))
                   when l.operation = 'UPDATE' then
                       (select string_agg(t.title || ': ' ||
                                          accounts_dep.history_value(t.field, l.old_row -> t.field) || ' → ' ||
                                          accounts_dep.history_value(t.field, l.new_row -> t.field),
                                          '; ' order by t.ord)
                          from titles t
                         where (l.old_row -> t.field) is distinct from (l.new_row -> t.field))
               end as details,
               l.table_name, l.txid
          from log l
    )
    select x.id, x.changed_at, x.app_name, x.db_user, x.entry, x.what, x.details
      from lines x
     where not (x.table_name <> 'smena'
                and exists (select from divisions d where d.txid = x.txid and d.entry = x.entry))
     order by x.changed_at desc, x.id desc
$$;

-- The history of one entry.
create function accounts_dep.entry_history(entry_id integer)
    returns table (log_id bigint, changed_at timestamptz, app_name text, db_user text,
                   entry_id integer, what text, details text)
    language sql stable
as $$
    select * from accounts_dep.history_of_entries(array[entry_id])
$$;

-- The history of one day and shift: every entry that was ever on that day and
-- shift, deleted ones included.
create function accounts_dep.day_history(day date, shift integer)
    returns table (log_id bigint, changed_at timestamptz, app_name text, db_user text,
                   entry_id integer, what text, details text)
    language sql stable
    security definer
    set search_path = pg_catalog, pg_temp
as $$
    select h.*
      from accounts_dep.history_of_entries(array(
               select l.row_id::integer from accounts_dep_audit.change_log l
                where l.table_name = 'smena' and l.new_row ->> 'data' = to_char(day, 'YYYY-MM-DD')
                  and (l.new_row ->> 'smena')::integer = shift
               union
               select l.row_id::integer from accounts_dep_audit.change_log l
                where l.table_name = 'smena' and l.old_row ->> 'data' = to_char(day, 'YYYY-MM-DD')
                  and (l.old_row ->> 'smena')::integer = shift)) h
$$;

reset role;
