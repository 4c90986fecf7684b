/*
 * Shows a report in a modal dialog while it is still being laid out, one slice at a time on a
 * zero-interval timer, with toolbar actions to print, save a PDF, move between pages and zoom.
 * ReportPreview owns the ReportLayout and gives a raw pointer to PageView, which paints only the
 * visible sheets from a small cache of formed pages. After each slice the view learns how many
 * pages are complete and the status line is refreshed; each scroll refreshes it too. Cancelling
 * stops the timer, detaches the view and then frees the layout, and layOutSlice, showProgress,
 * savePdf and print each return early once it is gone. Printing and PDF saving both go through
 * streamPages, and a process-wide chooser, which a PdfPathOverride can replace for its lifetime,
 * decides where a PDF goes.
 */
#include "platform/widgets/report_preview.h"

#include "platform/report/report_paint.h"
#include "platform/report/report_source.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {

// When empty, askPdfPath falls back to the save dialog; PdfPathOverride swaps it in and restores
// it.
PdfPathChooser g_chooser;

QString askPdfPath(QWidget *parent, const QString &suggested) {
    if (g_chooser) return g_chooser(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчет в PDF"), suggested,
                                        QStringLiteral("Документ PDF (*.pdf)"));
}

QString suggestedPdfPath(const QString &reportName) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    QString name = reportName.trimmed();
    if (name.isEmpty()) name = QStringLiteral("Отчет");
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c)) c = u'_';
    return QDir(dir).filePath(name + QStringLiteral(".pdf"));
}

// Pages formed for the view that are kept for repainting.
constexpr size_t kCachedPages = 8;
constexpr int kGap = 12; // pixels between pages and around them

// Freed pages go back to the system, not only to the allocator.
void giveMemoryBack() {
#ifdef __GLIBC__
    // On other C libraries this function does nothing.
    malloc_trim(0);
#endif
}

} // namespace

// The pages laid out so far, one under another; only those in sight are formed and painted.
class PageView : public QAbstractScrollArea {
public:
    explicit PageView(QWidget *parent) : QAbstractScrollArea(parent) {
        setObjectName(QStringLiteral("pageView"));
        setAccessibleName(QStringLiteral("Страницы отчета"));
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(20);
    }

    // Cached pages belong to the previous layout and are dropped. A null layout also empties the
    // view, which is how cancelLayout detaches it before the layout is freed.
    void setReport(report::ReportLayout *layout) {
        layout_ = layout;
        cache_.clear();
        if (!layout_) pages_ = 0;
        updateScrollBars();
        viewport()->update();
    }

    // Called after each layout slice; the early return skips recomputing the ranges and repainting
    // when no new page was completed.
    void setPageCount(int pages) {
        if (pages == pages_) return;
        pages_ = pages;
        updateScrollBars();
        viewport()->update();
    }
    int pageCount() const { return pages_; }

    // Keeps the same place in the report across a zoom by reading the scroll position as a number
    // of pages. For example, value 2400 with stride 1200 is 2.0; after halving the zoom the stride
    // is 606, so the value becomes 1212. The zoom is bounded to 0.25–4, and any explicit zoom ends
    // fit-to-width.
    void setZoom(double zoom) {
        const double ratio = pageHeightPx() ? double(verticalScrollBar()->value()) / pageStride() : 0;
        zoom_ = std::clamp(zoom, 0.25, 4.0);
        fitWidth_ = false;
        updateScrollBars();
        verticalScrollBar()->setValue(int(ratio * pageStride()));
        viewport()->update();
    }
    double zoom() const { return zoom_; }
    // Picks the zoom at which the paper plus one gap on each side fills the viewport: 210 mm at 96
    // dpi is about 794 px, so an 818 px viewport gives (818 − 24) / 794 ≈ 1.0. fitWidth_ is set
    // after setZoom, which clears it, so later resizes keep fitting.
    void fitWidth() {
        if (!layout_) return;
        const double paper = layout_->paperSize().width() * dotsPerMm();
        setZoom((viewport()->width() - 2 * kGap) / paper);
        fitWidth_ = true;
    }

    // 1-based page at the top of the view.
    int currentPage() const {
        if (pages_ == 0) return 0;
        // Counts the whole strides scrolled past, so value 2300 with stride 1135 is page 3; the
        // min keeps the result within the page count.
        return std::min(pages_, verticalScrollBar()->value() / std::max(1, pageStride()) + 1);
    }
    void showPage(int number) {
        // Clamps out-of-range numbers to the first or last page, so "previous" on page 1 stays
        // there; the scroll bar also limits the value to its range.
        verticalScrollBar()->setValue((std::clamp(number, 1, std::max(1, pages_)) - 1) * pageStride());
    }

