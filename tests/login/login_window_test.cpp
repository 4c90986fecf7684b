/*
 * Drives the login window end to end against a test database. Each test creates the forms from
 * connection defaults and command-line arguments, types a name and password key by key and presses
 * Return. A zero-interval timer then inspects the journal from inside its modal loop and leaves
 * it. Rights records which journal controls are enabled, and Session holds the caption, the
 * logins, the shift and the parameter seen there; both are compared with the expected role. Other
 * tests cover failed and unreachable connections, passwords with connection-text characters,
 * unique control names, the system settings file and the remembered login.
 */
#include "support/case_names.h"
#include "db/data_module.h"
#include "app/forms.h"
#include "catalogs/norms_window.h"
#include "catalogs/operation_editor.h"
#include "catalogs/operation_type_editor.h"
#include "catalogs/operation_types_window.h"
#include "catalogs/operations_window.h"
#include "catalogs/product_picker.h"
#include "catalogs/worker_picker.h"
#include "journal/entry_dialog.h"
#include "journal/material_window.h"
#include "reports/reports_window.h"
#include "reports/timesheet_window.h"
#include "journal/journal_window.h"
#include "login/login_window.h"
#include "platform/data/dataset.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/messages.h"
#include "support/test_db.h"
#include "support/ui_driving.h"
#include "db/settings_files.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// What the journal lets the logged-in user do.
struct Rights {
    bool edit = false;     // "Добавить", "Изменить", "Удалить"
    bool accept = false;   // "Принять"
    bool catalogs = false; // menu "Справочники"
    bool timesheet = false;
    bool reports = false;
    bool browse = false; // shift buttons, "Выходной", "Обновить", grid, date picker
    // All six flags are compared, so EXPECT_EQ on two Rights fails on any single difference.
    bool operator==(const Rights &o) const {
        return edit == o.edit && accept == o.accept && catalogs == o.catalogs && timesheet == o.timesheet &&
               reports == o.reports && browse == o.browse;
    }
};

// Lets gtest print both sides of a failed Rights comparison as six named flags instead of raw
// bytes.
std::ostream &operator<<(std::ostream &os, const Rights &r) {
    return os << "edit=" << r.edit << " accept=" << r.accept << " catalogs=" << r.catalogs << " timesheet=" << r.timesheet
              << " reports=" << r.reports << " browse=" << r.browse;
}

