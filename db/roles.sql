-- Rights of the program's logins in one database. The logins and their groups
-- are cluster-wide roles (cluster-roles.sql); this file gives the groups their
-- rights here. kolvan-db applies it again in the transaction of the last
-- migration of every upgrade (and alone when nothing is pending): it only
-- grants, so a migration that takes a right away revokes it itself. The
-- rights live inside the database, so a database cloned from another carries
-- them (the rights on the database itself are set by database-settings.sql).
--
--   kolvan_user       every login of the program: reads the enterprise data
--                     (granted with the enterprise schemas, in the baseline
--                     migration) and the department's tables and
--                     views, and runs the read-only functions
--   kolvan_economist  reads; keeps the production calendar and the surcharge
--                     factors; closes and reopens months for payroll
--                     (close_month, reopen_month)
--   kolvan_acceptor   reads, and accepts entries through smena__accept_row and
--                     takes an acceptance back through
--                     smena__take_back_acceptance, which run with the rights
--                     of their owner
--   kolvan_foreman    reads; writes entries, their materials and brigades, the
--                     hours timesheet and the catalogs of operation types,
--                     operations and norms; divides entries among brigades;
--                     takes the timesheet upkeep lock. Cannot accept: the
--                     function is not his, and only acceptance writes the mark
--                     (trigger smena_frozen).
--   sys               a member of the three groups above (cluster-roles.sql), and
--                     the only writer of the products; reads the change log.
--                     Owns nothing: it cannot alter, drop or take over a table,
--                     switch a trigger off or write the change log.
--
-- Everything in accounts_dep belongs to kolvan_owner, which nothing logs in
-- as. Every table, view and function of accounts_dep must have its line in the
-- lists below: a migration stops with an error naming anything that has
-- none. To add one, write a line with who reads (tables and views) or who
-- runs it (functions); a table written by the foremen and sys names
-- kolvan_foreman as its writer. A group role, not a login, is named.
set client_min_messages = warning;

grant usage on schema accounts_dep to kolvan_user;

-- Tables and views ------------------------------------------------------------

-- Writers get insert, update and delete, and the use of the table's sequences.
-- Nobody gets truncate, references or trigger.
do $$
declare
    -- name                          reader           writer
    rights text[] := array[
        ['izdel',                    'kolvan_user',   'sys'],
        ['vid_oper',                 'kolvan_user',   'kolvan_foreman'],
        ['oper',                     'kolvan_user',   'kolvan_foreman'],
        ['norm',                     'kolvan_user',   'kolvan_foreman'],
        ['smena',                    'kolvan_user',   'kolvan_foreman'],
        ['smena_gds_use',            'kolvan_user',   'kolvan_foreman'],
        ['person_temp',              'kolvan_user',   'kolvan_foreman'],
        ['h_tabel',                  'kolvan_user',   'kolvan_foreman'],
        -- the production calendar and the surcharge factors: sys writes them too (below)
        ['prod_calendar',            'kolvan_user',   'kolvan_economist'],
        ['surcharge',                'kolvan_user',   'kolvan_economist'],
        -- locked by h_tabel_lock only, which runs with its owner's rights
        ['h_tabel_lock_key',         null,            null],
        -- locked by the trigger smena_gds_use_within_batch only, with its owner's rights
        ['consignment_lock_key',     null,            null],
        ['v_mnf_requisition',        'kolvan_user',   null],
        ['v_mnf_requisition_item',   'kolvan_user',   null],
        ['v_cmn_gds_in',             'kolvan_user',   null],
        ['v_h_tabel_expected',       'kolvan_user',   null],
        -- written by close_month and reopen_month, and by the months' guard, with their owner's rights
        ['month_close',              'kolvan_user',   null],
        ['month_close_log',          'kolvan_user',   null],
        -- written by acceptance and its taking back, with their owner's rights
        ['acceptance_log',           'kolvan_user',   null]];
    i       integer;
    rel     regclass;
    seq     regclass;
    missing text;
