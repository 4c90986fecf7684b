-- The schema of one database of the system, in the order it must be created.
-- Run by the superuser (scripts/create-db); each file switches to the role that
-- owns what it creates.
\ir schema/00-types.sql
\ir schema/10-enterprise.sql
\ir schema/20-accounts-dep.sql
\ir schema/30-accounts-dep-views.sql
\ir schema/40-accounts-dep-functions.sql
\ir schema/50-change-log.sql
\ir roles.sql
reset role;
