-- Records one applied migration; run by kolvan-db as the superuser right after
-- the migration's own statements, in the same transaction, with the psql
-- variables number, mname and checksum. The first run in a database creates
-- the record.
--
-- accounts_dep_meta.applied_migration: one row per migration applied to this
-- database (its number, the name from its file name, the sha256 of the file
-- and when it was applied). The highest number is the database's level, which
-- the program compares with its own at login. The record belongs to
-- kolvan_owner, which nothing logs in as; every login of the program may read
-- it, none may write it. Only kolvan-db, running as the server's
-- administrator, writes it.
set client_min_messages = warning;
reset role;

create schema if not exists accounts_dep_meta authorization kolvan_owner;
create table if not exists accounts_dep_meta.applied_migration (
    number      integer primary key check (number > 0),
    name        text not null,
    checksum    text not null,            -- sha256 of the migration's file, hex
    applied_at  timestamptz not null default now()
);
alter table accounts_dep_meta.applied_migration owner to kolvan_owner;
revoke all on schema accounts_dep_meta from public;
revoke all on accounts_dep_meta.applied_migration from public;
grant usage on schema accounts_dep_meta to kolvan_user;
grant select on accounts_dep_meta.applied_migration to kolvan_user;

insert into accounts_dep_meta.applied_migration (number, name, checksum)
values (:number, :'mname', :'checksum');
