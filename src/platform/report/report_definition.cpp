/*
 * Builds the pieces of a report definition: each free function fills one Element through a shared
 * helper, and ReportDefinition gives its paper size, appends bands and finds elements by name.
 */
#include "platform/report/report_definition.h"

namespace platform::report {

namespace {

Element make(ElementKind kind, const QString &text, const QRectF &rect) {
    Element e;
    e.kind = kind;
    e.text = text;
    e.rect = rect;
    return e;
}

} // namespace

Element label(const QString &caption, double left, double top, double width, double height) {
    return make(ElementKind::Label, caption, QRectF(left, top, width, height));
}

Element field(const QString &name, double left, double top, double width, double height) {
    return make(ElementKind::Field, name, QRectF(left, top, width, height));
}

Element expression(const QString &formula, double left, double top, double width, double height) {
    return make(ElementKind::Expression, formula, QRectF(left, top, width, height));
}

// The end points become the rectangle's corners without normalising, so line(0, 5, 10, 0) keeps a
// height of -5 and is drawn rising from (0, 5) to (10, 0).
Element line(double x1, double y1, double x2, double y2, Pen pen) {
    Element e = make(ElementKind::Line, {}, QRectF(QPointF(x1, y1), QPointF(x2, y2)));
    e.pen = pen;
    return e;
}

Element box(const QRectF &rect, const QColor &fill) {
    Element e = make(ElementKind::Box, {}, rect);
    e.background = fill;
    return e;
}

// A4 is 210 x 297 mm; landscape turns it to 297 x 210.
QSizeF ReportDefinition::paperSize() const {
    const QSizeF a4(210, 297);
    return orientation == Orientation::Portrait ? a4 : a4.transposed();
}

// The returned reference points into the vector, so a later addBand may invalidate it.
Band &ReportDefinition::addBand(BandKind kind, double height, int group) {
    Band b;
    b.kind = kind;
    b.height = height;
    b.group = group;
    bands.push_back(b);
    return bands.back();
}

// Bands and their elements are searched in order, so the first element of a repeated name wins.
Element &ReportDefinition::element(const QString &elementName) {
    for (Band &b : bands)
        for (Element &e : b.elements)
            if (e.name == elementName) return e;
    throw ReportError(QStringLiteral("В отчете \"%1\" нет элемента %2").arg(name, elementName));
}

} // namespace platform::report
