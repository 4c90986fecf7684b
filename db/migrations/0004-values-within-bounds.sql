-- Upper bounds on every number of an entry, a norm, an operation, a product and a
-- material row, and refusals of rows that name what does not exist.
--
-- Bounds. No department makes or pays more than this in one entry, and at these
-- bounds a year of the largest department still sums in double precision (the
-- reports' and exports' sums) with many orders of magnitude to spare:
--   pieces, defects and consumption of one row   at most 1 000 000
--   a price (entry, operation, norm)             at most 1 000 000
--   a premium or bonus                           at most 1000 %
--   a norm's quota                               0 to 1 000 000
--   a product's mass                             0 to 100 000 kg, a number
--   a consumption                                at least 0.0001 (the material
--                                                window's precision)
-- The windows refuse such values first, with their own messages; these
-- constraints are the last line of defence. 'NaN' compares above every number in
-- PostgreSQL, so "x <= bound" also refuses it and 'infinity'.
--
-- The bounds are constraints of their own, beside the older ones (which refuse
-- negative and non-finite values), so that each refusal names what it is about.
set client_min_messages = warning;
set role kolvan_owner;

alter table accounts_dep.smena
    add constraint smena_kol_vo_bound check (kol_vo <= 1000000),
    add constraint smena_cena_bound check (cena <= 1000000),
    add constraint smena_prize_bound check (prize <= 1000),
    add constraint smena_f_gds_qty_use_check check (f_gds_qty_use >= 0 and f_gds_qty_use <= 1000000),
    -- the worker is the number of a personnel code, which is 1 or more
    add constraint smena_w_id_check check (w_id > 0);

alter table accounts_dep.smena_gds_use
    add constraint smena_gds_use_f_qty_use_bound check (f_qty_use >= 0.0001 and f_qty_use <= 1000000);

alter table accounts_dep.norm
    add constraint norm_norma_check check (norma >= 0 and norma <= 1000000),
    add constraint norm_price_bound check (price <= 1000000),
    add constraint norm_prize_bound check (prize <= 1000);

alter table accounts_dep.oper
    add constraint oper_cena_bound check (cena <= 1000000),
    add constraint oper_cena_new_bound check (cena_new <= 1000000);

alter table accounts_dep.izdel
    add constraint izdel_massa_check check (massa >= 0 and massa <= 100000);

alter table accounts_dep.h_tabel
    add constraint h_tabel_w_id_check check (w_id > 0);

-- An entry makes its operation's product. The pair (operation, product) of every
-- entry is one of the operations; when an operation is given another product, the
-- entries not yet accepted follow it (the change of an operation that accepted
-- entries name is refused below, before it reaches them).
alter table accounts_dep.oper
    add constraint oper_id_i_id_key unique (id, i_id);
alter table accounts_dep.smena
    add constraint smena_o_id_i_id_fkey foreign key (o_id, i_id)
        references accounts_dep.oper (id, i_id) on update cascade;

-- Accepted entries keep what they were accepted with: the product, type and stage of
-- an operation that accepted entries name do not change. Its type's name may still
-- be corrected in the operation types (a spelling fix), which is logged.
create function accounts_dep.oper_named_by_accepted()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
begin
    if (new.i_id, new.vid, new.naimen) is distinct from (old.i_id, old.vid, old.naimen)
       and exists (select from accounts_dep.smena s where s.o_id = old.id and s.ok = 'ok') then
        raise exception 'Операция указана в принятых позициях: изменить её изделие, вид или этап нельзя'
            using errcode = 'object_not_in_prerequisite_state',
                  detail = format('Операция %s', old.id);
    end if;
    return new;
end
$$;

create trigger oper_named_by_accepted
    before update of i_id, vid, naimen on accounts_dep.oper
    for each row execute function accounts_dep.oper_named_by_accepted();

-- An entry's requisition and requisition line, when given (0 means none), exist.
-- Checked when they are written; an entry saved again with the keys it had is not
-- refused for a requisition removed since.
create function accounts_dep.smena_requisition_exists()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
begin
    if new.id_doc <> 0
       and (tg_op = 'INSERT' or new.id_doc <> old.id_doc)
       and not exists (select from mnf_doc.doc d where d.id = new.id_doc) then
        raise exception 'Заявка % не найдена', new.id_doc
            using errcode = 'foreign_key_violation';
    end if;
    if new.id_doc_item <> 0
       and (tg_op = 'INSERT' or new.id_doc_item <> old.id_doc_item)
       and not exists (select from mnf_doc.doc_item i where i.id = new.id_doc_item) then
        raise exception 'Строка заявки % не найдена', new.id_doc_item
            using errcode = 'foreign_key_violation';
    end if;
    return new;
end
$$;

create trigger smena_requisition_exists
    before insert or update of id_doc, id_doc_item on accounts_dep.smena
    for each row execute function accounts_dep.smena_requisition_exists();

-- A material row names goods that exist and, when it names a batch (null and 0 mean
-- none), a batch of those goods.
create function accounts_dep.smena_gds_use_goods_exist()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    batch_goods numeric;
begin
    if tg_op = 'UPDATE' and new.id_gds_use = old.id_gds_use
       and new.id_cons_use is not distinct from old.id_cons_use then
        return new;
    end if;
    if not exists (select from cmn_gds_and_srv.gds g where g.id = new.id_gds_use) then
        raise exception 'ТМЦ % не найдена', new.id_gds_use
            using errcode = 'foreign_key_violation';
    end if;
    if new.id_cons_use is not null and new.id_cons_use <> 0 then
        select c.id_gds into batch_goods
          from whs_consignment.consignment c
         where c.id = new.id_cons_use;
        if not found then
            raise exception 'Партия % не найдена', new.id_cons_use
                using errcode = 'foreign_key_violation';
        end if;
        if batch_goods <> new.id_gds_use then
            raise exception 'Партия % относится к другой ТМЦ', new.id_cons_use
                using errcode = 'foreign_key_violation',
                      detail = format('ТМЦ партии %s, ТМЦ строки %s', batch_goods, new.id_gds_use);
        end if;
    end if;
    return new;
end
$$;

create trigger smena_gds_use_goods_exist
    before insert or update of id_gds_use, id_cons_use on accounts_dep.smena_gds_use
    for each row execute function accounts_dep.smena_gds_use_goods_exist();

-- The brigade of an accepted entry is frozen with it, as its material rows are: the
-- same trigger function serves both tables, with the refusal of each (it locks the
-- entry's row with a share lock, so a brigade change and an acceptance of the same
-- entry are done one after the other; at REPEATABLE READ or above the later one fails
-- with 40001 when the earlier one committed after its snapshot).
create or replace function accounts_dep.smena_gds_use_frozen()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
declare
    entry integer;
    mark  text;
begin
    for entry in
        select distinct x
          from unnest(case tg_op when 'INSERT' then array[new.id_smena]
                                 when 'DELETE' then array[old.id_smena]
                                 else array[old.id_smena, new.id_smena] end) x
         order by x
    loop
        mark := null;
        select s.ok into mark
          from accounts_dep.smena s
         where s.id = entry
           for share;
        if mark = 'ok' then
            raise exception '%', coalesce(tg_argv[0], 'Позиция принята: изменять её расход ТМЦ нельзя')
                using errcode = 'object_not_in_prerequisite_state',
                      detail = format('Запись %s', entry);
        end if;
    end loop;
    if tg_op = 'DELETE' then
        return old;
    end if;
    return new;
end
$$;

create trigger person_temp_frozen
    before insert or update or delete on accounts_dep.person_temp
    for each row execute function accounts_dep.smena_gds_use_frozen('Позиция принята: изменять её бригаду нельзя');

-- A brigade member is an employee.
create function accounts_dep.person_temp_employee()
    returns trigger
    language plpgsql
    security definer
    set search_path = pg_catalog, pg_temp
as $$
begin
    if not exists (select from cmn_contractor.person p where p.id = new.id_person and p.b_employee) then
        raise exception 'В бригаду включают только работников: % не работник', new.id_person
            using errcode = 'foreign_key_violation';
    end if;
    return new;
end
$$;

create trigger person_temp_employee
    before insert or update of id_person on accounts_dep.person_temp
    for each row execute function accounts_dep.person_temp_employee();

reset role;
