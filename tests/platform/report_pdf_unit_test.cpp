/*
 * Builds a grouped product report, lays it out over a table of rows with layoutReport, and checks
 * the result through writePdf and renderPage. Written PDFs are read back as text per page with the
 * pdf_text helpers, or probed with the external pdfinfo tool for page size and count, so the
 * checks concern what a reader of the file sees. productReport supplies the shared definition: a
 * heading repeated on each page, a group per nom value with a sum footer, a summary total and a
 * page-number footer. A failing writePdf is expected to throw ReportError.
 */
#include "platform/report/report_layout.h"
#include "platform/report/report_paint.h"
#include "platform/report/report_source.h"
#include "support/pdf_text.h"

#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Band heights and element rectangles are in millimetres, as the pixel checks in
// PaintedPageShowsTheShadedBands rely on; the group header, detail and group footer bands print
// each nom group as its header, its rows, then its sum.
ReportDefinition productReport() {
    ReportDefinition d;
    d.name = QStringLiteral("Отчет по продукции");
    d.groups = {Group{{QStringLiteral("nom")}}};
    Band &head = d.addBand(BandKind::ColumnHeader, 7.7);
    head.background = QColor(244, 244, 244);
    head.repeatOnEveryPage = true;
    head.add(label(QStringLiteral("   Отчет по продукции за период с 01.03.2021 по 01.04.2021"), 0, 0, 130, 7.7).withFont(bold(10)))
        .add(label(QStringLiteral("Количество"), 165.1, 0, 24, 7.7).withFont(bold(10)));
    Band &group = d.addBand(BandKind::GroupHeader, 5.3, 0);
    group.background = QColor(224, 224, 224);
    group.add(field(QStringLiteral("nom"), 0.3, 0, 100, 5.3).withFont(bold(10)));
    // The expression yields ' (грунт)' for color 1, ' (RAL: n)' for any other positive color and a
    // single space for zero or below, so a row of color 7 prints '(RAL: 7)'.
    d.addBand(BandKind::Detail, 4.2)
        .add(expression(QStringLiteral("if(color>0,if(color=1,' (грунт)',' (RAL: '+STR(color)+')'),' ')"), 92.6, 0, 40, 4.2))
        .add(field(QStringLiteral("kolvo"), 163, 0, 26, 4.2).centred().withMask(QStringLiteral("#0.000")));
    d.addBand(BandKind::GroupFooter, 5.3, 0)
        .add(expression(QStringLiteral("sum(kolvo)"), 163, 0, 26, 5.3).centred().withMask(QStringLiteral("#0.00")).resetting());
    Band &total = d.addBand(BandKind::Summary, 5.8);
    total.background = QColor(220, 220, 220);
    total.frame = Sides::all();
    total.add(label(QStringLiteral("Итого:"), 106.4, 0, 24, 5.8).withFont(bold(11)))
        .add(expression(QStringLiteral("sum(kolvo)"), 160.9, 0, 28, 5.8).withFont(bold(11)).withMask(QStringLiteral("#0.00")));
    // STR(PAGENUMBER) makes 'Стр. 1', 'Стр. 2' on successive pages, as read back below.
    d.addBand(BandKind::PageFooter, 4.5).add(expression(QStringLiteral("'Стр. '+STR(PAGENUMBER)"), 160, 0, 30, 4.5).rightAligned());
    return d;
}

TEST(ReportPdf, WrittenTextReadsBackWithCommasGroupsAndPageNumbers) {
    TableSource rows({QStringLiteral("nom"), QStringLiteral("color"), QStringLiteral("kolvo")});
    // Rows with i divisible by 3 (24 of the 70) get color 7 and the rest color 1, so both branches
    // of the detail expression print; all 70 share one nom and form one group.
    for (int i = 0; i < 70; ++i) rows.addRow({QStringLiteral("Кронштейн КР-100"), i % 3 == 0 ? 7 : 1, 1.25});
    rows.addRow({QStringLiteral("Опора ОП-7"), 0, 10.5});
    const Document doc = layoutReport(productReport(), rows);
    // The test expects the 70-row first group to overflow page 1, so its footer and the second
    // group land on page 2.
    ASSERT_EQ(doc.pageCount(), 2);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("отчет.pdf"));
    writePdf(path, doc);
    testsupport::keepForLooking(path);
    const QStringList pages = testsupport::pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    // The heading band is repeatOnEveryPage, so both pages must carry its text.
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(QStringLiteral("Отчет по продукции за период с 01.03.2021 по 01.04.2021")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Кронштейн КР-100")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("(RAL: 7)")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("(грунт)")));
    // The #0.000 mask prints 1.25 as 1,250: the decimal separator written is a comma.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1,250")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Стр. 1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("87,50"))) << pages[1].toStdString();      // 70 × 1,25
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Опора ОП-7")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("10,500")));
    // 98,00 is the first group's 87,50 plus the second group's 10,5; \s+ allows any spacing
    // between the label and the value.
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Итого:\\s+98,00"))));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Стр. 2")));
}