    // Called after every scroll; the dialog uses it to refresh the page number in its status line.
    std::function<void()> scrolled;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(viewport());
        if (!layout_ || pages_ == 0) return;
        const int stride = pageStride();
        const int top = verticalScrollBar()->value();
        // Finds the first and last pages that overlap the viewport: with stride 1200, top 2500 and
        // height 700, only page index 2 is painted. The max covers the top gap, where top − kGap
        // is negative.
        const int first = std::max(0, (top - kGap) / stride);
        const int last = std::min(pages_ - 1, (top + viewport()->height()) / stride);
        const QSize paper(pageWidthPx(), pageHeightPx());
        // Sheets are centred while the viewport is wider than the paper; otherwise they start one
        // gap from the left and follow the horizontal scroll bar.
        const int left = std::max(kGap, (viewport()->width() - paper.width()) / 2) - horizontalScrollBar()->value();
        for (int i = first; i <= last; ++i) {
            const QRect sheet(QPoint(left, kGap + i * stride - top), paper);
            // The shadow is filled first, 3 px down and right, so the white sheet covers all of it
            // except the offset edges.
            painter.fillRect(sheet.translated(3, 3), palette().shadow());
            painter.fillRect(sheet, Qt::white);
            painter.save();
            // Clip, origin and scale are set inside save/restore, so each page is drawn from its
            // sheet's corner at the current zoom and cannot spill outside its sheet.
            painter.setClipRect(sheet);
            painter.translate(sheet.topLeft());
            painter.scale(zoom_, zoom_);
            report::paintPage(painter, page(i));
            painter.restore();
        }
    }

    void resizeEvent(QResizeEvent *e) override {
        QAbstractScrollArea::resizeEvent(e);
        if (fitWidth_) fitWidth();
        else updateScrollBars();
    }

    void scrollContentsBy(int, int) override {
        // Repaints the whole viewport instead of scrolling pixels, because paintEvent works out
        // the visible pages from the scroll bar values.
        viewport()->update();
        if (scrolled) scrolled();
    }

    void keyPressEvent(QKeyEvent *e) override {
        switch (e->key()) {
        // Page keys move by whole pages from the page at the top of the view; other keys, such as
        // the arrows, scroll as the base class does.
        case Qt::Key_PageDown: showPage(currentPage() + 1); return;
        case Qt::Key_PageUp: showPage(currentPage() - 1); return;
        case Qt::Key_Home: showPage(1); return;
        case Qt::Key_End: showPage(pages_); return;
        default: QAbstractScrollArea::keyPressEvent(e);
        }
    }

private:
    double dotsPerMm() const { return viewport()->logicalDpiX() / 25.4; }
    int pageWidthPx() const { return layout_ ? qRound(layout_->paperSize().width() * dotsPerMm() * zoom_) : 0; }
    int pageHeightPx() const { return layout_ ? qRound(layout_->paperSize().height() * dotsPerMm() * zoom_) : 0; }
    int pageStride() const { return std::max(1, pageHeightPx() + kGap); }

    void updateScrollBars() {
        QScrollBar *v = verticalScrollBar();
        // Content height is every page's stride plus the top gap, so scrolling to the end leaves
        // one gap below the last page; a report shorter than the viewport gets range 0.
        const int content = pages_ * pageStride() + kGap;
        v->setPageStep(viewport()->height());
        v->setRange(0, std::max(0, content - viewport()->height()));
        QScrollBar *h = horizontalScrollBar();
        h->setPageStep(viewport()->width());
        h->setRange(0, std::max(0, pageWidthPx() + 2 * kGap - viewport()->width()));
    }

    // The page's primitives, formed again when it has left the cache.
    const report::Page &page(int i) {
        // Holds at most kCachedPages pages keyed by index. On a miss at the limit, the page
        // farthest from i is evicted: holding 0–7 and asking for 9 drops page 0. The returned
        // reference lasts until a later call erases that entry, which is long enough for
        // paintEvent to paint it.
        auto it = cache_.find(i);
        if (it != cache_.end()) return it->second;
        if (cache_.size() >= kCachedPages) {
            auto farthest = std::max_element(cache_.begin(), cache_.end(), [i](const auto &a, const auto &b) {
                return std::abs(a.first - i) < std::abs(b.first - i);
            });
            cache_.erase(farthest);
        }
        return cache_.emplace(i, layout_->page(i)).first->second;
    }

    report::ReportLayout *layout_ = nullptr;
    std::map<int, report::Page> cache_;
    int pages_ = 0;
    double zoom_ = 1.0;
    // Starts true, so the first resize fits the paper to the window width.
    bool fitWidth_ = true;
};