begin
    select string_agg(c.relname, ', ' order by c.relname) into missing
      from pg_class c
     where c.relnamespace = 'accounts_dep'::regnamespace
       and c.relkind in ('r', 'p', 'v', 'm', 'f')
       and c.relname <> all (select rights[k][1] from generate_subscripts(rights, 1) k);
    if missing is not null then
        raise exception 'db/roles.sql gives no rights on accounts_dep.%: add a line for each', missing;
    end if;

    for i in 1 .. array_length(rights, 1) loop
        rel := format('accounts_dep.%I', rights[i][1])::regclass;
        execute format('revoke all on %s from public', rel);
        if rights[i][2] is not null then
            execute format('grant select on %s to %I', rel, rights[i][2]);
        end if;
        if rights[i][3] is not null then
            execute format('grant select, insert, update, delete on %s to %I', rel, rights[i][3]);
            for seq in select d.objid::regclass
                         from pg_depend d
                         join pg_class s on s.oid = d.objid and s.relkind = 'S'
                        where d.classid = 'pg_class'::regclass
                          and d.refclassid = 'pg_class'::regclass
                          and d.refobjid = rel loop
                execute format('grant usage, select on sequence %s to %I', seq, rights[i][3]);
            end loop;
        end if;
    end loop;
end
$$;

-- The service account keeps the production calendar and the surcharge factors
-- as the economists do.
grant select, insert, update, delete on accounts_dep.prod_calendar, accounts_dep.surcharge to sys;
grant usage, select on sequence accounts_dep.prod_calendar_id_seq, accounts_dep.surcharge_id_seq to sys;

-- Functions -------------------------------------------------------------------

-- Nothing is executable by default; each group gets what its role needs.
-- (Trigger functions need no right to fire and are not listed.)
do $$
declare
    -- name                             who runs it
    rights text[] := array[
        ['show_consignment',                'kolvan_user'],
        ['get_doc_item_caption_by_smena',   'kolvan_user'],
        ['smena__accept_row',               'kolvan_acceptor'],
        ['divide_between_person',           'kolvan_foreman'],
        ['h_tabel_lock',                    'kolvan_foreman'],
        ['day_off',                         'kolvan_user'],
        ['surcharges',                      'kolvan_user'],
        ['smena__take_back_acceptance',     'kolvan_acceptor'],
        ['smena__add_correction',           'kolvan_acceptor'],
        ['close_month',                     'kolvan_economist'],
        ['reopen_month',                    'kolvan_economist'],
        ['month_of',                        'kolvan_user'],
        ['month_closed',                    'kolvan_user'],
        ['history_app_name',                'kolvan_user'],
        ['history_value',                   'kolvan_user'],
        ['history_of_entries',              'kolvan_user'],
        ['entry_history',                   'kolvan_user'],
        ['day_history',                     'kolvan_user'],
        -- run by the months' guard triggers only, with their owner's rights
        ['month_close_guard',               'kolvan_owner']];
    f       record;
    missing text;
begin
    execute 'revoke execute on all functions in schema accounts_dep from public';

    select string_agg(p.oid::regprocedure::text, ', ' order by p.proname) into missing
      from pg_proc p
     where p.pronamespace = 'accounts_dep'::regnamespace
       and p.prorettype <> 'trigger'::regtype
       and p.proname <> all (select rights[k][1] from generate_subscripts(rights, 1) k);
    if missing is not null then
        raise exception 'db/roles.sql names nobody who may run %: add a line for each', missing;
    end if;

    for f in select p.oid::regprocedure as sig, rights[k][2] as runner
               from generate_subscripts(rights, 1) k
               join pg_proc p on p.proname = rights[k][1]
              where p.pronamespace = 'accounts_dep'::regnamespace loop
        execute format('grant execute on function %s to %I', f.sig, f.runner);
    end loop;
end
$$;

-- The service account closes and reopens months as the economists do.
grant execute on function accounts_dep.close_month(integer, integer, text),
                          accounts_dep.reopen_month(integer, integer, text) to sys;

-- Large objects -----------------------------------------------------------------

-- The system keeps no large objects; no login may create one (a read-only login
-- could otherwise store anything with lo_from_bytea).
revoke execute on function pg_catalog.lo_creat(integer), pg_catalog.lo_create(oid),
                           pg_catalog.lo_from_bytea(oid, bytea), pg_catalog.lo_import(text),
                           pg_catalog.lo_import(text, oid)
    from public;

-- The change log ----------------------------------------------------------------

-- The change log may be read (to find and restore entries), never written.
grant usage on schema accounts_dep_audit to sys;
grant select on accounts_dep_audit.change_log to sys;
