#include "platform/report/report_layout.h"

#include "platform/report/expression.h"
#include "platform/report/report_source.h"

#include <algorithm>

namespace platform::report {

QStringList Page::texts(const PlacedBand &b) const {
    QStringList out;
    for (int i = b.firstPrimitive; i < b.firstPrimitive + b.primitiveCount; ++i)
        if (items[size_t(i)].kind == Primitive::Kind::Text) out << items[size_t(i)].text;
    return out;
}

QStringList Page::texts() const {
    QStringList out;
    for (const Primitive &p : items)
        if (p.kind == Primitive::Kind::Text) out << p.text;
    return out;
}

namespace {

// A small tolerance: bands whose heights add up to the page exactly still fit.
constexpr double kEpsilon = 1e-6;

struct CompiledElement {
    const Element *def = nullptr;
    Font font;
    Expression formula; // fields and expressions
    NumberMask mask;
    bool keepsText = false; // a running total: its text is kept as printed
};

struct CompiledBand {
    const Band *def = nullptr;
    int index = -1;
    std::vector<CompiledElement> elements;
};

// A band as laid out, before its primitives are formed: the row its fields read, where it
// stands, and where its kept texts begin in the page's list of kept texts.
struct Placement {
    int band = -1;
    int row = -1;
    double top = 0;
    int firstText = 0;
};

struct CompactPage {
    std::vector<Placement> bands;
    std::vector<QString> texts; // running totals as printed, in placing order
};

void addLine(Page &page, QPointF a, QPointF b, const Pen &pen) {
    Primitive p;
    p.kind = Primitive::Kind::Line;
    p.rect = QRectF(a, b);
    p.color = pen.color;
    p.lineWidth = pen.width;
    p.lineStyle = pen.style;
    page.items.push_back(std::move(p));
}

void addFill(Page &page, const QRectF &r, const QColor &c) {
    Primitive p;
    p.kind = Primitive::Kind::Fill;
    p.rect = r;
    p.color = c;
    page.items.push_back(std::move(p));
}

void addFrame(Page &page, const QRectF &r, Sides s, const Pen &pen) {
    if (s.top) addLine(page, r.topLeft(), r.topRight(), pen);
    if (s.bottom) addLine(page, r.bottomLeft(), r.bottomRight(), pen);
    if (s.left) addLine(page, r.topLeft(), r.bottomLeft(), pen);
    if (s.right) addLine(page, r.topRight(), r.bottomRight(), pen);
}

} // namespace

class ReportLayout::Impl {
public:
    Impl(ReportDefinition def, const ReportSource &source) : def_(std::move(def)), source_(source) {
        compile();
        paperSize_ = def_.paperSize();
        rows_ = source_.rowCount();
        double footer = 0;
        for (int b : pageFooters_) footer += bands_[size_t(b)].def->height;
        footerTop_ = paperSize_.height() - def_.marginBottom - footer;
        if (rows_ == 0 && !def_.printIfEmpty) {
            finished_ = true;
            return;
        }
        const size_t groups = def_.groups.size();
        keys_.resize(groups);
        nextKeys_.resize(groups);
        if (rows_ > 0) readKeys(0, keys_);
        startPage();
    }

    bool advance(int budget) {
        while (!finished_ && budget-- > 0) {
            if (row_ + 1 < rows_) placeRow(row_ + 1);
            else finish();
        }
        return finished_;
    }

    bool finished() const { return finished_; }
    int pageCount() const { return int(pages_.size()); }
    int completePages() const { return finished_ ? pageCount() : std::max(0, pageCount() - 1); }
    int rowsDone() const { return std::max(0, row_ + 1); }
    int rowCount() const { return rows_; }
    const ReportDefinition &definition() const { return def_; }
    QSizeF paperSize() const { return paperSize_; }

    Page page(int index) const {
        Page page;
        if (index < 0 || index >= pageCount()) return page;
        const CompactPage &cp = pages_[size_t(index)];
        page.bands.reserve(cp.bands.size());
        for (const Placement &p : cp.bands) expand(page, cp, p, index + 1);
        return page;
    }

private:
    static bool sameKeys(const std::vector<Value> &a, const std::vector<Value> &b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!a[i].sameAs(b[i])) return false;
        return true;
    }

    EvalContext context(int row) const { return EvalContext{&source_, row, int(pages_.size())}; }

