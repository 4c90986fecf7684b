#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace journal {
class JournalWindow;
}

namespace login {

// The login window: the first window the user sees and the program's main window. It
// builds the connection from the command line and the typed name and password,
// reconnects, applies the role rules and shows the journal modally; when the journal
// closes, the login closes and the program ends.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    // arguments: the command line without the program name (server, database).
    LoginWindow(journal::JournalWindow &journal, const QStringList &arguments, QWidget *parent = nullptr);

    // The master access code: typed as the password, it logs in as the service account.
    static inline const QString kMasterCode = QStringLiteral("5273");

    QLabel *Label3;
    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit2;
    QPushButton *Button1;
    QPushButton *Button2;

    // Non-zero once the login has failed and ended the program.
    int ExitCode = 0;

public slots:
    void FormActivate();
    void Button1Click();
    void Button2Click();

protected:
    // However the login window closes (Escape, "Отмена", after the journal, after a
    // failed connection), it is the program's last window: the program ends, with
    // ExitCode as its exit code.
    void showEvent(QShowEvent *e) override;

private:
    QString argument(int i) const { return i < arguments_.size() ? arguments_[i] : QString(); }
    bool connect(const QString &server, const QString &database);

    journal::JournalWindow &journal_;
    QStringList arguments_;
};

} // namespace login
