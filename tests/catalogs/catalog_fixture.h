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
#include <QCheckBox>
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

    // Opens the operations catalog from the journal, and the norms of the operation on
    // row recNo by a double-click with "Цены" checked; act runs in the norms window.
    void inNorms(int recNo, std::function<void(catalogs::NormsWindow &)> act,
                 std::function<void(catalogs::OperationsWindow &)> afterwards = {}) {
        auto &j = showJournal();
        whenShown(f().Form4, [&] {
            auto &ops = *f().Form4;
            ops.pricesBox->setChecked(true);
            whenShown(f().Form22, [&] { act(*f().Form22); });
            doubleClickRow(ops.grid, recNo - 1);
            if (afterwards) afterwards(ops);
            ops.exitButton->click();
        });
        j.pricesAction->trigger();
    }
    // Types text into cell (r, c) of the norms grid as a user does (the first key starts
    // the edit) and leaves the cell with key.
    void typeIntoCell(int r, int c, const QString &text, Qt::Key leave = Qt::Key_Return) {
        catalogs::NormsGrid *grid = f().Form22->grid;
        grid->setCurrentIndex(grid->model()->index(r, c));
        if (text.isEmpty()) {
            QTest::keyClick(grid, Qt::Key_F2);
        } else {
            type(grid, text.left(1));
        }
        QLineEdit *editor = nullptr; // editors closed before wait for the event loop to go
        for (QLineEdit *e : grid->findChildren<QLineEdit *>(QStringLiteral("InplaceEdit")))
            if (e->isVisible()) editor = e;
        ASSERT_TRUE(editor);
        if (text.isEmpty()) editor->clear();
        type(editor, text.mid(1));
        QTest::keyClick(editor, leave);
        QCoreApplication::processEvents(); // the list is re-read once the edit has ended
    }

    app::Forms &f() { return app::forms(); }
    db::DataModule &dm() { return app::dm(); }
    QString value(const QString &sql) { return db.adminValue(sql); }

    testsupport::TestDatabase db;
    platform::MessageRecorder messages;
};

} // namespace catalogs_test
