/*
 * Checks how layoutReport and the sliced ReportLayout place a ReportDefinition's bands on A4
 * pages, measured in millimetres, from a TableSource. As the tests expect, bands stack downward
 * from a 10 mm margin and the page footer sits on the bottom margin. Group headers and footers
 * open and close as the group expressions change, innermost first, and resetting sum expressions
 * give the subtotals. The results are read through Document, Page, PlacedBand and Primitive,
 * mostly via trace.
 */
#include "platform/report/report_layout.h"
#include "platform/report/report_source.h"

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// A worker report in miniature: workers, their products, the rows of each product; pay
// subtotals per product and per worker, and the pay of everybody at the end.
ReportDefinition workerReport() {
    // Later tests refer to bands by their addBand position: bands[0] is the heading, bands[1] the
    // spacer, bands[2] the worker header and bands[4] the detail.
    ReportDefinition d;
    d.name = QStringLiteral("Отчет по рабочим");
    d.datasetName = QStringLiteral("t_Report");
    // Group 0 breaks on w_id and group 1 on nom. A break in the outer group also closes and
    // reopens the inner one, even when nom stays the same.
    d.groups = {Group{{QStringLiteral("t_Report.w_id")}}, Group{{QStringLiteral("t_Report.nom")}}};
    // The name QRLabel1 lets element() find this label later.
    d.addBand(BandKind::ColumnHeader, 7.7).add(label(QStringLiteral("Отчет по рабочим"), 0, 0, 100, 5).withName("QRLabel1"));
    // An empty 0.5 mm spacer, which trace leaves out.
    d.addBand(BandKind::ColumnHeader, 0.5);
    // The third argument of addBand is the group level the band belongs to.
    d.addBand(BandKind::GroupHeader, 6.6, 0).add(field(QStringLiteral("fio"), 0.3, 0, 100, 6));
    d.addBand(BandKind::GroupHeader, 5.3, 1).add(field(QStringLiteral("nom"), 0.3, 0, 100, 5));
    d.addBand(BandKind::Detail, 4.2)
        .add(field(QStringLiteral("vid"), 56.9, 0, 40, 4))
        .add(field(QStringLiteral("summa"), 163, 0, 25, 4).withMask(QStringLiteral("#0.000")));
    // resetting() makes each product footer restart its sum after printing. Trace for the first
    // product: 10.5 + 2.25 = 12.75, printed through "#0.000" as 12,750.
    d.addBand(BandKind::GroupFooter, 5.3, 1)
        .add(expression(QStringLiteral("sum(summa)"), 163, 0, 25, 5).withMask(QStringLiteral("#0.000")).resetting());
    // The worker footer also resets. For the first worker: 12.75 + 1.0005 = 13.7505, printed as
    // 13,75.
    d.addBand(BandKind::GroupFooter, 6.1, 0)
        .add(expression(QStringLiteral("sum(summa)"), 163, 0, 25, 5).withMask(QStringLiteral("#0.00")).resetting());
    // This sum does not reset, so it totals every row of the report.
    d.addBand(BandKind::Summary, 5.8)
        .add(label(QStringLiteral("Итого:"), 137.8, 0, 20, 5))
        .add(expression(QStringLiteral("sum(summa)"), 160.9, 0, 27, 5).withMask(QStringLiteral("#0.00")));
    d.addBand(BandKind::PageFooter, 4.5).add(expression(QStringLiteral("PAGENUMBER"), 176.2, 0, 13.8, 4).rightAligned());
    return d;
}

// Column order matches the tuple order, and each tuple is unpacked into one row.
TableSource workerRows(const std::vector<std::tuple<int, QString, QString, QString, double>> &rows) {
    TableSource s({QStringLiteral("w_id"), QStringLiteral("fio"), QStringLiteral("nom"), QStringLiteral("vid"),
                   QStringLiteral("summa")});
    for (const auto &[id, fio, nom, vid, summa] : rows) s.addRow({id, fio, nom, vid, summa});
    return s;
}

