// The six printed reports over rows shaped as their statements yield them, read back from
// the PDF they print.
#include "platform/report/report_layout.h"
#include "platform/report/report_paint.h"
#include "platform/report/report_source.h"
#include "reports/report_layouts.h"
#include "support/pdf_text.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Rows of the statements, with named fields.
struct WorkerRow { // t_Report of "Отчет по рабочим"
    QString fio;
    int w_id = 0;
    QString nom;
    int naimen = 0;
    QString vid;
    int color = 0;
    double kolvo = 0;
    double summa = 0;
};
struct ProductRow { // t_Report of "Отчет по продукции"
    QString nom;
    int naimen = 0;
    QString vid;
    int color = 0;
    double kolvo = 0;
    double mass = 0;
};
struct WorkerDetailRow { // w_Report
    QString fio;
    int w_id = 0;
    QString marka;
    QString vid;
    int naimen = 0;
    // ktu defaults to 1, so a row that leaves it out prints "1,00" in the detailed workers report.
    double ktu = 1;
    int color = 0;
    double kolvo = 0;
    qlonglong brk = 0;
    double summa = 0;
    double s_prize = 0;
};
struct ProductDetailRow { // i_Report of both detailed product reports
    QString nom;
    QString marka;
    QString vid;
    int naimen = 0;
    int color = 0;
    double kolvo = 0;
    qlonglong brk = 0;
    double summa = 0;
    double mass = 0;
    QString s_number = {}; // the requisition report only
};
struct TimesheetRow { // H_Tabel
    QString fio;
    int w_id = 0;
    std::map<int, int> hours; // day -> hours; other days 0
};

// The columns are named and ordered as listed, and each row's values are added in the same order;
// a value out of step would land under another column's name. The other overloads below keep the
// same rule.
TableSource rowsOf(const std::vector<WorkerRow> &rows) {
    TableSource s(QStringList{"fio", "w_id", "kolvo", "summa", "vid", "nom", "naimen", "color"});
    for (const auto &r : rows) s.addRow({r.fio, r.w_id, r.kolvo, r.summa, r.vid, r.nom, r.naimen, r.color});
    return s;
}
TableSource rowsOf(const std::vector<ProductRow> &rows) {
    TableSource s(QStringList{"kolvo", "vid", "nom", "naimen", "color", "mass"});
    for (const auto &r : rows) s.addRow({r.kolvo, r.vid, r.nom, r.naimen, r.color, r.mass});
    return s;
}
TableSource rowsOf(const std::vector<WorkerDetailRow> &rows) {
    TableSource s(QStringList{"fio", "w_id", "marka", "vid", "naimen", "ktu", "kolvo", "brk", "summa", "color", "s_prize"});
    for (const auto &r : rows)
        s.addRow({r.fio, r.w_id, r.marka, r.vid, r.naimen, r.ktu, r.kolvo, r.brk, r.summa, r.color, r.s_prize});
    return s;
}
// With withRequisition, s_number is added as a tenth column at the end. Without it the source has
// nine columns and the rows' s_number is never read.
TableSource rowsOf(const std::vector<ProductDetailRow> &rows, bool withRequisition) {
    QStringList cols{"marka", "vid", "naimen", "nom", "kolvo", "brk", "summa", "color", "mass"};
    if (withRequisition) cols << "s_number";
    TableSource s(cols);
    for (const auto &r : rows) {
        QVariantList v{r.marka, r.vid, r.naimen, r.nom, r.kolvo, r.brk, r.summa, r.color, r.mass};
        if (withRequisition) v << r.s_number;
        s.addRow(v);
    }
    return s;
}
// Spreads the hours map over 31 columns sd1..sd31, and a day missing from the map gives 0. For
// hours {6:10, 31:4}, sd6 is 10, sd31 is 4 and the other 29 are 0.
TableSource rowsOf(const std::vector<TimesheetRow> &rows) {
    QStringList cols{"fio", "w_id"};
    for (int d = 1; d <= 31; ++d) cols << QStringLiteral("sd%1").arg(d);
    TableSource s(cols);
    for (const auto &r : rows) {
        QVariantList v{r.fio, r.w_id};
        for (int d = 1; d <= 31; ++d) v << qlonglong(r.hours.count(d) ? r.hours.at(d) : 0);
        s.addRow(v);
    }
    return s;
}

