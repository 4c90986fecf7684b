#include "platform/data/dataset.h"

#include "platform/data/connection.h"
#include "platform/data/db_error.h"
#include "platform/data/sql_text.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {

// Prepares and runs a statement with its parameters bound by position; statements
// without parameters go to the server as they are.
QSqlQuery run(Connection &connection, const QString &sql, const Parameters &params) {
    const PositionalStatement ps = toPositional(sql);
    for (const QString &n : ps.names)
        if (!params.has(n)) throw DbError(QStringLiteral("Параметр '%1' не задан").arg(n));
    return connection.run([&](QSqlQuery &q) {
        if (ps.names.isEmpty()) return q.exec(sql);
        if (!q.prepare(ps.text)) return false;
        for (const QString &n : ps.names) q.addBindValue(params.get(n));
        return q.exec();
    });
}

QSqlQuery run(const Statement &st, const Parameters &params) { return run(st.connection(), st.sql(), params); }

// Texts repeat down a column (a worker's name on each of a year's rows, an operation's name
// on every row of it): each column keeps one copy of each text it has met, and a repeat
// shares it. A year's report holds a fraction of the memory so. A column of mostly distinct
// texts stops sharing once it has met kMostTexts of them, so that it costs no more than it did.
class SharedTexts {
public:
    explicit SharedTexts(int columns) : columns_(size_t(columns)) {}

    QVariant take(int column, QVariant value) {
        Column &c = columns_[size_t(column)];
        // A null text (SQL null) and an empty one compare equal: neither is shared.
        if (c.full || value.typeId() != QMetaType::QString || value.isNull()) return value;
        const QString text = value.toString();
        if (text.isEmpty()) return value;
        const auto found = c.texts.constFind(text);
        if (found != c.texts.constEnd()) return QVariant(*found);
        if (c.texts.size() >= kMostTexts) {
            c.full = true;
            QSet<QString>().swap(c.texts);
            return value;
        }
        c.texts.insert(text);
        return value;
    }

private:
    static constexpr qsizetype kMostTexts = 50000;
    struct Column {
        QSet<QString> texts;
        bool full = false;
    };
    std::vector<Column> columns_;
};

// Reads the rest of a result into cells; answers how many rows it held.
int appendRows(QSqlQuery &q, int columns, SharedTexts &texts, std::deque<QVariant> &cells) {
    int rows = 0;
    for (; q.next(); ++rows)
        for (int i = 0; i < columns; ++i) cells.push_back(texts.take(i, q.value(i)));
    return rows;
}

} // namespace

Dataset::Dataset(Connection &c, const QString &name, QObject *parent) : QObject(parent), Statement(c) {
    setObjectName(name);
}

void Dataset::takeColumns(const QSqlQuery &q) {
    const QSqlRecord rec = q.record();
    columns_ = rec.count();
    names_.clear();
    index_.clear();
    for (int i = 0; i < columns_; ++i) {
        names_ << rec.fieldName(i);
        index_.insert(rec.fieldName(i).toLower(), i);
    }
}


void Dataset::openInChunks() {
    Connection &c = connection();
    std::optional<Transaction> own;
    if (!c.inTransaction()) own.emplace(c);
    const QString cursor = QStringLiteral("kolvan_chunks");
    run(c, QStringLiteral("declare ") + cursor + QStringLiteral(" no scroll cursor for ") + sql(), params_);
    const QString fetch = QStringLiteral("fetch forward %1 from %2").arg(rowsPerChunk_).arg(cursor);
    SharedTexts texts(0);
    for (bool first = true;; first = false) {
        QSqlQuery q = c.run([&](QSqlQuery &chunk) {
            chunk.setForwardOnly(true);
            return chunk.exec(fetch);
        });
        if (first) {
            takeColumns(q);
            texts = SharedTexts(columns_);
        }
        if (appendRows(q, columns_, texts, cells_) < rowsPerChunk_) break;
    }
    c.run([&](QSqlQuery &q) { return q.exec(QStringLiteral("close ") + cursor); });
    if (own) own->commit();
}

void Dataset::open() {
    if (open_) return;
    cells_.clear();
    if (rowsPerChunk_ > 0) {
        openInChunks();
    } else {
        QSqlQuery q = run(*this, params_);
        takeColumns(q);
        SharedTexts texts(columns_);
        appendRows(q, columns_, texts, cells_);
    }
    open_ = true;
    applyFilter();
}

