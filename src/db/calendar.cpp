/*
 * Asks the server which days in a date range are paid days off and gathers them into a set.
 * isDayOff is the same query over a range of one day.
 */
#include "db/calendar.h"

#include "db/data_module.h"

namespace db {

namespace {

// generate_series includes both ends, so a range with first after last yields no rows and an empty
// set.
const QString kDaysOff = QStringLiteral(
    "select d::date as day from generate_series(cast(:first as date), cast(:last as date), interval '1 day') d "
    "where accounts_dep.day_off(d::date) order by d");

} // namespace

QSet<QDate> daysOff(DataModule &dm, const QDate &first, const QDate &last) {
    QSet<QDate> days;
    dm.runControl(
        kDaysOff,
        [&](platform::Dataset &q) {
            for (q.first(); !q.eof(); q.next()) days.insert(q.field(QStringLiteral("day")).asDate());
        },
        {{QStringLiteral("first"), first}, {QStringLiteral("last"), last}});
    return days;
}

// For example, a range from 2 March to 2 March returns either {2 March} or an empty set.
bool isDayOff(DataModule &dm, const QDate &day) { return daysOff(dm, day, day).contains(day); }

} // namespace db
