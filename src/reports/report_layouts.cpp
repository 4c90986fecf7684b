/*
 * Builds the definitions of the printed reports, the monthly timesheet and five production
 * reports, from bands and elements of platform::report. Every production report starts from
 * productionReport, which adds the shaded title heading as band 0 and a thin spacer. Each report
 * then adds its column headings to that band, along with groups, group headers, a detail band,
 * group footers, a total and a page footer. Detail cells and the sums under them are placed by
 * shared Column values, so the sums line up under what they add. withWhiteElements runs last on
 * every definition and whitens the text boxes of the shaded bands.
 */
#include "reports/report_layouts.h"

namespace reports {

using namespace platform::report;

namespace {

// Shades of the reports.
const QColor kHeadingShade(244, 244, 244); // report heading and its title
const QColor kGroupShade(224, 224, 224);   // header of the worker or product group
const QColor kTotalShade(220, 220, 220);   // report total
const QColor kSumShade(239, 239, 239);     // cells of sums

// A stage formula evaluated per row: a naimen of 0 prints 'Готовая продукция', any other value
// prints 'Заготовки'.
const QString kStage = QStringLiteral("IF(naimen=0,'Готовая продукция','Заготовки')");
// Colour note: a color of 0 or less prints a single space, 1 prints ' (грунт)', and any larger
// value prints the RAL note built with STR(color).
const QString kColourNote = QStringLiteral("if(color>0,if(color=1,' (грунт)',' (RAL: '+STR(color)+')'),' ')");

constexpr double kHeadingHeight = 7.7;
constexpr double kPageFooterHeight = 4.5;
// The two lines of a 7.7 mm heading: the title above, the column headings below.
constexpr double kTitleLine = 4.2;
// The headings line starts at 3.9 and is 3.8 high, so it ends at 7.7 mm, the bottom edge of
// kHeadingHeight.
constexpr double kHeadingsTop = 3.9;
constexpr double kHeadingsHeight = 3.8;

// A column of a layout: its edges in mm from the band's left edge. Each layout names its
// columns once; the detail band and every subtotal and total under it place their cells by
// the same column, so a sum stands exactly under the values it adds up.
struct Column {
    double left;
    double right;
};

// A column from `left` to `right` mm across a band `height` mm high.
Element fieldAt(const QString &name, double left, double right, double height) {
    // Converts edges to the x and width the platform takes, with the top at 0: the edges 52.9 and
    // 81.2 give a width of 28.3.
    return field(name, left, 0, right - left, height);
}
Element formulaAt(const QString &formula, double left, double right, double height) {
    return expression(formula, left, 0, right - left, height);
}
Element fieldIn(const QString &name, Column c, double height) { return fieldAt(name, c.left, c.right, height); }
Element formulaIn(const QString &formula, Column c, double height) { return formulaAt(formula, c.left, c.right, height); }
// A sum cell: shaded, the sum of `fieldName` since it was last printed when `subtotal`.
Element sumIn(const QString &fieldName, Column c, double height, bool subtotal) {
    // For fieldName "kolvo" the formula is "sum(kolvo)", in the sum shade and the column's exact
    // edges.
    Element e = formulaIn(QStringLiteral("sum(%1)").arg(fieldName), c, height).withBackground(kSumShade);
    // Group footers pass true, so each group's sum starts again from zero; totals pass false and
    // sum every row of the report.
    if (subtotal) e.resetting();
    return e;
}
Element headingAt(const QString &caption, double left, double right) {
    // Column headings sit on the lower line of the heading band, under the title.
    return label(caption, left, kHeadingsTop, right - left, kHeadingsHeight);
}

// The start of every production report: the shaded heading with the title label, and the
// 0.5 mm spacer below it.
ReportDefinition productionReport(const QString &name, const QString &dataset, const QString &title,
                                  double headingHeight, double titleLeft, const Font &titleFont) {
    ReportDefinition d;
    d.name = name;
    d.datasetName = dataset;
    d.orientation = Orientation::Portrait;
    // This band is added first, so it is bands[0]; productsDetail, productsReport and
    // workersDetailReport add their column headings through d.bands[0] and rely on that order.
    Band &heading = d.addBand(BandKind::ColumnHeader, headingHeight);
    heading.background = kHeadingShade;
    // The title runs from titleLeft to the full band width on the upper line only, shaded like its
    // band so withWhiteElements leaves it alone.
    heading.add(label(title, titleLeft, 0, d.bandWidth() - titleLeft, kTitleLine)
                    .withName(QStringLiteral("QRLabel1"))
                    .withFont(titleFont)
                    .withBackground(kHeadingShade));
    d.addBand(BandKind::ColumnHeader, 0.5);
    return d;
}

// The texts of a shaded band sit in white boxes, but for those with a shade of their own
// (the title label, the sum cells).
ReportDefinition withWhiteElements(ReportDefinition d) {
    for (Band &b : d.bands) {
        // Only bands with a valid background are touched, so an unshaded band, such as the product
        // header of workersReport, keeps its elements as they are.
        if (!b.background.isValid()) continue;
        // Lines and boxes are skipped, and so is any element that already has a background, such
        // as the title label and the sum cells.
        for (Element &e : b.elements)
            if (e.kind != ElementKind::Line && e.kind != ElementKind::Box && !e.background.isValid())
                e.background = Qt::white;
    }
    return d;
}

// The group's field is bold 10 and runs from 0.3 to 120 mm, across the full height of the band; an
// invalid shade leaves the header unshaded.
void addGroupHeader(ReportDefinition &d, int group, const QString &fieldName, double height, const QColor &shade) {
    Band &b = d.addBand(BandKind::GroupHeader, height, group);
    b.background = shade;
    b.add(fieldAt(fieldName, 0.3, 120, height).withFont(bold(10)));
}

// Totals are Summary bands with the total shade and a frame on every side, so withWhiteElements
// whitens their labels.
Band &addTotal(ReportDefinition &d, double height) {
    Band &b = d.addBand(BandKind::Summary, height);
    b.background = kTotalShade;
    b.frame = Sides::all();
    return b;
}

// The number is right-aligned from 176.2 mm to the band's width; without a font argument the
// element's font stays unset.
void addPageNumber(ReportDefinition &d, std::optional<Font> font = {}) {
    Element number = formulaAt(QStringLiteral("PAGENUMBER"), 176.2, d.bandWidth(), kPageFooterHeight).rightAligned();
    number.font = font;
    d.addBand(BandKind::PageFooter, kPageFooterHeight).add(number);
}

// Reports 5 and 6 differ in their group, its header and one detail column.
enum class DetailKind { Products, Requisitions };

ReportDefinition productsDetail(const QString &name, const QString &title, DetailKind kind) {
    // i_Report for both detail kinds, with the full 7.7 mm heading and the title at the left edge.
    ReportDefinition d = productionReport(name, QStringLiteral("i_Report"), title, kHeadingHeight, 0, bold(9));
    const bool byRequisition = kind == DetailKind::Requisitions;
    d.bands[0]
        .add(headingAt(QStringLiteral("Брак"), 124.4, 133.6).withFont(bold(10)))
        .add(byRequisition ? headingAt(QStringLiteral("Номенкл."), 133.6, 153.5).withFont(bold(10))
                           : headingAt(QStringLiteral("Коробки"), 134.9, 153.5).withFont(bold(10)))
        .add(headingAt(QStringLiteral("Кол-во"), 153.5, 173.8).withFont(bold(10)))
        .add(headingAt(QStringLiteral("Сумма"), 173.8, 190).withFont(bold(10)));

    // A requisition's rows are ordered by product: a group ends when either changes, so no
    // row prints under another requisition's header or in its subtotal.
    d.groups = {byRequisition ? Group{{QStringLiteral("s_number"), QStringLiteral("nom")}}
                              : Group{{QStringLiteral("nom")}}};
    // The group header shows the requisition number when grouped by requisition, and the product
    // otherwise.
    addGroupHeader(d, 0, byRequisition ? QStringLiteral("s_number") : QStringLiteral("nom"), 5.3, kGroupShade);

    // The requisition report shows the product's number where the product report shows the
    // mass; both sum the mass in that place.
    const Column mark{1.1, 52.9}, operation{52.9, 81.2}, colour{81.2, 99.5}, stage{99.5, 125.4}, defects{125.4, 133.3};
    // The third column has its own edges for each kind; pieces starts wherever the third column
    // ends, so both reports keep the same pieces and pay edges.
    const Column third = byRequisition ? Column{133.3, 151.6} : Column{133.6, 152.1};
    const Column pieces{third.right, 169.9}, pay{169.9, 190};

    const double h = 4.2;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.font = plain(9);
    detail.add(fieldIn(QStringLiteral("marka"), mark, h))
        .add(fieldIn(QStringLiteral("vid"), operation, h))
        .add(fieldIn(QStringLiteral("color"), colour, h).centred())
        .add(formulaIn(kStage, stage, h))
        .add(fieldIn(QStringLiteral("brk"), defects, h).centred())
        .add(fieldIn(byRequisition ? QStringLiteral("nom") : QStringLiteral("mass"), third, h).centred())
        .add(fieldIn(QStringLiteral("kolvo"), pieces, h).centred())
        .add(fieldIn(QStringLiteral("summa"), pay, h).centred().withMask(QStringLiteral("#0.000")));

    // One footer per group, with sums that reset, under the defects, third, pieces and pay
    // columns.
    const double fh = 5.3;
    Band &footer = d.addBand(BandKind::GroupFooter, fh, 0);
    footer.font = bold(9);
    footer.add(sumIn(QStringLiteral("brk"), defects, fh, true).centred())
        .add(sumIn(QStringLiteral("mass"), third, fh, true).centred().withMask(QStringLiteral("#0.00")))
        .add(sumIn(QStringLiteral("kolvo"), pieces, fh, true).centred())
        .add(sumIn(QStringLiteral("summa"), pay, fh, true).centred().withMask(QStringLiteral("#0.00")));

    // The total's label runs from 99.7 to 124.4 mm, just before the defects column.
    const double th = 6.6;
    Band &total = addTotal(d, th);
    total.font = bold(10);
    total.add(label(QStringLiteral("Итого:"), 99.7, 0, 24.7, th).withFont(bold(11)))
        .add(sumIn(QStringLiteral("brk"), defects, th, false).centred())
        .add(sumIn(QStringLiteral("mass"), third, th, false).centred())
        .add(sumIn(QStringLiteral("kolvo"), pieces, th, false).centred())
        .add(sumIn(QStringLiteral("summa"), pay, th, false).centred().withMask(QStringLiteral("#0.00")));
    addPageNumber(d);
    return withWhiteElements(std::move(d));
}

} // namespace

ReportDefinition timesheetReport(const QString &period) {
    ReportDefinition d;
    d.name = QStringLiteral("Табель по времени");
    d.datasetName = QStringLiteral("H_Tabel");
    d.orientation = Orientation::Landscape;

    // The 31 day cells are spread from 81.2 to 254.3 mm: step = 173.1 / 30 = 5.77 mm, so each 5.3
    // mm cell leaves a gap of about 0.47 mm before the next.
    const double first = 81.2, last = 254.3, step = (last - first) / 30, dayWidth = 5.3;
    const double totalLeft = 264.6, totalRight = 277;
    // Day 1 starts at 81.2 mm, day 2 at 86.97 and day 31 at 254.3.
    auto dayLeft = [&](int day) { return first + (day - 1) * step; };

    // The heading repeats on every page, between two lines.
    const double hh = 6.6;
    Band &heading = d.addBand(BandKind::ColumnHeader, hh);
    // The header repeats on every page, so each page names its day columns.
    heading.repeatOnEveryPage = true;
    heading.frame = Sides::topAndBottom();
    heading.font = bold(10);
    // The period label ends 1 mm before the first day column.
    heading.add(label(period, 0, 0, first - 1, hh).withName(QStringLiteral("QRLabel33")));
    // All 31 columns are always laid out; the statement holds 0 for days the month lacks.
    for (int day = 1; day <= 31; ++day) {
        const double x = dayLeft(day);
        heading.add(label(QString::number(day), x, 0, dayWidth, hh).centred())
            .add(line(x, 0, x, hh, dottedGrey()))
            .add(line(x + dayWidth, 0, x + dayWidth, hh, dottedGrey()));
    }
    heading.add(label(QStringLiteral("Итого"), totalLeft, 0, totalRight - totalLeft, hh));

    const double h = 6.3;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.frame = Sides::topAndBottom();
    detail.framePen = dottedGrey();
    detail.add(fieldAt(QStringLiteral("fio"), 0, 80.4, h));
    QString total;
    for (int day = 1; day <= 31; ++day) {
        const double x = dayLeft(day);
        const QString name = QStringLiteral("sd%1").arg(day);
        detail.add(field(name, x, 0, dayWidth, h).centred().withFont(plain(9)));
        // Dotted lines are drawn on both sides of odd days only, which marks every other column
        // off in the detail rows.
        if (day % 2 == 1) detail.add(line(x, 0, x, h, dottedGrey())).add(line(x + dayWidth, 0, x + dayWidth, h, dottedGrey()));
        // The total formula grows to "sd1+sd2+…+sd31", with no leading plus before the first day.
        total += (day > 1 ? QStringLiteral("+") : QString()) + name;
    }
    detail.add(formulaAt(total, totalLeft, totalRight, h).centred().withFont(bold(10)));

    // The page number sits in the last 20 mm, up to the right edge of the total column.
    d.addBand(BandKind::PageFooter, kPageFooterHeight)
        .add(formulaAt(QStringLiteral("PAGENUMBER"), totalRight - 20, totalRight, kPageFooterHeight).rightAligned());
    return withWhiteElements(std::move(d));
}

ReportDefinition workersReport(const QString &title) {
    // A heading of 4.2 mm holds only the title line: this report has no column headings.
    ReportDefinition d = productionReport(QStringLiteral("Отчет по рабочим"), QStringLiteral("t_Report"), title, 4.2, 0.3, bold(10));
    // Worker groups break on the worker's code: two workers of one name keep their own
    // groups and subtotals.
    d.groups = {Group{{QStringLiteral("t_Report.w_id")}}, Group{{QStringLiteral("t_Report.nom")}}};
    addGroupHeader(d, 0, QStringLiteral("fio"), 6.6, kGroupShade);
    // An invalid colour leaves the product header unshaded, and withWhiteElements skips it.
    addGroupHeader(d, 1, QStringLiteral("nom"), 5.3, QColor());

    const Column stage{13.2, 56.9}, operation{56.9, 101.6}, colour{101.6, 137.8}, pieces{137.8, 163.0}, pay{163.0, 190};

    const double h = 4.2;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.font = plain(9);
    detail.add(formulaIn(kStage, stage, h))
        .add(fieldIn(QStringLiteral("vid"), operation, h).centred())
        .add(formulaIn(kColourNote, colour, h))
        .add(fieldIn(QStringLiteral("kolvo"), pieces, h).centred())
        .add(fieldIn(QStringLiteral("summa"), pay, h).centred().withMask(QStringLiteral("#0.000")));

    const double ph = 5.3;
    // The product footer resets with each product inside a worker; the worker footer below resets
    // with each worker.
    Band &product = d.addBand(BandKind::GroupFooter, ph, 1);
    product.font = bold(9);
    product.add(sumIn(QStringLiteral("kolvo"), pieces, ph, true).centred())
        .add(sumIn(QStringLiteral("summa"), pay, ph, true).centred().withMask(QStringLiteral("#0.000")));

    const double wh = 6.1;
    Band &worker = d.addBand(BandKind::GroupFooter, wh, 0);
    worker.font = bold(9);
    worker.frame = Sides::below();
    // The worker's pay sum is 5.3 mm high in a 6.1 mm band with a rule below, which sets each
    // worker apart.
    worker.add(sumIn(QStringLiteral("summa"), pay, 5.3, true).centred().withMask(QStringLiteral("#0.00")));

    const double th = 5.8;
    Band &total = addTotal(d, th);
    total.font = bold(11);
    // The total's label starts at the pieces column and has no sum there: only pay is totalled.
    total.add(label(QStringLiteral("Итого:"), pieces.left, 0, 23.1, th))
        .add(sumIn(QStringLiteral("summa"), pay, th, false).centred().withMask(QStringLiteral("#0.00")));
    // Only this report gives its page number a font, plain 9.
    addPageNumber(d, plain(9));
    return withWhiteElements(std::move(d));
}

ReportDefinition productsReport(const QString &title) {
    ReportDefinition d =
        productionReport(QStringLiteral("Отчет по продукции"), QStringLiteral("t_Report"), title, kHeadingHeight, 0, bold(10));
    d.bands[0]
        .add(headingAt(QStringLiteral("Коробки"), 136.3, 165.1).withFont(bold(10)))
        .add(headingAt(QStringLiteral("Количество"), 165.1, 190).withFont(bold(10)));
    d.groups = {Group{{QStringLiteral("nom")}}};
    addGroupHeader(d, 0, QStringLiteral("nom"), 5.3, kGroupShade);

    // The mass field prints in the column headed "Коробки", and it is summed there.
    const Column stage{13.2, 54.8}, operation{54.8, 92.6}, colour{92.6, 133.6}, boxes{133.6, 163.0}, pieces{163.0, 190};

    const double h = 4.2;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.font = plain(9);
    detail.add(formulaIn(kStage, stage, h))
        .add(fieldIn(QStringLiteral("vid"), operation, h).centred())
        .add(formulaIn(kColourNote, colour, h))
        .add(fieldIn(QStringLiteral("mass"), boxes, h).centred())
        .add(fieldIn(QStringLiteral("kolvo"), pieces, h).centred());

    const double fh = 5.3;
    Band &footer = d.addBand(BandKind::GroupFooter, fh, 0);
    footer.font = bold(9);
    footer.add(sumIn(QStringLiteral("mass"), boxes, fh, true).centred())
        .add(sumIn(QStringLiteral("kolvo"), pieces, fh, true).centred());

    const double th = 5.8;
    Band &total = addTotal(d, th);
    total.font = bold(11);
    // Only the total rounds the mass to whole numbers; the group footers print it without a mask.
    total.add(label(QStringLiteral("Итого:"), 106.4, 0, 24.8, th))
        .add(sumIn(QStringLiteral("mass"), boxes, th, false).centred().withMask(QStringLiteral("#0")))
        .add(sumIn(QStringLiteral("kolvo"), pieces, th, false).centred());
    addPageNumber(d);
    return withWhiteElements(std::move(d));
}

ReportDefinition workersDetailReport(const QString &title) {
    ReportDefinition d = productionReport(QStringLiteral("Детальный отчет по рабочим"), QStringLiteral("w_Report"), title,
                                          kHeadingHeight, 0, bold(10));
    d.bands[0]
        .add(headingAt(QStringLiteral("КТУ"), 83.3, 91.3).withFont(bold(9)))
        .add(headingAt(QStringLiteral("Брак"), 124.1, 133.3).withFont(bold(9)))
        .add(headingAt(QStringLiteral("Количество"), 133.3, 157.4).withFont(bold(9)))
        .add(headingAt(QStringLiteral("Сумма"), 157.4, 174.9).withFont(bold(9)))
        .add(headingAt(QStringLiteral("Премия"), 174.9, 190).withFont(bold(9)));
    // Worker groups break on the worker's code (two workers of one name stay apart).
    d.groups = {Group{{QStringLiteral("w_id")}}};
    addGroupHeader(d, 0, QStringLiteral("fio"), 5.3, kGroupShade);

    // Nine columns fill the portrait width from 0.3 to 190 mm, one beside the next.
    const Column mark{0.3, 42.9}, operation{42.9, 73.6}, colour{73.6, 83.3}, ktu{83.3, 91.3}, stage{91.3, 122.8}, defects{122.8, 133.3},
        pieces{133.3, 152.4}, pay{152.4, 173.6}, premium{173.6, 190};

    const double h = 4.2;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.font = plain(8);
    detail.add(fieldIn(QStringLiteral("marka"), mark, h))
        .add(fieldIn(QStringLiteral("vid"), operation, h).centred())
        .add(fieldIn(QStringLiteral("color"), colour, h).centred())
        .add(fieldIn(QStringLiteral("ktu"), ktu, h).centred().withMask(QStringLiteral("#0.00")))
        .add(formulaIn(kStage, stage, h))
        .add(fieldIn(QStringLiteral("brk"), defects, h).centred())
        .add(fieldIn(QStringLiteral("kolvo"), pieces, h).centred())
        .add(fieldIn(QStringLiteral("summa"), pay, h).withMask(QStringLiteral("#0.00")))
        .add(fieldIn(QStringLiteral("s_prize"), premium, h).withMask(QStringLiteral("#0.00")));

    // Two lines: the worker's defects, pieces, pay and premium; then pay and premium together.
    Band &footer = d.addBand(BandKind::GroupFooter, 9.5, 0);
    // The footer is 9.5 mm: a line of 4.5 mm at the top and a second at 4.8 mm.
    footer.font = bold(9);
    // Every first-line sum cell is 4.5 mm high, so the second line can start below it.
    const double lh = 4.5;
    footer.add(sumIn(QStringLiteral("brk"), defects, lh, true).centred())
        .add(sumIn(QStringLiteral("kolvo"), pieces, lh, true).centred())
        .add(sumIn(QStringLiteral("summa"), pay, lh, true).withMask(QStringLiteral("#0.00")))
        .add(sumIn(QStringLiteral("s_prize"), premium, lh, true).withMask(QStringLiteral("#0.00")))
        .add(label(QStringLiteral("Итог:"), 158.5, 4.8, 9.2, lh))
        .add(expression(QStringLiteral("sum(summa)+sum(s_prize)"), 167.7, 4.8, 22.3, lh)
                 .withMask(QStringLiteral("#0.00"))
                 .withBackground(kSumShade)
                 .resetting());

    const double th = 5.8;
    Band &total = addTotal(d, th);
    total.font = bold(11);
    // Each sum under its column: the defects under "Брак", not under "Количество".
    total.add(label(QStringLiteral("Итого:"), defects.left - 25.9, 0, 25.9, th))
        .add(sumIn(QStringLiteral("brk"), defects, th, false).centred())
        .add(sumIn(QStringLiteral("kolvo"), pieces, th, false).centred())
        .add(sumIn(QStringLiteral("summa"), pay, th, false).withMask(QStringLiteral("#0.00")));
    addPageNumber(d);
    return withWhiteElements(std::move(d));
}

ReportDefinition productsDetailReport(const QString &title) {
    // A thin wrapper that fixes the name and the kind; all of the layout is in productsDetail.
    return productsDetail(QStringLiteral("Детальный отчет по продукции"), title, DetailKind::Products);
}

// The same layout grouped by requisition and product, with the product number printed in the third
// column.
ReportDefinition requisitionsDetailReport(const QString &title) {
    return productsDetail(QStringLiteral("Детальный отчет по заявкам"), title, DetailKind::Requisitions);
}

} // namespace reports
