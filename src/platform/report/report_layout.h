#pragma once

#include "platform/report/report_definition.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform::report {

class ReportSource;

// What the layout places on a page, in millimetres from the paper's top-left corner.
struct Primitive {
    enum class Kind { Text, Line, Fill };
    Kind kind = Kind::Text;
    QRectF rect;        // Line: from the top-left to the bottom-right corner
    QString text;
    Font font;
    Align align = Align::Left;
    QColor color;       // text, line or fill colour
    double lineWidth = 0.2;
    Qt::PenStyle lineStyle = Qt::SolidLine;
};

// A band as placed: which band of the definition, where, and its primitives.
struct PlacedBand {
    BandKind kind;
    int band = -1;  // index into ReportDefinition::bands
    int group = -1;
    double top = 0; // mm from the paper's top edge
    double height = 0;
    int firstPrimitive = 0;
    int primitiveCount = 0;
};

struct Page {
    std::vector<Primitive> items;
    std::vector<PlacedBand> bands;

    // Texts of one placed band, left to right as placed.
    QStringList texts(const PlacedBand &b) const;
    // Every text of the page, in placing order.
    QStringList texts() const;
};

// A prepared report: the paper and its pages.
struct Document {
    QString name;
    QSizeF paperSize; // mm
    Orientation orientation = Orientation::Portrait;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

// Runs the definition over the source's rows and places every band, page by page. The
// page footer's room is kept free on every page; bands marked to repeat print again at
// the top of each new page. Throws ReportError for a definition that cannot run.
Document layoutReport(const ReportDefinition &def, const ReportSource &source);

} // namespace platform::report
