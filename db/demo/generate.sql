-- Generates a department's data: personnel, goods and warehouse batches,
-- requisitions, products with operations and norms, entries with their
-- materials and brigades, and the hours timesheet.
--
-- psql variables (defaults in brackets):
--   workers  number of employees making entries [80]
--   months   months of entries, ending with the current month [2]
--   seed     whole number that fixes the random choices [42]
-- Entries cover every working day of the production calendar (Monday to
-- Friday but holidays, and Saturdays moved to be worked) from the first day of
-- the first month up to today, in shifts 1 to 3, with some overtime (shift 4)
-- on working days and Saturdays off, priced with the surcharge factors in
-- force on each day. Everything is relative to current_date.
-- Set-based throughout, so 2,000 workers and 12 months take seconds.
--
-- Run by the superuser on a database made by kolvan-db create, inside one
-- transaction.

\if :{?workers} \else \set workers 80 \endif
\if :{?months} \else \set months 2 \endif
\if :{?seed} \else \set seed 42 \endif

set client_min_messages = warning;
set search_path = accounts_dep, public;
set datestyle = 'ISO, DMY';
-- the same plan, hence the same sequence of random numbers, every time
set max_parallel_workers_per_gather = 0;

create temp table g_param as
select :workers::int as workers,
       :months::int as months,
       (date_trunc('month', current_date)
            - make_interval(months => :months::int - 1))::date as d_from,
       current_date as d_to,
       date_trunc('month', current_date)::date as month_start;

select setseed(((:seed)::bigint % 1000000) / 1000000.0) as seeded \gset

\ir change-log-off.sql

------------------------------------------------------------------------------
-- Catalogs
------------------------------------------------------------------------------

-- Operation types: product stage (0 finished, 1 blanks) and the kind of
-- material they consume.
create temp table g_vid (n int primary key, vid text, naimen int, tag text);
insert into g_vid values
    ( 1, 'Резка',          1, 'steel'),
    ( 2, 'Гибка',          1, 'oil'),
    ( 3, 'Сверловка',      1, 'drill'),
    ( 4, 'Сварка',         1, 'weld'),
    ( 5, 'Зачистка швов',  1, 'abrasive'),
    ( 6, 'Шлифовка',       0, 'abrasive'),
    ( 7, 'Обезжиривание',  0, 'solvent'),
    ( 8, 'Грунтовка',      0, 'primer'),
    ( 9, 'Покраска',       0, 'paint'),
    (10, 'Сборка',         0, 'fastener'),
    (11, 'Упаковка',       0, 'pack'),
    (12, 'Маркировка',     0, 'label');
insert into accounts_dep.vid_oper (vid) select vid from g_vid order by n;
alter table g_vid add column vid_id int;
update g_vid set vid_id = v.id from accounts_dep.vid_oper v where v.vid = g_vid.vid;

insert into cmn_gds_and_srv.gds_group (id, s_caption, b_material) values
    (101, 'Готовая продукция',       false),
    (102, 'Лакокрасочные материалы', true),
    (103, 'Металлопрокат',           true),
    (104, 'Сварочные материалы',     true),
    (105, 'Абразивы',                true),
    (106, 'Химия',                   true),
    (107, 'Метизы',                  true),
    (108, 'Упаковка',                true),
    (109, 'Инструмент',              true);

insert into whs_warehouse.warehouse (id, s_caption) values
    (11, 'Склад ЛКМ'),
    (12, 'Склад металлопроката'),
    (13, 'Склад метизов и инструмента'),
    (14, 'Склад упаковки'),
    (15, 'Кладовая цеха № 2');

-- Materials: group, warehouse, code, caption, full caption, unit, kind,
-- consumption per kg of product (f_mass), RAL number of paints.
create temp table g_mat (n int primary key, grp int, wh int, code text, caption text,
                         full_caption text, unit text, tag text, factor float8, ral int,
                         supplier text);
