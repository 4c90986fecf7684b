// Closing and reopening a month from the reports window, and the timesheet of a closed
// month, driven through the windows' controls.
#include "reports/month_close_dialog.h"
#include "reports/reports_window.h"
#include "reports/timesheet_window.h"
#include "reports_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using reportstest::Entry;
using testsupport::MaterialRow;

// Tests log in to the journal as a role and drive the reports window by its buttons; db, the
// recorded message boxes and the window helpers come from ProgramFixture.
class MonthCloseWindowTest : public reportstest::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Every test starts from this enamel batch, seeded into the database the base setup
        // prepared.
        testsupport::seedEnamelBatch(db, 100);
    }
    // Logs in with the given role and name, no server or database, then activates the window; the
    // role decides which month buttons the reports window enables.
    journal::JournalWindow &openAs(login::Role role, const QString &name) {
        auto &j = openJournal();
        j.applyLogin({.login = name, .role = role, .server = {}, .database = {}});
        j.activate();
        return j;
    }
    // Adds the entry already accepted; testsupport::add leaves it unaccepted, which is what blocks
    // closing a month.
    qint64 accepted(const Entry &e) { return testsupport::addAccepted(db, e); }
    // Opens the reports window from the journal's menu; inside runs while it is shown.
    void withReports(journal::JournalWindow &j, const std::function<void(reports::ReportsWindow &)> &inside) {
        openFromMenu(j.summaryReportsAction, j.reportsWindow, inside);
    }
    // Presses button of the reports window; act runs on the month dialog once it is shown.
    static void onMonthDialog(QPushButton *button, reports::MonthCloseDialog *dialog,
                              const std::function<void(reports::MonthCloseDialog &)> &act) {
        // Armed before the click: if the dialog runs modally, click() returns only after it
        // closes, so act must already be waiting.
        testsupport::whenShown(dialog, [dialog, act] { act(*dialog); });
        button->click();
    }
    // The server's answer for the 1st of that month in 2024, as text: "t" or "f", PostgreSQL's
    // boolean form.
    QString closed(int month) {
        return db.adminValue(QStringLiteral("select accounts_dep.month_closed(make_date(2024, %1, 1))").arg(month));
    }
};

// The economist closes February (the previous month is proposed): refused while it holds
// an entry not accepted, with the count and the day, the reason kept; closed once it is
// accepted. Reopening needs a reason; both are logged.
TEST_F(MonthCloseWindowTest, EconomistClosesAndReopensAMonth) {
    // Only the unaccepted entry of the 9th, which has a material row, should stand in the way of
    // closing.
    accepted(Entry{.day = {2024, 2, 5}});
    const qint64 open = testsupport::add(db, Entry{.day = {2024, 2, 9}});
    testsupport::add(db, MaterialRow{.entry = open, .qty = 1});
    auto &j = openAs(login::Role::Economist, QStringLiteral("econom"));
    j.dm().ADO_DB.setSessionSetting(QStringLiteral("kolvan.login"), QStringLiteral("econom"));
    withReports(j, [&](reports::ReportsWindow &w) {
        EXPECT_TRUE(w.closeMonthButton->isEnabled());
        onMonthDialog(w.closeMonthButton, w.monthCloseDialog, [&](reports::MonthCloseDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Закрыть месяц"));
            EXPECT_EQ(d.monthBox->currentText(), QStringLiteral("Февраль"));
            EXPECT_EQ(d.yearBox->value(), 2024);
            EXPECT_EQ(d.stateLabel->text(), QStringLiteral("Сейчас месяц открыт."));
            testsupport::type(d.reasonEdit, QStringLiteral("расчёт зарплаты"));
            // Refused: the dialog stays up with the reason kept, and two boxes appear, a question,
            // then one counting 1 unaccepted position dated 09.02.2024.
            d.okButton->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.reasonEdit->text(), QStringLiteral("расчёт зарплаты"));
            ASSERT_EQ(messages.boxes().size(), 2u) << messages.summary().toStdString();
            EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::Question);
            EXPECT_NE(messages.boxes()[1].text.indexOf(QStringLiteral("в нём 1 непринятая позиция (09.02.2024)")), -1)
                << messages.summary().toStdString();
            // Accepting the 9th server-side removes the only obstacle; clearing the boxes makes
            // back() the second press's result.
            db.admin(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(open));
            messages.clear();
            d.okButton->click();
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(messages.boxes().back().text, QStringLiteral("Месяц февраль 2024 закрыт."));
        });
        EXPECT_EQ(closed(2), "t");

        // The same dialog object reopens: new title, and a state label naming who closed the month
        // and why.
        onMonthDialog(w.reopenMonthButton, w.monthCloseDialog, [&](reports::MonthCloseDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Открыть месяц"));
            EXPECT_TRUE(d.stateLabel->text().startsWith(QStringLiteral("Месяц закрыт ")))
                << d.stateLabel->text().toStdString();
            EXPECT_TRUE(d.stateLabel->text().endsWith(QStringLiteral("econom («расчёт зарплаты»).")))
                << d.stateLabel->text().toStdString();
            messages.clear();
            // An empty reason is refused with exactly one box and the dialog stays open.
            d.okButton->click();
            ASSERT_EQ(messages.boxes().size(), 1u);
            EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Укажите причину, по которой месяц открывается"));
            EXPECT_TRUE(d.isVisible());
            testsupport::type(d.reasonEdit, QStringLiteral("ошибка в выработке"));
            d.okButton->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(closed(2), "f");
    });
    // Ordered by id, both rows keep the reason typed and sys as db_user.
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(action || '/' || db_user || '/' || coalesce(reason, ''), ' | ' "
                                           "order by id) from accounts_dep.month_close_log")),
              "закрыт/sys/расчёт зарплаты | открыт/sys/ошибка в выработке");
}