// Prints the report to a PDF and returns its pages as pdftotext reads them.
QStringList printed(const ReportDefinition &def, const ReportSource &rows, const QString &fileName) {
    // QTemporaryDir deletes itself and the PDF when dir goes out of scope at return, so the file
    // is laid out, written and read back inside this function.
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    writePdf(path, layoutReport(def, rows));
    testsupport::keepForLooking(path);
    return testsupport::pdfPages(path);
}

using testsupport::linesWith;

// Where in the text a line with these words begins (-1: none), to check the order of bands.
qsizetype lineAt(const QString &text, const QStringList &words, qsizetype from = 0) {
    // printedLine builds the pattern for a line of these words. Matching from `from` makes the
    // search start past what callers have already matched.
    const auto m = testsupport::printedLine(words).match(text, from);
    return m.hasMatch() ? m.capturedStart() : -1;
}

// Checks that lines with these words follow one another in this order.
void expectInOrder(const QString &text, const std::vector<QStringList> &lines) {
    // Each search starts one character past where the previous expected line began. Two equal
    // expected lines must therefore match two different printed lines, and a line found earlier
    // cannot satisfy a later entry. The ASSERT ends the loop at the first missing line and prints
    // the whole page.
    qsizetype at = 0;
    for (const QStringList &words : lines) {
        const qsizetype found = lineAt(text, words, at);
        ASSERT_GE(found, 0) << "missing after position " << at << ": " << words.join(u' ').toStdString() << "\n"
                            << text.toStdString();
        at = found + 1;
    }
}

// Appended to the report titles; the workers test expects its words on the title line.
const QString kPeriod = QStringLiteral(" за период с 01.03.2021 по 01.04.2021");

// Forty workers overflow one landscape page: two have set hours and 38 have one hour on day 15.
// The header with the month, days 1 to 31 and Итого must print once on each of the two pages.
TEST(PrintedReports, TimesheetShowsThePeriodDaysAndTotalsOnEveryPage) {
    std::vector<TimesheetRow> rows{
        {.fio = "Иванов И. И.", .w_id = 101, .hours = {{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}}},
        {.fio = "Петров П. П.", .w_id = 102, .hours = {{6, 10}, {31, 4}}},
    };
    // Numbers are padded to two digits (Работник 03 to Работник 40), so the last worker falls on
    // page 2.
    for (int i = 3; i <= 40; ++i) rows.push_back({.fio = QStringLiteral("Работник %1").arg(i, 2, 10, QChar(u'0')), .w_id = 100 + i, .hours = {{15, 1}}});
    const ReportDefinition def = reports::timesheetReport(QStringLiteral("Март 2021 г."));
    EXPECT_EQ(def.orientation, Orientation::Landscape);
    const QStringList pages = printed(def, rowsOf(rows), QStringLiteral("табель.pdf"));
    ASSERT_EQ(pages.size(), 2);

    QStringList days{"Март", "2021", "г."};
    for (int d = 1; d <= 31; ++d) days << QString::number(d);
    days << "Итого";
    for (const QString &page : pages) EXPECT_EQ(linesWith(page, days), 1) << page.toStdString();

    // Five days of 8 hours, then 26 zeros for days 6 to 31, and the row total 5 × 8 = 40.
    QStringList ivanov{"Иванов", "И.", "И.", "8", "8", "8", "8", "8"};
    for (int d = 6; d <= 31; ++d) ivanov << "0";
    ivanov << "40";
    EXPECT_EQ(linesWith(pages[0], ivanov), 1) << pages[0].toStdString();
    // Zeros for days 1 to 5, 10 on day 6, zeros for days 7 to 30, 4 on day 31, and the total 10 +
    // 4 = 14.
    QStringList petrov{"Петров", "П.", "П.", "0", "0", "0", "0", "0", "10"};
    for (int d = 7; d <= 30; ++d) petrov << "0";
    petrov << "4" << "14";
    EXPECT_EQ(linesWith(pages[0], petrov), 1);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Работник 40")));
    EXPECT_TRUE(pages[1].trimmed().endsWith(QStringLiteral("2"))); // the page number closes the page
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Данные за:")));
}