// Types a text into a box key by key; Cyrillic letters arrive as the keyboard sends them.
void type(QLineEdit *box, const QString &text) {
    // Each character is sent as its own KeyPress with key code 0 and the character as its text, so
    // letters without a Qt key code, such as Cyrillic, still reach the box. No KeyRelease is sent.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// Field order is edit, accept, catalogs, timesheet, reports, browse. Accepting users may only
// accept and browse, the service account may do everything, the economist has only reports, and a
// foreman has everything except accept.
const Rights kAccepting{false, true, false, false, false, true};
const Rights kService{true, true, true, true, true, true};
const Rights kEconomist{false, false, false, false, true, false};
const Rights kForeman{true, false, true, true, true, true};

// Everything the test looks at while the journal is shown modally by the login.
struct Session {
    // Every field keeps its default when the journal never appears, so journalShown false marks a
    // login that stopped before the journal.
    bool journalShown = false;
    Rights rights;
    QString caption, userLogin, dbUser, applicationName, okParam;
    int shift = 0;
    bool loginVisible = true;
};

class LoginTest : public ::testing::Test {
protected:
    // Destroying the forms lets the next test's createForms start from scratch. Tests that create
    // the forms twice call destroyForms themselves in between.
    void TearDown() override { app::destroyForms(); }

    // Logs in through the window's controls; leaves the journal with "Выход" (or Escape).
    Session login(const QStringList &args, const QString &name, const QString &password, bool escape = false) {
        app::createForms(db.defaults(), args);
        auto &j = *app::forms().Form1;
        auto &l = *app::forms().Form23;
        // Set to 3 beforehand, so the test's expectation of 1 shows that login resets the shift.
        j.CurrentShift = 3;
        Session s;
        // A zero-interval timer fires from the event loop that the modal journal runs, so its slot
        // can read the journal's state while it is up. It returns until the journal is visible,
        // then stops itself so it reads only once.
        QTimer observe; // looks once the journal is up, inside its modal loop
        QObject::connect(&observe, &QTimer::timeout, [&] {
            if (!j.isVisible()) return;
            observe.stop();
            s.journalShown = true;
            // Edit counts only when Add, Edit and Delete are all enabled; the next line requires
            // Add and Delete to agree.
            s.rights.edit = j.addButton->isEnabled() && j.editButton->isEnabled() && j.deleteButton->isEnabled();
            EXPECT_EQ(j.addButton->isEnabled(), j.deleteButton->isEnabled());
            s.rights.accept = j.acceptButton->isEnabled();
            s.rights.catalogs = j.operationTypesAction->isEnabled() && j.pricesAction->isEnabled();
            // The catalogs menu and the overtime action must be enabled for every role, so the
            // catalogs right is judged only from the operation-types and prices actions.
            EXPECT_TRUE(j.catalogsMenu->menuAction()->isEnabled() && j.overtimeAction->isEnabled())
                << "the production calendar opens for everybody";
            s.rights.timesheet = j.timesheetAction->isEnabled();
            s.rights.reports = j.reportsMenu->menuAction()->isEnabled();
            s.rights.browse = j.shift1Button->isEnabled() && j.weekendBox->isEnabled() && j.refreshButton->isEnabled() &&
                              j.grid->isEnabled() && j.dateEdit->isEnabled();
            s.caption = j.windowTitle();
            s.userLogin = j.UserLogin;
            s.shift = j.CurrentShift;
            s.okParam = j.dm().Smena4.param(QStringLiteral("ok")).toString();
            s.loginVisible = l.isVisible();
            // Runs on the journal's own connection, so current_user is the database account
            // actually used and kolvan.login is the name the session carries for the change log.
            platform::Dataset who(j.dm().ADO_DB);
            who.setSql(QStringLiteral("select current_user as u, current_setting('kolvan.login') as a"));
            who.open();
            s.dbUser = who.field(QStringLiteral("u")).asString();
            s.applicationName = who.field(QStringLiteral("a")).asString();
            // Closing the journal ends its modal loop, which lets the Return press below return
            // and login hand back s. Without it the test would never finish.
            if (escape)
                QTest::keyClick(j.grid, Qt::Key_Escape);
            else
                j.exitButton->click(); // "Выход"
        });
        type(l.loginEdit, name);
        type(l.passwordEdit, password);
        // Started before Return because the key click does not come back until the modal journal
        // has closed.
        observe.start(0);
        QTest::keyClick(l.passwordEdit, Qt::Key_Return); // the default button "Вход"
        return s;
    }

    testsupport::TestDatabase db;
    platform::MessageRecorder messages;
};

// name and password are exactly as typed, surrounding spaces included; userLogin is the trimmed
// name the journal is expected to keep.
struct RoleCase {
    const char *name;
    const char *password;
    Rights rights;
    const char *userLogin;
};

class LoginWithoutArguments : public LoginTest, public ::testing::WithParamInterface<RoleCase> {};

// Without arguments the database account is always sys. The typed name only chooses the rights and
// the name kept in UserLogin and kolvan.login.
TEST_P(LoginWithoutArguments, UsesTheServiceAccountAndTheTypedNameForTheRole) {
    const RoleCase &c = GetParam();
    Session s = login({}, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
    ASSERT_TRUE(s.journalShown) << messages.summary().toStdString();
    EXPECT_EQ(s.rights, c.rights);
    EXPECT_EQ(s.userLogin, QString::fromUtf8(c.userLogin));
    EXPECT_EQ(s.dbUser, QStringLiteral("sys")) << "without arguments the typed name is not a database account";
    EXPECT_EQ(s.applicationName, QString::fromUtf8(c.userLogin)) << "the change log names the login";
    EXPECT_EQ(s.okParam, QStringLiteral("ta"));
    EXPECT_EQ(s.shift, 1);
    EXPECT_FALSE(s.loginVisible);
    // Only the economist's caption leaves out where the connection went; every other role shows
    // the server and database.
    EXPECT_EQ(s.caption, QString::fromUtf8(c.userLogin) == QLatin1String("econom")
                             ? QStringLiteral("Табель")
                             : QStringLiteral("Табель (Сервер: 127.0.0.1, БД: ") + db.name() + u')')
        << "the caption names where the built-in connection went";
    EXPECT_FALSE(app::forms().Form23->isVisible()) << "the login closes when the journal closes";
    EXPECT_EQ(app::forms().Form23->ExitCode, 0);
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

// The cases show that surrounding spaces are trimmed ("  econom  " becomes econom) and that case
// matters ("Econom" gets foreman rights). "sys" gets service rights with any password. The
// password 5273, even with spaces and an empty name, logs in as sys with service rights.
INSTANTIATE_TEST_SUITE_P(
    Roles, LoginWithoutArguments,
    ::testing::Values(RoleCase{"ulvemina", "", kAccepting, "ulvemina"}, RoleCase{"zarolova", "x", kAccepting, "zarolova"},
                      RoleCase{"kestrova", "", kAccepting, "kestrova"}, RoleCase{"sys", "wrong", kService, "sys"},
                      RoleCase{"econom", "", kEconomist, "econom"}, RoleCase{"  econom  ", "", kEconomist, "econom"},
                      RoleCase{"Econom", "", kForeman, "Econom"}, RoleCase{"petrov", "", kForeman, "petrov"},
                      RoleCase{" Петров ", "", kForeman, "Петров"},
                      RoleCase{"ulvemina", "5273", kService, "sys"}, RoleCase{"", " 5273 ", kService, "sys"}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.name) + u'_' + QString::fromUtf8(info.param.password)); });

// With a server and a database as arguments, the typed account is the database user and gets
// foreman rights here.
TEST_F(LoginTest, WithServerAndDatabaseTheTypedAccountConnects) {
    Session s = login({QStringLiteral("127.0.0.1"), db.name()}, QStringLiteral("master"), QStringLiteral("master1"));
    ASSERT_TRUE(s.journalShown) << messages.summary().toStdString();
    EXPECT_EQ(s.dbUser, QStringLiteral("master"));
    EXPECT_EQ(s.rights, kForeman);
    EXPECT_EQ(s.caption, QStringLiteral("Табель (Сервер: 127.0.0.1, БД: ") + db.name() + u')');
}

// Accepting users and the economist log in with their own database accounts: the
// journal shows their roles, and the session runs as their login.
class LoginWithArguments : public LoginTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(LoginWithArguments, TheTypedAccountConnectsAndTheJournalShowsItsRole) {
    const RoleCase &c = GetParam();
    Session s = login({QStringLiteral("127.0.0.1"), db.name()}, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
    ASSERT_TRUE(s.journalShown) << messages.summary().toStdString();
    EXPECT_EQ(s.dbUser, QString::fromUtf8(c.userLogin));
    EXPECT_EQ(s.applicationName, QString::fromUtf8(c.userLogin));
    EXPECT_EQ(s.rights, c.rights);
    EXPECT_EQ(s.okParam, QStringLiteral("ta"));
    EXPECT_EQ(s.caption, c.rights == kEconomist ? QStringLiteral("Табель")
                                                : QStringLiteral("Табель (Сервер: 127.0.0.1, БД: ") + db.name() + u')');
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Roles, LoginWithArguments,
    ::testing::Values(RoleCase{"ulvemina", "ulvemina1", kAccepting, "ulvemina"},
                      RoleCase{"zarolova", "zarolova1", kAccepting, "zarolova"},
                      RoleCase{"kestrova", "kestrova1", kAccepting, "kestrova"},
                      RoleCase{" econom ", "econom1", kEconomist, "econom"}),
    [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param.name)); });

