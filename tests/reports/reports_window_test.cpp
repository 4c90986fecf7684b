/*
 * Tests the reports window against a database fixture, opening it from the journal's menu. SetUp
 * adds one stage-2 operation and entries around March 2021, and edits a product's mass and an
 * older price. takeAll replaces the window's showReport and exportProduction callbacks so that
 * each statement's rows are caught as sorted "|"-joined strings, then clicks every report button
 * and the export. The tests check the proposed period, which days a period takes in, namesakes
 * kept apart by worker id, the product-kind filter, and a full run under the econom login.
 */
#include "reports/reports_window.h"
#include "reports_fixture.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using reports::Report;
using reportstest::Entry;

// The fields each statement is checked by.
QStringList fieldsOf(Report r) {
    // Each caught row is joined with "|" in this field order, and the expected rows below are
    // written in it. ProductionExport shares the products fields. The index of naimen in these
    // lists picks that field in the product-kind test.
    switch (r) {
    case Report::Workers:
        return {"fio", "w_id", "kolvo", "summa", "vid", "nom", "naimen", "color"};
    case Report::Products:
    case Report::ProductionExport:
        return {"kolvo", "vid", "nom", "naimen", "color", "mass"};
    case Report::WorkersDetail:
        return {"fio", "w_id", "marka", "vid", "naimen", "ktu", "kolvo", "brk", "summa", "color", "s_prize"};
    case Report::ProductsDetail:
        return {"marka", "vid", "naimen", "kolvo", "brk", "summa", "color", "mass"};
    case Report::RequisitionsDetail:
        return {"s_number", "marka", "vid", "naimen", "kolvo", "brk", "summa", "color", "mass"};
    }
    return {};
}

class ReportsWindowTest : public reportstest::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // An operation of stage 2 (neither finished nor blanks); a product whose mass
        // shows the rounding; an older operation price that the premium must not take.
        db.admin(QStringLiteral("insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) values (6, 3, 2, 2, 1);"
                                "update accounts_dep.izdel set massa = 0.3333 where id = 2;"
                                "update accounts_dep.oper set cena = 1000 where id = 1;"));
        // Worker 101 has 10 pieces with 2 defects, so 8 good pieces at 2 give pay 16 and a 10 %
        // premium of 1.6. Worker 106 has 5 at 3 = 15. Worker 102 has 4 with 1 defect, so 3 good at
        // 5 = 15. Worker 103 has 2 at 1 = 2.
        reportstest::addAll(db, std::vector<Entry>{
            // The "с" day counts; a requisition; a premium of 10 %.
            Entry{.worker = 101, .day = {2021, 3, 1}, .oper = 1, .pieces = 10, .defects = 2, .price = 2, .premium = 10,
                  .doc = 1},
            // The namesake of 101.
            Entry{.worker = 106, .day = {2021, 3, 15}, .oper = 1, .pieces = 5, .price = 3, .doc = 0},
            Entry{.worker = 102, .shift = 3, .day = {2021, 3, 31}, .oper = 3, .pieces = 4, .defects = 1, .price = 5, .doc = 0},
            Entry{.worker = 103, .shift = 4, .day = {2021, 3, 10}, .oper = 6, .pieces = 2, .price = 1, .doc = 0},
            // The "по" day and the day before the "с" day do not count.
            Entry{.worker = 101, .day = {2021, 4, 1}, .oper = 1, .pieces = 100, .price = 2, .doc = 1},
            Entry{.worker = 101, .day = {2021, 2, 28}, .oper = 1, .pieces = 100, .price = 2, .doc = 1},
        });
    }

    // The reports window belongs to the journal form Form1.
    reports::ReportsWindow &window() { return *app::forms().Form1->reportsWindow; }

    // Opens the reports from the journal's menu; while the window is shown, inside does
    // what the test wants, then "Выход" closes it.
    void openFromMenu(const std::function<void(reports::ReportsWindow &)> &inside) {
        // The journal is opened first if no journal form exists yet.
        if (!app::forms().Form1) openJournal();
        journal::JournalWindow &j = *app::forms().Form1;
        ProgramFixture::openFromMenu(j.summaryReportsAction, j.reportsWindow, inside);
        // Once inside returns, the window must be hidden again.
        EXPECT_FALSE(window().isVisible());
    }

    // Presses the buttons of every report and the export; the rows each statement gave
    // (sorted) and the titles, by report.
    struct Taken {
        std::map<Report, QStringList> rows;
        std::map<Report, QString> titles;
    };
    // Each call installs new callbacks bound to its own Taken, so rows from an earlier call never
    // mix in. The address check makes each report show the window's own dataset. After the clicks,
    // every dataset and the export's XLS_Rep must be closed again.
    static Taken takeAll(reports::ReportsWindow &w) {
        Taken t;
        w.showReport = [&](Report r, platform::Dataset &q, const QString &title) {
            EXPECT_EQ(&q, &w.query(r));
            t.rows[r] = reportstest::rowsOf(q, fieldsOf(r));
            t.rows[r].sort();
            t.titles[r] = title;
        };
        w.exportProduction = [&](platform::Dataset &q) {
            t.rows[Report::ProductionExport] = reportstest::rowsOf(q, fieldsOf(Report::ProductionExport));
            t.rows[Report::ProductionExport].sort();
        };
        for (QPushButton *b : {w.workersButton, w.productsButton, w.workersDetailButton, w.productsDetailButton,
                               w.requisitionsButton, w.excelButton})
            b->click();
        for (Report r : reports::kPrintedReports) EXPECT_FALSE(w.query(r).isOpen());
        EXPECT_FALSE(w.XLS_Rep.isOpen());
        return t;
    }
    static void setPeriod(reports::ReportsWindow &w, const QDate &from, const QDate &to) {
        w.fromEdit->setDate(from);
        w.toEdit->setDate(to);
    }
};

