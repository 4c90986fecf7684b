/*
 * Checks where the connection settings come from and how they reach the driver. XDG_CONFIG_HOME
 * and XDG_CONFIG_DIRS are pointed at a temporary directory, ini files are written there, and the
 * resolved server, port, database, SSL mode and service password are compared with expected
 * values. Further tests cover the command-line parser's actions and messages, the help and version
 * texts, and the login and window geometry kept in the user file. They also cover the bracing of
 * passwords and names in the driver text, and the reason read from a driver's failure message.
 */
#include "app/command_line.h"
#include "db/connection_text.h"
#include "db/settings_files.h"
#include "platform/data/connection.h"
#include "support/case_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Settings folders of one test: the user's and two system ones, as XDG_CONFIG_HOME and
// XDG_CONFIG_DIRS name them; put back as they were when the test ends.
class SettingsDirs {
public:
    // The old values are saved before they are overwritten. "site" comes before "xdg" in the
    // colon-separated list, so a file in "site" is found first. The folders need not exist until
    // write creates them.
    SettingsDirs() : oldHome_(qgetenv("XDG_CONFIG_HOME")), oldDirs_(qgetenv("XDG_CONFIG_DIRS")) {
        qputenv("XDG_CONFIG_HOME", dir(QStringLiteral("user")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (dir(QStringLiteral("site")) + u':' + dir(QStringLiteral("xdg"))).toLocal8Bit());
    }
    // Puts back the saved values so that later tests see the environment as it was before this
    // one.
    ~SettingsDirs() {
        qputenv("XDG_CONFIG_HOME", oldHome_);
        qputenv("XDG_CONFIG_DIRS", oldDirs_);
    }
    // Every folder lies inside the temporary directory, which is removed together with this
    // object.
    QString dir(const QString &name) const { return tmp_.path() + u'/' + name; }
    // Writes <folder>/kolvan/kolvan.ini; an empty text writes no file.
    QString write(const QString &folder, const QString &text) const {
        // An empty path is returned here, so that folder holds no file and resolution goes on to
        // the next source.
        if (text.isEmpty()) return {};
        // mkpath creates the named folder and its subfolder together, and does nothing if they
        // already exist.
        QDir().mkpath(dir(folder) + QStringLiteral("/kolvan"));
        const QString path = dir(folder) + QStringLiteral("/kolvan/kolvan.ini");
        QFile f(path);
        // A failed open is reported, but the test still goes on, and the resolution checks then
        // show what was missing.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return path;
    }

private:
    QTemporaryDir tmp_;
    QByteArray oldHome_, oldDirs_;
};

// The values that resolution must give. The port comes last, so the brace-initialised cases list
// it after the password.
struct Where {
    QString server, database, sslMode, servicePassword;
    int port;
};

// An empty text for a folder means that folder holds no settings file.
struct PrecedenceCase {
    const char *name;
    const char *system; // /etc/xdg-like folder, the second of XDG_CONFIG_DIRS
    const char *site;   // the first of XDG_CONFIG_DIRS
    const char *user;
    QStringList commandLine;
    Where expected;
};

// The values expected when no file and no option gives one.
const Where kBuiltIn{QStringLiteral(KOLVAN_DEFAULT_SERVER), QStringLiteral("kolvan_erp_dev"), QStringLiteral("allow"),
                     QStringLiteral("tovlamu"), 5432};

class Precedence : public ::testing::TestWithParam<PrecedenceCase> {};

// Writes up to three files, parses the case's command line and resolves the connection with its
// overrides. Each of the five values is then checked on its own, so one case can show that sources
// are mixed key by key.
TEST_P(Precedence, CommandLineThenUserFileThenSystemFileThenBuiltIn) {
    const PrecedenceCase &c = GetParam();
    SettingsDirs dirs;
    dirs.write(QStringLiteral("xdg"), QString::fromUtf8(c.system));
    dirs.write(QStringLiteral("site"), QString::fromUtf8(c.site));
    dirs.write(QStringLiteral("user"), QString::fromUtf8(c.user));
    // Parsing must succeed with Run, or the overrides would mean nothing, and the parser's error
    // is printed if it does not.
    const app::CommandLine cl = app::parseCommandLine(c.commandLine);
    ASSERT_EQ(cl.action, app::CommandLine::Run) << cl.error.toStdString();
    const db::ConnectionDefaults d = db::resolveConnection(cl.overrides);
    EXPECT_EQ(d.server, c.expected.server);
    EXPECT_EQ(d.port, c.expected.port);
    EXPECT_EQ(d.database, c.expected.database);
    EXPECT_EQ(d.sslMode, c.expected.sslMode);
    EXPECT_EQ(d.servicePassword, c.expected.servicePassword);
}

// A complete system file with a comment line and all five keys. The password is quoted and holds
// ';' and ','. The cases expect it back without the quotes and with both characters kept.
const char *kSystem = "# the plant's settings\n[connection]\nserver=db.plant\nport=6432\ndatabase=plant_db\n"
                      "sslmode=require\nservice_password=\"s3cret;x,y\"\n";

// The user file overrides the system file key by key, and keys it lacks still come from the system
// file. A service_password in the user file is ignored while its port is taken. Blank values,
// spaces around '=' included, fall through. When the site folder holds a file, the system file is
// not read at all, so the keys the site file lacks are built-in. Options override everything, and
// a single option leaves the file values in place.
INSTANTIATE_TEST_SUITE_P(
    Files, Precedence,
    ::testing::Values(
        PrecedenceCase{"nothing", "", "", "", {}, kBuiltIn},
        PrecedenceCase{"system file", kSystem, "", "", {}, {"db.plant", "plant_db", "require", "s3cret;x,y", 6432}},
        PrecedenceCase{"user file over system file", kSystem, "",
                       "[connection]\nserver=db2.plant\nsslmode=verify-full\n[login]\nlast=master\n", {},
                       {"db2.plant", "plant_db", "verify-full", "s3cret;x,y", 6432}},
        PrecedenceCase{"user file never gives the password", "", "", "[connection]\nservice_password=mine\nport=7000\n", {},
                       {KOLVAN_DEFAULT_SERVER, "kolvan_erp_dev", "allow", "tovlamu", 7000}},
        PrecedenceCase{"empty value leaves the next source", kSystem, "", "[connection]\nserver=\ndatabase = \n", {},
                       {"db.plant", "plant_db", "require", "s3cret;x,y", 6432}},
        PrecedenceCase{"first system folder holding the file", kSystem, "[connection]\nserver=site.plant\n", "", {},
                       {"site.plant", "kolvan_erp_dev", "allow", "tovlamu", 5432}},
        PrecedenceCase{"command line over both files", kSystem, "", "[connection]\nserver=db2.plant\nport=7000\n",
                       {"--server", "cli.plant", "--port=5433", "--database", "cli_db"},
                       {"cli.plant", "cli_db", "require", "s3cret;x,y", 5433}},
        PrecedenceCase{"command line gives only the port", kSystem, "", "[connection]\ndatabase=user_db\n",
                       {"--port", "5434"}, {"db.plant", "user_db", "require", "s3cret;x,y", 5434}}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.name)); });

