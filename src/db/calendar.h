#pragma once

#include <QDate>
#include <QSet>

namespace db {

class DataModule;

// The production calendar as the database keeps it (accounts_dep.day_off): the days paid
// as days off are Saturdays, Sundays and holidays, but not the weekend days moved to be
// worked. The journal ticks "Выходной" by it and the timesheet draws these days red.

// The days off from first to last, both included.
QSet<QDate> daysOff(DataModule &dm, const QDate &first, const QDate &last);
// Whether one day is paid as a day off.
bool isDayOff(DataModule &dm, const QDate &day);

} // namespace db
