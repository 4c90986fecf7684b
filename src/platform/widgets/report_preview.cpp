#include "platform/widgets/report_preview.h"

#include "platform/report/report_paint.h"
#include "platform/report/report_source.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>

namespace platform {

namespace {

PdfPathChooser g_chooser;

QString askPdfPath(QWidget *parent, const QString &suggested) {
    if (g_chooser) return g_chooser(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчет в PDF"), suggested,
                                        QStringLiteral("Документ PDF (*.pdf)"));
}

QString suggestedPdfPath(const report::Document &doc) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    QString name = doc.name.trimmed();
    if (name.isEmpty()) name = QStringLiteral("Отчет");
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c)) c = u'_';
    return QDir(dir).filePath(name + QStringLiteral(".pdf"));
}

void savePdf(QWidget *parent, const report::Document &doc) {
    QString path = askPdfPath(parent, suggestedPdfPath(doc));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    try {
        Hourglass wait;
        report::writePdf(path, doc);
    } catch (const report::ReportError &e) {
        errorBox(e.message());
    }
}

} // namespace

PdfPathOverride::PdfPathOverride(PdfPathChooser chooser) : previous_(std::move(g_chooser)) { g_chooser = std::move(chooser); }

PdfPathOverride::~PdfPathOverride() { g_chooser = std::move(previous_); }

void previewReport(const report::Document &doc, QWidget *parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report::pageLayout(doc));
    printer.setFullPage(true); // the painter's origin is the paper's corner; the report keeps its own margins
    printer.setDocName(doc.name);

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(doc.name.isEmpty() ? QStringLiteral("Просмотр отчета")
                                             : QStringLiteral("Просмотр: %1").arg(doc.name.trimmed()));
    dialog.setWindowModality(Qt::ApplicationModal);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&doc](QPrinter *target) {
        QPainter painter(target);
        report::paintAll(painter, *target, doc);
    });

    auto *save = new QAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить в PDF"), &dialog);
    save->setObjectName(QStringLiteral("savePdfAction"));
    save->setToolTip(QStringLiteral("Сохранить отчет в файл PDF"));
    QObject::connect(save, &QAction::triggered, &dialog, [&dialog, &doc] { savePdf(&dialog, doc); });
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addAction(save);
    } else {
        dialog.addAction(save);
    }
    dialog.resize(1000, 760);
    dialog.exec();
}

void previewReport(const report::ReportDefinition &def, const Dataset &rows, QWidget *parent) {
    report::Document doc;
    {
        Hourglass wait;
        doc = report::layoutReport(def, report::DatasetSource(rows));
    }
    previewReport(doc, parent);
}

} // namespace platform