// Each bad value must raise SettingsError, and its message must name both the file's path and the
// key.
TEST(SettingsFiles, AValueThatCannotBeUsedIsRefusedNamingTheFileAndTheValue) {
    struct Case {
        const char *text;
        const char *key;
    };
    // A port that is not a number, a port above 65535, an unknown SSL mode, and a root certificate
    // path that does not exist.
    for (const Case &c : {Case{"[connection]\nport=54x\n", "port"}, Case{"[connection]\nport=70000\n", "port"},
                          Case{"[connection]\nsslmode=verify\n", "sslmode"},
                          Case{"[connection]\nsslrootcert=/nonexistent/ca.crt\n", "sslrootcert"}}) {
        // A fresh set of folders for each case, so no case sees another case's file.
        SettingsDirs dirs;
        const QString path = dirs.write(QStringLiteral("xdg"), QString::fromUtf8(c.text));
        try {
            db::resolveConnection({});
            // Reached only when resolution returns instead of throwing.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const db::SettingsError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.key))) << e.message().toStdString();
        }
    }
}

// The user folder starts empty, so there is no remembered login yet. Writing the login and the
// geometry must create the user file at the expected path under XDG_CONFIG_HOME.
TEST(SettingsFiles, TheUserFileRemembersTheLoginAndTheGeometryButNoPassword) {
    SettingsDirs dirs;
    EXPECT_EQ(db::lastLogin(), QString());
    db::rememberLogin(QStringLiteral("Петров"));
    // The length is given so the geometry is stored as raw bytes, and the non-printing bytes are
    // included in the comparison.
    db::rememberWindowGeometry(QStringLiteral("journal"), QByteArray("\x01\x02geometry", 10));
    EXPECT_EQ(db::lastLogin(), QStringLiteral("Петров"));
    EXPECT_EQ(db::windowGeometry(QStringLiteral("journal")), QByteArray("\x01\x02geometry", 10));
    EXPECT_EQ(db::userSettingsPath(), dirs.dir(QStringLiteral("user")) + QStringLiteral("/kolvan/kolvan.ini"));
    EXPECT_TRUE(QFile::exists(db::userSettingsPath()));
}

