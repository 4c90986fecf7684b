-- The demo department: about 80 employees and entries for the previous and
-- the current month, made by the generator, plus a few hand-made touches.
\set workers 80
\set months 2
\set seed 42
\ir generate.sql

set search_path = accounts_dep, public;

-- An operation type no operation uses yet (it can be renamed or deleted).
insert into accounts_dep.vid_oper (vid) values ('Контроль ОТК');
