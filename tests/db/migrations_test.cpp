// The schema moves forward by numbered migrations (scripts/kolvan-db): a plant's database
// made before migrations is adopted and upgraded keeping every row, and ends equal to a
// new database holding the same rows; a failing migration leaves the level before it; an
// upgrade run again changes nothing; a database the upgrade cannot trust is refused with
// nothing changed.
#include "support/case_names.h"
#include "support/test_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>

namespace {

using testsupport::sourcePath;
using testsupport::TestDatabase;

// Outcome of one child process: code is its exit code after a normal exit and stays -1 when the
// process could not start, timed out or crashed; out and err hold its standard output and standard
// error, read as UTF-8.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Runs a program and waits for it. When dbDir is given, the child gets the current environment
// plus KOLVAN_DB_DIR set to dbDir, so kolvan-db reads its migrations from a DbFilesCopy instead of
// the checkout. An empty dbDir leaves the environment as it is.
Outcome run(const QString &program, const QStringList &args, const QString &dbDir = {}) {
    QProcess p;
    if (!dbDir.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KOLVAN_DB_DIR"), dbDir);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    Outcome r;
    // Waits up to 10 s for the start and 5 minutes for the end. On either timeout the test is
    // marked failed but carries on, and the returned Outcome keeps code -1 with empty text, so the
    // caller's own checks fail as well.
    if (!p.waitForStarted(10000) || !p.waitForFinished(300000)) {
        ADD_FAILURE() << "cannot run " << program.toStdString();
        return r;
    }
    // A crash is not a NormalExit and is mapped to -1, so it can never pass for exit code 0.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs scripts/kolvan-db with a command such as upgrade, status or create and one database name;
// dbDir points it at a copy of db/.
Outcome kolvanDb(const QString &command, const QString &database, const QString &dbDir = {}) {
    return run(sourcePath(QStringLiteral("scripts/kolvan-db")), {command, database}, dbDir);
}

// Both streams joined for failure messages, since the script's diagnostics may be on either.
std::string shown(const Outcome &r) { return (r.out + r.err).toStdString(); }

// Everything the database holds, as text (tests/support/db-contents).
QString contents(const QString &database) {
    // A nonzero exit is recorded as a failure, but the output is still returned, so later
    // comparisons fail too instead of passing on empty text.
    const Outcome r = run(sourcePath(QStringLiteral("tests/support/db-contents")), {database});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out;
}

// "table|rows|digest" lines of contents(): the number of rows of each table.
std::map<QString, QString> rowCounts(const QString &contentsText) {
    // Lines that do not match are skipped, and a table listed twice keeps its last count. For
    // example "accounts_dep.smena|12|" followed by 32 hex digits gives
    // counts["accounts_dep.smena"] = "12". Counts stay text and are compared as text.
    std::map<QString, QString> counts;
    // MultilineOption makes ^ and $ match at each line, so every line of the dump is tried on its
    // own.
    static const QRegularExpression line(QStringLiteral("^([^|\\s]+)\\|(\\d+)\\|[0-9a-f]{32}$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(contentsText); it.hasNext();) {
        const auto m = it.next();
        counts[m.captured(1)] = m.captured(2);
    }
    return counts;
}

// The checkout's level: the number of .sql files in db/migrations. The tests treat it as the
// highest migration number and put added migrations at this count plus an offset.
int migrationCount() {
    return int(QDir(sourcePath(QStringLiteral("db/migrations"))).entryList({QStringLiteral("*.sql")}, QDir::Files).size());
}

// A four-digit, zero-padded number, then a dash and the name: label(7, "later") is "0007-later".
// It is the stem of a migration file and the form the script uses in its messages.
QString label(int number, const QString &name) { return QStringLiteral("%1-%2").arg(number, 4, 10, QChar(u'0')).arg(name); }

// A database made outside the test templates, dropped at the end.
struct ScratchDatabase {
    // The name is unique per process and per object: kt_, the process id, then the first ten
    // characters of a UUID written without braces or dashes.
    QString name = QStringLiteral("kt_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    // The drop result is ignored, so a database that was never made, as after a failed create,
    // causes no failure here.
    ~ScratchDatabase() { run(sourcePath(QStringLiteral("scripts/drop-db")), {name}); }
};

// A copy of db/ that a test adds migrations to or changes; kolvan-db reads it through
// KOLVAN_DB_DIR.
struct DbFilesCopy {
    // The trailing "/." copies what db/ holds rather than db/ itself, so migrations/ sits directly
    // under path(), where write and append expect it.
    DbFilesCopy() {
        EXPECT_TRUE(dir.isValid());
        EXPECT_EQ(run(QStringLiteral("cp"), {QStringLiteral("-r"), sourcePath(QStringLiteral("db/.")), dir.path()}).code, 0);
    }
    // Adds migration number "after the last one of db/ plus offset".
    void add(int offset, const QString &name, const QString &sql) { write(label(migrationCount() + offset, name), sql); }
    // Creates or overwrites migrations/<stem>.sql. ASSERT_TRUE inside a void function only returns
    // from write, so the calling test continues after a failed open.
    void write(const QString &stem, const QString &sql) {
        QFile f(dir.path() + QStringLiteral("/migrations/") + stem + QStringLiteral(".sql"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sql.toUtf8());
    }
    // Adds text to the end of an existing migration file. The tests append an SQL comment, which
    // changes the file's bytes without changing what it does.
    void append(const QString &fileName, const QString &text) {
        QFile f(dir.path() + QStringLiteral("/migrations/") + fileName);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(text.toUtf8());
    }
    QString path() const { return dir.path(); }
    // The temporary directory is removed with all its files when the DbFilesCopy is destroyed.
    QTemporaryDir dir;
};

// The database's level: the highest number in applied_migration, compared as text with
// QString::number.
QString levelOf(const TestDatabase &db) {
    return db.adminValue(QStringLiteral("select max(number) from accounts_dep_meta.applied_migration"));
}

// Builds a database the way the scripts did before migrations, records its row counts, and dumps
// its rows and its table list. It then upgrades it, checks the counts, and compares its full
// contents with a new database made through the migrations and loaded with the same dump.
TEST(MigrationsTest, APlantDatabaseIsAdoptedAndUpgradedKeepingEveryRowAndEqualsANewOne) {
    // A database as the scripts made them before migrations, holding a plant's work.
    ScratchDatabase plant;
    const Outcome made = run(sourcePath(QStringLiteral("tests/db/premigration/make")), {plant.name});
    ASSERT_EQ(made.code, 0) << shown(made);
    const auto before = rowCounts(contents(plant.name));
    // Rows must exist in both work and audit tables, so "every row kept" is not met trivially by
    // empty tables.
    ASSERT_GT(before.at(QStringLiteral("smena")).toInt(), 0);
    ASSERT_GT(before.at(QStringLiteral("accounts_dep_audit.change_log")).toInt(), 0);

    // The same rows, to be loaded into a new database.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString dumpFile = work.path() + QStringLiteral("/plant-rows.sql");
    QProcess dump;
    dump.setStandardOutputFile(dumpFile);
    // Runs pg_dump as the postgres user over the local socket. --data-only keeps only the rows, so
    // they can be loaded into a schema the migrations made.
    dump.start(QStringLiteral("runuser"), {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                           QStringLiteral("pg_dump"), QStringLiteral("-h"), QStringLiteral("/var/run/postgresql"),
                                           QStringLiteral("--data-only"), plant.name});
    ASSERT_TRUE(dump.waitForFinished(120000));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    QFile rows(dumpFile);
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
    const QString plantRows = QString::fromUtf8(rows.readAll());
    const QString tablesHeld = [&] {
        QProcess q;
        q.start(sourcePath(QStringLiteral("scripts/pg-admin")),
                {QStringLiteral("-d"), plant.name, QStringLiteral("-At"), QStringLiteral("-c"),
                 QStringLiteral("select string_agg(format('%I.%I', n.nspname, c.relname), ', ') from pg_class c "
                                "join pg_namespace n on n.oid = c.relnamespace where c.relkind = 'r' "
                                "and n.nspname not in ('pg_catalog', 'information_schema')")});
        q.waitForFinished(60000);
        return QString::fromUtf8(q.readAllStandardOutput()).trimmed();
    }();

    const Outcome upgraded = kolvanDb(QStringLiteral("upgrade"), plant.name);
    ASSERT_EQ(upgraded.code, 0) << shown(upgraded);
    // The upgrade must first adopt the database at level 1 (the baseline), then report the
    // checkout's level; either wording of the final level is accepted.
    EXPECT_TRUE(upgraded.out.contains(QStringLiteral("принята на уровне 1 (0001-baseline)"))) << shown(upgraded);
    EXPECT_TRUE(upgraded.out.contains(QStringLiteral("уровне %1").arg(migrationCount())) ||
                upgraded.out.contains(QStringLiteral("до уровня %1").arg(migrationCount())))
        << shown(upgraded);

    const QString upgradedContents = contents(plant.name);
    // Each table counted before must have the same count afterwards. A table that is gone yields
    // an empty string from operator[], which fails the comparison.
    for (const auto &[table, count] : before) EXPECT_EQ(rowCounts(upgradedContents)[table], count) << table.toStdString();

    // A new database, made through the migrations, given the plant's rows as they were.
    TestDatabase fresh{TestDatabase::Empty};
    // With session_replication_role set to replica, triggers and foreign-key checks do not fire,
    // so the rows the migrations seeded can be truncated and the plant's rows loaded as they were,
    // in dump order.
    fresh.admin(QStringLiteral("set session_replication_role = replica; truncate %1;\n").arg(tablesHeld) + plantRows);
    // Full contents must be equal, not only the counts.
    EXPECT_EQ(upgradedContents, contents(fresh.name()));
}

// One added migration is pending. status exits 3 and names the levels and the pending file; the
// first upgrade applies it; a second upgrade changes no content and no applied_at; status then
// exits 0.
TEST(MigrationsTest, PendingMigrationsAreAppliedOnceAndTheStatusSaysWhatIsPending) {
    TestDatabase db{TestDatabase::Demo};
    DbFilesCopy files;
    files.add(1, QStringLiteral("renames-a-type"),
              QStringLiteral("update accounts_dep.vid_oper set vid = vid || ' (цех 2)' where id = 1;\n"));
    // The same stem add(1, ...) wrote, since both use the count of the unchanged db/.
    const QString next = label(migrationCount() + 1, QStringLiteral("renames-a-type"));

    const Outcome pending = kolvanDb(QStringLiteral("status"), db.name(), files.path());
    EXPECT_EQ(pending.code, 3) << shown(pending);
    EXPECT_TRUE(pending.out.contains(QStringLiteral("уровень базы данных: %1\n").arg(migrationCount()))) << shown(pending);
    EXPECT_TRUE(pending.out.contains(QStringLiteral("уровень программы: %1\n").arg(migrationCount() + 1))) << shown(pending);
    EXPECT_TRUE(pending.out.contains(QStringLiteral("ожидают применения: ") + next + u'\n')) << shown(pending);

    const Outcome first = kolvanDb(QStringLiteral("upgrade"), db.name(), files.path());
    ASSERT_EQ(first.code, 0) << shown(first);
    EXPECT_TRUE(first.out.contains(QStringLiteral("применена миграция ") + next)) << shown(first);
    EXPECT_EQ(levelOf(db), QString::number(migrationCount() + 1));
    const QString once = contents(db.name());
    // The applied_at of every migration in number order. The same string after the second run
    // shows that no record was rewritten.
    const QString appliedAt = db.adminValue(QStringLiteral("select string_agg(applied_at::text, ',' order by number) "
                                                           "from accounts_dep_meta.applied_migration"));

    const Outcome second = kolvanDb(QStringLiteral("upgrade"), db.name(), files.path());
    ASSERT_EQ(second.code, 0) << shown(second);
    EXPECT_FALSE(second.out.contains(QStringLiteral("применена миграция"))) << shown(second);
    EXPECT_EQ(contents(db.name()), once);
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(applied_at::text, ',' order by number) "
                                           "from accounts_dep_meta.applied_migration")),
              appliedAt);
    // Exactly one row has the suffix, so the update ran once, not on both runs.
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid like '%(цех 2)%'")),
              QStringLiteral("1"));

    const Outcome done = kolvanDb(QStringLiteral("status"), db.name(), files.path());
    EXPECT_EQ(done.code, 0) << shown(done);
    EXPECT_TRUE(done.out.contains(QStringLiteral("ожидают применения: —"))) << shown(done);
}

// N+1 succeeds; N+2 creates a table, changes every entry, then divides by zero; N+3 would create
// another table. The run must exit 1 at level N+1, keep N+1's change, and undo all of N+2: no
// table, entries unchanged. N+3 must not run.
TEST(MigrationsTest, AMigrationFailingHalfwayLeavesTheLevelBeforeItAndCanBeMendedBeforeItLands) {
    TestDatabase db{TestDatabase::Demo};
    DbFilesCopy files;
    files.add(1, QStringLiteral("renames-a-type"),
              QStringLiteral("update accounts_dep.vid_oper set vid = vid || ' (цех 2)' where id = 1;\n"));
    files.add(2, QStringLiteral("fails-halfway"),
              QStringLiteral("create table public.half_done (x integer);\n"
                             "update accounts_dep.smena set time = 1;\n"
                             "select 1 / 0;\n"));
    files.add(3, QStringLiteral("never-reached"), QStringLiteral("create table public.never_reached (x integer);\n"));
    // An md5 over every entry row in id order; the time = 1 update would change it unless it was
    // undone.
    const QString entriesBefore = db.adminValue(QStringLiteral("select md5(string_agg(s::text, ',' order by s.id)) from accounts_dep.smena s"));
    const int level = migrationCount();

    const Outcome failed = kolvanDb(QStringLiteral("upgrade"), db.name(), files.path());
    EXPECT_EQ(failed.code, 1) << shown(failed);
    EXPECT_TRUE(failed.err.contains(label(level + 2, QStringLiteral("fails-halfway")) +
                                    QStringLiteral(" не выполнена и отменена целиком")))
        << shown(failed);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("осталась на уровне %1").arg(level + 1))) << shown(failed);
    EXPECT_EQ(levelOf(db), QString::number(level + 1));
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid like '%(цех 2)%'")),
              QStringLiteral("1"));
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from pg_class where relname in ('half_done', 'never_reached')")),
              QStringLiteral("0"));
    EXPECT_EQ(db.adminValue(QStringLiteral("select md5(string_agg(s::text, ',' order by s.id)) from accounts_dep.smena s")),
              entriesBefore);

    // A migration that never ran anywhere may still be mended; the next run goes on from
    // where the last one stopped.
    files.write(label(level + 2, QStringLiteral("fails-halfway")), QStringLiteral("create table public.half_done (x integer);\n"));
    // The rewritten N+2 file is taken because it was never recorded as applied; the run resumes at
    // N+2, then runs N+3, reaching N+3 with both tables present.
    const Outcome mended = kolvanDb(QStringLiteral("upgrade"), db.name(), files.path());
    ASSERT_EQ(mended.code, 0) << shown(mended);
    EXPECT_EQ(levelOf(db), QString::number(level + 3));
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from pg_class where relname in ('half_done', 'never_reached')")),
              QStringLiteral("2"));
}

