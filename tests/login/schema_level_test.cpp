// The program refuses, at login, a database whose migration level is not the one it was
// built for: it names both levels and what to do, and ends without reading or writing.
#include "app/forms.h"
#include "db/data_module.h"
#include "db/schema_level.h"
#include "journal/journal_window.h"
#include "login/login_window.h"
#include "platform/widgets/messages.h"
#include "support/case_names.h"
#include "support/test_db.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The expected level is the number of .sql files in db/migrations, so adding a migration file
// raises the level the program demands.
TEST(SchemaLevelTest, TheProgramExpectsTheLevelOfItsMigrations) {
    const QDir migrations(testsupport::sourcePath(QStringLiteral("db/migrations")));
    EXPECT_EQ(db::expectedSchemaLevel(), int(migrations.entryList({QStringLiteral("*.sql")}, QDir::Files).size()));
}

struct MismatchCase {
    const char *name;
    // Run as the superuser on a database at the program's level; {expected} is that level.
    const char *change;
    // What the refusal says: {expected} the program's level, {level} the database's after
    // the change, {db} its name.
    int levelAfter; // the database's level after the change, relative to the program's
    // Each fragment must appear in the refusal text once its placeholders are filled.
    std::vector<const char *> says;
};

class LoginSchemaLevel : public ::testing::TestWithParam<MismatchCase> {
protected:
    void TearDown() override { app::destroyForms(); }
    testsupport::TestDatabase db;
    platform::MessageRecorder messages;
};

TEST_P(LoginSchemaLevel, IsRefusedWithBothLevelsAndWhatToDo) {
    const MismatchCase &c = GetParam();
    const int expected = db::expectedSchemaLevel();
    // With an expected level of 12, for example, "behind" (levelAfter -1) fills {level} with 11
    // and {expected} with 12.
    const auto fill = [&](const char *text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{expected}"), QString::number(expected))
            .replace(QStringLiteral("{level}"), QString::number(expected + c.levelAfter))
            .replace(QStringLiteral("{db}"), db.name());
    };
    db.admin(fill(c.change));
    // The audit row count is taken before login and compared at the end, showing the refused login
    // wrote nothing.
    const QString logBefore = db.adminValue(QStringLiteral("select count(*) from accounts_dep_audit.change_log"));

    app::createForms(db.defaults(), {QStringLiteral("127.0.0.1"), db.name()});
    auto &l = *app::forms().Form23;
    bool journalShown = false;
    QTimer observe;
    // If the journal ever shows, it is closed at once, so a wrong acceptance fails the EXPECT
    // below instead of hanging in its modal loop.
    QObject::connect(&observe, &QTimer::timeout, [&] {
        if (!app::forms().Form1->isVisible()) return;
        journalShown = true;
        app::forms().Form1->close();
    });
    observe.start(0);
    QTest::keyClicks(l.loginEdit, QStringLiteral("master"));
    QTest::keyClicks(l.passwordEdit, QStringLiteral("master1"));
    QTest::keyClick(l.passwordEdit, Qt::Key_Return);

    EXPECT_FALSE(journalShown);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    const platform::RecordedBox &box = messages.boxes()[0];
    // The refusal is a plain Error box, not the StandardError kind used for connection failures.
    EXPECT_EQ(box.kind, platform::BoxKind::Error);
    EXPECT_EQ(box.caption, QStringLiteral("Ошибка"));
    for (const char *part : c.says)
        EXPECT_TRUE(box.text.contains(fill(part))) << box.text.toStdString();
    EXPECT_NE(l.ExitCode, 0);
    EXPECT_FALSE(l.isVisible());
    // After the refusal the program's connection is closed again, so nothing can read or write
    // through it.
    EXPECT_FALSE(app::dm().ADO_DB.isOpen());
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from accounts_dep_audit.change_log")), logBefore);
}

// "behind" removes the record of the last migration and "ahead" records one past the expected
// level. "unrecorded" drops the metadata schema, leaving no level at all, so its levelAfter of 0
// is unused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginSchemaLevel,
    ::testing::Values(
        MismatchCase{"behind",
                     "delete from accounts_dep_meta.applied_migration where number = {expected}",
                     -1,
                     {"База данных «{db}» не подходит к этой версии программы", "Уровень схемы базы данных: {level}",
                      "программа ожидает уровень {expected}", "kolvan-db upgrade {db}"}},
        MismatchCase{"ahead",
                     "insert into accounts_dep_meta.applied_migration (number, name, checksum) "
                     "values ({expected} + 1, 'from-a-newer-program', 'x')",
                     1,
                     {"Уровень схемы базы данных: {level}", "программа ожидает уровень {expected}",
                      "обновлена более новой версией программы"}},
        MismatchCase{"unrecorded",
                     "drop schema accounts_dep_meta cascade",
                     0,
                     {"нет сведений об уровне схемы", "программа ожидает уровень {expected}", "kolvan-db upgrade {db}"}}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.name)); });

} // namespace