// Builds the toolbar, view and status line, then runs the first layout slice at once so the dialog
// can open with a page; the timer carries on only while the layout is unfinished.
ReportPreview::ReportPreview(const report::ReportDefinition &def, const report::ReportSource &source, QWidget *parent,
                             int sliceMs)
    : QDialog(parent), layout_(std::make_unique<report::ReportLayout>(def, source)), sliceMs_(sliceMs) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(def.name.isEmpty() ? QStringLiteral("Просмотр отчета") : QStringLiteral("Просмотр: %1").arg(def.name.trimmed()));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    // Adds one toolbar action with a standard icon, object name and, when a key is given, a
    // shortcut named in the tooltip. It returns the action so a caller can replace the tooltip, as
    // savePdfAction does.
    auto action = [&](const char *name, QStyle::StandardPixmap icon, const QString &text, const QKeySequence &key,
                      auto slot) {
        auto *a = bar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action("printAction", QStyle::SP_DialogApplyButton, QStringLiteral("Печать"), QKeySequence::Print, [this] { guarded([this] { print(); }); });
    action("savePdfAction", QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить в PDF"), QKeySequence::Save,
           [this] { guarded([this] { savePdf(); }); })
        ->setToolTip(QStringLiteral("Сохранить отчет в файл PDF"));
    bar->addSeparator();
    action("firstPageAction", QStyle::SP_MediaSkipBackward, QStringLiteral("Первая страница"), QKeySequence(), [this] { showPage(1); });
    action("previousPageAction", QStyle::SP_MediaSeekBackward, QStringLiteral("Предыдущая страница"), QKeySequence(),
           [this] { showPage(currentPage() - 1); });
    action("nextPageAction", QStyle::SP_MediaSeekForward, QStringLiteral("Следующая страница"), QKeySequence(),
           [this] { showPage(currentPage() + 1); });
    action("lastPageAction", QStyle::SP_MediaSkipForward, QStringLiteral("Последняя страница"), QKeySequence(),
           [this] { showPage(view_->pageCount()); });
    bar->addSeparator();
    action("zoomOutAction", QStyle::SP_ArrowDown, QStringLiteral("Уменьшить"), QKeySequence::ZoomOut,
           [this] { view_->setZoom(view_->zoom() / 1.25); });
    action("zoomInAction", QStyle::SP_ArrowUp, QStringLiteral("Увеличить"), QKeySequence::ZoomIn,
           [this] { view_->setZoom(view_->zoom() * 1.25); });
    action("fitWidthAction", QStyle::SP_TitleBarMaxButton, QStringLiteral("По ширине"), QKeySequence(), [this] { view_->fitWidth(); });
    bar->addSeparator();
    action("closeAction", QStyle::SP_DialogCloseButton, QStringLiteral("Закрыть"), QKeySequence(), [this] { reject(); });

    view_ = new PageView(this);
    view_->setReport(layout_.get());
    view_->scrolled = [this] { showProgress(); };

    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    cancelButton_ = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setToolTip(QStringLiteral("Прекратить подготовку отчета и закрыть просмотр"));
    // Keeps Enter from pressing "Отмена", which would throw the layout away, when this button has
    // the focus.
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, &ReportPreview::cancelLayout);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(8, 2, 8, 4);
    status->addWidget(progressLabel_, 1);
    status->addWidget(cancelButton_);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(bar);
    root->addWidget(view_, 1);
    root->addLayout(status);
    resize(1000, 760);
    view_->setFocus();

    // The view, label and button must exist before the first layOutSlice, which uses them, and so
    // must this timer, which it stops once the layout is done. A zero interval fires whenever the
    // event loop is idle, so slices alternate with user input.
    slices_ = new QTimer(this);
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, &ReportPreview::layOutSlice);
    layOutSlice(); // the first page, as far as one slice goes, before the window shows
    if (!layout_->finished()) slices_->start();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::shownPages() const { return view_->pageCount(); }
int ReportPreview::currentPage() const { return view_->currentPage(); }
void ReportPreview::showPage(int number) { view_->showPage(number); }

void ReportPreview::layOutSlice() {
    if (!layout_) return;
    QElapsedTimer t;
    t.start();
    // Advances in steps of 16 until advance returns true or sliceMs_ milliseconds have passed, so
    // one slice holds the event loop for roughly sliceMs_.
    while (!layout_->advance(16) && t.elapsed() < sliceMs_) {
    }
    if (layout_->finished()) slices_->stop();
    view_->setPageCount(layout_->completePages());
    showProgress();
}