// Escape in the journal's grid replaces the exit button; afterwards neither window may stay
// visible.
TEST_F(LoginTest, EscapeInTheJournalEndsTheProgram) {
    Session s = login({}, QStringLiteral("petrov"), QString(), true);
    ASSERT_TRUE(s.journalShown);
    EXPECT_FALSE(app::forms().Form1->isVisible());
    EXPECT_FALSE(app::forms().Form23->isVisible());
}

// With arguments as well, this password bypasses the typed account and connects as sys with
// service rights.
TEST_F(LoginTest, WithServerAndDatabaseTheMasterCodeLogsInAsTheServiceAccount) {
    Session s = login({QStringLiteral("127.0.0.1"), db.name()}, QStringLiteral("ulvemina"), QStringLiteral("5273"));
    ASSERT_TRUE(s.journalShown) << messages.summary().toStdString();
    EXPECT_EQ(s.dbUser, QStringLiteral("sys"));
    EXPECT_EQ(s.rights, kService);
}

// A wrong password never shows the journal. One box names the server and database and gives a
// short reason, the server's own message goes into the details, and the login ends with a nonzero
// ExitCode.
TEST_F(LoginTest, AFailedConnectionReportsAndEndsTheProgramWithFailure) {
    Session s = login({QStringLiteral("127.0.0.1"), db.name()}, QStringLiteral("master"), QStringLiteral("wrong"));
    EXPECT_FALSE(s.journalShown);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Подключение к БД отсутсвует (сервер: 127.0.0.1, БД: ") + db.name() +
                                            QStringLiteral(")\nНеверное имя пользователя или пароль."));
    EXPECT_TRUE(messages.boxes()[0].details.contains(QStringLiteral("master"))) << "the server's own text, in the details";
    EXPECT_NE(app::forms().Form23->ExitCode, 0);
    EXPECT_FALSE(app::forms().Form23->isVisible());
}

