#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

namespace platform {

// A statement the server (or the driver) refused. Carries the server's own message and
// the SQLSTATE of the refusal when the server gave one, by which an action tells a
// refusal it expects from the others and the handler guard finds the user's message
// (see refusal.h). The server's text goes into the details of the box.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sqlState = {}, const QString &serverText = {})
        : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState),
          serverText_(serverText.isEmpty() ? message : serverText) {}
    const QString &message() const { return message_; }
    const QString &sqlState() const { return sqlState_; }
    // The server's (or the driver's) own words, for the administrator.
    const QString &serverText() const { return serverText_; }

private:
    QString message_;
    QString sqlState_;
    QString serverText_;
};

// A statement gave up waiting for a lock that another session holds (the lock timeout
// ran out). The action ends; what it wrote is rolled back.
class DataBusy : public DbError {
public:
    static inline const QString kState = QStringLiteral("55P03");
    explicit DataBusy(const QString &serverText = {})
        : DbError(QStringLiteral("Данные заняты другим пользователем, повторите позже"), kState, serverText) {}
};

// Another client changed, meanwhile, what the transaction read (a serialization failure
// or a deadlock the server broke): the transaction was rolled back and may be run again.
// The program runs it once more; when that fails too, this message is shown.
class SerializationFailure : public DbError {
public:
    static inline const QString kState = QStringLiteral("40001");
    static inline const QString kDeadlock = QStringLiteral("40P01");
    explicit SerializationFailure(const QString &sqlState = kState, const QString &serverText = {})
        : DbError(QStringLiteral("Данные одновременно изменил другой пользователь, повторите действие"), sqlState,
                  serverText) {}
};

// A text that should have been a number (or a date) and is not: the user typed a lone
// comma into a quantity box, a personnel code holds letters.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// The server's own words for a failed statement, as the error box shows them.
inline QString sqlErrorText(const QSqlError &e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    return t;
}

} // namespace platform
