#include "timesheet/upkeep.h"

#include "db/data_module.h"
#include "timesheet/month_notice.h"

#include <algorithm>

namespace timesheet {

namespace {

// Statements of the timesheet upkeep. The day's column is named by its number, which the
// program itself writes; every value is bound.
const QString kLockRow = QStringLiteral("select accounts_dep.h_tabel_lock(:w, :shift, :month, :year)");
const QString kDayTotalAndMonthCount = QStringLiteral(
    "select coalesce(sum(time) filter (where data=:day), 0) as tim, count(*) as cnt from accounts_dep.smena "
    "where w_id=:w and smena=:shift and data>=:first and data<:next");
QString upsertDay(int day) {
    return QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) "
                          "values(:shift, :w, :month, :year, :total) on conflict (w_id, smena, month, year) "
                          "do update set d%1=excluded.d%1")
        .arg(day);
}
const QString kDeleteRow = QStringLiteral(
    "delete from accounts_dep.h_tabel where w_id=:w and smena=:shift and month=:month and year=:year");

} // namespace

void syncTimesheetDay(db::DataModule &dm, qint64 w, int shift, const QDate &day) {
    const QDate first(day.year(), day.month(), 1);
    const QVariantMap row{{QStringLiteral("w"), w},
                          {QStringLiteral("shift"), shift},
                          {QStringLiteral("month"), day.month()},
                          {QStringLiteral("year"), day.year()}};

    // What windows read of the month is stale from here on, whether or not this commits.
    emit monthNotice().monthChanged(day.month(), day.year());

    // Serialize with every other upkeep of this row before reading the entries.
    dm.runControl(kLockRow, {}, row);

    QVariantMap sums = row;
    sums.insert(QStringLiteral("day"), day);
    sums.insert(QStringLiteral("first"), first);
    sums.insert(QStringLiteral("next"), first.addMonths(1));
    int total = 0, entries = 0;
    dm.runControl(
        kDayTotalAndMonthCount,
        [&](platform::Dataset &q) {
            total = q.field(QStringLiteral("tim")).asInt();
            entries = q.field(QStringLiteral("cnt")).asInt();
        },
        sums);

    platform::Command &write = dm.H_Tabel_ins;
    write.params().clear();
    write.setSql(entries > 0 ? upsertDay(day.day()) : kDeleteRow);
    write.setParams(row);
    if (entries > 0) write.setParam(QStringLiteral("total"), total);
    write.execute();
}

void upkeepAfterSave(db::DataModule &dm, std::vector<TimesheetDay> days) {
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    for (const TimesheetDay &d : days) syncTimesheetDay(dm, d.worker, d.shift, d.date);
}

} // namespace timesheet
