/*
 * Checks the data module and program startup. The tests cover how the default connection text is
 * built and read back, that the module opens its connection but none of its datasets at
 * construction, and how IsDuplicate answers a counting query. They also check that a failed
 * connection ends startup with one error box, and that createForms makes each window once under
 * its form name. Each fixture test owns a TestDatabase, and the windows made by createForms are
 * destroyed before the test ends.
 */
#include "db/data_module.h"
#include "app/forms.h"
#include "catalogs/norms_window.h"
#include "catalogs/operation_editor.h"
#include "catalogs/operation_type_editor.h"
#include "catalogs/operation_types_window.h"
#include "catalogs/operations_window.h"
#include "catalogs/product_picker.h"
#include "catalogs/worker_picker.h"
#include "journal/entry_dialog.h"
#include "journal/journal_window.h"
#include "journal/material_window.h"
#include "reports/reports_window.h"
#include "reports/timesheet_window.h"
#include "platform/widgets/messages.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionText, DefaultTextIsTheProviderStringAroundTheDriverText) {
    // A default-constructed value holds the built-in server, database and login settings.
    db::ConnectionDefaults d; // built-in values
    const QString driver =
        QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=kolvan_erp_dev;SERVER=") + QStringLiteral(KOLVAN_DEFAULT_SERVER) +
        QStringLiteral(";PORT=5432;UID=sys;PWD=tovlamu;SSLmode=allow;"
                       "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;"
                       "Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
                       "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;"
                       "Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
                       "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;"
                       "D6=-101;OptionalErrors=0;XaOpt=1");
    EXPECT_EQ(db::defaultDriverText(d), driver);
    // The provider string wraps the whole driver text in quotes as its Extended Properties.
    EXPECT_EQ(db::defaultConnectionText(d),
              QStringLiteral("Provider=MSDASQL.1;Password=tovlamu;Persist Security Info=True;User ID=sys;"
                             "Extended Properties=\"") + driver + u'"');
    // Reading the connection text back yields exactly the driver text, so the two forms stay in
    // step.
    EXPECT_EQ(platform::Connection::odbcText(db::defaultConnectionText(d)), driver);
}

class DataModuleTest : public ::testing::Test {
protected:
    testsupport::TestDatabase db;
};

TEST_F(DataModuleTest, OpensAtCreationWithTheDefaultConnectionText) {
    db::DataModule dm(db.defaults());
    EXPECT_EQ(dm.objectName(), QStringLiteral("DataModule6"));
    EXPECT_TRUE(dm.ADO_DB.isOpen());
    EXPECT_TRUE(dm.ADO_DB.connectionString().startsWith(QStringLiteral("Provider=MSDASQL.1;Password=tovlamu;")));
    // Construction opens only the connection. Every dataset stays closed until a window opens it.
    for (platform::Dataset *q : {&dm.Smena1, &dm.Workers, &dm.Izdel, &dm.Oper, &dm.Vid_oper, &dm.H_Tabel_1})
        EXPECT_FALSE(q->isOpen()) << q->objectName().toStdString();
}

TEST_F(DataModuleTest, IsDuplicateAnswersWhetherTheCountIsPositiveAndShowsNothing) {
    testsupport::seedCatalog(db);
    db::DataModule dm(db.defaults());
    platform::MessageRecorder rec;
    const QString sameName =
        QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where upper(vid)=upper(:name)");
    EXPECT_FALSE(dm.IsDuplicate(sameName, {{QStringLiteral("name"), QStringLiteral("Штамповка")}}));
    // The comparison uses upper() on both sides, so a lowercase name matches a stored type whose
    // name is capitalised.
    EXPECT_TRUE(dm.IsDuplicate(sameName, {{QStringLiteral("name"), QStringLiteral("покраска")}}));
    // With no parameters, the count covers every type. The seeded catalog makes it positive, so
    // the answer is true.
    EXPECT_TRUE(dm.IsDuplicate(QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper")));
    // A quote in the name is part of the value, bound, never statement text.
    EXPECT_FALSE(dm.IsDuplicate(sameName, {{QStringLiteral("name"), QStringLiteral("Покраска' or '1'='1")}}));
    EXPECT_TRUE(rec.boxes().empty()) << "the window that asked says so in its own words";
    // The counting dataset is closed again after each answer.
    EXPECT_FALSE(dm.Control.isOpen());
}

TEST(Startup, NoConnectionShowsTheErrorAndEndsWithFailure) {
    db::ConnectionDefaults d;
    d.server = QStringLiteral("127.0.0.1");
    d.database = QStringLiteral("kolvan_no_such_database");
    platform::MessageRecorder rec;
    // The database name does not exist, so opening the connection fails and runProgram returns a
    // non-zero code.
    EXPECT_NE(app::runProgram(d, {}), 0);
    ASSERT_EQ(rec.boxes().size(), 1u) << rec.summary().toStdString();
    EXPECT_EQ(rec.boxes()[0].kind, platform::BoxKind::StandardError);
    EXPECT_TRUE(rec.boxes()[0].text.contains(QStringLiteral("kolvan_no_such_database"))) << rec.summary().toStdString();
    // No main window is created after a failed connection.
    EXPECT_EQ(app::forms().Form1, nullptr);
}

TEST_F(DataModuleTest, CreatesEveryWindowOnceUnderItsFormName) {
    app::createForms(db.defaults());
    const auto &f = app::forms();
    QStringList names;
    for (QWidget *w : {static_cast<QWidget *>(f.Form1), static_cast<QWidget *>(f.Form3), static_cast<QWidget *>(f.Form4),
                       static_cast<QWidget *>(f.Form5), static_cast<QWidget *>(f.Form8), static_cast<QWidget *>(f.Form9),
                       static_cast<QWidget *>(f.Form10), static_cast<QWidget *>(f.Form11), static_cast<QWidget *>(f.Form18),
                       static_cast<QWidget *>(f.Form19), static_cast<QWidget *>(f.Form21), static_cast<QWidget *>(f.Form15),
                       static_cast<QWidget *>(f.Form16), static_cast<QWidget *>(f.Form17), static_cast<QWidget *>(f.Form20),
                       static_cast<QWidget *>(f.Form22), static_cast<QWidget *>(f.Form24), static_cast<QWidget *>(f.Form25)}) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible());
        names << w->objectName();
    }
    // The order of names follows the order of the list above, not the form numbers.
    EXPECT_EQ(names.join(u' '), QStringLiteral("TForm1 TForm3 TForm4 TForm5 TForm8 TForm9 TForm10 TForm11 TForm18 TForm19 "
                                               "TForm21 TForm15 TForm16 TForm17 TForm20 TForm22 TForm24 TForm25"));
    EXPECT_EQ(f.DataModule6->objectName(), QStringLiteral("DataModule6"));
    // The forms are destroyed here so that later tests do not find these windows already created.
    app::destroyForms();
}

} // namespace
