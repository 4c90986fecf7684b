/*
 * Exercises ReportPreview, the dialog that lays a report out in time slices while already showing
 * the pages laid out so far. Tests that go through previewReport, which blocks until the dialog
 * closes, queue their checks with whilePreviewIsOpen before the call so they run inside the
 * dialog's event loop; tests that must look between slices build the dialog directly and show it
 * without blocking. Saving is driven through savePdfAction, with PdfPathOverride answering in
 * place of the file chooser and MessageRecorder collecting any message boxes for checking.
 */
#include "platform/report/report_layout.h"
#include "platform/report/report_source.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/report_preview.h"
#include "support/pdf_text.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::report;
using platform::ReportPreview;

namespace {

ReportDefinition productList() {
    ReportDefinition d;
    d.name = QStringLiteral("Отчет по продукции");
    d.addBand(BandKind::ColumnHeader, 7.7).add(label(QStringLiteral("Отчет по продукции"), 0, 0, 100, 7.7));
    d.addBand(BandKind::Detail, 4.2).add(field(QStringLiteral("nom"), 0.3, 0, 60, 4.2));
    // PAGENUMBER alone prints the bare page number at the right edge.
    d.addBand(BandKind::PageFooter, 4.5).add(expression(QStringLiteral("PAGENUMBER"), 176.2, 0, 13.8, 4.5).rightAligned());
    return d;
}

TableSource products(int count) {
    TableSource rows({QStringLiteral("nom")});
    // Rows are named 'Изделие 1' up to 'Изделие count', so the last row's text identifies it.
    for (int i = 1; i <= count; ++i) rows.addRow({QStringLiteral("Изделие %1").arg(i)});
    return rows;
}

// Runs `act` on the preview once it is up, then closes it if `act` has not.
void whilePreviewIsOpen(const std::function<void(ReportPreview &)> &act) {
    // A zero-delay timer fires only once the event loop turns, which first happens inside the
    // preview's modal loop, so this must be armed before previewReport is called.
    QTimer::singleShot(0, [act] {
        // QPointer turns null if the dialog is destroyed during act, so the visibility check below
        // does not touch a dead object.
        QPointer<ReportPreview> dlg = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no modal preview";
            return;
        }
        act(*dlg);
        // Rejecting ends the modal loop so previewReport returns; a dialog that act already closed
        // is left alone.
        if (dlg && dlg->isVisible()) dlg->reject();
    });
}

bool layoutEnds(ReportPreview &dlg) {
    // qWaitFor keeps processing events while it polls, so layout slices keep running, for at most
    // 60 s; layout() is tested first because it can be null.
    return QTest::qWaitFor([&] { return dlg.layout() && dlg.layout()->finished(); }, 60000);
}

QString progressText(ReportPreview &dlg) { return dlg.findChild<QLabel *>(QStringLiteral("progressLabel"))->text(); }

TEST(ReportPreview, ShowsEveryPageAndBlocksUntilClosed) {
    const TableSource rows = products(80);
    bool seen = false;
    whilePreviewIsOpen([&](ReportPreview &dlg) {
        seen = true;
        EXPECT_EQ(dlg.objectName(), QStringLiteral("ReportPreview"));
        EXPECT_TRUE(dlg.windowTitle().contains(QStringLiteral("Отчет по продукции")));
        ASSERT_TRUE(layoutEnds(dlg));
        // 80 rows: 63 fit on page 1 under the heading and the remaining 17 make page 2.
        EXPECT_EQ(dlg.shownPages(), 2);
        EXPECT_EQ(progressText(dlg), QStringLiteral("Страница 1 из 2"));
        // The cancel button is expected to be visible only while a layout is still running.
        EXPECT_FALSE(dlg.findChild<QPushButton *>(QStringLiteral("cancelButton"))->isVisible());
        dlg.showPage(2);
        EXPECT_EQ(dlg.currentPage(), 2);
        EXPECT_EQ(progressText(dlg), QStringLiteral("Страница 2 из 2"));
        testsupport::keepForLooking(dlg.grab().toImage(), QStringLiteral("preview"));
    });
    platform::previewReport(productList(), rows);
    EXPECT_TRUE(seen); // the call returned only after the preview had been shown and closed
}

// Enough rows that laying them out takes many slices of a millisecond. The preview is
// made here as previewReport makes it, so that the test looks at it between two slices.
constexpr int kManyRows = 300000;
// Passed as the constructor's slice length, so each slice lays out only a few rows and the layout
// spans many event-loop turns.
constexpr int kShortSliceMs = 1;