// The first product's subtotal is 10 + 5 = 15 pieces and 86.42 + 12.5 = 98.92, printed "98,920".
// The first worker's subtotal is 98.92 + 4.125 = 103.045, printed with two decimals as "103,05".
// The grand total is 86.42 + 12.5 + 4.125 + 2.75 + 1.375 = 107.17.
TEST(PrintedReports, WorkersReportHasProductSubtotalsWorkerSubtotalsAndTheTotal) {
    const std::vector<WorkerRow> rows{
        {.fio = "Иванов И. И.", .w_id = 101, .nom = "Кронштейн КР-100", .naimen = 0, .vid = "Покраска", .color = 7, .kolvo = 10, .summa = 86.42},
        {.fio = "Иванов И. И.", .w_id = 101, .nom = "Кронштейн КР-100", .naimen = 1, .vid = "Грунтовка", .color = 1, .kolvo = 5, .summa = 12.5},
        {.fio = "Иванов И. И.", .w_id = 101, .nom = "Опора ОП-7", .naimen = 0, .vid = "Сборка", .color = 0, .kolvo = 3, .summa = 4.125},
        // namesakes: two workers, two groups, two subtotals
        {.fio = "Петров П. П.", .w_id = 102, .nom = "Опора ОП-7", .naimen = 0, .vid = "Сборка", .color = 0, .kolvo = 2, .summa = 2.75},
        {.fio = "Петров П. П.", .w_id = 103, .nom = "Опора ОП-7", .naimen = 0, .vid = "Сборка", .color = 0, .kolvo = 1, .summa = 1.375},
    };
    const QStringList pages =
        printed(reports::workersReport(QStringLiteral("   Отчет по рабочим") + kPeriod), rowsOf(rows), QStringLiteral("рабочие.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString &t = pages[0];
    // naimen 0 prints as Готовая продукция and naimen 1 as Заготовки, with the colour in brackets
    // after the kind of work. The same product opens a new group under each worker. Worker 103's
    // single 1.375 gives the subtotal "1,38". The last expected line is the page number.
    expectInOrder(t, {
                         {"Отчет", "по", "рабочим", "за", "период", "с", "01.03.2021", "по", "01.04.2021"},
                         {"Иванов", "И.", "И."},
                         {"Кронштейн", "КР-100"},
                         {"Готовая", "продукция", "Покраска", "(RAL:", "7)", "10", "86,420"},
                         {"Заготовки", "Грунтовка", "(грунт)", "5", "12,500"},
                         {"15", "98,920"},
                         {"Опора", "ОП-7"},
                         {"Готовая", "продукция", "Сборка", "3", "4,125"},
                         {"3", "4,125"},
                         {"103,05"},
                         {"Петров", "П.", "П."},
                         {"Опора", "ОП-7"},
                         {"2", "2,750"},
                         {"2,75"},
                         {"Петров", "П.", "П."},
                         {"Опора", "ОП-7"},
                         {"1", "1,375"},
                         {"1,38"},
                         {"Итого:", "107,17"},
                         {"1"},
                     });
    // The two workers share a name but not a w_id, so the name heads two groups; counting these
    // lines shows they were not merged.
    EXPECT_EQ(linesWith(t, {"Петров", "П.", "П."}), 2);
}

TEST(PrintedReports, ProductsReportSumsGoodPiecesAndMassPerProduct) {
    const std::vector<ProductRow> rows{
        {.nom = "Кронштейн КР-100", .naimen = 0, .vid = "Покраска", .color = 7, .kolvo = 10, .mass = 12.5},
        {.nom = "Кронштейн КР-100", .naimen = 1, .vid = "Грунтовка", .color = 1, .kolvo = 5, .mass = 6.25},
        {.nom = "Опора ОП-7", .naimen = 0, .vid = "Сборка", .color = 0, .kolvo = 3, .mass = 0.6},
    };
    const QStringList pages = printed(reports::productsReport(QStringLiteral("   Отчет по продукции") + kPeriod), rowsOf(rows),
                                      QStringLiteral("продукция.pdf"));
    ASSERT_EQ(pages.size(), 1);
    expectInOrder(pages[0], {
                                {"Отчет", "по", "продукции", "за", "период"},
                                {"Коробки", "Количество"},
                                {"Кронштейн", "КР-100"},
                                {"Готовая", "продукция", "Покраска", "(RAL:", "7)", "12,5", "10"},
                                {"Заготовки", "Грунтовка", "(грунт)", "6,25", "5"},
                                {"18,75", "15"},
                                {"Опора", "ОП-7"},
                                {"Готовая", "продукция", "Сборка", "0,6", "3"},
                                {"0,6", "3"},
                                {"Итого:", "19", "18"}, // mass as a whole number
                            });
}

// The first worker's subtotal adds defects 2 + 0, pieces 12 + 3 = 15, pay 86.4 + 4.5 = 90.9 and
// premium 8.64. His Итог line is pay plus premium, 90.9 + 8.64 = 99.54. The grand total covers
// only defects 3, pieces 19 and pay 86.4 + 4.5 + 6 = 96.9.
TEST(PrintedReports, WorkersDetailShowsPayAndPremiumApartAndTogether) {
    const std::vector<WorkerDetailRow> rows{
        {.fio = "Иванов И. И.", .w_id = 101, .marka = "КР-100", .vid = "Покраска", .naimen = 0, .ktu = 1.2, .color = 7, .kolvo = 12, .brk = 2, .summa = 86.4, .s_prize = 8.64},
        {.fio = "Иванов И. И.", .w_id = 101, .marka = "ОП-7", .vid = "Сборка", .naimen = 1, .color = 0, .kolvo = 3, .brk = 0, .summa = 4.5, .s_prize = 0},
        {.fio = "Петров П. П.", .w_id = 102, .marka = "ОП-7", .vid = "Сборка", .naimen = 0, .color = 0, .kolvo = 4, .brk = 1, .summa = 6, .s_prize = 0}, // no premium
    };
    const QStringList pages = printed(reports::workersDetailReport(QStringLiteral("   Детальный отчет по рабочим") + kPeriod),
                                      rowsOf(rows), QStringLiteral("рабочие подробно.pdf"));
    ASSERT_EQ(pages.size(), 1);
    expectInOrder(pages[0], {
                                {"Детальный", "отчет", "по", "рабочим"},
                                {"КТУ", "Брак", "Количество", "Сумма", "Премия"},
                                {"Иванов", "И.", "И."},
                                {"КР-100", "Покраска", "7", "1,20", "Готовая", "продукция", "2", "12", "86,40", "8,64"},
                                {"ОП-7", "Сборка", "0", "1,00", "Заготовки", "0", "3", "4,50", "0,00"},
                                {"2", "15", "90,90", "8,64"},
                                {"Итог:", "99,54"},
                                {"Петров", "П.", "П."},
                                {"ОП-7", "Сборка", "0", "1,00", "Готовая", "продукция", "1", "4", "6,00", "0,00"},
                                {"1", "4", "6,00", "0,00"},
                                {"Итог:", "6,00"}, // the pay subtotal when there is no premium
                                {"Итого:", "3", "19", "96,90"}, // defects, pieces and pay, not the premium
                            });
}

// The first product's subtotal is defects 2, mass 15 + 6.25 = 21.25, pieces 12 + 5 = 17 and pay
// 86.4 + 12.5 = 98.9. The total adds the second product, giving mass 21.85, pieces 20 and pay
// 103.4. A detail mass prints as given ("15", "0,6"), while a subtotal has two decimals ("0,60").
TEST(PrintedReports, ProductsDetailCountsDefectsMassAndPay) {
    const std::vector<ProductDetailRow> rows{
        {.nom = "Кронштейн КР-100", .marka = "КР-100", .vid = "Покраска", .naimen = 0, .color = 7, .kolvo = 12, .brk = 2, .summa = 86.4, .mass = 15},
        {.nom = "Кронштейн КР-100", .marka = "КР-100", .vid = "Грунтовка", .naimen = 1, .color = 1, .kolvo = 5, .brk = 0, .summa = 12.5, .mass = 6.25},
        {.nom = "Опора ОП-7", .marka = "ОП-7", .vid = "Сборка", .naimen = 0, .color = 0, .kolvo = 3, .brk = 0, .summa = 4.5, .mass = 0.6},
    };
    const QStringList pages = printed(reports::productsDetailReport(QStringLiteral("   Детальный отчет по продукции") + kPeriod),
                                      rowsOf(rows, false), QStringLiteral("продукция подробно.pdf"));
    ASSERT_EQ(pages.size(), 1);
    expectInOrder(pages[0], {
                                {"Детальный", "отчет", "по", "продукции"},
                                {"Брак", "Коробки", "Кол-во", "Сумма"},
                                {"Кронштейн", "КР-100"},
                                {"КР-100", "Покраска", "7", "Готовая", "продукция", "2", "15", "12", "86,400"},
                                {"КР-100", "Грунтовка", "1", "Заготовки", "0", "6,25", "5", "12,500"},
                                {"2", "21,25", "17", "98,90"},
                                {"Опора", "ОП-7"},
                                {"ОП-7", "Сборка", "0", "Готовая", "продукция", "0", "0,6", "3", "4,500"},
                                {"0", "0,60", "3", "4,50"},
                                {"Итого:", "2", "21,85", "20", "103,40"},
                            });
}

// Groups follow the requisition number and then the product. The same product under З-1 and under
// З-2 therefore gets two footers, one for 12 pieces and one for 5, and З-2 heads each of its two
// product groups. The total matches the products detail: defects 2, mass 21.85, pieces 20, pay
// 103.4.
TEST(PrintedReports, RequisitionsDetailKeepsEachRequisitionsRowsApart) {
    const std::vector<ProductDetailRow> rows{
        {.nom = "Кронштейн КР-100", .marka = "КР-100", .vid = "Покраска", .kolvo = 12, .brk = 2, .summa = 86.4, .mass = 15, .s_number = "З-1"},
        // the same product under the next requisition is a group of its own
        {.nom = "Кронштейн КР-100", .marka = "КР-100", .vid = "Покраска", .kolvo = 5, .summa = 12.5, .mass = 6.25, .s_number = "З-2"},
        {.nom = "Опора ОП-7", .marka = "ОП-7", .vid = "Сборка", .kolvo = 3, .summa = 4.5, .mass = 0.6, .s_number = "З-2"},
    };
    const QStringList pages = printed(reports::requisitionsDetailReport(QStringLiteral("   Детальный отчет по заявкам") + kPeriod),
                                      rowsOf(rows, true), QStringLiteral("заявки.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString &t = pages[0];
    expectInOrder(t, {
                         {"Детальный", "отчет", "по", "заявкам"},
                         {"Брак", "Номенкл.", "Кол-во", "Сумма"},
                         {"З-1"},
                         {"КР-100", "Покраска", "0", "Готовая", "продукция", "2"},
                         {"2", "15,00", "12", "86,40"},
                         {"З-2"},
                         {"КР-100", "Покраска", "0", "Готовая", "продукция", "0"},
                         {"0", "6,25", "5", "12,50"},
                         {"З-2"},
                         {"ОП-7", "Сборка"},
                         {"0", "0,60", "3", "4,50"},
                         {"Итого:", "2", "21,85", "20", "103,40"},
                     });
    // Unlike the products detail, this report prints no Коробки column.
    EXPECT_FALSE(t.contains(QStringLiteral("Коробки")));
}

// Each report is laid out from an empty source without writing a PDF. It must still give one page
// that shows its zero totals (for the timesheet, its month title) and ends with the page number 1.
TEST(PrintedReports, EveryReportPrintsWhenItsStatementIsEmpty) {
    const QString title = QStringLiteral("   Отчет") + kPeriod;
    struct Empty {
        ReportDefinition def;
        TableSource rows;
        const char *total;
    };
    std::vector<Empty> cases;
    cases.push_back({reports::timesheetReport(QStringLiteral("Февраль 2024 г.")), rowsOf(std::vector<TimesheetRow>{}), "Февраль 2024 г."});
    cases.push_back({reports::workersReport(title), rowsOf(std::vector<WorkerRow>{}), "Итого: 0,00"});
    cases.push_back({reports::productsReport(title), rowsOf(std::vector<ProductRow>{}), "Итого: 0 0"});
    cases.push_back({reports::workersDetailReport(title), rowsOf(std::vector<WorkerDetailRow>{}), "Итого: 0 0 0,00"});
    cases.push_back({reports::productsDetailReport(title), rowsOf(std::vector<ProductDetailRow>{}, false), "Итого: 0 0 0 0,00"});
    cases.push_back({reports::requisitionsDetailReport(title), rowsOf(std::vector<ProductDetailRow>{}, true), "Итого: 0 0 0 0,00"});
    for (const Empty &c : cases) {
        const Document doc = layoutReport(c.def, c.rows);
        ASSERT_EQ(doc.pageCount(), 1) << c.def.name.toStdString();
        // The page's texts are joined with single spaces, so each expected total is written with
        // one space between its cells.
        const QString text = doc.pages[0].texts().join(u' ');
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.total))) << c.def.name.toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" 1"))) << c.def.name.toStdString(); // the page number
    }
}

