#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The one helper that puts a text value into statement text: between single quotes,
// with every quote inside doubled, so that what the user typed reaches the server as
// typed and never as SQL.
QString sqlQuote(const QString &value);

// A statement with named parameters (":data", ":id_smena") rewritten for the driver:
// every parameter becomes "?" and its name is listed in order of appearance (a name that
// appears twice is listed twice). Colons inside quoted literals ('HH24:MI:SS'), quoted
// identifiers, dollar-quoted bodies, comments and "::" casts are left alone.
struct PositionalStatement {
    QString text;
    QStringList names; // lower-case, without the colon
};
PositionalStatement toPositional(const QString &statement);

} // namespace platform
