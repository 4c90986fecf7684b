// A year of the largest department with every value at its upper bound still sums in
// every report and export: 2000 workers, an entry every day of 2024 each, 1 000 000
// pieces at a price of 1 000 000 with a premium of 1000 %, a product of 100 000 kg, and a
// timesheet month of 24 hours a day in every shift. Each report's statement runs as the
// economist, its layout is made, and the exports are written and read back: no number
// is lost to an overflow, an infinity or a not-a-number.
#include "db/data_module.h"
#include "timesheet/statements.h"
#include "platform/data/dataset.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_source.h"
#include "platform/widgets/messages.h"
#include "reports/exports.h"
#include "reports/report_layouts.h"
#include "reports/report_statements.h"
#include "exports/spreadsheet.h"
#include "support/test_db.h"
#include "support/xlsx_reader.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using reports::Report;

constexpr int kWorkers = 2000; // the largest department the data generator makes
const QDate kFrom{2024, 1, 1};
const QDate kTo{2025, 1, 1};

// The year is written the fast way (the superuser skips the triggers, which only check
// what these rows already satisfy; the check constraints still hold).
class ValueBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.admin(QStringLiteral(R"SQL(
set session_replication_role = replica;
insert into cmn_contractor.person(id, s_code, s_caption, b_employee)
  select 100000 + w, w::text, 'Работник ' || lpad(w::text, 4, '0'), true from generate_series(1, %1) w;
insert into accounts_dep.izdel(id, marka, nom, massa) values (1, 'КР-100', 'Кронштейн КР-100', 100000);
insert into accounts_dep.vid_oper(id, vid) values (1, 'Покраска');
insert into accounts_dep.oper(id, vid, naimen, i_id, cena, cena_new) values (1, 1, 0, 1, 1000000, 1000000);
insert into accounts_dep.norm(o_id, norma, price, prize) values (1, 1000000, 1000000, 1000);
insert into mnf_doc.doc(id, id_doc_kind, s_number, d_date) values (1, 1, '15', date '2024-01-01');
insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, prize, id_doc)
  select w, 1, 1, 1000000, 1000000, 32767, date '2024-01-01' + d, 1, 24, 1000, 1
    from generate_series(1, %1) w, generate_series(0, 365) d;
insert into accounts_dep.h_tabel(w_id, smena, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13,
                                 d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29,
                                 d30, d31)
  select w, s, 3, 2024, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
         24, 24, 24, 24, 24, 24, 24, 24, 24
    from generate_series(1, %1) w, generate_series(1, 4) s;
analyze;
)SQL").arg(kWorkers));
        exports::setSpreadsheetDesk({folder.path(), [this](const QString &path) {
                                         shown << path;
                                         return true;
                                     }});
        session = std::make_unique<testsupport::Session>(db, QStringLiteral("econom"), QStringLiteral("econom1"));
    }
    void TearDown() override { exports::setSpreadsheetDesk({}); }

    // What a number turns into when it has overflowed, in any text a report prints.
    void printedReportsSum();
    void timesheetPrintsAndExports();
    void productionExportSums();

    static bool broken(const QString &text) {
        static const QRegularExpression bad(QStringLiteral("inf|nan|e\\+|e-"), QRegularExpression::CaseInsensitiveOption);
        return text.contains(bad);
    }
    static bool broken(const testsupport::XlsxCell &cell) {
        return cell.number ? !std::isfinite(cell.value.toDouble()) : broken(cell.value.toString());
    }
    static void expectFiniteFields(platform::Dataset &q, const QStringList &fields) {
        for (q.first(); !q.eof(); q.next())
            for (const QString &f : fields)
                ASSERT_TRUE(std::isfinite(q.field(f).asDouble())) << f.toStdString() << " row " << q.recNo();
        q.first();
    }
    static double sumOf(platform::Dataset &q, const QString &field) {
        double total = 0;
        for (q.first(); !q.eof(); q.next()) total += q.field(field).asDouble();
        q.first();
        return total;
    }

    testsupport::TestDatabase db;
    std::unique_ptr<testsupport::Session> session;
    platform::MessageRecorder messages;
    QTemporaryDir folder;
    QStringList shown;
};

// Good pieces of the year: 2000 workers × 366 days × (1 000 000 − 32 767).
const double kGoodPieces = double(kWorkers) * 366 * (1000000 - 32767);

