#pragma once

#include "app/forms.h"
#include "catalogs/norms_window.h"
#include "catalogs/operation_editor.h"
#include "catalogs/operation_type_editor.h"
#include "catalogs/operation_types_window.h"
#include "catalogs/operations_window.h"
#include "catalogs/product_picker.h"
#include "catalogs/worker_picker.h"
#include "db/data_module.h"
#include "journal/journal_window.h"
#include "login/login_window.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/messages.h"
#include "support/test_db.h"
#include "support/ui_driving.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace catalogs_test {

using testsupport::column;
using testsupport::columnAt;
using testsupport::currentRow;
using testsupport::doubleClickRow;
using testsupport::type;
using testsupport::whenShown;

// The program's windows on a database of the test's own with the catalog seeded
// (persons 101..105, products 1..3, types 1..3, operations 1..5 with one norm each).
class CatalogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        app::createForms(db.defaults());
        app::forms().Form23->hide(); // as after a login
    }
    void TearDown() override { app::destroyForms(); }

    // Shows the journal as the login does, for tests that open the catalogs from its menu.
    journal::JournalWindow &showJournal() {
        auto &j = *f().Form1;
        for (int shift = 1; shift <= 4; ++shift) dm().journalQuery(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        j.show();
        return j;
    }

    app::Forms &f() { return app::forms(); }
    db::DataModule &dm() { return app::dm(); }
    QString value(const QString &sql) { return db.adminValue(sql); }

    testsupport::TestDatabase db;
    platform::MessageRecorder messages;
};

} // namespace catalogs_test