insert into g_mat values
    ( 1, 102, 11, '10-3020', 'Эмаль RAL 3020 красная',        'Эмаль ПФ-115 RAL 3020 транспортно-красная, ведро 20 кг', 'кг', 'paint', null, 3020, 'ООО «Лакокраска-Урал»'),
    ( 2, 102, 11, '10-9016', 'Эмаль RAL 9016 белая',          'Эмаль ПФ-115 RAL 9016 транспортно-белая, ведро 20 кг',   'кг', 'paint', null, 9016, 'ООО «Лакокраска-Урал»'),
    ( 3, 102, 11, '10-5005', 'Эмаль RAL 5005 синяя',          'Эмаль ПФ-115 RAL 5005 сигнальная синяя, ведро 20 кг',    'кг', 'paint', null, 5005, 'ООО «Лакокраска-Урал»'),
    ( 4, 102, 11, '10-7035', 'Эмаль RAL 7035 светло-серая',   'Эмаль МЛ-12 RAL 7035 светло-серая, ведро 25 кг',         'кг', 'paint', null, 7035, 'АО «Ярославские краски»'),
    ( 5, 102, 11, '10-6005', 'Эмаль RAL 6005 зелёная',        'Эмаль МЛ-12 RAL 6005 зелёный мох, ведро 25 кг',          'кг', 'paint', null, 6005, 'АО «Ярославские краски»'),
    ( 6, 102, 11, '10-1023', 'Эмаль RAL 1023 жёлтая',         'Эмаль ПФ-115 RAL 1023 транспортно-жёлтая, ведро 20 кг',  'кг', 'paint', null, 1023, 'ООО «Лакокраска-Урал»'),
    ( 7, 102, 11, '10-9005', 'Эмаль RAL 9005 чёрная',         'Эмаль ПФ-115 RAL 9005 чёрная, ведро 20 кг',              'кг', 'paint', null, 9005, 'ООО «Лакокраска-Урал»'),
    ( 8, 102, 11, '10-7024', 'Эмаль RAL 7024 графитовая',     'Эмаль МЛ-12 RAL 7024 графитовый серый, ведро 25 кг',     'кг', 'paint', null, 7024, 'АО «Ярославские краски»'),
    ( 9, 102, 11, '11-0021', 'Грунтовка ГФ-021 серая',        'Грунтовка ГФ-021 серая ГОСТ 25129-82, ведро 25 кг',      'кг', 'primer', 0.012, null, 'АО «Ярославские краски»'),
    (10, 102, 11, '11-0301', 'Грунт-эмаль по ржавчине серая', 'Грунт-эмаль по ржавчине 3 в 1 серая, ведро 20 кг',       'кг', 'primer', 0.015, null, 'ООО «Лакокраска-Урал»'),
    (11, 103, 12, '20-0810', 'Лист стальной 08пс 1,0 мм',     'Лист холоднокатаный 08пс 1,0×1250×2500 ГОСТ 19904-90',   'кг', 'steel', 1.08, null, 'ООО «Металлсервис»'),
    (12, 103, 12, '20-0815', 'Лист стальной 08пс 1,5 мм',     'Лист холоднокатаный 08пс 1,5×1250×2500 ГОСТ 19904-90',   'кг', 'steel', 1.10, null, 'ООО «Металлсервис»'),
    (13, 103, 12, '20-1108', 'Лист оцинкованный 0,8 мм',      'Лист оцинкованный 0,8×1250×2500 ГОСТ 14918-80',          'кг', 'steel', 1.06, null, 'ООО «Металлсервис»'),
    (14, 103, 12, '20-3020', 'Труба профильная 20×20×1,5',    'Труба профильная 20×20×1,5 ГОСТ 8639-82, 6 м',           'кг', 'steel', 1.04, null, 'АО «Уралтрубосталь»'),
    (15, 103, 12, '20-4025', 'Уголок 25×25×3',                'Уголок равнополочный 25×25×3 Ст3сп ГОСТ 8509-93, 6 м',   'кг', 'steel', 1.03, null, 'АО «Уралтрубосталь»'),
    (16, 104, 13, '30-0810', 'Проволока Св-08Г2С ф1,0',       'Проволока сварочная Св-08Г2С омеднённая ф1,0 мм, кассета 15 кг', 'кг', 'weld', 0.020, null, 'ООО «Сварка-Снаб»'),
    (17, 104, 13, '30-0203', 'Электроды МР-3 ф3',             'Электроды МР-3 ф3,0 мм, пачка 5 кг',                     'кг', 'weld', 0.025, null, 'ООО «Сварка-Снаб»'),
    (18, 104, 13, '30-0900', 'Углекислота сварочная',         'Двуокись углерода сварочная ГОСТ 8050-85, баллон 40 л',  'кг', 'weld', 0.030, null, 'ООО «Техгаз»'),
    (19, 105, 13, '40-1251', 'Круг отрезной 125×1,2×22',      'Круг отрезной по металлу 125×1,2×22,2',                  'шт', 'abrasive', 0.004, null, 'ООО «Абразив-Трейд»'),
    (20, 105, 13, '40-1256', 'Круг зачистной 125×6×22',       'Круг зачистной по металлу 125×6×22,2',                   'шт', 'abrasive', 0.003, null, 'ООО «Абразив-Трейд»'),
    (21, 105, 13, '40-1280', 'Круг лепестковый КЛТ 125 P80',  'Круг лепестковый торцевой КЛТ 125×22 P80',               'шт', 'abrasive', 0.005, null, 'ООО «Абразив-Трейд»'),
    (22, 106, 11, '50-0646', 'Растворитель 646',              'Растворитель 646 ГОСТ 18188-2020, канистра 10 л',        'л',  'solvent', 0.006, null, 'АО «Ярославские краски»'),
    (23, 106, 11, '50-0001', 'Обезжириватель ОД-1',           'Обезжириватель ОД-1 для металла, канистра 20 л',         'л',  'solvent', 0.008, null, 'ООО «Химпром-Снаб»'),
    (24, 106, 15, '50-0020', 'Масло индустриальное И-20А',    'Масло индустриальное И-20А, канистра 20 л',              'л',  'oil', 0.002, null, 'ООО «Химпром-Снаб»'),
    (25, 107, 13, '60-0820', 'Болт М8×20 оцинк.',             'Болт М8×20 DIN 933 оцинкованный',                        'шт', 'fastener', 0.40, null, 'ООО «Крепёж-Центр»'),
    (26, 107, 13, '60-0808', 'Гайка М8 оцинк.',               'Гайка М8 DIN 934 оцинкованная',                          'шт', 'fastener', 0.40, null, 'ООО «Крепёж-Центр»'),
    (27, 107, 13, '60-0410', 'Заклёпка вытяжная 4×10',        'Заклёпка вытяжная алюминиевая 4,0×10',                   'шт', 'fastener', 0.60, null, 'ООО «Крепёж-Центр»'),
    (28, 107, 13, '60-4216', 'Саморез 4,2×16',                'Саморез по металлу 4,2×16 с прессшайбой',                'шт', 'fastener', 0.50, null, 'ООО «Крепёж-Центр»'),
    (29, 108, 14, '70-0023', 'Гофрокартон Т-23',              'Гофрокартон трёхслойный Т-23, лист 1050×2000',           'м²', 'pack', 0.050, null, 'ООО «Упак-Сервис»'),
    (30, 108, 14, '70-0500', 'Плёнка стрейч 500 мм',          'Плёнка стрейч 500 мм × 20 мкм, рулон',                   'м',  'pack', 0.400, null, 'ООО «Упак-Сервис»'),
    (31, 108, 14, '70-5840', 'Этикетка 58×40',                'Этикетка самоклеящаяся 58×40, рулон 1000 шт',            'шт', 'label', null, null, 'ООО «Упак-Сервис»'),
    (32, 109, 13, '80-0085', 'Сверло по металлу ф8,5',        'Сверло по металлу Р6М5 ф8,5 мм',                         'шт', 'drill', 0.002, null, 'ООО «Инструмент-Урал»'),
    (33, 109, 13, '80-0065', 'Сверло по металлу ф6,5',        'Сверло по металлу Р6М5 ф6,5 мм',                         'шт', 'drill', 0.002, null, 'ООО «Инструмент-Урал»');