TEST(ReportPdf, PagesAreA4InTheDefinitionsOrientation) {
    ReportDefinition d = productReport();
    d.orientation = Orientation::Landscape;
    for (auto &b : d.bands)
        if (b.kind == BandKind::PageFooter) b.elements[0].rect.moveLeft(247);
    // No rows at all: the report is heading, summary and footer on a single page.
    const Document doc = layoutReport(d, TableSource({QStringLiteral("nom"), QStringLiteral("color"), QStringLiteral("kolvo")}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("landscape.pdf"));
    writePdf(path, doc);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // A4 is about 842 by 595 points with the width first in landscape; the pattern accepts 841 or
    // 842 and any fraction to absorb rounding.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // the empty report still prints its heading and its zero total
    EXPECT_TRUE(testsupport::pdfText(path).contains(QRegularExpression(QStringLiteral("Итого:\\s+0,00"))));
}

TEST(ReportPdf, ArialIsPrintedInLiberationSans) {
    // QFontInfo reports the family actually resolved, so this passes only where the system's font
    // matching maps the requested Arial onto Liberation Sans.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
}

TEST(ReportPdf, UnwritablePlaceIsReportedWithItsPath) {
    const Document doc = layoutReport(productReport(), TableSource({QStringLiteral("nom"), QStringLiteral("color"), QStringLiteral("kolvo")}));
    QTemporaryDir dir;
    // The subfolder does not exist inside the fresh temporary directory, so the file cannot be
    // created there.
    const QString path = dir.filePath(QStringLiteral("нет такой папки/отчет.pdf"));
    try {
        writePdf(path, doc);
        // Reached only if writePdf returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

TEST(ReportPdf, TooWideTextIsSetSmallerThenCutWithinItsColumn) {
    ReportDefinition d;
    d.addBand(BandKind::Detail, 4.2)
        .add(field(QStringLiteral("nom"), 0, 0, 26, 4.2).withFont(plain(9)))
        .add(label(QStringLiteral("|"), 26, 0, 3, 4.2));
    TableSource rows({QStringLiteral("nom")});
    rows.addRow({QStringLiteral("Готовая продукция")})   // a little too wide: set smaller, whole
        .addRow({QStringLiteral("Кронштейн настенный КР-100 оцинкованный")}); // far too wide: cut
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("narrow.pdf"));
    writePdf(path, layoutReport(d, rows));
    // Each detail row extracts as one text line; SkipEmptyParts drops blank lines so indexes 0 and
    // 1 are the two rows.
    const QStringList lines = testsupport::pdfText(path).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QRegularExpression(QStringLiteral("^Готовая продукция\\s+\\|")))) << lines[0].toStdString();
    // The long name must be cut to its first word plus part of the next, ending in an ellipsis,
    // and still come before the bar.
    EXPECT_TRUE(lines[1].contains(QRegularExpression(QStringLiteral("^Кронштейн \\S*…\\s+\\|")))) << lines[1].toStdString();
}

TEST(ReportPdf, PaintedPageShowsTheShadedBands) {
    TableSource rows({QStringLiteral("nom"), QStringLiteral("color"), QStringLiteral("kolvo")});
    rows.addRow({QStringLiteral("Кронштейн КР-100"), 1, 2});
    const Document doc = layoutReport(productReport(), rows);
    // At 100 dots per inch A4 is 210/25.4×100 ≈ 826.8 by 297/25.4×100 ≈ 1169.3 pixels, giving the
    // 827 by 1169 image checked below.
    const QImage img = renderPage(doc, 0, 100);
    const double dpmm = 100 / 25.4;
    // Converts millimetres to pixel indexes, truncating toward zero.
    auto at = [&](double xmm, double ymm) { return QColor(img.pixel(int(xmm * dpmm), int(ymm * dpmm))); };
    EXPECT_EQ(img.size(), QSize(827, 1169));
    // x = 150 mm falls between the elements these three bands place, so the pixel shows band fill
    // rather than glyphs.
    EXPECT_EQ(at(150, 12), QColor(244, 244, 244)); // heading band
    // The y values assume the body starts 10 mm down: the heading fills 10 to 17.7 mm, the group
    // header 17.7 to 23 mm and the detail row starts at 23 mm, so 20.2 and 25 land in the second
    // and third.
    EXPECT_EQ(at(150, 10 + 7.7 + 2.5), QColor(224, 224, 224)); // product group band
    EXPECT_EQ(at(150, 10 + 7.7 + 5.3 + 2), QColor(Qt::white)); // detail
}

} // namespace
