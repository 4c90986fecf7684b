-- Production of a month of its own for the export benchmark: in the month before the
-- generated entries, one entry of every operation in each of the paint colours 2 to 15,
-- so that the month's production summary has a row per operation and colour (over
-- 10,000 rows for the generated catalog). Run once by the superuser after gen-data.
set session_replication_role = replica; -- loading data is not a change anyone made
insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, prize)
select w.w_id, o.i_id, o.id, 12.5, 10 + (o.id % 7) * 0.5, (o.id % 3), m.day, 1, c, 0, 'no', 0
from accounts_dep.oper o
cross join generate_series(2, 15) c
cross join (select (date_trunc('month', min(data)) - interval '1 month')::date as day from accounts_dep.smena) m
cross join (select min(w_id) as w_id from accounts_dep.smena) w;
set session_replication_role = origin;
