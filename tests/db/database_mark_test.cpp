// The scripts tell a database at this checkout's migration level from one that lacks a
// migration, so that the program is never started against a database that lacks what it
// relies on.
#include "support/test_db.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

bool isCurrent(const QString &database) {
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("source \"$0\" && db_current \"$1\""),
                                        testsupport::sourcePath(QStringLiteral("scripts/lib.sh")), database});
    EXPECT_TRUE(bash.waitForFinished(60000));
    EXPECT_EQ(bash.exitStatus(), QProcess::NormalExit);
    return bash.exitCode() == 0;
}

TEST(DatabaseMarkTest, AMadeOrCopiedDatabaseIsCurrentAndOneLackingAMigrationIsNot) {
    testsupport::TestDatabase db{testsupport::TestDatabase::Empty};
    EXPECT_TRUE(isCurrent(db.name()));
    db.admin(QStringLiteral("delete from accounts_dep_meta.applied_migration "
                            "where number = (select max(number) from accounts_dep_meta.applied_migration)"));
    EXPECT_FALSE(isCurrent(db.name()));
}

} // namespace