const QString A = QStringLiteral("Антонов Алексей Иванович");
const QString B = QStringLiteral("Борисова Вера Павловна");
const QString V = QStringLiteral("Васильев Глеб Олегович");

TEST_F(ReportsWindowTest, OpenerProposesThePreviousMonthAndKeepsTheProductKind) {
    struct Case {
        QDate today, from, to;
    };
    // A mid-month day proposes the whole previous month, from its first day to the first of the
    // current month, also across a year.
    for (const Case &c : {Case{{2022, 1, 15}, {2021, 12, 1}, {2022, 1, 1}}, Case{{2021, 3, 9}, {2021, 2, 1}, {2021, 3, 1}}}) {
        platform::Clock::setFixed(QDateTime(c.today, QTime(10, 0)));
        openFromMenu([&](reports::ReportsWindow &w) {
            EXPECT_EQ(w.fromEdit->date(), c.from);
            EXPECT_EQ(w.toEdit->date(), c.to);
            EXPECT_EQ(w.fromEdit->text(), c.from.toString(QStringLiteral("dd.MM.yyyy")));
            w.blanksKind->setChecked(true);
            setPeriod(w, QDate(2020, 1, 1), QDate(2020, 2, 1));
        });
    }
    // Reopened with the clock still at 9 March 2021, the window proposes February again despite
    // the period set earlier, but it keeps the blanks kind chosen last time.
    openFromMenu([&](reports::ReportsWindow &w) {
        EXPECT_EQ(w.productKind(), reports::ProductKind::Blanks);
        EXPECT_EQ(w.fromEdit->date(), QDate(2021, 2, 1));
    });
}

TEST_F(ReportsWindowTest, EveryReportCountsItsPeriodAndKeepsNamesakesApart) {
    openFromMenu([&](reports::ReportsWindow &w) {
        setPeriod(w, QDate(2021, 3, 1), QDate(2021, 4, 1));
        const Taken t = takeAll(w);
        // Worker 101 and namesake 106 stay two rows. The 8 + 5 = 13 good pieces of the first
        // product weigh 3.25, so one piece weighs 0.25. The products detail counts all 10 + 5 = 15
        // pieces, with pay 16 + 15 = 31 and mass 15 × 0.25 = 3.75.
        EXPECT_EQ(t.rows.at(Report::Workers),
                  (QStringList{A + "|101|8|16|Покраска|Кронштейн КР-100|0|0", A + "|106|5|15|Покраска|Кронштейн КР-100|0|0",
                               B + "|102|3|15|Сварка|Кронштейн КР-100|1|0", V + "|103|2|2|Сварка|Плита ПЛ-200|2|0"}));
        // Good pieces and their mass, rounded to 2 decimals.
        EXPECT_EQ(t.rows.at(Report::Products),
                  (QStringList{"13|Покраска|Кронштейн КР-100|0|0|3,25", "2|Сварка|Плита ПЛ-200|2|0|0,67",
                               "3|Сварка|Кронштейн КР-100|1|0|0,75"}));
        // The premium: 10 % of the entry's own pay, 8 good pieces at 2.
        EXPECT_EQ(t.rows.at(Report::WorkersDetail),
                  (QStringList{A + "|101|КР-100|Покраска|0|1|10|2|16|0|1,6", A + "|106|КР-100|Покраска|0|1|5|0|15|0|0",
                               B + "|102|КР-100|Сварка|1|1|4|1|15|0|0", V + "|103|ПЛ-200|Сварка|2|1|2|0|2|0|0"}));
        // All pieces, the defects beside them, and the mass of all pieces.
        EXPECT_EQ(t.rows.at(Report::ProductsDetail),
                  (QStringList{"КР-100|Покраска|0|15|2|31|0|3,75", "КР-100|Сварка|1|4|1|15|0|1",
                               "ПЛ-200|Сварка|2|2|0|2|0|0,67"}));
        // Only the entry linked to a requisition.
        EXPECT_EQ(t.rows.at(Report::RequisitionsDetail), QStringList{"15|КР-100|Покраска|0|10|2|16|0|2,5"});
        // The export: the rows of "Отчет по продукции", the mass not rounded.
        EXPECT_EQ(t.rows.at(Report::ProductionExport),
                  (QStringList{"13|Покраска|Кронштейн КР-100|0|0|3,25", "2|Сварка|Плита ПЛ-200|2|0|0,6666",
                               "3|Сварка|Кронштейн КР-100|1|0|0,75"}));
        EXPECT_EQ(t.titles.at(Report::Workers), QStringLiteral("   Отчет по рабочим за период с 01.03.2021 по 01.04.2021"));
        EXPECT_EQ(t.titles.at(Report::ProductsDetail),
                  QStringLiteral("   Детальный отчет по продукции за период с 01.03.2021 по 01.04.2021"));

        // One day: the "с" day is in, the "по" day is out.
        setPeriod(w, QDate(2021, 3, 31), QDate(2021, 4, 1));
        // Only the 31 March entry lies from 31 March up to, but not including, 1 April.
        EXPECT_EQ(takeAll(w).rows.at(Report::Workers), QStringList{B + "|102|3|15|Сварка|Кронштейн КР-100|1|0"});
        // A period that ends where it starts selects nothing, and the report still runs.
        setPeriod(w, QDate(2021, 4, 1), QDate(2021, 4, 1));
        // With from equal to to, no rows are selected, yet every report still runs and each caught
        // list is empty.
        const Taken none = takeAll(w);
        for (Report r : reports::kPrintedReports) EXPECT_EQ(none.rows.at(r), QStringList()) << int(r);
    });
    // No message may be shown during the whole run.
    EXPECT_EQ(messages.summary(), QString());
}

