#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

namespace platform {

// A statement the server (or the driver) refused. Carries the server's own message,
// which the standard error box shows as it stands, and the SQLSTATE of the refusal when
// the server gave one, by which an action tells a refusal it expects from the others.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sqlState = {})
        : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState) {}
    const QString &message() const { return message_; }
    const QString &sqlState() const { return sqlState_; }

private:
    QString message_;
    QString sqlState_;
};

// A statement gave up waiting for a lock that another session holds (the lock timeout
// ran out). The action ends; what it wrote is rolled back.
class DataBusy : public DbError {
public:
    DataBusy() : DbError(QStringLiteral("Данные заняты другим пользователем, повторите позже")) {}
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
