#pragma once

#include "exports/export_kit.h"
#include "reports/report_statements.h"

#include <QDate>
#include <QString>

#include <functional>

namespace platform {
class Dataset;
}

namespace reports {

using exports::ExportProgress;
using exports::exportProgressCaption;

// Each export reads a dataset that its window has prepared and opened, writes its rows into
// a new workbook from the first row on and shows the workbook; the window closes the
// dataset afterwards, whatever happened.

// The timesheet of a month: the all-shift statement H_Tabel opened for the month, one
// row per person with the hours of days 1 to 31 (days the month lacks hold 0) and the
// total. period is the month as the window names it, "Март 2021": the sheet's first cell
// and the file's name. The caption goes from "Excel (0 из N)" to "Excel (N из N)"; after
// the first row, and then some twenty times a second, the program processes its pending
// messages, so the window repaints: the caller keeps the window's other actions from
// starting meanwhile (platform::InputBlock).
void exportTimesheet(platform::Dataset &H_Tabel, const QString &period, const ExportProgress &progress);

// The production summary of a period: the reports window's XLS_Rep opened for the period
// and narrowed to the product kind. title names the file (productionExportTitle). The
// caption goes from "Excel (0 из N)" to "Excel (N из N)".
void exportProduction(platform::Dataset &XLS_Rep, const QString &title, const ExportProgress &progress);
// "Отчет по продукции (Заготовки) с 01.03.2021 по 01.04.2021": the period as the window
// shows it and the product kind (all products are not named).
QString productionExportTitle(const QDate &from, const QDate &to, ProductKind kind);

} // namespace reports
