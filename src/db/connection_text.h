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
inline constexpr int kDefaultPort = 5432;
inline const QString kDefaultSslMode = QStringLiteral("allow");

// Where the built-in connection text points and how it gets there: the enterprise's
// database host (a build option unless the settings name another), the department's
// database, TLS, and the service account's password. The settings files and the command
// line change these; tests point them at a database of their own.
struct ConnectionDefaults {
    QString server = QStringLiteral(KOLVAN_DEFAULT_SERVER);
    int port = kDefaultPort;
    QString database = kDefaultDatabase;
    // The driver's sslmode: disable, allow, prefer, require, verify-ca or verify-full.
    QString sslMode = kDefaultSslMode;
    // The file of the certificate authority that the server's certificate must come
    // from; empty: the driver's own default.
    QString sslRootCert;
    QString servicePassword = kServicePassword;
};

// The sslmode values the driver knows.
bool isSslMode(const QString &mode);

// The fixed driver options, in their order.
QString driverOptions();

// "DRIVER={PostgreSQL UNICODE};DATABASE=...;SERVER=...;PORT=...;UID=...;PWD=...;SSLmode=...;"
// (then "pqopt={sslrootcert=...};" when a CA file is set) followed by the driver options.
// A value that could add or change options (";" in it, a leading "{") is enclosed in
// braces; the password is enclosed whenever the driver would otherwise read it altered
// ("+", "%", braces, ";", blanks at its ends), which it takes back out of braces as typed.
QString driverText(const ConnectionDefaults &where, const QString &login, const QString &password);
// The same at the default port and sslmode.
QString driverText(const QString &server, const QString &database, const QString &login, const QString &password);

// The default driver text: the default database on the default server, service account.
QString defaultDriverText(const ConnectionDefaults &d);

// The default connection text: the provider string around the default driver text.
QString defaultConnectionText(const ConnectionDefaults &d);

// "Сервер: host, БД: name" of the captions; the port follows the host when it is not
// the default one ("host:5433").
QString serverForCaption(const ConnectionDefaults &where);

// Why a connection could not be made, in Russian, from the driver's message (which may
// come in English or in Russian, after the machine's language): the server cannot be
// reached, the name or the password is wrong, the server's certificate was refused ...
QString connectionFailureReason(const QString &driverMessage);

} // namespace db