// One way a database and a copy of db/ disagree, so that the upgrade must refuse. name labels the
// test case; says is text the refusal must contain on standard error after the same placeholders
// are filled.
struct RefusalCase {
    const char *name;
    // Outcome as the superuser on a database at this checkout's level N; {next} is N + 1.
    const char *change;
    // How the copy of db/ differs from db/: a line appended to the baseline's file.
    bool baselineEdited;
    // Migrations N + 1 ("would-change") and, when set, N + 2 ("later") are in the copy.
    bool laterMigration;
    const char *says;
};

class UpgradeRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The copy holds N+1, optionally N+2 and an edited baseline; change is applied and the contents
// are recorded. upgrade must exit 1 with the reason and the no-change line, and status must also
// exit 1; the contents stay the same throughout.
TEST_P(UpgradeRefusal, ChangesNothingAndSaysWhy) {
    const RefusalCase &c = GetParam();
    TestDatabase db{TestDatabase::Demo};
    DbFilesCopy files;
    files.add(1, QStringLiteral("would-change"), QStringLiteral("create table public.would_change (x integer);\n"));
    if (c.laterMigration) files.add(2, QStringLiteral("later"), QStringLiteral("create table public.later (x integer);\n"));
    if (c.baselineEdited) files.append(QStringLiteral("0001-baseline.sql"), QStringLiteral("-- mended later\n"));
    // {next} becomes N+1. {later-sum} becomes the first field of sha256sum's output for the copy's
    // N+2 file, its hex digest. Only the a_migration_skipped case uses it, and that case writes
    // the file.
    const auto fill = [&](const char *text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{next}"), QString::number(migrationCount() + 1))
            .replace(QStringLiteral("{later-sum}"),
                     run(QStringLiteral("sha256sum"), {files.path() + QStringLiteral("/migrations/") +
                                                       label(migrationCount() + 2, QStringLiteral("later")) +
                                                       QStringLiteral(".sql")})
                         .out.section(u' ', 0, 0));
    };
    // An empty change, as in applied_file_changed, leaves the demo database as it was made.
    if (*c.change) db.admin(fill(c.change));
    const QString before = contents(db.name());

    const Outcome refused = kolvanDb(QStringLiteral("upgrade"), db.name(), files.path());
    EXPECT_EQ(refused.code, 1) << shown(refused);
    EXPECT_TRUE(refused.err.contains(fill(c.says))) << shown(refused);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Ничего не изменено."))) << shown(refused);
    EXPECT_EQ(contents(db.name()), before);

    const Outcome status = kolvanDb(QStringLiteral("status"), db.name(), files.path());
    EXPECT_EQ(status.code, 1) << shown(status);
    EXPECT_EQ(contents(db.name()), before);
}