    void readKeys(int row, std::vector<std::vector<Value>> &keys) const {
        for (size_t g = 0; g < keys.size(); ++g) {
            keys[g].clear();
            for (const Expression &k : groupKeys_[g]) keys[g].push_back(k.evaluate(context(row)));
        }
    }

    // The outermost group whose value differs between the rows whose keys are given;
    // the number of groups when none does.
    int firstBroken(const std::vector<std::vector<Value>> &a, const std::vector<std::vector<Value>> &b) const {
        const int groups = int(def_.groups.size());
        for (int g = 0; g < groups; ++g)
            if (!sameKeys(a[size_t(g)], b[size_t(g)])) return g;
        return groups;
    }

    void compile() {
        const int groups = int(def_.groups.size());
        groupHeaders_.resize(size_t(groups));
        groupFooters_.resize(size_t(groups));
        groupKeys_.resize(size_t(groups));
        for (int g = 0; g < groups; ++g) {
            if (def_.groups[size_t(g)].expressions.isEmpty())
                throw ReportError(QStringLiteral("Группа %1 отчета \"%2\" без выражения").arg(g).arg(def_.name));
            for (const QString &e : def_.groups[size_t(g)].expressions)
                groupKeys_[size_t(g)].emplace_back(e, source_, def_.datasetName);
        }
        bands_.resize(def_.bands.size());
        for (size_t i = 0; i < def_.bands.size(); ++i) {
            const Band &b = def_.bands[i];
            CompiledBand &cb = bands_[i];
            cb.def = &b;
            cb.index = int(i);
            const Font bandFont = b.font.value_or(def_.baseFont);
            for (const Element &e : b.elements) {
                CompiledElement ce;
                ce.def = &e;
                ce.font = e.font.value_or(bandFont);
                if (e.kind == ElementKind::Field || e.kind == ElementKind::Expression)
                    ce.formula = Expression(e.text, source_, def_.datasetName);
                ce.mask = NumberMask(e.mask);
                ce.keepsText = ce.formula.hasAggregates();
                cb.elements.push_back(std::move(ce));
            }
            const bool grouped = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter;
            if (grouped && (b.group < 0 || b.group >= groups))
                throw ReportError(QStringLiteral("Полоса группы %1 отчета \"%2\": такой группы нет").arg(b.group).arg(def_.name));
            switch (b.kind) {
            case BandKind::Title: titles_.push_back(int(i)); break;
            case BandKind::PageHeader: pageHeaders_.push_back(int(i)); break;
            case BandKind::ColumnHeader: columnHeaders_.push_back(int(i)); break;
            case BandKind::GroupHeader: groupHeaders_[size_t(b.group)].push_back(int(i)); break;
            case BandKind::Detail: details_.push_back(int(i)); break;
            case BandKind::GroupFooter: groupFooters_[size_t(b.group)].push_back(int(i)); break;
            case BandKind::Summary: summaries_.push_back(int(i)); break;
            case BandKind::PageFooter: pageFooters_.push_back(int(i)); break;
            }
        }
        // Every aggregate of the report is fed on every detail row, whichever band prints it.
        for (CompiledBand &cb : bands_)
            for (CompiledElement &ce : cb.elements)
                if (ce.formula.hasAggregates()) aggregates_.push_back(&ce);
    }

    double height(const std::vector<int> &bands) const {
        double h = 0;
        for (int b : bands) h += bands_[size_t(b)].def->height;
        return h;
    }

    // Row r: the footers of the groups the previous row ended, the headers of the groups
    // that open here, the row's own bands.
    void placeRow(int r) {
        const int groups = int(def_.groups.size());
        const bool last = r + 1 >= rows_;
        if (!last) readKeys(r + 1, nextKeys_);
        const int opening = r == 0 ? 0 : brokenBefore_;
        const int closing = last ? 0 : firstBroken(keys_, nextKeys_);
        if (r > 0) closeGroups(opening, r - 1);
        row_ = r;
        keepTogether(opening, closing, last);
        for (int g = opening; g < groups; ++g) {
            openLevel_ = g;
            for (int b : groupHeaders_[size_t(g)]) place(b);
            openLevel_ = g + 1;
        }
        for (CompiledElement *e : aggregates_) e->formula.feed(context(r));
        for (int b : details_) place(b);
        brokenBefore_ = closing;
        keys_.swap(nextKeys_);
    }

