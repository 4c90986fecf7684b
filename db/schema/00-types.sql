-- Domains shared by the enterprise schemas and the department's statements, and
-- the small helper iif. They live in public so that every role finds them
-- through the database's search_path without a schema name.
set client_min_messages = warning;

create domain public.t_id      as numeric(15);       -- identifiers of the enterprise schemas
create domain public.t_integer as integer;
create domain public.t_float   as double precision;  -- quantities
create domain public.t_code    as text;              -- codes, names, captions
create domain public.t_date    as date;

alter domain public.t_id      owner to kolvan_erp;
alter domain public.t_integer owner to kolvan_erp;
alter domain public.t_float   owner to kolvan_erp;
alter domain public.t_code    owner to kolvan_erp;
alter domain public.t_date    owner to kolvan_erp;

-- Two-way conditional of the operations export: iif(naimen=0,'a','b').
-- Declared for text: with polymorphic arguments two untyped literals could not
-- be resolved. A null condition takes the second branch.
create function public.iif(condition boolean, if_true text, if_false text)
    returns text
    language sql immutable parallel safe
    return case when condition then if_true else if_false end;

alter function public.iif(boolean, text, text) owner to kolvan_owner;
