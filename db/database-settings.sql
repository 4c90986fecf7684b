-- Settings of one database of the system; run with the psql variable dbname.
-- CREATE DATABASE ... TEMPLATE does not copy them, so every way of making a
-- database applies this file.
--
-- search_path: the program names OPER, IZDEL, VID_OPER, iif and the t_* domains
--   without a schema.
-- DateStyle: the program writes dates as day.month.year text ('06.03.2024');
--   with DMY the server reads that as the 6th of March.
alter database :"dbname" set search_path = accounts_dep, public;
alter database :"dbname" set datestyle = 'ISO, DMY';
