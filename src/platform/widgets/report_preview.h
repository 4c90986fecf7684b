#pragma once

#include "platform/report/report_layout.h"
#include "platform/report/report_paint.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTimer;

namespace platform {

class Dataset;
class PageView;

// The preview of a printed report. It lays the report out a slice at a time while the
// program stays responsive: the first page shows as soon as it is laid out, the window says
// how far the layout has got ("Страница 12 из …") and offers "Отмена", which stops the
// layout, frees it and closes the preview. Only the pages in sight are painted. From the
// preview the user prints on any installed printer or saves the report as a PDF file;
// both write page by page with progress and "Отмена".
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // How long one slice of the layout may keep the event loop waiting, in milliseconds.
    static constexpr int kSliceMs = 40;

    // The rows of `source` must stay as they are while the preview is open.
    ReportPreview(const report::ReportDefinition &def, const report::ReportSource &source, QWidget *parent = nullptr,
                  int sliceMs = kSliceMs);
    ~ReportPreview() override;

    // The layout while the preview holds it; null once "Отмена" has freed it.
    const report::ReportLayout *layout() const { return layout_.get(); }
    // Pages the view shows so far.
    int shownPages() const;
    // The page at the top of the view (1-based).
    int currentPage() const;
    void showPage(int number);

    void savePdf();
    void print();
    // Stops the layout, frees it and closes the preview.
    void cancelLayout();

private:
    void layOutSlice();
    void showProgress();
    // Writes every page through `write`, with progress and "Отмена"; false when stopped.
    bool streamPages(const QString &what, const std::function<bool(const report::PageProgress &)> &write);

    std::unique_ptr<report::ReportLayout> layout_;
    PageView *view_ = nullptr;
    QLabel *progressLabel_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QTimer *slices_ = nullptr;
    int sliceMs_ = kSliceMs;
};

// Prepares the report over the rows the source holds and shows its preview, modal; returns
// when the user closes it, having given back the memory of its pages. A definition that
// does not fit the source's fields throws report::ReportError before anything shows.
void previewReport(const report::ReportDefinition &def, const report::ReportSource &rows, QWidget *parent = nullptr);
// The same over the rows the open dataset shows (its filter applies).
void previewReport(const report::ReportDefinition &def, const Dataset &rows, QWidget *parent = nullptr);

// Asks where the preview's "Сохранить в PDF" writes; an empty answer saves nothing.
// Normally a file dialog; a test puts its own answer in place for the life of an override.
using PdfPathChooser = std::function<QString(QWidget *parent, const QString &suggested)>;

class PdfPathOverride {
public:
    explicit PdfPathOverride(PdfPathChooser chooser);
    ~PdfPathOverride();
    PdfPathOverride(const PdfPathOverride &) = delete;
    PdfPathOverride &operator=(const PdfPathOverride &) = delete;

private:
    PdfPathChooser previous_;
};

} // namespace platform
