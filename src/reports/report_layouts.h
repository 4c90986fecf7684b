#pragma once

#include "platform/report/report_definition.h"
#include "reports/report_statements.h"

#include <QString>

// The printed reports: the monthly timesheet and the five production reports. Each
// function gives the report's definition over the rows of its statement; the window that
// starts a report opens the statement, lays the definition over its rows and shows the
// preview (platform::previewReport).
namespace reports {

using platform::report::ReportDefinition;

// Monthly timesheet of all shifts (TForm15), A4 landscape, over the all-shift statement
// H_Tabel (fio, sd1 … sd31). `period` is the caption of the period label QRLabel33, which
// the timesheet window sets to the month and year ("Март 2021 г.").
ReportDefinition timesheetReport(const QString &period);

// The production reports, A4 portrait; `title` is the caption of the title label QRLabel1
// ("   Отчет по рабочим за период с 01.03.2021 по 01.04.2021").
// "Отчет по рабочим" (TForm16) over t_Report (fio, w_id, nom, naimen, vid, color, kolvo, summa).
ReportDefinition workersReport(const QString &title);
// "Отчет по продукции" (TForm17) over t_Report (nom, naimen, vid, color, kolvo, mass).
ReportDefinition productsReport(const QString &title);
// "Детальный отчет по рабочим" (TForm20) over w_Report (fio, w_id, marka, vid, naimen,
// ktu, color, kolvo, brk, summa, s_prize).
ReportDefinition workersDetailReport(const QString &title);
// "Детальный отчет по продукции" (TForm21) over i_Report (nom, marka, vid, naimen, color,
// kolvo, brk, summa, mass).
ReportDefinition productsDetailReport(const QString &title);
// "Детальный отчет по заявкам" (TForm25) over i_Report, the fields of the product report
// and s_number, ordered by requisition number, then product.
ReportDefinition requisitionsDetailReport(const QString &title);

// The definition of one of the five printed reports of the reports window, from its row
// of the registry; the production export, which is no printed report, throws ReportError.
ReportDefinition printedReport(Report report, const QString &title);

} // namespace reports
