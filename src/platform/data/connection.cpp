#include "platform/data/connection.h"

#include "platform/data/db_error.h"
#include "platform/data/sql_text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<Connection *> &registry() {
    static std::vector<Connection *> all;
    return all;
}

// Splits "key=value;key=\"quoted;value\";..." into its pieces, as OLE DB provider
// strings are written: a value may be enclosed in double quotes, and then may contain ";".
QString providerValue(const QString &text, const QString &wantedKey) {
    int i = 0;
    const int n = text.size();
    while (i < n) {
        int eq = text.indexOf(u'=', i);
        if (eq < 0) break;
        QString key = text.mid(i, eq - i).trimmed();
        int j = eq + 1;
        QString value;
        if (j < n && (text[j] == u'"' || text[j] == u'\'')) {
            QChar q = text[j];
            int close = text.indexOf(q, j + 1);
            if (close < 0) close = n;
            value = text.mid(j + 1, close - j - 1);
            j = close + 1;
            int semi = text.indexOf(u';', j);
            j = semi < 0 ? n : semi + 1;
        } else {
            int semi = text.indexOf(u';', j);
            if (semi < 0) semi = n;
            value = text.mid(j, semi - j);
            j = semi + 1;
        }
        if (key.compare(wantedKey, Qt::CaseInsensitive) == 0) return value;
        i = j;
    }
    return {};
}

} // namespace

Connection::Connection()
    : name_(QStringLiteral("conn-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    registry().push_back(this);
}

Connection::~Connection() {
    auto &r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    if (db_.isOpen()) db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

QString Connection::odbcText(const QString &connectionText) {
    if (connectionText.trimmed().startsWith(QStringLiteral("Provider="), Qt::CaseInsensitive))
        return providerValue(connectionText, QStringLiteral("Extended Properties"));
    return connectionText;
}

void Connection::open() {
    if (db_.isOpen()) return;
    db_.setDatabaseName(odbcText(text_));
    if (!db_.open()) {
        QString msg = sqlErrorText(db_.lastError());
        db_.close();
        throw DbError(msg.isEmpty() ? QStringLiteral("Не удалось подключиться к базе данных") : msg);
    }
    inTransaction_ = false;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("set DateStyle to 'ISO, DMY'"))) {
        QString msg = sqlErrorText(q.lastError());
        db_.close();
        throw DbError(msg);
    }
}

void Connection::close() {
    if (db_.isOpen()) db_.close();
    inTransaction_ = false;
}

bool Connection::isOpen() const { return db_.isOpen(); }

void Connection::setApplicationName(const QString &name) {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("set application_name to ") + sqlQuote(name)))
        throw DbError(sqlErrorText(q.lastError()));
}

void Connection::setSessionSetting(const QString &name, const QString &value) {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("select set_config(%1, %2, false)").arg(sqlQuote(name), sqlQuote(value))))
        throw DbError(sqlErrorText(q.lastError()));
}

void Connection::begin() {
    if (inTransaction_) throw DbError(QStringLiteral("Транзакция уже начата"));
    if (!db_.transaction()) throw DbError(sqlErrorText(db_.lastError()));
    inTransaction_ = true;
}

void Connection::commit() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    if (!db_.commit()) {
        QString msg = sqlErrorText(db_.lastError());
        db_.rollback();
        throw DbError(msg);
    }
}

void Connection::rollback() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    if (!db_.rollback()) throw DbError(sqlErrorText(db_.lastError()));
}

void Connection::rollbackAllOpenTransactions() {
    for (Connection *c : registry()) {
        if (c->inTransaction()) {
            try {
                c->rollback();
            } catch (...) {
            }
        }
    }
}

} // namespace platform
