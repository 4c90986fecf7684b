#pragma once

#include <QString>

#ifndef KOLVAN_DEFAULT_SERVER
#define KOLVAN_DEFAULT_SERVER "localhost"
#endif

namespace db {

// The built-in service account of the database.
inline const QString kServiceLogin = QStringLiteral("sys");
inline const QString kServicePassword = QStringLiteral("tovlamu");
inline const QString kDefaultDatabase = QStringLiteral("kolvan_erp_dev");

// Where the built-in connection text points: the enterprise's database host (a build
// option) and the department's database. Tests point it at a database of their own.
struct ConnectionDefaults {
    QString server = QStringLiteral(KOLVAN_DEFAULT_SERVER);
    QString database = kDefaultDatabase;
};

// The fixed driver options, in their order.
QString driverOptions();

// "DRIVER={PostgreSQL UNICODE};DATABASE=...;SERVER=...;PORT=5432;UID=...;PWD=...;SSLmode=allow;"
// followed by the driver options. A value holding ";", "{" or "}" is enclosed in braces
// (a "}" inside doubled), so that it cannot add or change options.
QString driverText(const QString &server, const QString &database, const QString &login, const QString &password);

// The default driver text: the default database on the default server, service account.
QString defaultDriverText(const ConnectionDefaults &d);

// The default connection text: the provider string around the default driver text.
QString defaultConnectionText(const ConnectionDefaults &d);

} // namespace db