// The timesheet is left out here. On each band with a background, every text element must be
// white, or be QRLabel1 in grey 244, or be a sum( expression in grey 239. Lines and boxes are
// skipped.
TEST(PrintedReports, TextsOnShadedBandsSitInWhiteOrInTheirOwnShade) {
    const QString title = QStringLiteral("   Отчет");
    for (const ReportDefinition &d :
         {reports::workersReport(title),
          reports::productsReport(title), reports::workersDetailReport(title), reports::productsDetailReport(title),
          reports::requisitionsDetailReport(title)}) {
        int shadedTexts = 0;
        for (const Band &b : d.bands) {
            if (!b.background.isValid()) continue;
            for (const Element &e : b.elements) {
                if (e.kind == ElementKind::Line || e.kind == ElementKind::Box) continue;
                ++shadedTexts;
                const QColor c = e.background;
                EXPECT_TRUE(c == QColor(Qt::white) || (e.name == "QRLabel1" && c == QColor(244, 244, 244)) ||
                            (e.text.startsWith(QStringLiteral("sum(")) && c == QColor(239, 239, 239)))
                    << d.name.toStdString() << ": " << e.text.toStdString() << " on " << c.name().toStdString();
            }
        }
        // At least one text must sit on a shaded band, so the check above cannot pass by finding
        // none.
        EXPECT_GT(shadedTexts, 0) << d.name.toStdString();
    }
}