insert into cmn_gds_and_srv.gds (id_gds_group, s_code, s_caption, s_full_caption, s_unit)
select grp, code, caption, full_caption, unit from g_mat order by n;
alter table g_mat add column gds_id numeric;
update g_mat set gds_id = g.id from cmn_gds_and_srv.gds g where g.s_code = g_mat.code;
create temp table g_mat_tag as
select tag, row_number() over (partition by tag order by n)::int as k, gds_id, factor, ral
  from g_mat;
create temp table g_tag_cnt as select tag, count(*)::int as cnt from g_mat group by tag;

-- Batches: two or three per material, received before the first entry, each
-- with its melt or batch number; the received quantity is set once the
-- consumption is known.
create temp table g_cons as
select m.gds_id, m.wh, m.tag, m.supplier, b,
       (select d_from from g_param) - (5 + floor(random() * 90))::int as d_date,
       random() as r
  from g_mat m
  cross join lateral generate_series(1, 2 + (random() < 0.5 and m.n > 0)::int) b;
insert into whs_consignment.consignment (id_gds, id_warehouse, s_code, d_date, f_qty, s_description)
select gds_id, wh,
       to_char(d_date, 'YY') || '-' || (1000 + floor(r * 9000))::int,
       d_date, 0,
       'Поставщик ' || supplier || ', приход от ' || to_char(d_date, 'dd.mm.yyyy')
  from g_cons
 order by gds_id, b;
create temp table g_batch as
select id as cons_id, id_gds as gds_id,
       row_number() over (partition by id_gds order by id)::int as k
  from whs_consignment.consignment;
create temp table g_batch_cnt as select gds_id, count(*)::int as cnt from g_batch group by gds_id;

------------------------------------------------------------------------------
-- Products
------------------------------------------------------------------------------

-- mark, name, box factor ("Коробки"), mass per piece, paint per piece
create temp table g_prod_base (n int primary key, marka text, nom text, massa float8,
                               f_mass float8, f_color float8);
