// Spreadsheet exports: the timesheet of the month with the most timesheet rows and the
// production summary of the month with the most summary rows, each written as an .xlsx
// file as the windows' "Excel" buttons do, against fetching the same rows through the
// dataset layer and reading every field.
#include "bench_common.h"
#include "db/data_module.h"
#include "platform/data/dataset.h"
#include "platform/widgets/bootstrap.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/messages.h"
#include "reports/exports.h"
#include "exports/spreadsheet.h"
#include "reports/timesheet_window.h"
#include "timesheet/statements.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

int readAll(platform::Dataset &d) {
    int rows = 0;
    for (d.first(); !d.eof(); d.next()) {
        for (const QString &f : d.fieldNames()) (void)d.field(f).value();
        ++rows;
    }
    return rows;
}


} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    platform::bootstrapApplication();
    if (argc < 2) {
        std::fprintf(stderr, "usage: export_bench DATABASE [RUNS]\n");
        return 2;
    }
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 7);
    db::DataModule dm(bench::localDatabase(argv[1]));

    // The timesheet month with the most rows, and the month whose production summary is largest.
    int month = 0, year = 0;
    QDate from;
    dm.runControl(QStringLiteral("select month, year from accounts_dep.h_tabel group by month, year "
                                 "order by count(*) desc limit 1"),
                  [&](platform::Dataset &c) {
                      month = c.field(QStringLiteral("month")).asInt();
                      year = c.field(QStringLiteral("year")).asInt();
                  });
    dm.runControl(QStringLiteral("select date_trunc('month', data)::date as m from accounts_dep.smena group by 1 "
                                 "order by count(distinct (o_id, color)) desc limit 1"),
                  [&](platform::Dataset &c) { from = c.field(QStringLiteral("m")).asDate(); });
    if (month == 0 || !from.isValid()) {
        std::fprintf(stderr, "no timesheet or no entries in %s\n", argv[1]);
        return 1;
    }
    const QDate to = from.addMonths(1);

    platform::Dataset hTabel(dm.ADO_DB, QStringLiteral("H_Tabel"));
    hTabel.setSql(timesheet::hTabelQuery());
    platform::Dataset xlsRep(dm.ADO_DB, QStringLiteral("XLS_Rep"));
    xlsRep.setSql(reports::reportQuery(reports::Report::ProductionExport));

    QTemporaryDir folder;
    exports::setSpreadsheetDesk({folder.path(), [](const QString &) { return true; }});
    platform::MessageRecorder messages;

    int timesheetRows = 0, productionRows = 0;
    auto ours = [&] {
        // As the windows run them: the statement opened, the export, the statement closed.
        hTabel.setParam(QStringLiteral("mnth"), month);
        hTabel.setParam(QStringLiteral("yea"), year);
        hTabel.open();
        reports::exportTimesheet(hTabel, reports::monthName(month) + u' ' + QString::number(year), {});
        hTabel.close();
        reports::prepareReportQuery(xlsRep, from, to, reports::ProductKind::All);
        xlsRep.open();
        reports::exportProduction(xlsRep, reports::productionExportTitle(from, to, reports::ProductKind::All), {});
        xlsRep.close();
        for (const QString &f : QDir(folder.path()).entryList(QDir::Files)) QFile::remove(folder.filePath(f));
    };
    auto fetch = [&] {
        hTabel.setParam(QStringLiteral("mnth"), month);
        hTabel.setParam(QStringLiteral("yea"), year);
        hTabel.open();
        timesheetRows = readAll(hTabel);
        hTabel.close();
        xlsRep.setParam(QStringLiteral("data1"), from);
        xlsRep.setParam(QStringLiteral("data2"), to);
        xlsRep.open();
        productionRows = readAll(xlsRep);
        xlsRep.close();
    };

    // Warm up both; the export must have run without a box.
    ours();
    fetch();
    if (!messages.boxes().empty()) {
        std::fprintf(stderr, "the export reported:\n%s", qPrintable(messages.summary()));
        return 1;
    }
    // The timesheet as the user writes it: the window's "Excel" button, with its caption
    // counting the rows and the window repainting meanwhile.
    reports::TimesheetWindow window(dm);
    window.prepareFor(QDate(year, month, 15));
    window.show();
    QCoreApplication::processEvents();
    auto throughWindow = [&] {
        window.excelButton->click();
        for (const QString &f : QDir(folder.path()).entryList(QDir::Files)) QFile::remove(folder.filePath(f));
    };
    auto fetchTimesheet = [&] {
        hTabel.setParam(QStringLiteral("mnth"), month);
        hTabel.setParam(QStringLiteral("yea"), year);
        hTabel.open();
        readAll(hTabel);
        hTabel.close();
    };
    throughWindow();
    if (!messages.boxes().empty()) {
        std::fprintf(stderr, "the window's export reported:\n%s", qPrintable(messages.summary()));
        return 1;
    }
    const bench::Medians w = bench::timeBoth(runs, throughWindow, fetchTimesheet);
    std::printf("timesheet through the window's \"Excel\": %.4f s against fetching its rows %.4f s, ratio %.3f\n", w.ours,
                w.baseline, w.ours / w.baseline);

    const bench::Medians m = bench::timeBoth(runs, ours, fetch);
    std::printf("timesheet %02d.%d: %d persons; production %s to %s: %d rows; runs: %d\n", month, year,
                timesheetRows, qPrintable(from.toString(QStringLiteral("dd.MM.yyyy"))),
                qPrintable(to.toString(QStringLiteral("dd.MM.yyyy"))), productionRows, runs);
    bench::printResult("export", m);
    return 0;
}
