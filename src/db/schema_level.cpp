/*
 * Checks that the connected database has been migrated to the level this build expects, and words
 * the refusal when it has not. readSchemaLevel first asks whether the migration record exists and
 * reads its highest number only when it does. schemaLevelMismatch turns what was found into a
 * Russian message, and schemaLevelRefusal joins the two steps and also words a failed read. The
 * #error stops the build unless the expected level is defined.
 */
#include "db/schema_level.h"

#include "platform/data/dataset.h"
#include "platform/data/db_error.h"

#ifndef KOLVAN_EXPECTED_SCHEMA_LEVEL
#error KOLVAN_EXPECTED_SCHEMA_LEVEL must be the number of migrations (CMakeLists.txt)
#endif

namespace db {

namespace {

// The record of migrations may be missing altogether (a database made before migrations,
// or not one of ours): the first statement asks whether it is there.
const QString kRecordPresent = QStringLiteral(
    "select current_database() as db, "
    "(to_regclass('accounts_dep_meta.applied_migration') is not null)::int as recorded");
// With no rows, max gives null; coalesce turns this into level 0, so an empty record reads as 0.
const QString kLevel = QStringLiteral("select coalesce(max(number), 0) as level from accounts_dep_meta.applied_migration");

} // namespace

int expectedSchemaLevel() { return KOLVAN_EXPECTED_SCHEMA_LEVEL; }

SchemaLevel readSchemaLevel(platform::Connection &c) {
    SchemaLevel found;
    // One dataset serves both statements, and each statement is closed before the next setSql.
    platform::Dataset q(c);
    q.setSql(kRecordPresent);
    q.open();
    found.database = q.field(QStringLiteral("db")).asString();
    found.recorded = q.field(QStringLiteral("recorded")).asInt() != 0;
    q.close();
    // Without the record table the second statement would fail, so it is skipped; level then stays
    // 0 and recorded stays false.
    if (found.recorded) {
        q.setSql(kLevel);
        q.open();
        found.level = q.field(QStringLiteral("level")).asInt();
        q.close();
    }
    return found;
}

QString schemaLevelMismatch(const SchemaLevel &found, int expected) {
    // Example: with level 12 expected, a recorded 12 gives an empty text; a recorded 13 gives the
    // advice to install this program's version; a recorded 11, or no record at all, gives the
    // upgrade command with the database's name.
    if (found.recorded && found.level == expected) return {};
    const QString head = QStringLiteral("База данных «%1» не подходит к этой версии программы.\n").arg(found.database);
    if (!found.recorded)
        return head + QStringLiteral("В базе данных нет сведений об уровне схемы (она создана до перехода на миграции "
                                     "или не этой программой), программа ожидает уровень %1.\n"
                                     "Обновите базу данных командой администратора:\nkolvan-db upgrade %2")
                          .arg(expected)
                          .arg(found.database);
    if (found.level > expected)
        return head + QStringLiteral("Уровень схемы базы данных: %1, программа ожидает уровень %2.\n"
                                     "База данных обновлена более новой версией программы: установите эту версию.")
                          .arg(found.level)
                          .arg(expected);
    return head + QStringLiteral("Уровень схемы базы данных: %1, программа ожидает уровень %2.\n"
                                 "Обновите базу данных командой администратора:\nkolvan-db upgrade %3")
                      .arg(found.level)
                      .arg(expected)
                      .arg(found.database);
}

QString schemaLevelRefusal(platform::Connection &c) {
    try {
        return schemaLevelMismatch(readSchemaLevel(c), expectedSchemaLevel());
    } catch (const platform::DbError &e) {
        return QStringLiteral("Не удалось прочитать уровень схемы базы данных: программа не может проверить, "
                              "подходит ли к ней база данных.\n\n") +
               e.message();
    }
}

} // namespace db
