#pragma once

// Fixture rows with named fields, one builder per table:
//   testsupport::add(db, Entry{.worker = 101, .shift = 2, .hours = 8});
// Each row is written by the one statement of its builder, as the superuser (add(db, ...))
// or as a login (add(session, ...)), and its key is returned.

#include <QDate>
#include <QString>

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

namespace platform {
class Connection;
}

namespace testsupport {

class TestDatabase;
struct Session;

// A row of accounts_dep.smena. The defaults are a plain entry of the seeded catalog:
// worker 101, shift 1, Wednesday 6 March 2024, operation 1 (product 1), ten pieces at
// 12.345, eight hours, mark "no", requisition 1 without a line.
struct Entry {
    qint64 worker = 101;
    int shift = 1;
    QDate day{2024, 3, 6};
    std::optional<QString> mark = QStringLiteral("no"); // nullopt: null
    qint64 oper = 1;        // its product is taken from the operation
    double pieces = 10;
    int defects = 0;
    double price = 12.345;
    int hours = 8;
    int color = 0;
    double premium = 0;
    qint64 doc = 1;
    qint64 docItem = 0;
    std::optional<qint64> correctionOf{}; // the original a correction puts right
};

// A material row of an entry (accounts_dep.smena_gds_use).
struct MaterialRow {
    qint64 entry = 0;
    qint64 goods = 50001;
    double qty = 1;
    std::optional<qint64> batch = 700001;
};

// A timesheet row (accounts_dep.h_tabel); days[i] is d(i+1).
struct TimesheetRow {
    qint64 worker = 101;
    int shift = 1;
    int month = 3;
    int year = 2024;
    std::array<int, 31> days{};
};

// A timesheet row with the given days set, {day, hours} each; the other days hold 0.
TimesheetRow hours(qint64 worker, int shift, int month, int year, std::initializer_list<std::pair<int, int>> days);

// The insert statement of a row, ending in "returning id".
QString insertStatement(const Entry &e);
QString insertStatement(const MaterialRow &m);
QString insertStatement(const TimesheetRow &t);

qint64 add(const TestDatabase &db, const Entry &e);
// An entry with one material row of the enamel batch (seedEnamelBatch), accepted by the
// acceptance function; its key.
qint64 addAccepted(const TestDatabase &db, const Entry &e);
qint64 add(const TestDatabase &db, const MaterialRow &m);
qint64 add(const TestDatabase &db, const TimesheetRow &t);
// The same rows written by a login (its rights and the database's rules apply).
qint64 add(platform::Connection &c, const Entry &e);
qint64 add(Session &s, const Entry &e);
qint64 add(platform::Connection &c, const MaterialRow &m);
qint64 add(Session &s, const MaterialRow &m);

} // namespace testsupport
