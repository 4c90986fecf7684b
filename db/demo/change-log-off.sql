-- Loading data is not a change anyone made: switches the change log's triggers
-- off until change-log-on.sql. Run by the superuser inside the loading
-- transaction; the two are included around each load (generate.sql, demo.sql).
create temp table change_log_off as
select t.tgrelid::regclass::text as tab, quote_ident(t.tgname) as name
  from pg_trigger t
 where t.tgfoid = 'accounts_dep_audit.log_change()'::regprocedure
   and t.tgenabled <> 'D';
do $$
declare r record;
begin
    for r in select * from change_log_off loop
        execute format('alter table %s disable trigger %s', r.tab, r.name);
    end loop;
end
$$;