// One row gives one worker group holding one product group, and each placed band is paired with
// its shade. Only the first column header, the first group header and the summary are expected to
// be shaded.
TEST(PrintedReports, ShadesAndFramesAsLaidOut) {
    const std::vector<WorkerRow> rows{
        {.fio = "Иванов И. И.", .w_id = 101, .nom = "Кронштейн КР-100", .vid = "Покраска", .color = 7, .kolvo = 10, .summa = 86.42}};
    const Document doc = layoutReport(reports::workersReport(QStringLiteral("   Отчет по рабочим") + kPeriod), rowsOf(rows));
    const Page &p = doc.pages[0];
    // The first fill wider than 189 among the band's own primitives counts as the band's shade. A
    // band without one gives an invalid QColor, which the expected list uses for unshaded bands.
    auto fillOf = [&](const PlacedBand &b) {
        for (int i = b.firstPrimitive; i < b.firstPrimitive + b.primitiveCount; ++i)
            if (p.items[size_t(i)].kind == Primitive::Kind::Fill && p.items[size_t(i)].rect.width() > 189) return p.items[size_t(i)].color;
        return QColor();
    };
    std::vector<std::pair<BandKind, QColor>> shades;
    for (const PlacedBand &b : p.bands) shades.emplace_back(b.kind, fillOf(b));
    const std::vector<std::pair<BandKind, QColor>> expected{
        {BandKind::ColumnHeader, QColor(244, 244, 244)}, {BandKind::ColumnHeader, QColor()},
        {BandKind::GroupHeader, QColor(224, 224, 224)},  {BandKind::GroupHeader, QColor()},
        {BandKind::Detail, QColor()},                    {BandKind::GroupFooter, QColor()},
        {BandKind::GroupFooter, QColor()},               {BandKind::Summary, QColor(220, 220, 220)},
        {BandKind::PageFooter, QColor()}};
    EXPECT_EQ(shades, expected);
}

