#pragma once

#include "platform/report/report_definition.h"
#include "reports/exports.h"
#include "reports/report_statements.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform {
class Dataset;
}

namespace reports {

// A report's rows are read from the server this many at a time: a year's report never has
// the driver hold the whole result besides the rows the preview reads.
inline constexpr int kReportRowsPerChunk = 10000;

// One row per report of the reports window: its name, the statement it runs, its printed
// layout or its spreadsheet export. The window makes its buttons and datasets from the
// rows, the preview lays out a row's layout, and tests run every row. Adding a report
// is adding a row (and its layout in report_layouts).
struct ReportRow {
    Report report;
    // As its button and its title say it ("Отчет по рабочим"); the export's file name
    // begins with it.
    QString name;
    // Its button in the reports window (objectName); empty: the window's "Excel" button.
    QString buttonName;
    // The dataset's name, which the layout's fields may be prefixed with ("t_Report").
    QString datasetName;
    // The statement, with the period as data1 (first day, included) and data2 (first day
    // after the period, left out).
    QString statement;
    // A printed report: its definition over the statement's rows with the title caption.
    std::function<platform::report::ReportDefinition(const QString &title)> layout;
    // The export: writes the open statement's rows into a workbook named title.
    std::function<void(platform::Dataset &rows, const QString &title, const ExportProgress &progress)> exportRows;
};

// Every report, in the order of the window's buttons, the export last.
const std::vector<ReportRow> &reportRegistry();
const ReportRow &reportRow(Report report);

} // namespace reports
