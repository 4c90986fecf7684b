#pragma once

#include <QString>

namespace platform {
class Connection;
}

namespace db {

// The migration level this program was built for: the number of migrations in
// db/migrations when it was built (counted by CMake).
int expectedSchemaLevel();

// What a database says of its schema: its name and the highest migration it has applied
// (accounts_dep_meta.applied_migration, readable by every login of the program).
struct SchemaLevel {
    QString database;
    bool recorded = false; // false: the database keeps no record of migrations
    int level = 0;
};

// Reads the level over the program's connection. Throws DbError when it cannot.
SchemaLevel readSchemaLevel(platform::Connection &c);

// What the user is told when the database does not fit this program: the levels of both
// and what to do (the administrator's upgrade command, or a newer program). Empty when
// the levels are equal.
QString schemaLevelMismatch(const SchemaLevel &found, int expected);

// The refusal of the login when the connected database does not fit this program (see
// schemaLevelMismatch), or when its level cannot be read; empty when it fits.
QString schemaLevelRefusal(platform::Connection &c);

} // namespace db
