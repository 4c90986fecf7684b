#pragma once

#include <QDate>
#include <QString>

namespace platform {
class Dataset;
}

// The period reports of the reports window, shared by the window that runs them, the
// printed layouts drawn over their rows and the production export. Each report's name,
// statement, layout and export are its row of the registry (report_registry.h).
namespace reports {

// The production reports of the reports window, in the order of its buttons, and the
// production export. Each takes the period as data1 (first day, included) and data2
// (first day after the period, left out).
enum class Report {
    Workers,             // "Отчет по рабочим" (t_Report of TForm16)
    Products,            // "Отчет по продукции" (t_Report of TForm17)
    WorkersDetail,       // "Детальный отчет по рабочим" (w_Report of TForm20)
    ProductsDetail,      // "Детальный отчет по продукции" (i_Report of TForm21)
    RequisitionsDetail,  // "Детальный отчет по заявкам" (i_Report of TForm25)
    ProductionExport,    // XLS_Rep of the reports window, read by the production export
};
inline constexpr Report kPrintedReports[] = {Report::Workers, Report::Products, Report::WorkersDetail,
                                             Report::ProductsDetail, Report::RequisitionsDetail};

// The report's statement, and its name as its button and its title say it ("Отчет по
// рабочим"): read from its row of the registry.
QString reportQuery(Report report);
QString reportName(Report report);
// The caption of the report's title label: three spaces, the name, " за период с ", the
// first day, " по ", the day after the period, dates as dd.MM.yyyy.
QString reportTitle(Report report, const QDate &from, const QDate &to);

// Product kind of the reports: all rows, finished products (naimen 0) or blanks
// (naimen 1). Rows with any other stage appear only under All.
enum class ProductKind { All = 0, Finished = 1, Blanks = 2 };
// Sets the period of a report's query and narrows its rows to the product kind (a
// client-side filter on naimen); the query is opened by the caller.
void prepareReportQuery(platform::Dataset &query, const QDate &from, const QDate &to, ProductKind kind);

// "Январь" … "Декабрь" for 1 … 12, as the timesheet's month list names them.
QString monthName(int month);

} // namespace reports
