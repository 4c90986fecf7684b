#include "platform/report/report_layout.h"
#include "platform/report/report_source.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/report_preview.h"
#include "support/pdf_text.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

Document twoPageReport() {
    ReportDefinition d;
    d.name = QStringLiteral("Отчет по продукции");
    d.addBand(BandKind::ColumnHeader, 7.7).add(label(QStringLiteral("Отчет по продукции"), 0, 0, 100, 7.7));
    d.addBand(BandKind::Detail, 4.2).add(field(QStringLiteral("nom"), 0.3, 0, 60, 4.2));
    d.addBand(BandKind::PageFooter, 4.5).add(expression(QStringLiteral("PAGENUMBER"), 176.2, 0, 13.8, 4.5).rightAligned());
    TableSource rows({QStringLiteral("nom")});
    for (int i = 1; i <= 80; ++i) rows.addRow({QStringLiteral("Изделие %1").arg(i)});
    return layoutReport(d, rows);
}

// Runs `act` on the preview once it is up, then closes it.
void whilePreviewIsOpen(const std::function<void(QPrintPreviewDialog &)> &act) {
    QTimer::singleShot(0, [act] {
        auto *dlg = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no modal preview";
            return;
        }
        QApplication::processEvents();
        act(*dlg);
        dlg->reject();
    });
}

TEST(ReportPreview, ShowsEveryPageAndBlocksUntilClosed) {
    const Document doc = twoPageReport();
    ASSERT_EQ(doc.pageCount(), 2);
    bool seen = false;
    whilePreviewIsOpen([&](QPrintPreviewDialog &dlg) {
        seen = true;
        EXPECT_EQ(dlg.objectName(), QStringLiteral("ReportPreview"));
        EXPECT_TRUE(dlg.windowTitle().contains(QStringLiteral("Отчет по продукции")));
        auto *view = dlg.findChild<QPrintPreviewWidget *>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->pageCount(), 2);
        EXPECT_EQ(dlg.printer()->pageLayout().orientation(), QPageLayout::Portrait);
        testsupport::keepForLooking(dlg.grab().toImage(), QStringLiteral("preview"));
    });
    platform::previewReport(doc);
    EXPECT_TRUE(seen); // the call returned only after the preview had been shown and closed
}

TEST(ReportPreview, SavesTheReportAsPdf) {
    const Document doc = twoPageReport();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет"));
    QString suggested;
    platform::PdfPathOverride chooser([&](QWidget *, const QString &s) {
        suggested = s;
        return path;
    });
    whilePreviewIsOpen([](QPrintPreviewDialog &dlg) {
        auto *save = dlg.findChild<QAction *>(QStringLiteral("savePdfAction"));
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), QStringLiteral("Сохранить в PDF"));
        save->trigger();
    });
    platform::previewReport(doc);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Отчет по продукции.pdf"))) << suggested.toStdString();
    const QStringList pages = testsupport::pdfPages(path + QStringLiteral(".pdf")); // the extension is added
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Изделие 80")));
}

TEST(ReportPreview, PdfThatCannotBeWrittenIsAnErrorBox) {
    const Document doc = twoPageReport();
    platform::MessageRecorder boxes;
    platform::PdfPathOverride chooser([](QWidget *, const QString &) { return QStringLiteral("/нет/такой/папки/отчет.pdf"); });
    whilePreviewIsOpen([](QPrintPreviewDialog &dlg) { dlg.findChild<QAction *>(QStringLiteral("savePdfAction"))->trigger(); });
    platform::previewReport(doc);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, platform::BoxKind::Error);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("/нет/такой/папки/отчет.pdf")));
}

TEST(ReportPreview, CancelledChoiceSavesNothing) {
    const Document doc = twoPageReport();
    platform::MessageRecorder boxes;
    platform::PdfPathOverride chooser([](QWidget *, const QString &) { return QString(); });
    whilePreviewIsOpen([](QPrintPreviewDialog &dlg) { dlg.findChild<QAction *>(QStringLiteral("savePdfAction"))->trigger(); });
    platform::previewReport(doc);
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
