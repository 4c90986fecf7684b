/*
 * Builds the ODBC connection text for the PostgreSQL driver from ConnectionDefaults and a login.
 * Each value is escaped for the layer that will parse it: braces for ODBC, quoting for libpq
 * options nested in pqopt, and double quotes for the outer provider string. defaultConnectionText
 * puts the provider string around the driver text for the service account. connectionFailureReason
 * maps the driver's English or Russian messages to one Russian reason by checking substrings in a
 * fixed order.
 */
#include "db/connection_text.h"

#include <QStringList>

#include <initializer_list>

namespace db {

namespace {

// Closing braces inside are doubled before the value is enclosed, so "a}b" becomes "{a}}b}".
QString braced(const QString &v) {
    QString inner = v;
    inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

// A value the driver manager would cut at ";" or read as a braced value: braced, so that
// it cannot add or change options (the server then sees the braces and refuses the name).
QString odbcValue(const QString &v) {
    // For example, "db;x" becomes "{db;x}" and "{x" becomes "{{x}", while "a}b" with no leading
    // brace stays as it is.
    if (!v.contains(u';') && !v.startsWith(u'{')) return v;
    return braced(v);
}

// The driver decodes an unbraced password ("+" becomes a blank, "%41" an "A") and takes a
// braced one as it stands; other passwords keep their plain form.
QString odbcPassword(const QString &v) {
    static const QString special = QStringLiteral(";{}+%");
    // Leading or trailing blanks also force braces, so " pw" becomes "{ pw}".
    bool plain = v.trimmed() == v;
    for (QChar c : v)
        if (special.contains(c)) plain = false;
    return plain ? v : braced(v);
}

// A value of the libpq connection text that the driver passes on: quoted when it holds
// blanks, quotes or backslashes.
QString libpqValue(const QString &v) {
    // An empty value is written as '' so the option still has a value. Backslashes are doubled and
    // quotes escaped, so "C:\ca dir" becomes 'C:\\ca dir'.
    if (!v.isEmpty() && !v.contains(u' ') && !v.contains(u'\'') && !v.contains(u'\\')) return v;
    QString q = v;
    q.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    q.replace(QStringLiteral("'"), QStringLiteral("\\'"));
    return u'\'' + q + u'\'';
}

// A value of the provider string: quoted (a quote inside doubled) when it holds ";" or a
// quote.
QString providerValue(const QString &v) {
    // Only double quotes are doubled. A single quote triggers quoting but stays as it is inside
    // the double quotes.
    if (!v.contains(u';') && !v.contains(u'"') && !v.contains(u'\'')) return v;
    QString q = v;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The match is a case-insensitive substring test, and the first needle found decides.
bool containsAny(const QString &text, std::initializer_list<const char *> needles) {
    for (const char *n : needles)
        if (text.contains(QString::fromUtf8(n), Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace

bool isSslMode(const QString &mode) {
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    // The match is exact and case-sensitive, so "Require" is not accepted.
    return modes.contains(mode);
}

QString driverOptions() {
    return QStringLiteral(
               "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;"
               "Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;") +
           QStringLiteral(
               "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;"
               "Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;") +
           QStringLiteral(
               "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;"
               "D6=-101;OptionalErrors=0;XaOpt=1");
}

QString driverText(const ConnectionDefaults &where, const QString &login, const QString &password) {
    QString text = QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + odbcValue(where.database) +
                   QStringLiteral(";SERVER=") + odbcValue(where.server) + QStringLiteral(";PORT=") +
                   QString::number(where.port) + QStringLiteral(";UID=") + odbcValue(login) + QStringLiteral(";PWD=") +
                   odbcPassword(password) + QStringLiteral(";SSLmode=") + odbcValue(where.sslMode) + u';';
    // The CA path is quoted for libpq and then braced for ODBC, e.g. "pqopt={sslrootcert='/a
    // b/ca.crt'};".
    if (!where.sslRootCert.isEmpty())
        text += QStringLiteral("pqopt=") + braced(QStringLiteral("sslrootcert=") + libpqValue(where.sslRootCert)) + u';';
    // Every part above ends in ";", so the fixed options follow directly.
    return text + driverOptions();
}

QString driverText(const QString &server, const QString &database, const QString &login, const QString &password) {
    // The other fields keep their initial values: the default port and sslmode, no CA file.
    ConnectionDefaults where;
    where.server = server;
    where.database = database;
    return driverText(where, login, password);
}

QString defaultDriverText(const ConnectionDefaults &d) { return driverText(d, kServiceLogin, d.servicePassword); }

QString defaultConnectionText(const ConnectionDefaults &d) {
    QString driver = defaultDriverText(d);
    // The driver text goes inside the double-quoted Extended Properties value, so its own double
    // quotes are doubled first.
    driver.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    // The password goes through providerValue, while the service login is inserted without
    // quoting.
    return QStringLiteral("Provider=MSDASQL.1;Password=") + providerValue(d.servicePassword) +
           QStringLiteral(";Persist Security Info=True;User ID=") + kServiceLogin +
           QStringLiteral(";Extended Properties=\"") + driver + u'"';
}

QString serverForCaption(const ConnectionDefaults &where) {
    // For example, port 5433 gives "host:5433", and the default port gives just "host".
    if (where.port == kDefaultPort) return where.server;
    return where.server + u':' + QString::number(where.port);
}

QString connectionFailureReason(const QString &m) {
    // The certificate first: its messages also mention the connection.
    if (containsAny(m, {"certificate", "сертификат", "SSL error", "ошибка SSL", "tlsv1 alert", "sslv3 alert"}))
        return QStringLiteral("Сертификат сервера не принят: он не подписан указанным центром сертификации "
                              "или выдан другому имени сервера.");
    // This runs before the password test, so an SSL refusal is not reported as a bad login.
    if (containsAny(m, {"server does not support SSL", "сервер не поддерживает SSL"}))
        return QStringLiteral("Сервер не поддерживает защищённое соединение (SSL), а настройки его требуют.");
    // A missing role is reported as a wrong name or password, but only when the message has both
    // the role and the "does not exist" wording.
    if (containsAny(m, {"password authentication failed", "не прошёл проверку подлинности", "authentication failed",
                        "no password supplied", "пароль не указан"}) ||
        (containsAny(m, {"role \"", "роль \""}) && containsAny(m, {"does not exist", "не существует"})))
        return QStringLiteral("Неверное имя пользователя или пароль.");
    // This comes after the role test, because a missing role's message also contains "does not
    // exist".
    if (containsAny(m, {"database \"", "база данных \""}) && containsAny(m, {"does not exist", "не существует"}))
        return QStringLiteral("На сервере нет такой базы данных.");
    if (containsAny(m, {"pg_hba.conf"}))
        return QStringLiteral("Сервер не принимает подключения с этого компьютера для этого пользователя.");
    if (containsAny(m, {"connection refused", "в соединении отказано", "could not translate host name",
                        "преобразовать имя", "timeout expired", "тайм-аут", "no route to host", "нет маршрута",
                        "network is unreachable", "сеть недоступна", "could not connect", "is the server running",
                        "сервер действительно работает"}))
        return QStringLiteral("Сервер недоступен: проверьте его имя и порт, сеть и то, что сервер запущен.");
    // Messages matching none of the lists fall through to a general refusal.
    return QStringLiteral("Сервер отказал в подключении; подробности — в сведениях об ошибке.");
}

} // namespace db
