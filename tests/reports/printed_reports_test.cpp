// The printed reports as the windows start them: "Печать" of the timesheet and the five
// report buttons open the preview over their statement; the preview's PDF is read back.
#include "db/closed_months.h"
#include "journal/entry_row_actions.h"
#include "platform/widgets/report_preview.h"
#include "reports/reports_window.h"
#include "reports/timesheet_window.h"
#include "reports_fixture.h"
#include "support/pdf_text.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using reportstest::Entry;
using reportstest::hours;

using testsupport::linesWith;
// Passed to linesWith and printedLine so a line must hold only the given words; without it, a
// short subtotal such as 32,00 would also match inside longer lines.
constexpr bool kWhole = true; // the line holds nothing else: a subtotal, a group header

// Each test prints one report over these March 2021 entries and checks the PDF's lines; pay
// figures are good pieces (pieces less defects) times price.
class PrintedReportsTest : public reportstest::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Requisition id 2 prints as number 16; entries with doc 1 print under 15 in the
        // requisitions test, and doc 0 is no requisition.
        db.admin(QStringLiteral("insert into mnf_doc.doc(id, id_doc_kind, s_number, d_date) values (2, 1, '16', date '2021-03-01')"));
        // March 2021. Worker 101 and his namesake 106 both make КР-100; 101 also ПЛ-200.
        reportstest::addAll(db, std::vector<Entry>{
            Entry{.worker = 101, .day = {2021, 3, 1}, .oper = 1, .pieces = 10, .defects = 2, .price = 2, .color = 7,
                  .premium = 10, .doc = 1},
            Entry{.worker = 101, .day = {2021, 3, 2}, .oper = 3, .pieces = 4, .price = 1.5, .color = 1, .doc = 1},
            Entry{.worker = 101, .day = {2021, 3, 3}, .oper = 4, .pieces = 2, .price = 5, .doc = 2},
            Entry{.worker = 106, .day = {2021, 3, 4}, .oper = 1, .pieces = 5, .price = 3, .doc = 2},
            Entry{.worker = 102, .day = {2021, 3, 5}, .oper = 4, .pieces = 3, .defects = 1, .price = 4, .doc = 0},
            // after the period
            Entry{.worker = 102, .day = {2021, 4, 1}, .oper = 4, .pieces = 100, .price = 4, .doc = 2},
        });
    }

    // Presses the button that starts a report; while its preview is up, saves the report
    // as a PDF there and closes the preview. The PDF's pages as pdftotext reads them.
    QStringList printThrough(QPushButton *button, const QString &fileName) {
        const QString path = dir.filePath(fileName);
        // Answers the preview's PDF file prompt with path, so nothing waits for a user.
        platform::PdfPathOverride chooser([&](QWidget *, const QString &) { return path; });
        bool previewed = false;
        // Queued before the click: if the preview runs modally, the timer fires inside its event
        // loop, when it is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<platform::ReportPreview *>(QApplication::activeModalWidget());
            if (!preview) {
                ADD_FAILURE() << "no preview after " << button->text().toStdString();
                return;
            }
            previewed = true;
            // Saves to path through the override above, then rejects the preview so click() can
            // return.
            preview->findChild<QAction *>(QStringLiteral("savePdfAction"))->trigger();
            preview->reject();
        });
        button->click();
        // previewed stays false when no preview appeared; an empty summary means no message box
        // was shown.
        EXPECT_TRUE(previewed);
        EXPECT_EQ(messages.summary(), QString());
        testsupport::keepForLooking(path);
        return testsupport::pdfPages(path);
    }

    void withReports(const std::function<void(reports::ReportsWindow &)> &inside, const QDate &from = {2021, 3, 1},
                     const QDate &to = {2021, 4, 1}) {
        // Reuses an open journal window, so several reports in one test share it and the one the
        // test opened itself.
        journal::JournalWindow &j = app::forms().Form1 ? *app::forms().Form1 : openJournal();
        // From and to are set before inside runs; by default 01.03.2021 to 01.04.2021, and the
        // 400,00 of the April 1 entry is in no total below, so the end day is left out.
        openFromMenu(j.summaryReportsAction, j.reportsWindow, std::function<void(reports::ReportsWindow &)>([&](reports::ReportsWindow &w) {
                         w.fromEdit->setDate(from);
                         w.toEdit->setDate(to);
                         inside(w);
                     }));
    }

    QTemporaryDir dir;
};

