#pragma once

#include <QString>

namespace login {

// What the login name allows in the journal. Names are compared exactly after trimming.
enum class Role {
    AcceptingUser,  // "ulvemina", "zarolova", "kestrova": accept entries, nothing else
    Economist,      // "econom": reports; the journal read-only
    ServiceAccount, // "sys": everything
    Foreman,        // everybody else: everything but acceptance
};

Role roleOf(const QString &login);
inline bool isAcceptingUser(const QString &login) { return roleOf(login) == Role::AcceptingUser; }
inline bool isEconomist(const QString &login) { return roleOf(login) == Role::Economist; }
inline bool isServiceAccount(const QString &login) { return roleOf(login) == Role::ServiceAccount; }

// Who logged in, where to: what the login window hands over once it has connected.
struct LoggedIn {
    QString login;    // as typed and trimmed ("sys" after the master code)
    Role role = Role::Foreman;
    QString server;   // the server and database connected to, as the captions show them
    QString database;
};

} // namespace login
