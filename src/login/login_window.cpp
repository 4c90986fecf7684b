#include "login/login_window.h"

#include "db/data_module.h"
#include "db/schema_level.h"
#include "db/settings_files.h"
#include "platform/data/db_error.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace login {

namespace form = platform::form;

LoginWindow::LoginWindow(db::DataModule &dm, const QStringList &arguments, QWidget *parent)
    : QDialog(parent), dm_(dm), arguments_(arguments) {
    form::window(this, QStringLiteral("TForm23"), QStringLiteral("Авторизация"));
    BuildMajor = KOLVAN_VERSION_MAJOR;
    BuildMinor = KOLVAN_VERSION_MINOR;

    // Where the program connects.
    serverLabel = form::named<QLabel>(this, QStringLiteral("Label3"));

    // Name and password.
    loginEdit = form::labelled<QLineEdit>(this, QStringLiteral("Label1"), QStringLiteral("Логин"), QStringLiteral("Edit1"),
                                          &loginLabel);
    passwordEdit = form::labelled<QLineEdit>(this, QStringLiteral("Label2"), QStringLiteral("Пароль"),
                                             QStringLiteral("Edit2"), &passwordLabel);
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto *credentials = new QGridLayout;
    credentials->addWidget(loginLabel, 0, 0);
    credentials->addWidget(loginEdit, 0, 1);
    credentials->addWidget(passwordLabel, 1, 0);
    credentials->addWidget(passwordEdit, 1, 1);

    // Buttons.
    enterButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Вход"));
    cancelButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Отмена"));
    enterButton->setDefault(true);
    QObject::connect(enterButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    QObject::connect(cancelButton, &QPushButton::clicked, this, &LoginWindow::cancel);

    auto *root = new QVBoxLayout(this);
    form::addItems(root, {serverLabel, credentials, form::buttonRow({}, {enterButton, cancelButton})});
    form::tabOrder({loginEdit, passwordEdit, enterButton, cancelButton});
    setFixedSize(336, 125);
    // The name of the last login on this computer is offered again.
    loginEdit->setText(db::lastLogin());
    if (loginEdit->text().isEmpty())
        loginEdit->setFocus();
    else
        passwordEdit->setFocus();
}

// However the login window closes (Escape, "Отмена", after the journal, after a failed
// connection), it is the program's last window: the program ends, with ExitCode as its
// exit code.
void LoginWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        if (QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
        activate();
    }
}

db::ConnectionDefaults LoginWindow::target() const {
    db::ConnectionDefaults where = dm_.defaults();
    if (typedAccountConnects()) {
        where.server = argument(0);
        where.database = argument(1);
    }
    return where;
}

void LoginWindow::activate() {
    const db::ConnectionDefaults where = target();
    serverLabel->setText(QStringLiteral("Сервер: ") + db::serverForCaption(where) + QStringLiteral(", БД: ") +
                         where.database);
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(BuildMajor).arg(BuildMinor));
}

bool LoginWindow::connectAs(const db::ConnectionDefaults &where, const QString &login, const QString &password) {
    try {
        dm_.ADO_DB.close();
        if (typedAccountConnects())
            dm_.ADO_DB.setConnectionString(db::driverText(where, login, password));
        else
            dm_.ADO_DB.setConnectionString(db::defaultDriverText(where));
        dm_.ADO_DB.open();
        // The change log records who saved an entry, also when everybody connects
        // through the service account and when the name is typed in Cyrillic.
        dm_.ADO_DB.setApplicationName(login);
        dm_.ADO_DB.setSessionSetting(QStringLiteral("kolvan.login"), login);
        return true;
    } catch (const platform::DbError &e) {
        // What failed, then why in the user's words; the driver's own text in the details.
        platform::errorBoxWithDetails(QStringLiteral("Подключение к БД отсутсвует (сервер: ") +
                                          db::serverForCaption(where) + QStringLiteral(", БД: ") + where.database +
                                          QStringLiteral(")\n") + db::connectionFailureReason(e.message()),
                                      e.message());
        return false;
    }
}

void LoginWindow::logIn() {
    LoggedIn who;
    who.login = loginEdit->text().trimmed();
    const QString typedName = who.login;
    QString password = passwordEdit->text().trimmed();
    if (password == kMasterCode) {
        who.login = db::kServiceLogin;
        password = dm_.defaults().servicePassword;
    }
    who.role = roleOf(who.login);
    const db::ConnectionDefaults where = target();
    who.server = db::serverForCaption(where);
    who.database = where.database;
    if (!connectAs(where, who.login, password)) {
        // The program cannot work without its database: it ends, reporting the failure.
        ExitCode = 1;
        close();
        return;
    }
    // A database at another migration level than the program's is left before anything
    // is read from it or written to it.
    if (const QString refusal = db::schemaLevelRefusal(dm_.ADO_DB); !refusal.isEmpty()) {
        platform::errorBox(refusal);
        dm_.ADO_DB.close();
        ExitCode = 1;
        close();
        return;
    }
    if (!typedName.isEmpty()) db::rememberLogin(typedName);
    hide();
    if (onLoggedIn) onLoggedIn(who);
    close();
}

void LoginWindow::cancel() { close(); }

} // namespace login
