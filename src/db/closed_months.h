#pragma once

#include <QDate>
#include <QString>

namespace db {

class DataModule;

// Months closed for payroll. Once a month is closed the server refuses every change of
// its entries, their materials and brigades and its timesheet, for every login; the
// windows ask first, so that they can say so before a user types anything.

// Whether the month of day is closed.
bool monthClosed(DataModule &dm, const QDate &day);

// Closes the month (1..12) of year, with an optional reason; the server refuses while the
// month holds entries not accepted, naming how many and on which days. Logged.
void closeMonth(DataModule &dm, int month, int year, const QString &reason);
// Opens a closed month again; the reason is required. Logged.
void reopenMonth(DataModule &dm, int month, int year, const QString &reason);

} // namespace db
