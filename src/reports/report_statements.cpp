/*
 * Builds the captions and query settings shared by the period reports, and names the months for
 * the timesheet's month list. The report name comes from the registry through reportName;
 * prepareReportQuery only binds parameters and sets the filter, so it must run while the query is
 * closed, before the caller opens it.
 */
#include "reports/report_statements.h"

#include "platform/data/dataset.h"
#include "platform/data/field_value.h"

namespace reports {

// With to set to the day after the period, the caption ends on that day: for March it reads "… с
// 01.03.yyyy по 01.04.yyyy".
QString reportTitle(Report report, const QDate &from, const QDate &to) {
    return QStringLiteral("   ") + reportName(report) + QStringLiteral(" за период с ") + platform::formatDate(from) +
           QStringLiteral(" по ") + platform::formatDate(to);
}

void prepareReportQuery(platform::Dataset &query, const QDate &from, const QDate &to, ProductKind kind) {
    query.setParam(QStringLiteral("data1"), from);
    query.setParam(QStringLiteral("data2"), to);
    // All turns filtering off rather than clearing the filter text, so a filter left over from an
    // earlier Finished or Blanks run no longer narrows the rows.
    switch (kind) {
    case ProductKind::All:
        query.setFiltered(false);
        break;
    case ProductKind::Finished:
        query.setFilter(QStringLiteral("naimen=0"));
        query.setFiltered(true);
        break;
    case ProductKind::Blanks:
        query.setFilter(QStringLiteral("naimen=1"));
        query.setFiltered(true);
        break;
    }
}

QString monthName(int month) {
    static const char *const names[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Any month outside 1 … 12 (0, 13, a negative number) gives an empty string.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

} // namespace reports
