#include "reports/month_rebuild.h"

#include "db/data_module.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"

#include <QDate>

namespace reports {

namespace {

// Statements of the month rebuild. The day's column is named by its number, which the
// program itself writes; every value is bound.
//
// The upkeep of saves and deletions writes the table too: the rebuild keeps it to itself
// until it commits, so an entry saved meanwhile is summed again by its own upkeep after
// the rebuild and never overwritten by a total read before it existed.
const QString kKeepTimesheet = QStringLiteral("lock table accounts_dep.h_tabel in share row exclusive mode");
const QString kDeleteMonth = QStringLiteral("delete from accounts_dep.h_tabel where month=:month and year=:year");
// All workers and shifts of one day: a row is created with the day set, or the day is
// set in the row an earlier day of the month created.
QString writeDay(int day) {
    return QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) "
                          "select smena, w_id, cast(:month as integer), cast(:year as integer), coalesce(sum(time), 0) from accounts_dep.smena "
                          "where data=:day group by smena, w_id "
                          "on conflict (w_id, smena, month, year) do update set d%1=excluded.d%1")
        .arg(day);
}

} // namespace

MonthRebuilt rebuildMonth(db::DataModule &dm, int month, int year, const RebuildProgress &progress) {
    const QDate first(year, month, 1);
    if (!first.isValid()) throw platform::ConversionError(QStringLiteral("Неверный месяц: %1.%2").arg(month).arg(year));
    MonthRebuilt done;
    done.days = first.daysInMonth();

    platform::Transaction transaction(dm.ADO_DB);
    platform::Command command(dm.ADO_DB);
    auto run = [&](const QString &statement, const QVariantMap &params) {
        command.setSql(statement);
        command.params().clear();
        for (auto it = params.begin(); it != params.end(); ++it) command.setParam(it.key(), it.value());
        command.execute();
        ++done.statements;
    };
    const QVariantMap period{{QStringLiteral("month"), month}, {QStringLiteral("year"), year}};

    run(kKeepTimesheet, {});
    run(kDeleteMonth, period);
    for (int day = 1; day <= done.days; ++day) {
        QVariantMap params = period;
        params.insert(QStringLiteral("day"), QDate(year, month, day));
        run(writeDay(day), params);
        if (progress) progress(day, done.days);
    }
    transaction.commit();
    return done;
}

} // namespace reports
