/*
 * Sets which journal controls the logged-in user may use. A first pass decides by whether the
 * login is an accepting user, and the economist's restrictions are then laid on top.
 */
#include "login/role_rules.h"

#include "journal/journal_window.h"
#include "platform/widgets/data_grid.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace login {

bool isAcceptingUser(const QString &login) {
    // Exact, case-sensitive comparison, with no trimming done here.
    return login == QLatin1String("ulvemina") || login == QLatin1String("zarolova") || login == QLatin1String("kestrova");
}

void applyRoleRules(journal::JournalWindow &j, const QString &login) {
    auto editing = [&j](bool on) {
        j.Button1->setEnabled(on);
        j.Button2->setEnabled(on);
        j.Button3->setEnabled(on);
    };
    auto menus = [&j](bool on) {
        j.N1->menuAction()->setEnabled(on);
        j.N11->setEnabled(on);
        j.N9->menuAction()->setEnabled(on);
    };
    if (isAcceptingUser(login)) {
        editing(false);
        j.Button5->setEnabled(true);
        menus(false);
    } else {
        editing(true);
        // Among users who are not accepting users, Button5 is enabled only for the service
        // account.
        j.Button5->setEnabled(isServiceAccount(login));
        menus(true);
    }
    // Runs after the first pass and overrides it. N9 is not touched here, so for the economist it
    // keeps the state the else branch gave it.
    if (isEconomist(login)) {
        editing(false);
        for (QWidget *w : std::initializer_list<QWidget *>{j.RadioButton1, j.RadioButton2, j.RadioButton3, j.RadioButton4,
                                                           j.CBox1, j.Button8, j.DBGrid2, j.DateT})
            w->setEnabled(false);
        j.N1->menuAction()->setEnabled(false);
        j.N11->setEnabled(false);
    }
}

} // namespace login
