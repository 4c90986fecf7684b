#pragma once

#include "platform/data/field_value.h"
#include "platform/data/row_filter.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <deque>
#include <vector>

class QSqlQuery;

namespace platform {

class Connection;

// Named parameters of a statement (":data", ":ok"). Values keep the type they are given:
// a QDate binds as a date, a QString as text, an int as an integer.
class Parameters {
public:
    void set(const QString &name, const QVariant &value) { values_[name.toLower()] = value; }
    QVariant get(const QString &name) const { return values_.value(name.toLower()); }
    bool has(const QString &name) const { return values_.contains(name.toLower()); }
    void clear() { values_.clear(); }

private:
    QHash<QString, QVariant> values_;
};

// Base of queries and commands: statement text on the one connection, with parameters.
class Statement {
public:
    explicit Statement(Connection &c) : conn_(&c) {}
    virtual ~Statement() = default;

    // Statement text; lines are joined by line breaks.
    void setSql(const QString &text) { sql_ = text; }
    void clearSql() { sql_.clear(); }
    void addSql(const QString &line) { sql_ = sql_.isEmpty() ? line : sql_ + u'\n' + line; }
    const QString &sql() const { return sql_; }

    void setParam(const QString &name, const QVariant &v) { params_.set(name, v); }
    // Sets every parameter of values (name to value); others keep theirs.
    void setParams(const QVariantMap &values) {
        for (auto it = values.begin(); it != values.end(); ++it) params_.set(it.key(), it.value());
    }
    QVariant param(const QString &name) const { return params_.get(name); }
    Parameters &params() { return params_; }

    Connection &connection() const { return *conn_; }

protected:
    Connection *conn_;
    QString sql_;
    Parameters params_;
};

// A query whose result is fetched whole into memory when it opens: a static snapshot
// that later changes on the server do not touch until it is closed and opened again.
// The current row is numbered from 1 (recNo); a client-side filter narrows the rows the
// dataset shows without asking the server again.
class Dataset : public QObject, public Statement {
    Q_OBJECT
public:
    explicit Dataset(Connection &c, const QString &name = {}, QObject *parent = nullptr);

    void open();
    void close();
    bool isOpen() const { return open_; }

    // Reads the result through a cursor of the server, rowsPerChunk rows at a time, so that
    // the driver never holds more than a chunk besides the dataset's own rows: for the
    // statements of a year's reports. 0 (the default) reads the result in one piece. The
    // cursor lives in a transaction of its own, or in the one open on the connection.
    void setRowsPerChunk(int rowsPerChunk) { rowsPerChunk_ = rowsPerChunk; }

    // Rows as shown (after the filter).
    int recordCount() const { return int(visible_.size()); }
    bool isEmpty() const { return visible_.empty(); }
    int recNo() const { return cur_ + 1; } // 0 when there is no row
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // The current row's field; an unknown name throws DbError.
    FieldValue field(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    int fieldIndex(const QString &name) const;
    const QStringList &fieldNames() const { return names_; }

    // Moves to the first shown row whose field equals value; false (and no move) if none.
    bool locate(const QString &fieldName, const QVariant &value);

    void setFilter(const QString &text);
    const QString &filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // Direct access for the grid model: row is 0-based among the shown rows.
    const QVariant &valueAt(int row, int column) const;

signals:
    // Rows were re-read or re-filtered (or the dataset closed): views reset.
    void reset();
    // The current row moved; recNo is 0 when there is no row.
    void currentChanged(int recNo);

private:
    void applyFilter();
    void moveTo(int index);
    void openInChunks();
    // Takes the column names of a result, before its first rows.
    void takeColumns(const QSqlQuery &q);

    bool open_ = false;
    int rowsPerChunk_ = 0;
    QStringList names_;
    QHash<QString, int> index_;
    // Row-major, in blocks: a large result grows without being copied and without room
    // to spare.
    std::deque<QVariant> cells_;
    int columns_ = 0;
    std::vector<int> visible_;    // indices of the shown rows
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    QString filterText_;
    RowFilter filterRule_;
    bool filtered_ = false;
};

// A statement that is executed rather than opened. A result it returns (an insert with
// "returning id", a select of a function) is kept and read with returned().
class Command : public Statement {
public:
    explicit Command(Connection &c) : Statement(c) {}
    // Runs the statement; returns the number of rows it changed (-1 when unknown).
    int execute();
    FieldValue returned(const QString &name) const;
    // Whether the last execution returned a row (a "returning" statement that touched no
    // row returns none).
    bool hasReturned() const { return !names_.isEmpty(); }

private:
    QStringList names_;
    QVariantList values_;
};

} // namespace platform