// Every subtotal and total stands under the column of the values it adds up, placed and
// aligned as that column's cells are: a reader never takes the defects for the pieces.
struct SumsUnderColumnsCase {
    const char *name;
    std::function<ReportDefinition()> definition;
    std::function<TableSource()> rows; // one row: each sum equals the row's value
    // The text of a detail cell and the text of the subtotals and totals of its column
    // (masks differ; a column may have subtotals only, or a total only).
    std::vector<std::pair<QString, QString>> columns;
};

// Lets GoogleTest print a case by its name in failure messages.
std::ostream &operator<<(std::ostream &os, const SumsUnderColumnsCase &c) { return os << c.name; }

class SumsUnderColumnsTest : public ::testing::TestWithParam<SumsUnderColumnsCase> {};

TEST_P(SumsUnderColumnsTest, EachSumTakesTheEdgesAndAlignmentOfItsColumn) {
    const SumsUnderColumnsCase &c = GetParam();
    const Document doc = layoutReport(c.definition(), c.rows());
    ASSERT_EQ(doc.pageCount(), 1);
    const Page &page = doc.pages[0];
    // Collects every text primitive with exactly this text in bands of the given kinds, each with
    // its band kind, so that subtotals and totals are checked alike.
    auto placed = [&](const QString &text, std::initializer_list<BandKind> kinds) {
        std::vector<std::pair<BandKind, const Primitive *>> found;
        for (const PlacedBand &b : page.bands) {
            if (std::find(kinds.begin(), kinds.end(), b.kind) == kinds.end()) continue;
            for (int i = b.firstPrimitive; i < b.firstPrimitive + b.primitiveCount; ++i)
                if (page.items[size_t(i)].kind == Primitive::Kind::Text && page.items[size_t(i)].text == text)
                    found.emplace_back(b.kind, &page.items[size_t(i)]);
        }
        return found;
    };
    // A detail cell must match exactly once, or the edges to compare would be ambiguous. Every
    // matching sum must then share that cell's left and right edges within 0.01, and its
    // alignment.
    for (const auto &[cellText, sumText] : c.columns) {
        const auto cells = placed(cellText, {BandKind::Detail});
        ASSERT_EQ(cells.size(), 1u) << cellText.toStdString();
        const Primitive &cell = *cells[0].second;
        const auto sums = placed(sumText, {BandKind::GroupFooter, BandKind::Summary});
        EXPECT_FALSE(sums.empty()) << "no subtotal or total " << sumText.toStdString();
        for (const auto &[kind, sum] : sums) {
            const char *where = kind == BandKind::Summary ? "total " : "subtotal ";
            EXPECT_NEAR(sum->rect.left(), cell.rect.left(), 0.01) << where << sumText.toStdString();
            EXPECT_NEAR(sum->rect.right(), cell.rect.right(), 0.01) << where << sumText.toStdString();
            EXPECT_EQ(sum->align, cell.align) << where << sumText.toStdString();
        }
    }
}