TEST(ReportPreview, ShowsPageOneBeforeTheLayoutEnds) {
    const TableSource rows = products(kManyRows);
    ReportPreview dlg(productList(), rows, nullptr, kShortSliceMs);
    // show returns at once, unlike the modal call; by now page 1 must already be laid out, as the
    // checks below require.
    dlg.show();
    ASSERT_NE(dlg.layout(), nullptr);
    EXPECT_FALSE(dlg.layout()->finished());
    EXPECT_GE(dlg.shownPages(), 1);
    // While the total is unknown the progress text ends in ' из …' instead of a page count.
    EXPECT_TRUE(progressText(dlg).endsWith(QStringLiteral(" из …"))) << progressText(dlg).toStdString();
    EXPECT_TRUE(dlg.findChild<QPushButton *>(QStringLiteral("cancelButton"))->isVisible());
    const QImage first = dlg.grab().toImage(); // page 1 paints while the rest is laid out
    EXPECT_FALSE(first.isNull());

    // The event loop turns meanwhile: the count grows and is given at the end.
    ASSERT_TRUE(layoutEnds(dlg));
    const int pages = dlg.layout()->pageCount();
    // 63 rows below the heading of page 1, 64 on every other page.
    EXPECT_EQ(pages, 1 + (kManyRows - 63 + 63) / 64);
    EXPECT_EQ(dlg.shownPages(), pages);
    EXPECT_EQ(progressText(dlg), QStringLiteral("Страница 1 из %1").arg(pages));
    const Page last = dlg.layout()->page(pages - 1);
    // The final row appearing on the final page shows no rows were lost between slices.
    EXPECT_TRUE(last.texts().contains(QStringLiteral("Изделие %1").arg(kManyRows)));
}

TEST(ReportPreview, CancelStopsTheLayoutAndFreesIt) {
    const TableSource rows = products(kManyRows);
    ReportPreview dlg(productList(), rows, nullptr, kShortSliceMs);
    dlg.show();
    ASSERT_FALSE(dlg.layout()->finished());
    auto *cancel = dlg.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Cancel frees the layout within the click itself, not on a later slice.
    EXPECT_EQ(dlg.layout(), nullptr);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.shownPages(), 0);
    // Lets any timer still queued fire; the layout must stay null, so no slice brings it back.
    QTest::qWait(50); // no slice runs on after the end
    EXPECT_EQ(dlg.layout(), nullptr);
}

TEST(ReportPreview, EscapeClosesWhileTheLayoutRuns) {
    const TableSource rows = products(kManyRows);
    ReportPreview dlg(productList(), rows, nullptr, kShortSliceMs);
    dlg.show();
    ASSERT_FALSE(dlg.layout()->finished());
    // Escape is the dialog's reject key and must work even while slices keep the event loop busy.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(ReportPreview, SavesTheReportAsPdf) {
    const TableSource rows = products(80);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет"));
    QString suggested;
    // While chooser lives, the save action asks this lambda instead of a file dialog; it records
    // the suggested path and answers with one lacking an extension.
    platform::PdfPathOverride chooser([&](QWidget *, const QString &s) {
        suggested = s;
        return path;
    });
    whilePreviewIsOpen([](ReportPreview &dlg) {
        auto *save = dlg.findChild<QAction *>(QStringLiteral("savePdfAction"));
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), QStringLiteral("Сохранить в PDF"));
        save->trigger();
    });
    platform::previewReport(productList(), rows);
    // The suggested file name is built from the report's name.
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Отчет по продукции.pdf"))) << suggested.toStdString();
    const QStringList pages = testsupport::pdfPages(path + QStringLiteral(".pdf")); // the extension is added
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Изделие 80")));
}

TEST(ReportPreview, PdfThatCannotBeWrittenIsAnErrorBox) {
    const TableSource rows = products(80);
    platform::MessageRecorder boxes;
    platform::PdfPathOverride chooser([](QWidget *, const QString &) { return QStringLiteral("/нет/такой/папки/отчет.pdf"); });
    whilePreviewIsOpen([](ReportPreview &dlg) { dlg.findChild<QAction *>(QStringLiteral("savePdfAction"))->trigger(); });
    platform::previewReport(productList(), rows);
    // Exactly one Error box is expected, and it must name the path that could not be written.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, platform::BoxKind::Error);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("/нет/такой/папки/отчет.pdf")));
}

TEST(ReportPreview, CancelledChoiceSavesNothing) {
    const TableSource rows = products(80);
    platform::MessageRecorder boxes;
    // An empty answer means the choice was cancelled, after which no message box may appear.
    platform::PdfPathOverride chooser([](QWidget *, const QString &) { return QString(); });
    whilePreviewIsOpen([](ReportPreview &dlg) { dlg.findChild<QAction *>(QStringLiteral("savePdfAction"))->trigger(); });
    platform::previewReport(productList(), rows);
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