insert into g_prod_base values
    ( 1, 'ШМ-11',  'Шкаф металлический для одежды ШМ-11 (1860×300×500)',       1,        21.5, 0.95),
    ( 2, 'ШМ-22',  'Шкаф металлический для одежды двухсекционный ШМ-22',        1,        34.0, 1.40),
    ( 3, 'ША-1',   'Шкаф архивный ША-1 (1860×900×400)',                         1,        42.0, 1.60),
    ( 4, 'ШБ-1',   'Шкаф бухгалтерский ШБ-1 с замком',                          1,        28.0, 1.10),
    ( 5, 'СА-1',   'Стеллаж архивный СА-1 (2000×1000×400)',                     0.5,      24.0, 0.90),
    ( 6, 'СС-5',   'Стеллаж складской СС-5, 5 полок',                           0.5,      31.0, 1.20),
    ( 7, 'СП-1',   'Стеллаж полочный СП-1 (1500×700×300)',                      0.5,      14.5, 0.60),
    ( 8, 'ВС-1',   'Верстак слесарный ВС-1',                                    1,        45.0, 1.30),
    ( 9, 'ВС-2',   'Верстак слесарный с тумбой ВС-2',                           1,        58.0, 1.70),
    (10, 'ТИ-1',   'Тумба инструментальная ТИ-1, 5 ящиков',                     1,        26.0, 0.85),
    (11, 'ТГ-300', 'Тележка грузовая ТГ-300',                                   0.5,      18.0, 0.45),
    (12, 'ТП-150', 'Тележка платформенная ТП-150',                              0.5,      15.0, 0.40),
    (13, 'КН-40',  'Кронштейн настенный КН-40',                                 0.05,      0.9, 0.04),
    (14, 'КН-60',  'Кронштейн настенный КН-60',                                 0.05,      1.3, 0.05),
    (15, 'ПП-1',   'Полка подвесная ПП-1',                                      0.125,     2.8, 0.12),
    (16, 'ЯП-1',   'Ящик почтовый секционный ЯП-1, 5 секций',                   0.25,      7.5, 0.30),
    (17, 'СФ-1',   'Сейф офисный СФ-1',                                         1,        38.0, 0.70),
    (18, 'СК-2',   'Скамья гардеробная СК-2',                                   0.5,      12.0, 0.35),
    (19, 'СТ-1',   'Стол производственный СТ-1',                                1,        36.0, 1.05),
    (20, 'СТ-2',   'Стол лабораторный СТ-2',                                    1,        33.0, 0.95),
    (21, 'ТМ-1',   'Табурет металлический ТМ-1',                                1.0/3,     3.2, 0.12),
    (22, 'ОГ-1',   'Ограждение станка ОГ-1',                                    0.5,       9.5, 0.40),
    (23, 'КЗ-1',   'Короб защитный КЗ-1',                                       0.25,      4.1, 0.18),
    (24, 'ЩУ-1',   'Корпус шкафа управления ЩУ-1 (600×400×200)',                0.5,       8.8, 0.33),
    (25, 'ЩР-12',  'Корпус щита распределительного ЩР-12',                      0.25,      3.9, 0.16),
    (26, 'ЛС-3',   'Лестница-стремянка ЛС-3, 3 ступени',                        0.5,       6.4, 0.22),
    (27, 'КМ-1',   'Контейнер мусорный КМ-1 (0,75 м³)',                         1,        48.0, 1.90),
    (28, 'УР-1',   'Урна уличная УР-1',                                         1.0/3,     5.6, 0.25),
    (29, 'СВ-1',   'Скамья уличная СВ-1',                                       1,        27.0, 0.80),
    (30, 'ВК-1',   'Вешалка напольная ВК-1',                                    0.25,      4.6, 0.15),
    (31, 'ДМ-1',   'Дверь металлическая ДМ-1 (2050×860)',                       1,        52.0, 1.50),
    (32, 'РО-1',   'Решётка оконная РО-1',                                      0.5,      11.0, 0.42),
    (33, 'ПМ-1',   'Поддон металлический ПМ-1',                                 0.5,      16.5, 0.55),
    (34, 'ЕВ-1',   'Ёмкость для ветоши ЕВ-1',                                   0.25,      3.7, 0.14),
    (35, 'ШП-1',   'Шкаф пожарный ШП-1',                                        1,        19.0, 0.75),
    (36, 'ЯИ-1',   'Ящик инструментальный ЯИ-1',                                0.2,       2.4, 0.09),
    (37, 'ШС-1',   'Шкаф сушильный ШС-1',                                       1,        40.0, 1.25),
    (38, 'КВ-1',   'Козырёк входной КВ-1',                                      0.5,      14.0, 0.50),
    (39, 'ПС-1',   'Перегородка сетчатая ПС-1 (2000×1000)',                     0.5,      13.0, 0.48),
    (40, 'РК-1',   'Рама крепёжная РК-1',                                       0.1,       1.8, 0.07);

-- 40 products for a department of 80; more for larger ones (variants of the
-- base range). The goods id of a product is its izdel.id.
create temp table g_prod as
select p as pn,
       10000 + p as id,
       b.marka || case when (p - 1) / 40 = 0 then '' else '/' || ((p - 1) / 40 + 1) end as marka,
       b.nom || case when (p - 1) / 40 = 0 then '' else ', исп. ' || ((p - 1) / 40 + 1) end as nom,
       b.massa,
       round((b.f_mass * (0.9 + random() * 0.2))::numeric, 2)::float8 as f_mass,
       round((b.f_color * (0.9 + random() * 0.2))::numeric, 3)::float8 as f_color
  from generate_series(1, greatest(40, round(40 * sqrt((select workers from g_param) / 80.0))::int)) p
  join g_prod_base b on b.n = (p - 1) % 40 + 1;

insert into cmn_gds_and_srv.gds (id, id_gds_group, s_code, s_caption, s_full_caption, s_unit)
select id, 101, '90-' || lpad(pn::text, 4, '0'), marka, nom, 'шт' from g_prod order by pn;
insert into cmn_gds_and_srv.gds_attr (id, f_mass, f_min_qty, f_color_qty)
select id, f_mass, 1, f_color from g_prod order by pn;
insert into accounts_dep.izdel (id, marka, nom, massa)
select id, marka, nom, massa from g_prod order by pn;
select setval(pg_get_serial_sequence('accounts_dep.izdel', 'id'),
              (select max(id) from accounts_dep.izdel)) as izdel_seq \gset

------------------------------------------------------------------------------
-- Operations and norms
------------------------------------------------------------------------------

-- Every product is cut and painted; each other type with some probability.
-- Base prices have two to four decimals.
create temp table g_op0 as
select p.id as i_id, v.n as vn, v.vid_id, v.naimen, v.tag,
       round((2 + random() * 38)::numeric, 2 + floor(random() * 3)::int) as price,
       2 + random() * 20 as rate,                           -- pieces per hour
       1 + floor(random() * 3)::int as tiers,
       random() as r_old
  from g_prod p
  cross join g_vid v
  cross join lateral (select random() as r where v.n > 0 and p.id > 0) x
 where v.n in (1, 9) or x.r < 0.18;

insert into accounts_dep.oper (vid, naimen, i_id, cena, cena_new)
select vid_id, naimen, i_id,
       case when r_old < 0.7 then round(price * 0.9, 2) end,
       price
  from g_op0
 order by i_id, vn;     -- the insert rule adds each operation's first norm

