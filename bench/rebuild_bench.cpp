// The month rebuild of the hours timesheet: ours (one transaction, one statement a week of
// days for all workers and shifts) beside the statement-per-row way (per day one grouped query, then
// per worker and shift of the day a count query and an insert or update, each committed on
// its own), in one process on the same data, for departments of several sizes. Both must
// leave the same rows, equal to what the entries give.
#include "bench_common.h"
#include "db/data_module.h"
#include "platform/data/dataset.h"
#include "platform/widgets/bootstrap.h"
#include "timesheet/month_rebuild.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The rebuild as the timesheet window first did it, statement by statement on the data
// module's scratch objects; returns the number of statements sent.
int rebuildRowByRow(db::DataModule &dm, int month, int year) {
    int statements = 0;
    const QString m = QString::number(month), y = QString::number(year);
    dm.DelSmena.setSql(QStringLiteral("delete from accounts_dep.h_tabel where month=") + m + QStringLiteral(" and year=") + y);
    dm.DelSmena.execute();
    ++statements;
    platform::Dataset dt(dm.ADO_DB, QStringLiteral("dt"));
    dt.setSql(QStringLiteral(" select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by smena,w_id;"));
    const int days = QDate(year, month, 1).daysInMonth();
    for (int i = 1; i <= days; ++i) {
        dt.setParam(QStringLiteral("data"), QDate(year, month, i));
        dt.open();
        ++statements;
        for (dt.first(); !dt.eof(); dt.next()) {
            const QString s = dt.field(QStringLiteral("smena")).asString();
            const QString w = dt.field(QStringLiteral("w_id")).asString();
            const QString t = QString::number(dt.field(QStringLiteral("tim")).asInt64());
            const int cnt = dm.controlValue(QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel where w_id=") +
                                                w + QStringLiteral(" and smena=") + s + QStringLiteral(" and month=") + m +
                                                QStringLiteral(" and year=") + y,
                                            QStringLiteral("cnt"))
                                .asInt();
            ++statements;
            if (cnt != 0)
                dm.H_Tabel_ins.setSql(QStringLiteral("update accounts_dep.h_tabel set d") + QString::number(i) +
                                      QStringLiteral("='") + t + QStringLiteral("' where w_id=") + w +
                                      QStringLiteral(" and smena=") + s + QStringLiteral(" and month=") + m +
                                      QStringLiteral(" and year=") + y);
            else
                dm.H_Tabel_ins.setSql(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d") +
                                      QString::number(i) + QStringLiteral(") ") + QStringLiteral("values(") + s +
                                      QStringLiteral(", ") + w + QStringLiteral(", ") + m + QStringLiteral(", ") + y +
                                      QStringLiteral(", ") + t + QStringLiteral(")"));
            dm.H_Tabel_ins.execute();
            ++statements;
        }
        dt.close();
    }
    return statements;
}

// The month's rows, without their ids: how many, and a digest of their content.
QString monthRows(db::DataModule &dm, const QString &table, int month, int year) {
    QString out;
    dm.runControl(
        QStringLiteral("select count(*) as n, md5(coalesce(string_agg(concat_ws('|', w_id, smena, d1,d2,d3,d4,d5,d6,d7,d8,"
                       "d9,d10,d11,d12,d13,d14,d15,d16,d17,d18,d19,d20,d21,d22,d23,d24,d25,d26,d27,d28,d29,d30,d31), "
                       "' ' order by w_id, smena), '')) as digest from ") +
            table + QStringLiteral(" where month=:month and year=:year"),
        [&](platform::Dataset &q) {
            out = q.field(QStringLiteral("n")).asString() + QStringLiteral(" rows, ") + q.field(QStringLiteral("digest")).asString();
        },
        {{QStringLiteral("month"), month}, {QStringLiteral("year"), year}});
    return out;
}

using Measured = bench::Medians;

Measured measure(const char *database, int runs, int baselineRuns) {
    db::DataModule dm(bench::localDatabase(database));
    // The first month of the data is whole.
    const QDate first = dm.controlValue(QStringLiteral("select min(data) as d from accounts_dep.smena"), QStringLiteral("d")).asDate();
    if (!first.isValid()) {
        std::fprintf(stderr, "no entries in %s\n", database);
        std::exit(1);
    }
    const int month = first.month(), year = first.year();
    const QVariantMap period{{QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
    const int workers = dm.controlValue(QStringLiteral("select count(distinct w_id) as n from accounts_dep.smena where "
                                                       "extract(month from data)=:month and extract(year from data)=:year"),
                                        QStringLiteral("n"), period)
                            .asInt();
    const int entries = dm.controlValue(QStringLiteral("select count(*) as n from accounts_dep.smena where "
                                                       "extract(month from data)=:month and extract(year from data)=:year"),
                                        QStringLiteral("n"), period)
                            .asInt();
    const QString expected = monthRows(dm, QStringLiteral("accounts_dep.v_h_tabel_expected"), month, year);

    int oursStatements = 0, baselineStatements = 0;
    std::vector<double> tOurs, tBaseline;
    auto timed = [](const std::function<void()> &f) {
        QElapsedTimer t;
        t.start();
        f();
        return t.nsecsElapsed() / 1e9;
    };
    auto check = [&](const char *way) {
        const QString got = monthRows(dm, QStringLiteral("accounts_dep.h_tabel"), month, year);
        if (got != expected) {
            std::fprintf(stderr, "%s: %s left %s, the entries give %s\n", database, way, qPrintable(got), qPrintable(expected));
            std::exit(1);
        }
    };
    // Take turns, so that both meet the table in the same state; ours is warmed up once (the
    // statement-per-row way is slow enough that a first run's cold start does not show).
    for (int i = 0; i <= std::max(runs, baselineRuns); ++i) {
        if (i < baselineRuns) {
            tBaseline.push_back(timed([&] { baselineStatements = rebuildRowByRow(dm, month, year); }));
            check("the statement-per-row rebuild");
        }
        if (i <= runs) {
            const double t = timed([&] { oursStatements = timesheet::rebuildMonth(dm, month, year).statements; });
            if (i > 0) tOurs.push_back(t);
            check("the rebuild");
        }
    }
    Measured m{bench::median(tOurs), bench::median(tBaseline)};
    std::printf("%s: %02d.%d, %d workers, %d entries, %s\n", database, month, year, workers, entries, qPrintable(expected));
    std::printf("  ours     %8.4f s  %6d statements  (median of %d)\n", m.ours, oursStatements, runs);
    std::printf("  baseline %8.4f s  %6d statements  (median of %d)\n", m.baseline, baselineStatements, baselineRuns);
    std::printf("  baseline/ours %.1f\n", m.baseline / m.ours);
    std::fflush(stdout);
    return m;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    platform::bootstrapApplication();
    if (argc < 4) {
        std::fprintf(stderr, "usage: rebuild_bench DB50 DB300 DB2000 [RUNS]\n"
                             "  three databases of 50, 300 and 2,000 workers; the first month of each is rebuilt\n");
        return 2;
    }
    const int runs = argc > 4 ? std::atoi(argv[4]) : 7;
    // The statement-per-row way takes long on a large department: fewer runs there.
    measure(argv[1], runs, runs);
    const Measured middle = measure(argv[2], runs, std::max(1, runs / 2));
    const Measured large = measure(argv[3], runs, 1);

    std::printf("goal at 300 workers: at least 100 times faster; got %.1f\n", middle.baseline / middle.ours);
    std::printf("goal at 2,000 workers: at most 7 times the time at 300; got %.2f\n", large.ours / middle.ours);
    bench::printResult("rebuild", middle);
    return 0;
}
