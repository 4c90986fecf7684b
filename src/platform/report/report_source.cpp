/*
 * Adapts rows for a report. DatasetSource reads an open Dataset and shows no rows while it is
 * closed. TableSource holds its rows in memory, finds columns by name without regard to case, and
 * accepts only rows with one value per column.
 */
#include "platform/report/report_source.h"

#include "platform/data/dataset.h"
#include "platform/report/report_definition.h"

namespace platform::report {

int DatasetSource::rowCount() const { return ds_.isOpen() ? ds_.recordCount() : 0; }

int DatasetSource::columnIndex(const QString &name) const { return ds_.fieldIndex(name); }

const QVariant &DatasetSource::value(int row, int column) const { return ds_.valueAt(row, column); }

TableSource &TableSource::addRow(QVariantList values) {
    // This check lets value() index any column of any stored row.
    if (values.size() != columns_.size())
        throw ReportError(QStringLiteral("Строка из %1 значений при %2 полях").arg(values.size()).arg(columns_.size()));
    rows_.push_back(std::move(values));
    return *this;
}

int TableSource::columnIndex(const QString &name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace platform::report