// A single argument is ignored: the label already shows the defaults before login, and the session
// still runs as sys on 127.0.0.1.
TEST_F(LoginTest, OneArgumentOnlyUsesTheDefaultTextAndShowsWhereItGoes) {
    app::createForms(db.defaults(), {QStringLiteral("somehost")});
    EXPECT_EQ(app::forms().Form23->serverLabel->text(), QStringLiteral("Сервер: 127.0.0.1, БД: ") + db.name());
    app::destroyForms();
    Session s = login({QStringLiteral("somehost")}, QStringLiteral("petrov"), QStringLiteral("x"));
    ASSERT_TRUE(s.journalShown) << messages.summary().toStdString();
    EXPECT_EQ(s.dbUser, QStringLiteral("sys"));
    EXPECT_EQ(s.caption, QStringLiteral("Табель (Сервер: 127.0.0.1, БД: ") + db.name() + u')');
}

// The title carries the build's version macros, and the password is masked one asterisk per
// character. Escape closes everything with exit code 0 and leaves the connection string unchanged.
TEST_F(LoginTest, ShowsTheProgramsBuildAndEndsOnEscapeWithoutConnecting) {
    app::createForms(db.defaults(), {});
    auto &l = *app::forms().Form23;
    EXPECT_TRUE(l.isVisible());
    EXPECT_EQ(l.windowTitle(), QStringLiteral("Авторизация (build: %1.%2)").arg(KOLVAN_VERSION_MAJOR).arg(KOLVAN_VERSION_MINOR));
    EXPECT_EQ(l.passwordEdit->echoMode(), QLineEdit::Password);
    QTest::keyClicks(l.passwordEdit, QStringLiteral("ab1"));
    EXPECT_EQ(l.passwordEdit->displayText(), QStringLiteral("***"));
    const QString before = app::dm().ADO_DB.connectionString();
    QTest::keyClick(l.loginEdit, Qt::Key_Escape);
    EXPECT_FALSE(l.isVisible());
    EXPECT_FALSE(app::forms().Form1->isVisible());
    EXPECT_EQ(app::dm().ADO_DB.connectionString(), before) << "no reconnection";
    EXPECT_EQ(l.ExitCode, 0);
}

