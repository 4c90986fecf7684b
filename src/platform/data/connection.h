#pragma once

#include "platform/data/db_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace platform {

// The one database connection of the program. Its text is either an OLE DB provider
// string ("Provider=MSDASQL.1;...;Extended Properties=\"DRIVER=...\"") or a plain ODBC
// driver text ("DRIVER={...};DATABASE=...;..."). The provider layer is ours: for a provider
// string the ODBC text inside Extended Properties is what reaches the driver manager,
// while the whole text stays the connection's text.
//
// Session settings: every session reads and writes dates as day.month.year, waits at
// most kLockTimeout for a lock held by another session, may write (whatever a login's
// own defaults say), finds the department's tables without a schema name and reads a
// backslash in a quoted text as a backslash. Settings made with
// setSessionSetting or setApplicationName are kept and made again whenever the
// connection is opened anew.
//
// A lost connection (the server restarted, the network dropped): a statement that fails
// because the connection is gone, outside a transaction, is run once more on a new
// connection. Inside a transaction that has already run a statement it is not repeated:
// its error is shown, the server has dropped what the transaction did, and the next
// statement opens a new connection first.
class Connection {
public:
    // How long a statement waits for a lock before it gives up with DataBusy.
    static inline const QString kLockTimeout = QStringLiteral("5s");
    // The SQLSTATE of a statement that failed because the connection was lost.
    static inline const QString kConnectionLost = QStringLiteral("08006");

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setConnectionString(const QString &text) { text_ = text; }
    const QString &connectionString() const { return text_; }

    // The ODBC text handed to the driver manager for a connection text.
    static QString odbcText(const QString &connectionText);

    // Opens with the current text and makes the session settings; throws DbError with the
    // driver's message on failure.
    void open();
    void close();
    bool isOpen() const;

    // Names the session on the server. The server keeps only ASCII characters of an
    // application name; a setting of the session's own keeps any text.
    void setApplicationName(const QString &name);
    // Sets a setting of this session ("kolvan.login", "lock_timeout"), any text; the
    // name and the value travel as bound parameters.
    void setSessionSetting(const QString &name, const QString &value);

    // Runs one statement: `statement` prepares, binds and executes it on the query it is
    // given (a fresh one on this connection) and answers whether it succeeded. Returns
    // the query that succeeded, for its results. Throws DbError with the server's message,
    // DataBusy when a lock wait ran out, SerializationFailure when another client changed
    // what the transaction read. A statement outside a transaction that meets a
    // serialization failure is run once more (retryingSerializationFailure); inside a
    // transaction the whole action is repeated by whoever began it. Opens the connection
    // anew as described above.
    QSqlQuery run(const std::function<bool(QSqlQuery &)> &statement);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    QSqlDatabase &database() { return db_; }
    const QString &qtName() const { return name_; }

    // Rolls back every connection that has an open transaction (the handler guard
    // calls this when an action fails half-way).
    static void rollbackAllOpenTransactions();

private:
    QSqlQuery runOnce(const std::function<bool(QSqlQuery &)> &statement);
    void applySessionSettings();
    // Opens the connection anew after it was lost; a transaction that was begun but has
    // run nothing yet is begun again on the new connection.
    void reopen();
    bool connectionGone(const QString &sqlState);

    QString name_;
    QString text_;
    QSqlDatabase db_;
    bool inTransaction_ = false;
    int statementsInTransaction_ = 0;
    bool lost_ = false;
    std::vector<std::pair<QString, QString>> settings_;
};

// The one place the program repeats what another client's change made fail. Runs an
// action that begins and commits its own transaction on `c` (or a statement outside
// one); when it fails with a serialization failure (another client changed what it read,
// or the server broke a deadlock), its transaction is rolled back and it runs once more,
// on what is committed by then. A second failure is thrown, and its message shown.
template <class Action>
auto retryingSerializationFailure(Connection &c, Action &&action) -> decltype(action()) {
    try {
        return action();
    } catch (const SerializationFailure &) {
        c.rollback();
    }
    return action();
}

// Runs the rest of a scope in one transaction: commit() ends it, leaving the scope
// without commit() rolls it back.
class Transaction {
public:
    explicit Transaction(Connection &c) : c_(c) { c_.begin(); }
    ~Transaction() {
        if (!done_) {
            try {
                c_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        c_.commit();
        done_ = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection &c_;
    bool done_ = false;
};

} // namespace platform
