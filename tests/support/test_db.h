#pragma once

#include "db/connection_text.h"
#include "platform/data/connection.h"

#include <functional>
#include <string>

#include <QString>

namespace testsupport {

// A database of its own for one test, cloned from a template that the test run builds
// once from db/ (the schema alone, or the schema with the demo department). Dropped when
// the test ends.
class TestDatabase {
public:
    enum Kind { Empty, Demo };
    explicit TestDatabase(Kind kind = Empty);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &name() const { return name_; }
    // Where the program's built-in connection text points for this test.
    db::ConnectionDefaults defaults() const;
    // The ODBC text of a login to this database.
    QString driverText(const QString &login = QStringLiteral("sys"), const QString &password = QStringLiteral("tovlamu")) const;

    // Runs SQL as the superuser (fixture rows in the enterprise tables, checks of the
    // change log). Fails the test on an error.
    void admin(const QString &sql) const;
    // The first column of the first row of a query run as the superuser, as text.
    QString adminValue(const QString &sql) const;

private:
    QString name_;
};

// A login's own connection to a test database, for statements run as that login.
struct Session {
    Session(const TestDatabase &db, const QString &login, const QString &password);
    int exec(const QString &sql);
    // The server's message when it refuses the statement, empty when the statement ran.
    std::string refusal(const QString &sql);
    platform::Connection c;
};

// The path of a file of the source tree.
QString sourcePath(const QString &relative);

// Runs `act` and, meanwhile, cuts the server process `backendPid` off as soon as it waits
// for a lock. The cut comes from a plain process, since the program's connections belong
// to the calling thread, which waits inside `act`.
void cutOnceItWaitsForALock(const TestDatabase &db, const QString &backendPid, const std::function<void()> &act);

// Persons, products, operation types, operations with norms and a requisition, enough
// for the journal to list entries. Worker codes 101..105; product 1 ("КР-100"),
// operation 1 (product 1, type "Покраска", finished), requisition 1 with line 1.
void seedCatalog(const TestDatabase &db);

// Sets the timesheet to what the month rebuild makes of the entries.
void rebuildTimesheet(const TestDatabase &db);
// How many timesheet rows differ, either way, from what the month rebuild would leave
// ("0" when the timesheet is exact).
QString timesheetDifferences(const TestDatabase &db);

// One material in stock: goods 50001 "Эмаль ПФ-115 серая" (group 1) in batch 700001 of
// warehouse 11, holding qty.
void seedEnamelBatch(const TestDatabase &db, double qty);

} // namespace testsupport
