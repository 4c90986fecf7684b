#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

// A banded report definition: paper, margins, bands in printing order and the elements
// placed on them. Every length is in millimetres; an element's rectangle is measured from
// its band's left and top edges.
namespace platform::report {

// A definition that cannot be laid out (an unknown field, a formula that does not parse,
// an unknown mask). The message names what is wrong.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

enum class Orientation { Portrait, Landscape };
enum class Align { Left, Center, Right };

struct Font {
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;

    bool operator==(const Font &) const = default;
};

inline Font bold(double points) { return Font{QStringLiteral("Arial"), points, true}; }
inline Font plain(double points) { return Font{QStringLiteral("Arial"), points, false}; }

// How lines and frames are drawn.
struct Pen {
    QColor color = Qt::black;
    double width = 0.2; // mm
    Qt::PenStyle style = Qt::SolidLine;
};

inline Pen dottedGrey() { return Pen{QColor(128, 128, 128), 0.2, Qt::DotLine}; }

// Which sides of a rectangle carry a frame line.
struct Sides {
    bool left = false, top = false, right = false, bottom = false;
    static Sides all() { return {true, true, true, true}; }
    static Sides none() { return {}; }
    static Sides topAndBottom() { return {false, true, false, true}; }
    static Sides leftAndRight() { return {true, false, true, false}; }
    static Sides below() { return {false, false, false, true}; }
    bool any() const { return left || top || right || bottom; }
};

enum class ElementKind {
    Label,      // a fixed caption
    Field,      // the value of one field of the current row
    Expression, // a formula over the row's fields, with IF, STR, sum and PAGENUMBER
    Line,       // a line from the rectangle's top-left to its bottom-right corner
    Box         // a filled rectangle
};

struct Element {
    ElementKind kind = ElementKind::Label;
    QString name;                // lets a window find the element ("QRLabel1")
    QString text;                // caption, field name or formula
    QRectF rect;                 // mm from the band's top-left corner
    std::optional<Font> font;    // the band's font when not set
    Align align = Align::Left;
    QString mask;                // "#0", "#0.00", "#0.000"; empty: general form
    QColor color = Qt::black;    // text colour
    QColor background;           // invalid: transparent
    Sides frame;
    Pen pen;                     // frame and line pen
    bool resetAfterPrint = false; // aggregates start again once printed

    // Adjusters, so that a definition reads as a list of placed elements.
    Element &withName(const QString &n) { name = n; return *this; }
    Element &withFont(const Font &f) { font = f; return *this; }
    Element &centred() { align = Align::Center; return *this; }
    Element &rightAligned() { align = Align::Right; return *this; }
    Element &withMask(const QString &m) { mask = m; return *this; }
    Element &withBackground(const QColor &c) { background = c; return *this; }
    Element &framed(Sides s, Pen p = {}) { frame = s; pen = p; return *this; }
    Element &resetting() { resetAfterPrint = true; return *this; }
};

Element label(const QString &caption, double left, double top, double width, double height);
Element field(const QString &name, double left, double top, double width, double height);
Element expression(const QString &formula, double left, double top, double width, double height);
Element line(double x1, double y1, double x2, double y2, Pen pen = {});
Element box(const QRectF &rect, const QColor &fill);

enum class BandKind {
    Title,        // first page only
    PageHeader,   // top of every page
    ColumnHeader, // once at the start; again on each new page when marked to repeat
    GroupHeader,  // when the group's value changes
    Detail,       // once per row
    GroupFooter,  // after the group's last row
    Summary,      // once after the last row
    PageFooter    // bottom of every page
};

struct Band {
    BandKind kind = BandKind::Detail;
    int group = -1;        // group headers and footers: index into ReportDefinition::groups
    double height = 0;     // mm
    QColor background;     // invalid: transparent
    Sides frame;
    Pen framePen;
    std::optional<Font> font; // the report's base font when not set
    bool repeatOnEveryPage = false;
    std::vector<Element> elements;

    Band &add(const Element &e) { elements.push_back(e); return *this; }
};

// A group breaks when any of its expressions yields another value than on the previous
// row (the rows come ordered so that equal values are adjacent). Breaking a group breaks
// every group inside it.
struct Group {
    QStringList expressions;
};

struct ReportDefinition {
    QString name;
    QString datasetName; // "t_Report": lets formulas qualify fields ("t_Report.fio")
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    Font baseFont;
    bool printIfEmpty = true;
    bool pageFooterOnLastPage = true;
    std::vector<Group> groups; // outermost first
    std::vector<Band> bands;   // printed by kind; bands of one kind in this order

    QSizeF paperSize() const; // A4 in mm, turned for landscape
    double bandWidth() const { return paperSize().width() - marginLeft - marginRight; }

    Band &addBand(BandKind kind, double height, int group = -1);
    // The element of that name in any band; throws ReportError when there is none.
    Element &element(const QString &name);
};

} // namespace platform::report
