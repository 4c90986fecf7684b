#pragma once

// What every benchmark shares: the median of its timed runs and the local database it
// runs against.
#include "db/connection_text.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The built-in connection text pointed at a database of the local server.
inline db::ConnectionDefaults localDatabase(const char *name) {
    db::ConnectionDefaults d;
    d.server = QStringLiteral("127.0.0.1");
    d.database = QString::fromLocal8Bit(name);
    return d;
}

} // namespace bench
