#include "db/connection_text.h"

namespace db {

namespace {

QString odbcValue(const QString &v) {
    if (!v.contains(u';') && !v.contains(u'{') && !v.contains(u'}')) return v;
    QString inner = v;
    inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

} // namespace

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

QString driverText(const QString &server, const QString &database, const QString &login, const QString &password) {
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + odbcValue(database) +
           QStringLiteral(";SERVER=") + odbcValue(server) + QStringLiteral(";PORT=5432;UID=") + odbcValue(login) +
           QStringLiteral(";PWD=") + odbcValue(password) + QStringLiteral(";SSLmode=allow;") + driverOptions();
}

QString defaultDriverText(const ConnectionDefaults &d) {
    return driverText(d.server, d.database, kServiceLogin, kServicePassword);
}

QString defaultConnectionText(const ConnectionDefaults &d) {
    return QStringLiteral("Provider=MSDASQL.1;Password=") + kServicePassword +
           QStringLiteral(";Persist Security Info=True;User ID=") + kServiceLogin +
           QStringLiteral(";Extended Properties=\"") + defaultDriverText(d) + u'"';
}

} // namespace db
