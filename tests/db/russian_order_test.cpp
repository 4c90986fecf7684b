// Names sort as a Russian reader expects: "ё" with "е", "Ё" among the "Е"s, small
// letters among the capitals, Cyrillic before Latin. Letter case still folds for
// Cyrillic, so the duplicate test of a name finds it whatever its case.
#include "catalogs/catalog_actions.h"
#include "db/data_module.h"
#include "db/statements.h"
#include "platform/data/dataset.h"
#include "platform/widgets/messages.h"
#include "reports/report_statements.h"
#include "support/builders.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Session;

class RussianOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        // Employees 201..209 (their codes in another order than their names), the seeded
        // ones no longer employed, and one piece of work each on 5 March 2024 for the
        // workers report.
        db.admin(QStringLiteral(
            "insert into cmn_contractor.person(id, s_code, s_caption, b_employee) values"
            "  (2001, '201', 'Фёдоров Иван', true), (2002, '202', 'Ёлкин Пётр', true),"
            "  (2003, '203', 'O''Brien Sean', true), (2004, '204', 'Фролов Олег', true),"
            "  (2005, '205', 'абрамова Вера', true), (2006, '206', 'Федоров Антон', true),"
            "  (2007, '207', 'Абрамов Юрий', true), (2008, '208', 'Егоров Илья', true),"
            "  (2009, '209', 'Яшин Лев', true);"
            "update cmn_contractor.person set b_employee = false where s_code::integer < 200;"));
        for (int code = 201; code <= 209; ++code)
            testsupport::add(db, testsupport::Entry{.worker = code, .day = QDate(2024, 3, 5), .pieces = 1, .price = 10});
    }
    // A column of a statement as sys reads it, in the statement's order; a report's
    // statement gets March 2024 as its period, as the reports window passes it.
    QStringList column(const QString &sql, const QString &name, bool report = false) {
        Session sys(db, QStringLiteral("sys"), QStringLiteral("tovlamu"));
        platform::Dataset list(sys.c);
        list.setSql(sql);
        if (report)
            reports::prepareReportQuery(list, QDate(2024, 3, 1), QDate(2024, 4, 1), reports::ProductKind::All);
        list.open();
        QStringList out;
        for (list.first(); !list.eof(); list.next())
            out << list.field(name).asString();
        return out;
    }

    testsupport::TestDatabase db;
};

TEST_F(RussianOrderTest, TheWorkerPickerAndTheWorkersReportOrderNamesAlphabetically) {
    const QStringList expected{
        QStringLiteral("Абрамов Юрий"), QStringLiteral("абрамова Вера"), QStringLiteral("Егоров Илья"),
        QStringLiteral("Ёлкин Пётр"),   QStringLiteral("Федоров Антон"), QStringLiteral("Фёдоров Иван"),
        QStringLiteral("Фролов Олег"),  QStringLiteral("Яшин Лев"),      QStringLiteral("O'Brien Sean"),
    };
    EXPECT_EQ(column(db::workersQuery(), QStringLiteral("fio")), expected);
    EXPECT_EQ(column(reports::reportQuery(reports::Report::Workers), QStringLiteral("fio"), true), expected);
}

TEST_F(RussianOrderTest, OperationTypesSortWithYoAmongYeAndTheirDuplicateTestIgnoresTheCaseOfYo) {
    db::DataModule dm(db.defaults());
    platform::MessageRecorder messages;
    for (const char *name : {"ёлка", "Елочка", "Ящик", "Ёрш"})
        EXPECT_EQ(catalogs::addOperationType(dm, QString::fromUtf8(name)), catalogs::SaveOutcome::Saved) << name;
    EXPECT_EQ(catalogs::addOperationType(dm, QStringLiteral("ЁЛКА")), catalogs::SaveOutcome::Duplicate);
    EXPECT_EQ(catalogs::addOperationType(dm, QStringLiteral("ЯЩИК")), catalogs::SaveOutcome::Duplicate);
    EXPECT_EQ(catalogs::addOperationType(dm, QStringLiteral("Елка")), catalogs::SaveOutcome::Saved)
        << "е and ё are different letters to the duplicate test";
    EXPECT_EQ(db.adminValue(QStringLiteral("select count(*) from accounts_dep.vid_oper where upper(vid) = 'ЁЛКА'")),
              QStringLiteral("1"));
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();

    EXPECT_EQ(column(db::vidOperQuery(), QStringLiteral("vid")),
              (QStringList{QStringLiteral("Елка"), QStringLiteral("ёлка"), QStringLiteral("Елочка"),
                           QStringLiteral("Ёрш"), QStringLiteral("Покраска"), QStringLiteral("Сборка"),
                           QStringLiteral("Сварка"), QStringLiteral("Ящик")}));
}

} // namespace
