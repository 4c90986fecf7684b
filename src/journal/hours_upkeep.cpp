/*
 * Rewrites one day of a worker's monthly timesheet row from the entries in the database. After
 * taking a server-side lock on the row, it sums that day's hours for the worker and shift and
 * counts their entries in the month. It then writes the sum into the day's column, or deletes the
 * month row when no entry is left. upkeepAfterSave closes the three H_Tabel datasets before
 * running the same sync.
 */
#include "journal/hours_upkeep.h"

#include "db/data_module.h"

namespace journal {

namespace {

QString dmy(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

void syncTimesheetDay(db::DataModule &dm, int w, int shift, const QDate &day) {
    const int d = day.day(), m = day.month(), y = day.year();
    const QDate first(y, m, 1);
    // Used only by the delete branch, where it names the whole month row of this worker and shift.
    const QString where = QStringLiteral(" where w_id=%1 and smena=%2 and month=%3 and year=%4").arg(w).arg(shift).arg(m).arg(y);

    // Serialize with every other upkeep of this row before reading the entries.
    dm.Control.close();
    dm.Control.clearSql();
    dm.Control.addSql(QStringLiteral("select accounts_dep.h_tabel_lock(%1, %2, %3, %4)").arg(w).arg(shift).arg(m).arg(y));
    dm.Control.open();
    // The lock call is run as a query and closed at once; its result is never read.
    dm.Control.close();

    // The day's total, and whether the worker has any entry left in the month.
    dm.Control.clearSql();
    // The filter limits the sum to the given day, while the count covers the month from its first
    // day up to, but not including, the first of the next month.
    dm.Control.addSql(QStringLiteral("select coalesce(sum(time) filter (where data=to_date('%1', 'DD.MM.YYYY')), 0) as tim, "
                                     "count(*) as cnt from accounts_dep.smena where w_id=%2 and smena=%3 and "
                                     "data>=to_date('%4', 'DD.MM.YYYY') and data<to_date('%5', 'DD.MM.YYYY')")
                          .arg(dmy(day))
                          .arg(w)
                          .arg(shift)
                          .arg(dmy(first), dmy(first.addMonths(1))));
    dm.Control.open();
    const int total = dm.Control.field(QStringLiteral("tim")).asInt();
    const int entries = dm.Control.field(QStringLiteral("cnt")).asInt();
    dm.Control.close();

    if (entries > 0) {
        // For the 15th this writes column d15, and when the row already exists it changes only
        // that column.
        dm.H_Tabel_ins.setSql(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) "
                                             "values(%2, %3, %4, %5, %6) on conflict (w_id, smena, month, year) "
                                             "do update set d%1=excluded.d%1")
                                  .arg(d)
                                  .arg(shift)
                                  .arg(w)
                                  .arg(m)
                                  .arg(y)
                                  .arg(total));
    } else {
        dm.H_Tabel_ins.setSql(QStringLiteral("delete from accounts_dep.h_tabel") + where);
    }
    dm.H_Tabel_ins.execute();
}

void upkeepAfterSave(db::DataModule &dm, int workerId, int shift, const QDate &day) {
    dm.H_Tabel_1.close();
    dm.H_Tabel_2.close();
    dm.H_Tabel_3.close();
    syncTimesheetDay(dm, workerId, shift, day);
}

} // namespace journal
