-- Rights of the program's logins in one database. The logins are cluster-wide
-- roles made by scripts/start-db; this file gives them their rights here.
--
-- kolvan_user is the group of all the program's logins (sys is a member); it
-- reads the enterprise data (granted with the enterprise schemas, in
-- schema/10-enterprise.sql). sys owns accounts_dep and so has every right
-- there.
set client_min_messages = warning;

-- The change log may be read (to find and restore entries), never written.
grant usage on schema accounts_dep_audit to sys;
grant select on accounts_dep_audit.change_log to sys;
