// The production calendar and the surcharge factors, opened from the journal's menu
// "Справочники" → "Внеурочное" by each role logged in with a server and a database (the
// typed name is the database account): the economist and the service account keep them,
// the others read them, and the database refuses what the window would not let them do.
#include "catalog_fixture.h"

#include "catalogs/calendar_actions.h"
#include "catalogs/production_calendar_window.h"
#include "platform/data/db_error.h"
#include "platform/widgets/clock.h"
#include "support/case_names.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QSpinBox>

namespace {

using namespace catalogs_test;

// One role under test; keeps says whether the role may change the calendar and the factors.
struct RoleCase {
    const char *login;
    const char *password;
    bool keeps; // keeps the calendar and the factors
};

// Lets gtest print a failing parameter by its login.
std::ostream &operator<<(std::ostream &os, const RoleCase &c) { return os << c.login; }

class ProductionCalendarTest : public ::testing::TestWithParam<RoleCase> {
protected:
    // Each case gets a freshly seeded database. The clock is fixed to 10 November 2026, so the
    // journal's date, and with it the calendar's starting year, is 2026.
    void SetUp() override {
        testsupport::seedCatalog(db);
        platform::Clock::setFixed(QDateTime(QDate(2026, 11, 10), QTime(9, 0)));
    }
    void TearDown() override {
        // Forms are destroyed and the fixed clock is reset with an empty QDateTime, so the next
        // parameter starts with no windows left over.
        app::destroyForms();
        platform::Clock::setFixed({});
    }

    // Logs in through the login window, opens the calendar from the journal's menu and
    // runs act inside it; false when the calendar was not shown.
    bool inCalendar(const RoleCase &c, const std::function<void(catalogs::ProductionCalendarWindow &)> &act) {
        // The forms are created against the local server and this test's database. The handlers
        // below are registered before logging in, because the journal appears only once the login
        // is submitted.
        app::createForms(db.defaults(), {QStringLiteral("127.0.0.1"), db.name()});
        auto &j = *app::forms().Form1;
        auto &l = *app::forms().Form23;
        auto &w = *app::forms().Form26;
        bool shown = false;
        // Inside the journal, the calendar handler is set up before the overtime action is
        // triggered. After the calendar closes, its days dataset must be closed, and the journal
        // is then left.
        whenShown(&j, [&] {
            EXPECT_TRUE(j.catalogsMenu->menuAction()->isEnabled() && j.overtimeAction->isEnabled());
            whenShown(&w, [&] {
                shown = true;
                act(w);
                w.exitButton->click();
            });
            j.overtimeAction->trigger();
            EXPECT_FALSE(w.days.isOpen()) << "closed with the window";
            j.exitButton->click();
        });
        type(l.loginEdit, QString::fromUtf8(c.login));
        type(l.passwordEdit, QString::fromUtf8(c.password));
        // Return in the password box submits the login, and the nested handlers run from here.
        // shown stays false if the login fails or the calendar never opens.
        QTest::keyClick(l.passwordEdit, Qt::Key_Return);
        return shown;
    }
    QString value(const QString &sql) { return db.adminValue(sql); }
    // The days the test writes, after the number of days in the calendar.
    QString calendar() {
        return value(QStringLiteral("select concat_ws(' ', (select count(*) from accounts_dep.prod_calendar), "
                                    "string_agg(concat_ws('|', day, day_off, note), ' ' order by day)) from "
                                    "accounts_dep.prod_calendar where day in (date '2026-11-18', date '2026-11-28', "
                                    "date '2027-01-09')"));
    }
    // All factors as kind|valid_from|factor in kind and date order, with the database's own
    // formatting (e.g. 1.50).
    QString surcharges() {
        return value(QStringLiteral("select string_agg(concat_ws('|', kind, valid_from, factor), ' ' order by kind, "
                                    "valid_from) from accounts_dep.surcharge"));
    }
    // Replaces the text through key events rather than setText, so the edit's own input handling,
    // such as turning a point into a comma, takes part.
    static void retype(QLineEdit *e, const QString &text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        type(e, text);
    }