TEST_F(PrintedReportsTest, TimesheetPrintsTheMonthOfAllShiftsPerWorker) {
    // Worker 101 has shifts 1 and 4 on the 1st: printed as one row, 8 + 2 = 10 on the 1st, 8 on
    // the 2nd, 18 in all.
    reportstest::addAll(db, {hours(101, 1, 3, 2021, {{1, 8}, {2, 8}}), hours(101, 4, 3, 2021, {{1, 2}}),
                             hours(106, 2, 3, 2021, {{3, 5}}), hours(102, 3, 3, 2021, {{31, 7}})});
    journal::JournalWindow &j = openJournal();
    j.dateEdit->setDate(QDate(2021, 3, 15));
    QStringList pages;
    openFromMenu(j.timesheetAction, j.timesheetWindow, std::function<void(reports::TimesheetWindow &)>([&](reports::TimesheetWindow &w) {
                     pages = printThrough(w.printButton, QStringLiteral("табель.pdf"));
                     // Printing leaves the timesheet's dataset closed.
                     EXPECT_FALSE(w.H_Tabel.isOpen());
                 }));
    ASSERT_EQ(pages.size(), 1);
    const QString &t = pages[0];
    QStringList heading{"Март", "2021", "г."};
    for (int d = 1; d <= 31; ++d) heading << QString::number(d);
    EXPECT_EQ(linesWith(t, heading << "Итого"), 1) << t.toStdString();
    // Expected words of a row: the name split at spaces, 31 day values with 0 where none is given,
    // then the total.
    auto row = [](const QString &fio, std::map<int, int> days, int total) {
        QStringList words = fio.split(u' ');
        for (int d = 1; d <= 31; ++d) words << QString::number(days.count(d) ? days[d] : 0);
        return words << QString::number(total);
    };
    EXPECT_EQ(linesWith(t, row(QStringLiteral("Антонов Алексей Иванович"), {{1, 10}, {2, 8}}, 18)), 1) << t.toStdString();
    EXPECT_EQ(linesWith(t, row(QStringLiteral("Антонов Алексей Иванович"), {{3, 5}}, 5)), 1); // the namesake
    EXPECT_EQ(linesWith(t, row(QStringLiteral("Борисова Вера Павловна"), {{31, 7}}, 7)), 1);
}

TEST_F(PrintedReportsTest, WorkersReportKeepsEachWorkersProductsTogether) {
    QStringList pages;
    withReports([&](reports::ReportsWindow &w) { pages = printThrough(w.workersButton, QStringLiteral("рабочие.pdf")); });
    ASSERT_EQ(pages.size(), 1);
    const QString &t = pages[0];
    EXPECT_EQ(linesWith(t, {"Отчет", "по", "рабочим", "за", "период", "с", "01.03.2021", "по", "01.04.2021"}), 1) << t.toStdString();
    // 101: КР-100 painted in RAL 7 and welded as blanks in primer, ПЛ-200 painted; each
    // product with its subtotal, then the worker's pay. His namesake is a worker of his own.
    EXPECT_EQ(linesWith(t, {"Антонов", "Алексей", "Иванович"}), 2);
    // 101's КР-100 on March 1: 10 pieces less 2 defects, 8 at 2 = 16; the next line is March 2's 4
    // at 1,5 = 6.
    EXPECT_EQ(linesWith(t, {"Готовая", "продукция", "Покраска", "(RAL:", "7)", "8", "16,000"}), 1);
    EXPECT_EQ(linesWith(t, {"Заготовки", "Сварка", "(грунт)", "4", "6,000"}), 1);
    // КР-100 subtotal: 12 pieces, 22; then ПЛ-200 2 at 5 = 10, and 101's pay 32.
    EXPECT_EQ(linesWith(t, {"12", "22,000"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"2", "10,000"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"32,00"}, kWhole), 1);
    // The namesake 106: 5 at 3 = 15.
    EXPECT_EQ(linesWith(t, {"5", "15,000"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"15,00"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"Плита", "ПЛ-200"}), 2);
    // 32 + 15 + 102's 2 good pieces at 4 = 8 makes 55.
    EXPECT_EQ(linesWith(t, {"Итого:", "55,00"}, kWhole), 1);
    // 101's products come together under one header, before his namesake's
    const qsizetype ivanov = t.indexOf(testsupport::printedLine({"Антонов", "Алексей", "Иванович"}, kWhole));
    // Searched from just past 101's header, so it finds the namesake's.
    const qsizetype namesake = t.indexOf(testsupport::printedLine({"Антонов", "Алексей", "Иванович"}, kWhole), ivanov + 1);
    const qsizetype subtotal = t.indexOf(testsupport::printedLine({"32,00"}, kWhole));
    // ПЛ-200 must come before 101's 32,00, and that before the namesake's header, so one worker's
    // products are not split.
    EXPECT_LT(t.indexOf(QStringLiteral("Плита ПЛ-200")), subtotal);
    EXPECT_LT(subtotal, namesake);
}

