// "Отчет по рабочим" for a whole year of a large department, as the reports window shows
// it: the statement fetched, then the preview laying the report out a slice at a time.
// Prints the time to the first laid-out page, the whole layout against fetching the rows,
// the longest the event loop waited meanwhile, and the peak resident memory of the process.
#include "bench_common.h"
#include "db/data_module.h"
#include "platform/data/dataset.h"
#include "platform/report/report_source.h"
#include "platform/widgets/bootstrap.h"
#include "platform/widgets/report_preview.h"
#include "reports/report_layouts.h"
#include "reports/report_registry.h"
#include "reports/report_statements.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A line of /proc/self/status in megabytes ("VmHWM": the peak, "VmRSS": now).
double statusMegabytes(const char *key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct PreviewRun {
    double firstPage = 0; // s from the start of the layout to the first page shown
    double whole = 0;     // s to the end of the layout
    double longestWait = 0; // s, the longest turn of the event loop meanwhile
    int pages = 0;
};

PreviewRun preview(const platform::report::ReportDefinition &def, const platform::Dataset &rows) {
    PreviewRun run;
    const platform::report::DatasetSource source(rows);
    QElapsedTimer t;
    t.start();
    platform::ReportPreview dlg(def, source);
    dlg.show();
    QElapsedTimer turn;
    while (dlg.shownPages() < 1 || !dlg.layout()->finished()) {
        if (run.firstPage == 0 && dlg.shownPages() >= 1) run.firstPage = t.nsecsElapsed() / 1e9;
        turn.start();
        QCoreApplication::processEvents();
        run.longestWait = std::max(run.longestWait, turn.nsecsElapsed() / 1e9);
    }
    if (run.firstPage == 0) run.firstPage = t.nsecsElapsed() / 1e9;
    run.whole = t.nsecsElapsed() / 1e9;
    run.pages = dlg.layout()->pageCount();
    return run;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    platform::bootstrapApplication();
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_year_bench DATABASE [RUNS]\n");
        return 2;
    }
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    db::DataModule dm(bench::localDatabase(argv[1]));

    // The year: from the month of the first entry, twelve months on.
    const QDate firstEntry =
        dm.controlValue(QStringLiteral("select min(data) as d from accounts_dep.smena"), QStringLiteral("d")).asDate();
    if (!firstEntry.isValid()) {
        std::fprintf(stderr, "no entries in %s\n", argv[1]);
        return 1;
    }
    const QDate from(firstEntry.year(), firstEntry.month(), 1);
    const QDate to = from.addMonths(12);
    using reports::Report;
    platform::Dataset t_Report(dm.ADO_DB, QStringLiteral("t_Report"));
    t_Report.setSql(reports::reportQuery(Report::Workers));
    t_Report.setRowsPerChunk(reports::kReportRowsPerChunk); // as the reports window reads it
    const platform::report::ReportDefinition def =
        reports::printedReport(Report::Workers, reports::reportTitle(Report::Workers, from, to));

    std::vector<double> fetches, wholes, firsts, waits;
    int rows = 0, pages = 0;
    double afterClose = 0;
    for (int i = 0; i < runs; ++i) {
        t_Report.close();
        reports::prepareReportQuery(t_Report, from, to, reports::ProductKind::All);
        QElapsedTimer t;
        t.start();
        t_Report.open();
        fetches.push_back(t.nsecsElapsed() / 1e9);
        rows = t_Report.recordCount();
        const PreviewRun run = preview(def, t_Report);
        wholes.push_back(run.whole);
        firsts.push_back(run.firstPage);
        waits.push_back(run.longestWait);
        pages = run.pages;
#ifdef __GLIBC__
        malloc_trim(0); // as the preview does once it is closed
#endif
        afterClose = statusMegabytes("VmRSS");
    }
    t_Report.close();
    const double peak = statusMegabytes("VmHWM");
    const bench::Medians m{bench::median(wholes), bench::median(fetches)};
    const double first = bench::median(firsts);
    std::printf("%s to %s: %d rows, %d pages; runs: %d\n", qPrintable(from.toString(Qt::ISODate)),
                qPrintable(to.toString(Qt::ISODate)), rows, pages, runs);
    std::printf("first page %.3f s (at most 2 s); layout %.3f s against fetching %.3f s (at most 3 times); "
                "longest wait of the event loop %.3f s\n",
                first, m.ours, m.baseline, *std::max_element(waits.begin(), waits.end()));
    std::printf("peak memory %.0f MB (at most 500 MB); %.0f MB with the preview closed and the rows still held\n", peak,
                afterClose);
    std::printf("report-year: ours %.4f s, baseline %.4f s, ours/baseline %.3f, first page %.3f s, peak memory %.0f MB\n",
                m.ours, m.baseline, m.ours / m.baseline, first, peak);
    return 0;
}
