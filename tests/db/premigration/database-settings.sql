-- Kept as the scripts had it before migrations; see make.
-- Settings of one database of the system; run with the psql variable dbname.
-- CREATE DATABASE ... TEMPLATE copies neither these settings nor the rights on
-- the database, so every way of making a database applies this file.
--
-- Owner: kolvan_owner, a role nothing logs in as, so that no login can drop or
--   rename the database (and the change log with it) or change its settings.
-- search_path: the program names OPER, IZDEL, VID_OPER, iif and the t_* domains
--   without a schema.
-- DateStyle: the program writes dates as day.month.year text ('06.03.2024');
--   with DMY the server reads that as the 6th of March.
-- Comment: the mark of the db/ the database was made from (scripts/lib.sh,
--   SCHEMA_MARK), by which the scripts tell a database made from an earlier db/.
-- Temporary tables: only the logins that write (the foremen's group, sys is in
--   it) may create them; read-only logins store nothing in the database.
set client_min_messages = warning;
alter database :"dbname" owner to kolvan_owner;
comment on database :"dbname" is :'schema_mark';
alter database :"dbname" set search_path = accounts_dep, public;
alter database :"dbname" set datestyle = 'ISO, DMY';
revoke temporary on database :"dbname" from public;
grant temporary on database :"dbname" to kolvan_foreman;