TEST_F(PrintedReportsTest, ProductsReportSumsGoodPiecesAndMass) {
    QStringList pages;
    withReports([&](reports::ReportsWindow &w) { pages = printThrough(w.productsButton, QStringLiteral("продукция.pdf")); });
    ASSERT_EQ(pages.size(), 1);
    const QString &t = pages[0];
    EXPECT_EQ(linesWith(t, {"Кронштейн", "КР-100"}), 1);
    EXPECT_EQ(linesWith(t, {"4,25", "17"}, kWhole), 1) << t.toStdString(); // 8 + 5 + 4 good pieces of 0,25
    EXPECT_EQ(linesWith(t, {"Плита", "ПЛ-200"}), 1);
    EXPECT_EQ(linesWith(t, {"6", "4"}, kWhole), 1); // 4 good pieces of 1,5
    // 21 good pieces = 17 of КР-100 + 4 of ПЛ-200.
    EXPECT_EQ(linesWith(t, {"Итого:", "10", "21"}, kWhole), 1);
}

TEST_F(PrintedReportsTest, WorkersDetailShowsThePremiumAndTheWorkersTotal) {
    QStringList pages;
    withReports([&](reports::ReportsWindow &w) { pages = printThrough(w.workersDetailButton, QStringLiteral("рабочие подробно.pdf")); });
    ASSERT_EQ(pages.size(), 1);
    const QString &t = pages[0];
    EXPECT_EQ(linesWith(t, {"Антонов", "Алексей", "Иванович"}, kWhole), 2) << t.toStdString(); // 101 and his namesake
    // Premium 10 on 16,00 of pay gives 1,60.
    EXPECT_EQ(linesWith(t, {"КР-100", "Покраска", "7", "1,00", "Готовая", "продукция", "2", "10", "16,00", "1,60"}), 1);
    // 101's subtotal: 2 defects, 10 + 4 + 2 = 16 pieces, 32,00, premium 1,60; the Итог adds them,
    // 33,60.
    EXPECT_EQ(linesWith(t, {"2", "16", "32,00", "1,60"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"Итог:", "33,60"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"0", "5", "15,00", "0,00"}, kWhole), 1); // the namesake, without premium
    EXPECT_EQ(linesWith(t, {"Итог:", "15,00"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"1", "3", "8,00", "0,00"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"Итог:", "8,00"}, kWhole), 1);
    // 3 defects, 16 + 5 + 3 = 24 pieces, 55,00; the premium is not in this total.
    EXPECT_EQ(linesWith(t, {"Итого:", "3", "24", "55,00"}, kWhole), 1);
}

TEST_F(PrintedReportsTest, ProductsDetailCountsDefectivePiecesInTheMass) {
    QStringList pages;
    withReports([&](reports::ReportsWindow &w) { pages = printThrough(w.productsDetailButton, QStringLiteral("продукция подробно.pdf")); });
    ASSERT_EQ(pages.size(), 1);
    const QString &t = pages[0];
    // КР-100 counts all 10 + 5 + 4 = 19 pieces, defective too, at 0,25: 4,75; pay 16 + 15 + 6 =
    // 37.
    EXPECT_EQ(linesWith(t, {"2", "4,75", "19", "37,00"}, kWhole), 1) << t.toStdString();
    // ПЛ-200: 2 + 3 = 5 pieces at 1,5 = 7,50; pay 10 + 8 = 18.
    EXPECT_EQ(linesWith(t, {"1", "7,50", "5", "18,00"}, kWhole), 1);
    // 12,25 = 4,75 + 7,50.
    EXPECT_EQ(linesWith(t, {"Итого:", "3", "12,25", "24", "55,00"}, kWhole), 1);
}

TEST_F(PrintedReportsTest, RequisitionsDetailGroupsByRequisitionAndProduct) {
    QStringList pages;
    withReports([&](reports::ReportsWindow &w) { pages = printThrough(w.requisitionsButton, QStringLiteral("заявки.pdf")); });
    ASSERT_EQ(pages.size(), 1);
    const QString &t = pages[0];
    // Requisition 15: КР-100 twice; requisition 16: КР-100 of the namesake and ПЛ-200, each
    // a group of its own; the entry without a requisition is left out.
    EXPECT_EQ(linesWith(t, {"15"}, kWhole), 1) << t.toStdString();
    // 16 heads two groups, the namesake's КР-100 and ПЛ-200.
    EXPECT_EQ(linesWith(t, {"16"}, kWhole), 2);
    // Requisition 15: 101's 10 + 4 = 14 pieces at 0,25 = 3,50, pay 16 + 6 = 22.
    EXPECT_EQ(linesWith(t, {"2", "3,50", "14", "22,00"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"0", "1,25", "5", "15,00"}, kWhole), 1);
    EXPECT_EQ(linesWith(t, {"0", "3,00", "2", "10,00"}, kWhole), 1);
    // 47 = 55 less the 8 of 102's entry without a requisition; 7,75 = 3,50 + 1,25 + 3,00.
    EXPECT_EQ(linesWith(t, {"Итого:", "2", "7,75", "21", "47,00"}, kWhole), 1);
}

