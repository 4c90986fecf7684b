// The "Excel" buttons of the timesheet and reports windows: the workbook written, the
// caption showing the progress, and the timesheet window's other actions kept from
// starting while its export runs.
#include "reports/reports_window.h"
#include "exports/spreadsheet.h"
#include "reports/timesheet_window.h"
#include "reports_fixture.h"
#include "support/xlsx_reader.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using reportstest::Entry;
using reportstest::hours;

class ExportButtonsTest : public reportstest::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The desk is a folder plus a callback that receives the path of each finished workbook;
        // this one records the path in shown and returns true.
        exports::setSpreadsheetDesk({folder.path(), [this](const QString &path) {
                                         shown << path;
                                         return true;
                                     }});
    }
    void TearDown() override {
        // Cleared before the base teardown, so no later test writes into this fixture's folder,
        // which QTemporaryDir removes together with the fixture.
        exports::setSpreadsheetDesk({});
        ProgramFixture::TearDown();
    }
    // Expects exactly one shown workbook and returns its first sheet. With no path, or a file
    // without sheets, it returns an empty sheet, so the checks that follow fail on their values
    // instead of indexing past the end.
    testsupport::XlsxSheet onlyWorkbook() {
        EXPECT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
        if (shown.isEmpty()) return {};
        auto sheets = testsupport::readXlsx(shown.last());
        return sheets.empty() ? testsupport::XlsxSheet{} : sheets[0];
    }

    QTemporaryDir folder;
    QStringList shown;
};

TEST_F(ExportButtonsTest, TimesheetExcelWritesTheMonthAndNothingElseStartsMeanwhile) {
    // Two workers of one name stay two rows; overtime is counted.
    reportstest::addAll(db, {hours(101, 1, 3, 2021, {{1, 8}, {2, 4}}), hours(101, 4, 3, 2021, {{2, 2}}),
                             hours(106, 2, 3, 2021, {{1, 5}}), hours(102, 3, 3, 2021, {{31, 7}})});
    // A snapshot of the stored March timesheet, compared after the export to prove that the
    // rebuild clicked meanwhile changed nothing.
    const QString before = reportstest::timesheetOf(db, 3, 2021);
    journal::JournalWindow &j = openJournal();
    // A date in March 2021; the file name and title checked below show that the timesheet window
    // takes its month from this date.
    j.dateEdit->setDate(QDate(2021, 3, 15));

    openFromMenu<reports::TimesheetWindow>(j.timesheetAction, j.timesheetWindow, [&](reports::TimesheetWindow &w) {
        // While the export runs the window processes its messages: this timer fires
        // between two rows, sees the progress, and tries to rebuild the month (there are
        // no entries: a rebuild would empty it), to leave, and to close the window.
        QString captionMeanwhile;
        bool visibleMeanwhile = false;
        // A zero-delay timer fires at the first event processing, and here that happens inside the
        // export; the caption it reads shows it ran after the first of three rows.
        QTimer::singleShot(0, [&] {
            captionMeanwhile = w.excelButton->text();
            QTest::mouseClick(w.rebuildButton, Qt::LeftButton);
            QTest::mouseClick(w.exitButton, Qt::LeftButton);
            QTest::keyClick(&w, Qt::Key_Escape);
            w.close();
            // Read right after close(): the window must stay open while the export runs.
            visibleMeanwhile = w.isVisible();
        });
        // Returns only when the export is finished, as the caption of 3 of 3 checked below shows.
        QTest::mouseClick(w.excelButton, Qt::LeftButton);

        EXPECT_EQ(captionMeanwhile, QStringLiteral("Excel (1 из 3)"));
        EXPECT_TRUE(visibleMeanwhile);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.excelButton->text(), QStringLiteral("Excel (3 из 3)"));
        // The export leaves the timesheet dataset closed.
        EXPECT_FALSE(w.H_Tabel.isOpen());
    });
    EXPECT_EQ(reportstest::timesheetOf(db, 3, 2021), before) << "the rebuild pressed meanwhile did not run";
    EXPECT_EQ(messages.summary(), QString());

    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(QFileInfo(shown[0]).fileName(), QStringLiteral("Табель Март 2021.xlsx"));
    const testsupport::XlsxSheet s = onlyWorkbook();
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Март 2021"));
    EXPECT_EQ(s.maxRow, 5);
    QStringList rows;
    // Columns 2, 3 and 32 are days 1, 2 and 31, and column 33 is the total. Worker 101 gives 8,
    // then 4 + 2 = 6, then 14; worker 106, of the same name, gives 5. The rows are sorted because
    // the order of the two equal names is not checked.
    for (int r = 3; r <= 5; ++r)
        rows << QStringList{s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 32), s.text(r, 33)}.join(u'|');
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Антонов Алексей Иванович|5|0|0|5"),
                                 QStringLiteral("Антонов Алексей Иванович|8|6|0|14"),
                                 QStringLiteral("Борисова Вера Павловна|0|0|7|7")}));
}

