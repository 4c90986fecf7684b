#pragma once

#include "db/data_module.h"
#include "app/forms.h"
#include "journal/journal_window.h"
#include "login/login_window.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/messages.h"
#include "support/builders.h"
#include "support/test_db.h"
#include "support/ui_driving.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

// The program's windows on a database of the test's own with the catalog seeded; the
// clock stands on Wednesday 6 March 2024 unless a test moves it.
class JournalFixture : public ::testing::Test {
protected:
    static inline const QDate kWednesday{2024, 3, 6};

    void SetUp() override {
        testsupport::seedCatalog(db);
        platform::Clock::setFixed(QDateTime(kWednesday, QTime(9, 0)));
    }
    void TearDown() override {
        app::destroyForms();
        platform::Clock::setFixed({});
    }
    // Creates the windows and shows the journal as the login does (activation runs).
    journal::JournalWindow &openJournal() {
        app::createForms(db.defaults());
        auto &j = *app::forms().Form1;
        app::forms().Form23->hide(); // as after a login
        for (int shift = 1; shift <= 4; ++shift) j.dm().journalQuery(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        j.show();
        return j;
    }
    // An entry row (see testsupport::Entry); the journal lists it when its worker, product
    // and operation exist.
    qint64 add(const testsupport::Entry &e) { return testsupport::add(db, e); }
    // The texts of one column of the grid, top to bottom.
    static QStringList column(platform::DataGrid *grid, const QString &field) { return testsupport::column(grid, field); }
    // Days 1 to 10 of a worker's timesheet row, "none" when there is no row.
    QString timesheet(int w, int shift, int month = 3, int year = 2024) {
        return db.adminValue(QStringLiteral("select coalesce((select concat_ws(',', d1,d2,d3,d4,d5,d6,d7,d8,d9,d10) "
                                            "from accounts_dep.h_tabel where w_id=%1 and smena=%2 and month=%3 and year=%4), "
                                            "'none')")
                                 .arg(w)
                                 .arg(shift)
                                 .arg(month)
                                 .arg(year));
    }
    // The timesheet as the month rebuild leaves it, row for row.
    void expectTimesheetMatchesEntries() { EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0")); }

    testsupport::TestDatabase db;
    platform::MessageRecorder messages;
};
