/*
 * Wraps the server functions that test, close and reopen a payroll month. Each call passes named
 * parameters through DataModule. Refusals from the server reach the caller through runControl.
 */
#include "db/closed_months.h"

#include "db/data_module.h"

namespace db {

namespace {

// The case expression turns the function's boolean into 1 or 0, so the result is read as an
// integer.
const QString kMonthClosed =
    QStringLiteral("select case when accounts_dep.month_closed(cast(:day as date)) then 1 else 0 end as closed");
const QString kCloseMonth = QStringLiteral("select accounts_dep.close_month(cast(:year as integer), cast(:month as integer), cast(:reason as text))");
const QString kReopenMonth = QStringLiteral("select accounts_dep.reopen_month(cast(:year as integer), cast(:month as integer), cast(:reason as text))");

// The parameters are bound by name, so the argument order month, year does not have to match the
// SQL's year, month order.
QVariantMap monthParams(int month, int year, const QString &reason) {
    return {{QStringLiteral("year"), year}, {QStringLiteral("month"), month}, {QStringLiteral("reason"), reason}};
}

} // namespace

bool monthClosed(DataModule &dm, const QDate &day) {
    return dm.controlValue(kMonthClosed, QStringLiteral("closed"), {{QStringLiteral("day"), day}}).asInt() == 1;
}

void closeMonth(DataModule &dm, int month, int year, const QString &reason) {
    // No reader is given: the function's result is discarded, and only its side effect and any
    // error matter.
    dm.runControl(kCloseMonth, {}, monthParams(month, year, reason));
}

void reopenMonth(DataModule &dm, int month, int year, const QString &reason) {
    dm.runControl(kReopenMonth, {}, monthParams(month, year, reason));
}

} // namespace db