TEST_F(LoginTest, PasswordWithConnectionTextCharactersReachesTheServerIntact) {
    // The last eight characters of the database name, lowercased, make the role name differ per
    // test database.
    const QString role = QStringLiteral("kt_pw_") + db.name().right(8).toLower();
    const QString password = QStringLiteral("a;b}c{d=e");
    db.admin(QStringLiteral("create role %1 login password 'a;b}c{d=e' in role kolvan_foreman").arg(role));
    Session s = login({QStringLiteral("127.0.0.1"), db.name()}, role, password);
    // The role is dropped before the ASSERT below, because a failing ASSERT returns and would
    // otherwise leave the role on the server.
    db.admin(QStringLiteral("drop owned by %1; drop role %1").arg(role));
    ASSERT_TRUE(s.journalShown) << messages.summary().toStdString();
    EXPECT_EQ(s.dbUser, role);
    // The same characters in the name cannot add options: ";UID=sys" stays part of the name.
    app::destroyForms();
    messages.clear();
    // The service account's password, paired with a name holding ";UID=sys", must not log in,
    // which shows the name is not parsed as connection options.
    Session t = login({QStringLiteral("127.0.0.1"), db.name()}, QStringLiteral("x;UID=sys"), QStringLiteral("tovlamu"));
    EXPECT_FALSE(t.journalShown);
}

} // namespace

namespace {

// The names of a window's own controls (not those of the windows it owns); Qt's own parts
// ("qt_…") and unnamed widgets aside.
void collectNames(const QWidget *w, QStringList &names) {
    // Child windows are skipped because each is checked on its own. Unnamed widgets and Qt's qt_
    // parts are still descended into, so their named children count.
    for (const QObject *o : w->children()) {
        const auto *child = qobject_cast<const QWidget *>(o);
        if (!child || child->isWindow()) continue;
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
            names << child->objectName();
        collectNames(child, names);
    }
}

// Every duplicated name is collected once into twice, so the failure message lists each clash a
// single time per window.
TEST_F(LoginTest, EveryWindowNamesEachOfItsControlsOnce) {
    app::createForms(db.defaults(), {});
    const auto &f = app::forms();
    const std::vector<QWidget *> windows{f.Form1, f.Form23, f.Form3,  f.Form4,  f.Form5,  f.Form8,  f.Form9,
                                         f.Form10, f.Form11, f.Form18, f.Form19, f.Form22, f.Form24};
    for (QWidget *w : windows) {
        ASSERT_NE(w, nullptr);
        QStringList names;
        collectNames(w, names);
        QStringList twice;
        for (const QString &n : names)
            if (names.count(n) > 1 && !twice.contains(n)) twice << n;
        EXPECT_TRUE(twice.isEmpty()) << w->objectName().toStdString() << ": " << twice.join(u' ').toStdString();
    }
    // Escape closes the login window, which createForms had shown.
    QTest::keyClick(f.Form23->loginEdit, Qt::Key_Escape);
}

} // namespace

// Passwords holding what the connection text uses for itself, or what the driver would
// decode, log in as typed.
class LoginWithAnOddPassword : public LoginTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(LoginWithAnOddPassword, LogsInAsTheDatabaseAccount) {
    // The role name is derived from the database name; the role is dropped at the end of the test.
    const QString role = db.name() + QStringLiteral("_pw");
    const QString password = QString::fromUtf8(GetParam());
    QString quoted = password;
    // Single quotes are doubled for the SQL literal, so x'y"z is written as x''y"z while the login
    // itself gets the password unchanged.
    quoted.replace(u'\'', QStringLiteral("''"));
    db.admin(QStringLiteral("create role %1 login password '%2'; grant kolvan_foreman to %1;").arg(role, quoted));
    Session s = login({QStringLiteral("127.0.0.1"), db.name()}, role, password);
    EXPECT_TRUE(s.journalShown) << messages.summary().toStdString();
    EXPECT_EQ(s.dbUser, role);
    app::destroyForms();
    // Reached even after a failed EXPECT, since only EXPECTs precede it, so the role does not
    // outlive the test.
    db.admin(QStringLiteral("drop role %1;").arg(role));
}

// The cases mix the separators ; { } = and a quote pair with a + and a percent sequence, each of
// which must reach the server exactly as typed.
INSTANTIATE_TEST_SUITE_P(Passwords, LoginWithAnOddPassword,
                         ::testing::Values("a;b{c}d=e", "p+q%41r", "}{", "x'y\"z"),
                         [](const auto &info) { return testsupport::caseName(info.index, QString::fromUtf8(info.param)); });

