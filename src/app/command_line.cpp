/*
 * Turns the program's arguments into one CommandLine result: show help, show the version, an error
 * with its Russian message, or server, port and database overrides plus at most two positional
 * arguments. Checks run in a fixed order, and the first that fails or finishes returns. Parser
 * refusals come first, then help, then version, then the values of --server, --database and
 * --port, and last the positional arguments. Beside the parser it keeps a list of window-system
 * option names and the fixed help and version texts.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace app {

namespace {

// Each name is used three times: to declare the option, to ask whether it was set, and in the
// "--%1" error text.
const QString kServer = QStringLiteral("server");
const QString kPort = QStringLiteral("port");
const QString kDatabase = QStringLiteral("database");

} // namespace

CommandLine parseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({kServer, QString(), QStringLiteral("СЕРВЕР")});
    parser.addOption({kPort, QString(), QStringLiteral("ПОРТ")});
    parser.addOption({kDatabase, QString(), QStringLiteral("БАЗА")});
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")}, QString()});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QString()});

    CommandLine cl;
    // Marks the result as an error and returns a copy of cl, so every early return below carries
    // what had been filled in so far.
    auto fail = [&](const QString &message) {
        cl.action = CommandLine::Error;
        cl.error = message;
        return cl;
    };
    // QCommandLineParser::parse treats the first element as the program name, so one is put in
    // front of the arguments, which do not include it.
    if (!parser.parse(QStringList{QStringLiteral("kolvan")} + arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().first();
            cl.unknownOption = name;
            // The dashes follow the name's length: "x" is reported as "-x" and "foo" as "--foo".
            const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
            return fail(QStringLiteral("Неизвестный параметр «%1%2».").arg(dashes, name));
        }
        // The other refusal of the parser: an option given without its value; its text
        // names the option between quotes.
        const auto named = QRegularExpression(QStringLiteral("'([^']+)'")).match(parser.errorText());
        return fail(QStringLiteral("Параметру %1 не задано значение.").arg(named.hasMatch() ? named.captured(1) : QString()));
    }
    // Help wins over version and over every value check below, so "-h --server ''" gives help and
    // not an error.
    if (parser.isSet(QStringLiteral("help"))) {
        cl.action = CommandLine::Help;
        return cl;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        cl.action = CommandLine::Version;
        return cl;
    }
    for (const QString &name : {kServer, kDatabase}) {
        if (!parser.isSet(name)) continue;
        const QString v = parser.value(name).trimmed();
        // Values are trimmed first, so "--server '  '" is refused the same way as an empty value.
        if (v.isEmpty()) return fail(QStringLiteral("Параметр --%1 задан пустым.").arg(name));
        (name == kServer ? cl.overrides.server : cl.overrides.database) = v;
    }
    if (parser.isSet(kPort)) {
        // db::portNumber returns an empty optional for text it rejects, and the message then
        // quotes the untrimmed value.
        auto port = db::portNumber(parser.value(kPort));
        if (!port) return fail(QStringLiteral("Неверный номер порта «%1»: нужно число от 1 до 65535.").arg(parser.value(kPort)));
        cl.overrides.port = *port;
    }
    cl.arguments = parser.positionalArguments();
    if (cl.arguments.size() > 2)
        return fail(QStringLiteral("Лишний аргумент «%1»: ожидаются не более двух, СЕРВЕР и БАЗА.").arg(cl.arguments[2]));
    // Two arguments count as a pair only when both are non-empty. With ("srv", "") there is no
    // pair, so the conflict check below does not apply.
    const bool pairGiven = cl.arguments.size() == 2 && !cl.arguments[0].isEmpty() && !cl.arguments[1].isEmpty();
    // Only --server and --database conflict with the pair; --port may be combined with positional
    // arguments.
    if (pairGiven && (cl.overrides.server || cl.overrides.database))
        return fail(QStringLiteral("Сервер и база заданы дважды: укажите их либо параметрами --server и --database, "
                                   "либо аргументами СЕРВЕР БАЗА."));
    return cl;
}

// Matches the exact, case-sensitive name, given without leading dashes.
bool isWindowSystemOption(const QString &name) {
    static const QStringList names{
        QStringLiteral("platform"),   QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),     QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("reverse"),          QStringLiteral("session"),
        QStringLiteral("style"),      QStringLiteral("stylesheet"),         QStringLiteral("widgetcount"),
        QStringLiteral("display"),    QStringLiteral("geometry"),           QStringLiteral("title"),
        QStringLiteral("name"),       QStringLiteral("visual"),             QStringLiteral("ncols"),
        QStringLiteral("cmap"),       QStringLiteral("nograb"),             QStringLiteral("dograb"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("testability")};
    return names.contains(name);
}

QString helpText() {
    return QStringLiteral(
        "Использование: kolvan [параметры] [СЕРВЕР БАЗА]\n"
        "Журнал сдельных работ цеха: выработка по сменам, приёмка, табель, отчёты.\n"
        "\n"
        "Параметры:\n"
        "  --server СЕРВЕР     сервер базы данных\n"
        "  --port ПОРТ         порт сервера (по умолчанию 5432)\n"
        "  --database БАЗА     база данных\n"
        "  -h, --help          показать эту справку и выйти\n"
        "  -v, --version       показать версию программы и выйти\n"
        "\n"
        "Аргументы:\n"
        "  СЕРВЕР БАЗА         сервер и база данных; введённые при входе логин и пароль\n"
        "                      тогда — учётная запись базы данных. Без них программа\n"
        "                      подключается служебной учётной записью, а логин выбирает роль.\n"
        "\n"
        "Настройки подключения (сервер, порт, база, sslmode, файл центра сертификации)\n"
        "читаются из /etc/xdg/kolvan/kolvan.ini и ~/.config/kolvan/kolvan.ini;\n"
        "командная строка важнее файла пользователя, а он — общесистемного файла.\n");
}

// KOLVAN_VERSION must expand to a string literal for QStringLiteral. The text ends with a newline,
// as helpText does.
QString versionText() { return QStringLiteral("kolvan ") + QStringLiteral(KOLVAN_VERSION) + u'\n'; }

} // namespace app
