// The scripts tell a database made from this db/ from one made from an earlier db/, so that
// the program is never started against a database that lacks what it relies on.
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

TEST(DatabaseMarkTest, AMadeOrCopiedDatabaseIsCurrentAndOneWithoutTheMarkIsNot) {
    testsupport::TestDatabase db{testsupport::TestDatabase::Empty};
    EXPECT_TRUE(isCurrent(db.name()));
    db.admin(QStringLiteral("comment on database %1 is 'kolvan schema 1'").arg(db.name()));
    EXPECT_FALSE(isCurrent(db.name()));
    db.admin(QStringLiteral("comment on database %1 is null").arg(db.name()));
    EXPECT_FALSE(isCurrent(db.name()));
}

} // namespace
