#include "platform/report/report_layout.h"

#include "platform/report/expression.h"
#include "platform/report/report_source.h"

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
};

struct CompiledBand {
    const Band *def = nullptr;
    int index = -1;
    std::vector<CompiledElement> elements;
};

class Layouter {
public:
    Layouter(const ReportDefinition &def, const ReportSource &source) : def_(def), source_(source) { compile(); }

    Document run() {
        doc_.name = def_.name;
        doc_.paperSize = def_.paperSize();
        doc_.orientation = def_.orientation;
        const int rows = source_.rowCount();
        if (rows == 0 && !def_.printIfEmpty) return std::move(doc_);

        double footer = 0;
        for (int b : pageFooters_) footer += bands_[size_t(b)].def->height;
        footerTop_ = doc_.paperSize.height() - def_.marginBottom - footer;
        startPage();

        const int groups = int(def_.groups.size());
        auto previous = std::vector<std::vector<Value>>(size_t(groups));
        auto current = previous;
        for (int r = 0; r < rows; ++r) {
            for (int g = 0; g < groups; ++g) {
                auto &keys = current[size_t(g)];
                keys.clear();
                for (const Expression &k : groupKeys_[size_t(g)]) keys.push_back(k.evaluate(context(r)));
            }
            int broken = groups; // outermost group whose value changed
            for (int g = 0; g < groups && r > 0; ++g) {
                if (!sameKeys(previous[size_t(g)], current[size_t(g)])) {
                    broken = g;
                    break;
                }
            }
            if (r == 0) broken = 0;
            if (r > 0) closeGroups(broken, r - 1);
            row_ = r;
            keepHeadersWithTheirRow(broken);
            for (int g = broken; g < groups; ++g) {
                openLevel_ = g;
                for (int b : groupHeaders_[size_t(g)]) place(b);
                openLevel_ = g + 1;
            }
            previous.swap(current);

            for (CompiledElement *e : aggregates_) e->formula.feed(context(r));
            for (int b : details_) place(b);
        }
        if (rows > 0) closeGroups(0, rows - 1);
        for (int b : summaries_) place(b);
        finishPage(true);
        return std::move(doc_);
    }

private:
    static bool sameKeys(const std::vector<Value> &a, const std::vector<Value> &b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!a[i].sameAs(b[i])) return false;
        return true;
    }

    EvalContext context(int row) const { return EvalContext{&source_, row, int(doc_.pages.size())}; }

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

    void startPage() {
        const bool first = doc_.pages.empty();
        doc_.pages.emplace_back();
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

    // The headers of the groups that open at a row print on the page of the row's first
    // bands: when headers and row together do not fit below what this page holds, the page
    // ends before the headers rather than between them and their row.
    void keepHeadersWithTheirRow(int firstOpening) {
        double opening = 0;
        for (int g = firstOpening; g < int(def_.groups.size()); ++g)
            for (int b : groupHeaders_[size_t(g)]) opening += bands_[size_t(b)].def->height;
        if (opening == 0 || !pageHasBody_) return;
        double row = 0;
        for (int b : details_) row += bands_[size_t(b)].def->height;
        if (y_ + opening + row <= footerTop_ + kEpsilon) return;
        openLevel_ = firstOpening; // the new page repeats only the groups that stay open
        finishPage(false);
        startPage();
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

    // Puts the band's primitives at height y of the current page and moves y below it.
    void put(int index, double &y) {
        CompiledBand &cb = bands_[size_t(index)];
        const Band &b = *cb.def;
        Page &page = doc_.pages.back();
        PlacedBand placed{b.kind, index, b.group, y, b.height, int(page.items.size()), 0};
        const QRectF bandRect(def_.marginLeft, y, def_.bandWidth(), b.height);
        if (b.background.isValid()) addFill(page, bandRect, b.background);
        const QPointF origin = bandRect.topLeft();
        const EvalContext ctx = context(row_);
        for (CompiledElement &ce : cb.elements) {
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
            if (e.kind == ElementKind::Label) {
                t.text = e.text;
            } else {
                t.text = printedText(ce.formula.evaluate(ctx), ce.mask);
                if (e.resetAfterPrint) ce.formula.reset();
            }
            page.items.push_back(std::move(t));
            if (e.frame.any()) addFrame(page, r, e.frame, e.pen);
        }
        if (b.frame.any()) addFrame(page, bandRect, b.frame, b.framePen);
        placed.primitiveCount = int(page.items.size()) - placed.firstPrimitive;
        page.bands.push_back(placed);
        y += b.height;
    }

    const ReportDefinition &def_;
    const ReportSource &source_;
    Document doc_;
    std::vector<CompiledBand> bands_;
    std::vector<int> titles_, pageHeaders_, columnHeaders_, details_, summaries_, pageFooters_;
    std::vector<std::vector<int>> groupHeaders_, groupFooters_;
    std::vector<std::vector<Expression>> groupKeys_;
    std::vector<CompiledElement *> aggregates_;
    double y_ = 0;
    double footerTop_ = 0;
    bool pageHasBody_ = false;
    int row_ = -1;       // the row that fields of the band being placed read
    int openLevel_ = 0;  // groups whose header has printed for the current values
};

} // namespace

Document layoutReport(const ReportDefinition &def, const ReportSource &source) {
    Layouter l(def, source);
    return l.run();
}

} // namespace platform::report
