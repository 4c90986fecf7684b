-- The batch and acceptance rules hold whatever isolation level a client runs at.
--
-- Both rules read with the transaction's snapshot after taking a lock. Under READ
-- COMMITTED every statement has a fresh snapshot, so what was committed while the
-- lock was awaited is seen. Under REPEATABLE READ and SERIALIZABLE the snapshot is
-- the transaction's first, and a row lock alone does not make a change committed
-- since then visible. So each rule now takes its lock by writing the locked row or by
-- locking the rows it depends on: a row changed or removed by a transaction that
-- committed after the snapshot was taken cannot be written or locked at those levels,
-- and the later client gets a serialization failure (SQLSTATE 40001) instead of a
-- decision made on a stale picture. Its program runs the action once more.
set client_min_messages = warning;
set role kolvan_owner;

-- A batch's key row is updated, not just locked, by whoever takes from the batch:
-- the next taker at REPEATABLE READ or above whose snapshot predates that update
-- cannot update the row again and fails with 40001; at READ COMMITTED it waits and
-- then sums with a snapshot that holds the earlier row.
create or replace function accounts_dep.smena_gds_use_within_batch()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    received double precision;
    taken    double precision;
begin
    -- No batch to hold; or no quantity at all, which the check constraint refuses.
    if new.id_cons_use is null or new.id_cons_use = 0
       or new.f_qty_use is null or new.f_qty_use <= 0 or new.f_qty_use in ('NaN', 'Infinity') then
        return new;
    end if;
    if tg_op = 'UPDATE' and new.id_cons_use = old.id_cons_use and new.f_qty_use <= old.f_qty_use then
        return new;
    end if;
    insert into accounts_dep.consignment_lock_key values (new.id_cons_use) on conflict do nothing;
    update accounts_dep.consignment_lock_key k
       set id_cons_use = k.id_cons_use
     where k.id_cons_use = new.id_cons_use;
    select c.f_qty into received
      from whs_consignment.consignment c
     where c.id = new.id_cons_use;
    if not found then
        return new;
    end if;
    select coalesce(sum(u.f_qty_use), 0) into taken
      from accounts_dep.smena_gds_use u
     where u.id_cons_use = new.id_cons_use
       and (tg_op = 'INSERT' or u.id <> old.id);
    if round((taken + new.f_qty_use)::numeric, 3) > round(received::numeric, 3) then
        raise exception 'Расход ТМЦ не может быть больше партии!'
            using errcode = 'KB001',
                  detail = format('Партия %s: осталось %s, расход %s', new.id_cons_use,
                                  round((received - taken)::numeric, 4), new.f_qty_use);
    end if;
    return new;
end
$$;

-- Acceptance locks the entry's material rows as well as the entry: a material row
-- removed by a transaction that committed after the acceptor's snapshot cannot be
-- locked at REPEATABLE READ or above (40001), and at READ COMMITTED the lock waits for
-- the removal and then finds the rows that are left.
create or replace function accounts_dep.smena__accept_row(entry_id t_id)
    returns void
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    mark text;
begin
    -- the row lock keeps a concurrent removal of the last material row out
    select s.ok into mark
      from accounts_dep.smena s
     where s.id = entry_id::integer
       for update;
    if not found then
        raise exception 'Запись % не найдена', entry_id
            using errcode = 'no_data_found';
    end if;
    if mark = 'ok' then
        return;
    end if;
    perform from accounts_dep.smena_gds_use u
      where u.id_smena = entry_id::integer
        for share;
    if not found then
        raise exception 'Не заведен расход ТМЦ!'
            using errcode = 'check_violation';
    end if;
    update accounts_dep.smena s set ok = 'ok' where s.id = entry_id::integer;
end
$$;

reset role;