create temp table g_op as
select o.id as o_id, o.i_id, g.vn, g.tag, g.price, g.rate, g.tiers,
       row_number() over (partition by o.i_id order by o.id)::int as k
  from accounts_dep.oper o
  join g_op0 g on g.i_id = o.i_id and g.vid_id = o.vid and g.naimen = o.naimen;
create temp table g_op_cnt as select i_id, count(*)::int as cnt from g_op group by i_id;

-- Higher tiers: a quota and a better price.
insert into accounts_dep.norm (o_id, norma, price, prize)
select o_id, t * 50 * (1 + floor(random() * 3))::int,
       round(price * (1 + 0.1 * (t - 1)), 4)::float8,
       (t - 1) * 5
  from g_op
 cross join generate_series(2, 3) t
 where t <= tiers
 order by o_id, t;

------------------------------------------------------------------------------
-- Personnel
------------------------------------------------------------------------------

create temp table g_pos (n int primary key, caption text, naimen int);
insert into g_pos values
    ( 1, 'Маляр 3 разряда', 0),
    ( 2, 'Маляр 4 разряда', 0),
    ( 3, 'Маляр 5 разряда', 0),
    ( 4, 'Слесарь-сборщик 3 разряда', 0),
    ( 5, 'Слесарь-сборщик 4 разряда', 0),
    ( 6, 'Электрогазосварщик 4 разряда', 1),
    ( 7, 'Электрогазосварщик 5 разряда', 1),
    ( 8, 'Шлифовщик 3 разряда', 1),
    ( 9, 'Резчик металла 3 разряда', 1),
    (10, 'Оператор листогибочного пресса 4 разряда', 1),
    (11, 'Сверловщик 3 разряда', 1),
    (12, 'Упаковщик 2 разряда', 0),
    (13, 'Комплектовщик 3 разряда', 0),
    (14, 'Контролёр ОТК 4 разряда', 0),
    (15, 'Подсобный рабочий', 0);
insert into hrms_staffpos.staffpos (s_caption, s_department)
select caption, 'Цех окраски и сборки № 2' from g_pos order by n;
alter table g_pos add column pos_id numeric;
update g_pos set pos_id = s.id from hrms_staffpos.staffpos s where s.s_caption = g_pos.caption;

-- Russian full names: surname (female form derived), first name, patronymic.
create temp table g_names as
select array['Иванов','Петров','Сидоров','Смирнов','Кузнецов','Попов','Васильев','Соколов',
             'Михайлов','Новиков','Фёдоров','Морозов','Волков','Алексеев','Лебедев','Семёнов',
             'Егоров','Павлов','Козлов','Степанов','Николаев','Орлов','Андреев','Макаров',
             'Никитин','Захаров','Зайцев','Соловьёв','Борисов','Яковлев','Григорьев','Романов',
             'Воробьёв','Сергеев','Кузьмин','Фролов','Александров','Дмитриев','Королёв','Гусев',
             'Киселёв','Ильин','Максимов','Поляков','Сорокин','Виноградов','Ковалёв','Белов',
             'Медведев','Антонов','Тарасов','Жуков','Баранов','Филиппов','Комаров','Давыдов',
             'Беляев','Герасимов','Богданов','Осипов','Вишневский','Завьялов','Шевченко',
             'Бондаренко','Лысенко','Каменский','Рыбаков','Субботин','Мартынов','Ершов'] as surname,
       array['Александр','Сергей','Андрей','Алексей','Дмитрий','Николай','Владимир','Евгений',
             'Игорь','Михаил','Юрий','Виктор','Олег','Павел','Иван','Константин','Максим',
             'Роман','Денис','Артём','Геннадий','Валерий','Анатолий','Василий','Пётр'] as male,
       array['Елена','Ольга','Наталья','Татьяна','Ирина','Светлана','Марина','Людмила',
             'Галина','Анна','Надежда','Валентина','Оксана','Юлия','Екатерина','Любовь',
             'Нина','Вера'] as female,
       array['Александрович','Сергеевич','Андреевич','Алексеевич','Дмитриевич','Николаевич',
             'Владимирович','Евгеньевич','Игоревич','Михайлович','Юрьевич','Викторович',
             'Олегович','Павлович','Иванович','Петрович','Васильевич','Анатольевич',
             'Геннадьевич','Валерьевич'] as pat_m,
       array['Александровна','Сергеевна','Андреевна','Алексеевна','Дмитриевна','Николаевна',
             'Владимировна','Евгеньевна','Игоревна','Михайловна','Юрьевна','Викторовна',
             'Олеговна','Павловна','Ивановна','Петровна','Васильевна','Анатольевна',
             'Геннадьевна','Валерьевна'] as pat_f;

create temp table g_cand as
select g, male, s, f, p,
       case when male then s
            when s ~ '(ов|ев|ёв|ин)$' then s || 'а'
            when s ~ 'ский$' then regexp_replace(s, 'ий$', 'ая')
            else s end as surname
  from (select g, r0 < 0.78 as male,
               nm.surname[1 + floor(r1 * cardinality(nm.surname))::int] as s,
               case when r0 < 0.78 then nm.male[1 + floor(r2 * cardinality(nm.male))::int]
                    else nm.female[1 + floor(r2 * cardinality(nm.female))::int] end as f,
               case when r0 < 0.78 then nm.pat_m[1 + floor(r3 * cardinality(nm.pat_m))::int]
                    else nm.pat_f[1 + floor(r3 * cardinality(nm.pat_f))::int] end as p
          from (select g, random() r0, random() r1, random() r2, random() r3
                  from generate_series(1, 3 * (select workers from g_param) + 50) g) r,
               g_names nm) c;

