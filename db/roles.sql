-- Rights of the program's logins in one database. The logins and their groups
-- are cluster-wide roles made by ensure_roles (scripts/lib.sh); this file gives
-- the groups their rights here. The rights live inside the database, so a
-- database cloned from another carries them.
--
--   kolvan_user       every login of the program (sys is a member too): reads
--                     the enterprise data (granted with the enterprise schemas,
--                     in schema/10-enterprise.sql) and the department's tables
--                     and views, and runs the read-only functions
--   kolvan_economist  reads, nothing more
--   kolvan_acceptor   reads, and accepts entries through smena__accept_row,
--                     which runs with the rights of its owner
--   kolvan_foreman    reads; writes entries, their materials and brigades, the
--                     hours timesheet and the catalogs of operation types,
--                     operations and norms; divides entries among brigades.
--                     Cannot accept: the function is not his, and the mark 'ok'
--                     may only be written by the owner (trigger smena_frozen).
--   sys               owns accounts_dep and so has every right there
--
-- Products (izdel) are read-only for everybody but sys. The change log is
-- written by its trigger only and read by sys.
set client_min_messages = warning;

-- Reading ----------------------------------------------------------------------

grant usage on schema accounts_dep to kolvan_user;
grant select on all tables in schema accounts_dep to kolvan_user;

-- Functions: nothing is executable by default; each group gets what its role
-- needs. (Trigger functions need no right to fire.)
revoke execute on all functions in schema accounts_dep from public;

do $$
declare
    f record;
begin
    for f in select p.oid::regprocedure as sig,
                    case p.proname
                        when 'show_consignment'              then 'kolvan_user'
                        when 'get_doc_item_caption_by_smena' then 'kolvan_user'
                        when 'smena__accept_row'             then 'kolvan_acceptor'
                        when 'divide_between_person'         then 'kolvan_foreman'
                        when 'h_tabel_lock'                  then 'kolvan_foreman'
                    end as grantee
               from pg_proc p
              where p.pronamespace = 'accounts_dep'::regnamespace
                and p.proname in ('show_consignment', 'get_doc_item_caption_by_smena',
                                  'smena__accept_row', 'divide_between_person', 'h_tabel_lock')
    loop
        execute format('grant execute on function %s to %I', f.sig, f.grantee);
    end loop;
end
$$;

-- Writing (foremen) ----------------------------------------------------------------

grant insert, update, delete
    on accounts_dep.smena,
       accounts_dep.smena_gds_use,
       accounts_dep.person_temp,
       accounts_dep.h_tabel,
       accounts_dep.vid_oper,
       accounts_dep.oper,
       accounts_dep.norm
    to kolvan_foreman;
grant usage, select on all sequences in schema accounts_dep to kolvan_foreman;

-- The change log ----------------------------------------------------------------

-- The change log may be read (to find and restore entries), never written.
grant usage on schema accounts_dep_audit to sys;
grant select on accounts_dep_audit.change_log to sys;
