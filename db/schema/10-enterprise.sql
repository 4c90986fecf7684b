-- Stand-ins for the enterprise schemas the department reads and never writes:
-- persons, staff movements and positions, goods with their attributes,
-- warehouses and consignments (batches), manufacturing documents.
-- Owned by kolvan_erp; every login of the program reads them through the group
-- role kolvan_user.
set client_min_messages = warning;

create schema cmn_contractor  authorization kolvan_erp;
create schema hrms_staffpos   authorization kolvan_erp;
create schema hrms_movement   authorization kolvan_erp;
create schema cmn_gds_and_srv authorization kolvan_erp;
create schema whs_warehouse   authorization kolvan_erp;
create schema whs_consignment authorization kolvan_erp;
create schema mnf_doc         authorization kolvan_erp;

set role kolvan_erp;

-- Persons -------------------------------------------------------------------

create sequence cmn_contractor.person_id_seq start 200001;
create table cmn_contractor.person (
    id            t_id primary key default nextval('cmn_contractor.person_id_seq'),
    -- Personnel code. The department's statements cast it to an integer inside
    -- their join conditions, for any person row, so it must be digits.
    s_code        t_code not null unique check (s_code ~ '^[0-9]{1,9}$'),
    s_caption     t_code not null,                 -- full name
    s_surname     t_code,
    s_first_name  t_code,
    s_patronymic  t_code,
    b_employee    boolean not null default false
);
alter sequence cmn_contractor.person_id_seq owned by cmn_contractor.person.id;

create sequence hrms_staffpos.staffpos_id_seq start 3001;
create table hrms_staffpos.staffpos (
    id            t_id primary key default nextval('hrms_staffpos.staffpos_id_seq'),
    s_caption     t_code not null,                 -- position, e.g. "Маляр 4 разряда"
    s_department  t_code
);
alter sequence hrms_staffpos.staffpos_id_seq owned by hrms_staffpos.staffpos.id;

-- A person holds a position from d_begin to d_end (null: still holds it).
create sequence hrms_movement.movement_id_seq start 400001;
create table hrms_movement.movement (
    id            t_id primary key default nextval('hrms_movement.movement_id_seq'),
    id_employee   t_id not null references cmn_contractor.person (id),
    id_staffpos   t_id not null references hrms_staffpos.staffpos (id),
    d_begin       t_date not null,
    d_end         t_date,
    s_order       t_code,                          -- personnel order
    check (d_end is null or d_end >= d_begin)
);
alter sequence hrms_movement.movement_id_seq owned by hrms_movement.movement.id;
create index movement_employee_idx on hrms_movement.movement (id_employee, d_begin);

-- Goods -----------------------------------------------------------------------

create sequence cmn_gds_and_srv.gds_group_id_seq start 101;
create table cmn_gds_and_srv.gds_group (
    id            t_id primary key default nextval('cmn_gds_and_srv.gds_group_id_seq'),
    s_caption     t_code not null,                 -- "Лакокрасочные материалы", ...
    b_material    boolean not null default true    -- consumed by production
);
alter sequence cmn_gds_and_srv.gds_group_id_seq owned by cmn_gds_and_srv.gds_group.id;

-- Goods: materials and the department's products. A product's goods id is the
-- id of its row in accounts_dep.izdel.
create sequence cmn_gds_and_srv.gds_id_seq start 50001;
create table cmn_gds_and_srv.gds (
    id             t_id primary key default nextval('cmn_gds_and_srv.gds_id_seq'),
    id_gds_group   t_id not null references cmn_gds_and_srv.gds_group (id),
    s_code         t_code not null,                -- nomenclature number
    s_caption      t_code not null,
    s_full_caption t_code not null,
    s_unit         t_code not null default 'шт'
);
alter sequence cmn_gds_and_srv.gds_id_seq owned by cmn_gds_and_srv.gds.id;
create index gds_group_idx on cmn_gds_and_srv.gds (id_gds_group);

-- Per-piece attributes of a product: f_mass is the consumption per piece of
-- ordinary materials, f_color_qty that of RAL paints.
create table cmn_gds_and_srv.gds_attr (
    id            t_id primary key references cmn_gds_and_srv.gds (id),
    f_mass        t_float,
    f_min_qty     t_float,
    f_color_qty   t_float
);

-- Warehouse -------------------------------------------------------------------

create sequence whs_warehouse.warehouse_id_seq start 11;
create table whs_warehouse.warehouse (
    id            t_id primary key default nextval('whs_warehouse.warehouse_id_seq'),
    s_caption     t_code not null
);
alter sequence whs_warehouse.warehouse_id_seq owned by whs_warehouse.warehouse.id;

-- A consignment (batch) of one goods item received into a warehouse; s_code is
-- the melt or batch number.
create sequence whs_consignment.consignment_id_seq start 700001;
create table whs_consignment.consignment (
    id             t_id primary key default nextval('whs_consignment.consignment_id_seq'),
    id_gds         t_id not null references cmn_gds_and_srv.gds (id),
    id_warehouse   t_id not null references whs_warehouse.warehouse (id),
    s_code         t_code not null,
    d_date         t_date not null,
    f_qty          t_float not null check (f_qty >= 0),   -- quantity received
    s_description  t_code
);
alter sequence whs_consignment.consignment_id_seq owned by whs_consignment.consignment.id;
create index consignment_gds_idx on whs_consignment.consignment (id_gds);

-- Manufacturing documents -----------------------------------------------------

create table mnf_doc.doc_kind (
    id            t_id primary key,
    s_code        t_code not null unique,          -- 'REQUISITION', ...
    s_caption     t_code not null
);

create sequence mnf_doc.doc_id_seq start 900001;
create table mnf_doc.doc (
    id            t_id primary key default nextval('mnf_doc.doc_id_seq'),
    id_doc_kind   t_id not null references mnf_doc.doc_kind (id),
    s_number      t_code not null,
    d_date        t_date not null,
    s_comment     t_code,
    b_closed      boolean not null default false
);
alter sequence mnf_doc.doc_id_seq owned by mnf_doc.doc.id;
create index doc_kind_date_idx on mnf_doc.doc (id_doc_kind, d_date);

-- Lines of a document: goods and the quantity required.
create sequence mnf_doc.doc_item_id_seq start 950001;
create table mnf_doc.doc_item (
    id            t_id primary key default nextval('mnf_doc.doc_item_id_seq'),
    id_doc        t_id not null references mnf_doc.doc (id),
    n_pos         integer not null,
    id_gds        t_id not null references cmn_gds_and_srv.gds (id),
    f_qty         t_float,
    unique (id_doc, n_pos)
);
alter sequence mnf_doc.doc_item_id_seq owned by mnf_doc.doc_item.id;
create index doc_item_gds_idx on mnf_doc.doc_item (id_gds);

insert into mnf_doc.doc_kind (id, s_code, s_caption) values
    (1, 'REQUISITION', 'Заявка на производство'),
    (2, 'ORDER',       'Производственный заказ');

-- The department's logins read the enterprise data, nothing more; so does the
-- owner of the department's views and functions, which read it with its rights.
grant usage on schema cmn_contractor, hrms_staffpos, hrms_movement, cmn_gds_and_srv,
                      whs_warehouse, whs_consignment, mnf_doc
    to kolvan_user, kolvan_owner;
grant select on all tables in schema cmn_contractor, hrms_staffpos, hrms_movement,
                                     cmn_gds_and_srv, whs_warehouse, whs_consignment, mnf_doc
    to kolvan_user, kolvan_owner;

reset role;
