#include "reports/report_layouts.h"

namespace reports {

using namespace platform::report;

namespace {

// Shades of the reports.
const QColor kHeadingShade(244, 244, 244); // report heading and its title
const QColor kGroupShade(224, 224, 224);   // header of the worker or product group
const QColor kTotalShade(220, 220, 220);   // report total
const QColor kSumShade(239, 239, 239);     // cells of sums

const QString kStage = QStringLiteral("IF(naimen=0,'Готовая продукция','Заготовки')");
const QString kColourNote = QStringLiteral("if(color>0,if(color=1,' (грунт)',' (RAL: '+STR(color)+')'),' ')");

constexpr double kHeadingHeight = 7.7;
constexpr double kPageFooterHeight = 4.5;
// The two lines of a 7.7 mm heading: the title above, the column headings below.
constexpr double kTitleLine = 4.2;
constexpr double kHeadingsTop = 3.9;
constexpr double kHeadingsHeight = 3.8;

// A column from `left` to `right` mm across a band `height` mm high.
Element fieldAt(const QString &name, double left, double right, double height) {
    return field(name, left, 0, right - left, height);
}
Element formulaAt(const QString &formula, double left, double right, double height) {
    return expression(formula, left, 0, right - left, height);
}
// A sum cell: shaded, the sum of `fieldName` since it was last printed when `subtotal`.
Element sumAt(const QString &fieldName, double left, double right, double height, bool subtotal) {
    Element e = formulaAt(QStringLiteral("sum(%1)").arg(fieldName), left, right, height).withBackground(kSumShade);
    if (subtotal) e.resetting();
    return e;
}
Element headingAt(const QString &caption, double left, double right) {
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
    Band &heading = d.addBand(BandKind::ColumnHeader, headingHeight);
    heading.background = kHeadingShade;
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
        if (!b.background.isValid()) continue;
        for (Element &e : b.elements)
            if (e.kind != ElementKind::Line && e.kind != ElementKind::Box && !e.background.isValid())
                e.background = Qt::white;
    }
    return d;
}

void addGroupHeader(ReportDefinition &d, int group, const QString &fieldName, double height, const QColor &shade) {
    Band &b = d.addBand(BandKind::GroupHeader, height, group);
    b.background = shade;
    b.add(fieldAt(fieldName, 0.3, 120, height).withFont(bold(10)));
}

Band &addTotal(ReportDefinition &d, double height) {
    Band &b = d.addBand(BandKind::Summary, height);
    b.background = kTotalShade;
    b.frame = Sides::all();
    return b;
}

void addPageNumber(ReportDefinition &d, std::optional<Font> font = {}) {
    Element number = formulaAt(QStringLiteral("PAGENUMBER"), 176.2, d.bandWidth(), kPageFooterHeight).rightAligned();
    number.font = font;
    d.addBand(BandKind::PageFooter, kPageFooterHeight).add(number);
}

// Reports 5 and 6 differ in their group, its header and one detail column.
enum class DetailKind { Products, Requisitions };

ReportDefinition productsDetail(const QString &name, const QString &title, DetailKind kind) {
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
    addGroupHeader(d, 0, byRequisition ? QStringLiteral("s_number") : QStringLiteral("nom"), 5.3, kGroupShade);

    const double h = 4.2;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.font = plain(9);
    detail.add(fieldAt(QStringLiteral("marka"), 1.1, 52.9, h))
        .add(fieldAt(QStringLiteral("vid"), 52.9, 81.2, h))
        .add(fieldAt(QStringLiteral("color"), 81.2, 99.5, h).centred())
        .add(formulaAt(kStage, 99.5, 125.4, h))
        .add(fieldAt(QStringLiteral("brk"), 125.4, 133.3, h).centred());
    if (byRequisition)
        detail.add(fieldAt(QStringLiteral("nom"), 133.3, 151.6, h).centred())
            .add(fieldAt(QStringLiteral("kolvo"), 151.6, 169.9, h).centred());
    else
        detail.add(fieldAt(QStringLiteral("mass"), 133.6, 152.1, h).centred())
            .add(fieldAt(QStringLiteral("kolvo"), 152.1, 169.9, h).centred());
    detail.add(fieldAt(QStringLiteral("summa"), 169.9, 190, h).centred().withMask(QStringLiteral("#0.000")));

    const double fh = 5.3;
    Band &footer = d.addBand(BandKind::GroupFooter, fh, 0);
    footer.font = bold(9);
    footer.add(sumAt(QStringLiteral("brk"), 124.4, 132.8, fh, true).centred())
        .add(sumAt(QStringLiteral("mass"), 132.8, 152.1, fh, true).centred().withMask(QStringLiteral("#0.00")))
        .add(sumAt(QStringLiteral("kolvo"), 152.1, 169.9, fh, true).centred())
        .add(sumAt(QStringLiteral("summa"), 169.9, 190, fh, true).centred().withMask(QStringLiteral("#0.00")));

    const double th = 6.6;
    Band &total = addTotal(d, th);
    total.font = bold(10);
    total.add(label(QStringLiteral("Итого:"), 99.7, 0, 24.7, th).withFont(bold(11)))
        .add(sumAt(QStringLiteral("brk"), 124.4, 132.8, th, false).centred())
        .add(sumAt(QStringLiteral("mass"), 132.8, 152.1, th, false).centred())
        .add(sumAt(QStringLiteral("kolvo"), 152.1, 169.9, th, false).centred())
        .add(sumAt(QStringLiteral("summa"), 169.9, 190, th, false).centred().withMask(QStringLiteral("#0.00")));
    addPageNumber(d);
    return withWhiteElements(std::move(d));
}

} // namespace

