/*
 * Paints laid-out report pages, which hold fills, lines and texts placed in millimetres, on any
 * QPainter by turning millimetres into the device's pixels. It can write a whole prepared Document
 * to a PDF, or write a ReportLayout page by page, laying each page out only when it is painted. It
 * can also render one page to an image. Each PDF path opens the painter on a 600 dpi QPdfWriter,
 * paints, then ends the painter, and a failed begin or end is raised as ReportError.
 */
#include "platform/report/report_paint.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace platform::report {

namespace {

// Center and Right map to their Qt flags; Left and any other value fall to the left edge.
Qt::Alignment flags(Align a) {
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// How far a text that does not fit its element may be made smaller.
constexpr double kSmallest = 0.8;

// The size is kept in points, so the device's resolution decides how many pixels the text takes.
QFont toQFont(const Font &f) {
    QFont q(f.family);
    q.setPointSizeF(f.points);
    q.setBold(f.bold);
    return q;
}

} // namespace

QPageLayout pageLayout(Orientation orientation) {
    const QPageLayout::Orientation o =
        orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QPageLayout pageLayout(const Document &doc) { return pageLayout(doc.orientation); }

// A negative or too large index paints nothing.
void paintPage(QPainter &painter, const Document &doc, int index) {
    if (index < 0 || index >= doc.pageCount()) return;
    paintPage(painter, doc.pages[size_t(index)]);
}

void paintPage(QPainter &painter, const Page &page) {
    const QPaintDevice *device = painter.device();
    // Dots per millimetre: at 600 dpi sx is about 23.62, so a 10 mm wide element becomes about 236
    // pixels.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    auto px = [&](const QRectF &mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    // Pen, font and render hints set below are undone by restore, so the caller's painter state is
    // left as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Primitive &p : page.items) {
        switch (p.kind) {
        case Primitive::Kind::Fill:
            painter.fillRect(px(p.rect), p.color);
            break;
        case Primitive::Kind::Line: {
            // The width is at least one device pixel, so a very thin line still shows. A flat cap
            // ends the line exactly at the rectangle's corners.
            QPen pen(p.color, std::max(1.0, p.lineWidth * sx), p.lineStyle);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const QRectF r = px(p.rect);
            // A line is the diagonal of its rectangle: a zero-height rectangle gives a horizontal
            // line and a zero-width one a vertical line.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case Primitive::Kind::Text: {
            if (p.text.isEmpty()) break;
            const QRectF r = px(p.rect);
            QFont font = toQFont(p.font);
            painter.setFont(font);
            QString text = p.text;
            Qt::Alignment align = flags(p.align);
            // A text wider than its element is set smaller, down to four fifths of its size;
            // what still does not fit is cut with an ellipsis. Nothing runs into the next column.
            const double wide = QFontMetricsF(painter.font(), device).horizontalAdvance(text);
            if (wide > r.width()) {
                // The factor leaves 2% of slack and is clamped at kSmallest. A 60 mm text in a 50
                // mm element gives 0.98·50/60 ≈ 0.817 of its size; an 80 mm text would give
                // 0.6125, so it is set at 0.8 and then elided.
                font.setPointSizeF(p.font.points * std::max(kSmallest, 0.98 * r.width() / wide));
                painter.setFont(font);
                const QFontMetricsF fm(painter.font(), device);
                if (fm.horizontalAdvance(text) > r.width()) {
                    text = fm.elidedText(text, Qt::ElideRight, r.width());
                    // After eliding, the remaining text starts at the left edge whatever alignment
                    // was asked for.
                    align = Qt::AlignLeft;
                }
            }
            painter.setPen(p.color);
            painter.drawText(r, int(align) | Qt::AlignVCenter | Qt::TextSingleLine, text);
            break;
        }
        }
    }
    painter.restore();
}

void writePdf(const QString &path, const Document &doc) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(pageLayout(doc));
    writer.setTitle(doc.name);
    writer.setCreator(QStringLiteral("kolvan"));
    QPainter painter;
    // begin fails when the file cannot be opened for writing; the message carries the absolute
    // path.
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Не удалось записать файл %1").arg(QFileInfo(path).absoluteFilePath()));
    paintAll(painter, writer, doc);
    if (!painter.end())
        throw ReportError(QStringLiteral("Не удалось записать файл %1").arg(QFileInfo(path).absoluteFilePath()));
}

bool paintPages(QPainter &painter, QPagedPaintDevice &device, ReportLayout &layout, const PageProgress &progress) {
    // ensurePage(i) lays out until page i exists or the report has ended. The count passed to
    // progress counts the page just painted.
    for (int i = 0; layout.ensurePage(i); ++i) {
        if (i > 0) device.newPage();
        paintPage(painter, layout.page(i));
        if (progress && !progress(i + 1)) return false;
    }
    return true;
}

bool writePdf(const QString &path, ReportLayout &layout, const PageProgress &progress) {
    const QString shown = QFileInfo(path).absoluteFilePath();
    bool whole = false;
    {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageLayout(pageLayout(layout.orientation()));
        writer.setTitle(layout.name());
        writer.setCreator(QStringLiteral("kolvan"));
        QPainter painter;
        if (!painter.begin(&writer)) throw ReportError(QStringLiteral("Не удалось записать файл %1").arg(shown));
        whole = paintPages(painter, writer, layout, progress);
        // When painting was stopped, a failed end throws nothing: the file is removed instead.
        if (!painter.end() && whole) throw ReportError(QStringLiteral("Не удалось записать файл %1").arg(shown));
    }
    if (!whole) QFile::remove(path); // a report cut short is no report
    return whole;
}

QImage renderPage(const Document &doc, int index, int dotsPerInch) {
    const double dpmm = dotsPerInch / 25.4;
    // The size follows the paper in millimetres: 210 mm at 96 dpi is 210·3.7795 ≈ 794 pixels. The
    // dots per metre set below give the image the logical dpi that paintPage scales by.
    QImage image(qRound(doc.paperSize.width() * dpmm), qRound(doc.paperSize.height() * dpmm), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpmm * 1000));
    image.setDotsPerMeterY(qRound(dpmm * 1000));
    // The image is filled white first, because paintPage draws only its primitives.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, doc, index);
    return image;
}

} // namespace platform::report
