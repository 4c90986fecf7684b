#pragma once

#include "platform/report/report_layout.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace platform::report {

// The paper of a prepared report, without margins: the painter's origin is the paper's
// top-left corner (primitives carry the margins themselves).
QPageLayout pageLayout(const Document &doc);
QPageLayout pageLayout(Orientation orientation);

// Paints page `index` (0-based) on any painter whose origin is the paper's top-left
// corner: the preview, a printer, a PDF file or an image. Millimetres are turned into the
// device's pixels by its resolution.
void paintPage(QPainter &painter, const Document &doc, int index);
void paintPage(QPainter &painter, const Page &page);

// Paints every page, starting a new device page between them (printers and PDF).
template <class Device>
void paintAll(QPainter &painter, Device &device, const Document &doc) {
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) device.newPage();
        paintPage(painter, doc, i);
    }
}

// Writes the report as a PDF file; throws ReportError when the file cannot be written.
void writePdf(const QString &path, const Document &doc);

// Told after each page written: pages written so far, and whether to go on.
using PageProgress = std::function<bool(int written)>;

// Paints the report page by page on a paged device (a printer, a PDF file), laying out
// further as it goes: only the page being painted is held. Returns false when `progress`
// said to stop.
bool paintPages(QPainter &painter, QPagedPaintDevice &device, ReportLayout &layout, const PageProgress &progress = {});

// Writes the report as a PDF file page by page. Returns false, leaving no file, when
// `progress` said to stop; throws ReportError when the file cannot be written.
bool writePdf(const QString &path, ReportLayout &layout, const PageProgress &progress = {});

// One page as an image at the given resolution, on white.
QImage renderPage(const Document &doc, int index, int dotsPerInch);

} // namespace platform::report
