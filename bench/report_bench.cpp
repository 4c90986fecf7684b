// Preparing the printed "Детальный отчет по рабочим" over about 10,000 rows of its
// statement (laying out every page, as the reports window does before the preview shows),
// beside fetching the same rows through the dataset layer.
#include "bench_common.h"
#include "db/data_module.h"
#include "platform/data/dataset.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_source.h"
#include "platform/widgets/bootstrap.h"
#include "reports/report_layouts.h"
#include "reports/report_statements.h"

#include <QApplication>

#include <cstdio>

// Looks for the shortest report period from the first entry that reaches the wanted row count,
// checks that the layout has one detail band per row, and times the layout against refetching.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    platform::bootstrapApplication();
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_bench DATABASE [RUNS] [ROWS]\n");
        return 2;
    }
    // The defaults are 9 runs and a target of 10,000 rows.
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    const int wanted = argc > 3 ? std::atoi(argv[3]) : 10000;
    db::DataModule dm(bench::localDatabase(argv[1]));
    // The same statement is counted while searching and then opened as the dataset, so the chosen
    // period yields the counted rows.
    const QString statement = reports::reportQuery(reports::Report::WorkersDetail);

    // The shortest period from the first entry on whose report has the wanted rows.
    const QDate first = dm.controlValue(QStringLiteral("select min(data) as d from accounts_dep.smena"), QStringLiteral("d")).asDate();
    const QDate last = dm.controlValue(QStringLiteral("select max(data) as d from accounts_dep.smena"), QStringLiteral("d")).asDate();
    if (!first.isValid()) {
        std::fprintf(stderr, "no entries in %s\n", argv[1]);
        return 1;
    }
    // Counts the report's rows for the period from first to end by wrapping the statement in
    // "select count(*)".
    auto rowsUpTo = [&](const QDate &end) {
        return dm.controlValue(QStringLiteral("select count(*) as n from (") + statement + QStringLiteral(") t"),
                               QStringLiteral("n"), {{QStringLiteral("data1"), first}, {QStringLiteral("data2"), end}})
            .asInt();
    };
    // Binary search for the earliest end date whose count reaches wanted, assuming the count never
    // falls as end grows. hi = last+1 is never itself counted, so when no date reaches wanted the
    // period ends at last+1.
    QDate lo = first.addDays(1), hi = last.addDays(1);
    while (lo < hi) {
        // mid is the lower middle, so lo <= mid < hi and every step shrinks the range. For lo Jan
        // 2 and hi Feb 1, mid is Jan 2 + 30/2 = Jan 17.
        const QDate mid = lo.addDays(lo.daysTo(hi) / 2);
        if (rowsUpTo(mid) >= wanted)
            hi = mid;
        else
            lo = mid.addDays(1);
    }
    const QDate end = lo;

    platform::Dataset w_Report(dm.ADO_DB, QStringLiteral("w_Report"));
    w_Report.setSql(statement);
    w_Report.setParam(QStringLiteral("data1"), first);
    w_Report.setParam(QStringLiteral("data2"), end);
    const platform::report::ReportDefinition def =
        reports::printedReport(reports::Report::WorkersDetail, reports::reportTitle(reports::Report::WorkersDetail, first, end));

    // Closing before opening makes each call run the statement again and fetch every row.
    auto fetch = [&] {
        w_Report.close();
        w_Report.open();
        return w_Report.recordCount();
    };
    auto prepare = [&] { return platform::report::layoutReport(def, platform::report::DatasetSource(w_Report)); };

    // Warm up both; the report must have a detail band per row.
    const int rows = fetch();
    const platform::report::Document doc = prepare();
    // Each Detail band adds 1 through the bool-to-int conversion; bands of other kinds add 0.
    int details = 0;
    for (const auto &page : doc.pages)
        for (const auto &band : page.bands) details += band.kind == platform::report::BandKind::Detail;
    if (details != rows) {
        std::fprintf(stderr, "%d rows but %d detail bands\n", rows, details);
        return 1;
    }
    std::printf("period %s to %s: %d rows, %d pages\n", qPrintable(first.toString(Qt::ISODate)),
                qPrintable(end.toString(Qt::ISODate)), rows, doc.pageCount());

    // timeBoth calls prepare before fetch in each run, so every layout reads the dataset that the
    // previous fetch (or the warm-up) left open.
    const bench::Medians m = bench::timeBoth(runs, [&] { prepare(); }, [&] { fetch(); });
    std::printf("preparing the report (layout of every page) against fetching its rows, runs: %d\n", runs);
    bench::printResult("report", m);
    return 0;
}
