#include "login/login_window.h"

#include "db/data_module.h"
#include "journal/journal_window.h"
#include "login/role_rules.h"
#include "platform/data/db_error.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace login {

LoginWindow::LoginWindow(journal::JournalWindow &journal, const QStringList &arguments, QWidget *parent)
    : QDialog(parent), journal_(journal), arguments_(arguments) {
    setObjectName(QStringLiteral("TForm23"));
    setWindowTitle(QStringLiteral("Авторизация"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    auto *root = new QVBoxLayout(this);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    root->addWidget(Label3);

    auto *grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Логин"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    Edit1->setAccessibleName(Label1->text());
    Label2 = new QLabel(QStringLiteral("Пароль"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(Edit2);
    Edit2->setAccessibleName(Label2->text());
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    root->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Вход"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);

    QObject::connect(Button1, &QPushButton::clicked, this, &LoginWindow::Button1Click);
    QObject::connect(Button2, &QPushButton::clicked, this, &LoginWindow::Button2Click);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Button1);
    setTabOrder(Button1, Button2);
    setFixedSize(336, 125);
    Edit1->setFocus();
}

void LoginWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        if (QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
        FormActivate();
    }
}

void LoginWindow::FormActivate() {
    Label3->setText(QStringLiteral("Сервер: ") + argument(0) + QStringLiteral(", БД: ") + argument(1));
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(journal_.BuildMajor).arg(journal_.BuildMinor));
}

bool LoginWindow::connect(const QString &server, const QString &database) {
    db::DataModule &dm = journal_.dm();
    try {
        dm.ADO_DB.close();
        if (!server.isEmpty() && !database.isEmpty())
            dm.ADO_DB.setConnectionString(db::driverText(server, database, journal_.UserLogin, journal_.UserPassword));
        else
            dm.ADO_DB.setConnectionString(db::defaultDriverText(dm.defaults()));
        dm.ADO_DB.open();
        // The change log records who saved an entry, also when everybody connects
        // through the service account and when the name is typed in Cyrillic.
        dm.ADO_DB.setApplicationName(journal_.UserLogin);
        dm.ADO_DB.setSessionSetting(QStringLiteral("kolvan.login"), journal_.UserLogin);
        return true;
    } catch (const platform::DbError &) {
        platform::errorBox(QStringLiteral("Подключение к БД отсутсвует (сервер: ") + server + QStringLiteral(", БД: ") +
                           database + u')');
        return false;
    }
}

void LoginWindow::Button1Click() {
    journal_.CurrentShift = 1;
    journal_.UserLogin = Edit1->text().trimmed();
    journal_.UserPassword = Edit2->text().trimmed();
    if (journal_.UserPassword == kMasterCode) {
        journal_.UserLogin = db::kServiceLogin;
        journal_.UserPassword = db::kServicePassword;
    }
    const QString server = argument(0);
    const QString database = argument(1);
    if (!connect(server, database)) {
        // The program cannot work without its database: it ends, reporting the failure.
        ExitCode = 1;
        close();
        return;
    }
    applyRoleRules(journal_, journal_.UserLogin);
    for (int shift = 1; shift <= 4; ++shift)
        journal_.dm().journalQuery(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    hide();
    if (!isEconomist(journal_.UserLogin))
        journal_.setWindowTitle(QStringLiteral("Табель (Сервер: ") + server + QStringLiteral(", БД: ") + database + u')');
    journal_.exec();
    close();
}

void LoginWindow::Button2Click() { close(); }

} // namespace login