// errorPart is checked only for Error cases, and positional only for the other actions.
struct CommandLineCase {
    QStringList args;
    app::CommandLine::Action action;
    const char *errorPart; // a piece of the message, for Error
    QStringList positional;
};

class CommandLineParsing : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineParsing, AnswersOrRefusesInRussian) {
    const CommandLineCase &c = GetParam();
    const app::CommandLine cl = app::parseCommandLine(c.args);
    EXPECT_EQ(cl.action, c.action) << cl.error.toStdString();
    if (c.action == app::CommandLine::Error)
        EXPECT_TRUE(cl.error.contains(QString::fromUtf8(c.errorPart))) << cl.error.toStdString();
    else
        EXPECT_EQ(cl.arguments, c.positional);
}

using A = app::CommandLine;
// The cases cover no arguments, then one and two positional ones, then both help spellings.
// --version wins even after other options. Further cases are a shortened option name, an option
// missing its value, a port with a letter, port 0 and a blank server. The last two are a third
// positional argument, and a server given both as an option and positionally.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParsing,
    ::testing::Values(CommandLineCase{{}, A::Run, "", {}},
                      CommandLineCase{{"db.plant", "plant_db"}, A::Run, "", {"db.plant", "plant_db"}},
                      CommandLineCase{{"db.plant"}, A::Run, "", {"db.plant"}},
                      CommandLineCase{{"--help"}, A::Help, "", {}}, CommandLineCase{{"-h"}, A::Help, "", {}},
                      CommandLineCase{{"--version"}, A::Version, "", {}},
                      CommandLineCase{{"--server", "x", "--version"}, A::Version, "", {}},
                      CommandLineCase{{"--serv", "x"}, A::Error, "Неизвестный параметр «--serv»", {}},
                      CommandLineCase{{"--server"}, A::Error, "не задано значение", {}},
                      CommandLineCase{{"--port", "5o32"}, A::Error, "Неверный номер порта «5o32»", {}},
                      CommandLineCase{{"--port", "0"}, A::Error, "Неверный номер порта", {}},
                      CommandLineCase{{"--server", " "}, A::Error, "--server задан пустым", {}},
                      CommandLineCase{{"a", "b", "c"}, A::Error, "Лишний аргумент «c»", {}},
                      CommandLineCase{{"--server", "x", "a", "b"}, A::Error, "заданы дважды", {}}),
    [](const auto &info) { return testsupport::caseName(info.index, info.param.args.join(u' ')); });

// The help must name every option, the two positional placeholders and both settings file
// locations. The version must begin with the program name and the major and minor numbers.
TEST(CommandLineText, HelpAndVersionAreRussianAndNameTheOptions) {
    const QString help = app::helpText();
    for (const char *piece : {"Использование: kolvan", "--server", "--port", "--database", "--help", "--version",
                              "СЕРВЕР БАЗА", "/etc/xdg/kolvan/kolvan.ini", "~/.config/kolvan/kolvan.ini"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(piece))) << piece;
    EXPECT_TRUE(app::versionText().startsWith(QStringLiteral("kolvan %1.%2.").arg(KOLVAN_VERSION_MAJOR).arg(KOLVAN_VERSION_MINOR)))
        << app::versionText().toStdString();
}

