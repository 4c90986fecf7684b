#pragma once

#include "platform/report/report_layout.h"

#include <QString>

#include <functional>

class QWidget;

namespace platform {

class Dataset;

// Shows a prepared report in a modal preview and returns when the user closes it. From
// the preview the user prints on any installed printer or saves the report as a PDF
// file, so that a report can be handed on without a printer.
void previewReport(const report::Document &doc, QWidget *parent = nullptr);
// Prepares the report over the rows the open dataset shows (its filter applies), with the
// hourglass, and shows it as above. A definition that does not fit the dataset's fields
// throws report::ReportError.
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
