/*
 * Small helpers that the spreadsheet exports share: progress captions, field reads by index, and
 * repaints limited in how often they happen.
 */
#include "exports/export_kit.h"

#include <QCoreApplication>

namespace exports {

QString exportProgressCaption(int done, int total) {
    return QStringLiteral("Excel (") + QString::number(done) + QStringLiteral(" из ") + QString::number(total) + u')';
}

void reportProgress(const ExportProgress &progress, int done, int total) {
    if (progress) progress(exportProgressCaption(done, total));
}

Column::Column(const platform::Dataset &d, const QString &name) : d_(d), name_(name), index_(d.fieldIndex(name)) {
    if (index_ < 0) d.field(name); // the dataset's own error for a field it lacks
}

// recNo counts rows from 1 and valueAt from 0, hence the minus one.
platform::FieldValue Column::value() const { return platform::FieldValue(name_, d_.valueAt(d_.recNo() - 1, index_)); }

QString generalForm(const platform::FieldValue &v) { return v.isNull() ? QString() : platform::formatNumber(v.asDouble()); }

void Repaints::afterRow() {
    // A timer that was never started means nothing has been repainted yet, so the first row always
    // repaints; later rows wait until 50 ms have passed.
    if (shown_.isValid() && shown_.elapsed() < kIntervalMs) return;
    QCoreApplication::processEvents();
    shown_.start();
}

} // namespace exports
