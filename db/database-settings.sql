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
-- Comment: says that the schema is kept by migrations (the record of them is
--   accounts_dep_meta.applied_migration). Databases made before migrations
--   carry "kolvan schema 4" instead, by which kolvan-db recognises them; any
--   other comment makes an older copy of the scripts refuse the database.
-- Connections: only the system's logins (the group kolvan_user) connect.
-- Temporary tables: only the logins that write (the foremen's group, sys is in
--   it) may create them; read-only logins store nothing in the database.
set client_min_messages = warning;
alter database :"dbname" owner to kolvan_owner;
comment on database :"dbname" is 'kolvan schema, kept by migrations';
alter database :"dbname" set search_path = accounts_dep, public;
alter database :"dbname" set datestyle = 'ISO, DMY';
revoke temporary on database :"dbname" from public;
grant temporary on database :"dbname" to kolvan_foreman;
revoke connect on database :"dbname" from public;
grant connect on database :"dbname" to kolvan_user;