void Dataset::close() {
    if (!open_) return;
    open_ = false;
    // A closed dataset holds no memory: a year's report must not keep hundreds of
    // megabytes until the program ends.
    const bool large = cells_.size() > 100000;
    std::deque<QVariant>().swap(cells_);
    std::vector<int>().swap(visible_);
#ifdef __GLIBC__
    if (large) malloc_trim(0); // the texts of the cells were small blocks: give them back too
#endif
    cur_ = -1;
    eof_ = bof_ = true;
    emit reset();
    emit currentChanged(0);
}

void Dataset::applyFilter() {
    visible_.clear();
    const int rows = columns_ ? int(cells_.size() / columns_) : 0;
    visible_.reserve(rows);
    const bool use = filtered_ && !filterRule_.isEmpty();
    int base = 0;
    auto idx = [this](const QString &n) { return fieldIndex(n); };
    auto val = [this, &base](int col) -> const QVariant & { return cells_[size_t(base + col)]; };
    for (int r = 0; r < rows; ++r) {
        base = r * columns_;
        if (!use || filterRule_.matches(idx, val)) visible_.push_back(r);
    }
    cur_ = visible_.empty() ? -1 : 0;
    eof_ = bof_ = visible_.empty();
    emit reset();
    emit currentChanged(recNo());
}

void Dataset::moveTo(int index) {
    if (visible_.empty()) return;
    if (index < 0) index = 0;
    if (index >= int(visible_.size())) index = int(visible_.size()) - 1;
    eof_ = bof_ = false;
    if (index == cur_) return;
    cur_ = index;
    emit currentChanged(recNo());
}

void Dataset::setRecNo(int recNo) { moveTo(recNo - 1); }

void Dataset::first() {
    moveTo(0);
    bof_ = true;
    eof_ = visible_.empty();
}

void Dataset::last() {
    moveTo(int(visible_.size()) - 1);
    eof_ = true;
    bof_ = visible_.empty();
}

void Dataset::next() {
    if (cur_ + 1 < int(visible_.size())) {
        moveTo(cur_ + 1);
    } else {
        eof_ = true;
    }
}

void Dataset::prior() {
    if (cur_ > 0) {
        moveTo(cur_ - 1);
    } else {
        bof_ = true;
    }
}

int Dataset::fieldIndex(const QString &name) const {
    // Names are kept in lower case, as callers mostly write them: look the name up as it
    // is first, and only then in lower case.
    const auto it = index_.constFind(name);
    if (it != index_.constEnd()) return it.value();
    return index_.value(name.toLower(), -1);
}

FieldValue Dataset::field(const QString &name) const {
    int col = fieldIndex(name);
    if (col < 0) {
        if (!open_)
            throw DbError(QStringLiteral("%1: набор данных закрыт").arg(objectName()));
        throw DbError(QStringLiteral("%1: поле '%2' не найдено").arg(objectName(), name));
    }
    if (cur_ < 0) return FieldValue(name, QVariant());
    return FieldValue(name, cells_[size_t(visible_[size_t(cur_)]) * columns_ + col]);
}

const QVariant &Dataset::valueAt(int row, int column) const {
    return cells_[size_t(visible_[size_t(row)]) * columns_ + column];
}

bool Dataset::locate(const QString &fieldName, const QVariant &value) {
    int col = fieldIndex(fieldName);
    if (col < 0) throw DbError(QStringLiteral("%1: поле '%2' не найдено").arg(objectName(), fieldName));
    bool numeric = false;
    double want = value.toDouble(&numeric);
    if (value.typeId() == QMetaType::QString) numeric = false;
    for (int i = 0; i < int(visible_.size()); ++i) {
        const QVariant &v = valueAt(i, col);
        if (v.isNull()) continue;
        bool hit;
        if (numeric) {
            bool ok = false;
            double have = v.toDouble(&ok);
            hit = ok && have == want;
        } else {
            hit = v.toString() == value.toString();
        }
        if (hit) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

void Dataset::setFilter(const QString &text) {
    filterText_ = text;
    filterRule_ = RowFilter(text);
    if (open_ && filtered_) applyFilter();
}

void Dataset::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (open_) applyFilter();
}

int Command::execute() {
    QSqlQuery q = run(*this, params_);
    names_.clear();
    values_.clear();
    if (q.isSelect() && q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            names_ << rec.fieldName(i).toLower();
            values_ << q.value(i);
        }
    }
    return q.numRowsAffected();
}

FieldValue Command::returned(const QString &name) const {
    int i = names_.indexOf(name.toLower());
    if (i < 0) throw DbError(QStringLiteral("Поле '%1' не возвращено").arg(name));
    return FieldValue(name, values_[i]);
}

} // namespace platform
