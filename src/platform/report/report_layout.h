#pragma once

#include "platform/report/report_definition.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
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

// A report laid out a slice at a time, so that its first pages can be shown while the
// rest is still being placed. Pages are kept compact: which band stands where over which
// row, plus the texts of running totals as they were when printed; a page's primitives
// are formed again whenever it is asked for. The source's rows must stay as they are for
// the life of the layout.
//
// Group footers stay on the page of their group's last row (the row moves to the next
// page with them), group headers on the page of their group's first row, and the report's
// total on the page of the last row.
class ReportLayout {
public:
    // Throws ReportError for a definition that cannot run over the source.
    ReportLayout(ReportDefinition def, const ReportSource &source);
    ~ReportLayout();
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    // Places up to `rows` more rows (the report's end counts as one); true once the
    // whole report is laid out.
    bool advance(int rows);
    // Lays out until page `index` is complete or the report ends; false when there is no
    // such page.
    bool ensurePage(int index);
    bool finished() const;

    // Pages begun so far; once finished, the report's page count.
    int pageCount() const;
    // Pages that will not change any more: every page begun, once finished.
    int completePages() const;
    // Rows placed so far, and all the rows.
    int rowsDone() const;
    int rowCount() const;

    QString name() const;
    QSizeF paperSize() const;
    Orientation orientation() const;

    // The primitives of page `index` (0-based, below pageCount()).
    Page page(int index) const;

private:
    class Impl;
    std::unique_ptr<Impl> d_;
};

// Runs the definition over the source's rows and places every band, page by page. The
// page footer's room is kept free on every page; bands marked to repeat print again at
// the top of each new page. Throws ReportError for a definition that cannot run.
Document layoutReport(const ReportDefinition &def, const ReportSource &source);

} // namespace platform::report
