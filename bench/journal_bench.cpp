// Opening one day's four journal queries: through the dataset layer (as the journal
// window does) and through a bare QSqlQuery reading the same rows.
#include "bench_common.h"
#include "db/data_module.h"
#include "db/statements.h"
#include "platform/data/dataset.h"
#include "platform/widgets/bootstrap.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

// Gets the busiest day, then times opening the four shift datasets against four bare forward-only
// queries on the same connection.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    platform::bootstrapApplication();
    if (argc < 2) {
        std::fprintf(stderr, "usage: journal_bench DATABASE [RUNS]\n");
        return 2;
    }
    // Defaults to 15 runs when no count is given.
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    db::DataModule dm(bench::localDatabase(argv[1]));

    // The busiest day of the data.
    dm.Control.setSql(QStringLiteral("select data, count(*) as cnt from accounts_dep.smena group by data order by 2 desc limit 1"));
    // The day and its count are read from the statement's first row, which the "order by 2 desc
    // limit 1" makes the busiest day.
    dm.Control.open();
    const QDate day = dm.Control.field(QStringLiteral("data")).asDate();
    const int entries = dm.Control.field(QStringLiteral("cnt")).asInt();
    dm.Control.close();
    std::printf("day %s: %d entries in four shifts\n", qPrintable(day.toString(Qt::ISODate)), entries);

    // The array order is the order of the shift numbers 1 to 4 that the bare way passes to
    // db::journalQuery.
    platform::Dataset *queries[] = {&dm.Smena1, &dm.Smena2, &dm.Smena3, &dm.Smena4};
    auto ours = [&] {
        int rows = 0;
        // All four are closed first, so every timed opening starts from closed datasets, just as
        // each bare query starts fresh.
        for (auto *q : queries) q->close();
        for (auto *q : queries) {
            q->setParam(QStringLiteral("data"), day);
            q->setParam(QStringLiteral("ok"), QStringLiteral("ta"));
            q->open();
            // The returned total is the sum of the four datasets' record counts.
            rows += q->recordCount();
        }
        return rows;
    };
    auto bare = [&] {
        int rows = 0;
        for (int shift = 1; shift <= 4; ++shift) {
            // A new query is made for each shift; forward-only is enough because the loop only
            // steps ahead.
            QSqlQuery q(dm.ADO_DB.database());
            q.setForwardOnly(true);
            q.prepare(db::journalQuery(shift));
            q.bindValue(QStringLiteral(":data"), day);
            q.bindValue(QStringLiteral(":ok"), QStringLiteral("ta"));
            if (!q.exec()) {
                std::fprintf(stderr, "bare query failed\n");
                std::exit(1);
            }
            const int cols = q.record().count();
            while (q.next()) {
                for (int c = 0; c < cols; ++c) {
                    // Every column of every row is read, so the bare way pays for fetching the
                    // values the datasets hold.
                    QVariant v = q.value(c);
                    (void)v;
                }
                ++rows;
            }
        }
        return rows;
    };
    // Warm up both, and check that they read the same rows.
    const int r1 = ours(), r2 = bare();
    // This check is what ties the bare statements to the datasets: the totals after warm-up must
    // agree.
    if (r1 != r2) {
        std::fprintf(stderr, "row counts differ: %d vs %d\n", r1, r2);
        return 1;
    }
    const bench::Medians m = bench::timeBoth(runs, ours, bare);
    std::printf("rows read per opening: %d, runs: %d\n", r1, runs);
    bench::printResult("journal", m);
    return 0;
}
