// The catalogs for each role, logged in with a server and a database so that the typed
// name is the database account: foremen and the service account reach and write the
// catalogs; accepting users and the economist reach neither the windows nor the tables.
#include "catalog_fixture.h"

#include "catalogs/catalog_actions.h"
#include "platform/data/db_error.h"
#include "support/case_names.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

namespace {

using namespace catalogs_test;

// One role to log in as; writes is the single expectation that both the menu checks and the
// database checks below compare against.
struct RoleCase {
    const char *login;
    const char *password;
    bool writes; // reaches the catalogs and writes them
};

// Lets gtest print a case by its login instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const RoleCase &c) { return os << c.login; }

// Unlike CatalogFixture, SetUp only seeds the data: the forms are created in inJournal with a
// server and database, so the login goes through the login window.
class CatalogRightsTest : public ::testing::TestWithParam<RoleCase> {
protected:
    void SetUp() override { testsupport::seedCatalog(db); }
    void TearDown() override { app::destroyForms(); }

    // Logs in through the login window and runs act inside the journal.
    bool inJournal(const RoleCase &c, std::function<void(journal::JournalWindow &)> act) {
        // Giving the host and the test database's name makes the typed login the database account,
        // which the current_user check relies on.
        app::createForms(db.defaults(), {QStringLiteral("127.0.0.1"), db.name()});
        auto &j = *app::forms().Form1;
        auto &l = *app::forms().Form23;
        bool shown = false;
        // Registered before the keys are typed, because pressing Return in the password box is
        // what shows the journal; act runs while it is shown and the exit click then closes it.
        whenShown(&j, [&] {
            shown = true;
            act(j);
            j.exitButton->click();
        });
        type(l.loginEdit, QString::fromUtf8(c.login));
        type(l.passwordEdit, QString::fromUtf8(c.password));
        QTest::keyClick(l.passwordEdit, Qt::Key_Return);
        // Stays false if the journal never appears, and the test then prints the recorded
        // messages.
        return shown;
    }
    QString value(const QString &sql) { return db.adminValue(sql); }

    testsupport::TestDatabase db;
    platform::MessageRecorder messages;
};

TEST_P(CatalogRightsTest, WritersReachAndWriteTheCatalogsOthersReachNeither) {
    const RoleCase &c = GetParam();
    bool menu = false, typesMenu = false, pricesMenu = false;
    QString dbUser;
    std::vector<std::string> refused;
    const bool shown = inJournal(c, [&](journal::JournalWindow &j) {
        auto &dm = j.dm();
        // Asks the server which account the session uses, to prove the login name reached the
        // database.
        dbUser = dm.controlValue(QStringLiteral("select current_user as u"), QStringLiteral("u")).asString();
        menu = j.catalogsMenu->menuAction()->isEnabled();
        typesMenu = j.operationTypesAction->isEnabled();
        pricesMenu = j.pricesAction->isEnabled();
        // For roles without rights the catalog actions are disabled, so the same writes the
        // windows make are called directly on the data module to check that the tables themselves
        // refuse them.
        if (!c.writes) {
            // The tables refuse what the windows would write.
            const std::pair<const char *, std::function<void()>> writes[] = {
                {"add a type", [&] { catalogs::addOperationType(dm, QStringLiteral("Контроль")); }},
                {"rename a type", [&] { catalogs::renameOperationType(dm, 1, QStringLiteral("Окраска")); }},
                {"add an operation", [&] { catalogs::addOperation(dm, {3, 0, 3}, QStringLiteral("9,5")); }},
                {"change a norm", [&] { catalogs::changeNorm(dm, 1, catalogs::NormColumn::Price, 13.0); }},
                {"delete an operation", [&] { catalogs::deleteOperation(dm, 5); }},
            };
            // Only writes that throw DbError are recorded, so refused.size() counts how many of
            // the five were blocked; any other exception is not caught here.
            for (const auto &[name, write] : writes) {
                try {
                    write();
                } catch (const platform::DbError &) {
                    refused.push_back(name);
                }
            }
            // Roles without rights skip the window part.
            return;
        }
        // Operation types: a new one through the editor.
        whenShown(app::forms().Form8, [&] {
            auto &types = *app::forms().Form8;
            whenShown(app::forms().Form9, [&] {
                type(app::forms().Form9->nameEdit, QStringLiteral("Контроль ОТК"));
                app::forms().Form9->saveButton->click();
            });
            types.addButton->click();
            types.exitButton->click();
        });
        // Triggering the action last starts the chain of windows registered above.
        j.operationTypesAction->trigger();
        // Prices: the first norm of the first operation changed in the norms window.
        whenShown(app::forms().Form4, [&] {
            auto &ops = *app::forms().Form4;
            ops.pricesBox->setChecked(true);
            whenShown(app::forms().Form22, [&] {
                auto &norms = *app::forms().Form22;
                // Column 1 of row 0 is the price of the first norm of operation 1; the editor is
                // opened directly and its text set, without typing.
                norms.grid->setCurrentIndex(norms.grid->model()->index(0, 1));
                norms.grid->edit(norms.grid->currentIndex());
                // Only the visible editor is the one just opened; editors closed earlier can still
                // exist until the event loop deletes them.
                for (QLineEdit *e : norms.grid->findChildren<QLineEdit *>(QStringLiteral("InplaceEdit"))) {
                    if (!e->isVisible()) continue;
                    e->setText(QStringLiteral("13"));
                    QTest::keyClick(e, Qt::Key_Return);
                }
                norms.saveButton->click();
            });
            // With pricesBox checked, the double-click on row 0 opens the norms of operation 1.
            doubleClickRow(ops.grid, 0);
            ops.exitButton->click();
        });
        j.pricesAction->trigger();
    });
    ASSERT_TRUE(shown) << messages.summary().toStdString();
    EXPECT_EQ(dbUser, QString::fromUtf8(c.login));
    // The menu itself stays enabled for every role; only its two catalog items follow writes.
    EXPECT_TRUE(menu) << "the menu holds the production calendar, which everybody reads";
    EXPECT_EQ(typesMenu, c.writes);
    EXPECT_EQ(pricesMenu, c.writes);
    // No role sees a box: writers succeed, and the direct writes of the others fail as exceptions
    // that are caught, not shown.
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    if (c.writes) {
        EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid = 'Контроль ОТК'")),
                  QStringLiteral("1"));
        EXPECT_EQ(value(QStringLiteral("select price from accounts_dep.norm where o_id = 1")), QStringLiteral("13"));
    } else {
        // All five writes must be refused and the data left as seeded: three types, five
        // operations and the price 12.345.
        EXPECT_EQ(refused.size(), 5u);
        EXPECT_EQ(value(QStringLiteral("select string_agg(vid, '|' order by id) from accounts_dep.vid_oper")),
                  QStringLiteral("Покраска|Сборка|Сварка"));
        EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.oper")), QStringLiteral("5"));
        EXPECT_EQ(value(QStringLiteral("select price from accounts_dep.norm where o_id = 1")), QStringLiteral("12.345"));
    }
}

// Two roles that write and two that don't; each case is named from its index and login.
INSTANTIATE_TEST_SUITE_P(Roles, CatalogRightsTest,
                         ::testing::Values(RoleCase{"master", "master1", true}, RoleCase{"sys", "tovlamu", true},
                                           RoleCase{"ulvemina", "ulvemina1", false},
                                           RoleCase{"econom", "econom1", false}),
                         [](const auto &info) {
                             return testsupport::caseName(info.index, QString::fromUtf8(info.param.login));
                         });

} // namespace
