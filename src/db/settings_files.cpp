/*
 * Finds and reads the program's INI settings files and merges their connection values with the
 * built-in defaults and the command line. resolveConnection starts from the built-in values, lets
 * the system file override them, then the user file, then the command line, so each later source
 * wins key by key. Only the system file may give the service password. A key that is missing or
 * blank in a file leaves the earlier value in place, and a value that cannot be used throws
 * SettingsError naming the file, key and value. The remaining functions read and write remembered
 * values in the user file only.
 */
#include "db/settings_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace db {

namespace {

const QString kRelativePath = QStringLiteral("kolvan/kolvan.ini");

// One INI file read as it stands (a missing file reads as empty).
class SettingsFile {
public:
    explicit SettingsFile(const QString &path) : path_(path), s_(path, QSettings::IniFormat) {
        // A missing file is not an error; QSettings then simply holds no keys. Only a file that
        // exists and that QSettings reports it cannot read throws.
        if (QFileInfo::exists(path) && s_.status() != QSettings::NoError)
            throw SettingsError(QStringLiteral("Файл настроек %1 не читается: проверьте его запись.").arg(path));
    }

    // A value as written; a comma makes the INI reader split it into a list, which is
    // joined back.
    std::optional<QString> text(const QString &key) const {
        if (!s_.contains(key)) return std::nullopt;
        const QVariant v = s_.value(key);
        QString t = v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
        t = t.trimmed();
        if (t.isEmpty()) return std::nullopt; // "server=" leaves the value to the next source
        return t;
    }

    // Takes what this file sets for the connection.
    void applyTo(ConnectionDefaults &d, bool withPassword) const {
        if (auto v = text(QStringLiteral("connection/server"))) d.server = *v;
        if (auto v = text(QStringLiteral("connection/port"))) {
            auto port = portNumber(*v);
            // portNumber refuses text that is not an integer or lies outside 1 to 65535, such as 0
            // or 70000.
            if (!port) throw bad(QStringLiteral("port"), *v, QStringLiteral("номер порта от 1 до 65535"));
            d.port = *port;
        }
        if (auto v = text(QStringLiteral("connection/database"))) d.database = *v;
        if (auto v = text(QStringLiteral("connection/sslmode"))) {
            if (!isSslMode(*v))
                throw bad(QStringLiteral("sslmode"), *v,
                          QStringLiteral("одно из: disable, allow, prefer, require, verify-ca, verify-full"));
            d.sslMode = *v;
        }
        if (auto v = text(QStringLiteral("connection/sslrootcert"))) {
            // The certificate must already exist as a file at the moment the settings are read.
            if (!QFileInfo(*v).isFile())
                throw bad(QStringLiteral("sslrootcert"), *v, QStringLiteral("путь к существующему файлу сертификата"));
            d.sslRootCert = *v;
        }
        // Blanks may be part of a password: taken as written.
        if (withPassword && s_.contains(QStringLiteral("connection/service_password"))) {
            const QVariant v = s_.value(QStringLiteral("connection/service_password"));
            const QString p = v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
            // An empty password leaves the earlier one in place, while a password made only of
            // blanks is kept.
            if (!p.isEmpty()) d.servicePassword = p;
        }
    }

private:
    SettingsError bad(const QString &key, const QString &value, const QString &expected) const {
        return SettingsError(QStringLiteral("В файле настроек %1 неверное значение %2 = «%3»: нужно %4.")
                                 .arg(path_, key, value, expected));
    }

    QString path_;
    QSettings s_;
};

QString envDir(const char *name) { return QString::fromLocal8Bit(qgetenv(name)).trimmed(); }

} // namespace

QString userSettingsPath() {
    QString base = envDir("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored. Example: with the variable unset, the path is
    // ~/.config/kolvan/kolvan.ini.
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir(base).filePath(kRelativePath);
}

QString systemSettingsPath() {
    QStringList dirs;
    // Relative entries are dropped, and an unset or empty variable leaves /etc/xdg as the only
    // directory.
    for (const QString &d : envDir("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts))
        if (!QDir::isRelativePath(d)) dirs << d;
    if (dirs.isEmpty()) dirs << QStringLiteral("/etc/xdg");
    for (const QString &d : dirs) {
        const QString path = QDir(d).filePath(kRelativePath);
        if (QFileInfo::exists(path)) return path;
    }
    // When no directory holds the file, the path in the first directory is returned; SettingsFile
    // then reads it as empty.
    return QDir(dirs.first()).filePath(kRelativePath);
}

std::optional<int> portNumber(const QString &text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) return std::nullopt;
    return port;
}

ConnectionDefaults resolveConnection(const ConnectionOverrides &commandLine, const ConnectionDefaults &builtIn) {
    ConnectionDefaults d = builtIn;
    SettingsFile(systemSettingsPath()).applyTo(d, true);
    // false: the user file never supplies the service password.
    SettingsFile(userSettingsPath()).applyTo(d, false);
    if (commandLine.server) d.server = *commandLine.server;
    if (commandLine.port) d.port = *commandLine.port;
    if (commandLine.database) d.database = *commandLine.database;
    return d;
}

QString lastLogin() {
    QSettings s(userSettingsPath(), QSettings::IniFormat);
    return s.value(QStringLiteral("login/last")).toString();
}

void rememberLogin(const QString &login) {
    QSettings s(userSettingsPath(), QSettings::IniFormat);
    // QSettings stores the value no later than the destruction of s at the end of the function. A
    // failure shows only in QSettings::status, which is not read here.
    s.setValue(QStringLiteral("login/last"), login);
}

QByteArray windowGeometry(const QString &window) {
    QSettings s(userSettingsPath(), QSettings::IniFormat);
    return s.value(QStringLiteral("windows/") + window).toByteArray();
}

void rememberWindowGeometry(const QString &window, const QByteArray &geometry) {
    QSettings s(userSettingsPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("windows/") + window, geometry);
}

} // namespace db