-- Workers: distinct names, a personnel code 1001, 1002, ..., a position, the
-- shift they usually work, how fast they work.
create temp table g_worker as
select (row_number() over (order by g))::int as wn, surname, f, p,
       surname || ' ' || f || ' ' || p as fio
  from (select distinct on (surname, f, p) * from g_cand order by surname, f, p, g) d
 order by g
 limit (select workers from g_param);
alter table g_worker add column w_id int, add column shift int, add column skill float8,
                     add column pos int, add column r float8;
update g_worker set w_id = 1000 + wn, r = random();
update g_worker
   set shift = case when r < 0.6 then 1 when r < 0.9 then 2 else 3 end,
       skill = 0.8 + random() * 0.4,
       pos = 1 + floor(random() * 15)::int;

insert into cmn_contractor.person (s_code, s_caption, s_surname, s_first_name, s_patronymic, b_employee)
select w_id::text, fio, surname, f, p, true from g_worker order by wn;

-- Persons who are not employees of the department's staff.
insert into cmn_contractor.person (s_code, s_caption, s_surname, s_first_name, s_patronymic, b_employee) values
    ('9001', 'Ковалёв Пётр Ильич',          'Ковалёв',  'Пётр',     'Ильич',        false),
    ('9002', 'Гаврилова Инна Сергеевна',    'Гаврилова','Инна',     'Сергеевна',    false),
    ('9003', 'Щербаков Аркадий Львович',    'Щербаков', 'Аркадий',  'Львович',      false),
    ('9004', 'Тихонова Раиса Фёдоровна',    'Тихонова', 'Раиса',    'Фёдоровна',    false),
    ('9005', 'Муравьёв Станислав Олегович', 'Муравьёв', 'Станислав','Олегович',     false);

alter table g_worker add column p_id numeric;
update g_worker set p_id = p.id from cmn_contractor.person p where p.s_code = g_worker.w_id::text;

-- Staff movements: an open one for the current position, for some an earlier
-- one closed when they were promoted. A few employees have no current
-- movement: theirs ended a few days ago, or there is none at all.
create temp table g_move as
select wn, p_id, pos,
       current_date - (60 + floor(random() * 3000))::int as d_begin,
       random() as r_prev, random() as r_len,
       wn % greatest(25, (select workers from g_param) / 3) = 7 as no_current
  from g_worker;
insert into hrms_movement.movement (id_employee, id_staffpos, d_begin, d_end, s_order)
select m.p_id, pp.pos_id, m.d_begin - (200 + floor(m.r_len * 1500))::int, m.d_begin - 1,
       'Приказ № ' || (100 + m.wn) || '-к'
  from g_move m join g_pos pp on pp.n = greatest(1, m.pos - 1)
 where m.r_prev < 0.2 and not m.no_current
union all
select m.p_id, pp.pos_id, m.d_begin,
       case when m.no_current then current_date - (3 + m.wn % 20) end,
       'Приказ № ' || (500 + m.wn) || '-к'
  from g_move m join g_pos pp on pp.n = m.pos
 where not (m.no_current and m.wn = 7)
 order by 1, 3;

------------------------------------------------------------------------------
-- Requisitions
------------------------------------------------------------------------------

create temp table g_req as
select r, count(*) over () as total,
       1 + floor(random() * 4)::int as lines
  from generate_series(1, greatest(20, round(20 * sqrt((select workers from g_param) / 80.0)
                                             * (select months from g_param) / 2.0)::int)) r;
alter table g_req add column d_date date;
update g_req
   set d_date = (select d_from - 20 from g_param)
                + ((r - 1) * ((select d_to - d_from + 18 from g_param)) / total)::int;

insert into mnf_doc.doc (id_doc_kind, s_number, d_date, s_comment)
select 1, r::text, d_date, 'Заявка цеха № 2 на изготовление продукции'
  from g_req order by r;
alter table g_req add column doc_id numeric;
update g_req set doc_id = d.id from mnf_doc.doc d where d.s_number = g_req.r::text and d.id_doc_kind = 1;

-- Lines: distinct products of one requisition, each with a required quantity.
create temp table g_req_line as
select doc_id, r, d_date, pid, row_number() over (partition by r order by first_k)::int as n_pos
  from (select q.doc_id, q.r, q.d_date, q.lines, c.pid, min(c.k) as first_k
          from g_req q
          cross join lateral (select k, 10000 + 1 + floor(random() * (select count(*) from g_prod))::int as pid
                                from generate_series(1, 8) k
                               where q.r > 0) c
         group by q.doc_id, q.r, q.d_date, q.lines, c.pid) x;
delete from g_req_line l using g_req q where q.r = l.r and l.n_pos > q.lines;

insert into mnf_doc.doc_item (id_doc, n_pos, id_gds, f_qty)
select doc_id, n_pos, pid, (300 + floor(random() * 270) * 10)::float8
  from g_req_line order by r, n_pos;

-- Lines in the order of their requisitions' dates; for each day, how many of
-- them exist by then. An entry takes one of the 40 latest lines of its day.
create temp table g_line as
select (row_number() over (order by d.d_date, i.id))::int as ln,
       i.id as line_id, i.id_doc as doc_id, i.id_gds::int as i_id, d.d_date
  from mnf_doc.doc_item i join mnf_doc.doc d on d.id = i.id_doc;
