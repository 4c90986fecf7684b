#include "timesheet/month_rebuild.h"

#include "db/closed_months.h"
#include "db/data_module.h"
#include "timesheet/month_notice.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"

#include <QDate>
#include <QStringList>

#include <algorithm>

namespace timesheet {

namespace {

// Statements of the month rebuild; every value is bound.
//
// The upkeep of saves and deletions writes the table too: the rebuild keeps it to itself
// until it commits, so an entry saved meanwhile is summed again by its own upkeep after
// the rebuild and never overwritten by a total read before it existed.
const QString kKeepTimesheet = QStringLiteral("lock table accounts_dep.h_tabel in share row exclusive mode");
const QString kDeleteMonth = QStringLiteral("delete from accounts_dep.h_tabel where month=:month and year=:year");
// The month is written a week of days at a time: few statements, each of them still
// costing only what its new rows cost.
constexpr int kDaysPerStatement = 7;
// The rows that begin in a span of days (from, to): every worker and shift with an entry
// in the span and no row yet, i.e. whose first entry of the month falls in the span, gets
// its row with all the days of the month summed from the entries at once. So each row is
// written once, by the statement of the span of its first day.
QString writeRowsBeginningIn() {
    QStringList days, sums;
    for (int d = 1; d <= 31; ++d) {
        days << QStringLiteral("d%1").arg(d);
        sums << QStringLiteral("coalesce(sum(e.time) filter (where e.day=%1), 0)").arg(d);
    }
    return QStringLiteral(
               "insert into accounts_dep.h_tabel(w_id, smena, month, year, %1) "
               "select st.w_id, st.smena, cast(:month as integer), cast(:year as integer), x.* from "
               "(select distinct s.w_id, s.smena from accounts_dep.smena s where s.data>=:from and s.data<:to "
               "and not exists (select from accounts_dep.h_tabel h where h.w_id=s.w_id and h.smena=s.smena "
               "and h.month=:month and h.year=:year)) st "
               "cross join lateral (select %2 from (select e.time, e.data-cast(:first as date)+1 as day "
               "from accounts_dep.smena e where e.w_id=st.w_id and e.smena=st.smena and e.data>=:first "
               "and e.data<:next) e) x")
        .arg(days.join(u','), sums.join(QStringLiteral(", ")));
}

} // namespace

static MonthRebuilt rebuildMonthOnce(db::DataModule &dm, int month, int year, const RebuildProgress &progress) {
    const QDate first(year, month, 1);
    if (!first.isValid()) throw platform::ConversionError(QStringLiteral("Неверный месяц: %1.%2").arg(month).arg(year));
    // A month closed for payroll keeps its timesheet; the server refuses its rows too.
    if (db::monthClosed(dm, first))
        throw platform::ConversionError(
            QStringLiteral("Месяц %1 закрыт для расчёта зарплаты: его табель не перестраивается.")
                .arg(first.toString(QStringLiteral("MM.yyyy"))));
    MonthRebuilt done;
    done.days = first.daysInMonth();

    platform::Transaction transaction(dm.ADO_DB);
    platform::Command command(dm.ADO_DB);
    auto run = [&](const QString &statement, const QVariantMap &params) {
        command.setSql(statement);
        command.params().clear();
        command.setParams(params);
        command.execute();
        ++done.statements;
    };
    const QVariantMap period{{QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
    QVariantMap span = period;
    span.insert(QStringLiteral("first"), first);
    span.insert(QStringLiteral("next"), first.addMonths(1));
    const QString write = writeRowsBeginningIn();

    emit monthNotice().monthChanged(month, year);
    run(kKeepTimesheet, {});
    run(kDeleteMonth, period);
    for (int from = 1; from <= done.days; from += kDaysPerStatement) {
        const int to = std::min(from + kDaysPerStatement - 1, done.days);
        span.insert(QStringLiteral("from"), first.addDays(from - 1));
        span.insert(QStringLiteral("to"), first.addDays(to));
        run(write, span);
        if (progress)
            for (int day = from; day <= to; ++day) progress(day, done.days);
    }
    transaction.commit();
    return done;
}

MonthRebuilt rebuildMonth(db::DataModule &dm, int month, int year, const RebuildProgress &progress) {
    return platform::retryingSerializationFailure(dm.ADO_DB, [&] { return rebuildMonthOnce(dm, month, year, progress); });
}

} // namespace timesheet