// made_by_a_newer_program records level N+6. applied_file_changed edits the baseline after it was
// applied. a_migration_skipped records N+2 with its real checksum while N+1 is missing. The last
// two cases drop the meta schema and set or clear the database comment, so no level can be read.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeRefusal,
    ::testing::Values(
        RefusalCase{"made_by_a_newer_program",
                    "insert into accounts_dep_meta.applied_migration (number, name, checksum) "
                    "values ({next} + 5, 'from-a-newer-program', 'x')",
                    false, false, "обновлена более новой версией программы"},
        RefusalCase{"applied_file_changed", "", true, false, "файлы миграций 0001-baseline изменились"},
        RefusalCase{"a_migration_skipped",
                    "insert into accounts_dep_meta.applied_migration (number, name, checksum) "
                    "values ({next} + 1, 'later', '{later-sum}')",
                    false, true, "порядок миграций нарушен"},
        RefusalCase{"an_older_mark",
                    "drop schema accounts_dep_meta cascade; "
                    "do $$ begin execute format('comment on database %I is ''kolvan schema 3''', current_database()); end $$",
                    false, false, "не распознана"},
        RefusalCase{"no_mark",
                    "drop schema accounts_dep_meta cascade; "
                    "do $$ begin execute format('comment on database %I is null', current_database()); end $$",
                    false, false, "не распознана"}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.name)); });

