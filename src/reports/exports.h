#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace platform {
class Dataset;
}

namespace reports {

// The caption of an export button while it runs: "Excel (3 из 12)".
QString exportProgressCaption(int done, int total);

// Receives the export button's caption as the export goes on.
using ExportProgress = std::function<void(const QString &caption)>;

// The timesheet of a month as a new workbook: the all-shift statement H_Tabel (parameters
// mnth, yea) for month (1 to 12) and year, one row per person with the hours of days 1 to
// 31 (days the month lacks hold 0) and the total. monthText is the month as the month box
// shows it ("Март"). The caption goes from "Excel (0 из N)" to "Excel (N из N)"; after
// every row the program processes its pending messages, so the window repaints: the
// caller keeps the window's other actions from starting meanwhile.
void exportTimesheet(platform::Dataset &H_Tabel, int month, int year, const QString &monthText,
                     const ExportProgress &progress);

// The production summary of a period as a new workbook: the reports window's XLS_Rep
// (parameters data1, data2) for the days from "с" up to, not including, "по", narrowed by
// the product kind (the index of the window's radio group: 0 all, 1 finished products
// "naimen=0", 2 blanks "naimen=1"). The caption goes from "Excel (0 из N)" to
// "Excel (N из N)".
void exportProduction(platform::Dataset &XLS_Rep, const QDate &from, const QDate &to, int productKind,
                      const ExportProgress &progress);

// The operations with their older single price as a new workbook: the operations window's
// XLS_Rep, whatever its search filter.
void exportOperations(platform::Dataset &XLS_Rep);

} // namespace reports