ReportDefinition timesheetReport(const QString &period) {
    ReportDefinition d;
    d.name = QStringLiteral("Табель по времени");
    d.datasetName = QStringLiteral("H_Tabel");
    d.orientation = Orientation::Landscape;

    const double first = 81.2, last = 254.3, step = (last - first) / 30, dayWidth = 5.3;
    const double totalLeft = 264.6, totalRight = 277;
    auto dayLeft = [&](int day) { return first + (day - 1) * step; };

    // The heading repeats on every page, between two lines.
    const double hh = 6.6;
    Band &heading = d.addBand(BandKind::ColumnHeader, hh);
    heading.repeatOnEveryPage = true;
    heading.frame = Sides::topAndBottom();
    heading.font = bold(10);
    heading.add(label(period, 0, 0, first - 1, hh).withName(QStringLiteral("QRLabel33")));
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
        if (day % 2 == 1) detail.add(line(x, 0, x, h, dottedGrey())).add(line(x + dayWidth, 0, x + dayWidth, h, dottedGrey()));
        total += (day > 1 ? QStringLiteral("+") : QString()) + name;
    }
    detail.add(formulaAt(total, totalLeft, totalRight, h).centred().withFont(bold(10)));

    d.addBand(BandKind::PageFooter, kPageFooterHeight)
        .add(formulaAt(QStringLiteral("PAGENUMBER"), totalRight - 20, totalRight, kPageFooterHeight).rightAligned());
    return withWhiteElements(std::move(d));
}