void ReportPreview::showProgress() {
    if (!layout_) return;
    // Once the layout is finished the total is known, so the label shows the top page out of the
    // total and the cancel button is hidden; before that it shows how many pages are complete, as
    // in "Страница 12 из …".
    if (layout_->finished()) {
        progressLabel_->setText(QStringLiteral("Страница %1 из %2").arg(view_->currentPage()).arg(layout_->pageCount()));
        cancelButton_->hide();
    } else {
        progressLabel_->setText(QStringLiteral("Страница %1 из …").arg(layout_->completePages()));
    }
}

void ReportPreview::cancelLayout() {
    // Order matters: the timer stops so no further slice runs, and the view drops its pointer
    // before the layout it points to is freed.
    slices_->stop();
    view_->setReport(nullptr);
    layout_.reset();
    giveMemoryBack();
    reject();
}

// Runs write with tell as its progress callback and returns what write returns. The dialog is
// modal to this window and shows only after 300 ms. With autoClose and autoReset off, reaching the
// maximum neither hides nor resets it.
bool ReportPreview::streamPages(const QString &what, const std::function<bool(const report::PageProgress &)> &write) {
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("pageProgress"));
    progress.setWindowTitle(what);
    progress.setCancelButtonText(QStringLiteral("Отмена"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    auto tell = [&](int written) {
        const bool known = layout_->finished();
        // While the total is unknown, a maximum of 0 shows a busy bar and events are processed
        // here; once it is known, setValue on the modal dialog processes them.
        progress.setMaximum(known ? layout_->pageCount() : 0);
        progress.setLabelText(known ? QStringLiteral("%1: страница %2 из %3").arg(what).arg(written).arg(layout_->pageCount())
                                    : QStringLiteral("%1: страница %2 из …").arg(what).arg(written));
        if (known) progress.setValue(written);
        else QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    Hourglass wait;
    // Sets up the label and range before any page is written.
    tell(0);
    return write(tell);
}

void ReportPreview::savePdf() {
    if (!layout_) return;
    QString path = askPdfPath(this, suggestedPdfPath(layout_->name()));
    if (path.isEmpty()) return;
    // A name typed without the extension gets ".pdf"; "Report.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    try {
        streamPages(QStringLiteral("Сохранение в PDF"),
                    [&](const report::PageProgress &tell) { return report::writePdf(path, *layout_, tell); });
    } catch (const report::ReportError &e) {
        errorBox(e.message());
    }
}

void ReportPreview::print() {
    if (!layout_) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report::pageLayout(layout_->orientation()));
    printer.setFullPage(true); // the painter's origin is the paper's corner; the report keeps its own margins
    printer.setDocName(layout_->name());
    QPrintDialog ask(&printer, this);
    ask.setWindowTitle(QStringLiteral("Печать"));
    // Cancelling the print dialog prints nothing.
    if (ask.exec() != QDialog::Accepted) return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        errorBox(QStringLiteral("Не удалось начать печать на принтере %1").arg(printer.printerName()));
        return;
    }
    const bool whole = streamPages(QStringLiteral("Печать"), [&](const report::PageProgress &tell) {
        return report::paintPages(painter, printer, *layout_, tell);
    });
    // A run stopped part way is aborted before the painter is ended.
    if (!whole) printer.abort();
    painter.end();
}

// Saves the chooser already in place and installs the new one; the destructor puts the saved one
// back, so nested overrides unwind in reverse order.
PdfPathOverride::PdfPathOverride(PdfPathChooser chooser) : previous_(std::move(g_chooser)) { g_chooser = std::move(chooser); }

PdfPathOverride::~PdfPathOverride() { g_chooser = std::move(previous_); }

void previewReport(const report::ReportDefinition &def, const report::ReportSource &rows, QWidget *parent) {
    {
        // The inner scope ends the Hourglass once construction, which includes the first slice, is
        // done. The outer scope destroys the preview and its layout before memory is given back.
        std::unique_ptr<ReportPreview> preview;
        {
            Hourglass wait;
            preview = std::make_unique<ReportPreview>(def, rows, parent);
        }
        preview->exec();
    }
    giveMemoryBack();
}

void previewReport(const report::ReportDefinition &def, const Dataset &rows, QWidget *parent) {
    // The DatasetSource temporary lives until the call returns, which covers the whole time the
    // preview is open.
    previewReport(def, report::DatasetSource(rows), parent);
}

} // namespace platform
