/*
 * Entry point: parses the command line, answers help and version, resolves where to connect and
 * hands over to `runProgram`. The command line is parsed twice. The first pass runs before the
 * application object exists, so help, version and bad options need no window system. The second
 * pass runs after `QApplication` has removed its own options. Exit codes: 0 for help and version,
 * 2 for a bad command line, 1 for bad connection settings, otherwise `runProgram`'s code.
 */
#include "app/command_line.h"
#include "app/forms.h"
#include "db/settings_files.h"
#include "platform/widgets/bootstrap.h"
#include "platform/widgets/messages.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

// Text goes out in the local 8-bit encoding and is flushed at once, so it appears even if the
// program ends right after.
void print(FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

// Answers --help and --version; nullopt when the program is to run.
std::optional<int> answered(const app::CommandLine &cl) {
    switch (cl.action) {
    case app::CommandLine::Help:
        print(stdout, app::helpText());
        return 0;
    case app::CommandLine::Version:
        print(stdout, app::versionText());
        return 0;
    default:
        return std::nullopt;
    }
}

// Exit code 2 marks a command-line error, apart from the 1 used for settings and start-up
// failures.
int refused(const app::CommandLine &cl) {
    print(stderr, cl.error + QStringLiteral("\nСправка: kolvan --help\n"));
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    // Help and version are answered before any window system is needed.
    QStringList raw;
    for (int i = 1; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    app::CommandLine cl = app::parseCommandLine(raw);
    if (auto code = answered(cl)) return *code;
    // An unknown option that the window system will take, such as `-platform`, is let through
    // here; the second parse no longer sees it.
    if (cl.action == app::CommandLine::Error && !app::isWindowSystemOption(cl.unknownOption))
        return refused(cl);

    QApplication a(argc, argv);
    platform::bootstrapApplication();
    // Again without the options the window system took for itself ("-platform ...").
    cl = app::parseCommandLine(QApplication::arguments().mid(1));
    if (auto code = answered(cl)) return *code;
    if (cl.action == app::CommandLine::Error) return refused(cl);
    db::ConnectionDefaults where;
    // A settings error goes both to standard error and to a message box, because the program may
    // have been started without a console.
    try {
        where = db::resolveConnection(cl.overrides);
    } catch (const db::SettingsError &e) {
        print(stderr, e.message() + u'\n');
        platform::errorBox(e.message());
        return 1;
    }
    return app::runProgram(where, cl.arguments);
}
