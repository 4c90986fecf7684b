/*
 * Maps a login name to its Role by exact, case-sensitive comparison. Any other name, the empty one
 * included, is a Foreman.
 */
#include "login/roles.h"

namespace login {

Role roleOf(const QString &login) {
    if (login == QLatin1String("ulvemina") || login == QLatin1String("zarolova") || login == QLatin1String("kestrova"))
        return Role::AcceptingUser;
    if (login == QLatin1String("econom")) return Role::Economist;
    if (login == QLatin1String("sys")) return Role::ServiceAccount;
    return Role::Foreman;
}

} // namespace login