// A create whose migration fails must leave no database behind. A create on an existing name must
// be refused with the contents unchanged.
TEST(MigrationsTest, CreateLeavesNoHalfMadeDatabaseAndRefusesAnExistingOne) {
    DbFilesCopy files;
    files.add(1, QStringLiteral("fails"), QStringLiteral("select 1 / 0;\n"));
    ScratchDatabase scratch;
    const Outcome failed = kolvanDb(QStringLiteral("create"), scratch.name, files.path());
    EXPECT_EQ(failed.code, 1) << shown(failed);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("не удалось создать базу данных"))) << shown(failed);
    // Run against the checkout's files; the name must now be reported as absent, so the failed
    // create left no database under it.
    const Outcome absent = kolvanDb(QStringLiteral("status"), scratch.name);
    EXPECT_EQ(absent.code, 1);
    EXPECT_TRUE(absent.err.contains(QStringLiteral("базы данных «%1» нет").arg(scratch.name))) << shown(absent);

    TestDatabase db{TestDatabase::Demo};
    const QString before = contents(db.name());
    // Without dbDir, so with the checkout's own migrations, against the existing demo database.
    const Outcome existing = kolvanDb(QStringLiteral("create"), db.name());
    EXPECT_EQ(existing.code, 1) << shown(existing);
    EXPECT_TRUE(existing.err.contains(QStringLiteral("уже существует"))) << shown(existing);
    EXPECT_EQ(contents(db.name()), before);
}

} // namespace