// With one row, every subtotal and total equals the row's value under its own mask. In the workers
// report, "345,500" stands over the subtotals "345,500" and "345,50". In the products report, the
// mass "3,25" stands over the subtotal "3,25" and the total "3".
INSTANTIATE_TEST_SUITE_P(
    PrintedReports, SumsUnderColumnsTest,
    ::testing::Values(
        SumsUnderColumnsCase{
            "Workers", [] { return reports::workersReport(QStringLiteral("   Отчет по рабочим") + kPeriod); },
            [] {
                return rowsOf(std::vector<WorkerRow>{{.fio = "Иванов И. И.", .w_id = 101, .nom = "Кронштейн КР-100",
                                                      .vid = "Покраска", .kolvo = 12.5, .summa = 345.5}});
            },
            {{"12,5", "12,5"}, {"345,500", "345,500"}, {"345,500", "345,50"}}},
        SumsUnderColumnsCase{
            "Products", [] { return reports::productsReport(QStringLiteral("   Отчет по продукции") + kPeriod); },
            [] {
                return rowsOf(std::vector<ProductRow>{
                    {.nom = "Кронштейн КР-100", .vid = "Покраска", .kolvo = 12, .mass = 3.25}});
            },
            {{"3,25", "3,25"}, {"3,25", "3"}, {"12", "12"}}},
        SumsUnderColumnsCase{
            "WorkersDetail",
            [] { return reports::workersDetailReport(QStringLiteral("   Детальный отчет по рабочим") + kPeriod); },
            [] {
                // brk, kolvo, summa and s_prize take different values, since each detail text must
                // match exactly one cell.
                return rowsOf(std::vector<WorkerDetailRow>{{.fio = "Иванов И. И.", .w_id = 101, .marka = "КР-100",
                                                            .vid = "Покраска", .kolvo = 12, .brk = 7, .summa = 345.5,
                                                            .s_prize = 11}});
            },
            {{"7", "7"}, {"12", "12"}, {"345,50", "345,50"}, {"11,00", "11,00"}}},
        SumsUnderColumnsCase{
            "ProductsDetail",
            [] { return reports::productsDetailReport(QStringLiteral("   Детальный отчет по продукции") + kPeriod); },
            [] {
                return rowsOf(std::vector<ProductDetailRow>{{.nom = "Кронштейн КР-100", .marka = "КР-100", .vid = "Покраска",
                                                             .kolvo = 12, .brk = 7, .summa = 345.5, .mass = 3.25}},
                              false);
            },
            {{"7", "7"}, {"3,25", "3,25"}, {"12", "12"}, {"345,500", "345,50"}}},
        SumsUnderColumnsCase{
            "RequisitionsDetail",
            [] { return reports::requisitionsDetailReport(QStringLiteral("   Детальный отчет по заявкам") + kPeriod); },
            [] {
                return rowsOf(std::vector<ProductDetailRow>{{.nom = "Кронштейн КР-100", .marka = "КР-100", .vid = "Покраска",
                                                             .kolvo = 12, .brk = 7, .summa = 345.5, .mass = 3.25,
                                                             .s_number = "15"}},
                              true);
            },
            {{"7", "7"}, {"12", "12"}, {"345,500", "345,50"}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
