#pragma once

#include "db/data_module.h"
#include "app/forms.h"
#include "journal/journal_window.h"
#include "login/login_window.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/messages.h"
#include "support/test_db.h"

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
    // An entry row; the journal lists it when its worker, product and operation exist.
    void addEntry(int w, int shift, const QDate &day, const QString &ok = QStringLiteral("'no'"), int oper = 1,
                  double qty = 10, int brak = 0, double price = 12.345, int hours = 8, int color = 0) {
        db.admin(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                                "color, time, ok, vvod, id_doc, id_doc_item) select %1, o.i_id, o.id, %2, %3, %4, '%5', "
                                "%6, %7, %8, %9, '%5', 1, 0 from accounts_dep.oper o where o.id = %10")
                     .arg(w)
                     .arg(price)
                     .arg(qty)
                     .arg(brak)
                     .arg(day.toString(Qt::ISODate))
                     .arg(shift)
                     .arg(color)
                     .arg(hours)
                     .arg(ok)
                     .arg(oper));
    }
    // The texts of one column of the grid, top to bottom.
    static QStringList column(platform::DataGrid *grid, const QString &field) {
        auto *m = grid->dataSource();
        int col = -1;
        for (int i = 0; i < int(m->columns().size()); ++i)
            if (m->columns()[size_t(i)].field == field) col = i;
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, col), Qt::DisplayRole).toString();
        return out;
    }

    testsupport::TestDatabase db;
    platform::MessageRecorder messages;
};
