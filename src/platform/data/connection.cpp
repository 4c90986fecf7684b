#include "platform/data/connection.h"

#include "platform/data/busy.h"
#include "platform/data/db_error.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <QUuid>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<Connection *> &registry() {
    static std::vector<Connection *> all;
    return all;
}

// Splits "key=value;key=\"quoted;value\";..." into its pieces, as OLE DB provider
// strings are written: a value may be enclosed in quotes, and then may contain ";" and,
// doubled, the quote itself.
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
            // A quote of the enclosing kind inside the value is written twice.
            QChar q = text[j];
            ++j;
            while (j < n) {
                if (text[j] == q) {
                    if (j + 1 < n && text[j + 1] == q) {
                        value += q;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += text[j++];
            }
            ++j;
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

// The SQLSTATE of a statement that failed ("55P03"), read from the driver's diagnostics,
// which stay with the statement until it is used again; empty when there is none.
QString sqlState(const QSqlQuery &q) {
    const QSqlResult *result = q.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid() || !h.constData()) return {};
    SQLHANDLE stmt = *static_cast<const SQLHANDLE *>(h.constData());
    if (!stmt) return {};
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length);
    if (!SQL_SUCCEEDED(r)) return {};
    return QString::fromLatin1(reinterpret_cast<const char *>(state));
}

} // namespace

Connection::Connection()
    : name_(QStringLiteral("conn-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      settings_{{QStringLiteral("DateStyle"), QStringLiteral("ISO, DMY")},
                {QStringLiteral("lock_timeout"), kLockTimeout},
                {QStringLiteral("default_transaction_read_only"), QStringLiteral("off")},
                {QStringLiteral("search_path"), QStringLiteral("accounts_dep, public")},
                {QStringLiteral("standard_conforming_strings"), QStringLiteral("on")}} {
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
        // A connection that cannot be made is a refusal of class 08, whatever the driver
        // gives as its state.
        throw DbError(msg.isEmpty() ? QStringLiteral("Не удалось подключиться к базе данных") : msg,
                      QStringLiteral("08001"));
    }
    inTransaction_ = false;
    statementsInTransaction_ = 0;
    lost_ = false;
    try {
        applySessionSettings();
    } catch (...) {
        db_.close();
        throw;
    }
}

void Connection::close() {
    if (db_.isOpen()) db_.close();
    inTransaction_ = false;
    statementsInTransaction_ = 0;
    lost_ = false;
}

bool Connection::isOpen() const { return db_.isOpen(); }

// One statement sets them all: "select set_config(?, ?, false), set_config(?, ?, false)".
void Connection::applySessionSettings() {
    QStringList calls;
    for (size_t i = 0; i < settings_.size(); ++i) calls << QStringLiteral("set_config(?, ?, false)");
    QSqlQuery q(db_);
    bool ok = q.prepare(QStringLiteral("select ") + calls.join(QStringLiteral(", ")));
    if (ok) {
        for (const auto &[name, value] : settings_) {
            q.addBindValue(name);
            q.addBindValue(value);
        }
        ok = q.exec();
    }
    if (!ok) throw DbError(sqlErrorText(q.lastError()));
}

void Connection::setApplicationName(const QString &name) {
    setSessionSetting(QStringLiteral("application_name"), name);
}

void Connection::setSessionSetting(const QString &name, const QString &value) {
    run([&](QSqlQuery &q) {
        if (!q.prepare(QStringLiteral("select set_config(?, ?, false)"))) return false;
        q.addBindValue(name);
        q.addBindValue(value);
        return q.exec();
    });
    auto same = [&](const auto &s) { return s.first.compare(name, Qt::CaseInsensitive) == 0; };
    settings_.erase(std::remove_if(settings_.begin(), settings_.end(), same), settings_.end());
    settings_.emplace_back(name, value);
}

// The connection is gone when the driver says so (it notices on the first statement that
// fails), or when the statement failed with a connection error (class 08).
bool Connection::connectionGone(const QString &sqlState) {
    if (sqlState.startsWith(QStringLiteral("08"))) return true;
    const QVariant h = db_.driver() ? db_.driver()->handle() : QVariant();
    if (!h.isValid() || !h.constData()) return false;
    SQLHANDLE dbc = *static_cast<const SQLHANDLE *>(h.constData());
    if (!dbc) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
}

void Connection::reopen() {
    const bool transactionBegun = inTransaction_;
    if (db_.isOpen()) db_.close();
    lost_ = true; // until the new connection is made
    open();
    if (transactionBegun) {
        if (!db_.transaction()) throw DbError(sqlErrorText(db_.lastError()));
        inTransaction_ = true;
    }
}

QSqlQuery Connection::run(const std::function<bool(QSqlQuery &)> &statement) {
    const BusySign busy; // a statement may wait seconds for a lock or a large result
    // A statement outside a transaction is a transaction of its own.
    if (!inTransaction_) return retryingSerializationFailure(*this, [&] { return runOnce(statement); });
    return runOnce(statement);
}

QSqlQuery Connection::runOnce(const std::function<bool(QSqlQuery &)> &statement) {
    if (lost_) reopen();
    if (!db_.isOpen()) throw DbError(QStringLiteral("Нет подключения к базе данных"));
    // Nothing of the transaction has reached the server yet: the driver begins it with
    // its first statement.
    const bool repeatable = !inTransaction_ || statementsInTransaction_ == 0;
    for (int attempt = 1;; ++attempt) {
        QString state, message;
        {
            QSqlQuery q(db_);
            q.setForwardOnly(true);
            ++statementsInTransaction_;
            if (statement(q)) return q;
            state = sqlState(q);
            message = sqlErrorText(q.lastError());
        }
        if (state == DataBusy::kState) throw DataBusy(message);
        if (state == SerializationFailure::kState || state == SerializationFailure::kDeadlock)
            throw SerializationFailure(state, message);
        if (!connectionGone(state)) throw DbError(message, state);
        // However the driver names it, a statement cut off with its connection is a
        // connection failure (class 08), which is what the user is told.
        const DbError error(message, state.startsWith(QStringLiteral("08")) ? state : kConnectionLost);
        lost_ = true;
        if (!repeatable || attempt > 1) throw error;
        reopen(); // throws the server's message while it cannot be reached
        statementsInTransaction_ = 0;
    }
}

void Connection::begin() {
    if (inTransaction_) throw DbError(QStringLiteral("Транзакция уже начата"));
    if (lost_) reopen();
    if (!db_.transaction()) throw DbError(sqlErrorText(db_.lastError()));
    inTransaction_ = true;
    statementsInTransaction_ = 0;
}

void Connection::commit() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    if (!db_.commit()) {
        QString msg = sqlErrorText(db_.lastError());
        const bool gone = connectionGone(QString());
        if (gone) lost_ = true;
        db_.rollback();
        throw DbError(msg, gone ? kConnectionLost : QString());
    }
}

void Connection::rollback() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    if (!db_.rollback() && !lost_) throw DbError(sqlErrorText(db_.lastError()));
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
