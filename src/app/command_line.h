#pragma once

#include "db/settings_files.h"

#include <QString>
#include <QStringList>

namespace app {

// What the program was asked to do on its command line:
//   kolvan [--server СЕРВЕР] [--port ПОРТ] [--database БАЗА] [СЕРВЕР БАЗА]
//   kolvan --help | --version
// The options say where the built-in connection points (over the settings files); the
// two arguments SERVER DATABASE, when both are given, make the typed name and password
// the database account.
struct CommandLine {
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    QString error; // for Error: what is wrong, in Russian
    QString unknownOption; // for Error: the option not known here, if that is what is wrong
    db::ConnectionOverrides overrides;
    QStringList arguments; // SERVER DATABASE as given
};

// arguments: the command line without the program name.
CommandLine parseCommandLine(const QStringList &arguments);

// Whether an option is one the window system takes for itself ("-platform", "-style"),
// which it removes from the command line once the application object exists.
bool isWindowSystemOption(const QString &name);

QString helpText();
QString versionText();

} // namespace app