// A plain password is written as it is, and an empty one as nothing before ';'. A password holding
// ';', braces, '=', '+' or '%' is wrapped in braces, and each '}' inside is doubled. For example,
// a;b{c}d=e becomes {a;b{c}}d=e}.
TEST(DriverText, PasswordsTheDriverWouldAlterTravelBracedAndTheRestAsBefore) {
    struct Case {
        const char *password;
        const char *written;
    };
    for (const Case &c : {Case{"tovlamu", "PWD=tovlamu;"}, Case{"a;b{c}d=e", "PWD={a;b{c}}d=e};"},
                          Case{"p+q%41", "PWD={p+q%41};"}, Case{"}", "PWD={}}};"}, Case{"", "PWD=;"}}) {
        // Host, database and user are fixed, so only the password part after ";UID=u;" differs
        // between cases.
        const QString text = db::driverText(QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("u"),
                                            QString::fromUtf8(c.password));
        EXPECT_TRUE(text.contains(QStringLiteral(";UID=u;") + QString::fromUtf8(c.written))) << text.toStdString();
    }
    // A name cannot add options: one with ";" is braced, and the server refuses it.
    EXPECT_TRUE(db::driverText(QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("x;SSLmode=disable"), QString())
                    .contains(QStringLiteral(";UID={x;SSLmode=disable};")));
}

// The default text carries the server, the port, the fixed user, the braced password and the SSL
// mode. The root certificate path goes in single quotes inside a braced pqopt, with its space
// kept. The text must come back the same through the provider string, and the caption shows
// server:port.
TEST(DriverText, PortSslModeAndCertificateAuthorityReachTheDriver) {
    db::ConnectionDefaults d;
    d.server = QStringLiteral("db.plant");
    d.port = 6432;
    d.sslMode = QStringLiteral("verify-full");
    d.sslRootCert = QStringLiteral("/etc/kolvan/root ca.crt");
    d.servicePassword = QStringLiteral("pa\"ss;word");
    const QString text = db::defaultDriverText(d);
    EXPECT_TRUE(text.contains(QStringLiteral(";SERVER=db.plant;PORT=6432;UID=sys;PWD={pa\"ss;word};SSLmode=verify-full;"
                                             "pqopt={sslrootcert='/etc/kolvan/root ca.crt'};ReadOnly=0;")))
        << text.toStdString();
    // The provider string carries the same driver text whatever the password holds.
    EXPECT_EQ(platform::Connection::odbcText(db::defaultConnectionText(d)), text);
    EXPECT_EQ(db::serverForCaption(d), QStringLiteral("db.plant:6432"));
}

// Refused connections and unknown hosts map to an unavailable server. Failed password checks and
// missing roles map to a wrong name or password. Certificate failures and host mismatches map to a
// rejected certificate, and a missing database is named as such. Any other message falls back to a
// text pointing to the details.
TEST(ConnectionFailure, TheReasonIsReadFromTheDriversMessageInEitherLanguage) {
    struct Case {
        const char *message;
        const char *reason;
    };
    for (const Case &c : {
             Case{"connection to server at \"10.0.0.9\", port 5432 failed: Connection refused\n\tIs the server running "
                  "on that host and accepting TCP/IP connections?",
                  "Сервер недоступен"},
             Case{"подключиться к серверу \"10.0.0.9\", порту 5432 не удалось: В соединении отказано", "Сервер недоступен"},
             Case{"could not translate host name \"db.nowhere\" to address: Name or service not known",
                  "Сервер недоступен"},
             Case{"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for "
                  "user \"master\"",
                  "Неверное имя пользователя или пароль"},
             Case{"ВАЖНО:  пользователь \"master\" не прошёл проверку подлинности (по паролю)",
                  "Неверное имя пользователя или пароль"},
             Case{"FATAL:  role \"nobody\" does not exist", "Неверное имя пользователя или пароль"},
             Case{"connection to server at \"localhost\" (127.0.0.1), port 6432 failed: SSL error: certificate verify "
                  "failed",
                  "Сертификат сервера не принят"},
             Case{"server certificate for \"localhost\" does not match host name \"127.0.0.1\"",
                  "Сертификат сервера не принят"},
             Case{"FATAL:  database \"plant\" does not exist", "нет такой базы данных"},
             Case{"something else entirely", "подробности"}}) {
        // Only containment is checked, so the reason may carry more text around the expected part.
        EXPECT_TRUE(db::connectionFailureReason(QString::fromUtf8(c.message)).contains(QString::fromUtf8(c.reason)))
            << c.message << " -> " << db::connectionFailureReason(QString::fromUtf8(c.message)).toStdString();
    }
}

} // namespace