    void finish() {
        if (rows_ > 0) closeGroups(0, rows_ - 1);
        for (int b : summaries_) place(b);
        finishPage(true);
        finished_ = true;
    }

    // Footers of the groups from the innermost down to `outer`, over the last row of the
    // group that ends.
    void closeGroups(int outer, int lastRow) {
        row_ = lastRow;
        for (int g = int(def_.groups.size()) - 1; g >= outer; --g) {
            openLevel_ = g + 1;
            for (int b : groupFooters_[size_t(g)]) place(b);
            openLevel_ = g;
        }
    }

    // What a new page holds before its first body band, with the groups below `open`
    // repeating their headers.
    double pageStart(int open) const {
        double h = height(pageHeaders_);
        for (int b : columnHeaders_)
            if (bands_[size_t(b)].def->repeatOnEveryPage) h += bands_[size_t(b)].def->height;
        for (int g = 0; g < open; ++g)
            for (int b : groupHeaders_[size_t(g)])
                if (bands_[size_t(b)].def->repeatOnEveryPage) h += bands_[size_t(b)].def->height;
        return def_.marginTop + h;
    }

    // A row prints on one page with the headers of the groups it opens, the footers of the
    // groups it ends and, for the last row, the report's total: when they do not all fit
    // below what this page holds, the page ends before them. Only what fits on a page of
    // its own is kept together.
    void keepTogether(int opening, int closing, bool last) {
        if (!pageHasBody_) return;
        const int groups = int(def_.groups.size());
        double block = height(details_);
        for (int g = opening; g < groups; ++g) block += height(groupHeaders_[size_t(g)]);
        for (int g = closing; g < groups; ++g) block += height(groupFooters_[size_t(g)]);
        if (last) block += height(summaries_);
        if (y_ + block <= footerTop_ + kEpsilon) return;
        if (pageStart(opening) + block > footerTop_ + kEpsilon) {
            // Too tall for any page: at least the headers stay with the row.
            double headed = height(details_);
            for (int g = opening; g < groups; ++g) headed += height(groupHeaders_[size_t(g)]);
            if (headed == height(details_) || y_ + headed <= footerTop_ + kEpsilon) return;
        }
        openLevel_ = opening; // the new page repeats only the groups that stay open
        finishPage(false);
        startPage();
    }

    void startPage() {
        const bool first = pages_.empty();
        pages_.emplace_back();
        y_ = def_.marginTop;
        pageHasBody_ = false;
        if (first)
            for (int b : titles_) put(b, y_);
        for (int b : pageHeaders_) put(b, y_);
        for (int b : columnHeaders_)
            if (first || bands_[size_t(b)].def->repeatOnEveryPage) put(b, y_);
        if (!first)
            for (int g = 0; g < openLevel_; ++g)
                for (int b : groupHeaders_[size_t(g)])
                    if (bands_[size_t(b)].def->repeatOnEveryPage) put(b, y_);
    }

    void finishPage(bool last) {
        if (last && !def_.pageFooterOnLastPage) return;
        double y = footerTop_;
        for (int b : pageFooters_) put(b, y);
    }

    // Places a body band, on a new page when it does not fit on this one. A band that
    // does not fit even on an empty page is placed anyway, running over the footer.
    void place(int b) {
        const double h = bands_[size_t(b)].def->height;
        if (pageHasBody_ && y_ + h > footerTop_ + kEpsilon) {
            finishPage(false);
            startPage();
        }
        put(b, y_);
        pageHasBody_ = true;
    }

    // Records the band at height y of the current page and moves y below it. Running
    // totals are printed now and their texts kept; everything else is formed when the
    // page is asked for.
    void put(int index, double &y) {
        CompiledBand &cb = bands_[size_t(index)];
        CompactPage &page = pages_.back();
        page.bands.push_back(Placement{index, row_, y, int(page.texts.size())});
        const EvalContext ctx = context(row_);
        for (CompiledElement &ce : cb.elements) {
            if (!ce.keepsText) continue;
            page.texts.push_back(printedText(ce.formula.evaluate(ctx), ce.mask));
            if (ce.def->resetAfterPrint) ce.formula.reset();
        }
        y += cb.def->height;
    }