TEST_F(ValueBoundsTest, AYearAtTheBoundsSumsInEveryReportAndExport) {
    printedReportsSum();
    timesheetPrintsAndExports();
    shown.clear();
    productionExportSums();
}

void ValueBoundsTest::printedReportsSum() {
    struct Case {
        Report report;
        QStringList numbers; // the statement's numeric fields
        double summa;        // the total of "summa", 0 where the report has none
    };
    const Case cases[] = {
        {Report::Workers, {"kolvo", "summa"}, kGoodPieces * 1e6},
        {Report::Products, {"kolvo", "mass"}, 0},
        {Report::WorkersDetail, {"kolvo", "brk", "summa", "s_prize"}, kGoodPieces * 1e6},
        {Report::ProductsDetail, {"kolvo", "brk", "summa", "mass"}, kGoodPieces * 1e6},
        {Report::RequisitionsDetail, {"kolvo", "brk", "summa", "mass"}, kGoodPieces * 1e6},
    };
    for (const Case &c : cases) {
        const QString title = reports::reportTitle(c.report, kFrom, kTo);
        SCOPED_TRACE(title.toStdString());
        platform::Dataset q(session->c);
        q.setSql(reports::reportQuery(c.report));
        reports::prepareReportQuery(q, kFrom, kTo, reports::ProductKind::All);
        q.open();
        ASSERT_FALSE(q.isEmpty());
        expectFiniteFields(q, c.numbers);
        if (c.summa > 0) EXPECT_NEAR(sumOf(q, QStringLiteral("summa")) / c.summa, 1.0, 1e-12);
        EXPECT_NEAR(sumOf(q, QStringLiteral("kolvo")) / (c.numbers.contains(QStringLiteral("brk"))
                                                            ? double(kWorkers) * 366 * 1000000
                                                            : kGoodPieces),
                    1.0, 1e-12);

        const platform::report::Document doc =
            platform::report::layoutReport(reports::printedReport(c.report, title), platform::report::DatasetSource(q));
        ASSERT_GT(doc.pageCount(), 0);
        for (const auto &page : doc.pages)
            for (const QString &t : page.texts()) ASSERT_FALSE(broken(t)) << t.toStdString();
    }
}

void ValueBoundsTest::timesheetPrintsAndExports() {
    platform::Dataset q(session->c);
    q.setSql(timesheet::hTabelQuery());
    q.setParam(QStringLiteral("mnth"), 3);
    q.setParam(QStringLiteral("yea"), 2024);
    q.open();
    ASSERT_EQ(q.recordCount(), kWorkers);
    EXPECT_EQ(q.field(QStringLiteral("sd31")).asInt(), 4 * 24);

    const platform::report::Document doc =
        platform::report::layoutReport(reports::timesheetReport(QStringLiteral("Март 2024 г.")), platform::report::DatasetSource(q));
    for (const auto &page : doc.pages)
        for (const QString &t : page.texts()) ASSERT_FALSE(broken(t)) << t.toStdString();

    reports::exportTimesheet(q, QStringLiteral("Март 2024"), {});
    ASSERT_EQ(shown.size(), 1);
    const auto sheets = testsupport::readXlsx(shown[0]);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_GE(sheets[0].maxRow, kWorkers);
    for (const auto &cell : sheets[0].cells) ASSERT_FALSE(broken(cell)) << cell.value.toString().toStdString();
}

void ValueBoundsTest::productionExportSums() {
    platform::Dataset q(session->c);
    q.setSql(reports::reportQuery(Report::ProductionExport));
    reports::prepareReportQuery(q, kFrom, kTo, reports::ProductKind::All);
    q.open();
    ASSERT_FALSE(q.isEmpty());
    reports::exportProduction(q, reports::productionExportTitle(kFrom, kTo, reports::ProductKind::All), {});
    ASSERT_EQ(shown.size(), 1);
    const auto sheets = testsupport::readXlsx(shown[0]);
    ASSERT_EQ(sheets.size(), 1u);
    int numbers = 0;
    for (const auto &cell : sheets[0].cells) {
        ASSERT_FALSE(broken(cell)) << cell.value.toString().toStdString();
        numbers += cell.number ? 1 : 0;
    }
    EXPECT_GT(numbers, 0);
}

} // namespace
