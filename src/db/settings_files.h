#pragma once

#include "db/connection_text.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace db {

// The program's settings files (INI):
//   system  $XDG_CONFIG_DIRS/kolvan/kolvan.ini (/etc/xdg/kolvan/kolvan.ini), written by the
//           administrator: [connection] server, port, database, sslmode, sslrootcert and
//           service_password;
//   user    $XDG_CONFIG_HOME/kolvan/kolvan.ini (~/.config/kolvan/kolvan.ini): the same
//           [connection] keys but the password, which is never read from there nor
//           written to it, and what the program remembers: [login] last, [windows] ...
// The first directory of XDG_CONFIG_DIRS holding the file gives the system file.
QString systemSettingsPath();
QString userSettingsPath();

// What the command line says about the connection.
struct ConnectionOverrides {
    std::optional<QString> server;
    std::optional<int> port;
    std::optional<QString> database;
};

// A settings file that cannot be read or holds a value that cannot be used; the message
// is the user's, in Russian, naming the file and the value.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// Where the built-in connection text points: every value from the command line if it
// gives it, else from the user file, else from the system file, else built in.
ConnectionDefaults resolveConnection(const ConnectionOverrides &commandLine,
                                     const ConnectionDefaults &builtIn = ConnectionDefaults{});

// A port number as the command line or a file writes it: 1 to 65535.
std::optional<int> portNumber(const QString &text);

// What the user file remembers. Writing never fails loudly: a file that cannot be written
// loses only the remembered value.
QString lastLogin();
void rememberLogin(const QString &login);
QByteArray windowGeometry(const QString &window);
void rememberWindowGeometry(const QString &window, const QByteArray &geometry);

} // namespace db