    // Each case owns its database. messages records the message boxes shown and can answer the
    // next question.
    testsupport::TestDatabase db;
    platform::MessageRecorder messages;
};

// The seeded factors, which the reading roles must leave exactly as they are.
const QString kFirstFactors = QStringLiteral("overtime|2000-01-01|1.50 shift3|2000-01-01|1.20 weekend|2000-01-01|2.00");

TEST_P(ProductionCalendarTest, KeptByTheEconomistAndTheServiceAccountReadByTheOthers) {
    const RoleCase &c = GetParam();
    bool refusedByTheDatabase = false;
    const bool shown = inCalendar(c, [&](catalogs::ProductionCalendarWindow &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Производственный календарь"));
        EXPECT_EQ(w.yearBox->value(), 2026) << "the year of the journal's date";
        const QStringList days = column(w.daysGrid, QStringLiteral("day"));
        // The 14 seeded days of 2026, from 01.01.2026 to 04.11.2026; the factor grid shows trimmed
        // numbers with commas (2, 1,2, 1,5).
        EXPECT_EQ(days.size(), 14);
        EXPECT_EQ(days.value(0), QStringLiteral("01.01.2026"));
        EXPECT_EQ(days.value(13), QStringLiteral("04.11.2026"));
        EXPECT_EQ(column(w.daysGrid, QStringLiteral("weekday")).value(13), QStringLiteral("среда"));
        EXPECT_EQ(column(w.factorsGrid, QStringLiteral("caption")),
                  (QStringList{QStringLiteral("Выходной и праздник"), QStringLiteral("Третья смена"),
                               QStringLiteral("Переработка")}));
        EXPECT_EQ(column(w.factorsGrid, QStringLiteral("factor")),
                  (QStringList{QStringLiteral("2"), QStringLiteral("1,2"), QStringLiteral("1,5")}));
        // Only the editing controls follow the role; the grids and the year box stay usable for
        // everyone.
        EXPECT_EQ(w.editable(), c.keeps);
        for (QWidget *input : std::initializer_list<QWidget *>{w.dayEdit, w.dayKindBox, w.noteEdit, w.saveDayButton,
                                                               w.deleteDayButton, w.surchargeBox, w.fromEdit,
                                                               w.factorEdit, w.saveFactorButton, w.deleteFactorButton})
            EXPECT_EQ(input->isEnabled(), c.keeps) << input->objectName().toStdString();
        EXPECT_TRUE(w.daysGrid->isEnabled() && w.factorsGrid->isEnabled() && w.yearBox->isEnabled());

        if (!c.keeps) {
            try {
                // Bypasses the window and writes directly, so the refusal must come from the
                // database as a DbError, not from disabled controls.
                catalogs::saveCalendarDay(app::dm(), QDate(2026, 11, 28), false, QStringLiteral("Рабочая суббота"));
            } catch (const platform::DbError &) {
                refusedByTheDatabase = true;
            }
            return;
        }

        // A moved working Saturday, the note ended with Enter.
        w.dayEdit->setDate(QDate(2026, 11, 28));
        // Kind index 1 is a working day. Saving with Enter adds a 15th row at index 14, because 28
        // November sorts after 4 November.
        w.dayKindBox->setCurrentIndex(1);
        retype(w.noteEdit, QStringLiteral("Рабочая суббота"));
        QTest::keyClick(w.noteEdit, Qt::Key_Return);
        EXPECT_EQ(column(w.daysGrid, QStringLiteral("kind")).value(14), QStringLiteral("Рабочий день"));
        EXPECT_EQ(w.days.field(QStringLiteral("day")).asDate(), QDate(2026, 11, 28)) << "stands on the new day";
        // A Wednesday cannot be a moved working day: refused, nothing written, the fields kept.
        w.dayEdit->setDate(QDate(2026, 11, 18));
        // A working day on a Wednesday is refused with one message box; nothing is written and the
        // chosen date stays.
        w.saveDayButton->click();
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_TRUE(messages.boxes()[0].text.startsWith(QStringLiteral("Рабочим днём можно отметить только субботу")));
        EXPECT_EQ(w.dayEdit->date(), QDate(2026, 11, 18));
        messages.clear();
        // A holiday of the plant on that Wednesday, then the holiday's note changed.
        w.dayKindBox->setCurrentIndex(0);
        retype(w.noteEdit, QStringLiteral("День завода"));
        // The first save inserts 18 November as a holiday and the second save updates its note.
        // This gives the INSERT then UPDATE pair in the audit log.
        w.saveDayButton->click();
        retype(w.noteEdit, QStringLiteral("День машиностроителя"));
        w.saveDayButton->click();
        // The day of another year takes the year list with it.
        w.dayEdit->setDate(QDate(2027, 1, 9));
        w.dayKindBox->setCurrentIndex(1);
        retype(w.noteEdit, QStringLiteral("Перенос с 3 января"));
        w.saveDayButton->click();
        // Saving a 2027 day switches the grid to 2027. It then shows the 14 days seeded for that
        // year plus 9 January, 15 in all.
        EXPECT_EQ(w.yearBox->value(), 2027);
        EXPECT_EQ(column(w.daysGrid, QStringLiteral("day")).size(), 15);
        // Back in 2026, the Wednesday deleted after the question.
        w.yearBox->setValue(2026);
        w.days.locate(QStringLiteral("day"), QDate(2026, 11, 18));
        // Back in 2026 the grid holds 14 seeded days plus 28 and 18 November, 16 in all. A No
        // keeps 16; the second question gets the recorder's default answer and the day goes,
        // leaving 15.
        messages.answerNext(false);
        w.deleteDayButton->click();
        EXPECT_EQ(column(w.daysGrid, QStringLiteral("day")).size(), 16) << "answered No";
        w.days.locate(QStringLiteral("day"), QDate(2026, 11, 18));
        w.deleteDayButton->click();
        EXPECT_EQ(column(w.daysGrid, QStringLiteral("day")).size(), 15);
        ASSERT_EQ(messages.boxes().size(), 2u);
        EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Удалить из календаря день 18.11.2026?"));
        messages.clear();

        // The weekend factor raised to 2,5 from 1 January 2027, typed and ended with Enter.
        w.surchargeBox->setCurrentIndex(0);
        w.fromEdit->setDate(QDate(2027, 1, 1));
        for (const char *wrong : {"0,5", "10", "2,555", "", "2,5,"}) {
            retype(w.factorEdit, QString::fromUtf8(wrong));
            QTest::keyClick(w.factorEdit, Qt::Key_Return);
            ASSERT_EQ(messages.boxes().size(), 1u) << wrong;
            EXPECT_EQ(messages.boxes()[0].text,
                      QStringLiteral("Коэффициент доплаты — число от 1 до 9,99 с двумя знаками после запятой."));
            EXPECT_EQ(w.factorEdit->text(), QString::fromUtf8(wrong)) << "what was typed stays";
            messages.clear();
        }
        retype(w.factorEdit, QStringLiteral("2.5")); // a typed point becomes a comma
        EXPECT_EQ(w.factorEdit->text(), QStringLiteral("2,5"));
        QTest::keyClick(w.factorEdit, Qt::Key_Return);
        // The new weekend factor sorts second, after its 2000-01-01 row, and the dataset stands on
        // it with 2.5.
        EXPECT_EQ(column(w.factorsGrid, QStringLiteral("valid_from")).value(1), QStringLiteral("01.01.2027"));
        EXPECT_EQ(w.factors.field(QStringLiteral("factor")).asDouble(), 2.5) << "stands on the new factor";
        // The first factor of a kind stays: it holds from the first day.
        w.factors.first();
        w.deleteFactorButton->click();
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_TRUE(messages.boxes()[0].text.startsWith(QStringLiteral("Первый коэффициент доплаты удалить нельзя")));
        messages.clear();
        // Third shift: 1,25 from 1 March 2027, then deleted again.
        w.surchargeBox->setCurrentIndex(1);
        w.fromEdit->setDate(QDate(2027, 3, 1));
        retype(w.factorEdit, QStringLiteral("1,25"));
        w.saveFactorButton->click();
        // Deleting a later factor asks a question first. The default answer lets it go, so the
        // final factors lack shift3 from 2027 and the log ends with INSERT, DELETE.
        w.deleteFactorButton->click();
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Удалить коэффициент доплаты «Третья смена» с 01.03.2027?"));
        messages.clear();
    });
    ASSERT_TRUE(shown) << messages.summary().toStdString();
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    if (c.keeps) {
        // 30 days: the 28 seeded ones plus 28 November and 9 January, both marked as not a day
        // off, with 18 November deleted again.
        EXPECT_EQ(calendar(), QStringLiteral("30 2026-11-28|f|Рабочая суббота 2027-01-09|f|Перенос с 3 января"));
        EXPECT_EQ(surcharges(), QStringLiteral("overtime|2000-01-01|1.50 shift3|2000-01-01|1.20 weekend|2000-01-01|2.00 "
                                               "weekend|2027-01-01|2.50"));
        // Every change is logged with the login that made it.
        EXPECT_EQ(value(QStringLiteral("select string_agg(concat_ws(':', table_name, operation, db_user), ' ' order by "
                                       "id) from accounts_dep_audit.change_log where table_name in ('prod_calendar', "
                                       "'surcharge')")),
                  QStringLiteral("prod_calendar:INSERT:%1 prod_calendar:INSERT:%1 prod_calendar:UPDATE:%1 "
                                 "prod_calendar:INSERT:%1 prod_calendar:DELETE:%1 surcharge:INSERT:%1 "
                                 "surcharge:INSERT:%1 surcharge:DELETE:%1")
                      .arg(QString::fromUtf8(c.login)));
    } else {
        // Readers leave the 28 seeded days and the first factors untouched.
        EXPECT_TRUE(refusedByTheDatabase);
        EXPECT_EQ(calendar(), QStringLiteral("28"));
        EXPECT_EQ(surcharges(), kFirstFactors);
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, ProductionCalendarTest,
                         ::testing::Values(RoleCase{"econom", "econom1", true}, RoleCase{"sys", "tovlamu", true},
                                           RoleCase{"master", "master1", false},
                                           RoleCase{"ulvemina", "ulvemina1", false}),
                         [](const auto &info) {
                             // Test names are built from the case index and the login.
                             return testsupport::caseName(info.index, QString::fromUtf8(info.param.login));
                         });

} // namespace