// Only the economist and the service account close months.
TEST_F(MonthCloseWindowTest, OtherRolesCannotCloseMonths) {
    // Role, login name, and whether both month buttons are enabled; of these three, only the
    // foreman gets neither.
    for (auto [role, name, may] : {std::tuple{login::Role::Foreman, "master", false},
                                   std::tuple{login::Role::ServiceAccount, "sys", true},
                                   std::tuple{login::Role::Economist, "econom", true}}) {
        auto &j = openAs(role, QString::fromUtf8(name));
        withReports(j, [&](reports::ReportsWindow &w) {
            EXPECT_EQ(w.closeMonthButton->isEnabled(), may) << name;
            EXPECT_EQ(w.reopenMonthButton->isEnabled(), may) << name;
        });
        // So the next pass does not reuse this role's windows.
        app::destroyForms();
    }
}

// The timesheet of a closed month cannot be rebuilt: the button is off, and a window that
// still offered it (the month closed meanwhile) is refused before anything is written, the
// timesheet left as it was.
TEST_F(MonthCloseWindowTest, TimesheetOfAClosedMonthIsNotRebuilt) {
    // An accepted March 2024 entry and a built timesheet give the refused rebuild something it
    // could overwrite.
    accepted(Entry{.day = {2024, 3, 5}, .hours = 8});
    testsupport::rebuildTimesheet(db);
    auto &j = openAs(login::Role::ServiceAccount, QStringLiteral("sys"));
    const QString before = reportstest::timesheetOf(db, 3, 2024);
    // The journal's date sets the month the timesheet window opens on.
    j.dateEdit->setDate(QDate(2024, 3, 5));
    openFromMenu(j.timesheetAction, j.timesheetWindow, std::function<void(reports::TimesheetWindow &)>(
                                                           [&](reports::TimesheetWindow &w) {
                                                               EXPECT_TRUE(w.rebuildButton->isEnabled());
                                                               // Closed server-side while the window still offers
                                                               // rebuilding; the press must be refused with the
                                                               // closed-month message and the button turned off.
                                                               db.admin(QStringLiteral(
                                                                   "select accounts_dep.close_month(2024, 3, '')"));
                                                               w.rebuildButton->click();
                                                               EXPECT_NE(messages.summary().indexOf(
                                                                             QStringLiteral("Месяц 03.2024 закрыт для расчёта зарплаты")),
                                                                         -1)
                                                                   << messages.summary().toStdString();
                                                               EXPECT_FALSE(w.rebuildButton->isEnabled());
                                                           }));
    // The refusal came before any write.
    EXPECT_EQ(reportstest::timesheetOf(db, 3, 2024), before);
    // Reopened on March the button starts off; index 3 of the month box is April (January is 0),
    // which is open.
    openFromMenu(j.timesheetAction, j.timesheetWindow, std::function<void(reports::TimesheetWindow &)>(
                                                           [&](reports::TimesheetWindow &w) {
                                                               EXPECT_FALSE(w.rebuildButton->isEnabled());
                                                               w.monthBox->setCurrentIndex(3); // April
                                                               EXPECT_TRUE(w.rebuildButton->isEnabled());
                                                           }));
}

} // namespace