TEST_F(PrintedReportsTest, EmptyPeriodStillPrintsTheReport) {
    QStringList pages;
    journal::JournalWindow &j = openJournal();
    // A 2020 period holds none of the entries, yet a one-page report with a zero total is
    // expected.
    openFromMenu(j.summaryReportsAction, j.reportsWindow, std::function<void(reports::ReportsWindow &)>([&](reports::ReportsWindow &w) {
                     w.fromEdit->setDate(QDate(2020, 1, 1));
                     w.toEdit->setDate(QDate(2020, 2, 1));
                     pages = printThrough(w.workersButton, QStringLiteral("пусто.pdf"));
                 }));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(linesWith(pages[0], {"Отчет", "по", "рабочим", "за", "период", "с", "01.01.2020", "по", "01.02.2020"}), 1);
    EXPECT_EQ(linesWith(pages[0], {"Итого:", "0,00"}, kWhole), 1);
}

// November is closed for payroll; a mistake of 3 pieces found in December is put right by
// a correction dated in December. November's report stays what it was; December's lists
// the correction under the worker, marked with the entry it corrects, with its money; the
// worker's total over both months is right.
TEST_F(PrintedReportsTest, ACorrectionCountsInItsOwnMonthUnderTheWorker) {
    // November gets an accepted entry of 101 with a material row and an entry of 102 marked ok,
    // then is closed through the journal's data module.
    testsupport::seedEnamelBatch(db, 100);
    const qint64 original = testsupport::add(db, Entry{.worker = 101, .day = {2021, 11, 5}, .oper = 1, .pieces = 10,
                                                       .price = 2, .hours = 8, .doc = 1});
    testsupport::add(db, testsupport::MaterialRow{.entry = original, .qty = 1});
    testsupport::add(db, Entry{.worker = 102, .day = {2021, 11, 8}, .mark = QStringLiteral("ok"), .oper = 4, .pieces = 3,
                               .price = 4, .doc = 0});
    db.admin(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(original));
    journal::JournalWindow &j = openJournal();
    db::closeMonth(j.dm(), 11, 2021, QStringLiteral("расчёт зарплаты"));
    const QDate nov{2021, 11, 1}, dec{2021, 12, 1}, jan{2022, 1, 1};
    QStringList novemberBefore;
    // November's report before the correction, to compare with after.
    withReports([&](reports::ReportsWindow &w) { novemberBefore = printThrough(w.workersDetailButton, QStringLiteral("ноябрь.pdf")); },
                nov, dec);

    // Dated December 2, taking 3 pieces off the November entry; the month of the original is
    // closed, but the correction lands in December.
    const qint64 correction =
        journal::addCorrection(j.dm(), {.original = original, .day = {2021, 12, 2}, .shift = 1, .pieces = -3, .defects = 0});
    EXPECT_EQ(journal::acceptEntry(j.dm(), correction), journal::AcceptOutcome::Accepted) << "no materials needed";

    QStringList november, december, both;
    withReports([&](reports::ReportsWindow &w) { november = printThrough(w.workersDetailButton, QStringLiteral("ноябрь после.pdf")); },
                nov, dec);
    // Closing kept November's report exactly as before.
    EXPECT_EQ(november, novemberBefore);
    withReports([&](reports::ReportsWindow &w) { december = printThrough(w.workersDetailButton, QStringLiteral("декабрь.pdf")); },
                dec, jan);
    ASSERT_EQ(december.size(), 1);
    const QString &t = december[0];
    EXPECT_EQ(linesWith(t, {"Антонов", "Алексей", "Иванович"}, kWhole), 1) << t.toStdString();
    // The correction row names the original entry and its date: 0 defects, -3 pieces, -3 × 2 =
    // -6,00, no premium.
    EXPECT_EQ(linesWith(t, {"КР-100", QStringLiteral("корр. к № %1 от 05.11.2021").arg(original), "0", "1,00", "Готовая",
                            "продукция", "0", "-3", "-6,00", "0,00"}),
              1)
        << t.toStdString();
    EXPECT_EQ(linesWith(t, {"Итог:", "-6,00"}, kWhole), 1) << t.toStdString();
    withReports([&](reports::ReportsWindow &w) { both = printThrough(w.workersDetailButton, QStringLiteral("оба месяца.pdf")); },
                nov, jan);
    ASSERT_EQ(both.size(), 1);
    EXPECT_EQ(linesWith(both[0], {"Итог:", "14,00"}, kWhole), 1) << both[0].toStdString(); // 10 × 2 less 3 × 2
}

} // namespace
