#pragma once

#include "db/connection_text.h"
#include "login/roles.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataModule;
}

namespace login {

// The login window (TForm23): the first window the user sees and the program's main
// window. It builds the connection from the command line and the typed name and
// password, reconnects, and hands over who logged in; when that is done (the journal
// has closed), the login closes and the program ends.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    // arguments: the command line's SERVER DATABASE. When both are given, the typed name
    // and password are the database account on that server; otherwise the program
    // connects as the service account where the settings point (dm.defaults()).
    LoginWindow(db::DataModule &dm, const QStringList &arguments, QWidget *parent = nullptr);

    // The master access code: typed as the password, it logs in as the service account.
    static inline const QString kMasterCode = QStringLiteral("5273");

    // Called once the connection stands, while the login is hidden; the program works
    // inside it (the journal is shown modally there).
    std::function<void(const LoggedIn &)> onLoggedIn;

    QLabel *serverLabel;
    QLabel *loginLabel;
    QLineEdit *loginEdit;
    QLabel *passwordLabel;
    QLineEdit *passwordEdit;
    QPushButton *enterButton;
    QPushButton *cancelButton;

    // Non-zero once the login has failed and ended the program.
    int ExitCode = 0;
    // Build number shown in the caption.
    int BuildMajor = 0;
    int BuildMinor = 0;

public slots:
    void activate();
    void logIn();
    void cancel();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString argument(int i) const { return i < arguments_.size() ? arguments_[i] : QString(); }
    bool typedAccountConnects() const { return !argument(0).isEmpty() && !argument(1).isEmpty(); }
    // Where the login connects: the command line's server and database, or the defaults.
    db::ConnectionDefaults target() const;
    bool connectAs(const db::ConnectionDefaults &where, const QString &login, const QString &password);

    db::DataModule &dm_;
    QStringList arguments_;
};

} // namespace login