create index on g_line (ln);

------------------------------------------------------------------------------
-- Entries
------------------------------------------------------------------------------

create temp table g_day as
select d::date as d, extract(isodow from d)::int as dow, accounts_dep.day_off(d::date) as off,
       f.weekend as f_weekend, f.shift3 as f_shift3, f.overtime as f_overtime
  from generate_series((select d_from from g_param), (select d_to from g_param), interval '1 day') d
 cross join lateral accounts_dep.surcharges(d::date) f;
create temp table g_day_lines as
select d.d, (select count(*) from g_line l where l.d_date <= d.d)::int as c from g_day d;

-- A worker's day: present or not, how many entries, how the 8 hours split.
create temp table g_wd as
select w.wn, w.w_id, w.shift, w.skill, d.d, d.dow, d.off,
       random() as r_present, random() as r_n, random() as r_h, random() as r_extra,
       random() as r_over
  from g_worker w cross join g_day d;

create temp table g_slot (wn int, w_id int, skill float8, d date, smena int, time int,
                          weekend boolean);
insert into g_slot
select wn, w_id, skill, d, shift,
       case n_ent
           when 1 then 8
           when 2 then case when i = 1 then h1 else 8 - h1 + extra end
           else case when i = 3 then 2 else 3 end
       end,
       false
  from (select *, case when r_n < 0.7 then 1 when r_n < 0.95 then 2 else 3 end as n_ent,
               2 + floor(r_h * 5)::int as h1,
               case when r_extra < 0.1 then 2 else 0 end as extra
          from g_wd where not off and r_present < 0.93) x
  cross join lateral generate_series(1, n_ent) i;
-- overtime after a working day, and some Saturdays
insert into g_slot
select wn, w_id, skill, d, 4, 2 + floor(r_h * 3)::int, false
  from g_wd where not off and r_present < 0.93 and r_over < 0.04;
insert into g_slot
select wn, w_id, skill, d, 4, 4 + floor(r_h * 3)::int, true
  from g_wd where dow = 6 and off and r_over < 0.06;

create temp table g_entry0 as
select s.*, dl.c - floor(random() * least(dl.c, 40))::int as ln,
       random() as r_op, random() as r_q, random() as r_b, random() as r_ok,
       random() as r_frac, random() as r_col, random() as r_vvod, random() as r_prize,
       random() as r_mat
  from g_slot s join g_day_lines dl on dl.d = s.d;

create temp table g_entry as
select (row_number() over (order by e.d, e.smena, e.w_id, op.o_id, e.time))::int as id,
       e.*, l.line_id, l.doc_id, l.i_id, op.o_id, op.vn, op.tag, op.price, p.f_mass, p.f_color,
       greatest(1, round(op.rate * e.skill * e.time * (0.8 + e.r_q * 0.4)))
           + case when e.r_frac < 0.01 then 0.5 else 0 end as kol_vo
  from g_entry0 e
  join g_line l on l.ln = e.ln
  join g_op_cnt oc on oc.i_id = l.i_id
  join g_op op on op.i_id = l.i_id and op.k = 1 + floor(e.r_op * oc.cnt)::int
  join g_prod p on p.id = l.i_id;
alter table g_entry add column brak int, add column cena float8, add column color int,
                    add column ok text;
update g_entry
   set brak = case when r_b < 0.85 then 0
                   else least(floor(kol_vo), 1 + floor((r_b - 0.85) / 0.15 * 3)) end,
       cena = round((price * case smena when 3 then gd.f_shift3 when 4 then gd.f_overtime else 1 end
                           * case when weekend then gd.f_weekend else 1 end)::numeric, 4)::float8,
       color = case tag when 'primer' then 1
                        when 'paint' then (array[3020, 9016, 5005, 7035, 6005, 1023, 9005, 7024])
                                              [1 + floor(r_col * 8)::int]
                        else 0 end,
       ok = case when g_entry.d < (select month_start from g_param) then
                     case when r_ok < 0.85 then 'ok' when r_ok < 0.87 then 'да' else 'no' end
                 when g_entry.d < current_date - 2 then
                     case when r_ok < 0.4 then 'ok' when r_ok < 0.42 then 'да' else 'no' end
                 else 'no' end
  from g_day gd
 where gd.d = g_entry.d;

-- Bulk load of the entries and their materials: the secondary indexes of
-- both tables are dropped and rebuilt afterwards, and the per-row triggers
-- (foreign key checks) are off meanwhile; the foreign keys are checked once,
-- as a whole, after the load.
create temp table g_index_def as
select i.indexrelid::regclass::text as name, pg_get_indexdef(i.indexrelid) as def
  from pg_index i
 where i.indrelid in ('accounts_dep.smena'::regclass, 'accounts_dep.smena_gds_use'::regclass)
   and not exists (select from pg_constraint c where c.conindid = i.indexrelid);
do $$
declare r record;
begin
    for r in select name from g_index_def loop
        execute 'drop index ' || r.name;
    end loop;
end
$$;
set session_replication_role = replica;

