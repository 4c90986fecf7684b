#pragma once

#include <functional>

namespace db {
class DataModule;
}

namespace timesheet {

// Told of each day of the month, in order, once it is written (the rows of every worker
// and shift whose first entry of the month is on that day or before are complete): the
// day (1 … days) and the month's days.
using RebuildProgress = std::function<void(int day, int days)>;

struct MonthRebuilt {
    int days = 0;       // days of the month
    int statements = 0; // statements sent to the server
};

// Re-derives the hours timesheet of one month from the shift entries: afterwards every
// worker and shift with entries in the month has exactly one row, whose day N holds the
// sum of the hours of that worker's entries of that shift on day N (0 on days without
// entries), and no other row of the month is left. Overtime (shift 4) is rebuilt too.
//
// Refused, writing nothing, for a month closed for payroll. Tells the month's notice. Runs in one transaction: a failure (also one thrown by progress) leaves the month as
// it was. The days are written a week at a time, one statement for all the workers and
// shifts whose month begins in that week, and each row is written once: the number of
// statements does not grow with the department, and the time grows with the entries. Saves and deletions
// of other clients wait for the rebuild to finish and then correct their own day, so a
// rebuild never loses their hours.
MonthRebuilt rebuildMonth(db::DataModule &dm, int month, int year, const RebuildProgress &progress = {});

} // namespace timesheet