    // The primitives of one recorded band.
    void expand(Page &page, const CompactPage &cp, const Placement &at, int pageNumber) const {
        const CompiledBand &cb = bands_[size_t(at.band)];
        const Band &b = *cb.def;
        PlacedBand placed{b.kind, at.band, b.group, at.top, b.height, int(page.items.size()), 0};
        const QRectF bandRect(def_.marginLeft, at.top, def_.bandWidth(), b.height);
        if (b.background.isValid()) addFill(page, bandRect, b.background);
        const QPointF origin = bandRect.topLeft();
        const EvalContext ctx{&source_, at.row, pageNumber};
        int kept = at.firstText;
        for (const CompiledElement &ce : cb.elements) {
            const Element &e = *ce.def;
            const QRectF r = e.rect.translated(origin);
            switch (e.kind) {
            case ElementKind::Line:
                addLine(page, r.topLeft(), r.bottomRight(), e.pen);
                continue;
            case ElementKind::Box:
                if (e.background.isValid()) addFill(page, r, e.background);
                addFrame(page, r, e.frame, e.pen);
                continue;
            default:
                break;
            }
            if (e.background.isValid()) addFill(page, r, e.background);
            Primitive t;
            t.kind = Primitive::Kind::Text;
            t.rect = r;
            t.font = ce.font;
            t.align = e.align;
            t.color = e.color;
            if (e.kind == ElementKind::Label) t.text = e.text;
            else if (ce.keepsText) t.text = cp.texts[size_t(kept++)];
            else t.text = printedText(ce.formula.evaluate(ctx), ce.mask);
            page.items.push_back(std::move(t));
            if (e.frame.any()) addFrame(page, r, e.frame, e.pen);
        }
        if (b.frame.any()) addFrame(page, bandRect, b.frame, b.framePen);
        placed.primitiveCount = int(page.items.size()) - placed.firstPrimitive;
        page.bands.push_back(placed);
    }

    ReportDefinition def_;
    const ReportSource &source_;
    QSizeF paperSize_;
    int rows_ = 0;
    std::vector<CompactPage> pages_;
    std::vector<CompiledBand> bands_;
    std::vector<int> titles_, pageHeaders_, columnHeaders_, details_, summaries_, pageFooters_;
    std::vector<std::vector<int>> groupHeaders_, groupFooters_;
    std::vector<std::vector<Expression>> groupKeys_;
    std::vector<CompiledElement *> aggregates_;
    std::vector<std::vector<Value>> keys_, nextKeys_; // group values of the next row to place, and of the one after
    int brokenBefore_ = 0; // outermost group that breaks before the next row to place
    bool finished_ = false;
    double y_ = 0;
    double footerTop_ = 0;
    bool pageHasBody_ = false;
    int row_ = -1;       // the row that fields of the band being placed read
    int openLevel_ = 0;  // groups whose header has printed for the current values
};

ReportLayout::ReportLayout(ReportDefinition def, const ReportSource &source)
    : d_(std::make_unique<Impl>(std::move(def), source)) {}

ReportLayout::~ReportLayout() = default;

bool ReportLayout::advance(int rows) { return d_->advance(rows); }

bool ReportLayout::ensurePage(int index) {
    while (!d_->finished() && d_->completePages() <= index) d_->advance(64);
    return index >= 0 && index < d_->pageCount();
}

bool ReportLayout::finished() const { return d_->finished(); }
int ReportLayout::pageCount() const { return d_->pageCount(); }
int ReportLayout::completePages() const { return d_->completePages(); }
int ReportLayout::rowsDone() const { return d_->rowsDone(); }
int ReportLayout::rowCount() const { return d_->rowCount(); }
QString ReportLayout::name() const { return d_->definition().name; }
QSizeF ReportLayout::paperSize() const { return d_->paperSize(); }
Orientation ReportLayout::orientation() const { return d_->definition().orientation; }
Page ReportLayout::page(int index) const { return d_->page(index); }

Document layoutReport(const ReportDefinition &def, const ReportSource &source) {
    ReportLayout layout(def, source);
    while (!layout.advance(1 << 20)) {
    }
    Document doc;
    doc.name = layout.name();
    doc.paperSize = layout.paperSize();
    doc.orientation = layout.orientation();
    doc.pages.reserve(size_t(layout.pageCount()));
    for (int i = 0; i < layout.pageCount(); ++i) doc.pages.push_back(layout.page(i));
    return doc;
}

} // namespace platform::report
