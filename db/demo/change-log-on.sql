-- Switches back on the change log's triggers that change-log-off.sql switched off.
do $$
declare r record;
begin
    for r in select * from change_log_off loop
        execute format('alter table %s enable trigger %s', r.tab, r.name);
    end loop;
end
$$;
drop table change_log_off;