// Each placed band of the report as "kind: texts", one string per band, pages joined.
QStringList trace(const Document &doc, bool withPages = false) {
    // The array is indexed by int(b.kind), so its order must match BandKind's values.
    static const char *names[] = {"title", "page header", "header", "group header", "detail", "group footer",
                                  "summary", "page footer"};
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PlacedBand &b : doc.pages[size_t(p)].bands) {
            // Bands lower than 0.6 mm that have no text are spacers and are left out.
            if (b.height < 0.6 && doc.pages[size_t(p)].texts(b).isEmpty()) continue; // spacers
            if (!withPages && b.kind == BandKind::PageFooter) continue;
            QString kind = QString::fromLatin1(names[int(b.kind)]);
            // Group bands get their level appended, for example "group header0".
            if (b.group >= 0) kind += QString::number(b.group);
            QString line = kind + u':' + u' ' + doc.pages[size_t(p)].texts(b).join(u'|');
            if (withPages) line.prepend(QStringLiteral("p%1 ").arg(p + 1));
            out << line;
        }
    }
    return out;
}

// Workers 102 and 103 share a name but differ in w_id, so each opens its own group 0. Product
// footers reset per product and worker footers per worker, while the summary adds every row:
// 13.7505 + 7 + 3 = 23.7505, printed as 23,75.
TEST(ReportLayout, TwoGroupLevelsCloseInnermostFirstAndResetTheirSubtotals) {
    const ReportDefinition d = workerReport();
    const TableSource rows = workerRows({
        {101, QStringLiteral("Иванов И. И."), QStringLiteral("КР-100"), QStringLiteral("Покраска"), 10.5},
        {101, QStringLiteral("Иванов И. И."), QStringLiteral("КР-100"), QStringLiteral("Сборка"), 2.25},
        {101, QStringLiteral("Иванов И. И."), QStringLiteral("КР-200"), QStringLiteral("Покраска"), 1.0005},
        // the same product under the next worker starts a product group of its own
        {102, QStringLiteral("Петров П. П."), QStringLiteral("КР-200"), QStringLiteral("Покраска"), 7},
        // a namesake with a code of his own is a worker of his own
        {103, QStringLiteral("Петров П. П."), QStringLiteral("КР-200"), QStringLiteral("Покраска"), 3},
    });
    const Document doc = layoutReport(d, rows);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(trace(doc), QStringList({
                              "header: Отчет по рабочим",
                              "group header0: Иванов И. И.",
                              "group header1: КР-100",
                              "detail: Покраска|10,500",
                              "detail: Сборка|2,250",
                              "group footer1: 12,750",
                              "group header1: КР-200",
                              "detail: Покраска|1,001",
                              "group footer1: 1,001",
                              "group footer0: 13,75",
                              "group header0: Петров П. П.",
                              "group header1: КР-200",
                              "detail: Покраска|7,000",
                              "group footer1: 7,000",
                              "group footer0: 7,00",
                              "group header0: Петров П. П.",
                              "group header1: КР-200",
                              "detail: Покраска|3,000",
                              "group footer1: 3,000",
                              "group footer0: 3,00",
                              "summary: Итого:|23,75",
                          }))
        << trace(doc).join(u'\n').toStdString();
}

// Each band's top must equal the sum of the heights above it, starting at 10. The page footer
// alone is pinned to 297 - 10 - 4.5 = 282.5.
TEST(ReportLayout, BandsFollowOneAnotherDownThePage) {
    const ReportDefinition d = workerReport();
    const TableSource rows = workerRows({{101, QStringLiteral("А"), QStringLiteral("П"), QStringLiteral("В"), 1}});
    const Document doc = layoutReport(d, rows);
    const Page &p = doc.pages[0];
    double y = 10; // top margin
    for (const PlacedBand &b : p.bands) {
        if (b.kind == BandKind::PageFooter) {
            EXPECT_DOUBLE_EQ(b.top, 297 - 10 - 4.5);
            continue;
        }
        EXPECT_NEAR(b.top, y, 1e-9);
        y += b.height;
    }
    // elements sit at their band's position plus the left margin
    const PlacedBand &detail = p.bands[4];
    ASSERT_EQ(detail.kind, BandKind::Detail);
    // firstPrimitive indexes the band's first item in the page's items, and +1 is summa, its
    // second element. Its left edge is 10 + 163 = 173.
    const Primitive &summa = p.items[size_t(detail.firstPrimitive + 1)];
    EXPECT_DOUBLE_EQ(summa.rect.left(), 10 + 163);
    EXPECT_DOUBLE_EQ(summa.rect.top(), detail.top);
}