TEST_F(LoginTest, AnUnreachableServerAtStartIsNamedWithItsReason) {
    db::ConnectionDefaults where = db.defaults();
    where.port = 1; // nothing listens there
    EXPECT_NE(app::runProgram(where, {}), 0);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::StandardError);
    const QString text = messages.boxes()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Подключение к БД отсутсвует (сервер: 127.0.0.1:1, БД: ") + db.name() +
                                QStringLiteral(")\nСервер недоступен")))
        << text.toStdString();
    EXPECT_FALSE(messages.boxes()[0].details.isEmpty());
}

TEST_F(LoginTest, TheServicePasswordOfTheSystemFileIsTheOneUsed) {
    // The whole value of XDG_CONFIG_DIRS is used as one directory with /kolvan appended, so the
    // test expects it to name a single directory.
    const QString dir = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS")) + QStringLiteral("/kolvan");
    QDir().mkpath(dir);
    // The same file is rewritten for each pass: the right service password must connect with exit
    // code 0 and no box, while a quoted value holding a semicolon must fail with the
    // wrong-password text.
    for (const auto &[password, connects] : {std::pair{"tovlamu", true}, std::pair{"\"not;it\"", false}}) {
        QFile f(dir + QStringLiteral("/kolvan.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[connection]\nservice_password=") + password + '\n');
        f.close();
        messages.clear();
        // Nobody logs in: the login window is closed as soon as it is up.
        QTimer closeLogin;
        closeLogin.setSingleShot(true);
        // The cancel runs once the login window's event loop starts, so runProgram returns right
        // after its startup connection and nobody logs in.
        QObject::connect(&closeLogin, &QTimer::timeout, [] {
            if (auto *l = app::forms().Form23) l->cancel();
        });
        closeLogin.start(0);
        const int code = app::runProgram(db::resolveConnection({}, db.defaults()), {});
        if (connects) {
            EXPECT_EQ(code, 0) << password;
            EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
        } else {
            EXPECT_NE(code, 0);
            ASSERT_EQ(messages.boxes().size(), 1u);
            EXPECT_TRUE(messages.boxes()[0].text.endsWith(QStringLiteral("Неверное имя пользователя или пароль.")))
                << messages.summary().toStdString();
        }
    }
}

TEST_F(LoginTest, TheLastLoginAndWhereTheJournalWasAreRememberedButNotThePassword) {
    {
        app::createForms(db.defaults(), {QStringLiteral("127.0.0.1"), db.name()});
        auto &j = *app::forms().Form1;
        auto &l = *app::forms().Form23;
        EXPECT_EQ(l.loginEdit->text(), QString());
        // whenShown runs the lambda once the journal is up, moving it to (37, 41) before leaving
        // so that position gets saved.
        testsupport::whenShown(&j, [&] {
            j.move(37, 41);
            j.exitButton->click();
        });
        type(l.loginEdit, QStringLiteral("master"));
        type(l.passwordEdit, QStringLiteral("master1"));
        QTest::keyClick(l.passwordEdit, Qt::Key_Return);
        app::destroyForms();
    }
    // Only the login name may be written to the user's settings file; the password must not appear
    // anywhere in it.
    QFile file(db::userSettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << db::userSettingsPath().toStdString();
    EXPECT_FALSE(file.readAll().contains("master1")) << "no password in the user's file";

    app::createForms(db.defaults(), {QStringLiteral("127.0.0.1"), db.name()});
    auto &j = *app::forms().Form1;
    auto &l = *app::forms().Form23;
    // The second start prefills the saved name and puts focus in the password box, and the journal
    // reopens at the saved (37, 41).
    EXPECT_EQ(l.loginEdit->text(), QStringLiteral("master"));
    EXPECT_EQ(l.focusWidget(), l.passwordEdit) << "the name is there: the password is next";
    QPoint place;
    testsupport::whenShown(&j, [&] {
        place = j.pos();
        j.exitButton->click();
    });
    type(l.passwordEdit, QStringLiteral("master1"));
    QTest::keyClick(l.passwordEdit, Qt::Key_Return);
    EXPECT_EQ(place, QPoint(37, 41));
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}
