/*
 * Starts a separate database server with TLS for each test through the tests/support/tls-server
 * script, points connection defaults at it, and checks which certificate checks let a connection
 * through. The fixture picks a free loopback port and has the script start the server in a
 * temporary directory, which also holds the certificate files. TearDown destroys the forms and
 * stops the server, but only if SetUp got as far as starting it. The first test opens a data
 * module for each case and, when it connects, asks the server whether the session is encrypted.
 * The second test drives the login window and checks the one message box it raises.
 */
#include "app/forms.h"
#include "db/connection_text.h"
#include "db/data_module.h"
#include "journal/journal_window.h"
#include "login/login_window.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "platform/widgets/messages.h"
#include "support/test_db.h"
#include "support/ui_driving.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port that nothing listens on just now.
int freePort() {
    // Binding to port 0 lets the kernel choose an unused loopback port, which getsockname then
    // reports. If socket, bind or getsockname fails, the result stays 0, and SetUp treats 0 as a
    // failure.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// A private server with TLS on, for one test: its certificate comes from the authority
// in ca.crt and names "localhost"; other-ca.crt is an authority it has nothing from.
class TlsServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        port = freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(run({QStringLiteral("start"), dir.path(), QString::number(port)}));
        // started is set only after the start script has succeeded, so TearDown never runs stop
        // for a server that never came up.
        started = true;
    }
    void TearDown() override {
        // Forms created by a test go first, while the server is still running.
        app::destroyForms();
        if (started) run({QStringLiteral("stop"), dir.path()});
    }
    // Runs the script and waits up to 180000 ms. Success needs both a normal exit and exit code 0.
    // On failure, the script's stderr is attached to a non-fatal expectation, and the caller's
    // ASSERT ends the test.
    bool run(const QStringList &args) {
        QProcess p;
        p.start(testsupport::sourcePath(QStringLiteral("tests/support/tls-server")), args);
        p.waitForFinished(180000);
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        EXPECT_TRUE(ok) << p.readAllStandardError().toStdString();
        return ok;
    }
    // Where the service account goes: the private server, TLS verified.
    db::ConnectionDefaults where(const QString &server, const QString &authority, const QString &mode) const {
        db::ConnectionDefaults d;
        d.server = server;
        d.port = port;
        d.database = QStringLiteral("postgres");
        d.sslMode = mode;
        d.sslRootCert = dir.filePath(authority);
        return d;
    }

    QTemporaryDir dir;
    int port = 0;
    bool started = false;
    platform::MessageRecorder messages;
};

TEST_F(TlsServerTest, VerifyFullConnectsOnlyToTheCertificateOfTheGivenAuthorityAndName) {
    struct Case {
        const char *server;
        const char *authority;
        const char *mode;
        bool connects;
    };
    for (const Case &c : {Case{"localhost", "ca.crt", "verify-full", true},
                          Case{"localhost", "other-ca.crt", "verify-full", false},
                          Case{"127.0.0.1", "ca.crt", "verify-full", false}, // the certificate names "localhost"
                          Case{"127.0.0.1", "ca.crt", "verify-ca", true},
                          Case{"localhost", "other-ca.crt", "verify-ca", false}}) {
        SCOPED_TRACE(std::string(c.server) + " " + c.authority + " " + c.mode);
        try {
            // The data module connects while it is being constructed, so a refused certificate
            // arrives here as DbError and the next line is reached only when the case connected.
            db::DataModule dm(where(QString::fromUtf8(c.server), QString::fromUtf8(c.authority), QString::fromUtf8(c.mode)));
            EXPECT_TRUE(c.connects);
            platform::Dataset q(dm.ADO_DB);
            // pg_stat_ssl for the session's own backend shows whether the link really runs over
            // TLS, not only that it connected.
            q.setSql(QStringLiteral("select ssl::text as ssl from pg_stat_ssl where pid = pg_backend_pid()"));
            q.open();
            EXPECT_EQ(q.field(QStringLiteral("ssl")).asString(), QStringLiteral("true"));
        } catch (const platform::DbError &e) {
            EXPECT_FALSE(c.connects) << e.message().toStdString();
            // The reason derived from the driver's text must be the certificate one, not some
            // other connection failure.
            EXPECT_TRUE(db::connectionFailureReason(e.message()).startsWith(QStringLiteral("Сертификат сервера не принят")))
                << e.message().toStdString();
        }
    }
}

// The login connects to the server the command line names, with the settings' TLS: a
// certificate that does not name that server is refused, and the box says so.
TEST_F(TlsServerTest, TheLoginSaysTheCertificateWasRefused) {
    app::createForms(where(QStringLiteral("localhost"), QStringLiteral("ca.crt"), QStringLiteral("verify-full")),
                     {QStringLiteral("127.0.0.1"), QStringLiteral("postgres")});
    auto &l = *app::forms().Form23;
    // The label combines the command-line server with the port from the defaults.
    EXPECT_EQ(l.serverLabel->text(), QStringLiteral("Сервер: 127.0.0.1:%1, БД: postgres").arg(port));
    testsupport::type(l.loginEdit, QStringLiteral("sys"));
    testsupport::type(l.passwordEdit, QStringLiteral("tovlamu"));
    QTest::keyClick(l.passwordEdit, Qt::Key_Return);
    // After a failed connection, Form1 must not be shown and the login's ExitCode must be nonzero.
    EXPECT_FALSE(app::forms().Form1->isVisible());
    EXPECT_NE(l.ExitCode, 0);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    // The box text is the fixed no-connection line with server and port, then a line break, then
    // the reason derived from the driver message kept in details.
    EXPECT_EQ(messages.boxes()[0].text,
              QStringLiteral("Подключение к БД отсутсвует (сервер: 127.0.0.1:%1, БД: postgres)\n").arg(port) +
                  db::connectionFailureReason(messages.boxes()[0].details));
    EXPECT_TRUE(messages.boxes()[0].text.contains(QStringLiteral("Сертификат сервера не принят")));
    EXPECT_TRUE(messages.boxes()[0].details.contains(QStringLiteral("127.0.0.1"))) << "the driver's own text";
}

} // namespace
