-- What a plant's database holds after some months of work: enterprise data, the
-- catalogs, entries (one accepted, one with a brigade) with their materials, the hours
-- timesheet, and the change log of all that (loaded with the log on, then changed).
-- Written for the schema of databases made before migrations; never changed since,
-- like the databases it stands for.
set client_min_messages = warning;
set search_path = accounts_dep, public;
set datestyle = 'ISO, DMY';
set application_name = 'plant';

insert into cmn_contractor.person (id, s_code, s_caption, s_surname, s_first_name, s_patronymic, b_employee) values
  (200001, '1001', 'Дмитриев Владимир Алексеевич', 'Дмитриев', 'Владимир', 'Алексеевич', true),
  (200002, '1002', 'Никитина Юлия Андреевна', 'Никитина', 'Юлия', 'Андреевна', true),
  (200003, '1003', 'Фёдоров Олег Петрович', 'Фёдоров', 'Олег', 'Петрович', true),
  (200004, '1004', 'O''Brien Patrick', 'O''Brien', 'Patrick', null, true),
  (200005, '0', 'ООО «Поставщик»', null, null, null, false);
insert into hrms_staffpos.staffpos (id, s_caption, s_department) values
  (3001, 'Маляр 3 разряда', 'Цех окраски и сборки № 2'),
  (3002, 'Слесарь-сборщик', 'Цех окраски и сборки № 2');
insert into hrms_movement.movement (id, id_employee, id_staffpos, d_begin, d_end, s_order) values
  (400001, 200001, 3001, '2017-11-28', '2021-02-15', 'Приказ № 101-к'),
  (400002, 200001, 3002, '2021-02-16', null, 'Приказ № 501-к'),
  (400003, 200002, 3001, '2019-03-01', null, 'Приказ № 44-к'),
  (400004, 200003, 3002, '2020-06-15', null, 'Приказ № 210-к'),
  (400005, 200004, 3002, '2022-01-10', null, 'Приказ № 7-к');
insert into cmn_gds_and_srv.gds_group (id, s_caption, b_material) values
  (101, 'Готовая продукция', false), (102, 'Лакокрасочные материалы', true);
insert into cmn_gds_and_srv.gds (id, id_gds_group, s_code, s_caption, s_full_caption, s_unit) values
  (10001, 101, 'КР-100', 'Кронштейн КР-100', 'Кронштейн КР-100 оцинкованный', 'шт'),
  (10002, 101, 'ШК-300', 'Шкаф ШК-300', 'Шкаф ШК-300 металлический', 'шт'),
  (50001, 102, '3.1.01', 'Эмаль ПФ-115 серая', 'Эмаль ПФ-115 серая, ГОСТ 6465-76', 'кг'),
  (50002, 102, '3.1.02', 'Грунт ГФ-021', 'Грунт ГФ-021 красно-коричневый', 'кг');
insert into cmn_gds_and_srv.gds_attr (id, f_mass, f_min_qty, f_color_qty) values
  (10001, 0.25, 1, 0.05), (10002, 31.38, 1, 1.458);
insert into whs_warehouse.warehouse (id, s_caption) values (11, 'Склад ЛКМ');
insert into whs_consignment.consignment (id, id_gds, id_warehouse, s_code, d_date, f_qty, s_description) values
  (700001, 50001, 11, 'П-17', '2024-02-20', 500, 'поставка февраля'),
  (700002, 50002, 11, 'П-18', '2024-02-27', 120.5, null);
insert into mnf_doc.doc (id, id_doc_kind, s_number, d_date, s_comment, b_closed) values
  (900001, 1, '15', '2024-03-01', 'Заявка цеха № 2', false),
  (900002, 1, '16', '2024-03-04', null, true);
insert into mnf_doc.doc_item (id, id_doc, n_pos, id_gds, f_qty) values
  (950001, 900001, 1, 10001, 1980), (950002, 900001, 2, 10002, 30), (950003, 900002, 1, 10001, 500);

insert into izdel (id, marka, nom, massa) values
  (10001, 'КР-100', 'Кронштейн КР-100', 0.25), (10002, 'ШК-300', 'Шкаф ШК-300', 31.38), (10003, 'ПЛ-200', null, null);
insert into vid_oper (id, vid) values (1, 'Покраска'), (2, 'Сборка'), (3, 'Контроль ОТК');
insert into oper (id, vid, naimen, i_id, cena_new) values
  (1, 1, 0, 10001, 12.345), (2, 2, 0, 10002, 40), (3, 1, 1, 10001, 7.5);
-- (each operation got its first norm from its price on insert)
insert into norm (o_id, norma, price, prize) values (2, 10, 38.5, 0);
do $$
begin
    perform setval(pg_get_serial_sequence('accounts_dep.izdel', 'id'), 10003);
    perform setval(pg_get_serial_sequence('accounts_dep.vid_oper', 'id'), 3);
    perform setval(pg_get_serial_sequence('accounts_dep.oper', 'id'), 3);
end
$$;

insert into smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, vvod, prize,
                   id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values
  (1001, 10001, 1, 12.345, 120, 2, '2024-03-04', 1, 0, 8, 'no', '2024-03-04 16:10', 0, 900001, 950001, 0, 0, 0),
  (1002, 10002, 2, 40, 3, 0, '2024-03-04', 2, 0, 8, 'no', '2024-03-04 23:50', 0, 900001, 950002, 0, 0, 0),
  (1003, 10001, 3, 7.5, 60.5, 0, '2024-03-09', 4, 1, 4, 'no', '2024-03-09 13:00', 0, 900002, 950003, 0, 0, 0),
  (1004, 10002, 2, 46, 2, 0, '2024-03-05', 3, 0, 7, 'no', '2024-03-06 07:00', 0, 900001, 950002, 0, 0, 0);
insert into smena_gds_use (id_smena, id_gds_use, f_qty_use, id_cons_use)
select s.id, 50001, 6, 700001 from smena s where s.w_id = 1001
union all select s.id, 50002, 2.25, 700002 from smena s where s.w_id = 1002
union all select s.id, 50001, 1.5, 700001 from smena s where s.w_id = 1003;

-- A brigade: the second entry divided between its worker and two more.
insert into person_temp (id, id_smena, id_person)
select 1, s.id, p.id from smena s, cmn_contractor.person p where s.w_id = 1002 and p.id in (200002)
union all select 2, s.id, 200001 from smena s where s.w_id = 1002
union all select 3, s.id, 200003 from smena s where s.w_id = 1002;
do $$
begin
    perform divide_between_person(s.id) from smena s where s.w_id = 1002 and s.data = '2024-03-04';
end
$$;

-- A brigade recorded but not divided yet (the dialog closed before "Сохранить").
insert into person_temp (id, id_smena, id_person)
select 4, s.id, 200002 from smena s where s.w_id = 1003 and s.data = '2024-03-09';

-- The hours timesheet of March, as the month rebuild leaves it.
delete from h_tabel;
insert into h_tabel (w_id, smena, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14,
                     d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
select w_id, smena, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14,
       d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31
  from v_h_tabel_expected;

-- Work since: an entry corrected, one accepted, one deleted, a catalog renamed.
update smena set kol_vo = 118, brak = 0 where w_id = 1001;
do $$
begin
    perform smena__accept_row(s.id) from smena s where s.w_id = 1001;
end
$$;
delete from smena where w_id = 1004;
update vid_oper set vid = 'Окраска' where id = 1;
