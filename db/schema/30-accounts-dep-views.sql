-- Views of accounts_dep: the requisitions and materials of the enterprise as
-- the entry dialog and the material window read them, and the timesheet
-- invariant.
set client_min_messages = warning;
set role kolvan_owner;

-- Requisitions an entry can refer to, newest first:
-- "Заявка № 12 от 05.03.2024".
create view accounts_dep.v_mnf_requisition as
select doc.id::t_id as id,
       format('Заявка № %s от %s', doc.s_number, to_char(doc.d_date, 'dd.mm.yyyy'))::t_code as s_caption
  from mnf_doc.doc doc
  join mnf_doc.doc_kind kind on kind.id = doc.id_doc_kind
 where kind.s_code = 'REQUISITION'
 order by doc.d_date desc, doc.id desc;

-- Lines of the requisitions that name one of the department's products.
-- s_gds_mc is the product's izdel.id in digits: the operation picker filters
-- operations by it (the goods id of a product equals its izdel.id).
create view accounts_dep.v_mnf_requisition_item as
select item.id::t_id as id,
       item.id_doc::t_id as id_doc,
       format('%s. %s — %s шт.', item.n_pos, izdel.marka,
              coalesce(trim_scale(item.f_qty::numeric)::text, '?'))::t_code as s_caption,
       item.id_gds::t_id as id_gds,
       item.f_qty::t_float as f_qty,
       izdel.id::text::t_code as s_gds_mc
  from mnf_doc.doc_item item
  join mnf_doc.doc doc on doc.id = item.id_doc
  join mnf_doc.doc_kind kind on kind.id = doc.id_doc_kind
  join accounts_dep.izdel izdel on izdel.id = item.id_gds
 where kind.s_code = 'REQUISITION'
 order by item.id_doc, item.n_pos;

-- Materials the department may consume: the goods of the material groups.
create view accounts_dep.v_cmn_gds_in as
select gds.id::t_id as id,
       grp.s_caption::t_code as s_group_tmc,
       gds.s_code::t_code as s_code,
       gds.s_caption::t_code as s_caption,
       gds.s_full_caption::t_code as s_full_caption
  from cmn_gds_and_srv.gds gds
  join cmn_gds_and_srv.gds_group grp on grp.id = gds.id_gds_group
 where grp.b_material
 order by gds.s_caption;

-- The timesheet invariant, the one definition of what the month rebuild
-- produces: for every worker, shift, month and year that has entries, day N
-- holds the sum of the hours (time) of that worker's entries of that shift on
-- day N, 0 on days without entries. accounts_dep.h_tabel must equal this view
-- (row for row, ignoring h_tabel.id) after any rebuild, upkeep or division.
create view accounts_dep.v_h_tabel_expected as
select w_id,
       smena::integer as smena,
       extract(month from data)::integer as month,
       extract(year from data)::integer as year,
       coalesce(sum(time) filter (where extract(day from data) = 1), 0)::integer as d1,
       coalesce(sum(time) filter (where extract(day from data) = 2), 0)::integer as d2,
       coalesce(sum(time) filter (where extract(day from data) = 3), 0)::integer as d3,
       coalesce(sum(time) filter (where extract(day from data) = 4), 0)::integer as d4,
       coalesce(sum(time) filter (where extract(day from data) = 5), 0)::integer as d5,
       coalesce(sum(time) filter (where extract(day from data) = 6), 0)::integer as d6,
       coalesce(sum(time) filter (where extract(day from data) = 7), 0)::integer as d7,
       coalesce(sum(time) filter (where extract(day from data) = 8), 0)::integer as d8,
       coalesce(sum(time) filter (where extract(day from data) = 9), 0)::integer as d9,
       coalesce(sum(time) filter (where extract(day from data) = 10), 0)::integer as d10,
       coalesce(sum(time) filter (where extract(day from data) = 11), 0)::integer as d11,
       coalesce(sum(time) filter (where extract(day from data) = 12), 0)::integer as d12,
       coalesce(sum(time) filter (where extract(day from data) = 13), 0)::integer as d13,
       coalesce(sum(time) filter (where extract(day from data) = 14), 0)::integer as d14,
       coalesce(sum(time) filter (where extract(day from data) = 15), 0)::integer as d15,
       coalesce(sum(time) filter (where extract(day from data) = 16), 0)::integer as d16,
       coalesce(sum(time) filter (where extract(day from data) = 17), 0)::integer as d17,
       coalesce(sum(time) filter (where extract(day from data) = 18), 0)::integer as d18,
       coalesce(sum(time) filter (where extract(day from data) = 19), 0)::integer as d19,
       coalesce(sum(time) filter (where extract(day from data) = 20), 0)::integer as d20,
       coalesce(sum(time) filter (where extract(day from data) = 21), 0)::integer as d21,
       coalesce(sum(time) filter (where extract(day from data) = 22), 0)::integer as d22,
       coalesce(sum(time) filter (where extract(day from data) = 23), 0)::integer as d23,
       coalesce(sum(time) filter (where extract(day from data) = 24), 0)::integer as d24,
       coalesce(sum(time) filter (where extract(day from data) = 25), 0)::integer as d25,
       coalesce(sum(time) filter (where extract(day from data) = 26), 0)::integer as d26,
       coalesce(sum(time) filter (where extract(day from data) = 27), 0)::integer as d27,
       coalesce(sum(time) filter (where extract(day from data) = 28), 0)::integer as d28,
       coalesce(sum(time) filter (where extract(day from data) = 29), 0)::integer as d29,
       coalesce(sum(time) filter (where extract(day from data) = 30), 0)::integer as d30,
       coalesce(sum(time) filter (where extract(day from data) = 31), 0)::integer as d31
  from accounts_dep.smena
 group by w_id, smena, extract(month from data), extract(year from data);

reset role;
