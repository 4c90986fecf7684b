#pragma once

#include <QDate>

#include <tuple>
#include <vector>

namespace db {
class DataModule;
}

// The hours timesheet (accounts_dep.h_tabel) has its one home in this folder: the upkeep
// of single days after each saved or deleted entry (here), the rebuild of a whole month
// (month_rebuild.h), the statements that read it (statements.h) and the notice that a
// month changed (month_notice.h). Its invariant: for every worker, shift and month with
// entries there is exactly one row, whose day N holds the sum of the hours of that
// worker's entries of that shift on day N; no other row exists.
namespace timesheet {

// Keeps the monthly hours timesheet (accounts_dep.h_tabel) in step with the entries, one
// day at a time: the day's column of a worker's row for a shift and month holds the sum
// of the hours of that worker's entries of that shift on that day.
//
// syncTimesheetDay recomputes one worker's day in one shift from the entries and writes
// it so that the row ends exactly as the month rebuild would leave it:
//  - while the worker has entries in that shift and month, the row exists (created with
//    one insert-or-update on its unique key) and the day holds the day's total (0 when
//    the day has no entry left; the other days are never touched);
//  - once the worker has no entry left in that shift and month, the row is removed.
// It takes the transaction-scoped timesheet lock of that worker, shift and month before
// it sums, so two clients keeping the same row up to date at once are serialized and the
// last one writes a total that includes the other's entry. Call it inside the
// transaction of the action that changed the entry. Tells the month's notice.
void syncTimesheetDay(db::DataModule &dm, qint64 workerId, int shift, const QDate &day);

// One worker's day in one shift of the timesheet.
struct TimesheetDay {
    qint64 worker = 0;
    int shift = 0;
    QDate date;
    auto key() const { return std::make_tuple(worker, shift, date.toJulianDay()); }
    bool operator==(const TimesheetDay &o) const { return key() == o.key(); }
    bool operator<(const TimesheetDay &o) const { return key() < o.key(); }
};

// After an entry is saved: the days the save touched (the entry's day, and the day an edit moved it from) are
// brought up to date, in one order for every client, so two saves never wait for each
// other's timesheet rows crosswise. Inside the save's transaction.
void upkeepAfterSave(db::DataModule &dm, std::vector<TimesheetDay> days);

} // namespace timesheet