TEST(ReportLayout, LongReportRepeatsMarkedHeadersAndNumbersEveryPage) {
    ReportDefinition d = workerReport();
    d.bands[0].repeatOnEveryPage = true; // the title heading repeats, its spacer does not
    d.bands[2].repeatOnEveryPage = true; // so does the worker's header
    std::vector<std::tuple<int, QString, QString, QString, double>> data;
    // i / 100 gives rows 0 to 99 to worker 101 and rows 100 to 149 to worker 102.
    for (int i = 0; i < 150; ++i)
        data.emplace_back(101 + i / 100, QStringLiteral("Рабочий %1").arg(101 + i / 100), QStringLiteral("КР-100"),
                          QStringLiteral("Операция %1").arg(i), 1.0);
    const TableSource rows = workerRows(data);
    const Document doc = layoutReport(d, rows);
    ASSERT_GE(doc.pageCount(), 3);

    // Bottom of the body area: the A4 height minus the 10 mm margin minus the 4.5 mm footer.
    const double footerTop = 297 - 10 - 4.5;
    int details = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const Page &page = doc.pages[size_t(p)];
        // the page starts with the repeated heading (and on later pages the open worker)
        ASSERT_FALSE(page.bands.empty());
        EXPECT_EQ(page.texts(page.bands[0]), QStringList{QStringLiteral("Отчет по рабочим")}) << "page " << p + 1;
        EXPECT_DOUBLE_EQ(page.bands[0].top, 10);
        if (p > 0) {
            // On later pages the repeated worker header comes right after the repeated heading.
            EXPECT_EQ(page.bands[1].kind, BandKind::GroupHeader) << "page " << p + 1;
            EXPECT_EQ(page.bands[1].group, 0);
        }
        // nothing runs into the page footer's room, and the footer numbers the page
        for (const PlacedBand &b : page.bands) {
            if (b.kind == BandKind::PageFooter) continue;
            EXPECT_LE(b.top + b.height, footerTop + 1e-9) << "page " << p + 1;
            if (b.kind == BandKind::Detail) ++details;
        }
        const PlacedBand &footer = page.bands.back();
        ASSERT_EQ(footer.kind, BandKind::PageFooter) << "page " << p + 1;
        EXPECT_EQ(page.texts(footer), QStringList{QString::number(p + 1)});
    }
    EXPECT_EQ(details, 150);
    // the spacer below the heading prints only once
    int spacers = 0;
    for (const Page &page : doc.pages)
        for (const PlacedBand &b : page.bands) spacers += b.band == 1;
    EXPECT_EQ(spacers, 1);
    // totals are whole across page breaks
    const QStringList all = trace(doc);
    // The last worker's 50 rows at 1.0 each make 50 in both footers, and the summary has all 150
    // rows.
    EXPECT_EQ(all.mid(all.size() - 3),
              QStringList({"group footer1: 50,000", "group footer0: 50,00", "summary: Итого:|150,00"}));
}

