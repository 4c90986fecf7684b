#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform {

// The one database connection of the program. Its text is either an OLE DB provider
// string ("Provider=MSDASQL.1;...;Extended Properties=\"DRIVER=...\"") or a plain ODBC
// driver text ("DRIVER={...};DATABASE=...;..."). The provider layer is ours: for a provider
// string the ODBC text inside Extended Properties is what reaches the driver manager,
// while the whole text stays the connection's text.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setConnectionString(const QString &text) { text_ = text; }
    const QString &connectionString() const { return text_; }

    // The ODBC text handed to the driver manager for a connection text.
    static QString odbcText(const QString &connectionText);

    // Opens with the current text; throws DbError with the driver's message on failure.
    // Right after opening, the session reads and writes dates as day.month.year.
    void open();
    void close();
    bool isOpen() const;

    // Names the session on the server. The server keeps only ASCII characters of an
    // application name; a setting of the session's own keeps any text.
    void setApplicationName(const QString &name);
    // Sets a setting of this session ("kolvan.login"), any text.
    void setSessionSetting(const QString &name, const QString &value);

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
    QString name_;
    QString text_;
    QSqlDatabase db_;
    bool inTransaction_ = false;
};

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
