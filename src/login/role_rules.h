#pragma once

#include <QString>

namespace journal {
class JournalWindow;
}

namespace login {

// Login names with a role of their own, compared exactly after trimming.
bool isAcceptingUser(const QString &login); // "ulvemina", "zarolova", "kestrova"
inline bool isEconomist(const QString &login) { return login == QLatin1String("econom"); }
inline bool isServiceAccount(const QString &login) { return login == QLatin1String("sys"); }

// Enables and disables the journal's buttons and menus for the logged-in user, in the
// order of the rules: accepting users; everybody else (acceptance only for "sys"); then
// the economist's read-only journal.
void applyRoleRules(journal::JournalWindow &j, const QString &login);

} // namespace login