// A group header that would be the last band above the page footer must move to the next page
// together with what follows it.
TEST(ReportLayout, AGroupHeaderNeverEndsAPage) {
    ReportDefinition d = workerReport();
    d.bands[2].repeatOnEveryPage = true;
    // One row per worker: a worker's block (headers, row, footers) is 27.5 mm, so the
    // headers of some worker reach the foot of a page.
    std::vector<std::tuple<int, QString, QString, QString, double>> data;
    for (int i = 0; i < 40; ++i)
        data.emplace_back(101 + i, QStringLiteral("Рабочий %1").arg(101 + i), QStringLiteral("КР-100"),
                          QStringLiteral("Операция %1").arg(i), 1.0);
    const Document doc = layoutReport(d, workerRows(data));
    ASSERT_GE(doc.pageCount(), 4);
    int details = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const std::vector<PlacedBand> &bands = doc.pages[size_t(p)].bands;
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].kind == BandKind::Detail) ++details;
            if (bands[i].kind != BandKind::GroupHeader) continue;
            // A group header must never be the last band on a page.
            ASSERT_LT(i + 1, bands.size());
            EXPECT_NE(bands[i + 1].kind, BandKind::PageFooter)
                << "page " << p + 1 << ": a group header is the last band before the page footer";
        }
    }
    EXPECT_EQ(details, 40);
}

// With no repeat flags set, page 2 begins straight with detail rows at the top margin.
TEST(ReportLayout, UnmarkedHeaderPrintsOnTheFirstPageOnly) {
    const ReportDefinition d = workerReport();
    std::vector<std::tuple<int, QString, QString, QString, double>> data;
    for (int i = 0; i < 80; ++i) data.emplace_back(101, QStringLiteral("Рабочий"), QStringLiteral("КР"), QStringLiteral("оп"), 1.0);
    const Document doc = layoutReport(d, workerRows(data));
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pages[1].bands[0].kind, BandKind::Detail);
    EXPECT_DOUBLE_EQ(doc.pages[1].bands[0].top, 10);
}

// With no rows, the heading, the summary with a zero sum and the page footer still print, and the
// spacer is hidden by trace. Setting printIfEmpty to false gives no pages at all.
TEST(ReportLayout, EmptyReportIsOnePageWithHeadingTotalAndPageNumber) {
    const ReportDefinition d = workerReport();
    const Document doc = layoutReport(d, workerRows({}));
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(trace(doc, true), QStringList({"p1 header: Отчет по рабочим", "p1 summary: Итого:|0,00", "p1 page footer: 1"}));

    ReportDefinition silent = workerReport();
    silent.printIfEmpty = false;
    EXPECT_EQ(layoutReport(silent, workerRows({})).pageCount(), 0);
}

// The only page is also the last one, so without its footer the summary ends the page.
TEST(ReportLayout, PageFooterCanBeLeftOffTheLastPage) {
    ReportDefinition d = workerReport();
    d.pageFooterOnLastPage = false;
    const Document doc = layoutReport(d, workerRows({}));
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].bands.back().kind, BandKind::Summary);
}

// A group with two expressions breaks when either changes. "З-2" with a new nom opens a new group.
// The footer sums are 5 + 6 = 11, then 7, then 8.
TEST(ReportLayout, GroupWithTwoExpressionsBreaksOnEither) {
    ReportDefinition d;
    d.groups = {Group{{QStringLiteral("s_number"), QStringLiteral("nom")}}};
    d.addBand(BandKind::GroupHeader, 5.3, 0).add(field(QStringLiteral("s_number"), 0.3, 0, 50, 5));
    d.addBand(BandKind::Detail, 4.2).add(field(QStringLiteral("nom"), 133.3, 0, 18, 4));
    d.addBand(BandKind::GroupFooter, 5.3, 0).add(expression(QStringLiteral("sum(kolvo)"), 152.1, 0, 17, 5).resetting());
    TableSource rows({QStringLiteral("s_number"), QStringLiteral("nom"), QStringLiteral("kolvo")});
    rows.addRow({QStringLiteral("З-1"), QStringLiteral("КР-100"), 5})
        .addRow({QStringLiteral("З-1"), QStringLiteral("КР-100"), 6})
        .addRow({QStringLiteral("З-2"), QStringLiteral("КР-100"), 7}) // another requisition, same product
        .addRow({QStringLiteral("З-2"), QStringLiteral("КР-200"), 8});
    EXPECT_EQ(trace(layoutReport(d, rows)), QStringList({
                                                "group header0: З-1", "detail: КР-100", "detail: КР-100", "group footer0: 11",
                                                "group header0: З-2", "detail: КР-100", "group footer0: 7",
                                                "group header0: З-2", "detail: КР-200", "group footer0: 8",
                                            }));
}