ReportDefinition workersReport(const QString &title) {
    ReportDefinition d = productionReport(QStringLiteral("Отчет по рабочим"), QStringLiteral("t_Report"), title, 4.2, 0.3, bold(10));
    // Worker groups break on the worker's code: two workers of one name keep their own
    // groups and subtotals.
    d.groups = {Group{{QStringLiteral("t_Report.w_id")}}, Group{{QStringLiteral("t_Report.nom")}}};
    addGroupHeader(d, 0, QStringLiteral("fio"), 6.6, kGroupShade);
    addGroupHeader(d, 1, QStringLiteral("nom"), 5.3, QColor());

    const double h = 4.2;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.font = plain(9);
    detail.add(formulaAt(kStage, 13.2, 56.9, h))
        .add(fieldAt(QStringLiteral("vid"), 56.9, 101.6, h).centred())
        .add(formulaAt(kColourNote, 101.6, 137.8, h))
        .add(fieldAt(QStringLiteral("kolvo"), 137.8, 163.0, h).centred())
        .add(fieldAt(QStringLiteral("summa"), 163.0, 190, h).centred().withMask(QStringLiteral("#0.000")));

    const double ph = 5.3;
    Band &product = d.addBand(BandKind::GroupFooter, ph, 1);
    product.font = bold(9);
    product.add(sumAt(QStringLiteral("kolvo"), 137.8, 163.0, ph, true).centred())
        .add(sumAt(QStringLiteral("summa"), 163.0, 190, ph, true).centred().withMask(QStringLiteral("#0.000")));

    const double wh = 6.1;
    Band &worker = d.addBand(BandKind::GroupFooter, wh, 0);
    worker.font = bold(9);
    worker.frame = Sides::below();
    worker.add(sumAt(QStringLiteral("summa"), 163.0, 190, 5.3, true).centred().withMask(QStringLiteral("#0.00")));

    const double th = 5.8;
    Band &total = addTotal(d, th);
    total.font = bold(11);
    total.add(label(QStringLiteral("Итого:"), 137.8, 0, 23.1, th))
        .add(sumAt(QStringLiteral("summa"), 160.9, 190, th, false).centred().withMask(QStringLiteral("#0.00")));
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

    const double h = 4.2;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.font = plain(9);
    detail.add(formulaAt(kStage, 13.2, 54.8, h))
        .add(fieldAt(QStringLiteral("vid"), 54.8, 92.6, h).centred())
        .add(formulaAt(kColourNote, 92.6, 133.6, h))
        .add(fieldAt(QStringLiteral("mass"), 133.6, 163.0, h).centred())
        .add(fieldAt(QStringLiteral("kolvo"), 163.0, 190, h).centred());

    const double fh = 5.3;
    Band &footer = d.addBand(BandKind::GroupFooter, fh, 0);
    footer.font = bold(9);
    footer.add(sumAt(QStringLiteral("mass"), 133.6, 163.0, fh, true).centred())
        .add(sumAt(QStringLiteral("kolvo"), 163.0, 190, fh, true).centred());

    const double th = 5.8;
    Band &total = addTotal(d, th);
    total.font = bold(11);
    total.add(label(QStringLiteral("Итого:"), 106.4, 0, 24.8, th))
        .add(sumAt(QStringLiteral("mass"), 131.2, 160.9, th, false).centred().withMask(QStringLiteral("#0")))
        .add(sumAt(QStringLiteral("kolvo"), 160.9, 190, th, false).centred());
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

    const double h = 4.2;
    Band &detail = d.addBand(BandKind::Detail, h);
    detail.font = plain(8);
    detail.add(fieldAt(QStringLiteral("marka"), 0.3, 42.9, h))
        .add(fieldAt(QStringLiteral("vid"), 42.9, 73.6, h).centred())
        .add(fieldAt(QStringLiteral("color"), 73.6, 83.3, h).centred())
        .add(fieldAt(QStringLiteral("ktu"), 83.3, 91.3, h).centred().withMask(QStringLiteral("#0.00")))
        .add(formulaAt(kStage, 91.3, 122.8, h))
        .add(fieldAt(QStringLiteral("brk"), 122.8, 133.3, h).centred())
        .add(fieldAt(QStringLiteral("kolvo"), 133.3, 152.4, h).centred())
        .add(fieldAt(QStringLiteral("summa"), 152.4, 173.6, h).withMask(QStringLiteral("#0.00")))
        .add(fieldAt(QStringLiteral("s_prize"), 173.6, 190, h).withMask(QStringLiteral("#0.00")));

    // Two lines: the worker's defects, pieces, pay and premium; then pay and premium together.
    Band &footer = d.addBand(BandKind::GroupFooter, 9.5, 0);
    footer.font = bold(9);
    const double lh = 4.5;
    footer.add(sumAt(QStringLiteral("brk"), 122.8, 133.3, lh, true).centred())
        .add(sumAt(QStringLiteral("kolvo"), 133.3, 152.4, lh, true).centred())
        .add(sumAt(QStringLiteral("summa"), 152.4, 173.6, lh, true).withMask(QStringLiteral("#0.00")))
        .add(sumAt(QStringLiteral("s_prize"), 173.6, 190, lh, true).withMask(QStringLiteral("#0.00")))
        .add(label(QStringLiteral("Итог:"), 158.5, 4.8, 9.2, lh))
        .add(expression(QStringLiteral("sum(summa)+sum(s_prize)"), 167.7, 4.8, 22.3, lh)
                 .withMask(QStringLiteral("#0.00"))
                 .withBackground(kSumShade)
                 .resetting());

    const double th = 5.8;
    Band &total = addTotal(d, th);
    total.font = bold(11);
    total.add(label(QStringLiteral("Итого:"), 106.1, 0, 25.9, th))
        .add(sumAt(QStringLiteral("brk"), 132.0, 145.0, th, false))
        .add(sumAt(QStringLiteral("kolvo"), 145.0, 165.9, th, false))
        .add(sumAt(QStringLiteral("summa"), 165.9, 190, th, false).withMask(QStringLiteral("#0.00")));
    addPageNumber(d);
    return withWhiteElements(std::move(d));
}

ReportDefinition productsDetailReport(const QString &title) {
    return productsDetail(QStringLiteral("Детальный отчет по продукции"), title, DetailKind::Products);
}

ReportDefinition requisitionsDetailReport(const QString &title) {
    return productsDetail(QStringLiteral("Детальный отчет по заявкам"), title, DetailKind::Requisitions);
}

ReportDefinition printedReport(Report report, const QString &title) {
    switch (report) {
    case Report::Workers:
        return workersReport(title);
    case Report::Products:
        return productsReport(title);
    case Report::WorkersDetail:
        return workersDetailReport(title);
    case Report::ProductsDetail:
        return productsDetailReport(title);
    case Report::RequisitionsDetail:
        return requisitionsDetailReport(title);
    case Report::ProductionExport:
        break;
    }
    throw ReportError(QStringLiteral("Для выгрузки в Excel нет печатного отчета"));
}

} // namespace reports
