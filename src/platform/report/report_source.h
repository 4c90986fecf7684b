#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace platform {
class Dataset;
}

namespace platform::report {

// The rows a report runs over: one detail band per row, in order.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual int rowCount() const = 0;
    // Column of a field, without regard to letter case; -1 when there is none.
    virtual int columnIndex(const QString &name) const = 0;
    virtual const QVariant &value(int row, int column) const = 0;
};

// The rows an open dataset shows (its client-side filter applies).
class DatasetSource : public ReportSource {
public:
    explicit DatasetSource(const Dataset &ds) : ds_(ds) {}
    int rowCount() const override;
    int columnIndex(const QString &name) const override;
    const QVariant &value(int row, int column) const override;

private:
    const Dataset &ds_;
};

// Rows held in memory: named columns and rows of values.
class TableSource : public ReportSource {
public:
    explicit TableSource(QStringList columns) : columns_(std::move(columns)) {}
    // A row with one value per column, in column order.
    TableSource &addRow(QVariantList values);

    int rowCount() const override { return int(rows_.size()); }
    int columnIndex(const QString &name) const override;
    const QVariant &value(int row, int column) const override { return rows_[size_t(row)][column]; }

private:
    QStringList columns_;
    std::vector<QVariantList> rows_;
};

} // namespace platform::report