// Primitives are emitted in drawing order: the band's fill, the element's background, the text,
// then the four frame lines over them. The band's fill spans the 190 mm body width at the margins.
// sum(x) is 1 + 2 = 3.
TEST(ReportLayout, BackgroundsAndFramesArePlacedUnderAndOverTheTexts) {
    ReportDefinition d;
    Band &total = d.addBand(BandKind::Summary, 5.8);
    total.background = QColor(220, 220, 220);
    total.frame = Sides::all();
    total.add(expression(QStringLiteral("sum(x)"), 160.9, 0, 27, 5.8).withBackground(QColor(239, 239, 239)));
    TableSource rows({QStringLiteral("x")});
    rows.addRow({1}).addRow({2});
    const Document doc = layoutReport(d, rows);
    const Page &p = doc.pages[0];
    ASSERT_EQ(p.bands.size(), 1u);
    std::vector<Primitive::Kind> kinds;
    for (const Primitive &i : p.items) kinds.push_back(i.kind);
    using K = Primitive::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Fill, K::Fill, K::Text, K::Line, K::Line, K::Line, K::Line}));
    EXPECT_EQ(p.items[0].color, QColor(220, 220, 220));
    EXPECT_EQ(p.items[0].rect, QRectF(10, 10, 190, 5.8));
    EXPECT_EQ(p.items[1].color, QColor(239, 239, 239));
    EXPECT_EQ(p.items[2].text, QStringLiteral("3"));
}

// Across the page the band width is 297 - 2 × 10 = 277, and the footer sits at 210 - 10 - 4.5 =
// 195.5. An empty source still gives one page.
TEST(ReportLayout, LandscapeBandIsTheWidthOfA4Across) {
    ReportDefinition d;
    d.orientation = Orientation::Landscape;
    EXPECT_DOUBLE_EQ(d.bandWidth(), 277);
    d.addBand(BandKind::PageFooter, 4.5).add(expression(QStringLiteral("PAGENUMBER"), 260, 0, 17, 4.5));
    const Document doc = layoutReport(d, TableSource({QStringLiteral("x")}));
    EXPECT_EQ(doc.paperSize, QSizeF(297, 210));
    EXPECT_DOUBLE_EQ(doc.pages[0].bands[0].top, 210 - 10 - 4.5);
}

// An unknown field, a band pointing at group level 5 when only two levels exist, and an unknown
// element name each throw ReportError. The reference that element() returns can be edited, and the
// edited text is the first text placed.
TEST(ReportLayout, DefinitionMistakesAreReportedBeforeAnythingIsPlaced) {
    ReportDefinition d = workerReport();
    d.bands[4].elements[0].text = QStringLiteral("vid_oper");
    try {
        layoutReport(d, workerRows({}));
        ADD_FAILURE() << "an unknown field was accepted";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("vid_oper"))) << e.message().toStdString();
    }
    ReportDefinition noGroup = workerReport();
    noGroup.bands[2].group = 5;
    EXPECT_THROW(layoutReport(noGroup, workerRows({})), ReportError);
    EXPECT_THROW(workerReport().element(QStringLiteral("QRLabel9")), ReportError);
    ReportDefinition named = workerReport();
    named.element(QStringLiteral("QRLabel1")).text = QStringLiteral("   Отчет по рабочим за период с 01.03.2021 по 01.04.2021");
    EXPECT_EQ(layoutReport(named, workerRows({})).pages[0].texts().first(),
              QStringLiteral("   Отчет по рабочим за период с 01.03.2021 по 01.04.2021"));
}

} // namespace