TEST_F(ExportButtonsTest, ReportsExcelWritesTheProductionOfThePeriodAndKind) {
    reportstest::addAll(db, std::vector<Entry>{
                                Entry{.day = {2021, 3, 1}, .oper = 1, .pieces = 10, .defects = 2},
                                Entry{.day = {2021, 3, 2}, .oper = 1, .pieces = 2.5, .color = 1},
                                Entry{.day = {2021, 3, 3}, .oper = 3, .pieces = 4},
                                Entry{.day = {2021, 4, 1}, .oper = 4, .pieces = 100}, // the "по" day
                            });
    platform::Clock::setFixed(QDateTime(QDate(2021, 4, 9), QTime(10, 0))); // proposes March 2021
    journal::JournalWindow &j = openJournal();

    struct Case {
        // A pointer to the radio button member, so one loop can click each kind on a freshly
        // opened window.
        QRadioButton *reports::ReportsWindow::*kind;
        QString file;
        QString caption;
        QStringList operations; // column 2, top to bottom
    };
    // Entries on March 1, 2 and 3 give three rows for all kinds. The two operation-1 entries are
    // finished products and the operation-3 entry is the one blank; the April 1 entry is left out.
    const Case cases[] = {
        {&reports::ReportsWindow::allKinds, QStringLiteral("Отчет по продукции с 01.03.2021 по 01.04.2021.xlsx"),
         QStringLiteral("Excel (3 из 3)"), {}},
        {&reports::ReportsWindow::finishedKind,
         QStringLiteral("Отчет по продукции (Готовая продукция) с 01.03.2021 по 01.04.2021.xlsx"),
         QStringLiteral("Excel (2 из 2)"), {}},
        {&reports::ReportsWindow::blanksKind,
         QStringLiteral("Отчет по продукции (Заготовки) с 01.03.2021 по 01.04.2021.xlsx"),
         QStringLiteral("Excel (1 из 1)"), {QStringLiteral("Сварка")}},
    };
    // shown is cleared first, so onlyWorkbook sees this case's file alone.
    for (const Case &c : cases) {
        shown.clear();
        openFromMenu<reports::ReportsWindow>(j.summaryReportsAction, j.reportsWindow, [&](reports::ReportsWindow &w) {
            (w.*c.kind)->click();
            QTest::mouseClick(w.excelButton, Qt::LeftButton);
            EXPECT_EQ(w.excelButton->text(), c.caption);
            EXPECT_FALSE(w.XLS_Rep.isOpen());
        });
        EXPECT_EQ(messages.summary(), QString());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(QFileInfo(shown[0]).fileName(), c.file);
        const testsupport::XlsxSheet s = onlyWorkbook();
        EXPECT_EQ(s.text(1, 1), QStringLiteral("Наименование"));
        // Only the blanks case pins its operation column; the other cases rely on file name,
        // caption and header.
        if (!c.operations.isEmpty()) {
            QStringList operations;
            for (int r = 2; r <= s.maxRow; ++r) operations << s.text(r, 2);
            EXPECT_EQ(operations, c.operations);
        }
    }
    // The caption keeps its last value until the window is next used.
    openFromMenu<reports::ReportsWindow>(j.summaryReportsAction, j.reportsWindow, [&](reports::ReportsWindow &w) {
        EXPECT_EQ(w.excelButton->text(), QStringLiteral("Excel (1 из 1)"));
    });
    // An empty date-time releases the clock fixed above.
    platform::Clock::setFixed({});
}

} // namespace