insert into accounts_dep.smena
       (id, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, vvod, prize,
        id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
select id, w_id, i_id, o_id, cena, kol_vo, brak, d, smena, color, time, ok,
       least(d + case when r_vvod < 0.7 then 0 else 1 end, current_date)::timestamp,
       case when r_prize < 0.02 then 10 else 0 end,
       doc_id, line_id, 0, 0, 0
  from g_entry
 order by id;
select setval(pg_get_serial_sequence('accounts_dep.smena', 'id'),
              greatest(1, (select max(id) from accounts_dep.smena))) as smena_seq \gset

------------------------------------------------------------------------------
-- Materials: every accepted entry has one or two rows, others some.
------------------------------------------------------------------------------

alter table g_mat_tag add column pick int;
update g_mat_tag set pick = case when tag = 'paint' then ral else k end;

create temp table g_use0 as
select e.id as id_smena, e.tag, e.kol_vo, e.f_mass, e.f_color, j,
       case when e.tag = 'paint' then e.color
            else 1 + floor(x.r_g * tc.cnt)::int end as pick,
       x.r_b, x.r_qty
  from g_entry e
  join g_tag_cnt tc on tc.tag = e.tag
  cross join lateral generate_series(1, case when e.ok = 'ok' then 1 + (e.r_mat < 0.3)::int
                                             when e.r_mat < 0.4 then 1
                                             else 0 end) j
  cross join lateral (select random() as r_g, random() as r_b, random() as r_qty
                       where j > 0) x;

create temp table g_use as
select u.id_smena, m.gds_id, b.cons_id,
       greatest(0.001, round((u.kol_vo
                * case when u.tag = 'paint' then u.f_color
                       when u.tag = 'label' then 1
                       else u.f_mass * m.factor end
                * (0.9 + u.r_qty * 0.2))::numeric, 3))::float8 as qty,
       u.j
  from g_use0 u
  join g_mat_tag m on m.tag = u.tag and m.pick = u.pick
  join g_batch_cnt bc on bc.gds_id = m.gds_id
  join g_batch b on b.gds_id = m.gds_id and b.k = 1 + floor(u.r_b * bc.cnt)::int;

insert into accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use, id_cons_use)
select id_smena, gds_id, qty, cons_id from g_use order by id_smena, j;

set session_replication_role = origin;
do $$
declare
    r record;
    bad bigint;
begin
    for r in select def from g_index_def loop
        execute r.def;
    end loop;
    -- every foreign key of the loaded tables holds
    for r in select c.conname, c.conrelid::regclass as child, c.confrelid::regclass as parent,
                    a.attname as child_col, pa.attname as parent_col
               from pg_constraint c
               join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
               join pg_attribute pa on pa.attrelid = c.confrelid and pa.attnum = c.confkey[1]
              where c.contype = 'f'
                and c.conrelid in ('accounts_dep.smena'::regclass, 'accounts_dep.smena_gds_use'::regclass)
    loop
        execute format('select count(*) from %s t where t.%I is not null and not exists '
                       '(select from %s p where p.%I = t.%I)',
                       r.child, r.child_col, r.parent, r.parent_col, r.child_col)
           into bad;
        if bad > 0 then
            raise exception 'generated data breaks %: % rows', r.conname, bad;
        end if;
    end loop;
end
$$;

-- What each batch received: its consumption and a stock left over; a few
-- batches are used up.
update whs_consignment.consignment c
   set f_qty = case when u.used is not null and random() < 0.04 then u.used
                    else round((coalesce(u.used, 0) * (1.15 + random() * 0.5)
                                + 20 + random() * 100)::numeric, 1)::float8 end
  from (select b.cons_id, (select sum(f_qty_use) from accounts_dep.smena_gds_use s
                            where s.id_cons_use = b.cons_id) as used
          from g_batch b) u
 where u.cons_id = c.id;

------------------------------------------------------------------------------
-- Brigades waiting to be divided: some of this month's open entries that have
-- their materials, with one or two other workers.
------------------------------------------------------------------------------

create temp table g_brigade as
select e.id, e.wn, row_number() over (order by random()) as rk
  from g_entry e
 where e.ok = 'no' and e.d >= (select month_start from g_param)
   and exists (select from g_use u where u.id_smena = e.id);
delete from g_brigade where rk > greatest(6, (select workers from g_param) / 10);

insert into accounts_dep.person_temp (id_smena, id_person)
select b.id, w.p_id
  from g_brigade b
  cross join (select workers as n, (workers - 1) / 2 as half from g_param) g
  -- offsets from the entry's worker: 1..half and half+1..n-1, never the worker
  cross join lateral (select 1 as m, 1 + floor(random() * g.half)::int as off
                       where b.rk > 0
                      union all
                      select 2, g.half + 1 + floor(random() * (g.n - 1 - g.half))::int
                       where b.rk % 3 <> 0) o
  join g_worker w on w.wn = (b.wn - 1 + o.off) % g.n + 1
 order by b.id, o.m;

------------------------------------------------------------------------------
-- The hours timesheet, as the month rebuild makes it.
------------------------------------------------------------------------------

insert into accounts_dep.h_tabel
       (w_id, smena, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14,
        d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
select w_id, smena, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14,
       d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31
  from accounts_dep.v_h_tabel_expected
 order by year, month, smena, w_id;

\ir change-log-on.sql

drop table g_param, g_vid, g_mat, g_mat_tag, g_tag_cnt, g_cons, g_batch, g_batch_cnt,
           g_prod_base, g_prod, g_op0, g_op, g_op_cnt, g_pos, g_names, g_cand, g_worker,
           g_move, g_req, g_req_line, g_line, g_day, g_day_lines, g_wd, g_slot, g_entry0,
           g_entry, g_use0, g_use, g_brigade, g_index_def;

analyze;
