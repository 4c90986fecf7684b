#pragma once

// What every benchmark shares: the median of its timed runs, timing two ways of doing the
// same work, the line it ends with, and the local database it runs against.
#include "db/connection_text.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Medians {
    double ours = 0;
    double baseline = 0;
};

// Runs ours and baseline in turn, runs times each, so that both see the same load of the
// machine, and gives the median seconds of each.
inline Medians timeBoth(int runs, const std::function<void()> &ours, const std::function<void()> &baseline) {
    std::vector<double> tOurs, tBase;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        ours();
        tOurs.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        baseline();
        tBase.push_back(t.nsecsElapsed() / 1e9);
    }
    return {median(tOurs), median(tBase)};
}

// The last line of a benchmark: "NAME: ours A s, baseline B s, ours/baseline R".
inline void printResult(const char *name, const Medians &m) {
    std::printf("%s: ours %.4f s, baseline %.4f s, ours/baseline %.3f\n", name, m.ours, m.baseline, m.ours / m.baseline);
}

// The built-in connection text pointed at a database of the local server.
inline db::ConnectionDefaults localDatabase(const char *name) {
    db::ConnectionDefaults d;
    d.server = QStringLiteral("127.0.0.1");
    d.database = QString::fromLocal8Bit(name);
    return d;
}

} // namespace bench