namespace {

// This tries each n from 50 to 70 rows for the first worker. Every page after the first must not
// open with a footer or the summary. rowsMoved counts pages that open with a detail row even
// though 4.2 mm, the detail height, still fitted on the page before. The totals come to n + 6
// because the three rows of the second worker are worth 2 each.
TEST(ReportLayout, ASubtotalNeverBeginsAPage) {
    // Workers of n rows of one product: as n grows, the end of the first worker's group
    // passes the foot of page 1 at every band. A footer (or the total) that would begin a
    // page takes the group's last row with it.
    const double footerTop = 297 - 10 - 4.5;
    int rowsMoved = 0;
    for (int n = 50; n <= 70; ++n) {
        std::vector<std::tuple<int, QString, QString, QString, double>> data;
        for (int i = 0; i < n; ++i)
            data.emplace_back(101, QStringLiteral("Рабочий 101"), QStringLiteral("КР-100"), QStringLiteral("Операция %1").arg(i), 1.0);
        for (int i = 0; i < 3; ++i)
            data.emplace_back(102, QStringLiteral("Рабочий 102"), QStringLiteral("ПЛ-200"), QStringLiteral("Операция %1").arg(i), 2.0);
        const Document doc = layoutReport(workerReport(), workerRows(data));
        int details = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const std::vector<PlacedBand> &bands = doc.pages[size_t(p)].bands;
            for (const PlacedBand &b : bands) details += b.kind == BandKind::Detail;
            if (p == 0) continue;
            const PlacedBand &first = bands.front();
            EXPECT_NE(first.kind, BandKind::GroupFooter) << n << " rows, page " << p + 1;
            EXPECT_NE(first.kind, BandKind::Summary) << n << " rows, page " << p + 1;
            if (first.kind != BandKind::Detail) continue;
            // A row that opens a page although the page before had room for it moved
            // with its footers.
            const std::vector<PlacedBand> &before = doc.pages[size_t(p - 1)].bands;
            // The page footer is the last band, so the one before it is the last body band.
            const PlacedBand &lastBody = before[before.size() - 2]; // the last is the page footer
            if (lastBody.top + lastBody.height + 4.2 <= footerTop) ++rowsMoved;
        }
        EXPECT_EQ(details, n + 3) << n << " rows";
        const QStringList all = trace(doc);
        EXPECT_EQ(all.last(), QStringLiteral("summary: Итого:|%1,00").arg(n + 6)) << n << " rows";
    }
    EXPECT_GT(rowsMoved, 0);
}

// 400 rows with a worker every 37 rows and a product every 9 rows. advance(7) is called until it
// returns true, and completePages never runs ahead of pageCount. Pages are then fetched from last
// to first, so page() must be able to build any page in any order, matching the one-go layout's
// texts and item counts.
TEST(ReportLayout, LaidOutASliceAtATimeAsAWhole) {
    // The preview lays a report out in slices and forms a page's primitives when it is
    // shown: the pages are those of a layout in one go.
    std::vector<std::tuple<int, QString, QString, QString, double>> data;
    for (int i = 0; i < 400; ++i)
        data.emplace_back(101 + i / 37, QStringLiteral("Рабочий %1").arg(101 + i / 37), QStringLiteral("Изделие %1").arg(i / 9),
                          QStringLiteral("Операция %1").arg(i), 0.5 + i % 7);
    const TableSource rows = workerRows(data);
    const Document whole = layoutReport(workerReport(), rows);
    ReportLayout sliced(workerReport(), rows);
    int slices = 0;
    EXPECT_EQ(sliced.completePages(), 0);
    while (!sliced.advance(7)) {
        ++slices;
        EXPECT_LE(sliced.completePages(), sliced.pageCount());
    }
    EXPECT_GT(slices, 50);
    ASSERT_EQ(sliced.pageCount(), whole.pageCount());
    EXPECT_EQ(sliced.rowsDone(), 400);
    for (int p = whole.pageCount() - 1; p >= 0; --p) {
        const Page page = sliced.page(p);
        EXPECT_EQ(page.texts(), whole.pages[size_t(p)].texts()) << "page " << p + 1;
        ASSERT_EQ(page.items.size(), whole.pages[size_t(p)].items.size());
    }
}

} // namespace
