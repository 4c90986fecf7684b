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

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The statement of the report: one row per worker, mark, operation type, stage and colour.
const QString kWorkersDetail = QStringLiteral(
    "select s_caption fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, \n"
    "sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*\n"
    "smena.cena) as summa, color, sum(prize*(kol_vo-brak)*smena.cena/100) as s_prize \n"
    "from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where \n"
    "smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=izdel.id \n"
    "and smena.o_id=oper.id and w_id=s_code::integer and oper.vid=vid_oper.id \n"
    "and smena.data<:data2 and smena.data>=:data1 group by fio, smena.w_id, marka, \n"
    "vid_oper.vid, oper.naimen, color order by fio, marka, vid_oper.vid, oper.naimen");

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    platform::bootstrapApplication();
    if (argc < 2) {
        std::fprintf(stderr, "usage: report_bench DATABASE [RUNS] [ROWS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    const int wanted = argc > 3 ? std::atoi(argv[3]) : 10000;
    db::DataModule dm(bench::localDatabase(argv[1]));

    // The shortest period from the first entry on whose report has the wanted rows.
    const QDate first = dm.controlValue(QStringLiteral("select min(data) as d from accounts_dep.smena"), QStringLiteral("d")).asDate();
    const QDate last = dm.controlValue(QStringLiteral("select max(data) as d from accounts_dep.smena"), QStringLiteral("d")).asDate();
    if (!first.isValid()) {
        std::fprintf(stderr, "no entries in %s\n", argv[1]);
        return 1;
    }
    auto rowsUpTo = [&](const QDate &end) {
        return dm.controlValue(QStringLiteral("select count(*) as n from (") + kWorkersDetail + QStringLiteral(") t"),
                               QStringLiteral("n"), {{QStringLiteral("data1"), first}, {QStringLiteral("data2"), end}})
            .asInt();
    };
    QDate lo = first.addDays(1), hi = last.addDays(1);
    while (lo < hi) {
        const QDate mid = lo.addDays(lo.daysTo(hi) / 2);
        if (rowsUpTo(mid) >= wanted)
            hi = mid;
        else
            lo = mid.addDays(1);
    }
    const QDate end = lo;

    platform::Dataset w_Report(dm.ADO_DB, QStringLiteral("w_Report"));
    w_Report.setSql(kWorkersDetail);
    w_Report.setParam(QStringLiteral("data1"), first);
    w_Report.setParam(QStringLiteral("data2"), end);
    const QString title = QStringLiteral("   Детальный отчет по рабочим за период с %1 по %2")
                              .arg(first.toString(QStringLiteral("dd.MM.yyyy")), end.toString(QStringLiteral("dd.MM.yyyy")));
    const platform::report::ReportDefinition def = reports::workersDetailReport(title);

    auto fetch = [&] {
        w_Report.close();
        w_Report.open();
        return w_Report.recordCount();
    };
    auto prepare = [&] { return platform::report::layoutReport(def, platform::report::DatasetSource(w_Report)); };

    // Warm up both; the report must have a detail band per row.
    const int rows = fetch();
    const platform::report::Document doc = prepare();
    int details = 0;
    for (const auto &page : doc.pages)
        for (const auto &band : page.bands) details += band.kind == platform::report::BandKind::Detail;
    if (details != rows) {
        std::fprintf(stderr, "%d rows but %d detail bands\n", rows, details);
        return 1;
    }
    std::printf("period %s to %s: %d rows, %d pages\n", qPrintable(first.toString(Qt::ISODate)),
                qPrintable(end.toString(Qt::ISODate)), rows, doc.pageCount());

    std::vector<double> tPrepare, tFetch;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fetch();
        tFetch.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        const auto d2 = prepare();
        tPrepare.push_back(t.nsecsElapsed() / 1e9);
        if (d2.pageCount() != doc.pageCount()) return 1;
    }
    const double o = bench::median(tPrepare), b = bench::median(tFetch);
    std::printf("preparing the report (layout of every page) against fetching its rows, runs: %d\n", runs);
    std::printf("report: ours %.4f s, baseline %.4f s, ours/baseline %.3f\n", o, b, o / b);
    return 0;
}