TEST_F(ReportsWindowTest, ProductKindNarrowsEveryStatement) {
    struct Case {
        QRadioButton *reports::ReportsWindow::*button;
        QStringList stages; // naimen of the rows of "Отчет по продукции"
    };
    openFromMenu([&](reports::ReportsWindow &w) {
        setPeriod(w, QDate(2021, 3, 1), QDate(2021, 4, 1));
        // Finished keeps stage 0, blanks stage 1, and all kinds every stage that the entries have.
        for (const Case &c : {Case{&reports::ReportsWindow::finishedKind, {"0"}},
                              Case{&reports::ReportsWindow::blanksKind, {"1"}},
                              Case{&reports::ReportsWindow::allKinds, {"0", "1", "2"}}}) {
            (w.*c.button)->setChecked(true);
            const Taken t = takeAll(w);
            QStringList stages;
            // naimen is the third field of the products-detail rows, index 2.
            for (const QString &row : t.rows.at(Report::ProductsDetail)) stages << row.section(u'|', 2, 2);
            stages.sort();
            EXPECT_EQ(stages, c.stages);
            for (Report r : {Report::Workers, Report::Products, Report::WorkersDetail, Report::ProductionExport})
                for (const QString &row : t.rows.at(r)) {
                    // For the other statements, naimen's position comes from fieldsOf.
                    const QString naimen = row.section(u'|', fieldsOf(r).indexOf("naimen"), fieldsOf(r).indexOf("naimen"));
                    EXPECT_TRUE(c.stages.contains(naimen)) << int(r) << " " << row.toStdString();
                }
        }
    });
}

TEST_F(ReportsWindowTest, EconomistTakesEveryReportWithItsOwnLogin) {
    // The forms are created anew here, and the journal is reached through the login window as
    // econom.
    app::createForms(db.defaults(), {QStringLiteral("127.0.0.1"), db.name()});
    journal::JournalWindow &j = *app::forms().Form1;
    login::LoginWindow &l = *app::forms().Form23;
    Taken t;
    QString user;
    bool reportsEnabled = false;
    QTimer observe; // looks once the journal is up, inside its modal loop
    // The zero-interval timer polls until the journal shows, then stops so that it acts only once.
    // It records whether the reports menu and its action are enabled, queues the work on the
    // reports window, triggers the action and then exits the journal.
    QObject::connect(&observe, &QTimer::timeout, [&] {
        if (!j.isVisible()) return;
        observe.stop();
        reportsEnabled = j.reportsMenu->menuAction()->isEnabled() && j.summaryReportsAction->isEnabled();
        QTimer::singleShot(0, [&] {
            reports::ReportsWindow &w = window();
            // current_user is read over the journal's own connection, showing which login the
            // reports ran under.
            platform::Dataset who(j.dm().ADO_DB);
            who.setSql(QStringLiteral("select current_user as u"));
            who.open();
            user = who.field(QStringLiteral("u")).asString();
            setPeriod(w, QDate(2021, 3, 1), QDate(2021, 4, 1));
            t = takeAll(w);
            w.exitButton->click();
        });
        j.summaryReportsAction->trigger();
        j.exitButton->click();
    });
    l.loginEdit->setText(QStringLiteral("econom"));
    l.passwordEdit->setText(QStringLiteral("econom1"));
    observe.start(0);
    l.enterButton->click();

    // Every statement must give rows under this login.
    EXPECT_TRUE(reportsEnabled);
    EXPECT_EQ(user, QStringLiteral("econom"));
    EXPECT_EQ(messages.summary(), QString());
    for (Report r : {Report::Workers, Report::Products, Report::WorkersDetail, Report::ProductsDetail,
                     Report::RequisitionsDetail, Report::ProductionExport})
        EXPECT_FALSE(t.rows[r].isEmpty()) << int(r);
}

} // namespace
