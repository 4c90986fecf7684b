// "Excel" of the operations window: every operation with its older single price, read
// back from the written workbook.
#include "catalog_fixture.h"
#include "platform/widgets/clock.h"
#include "exports/spreadsheet.h"
#include "support/xlsx_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace catalogs_test;

namespace {

class OperationsExportTest : public CatalogFixture {
protected:
    // The clock is fixed so the workbook's file name carries a known date. The desk's open
    // callback records the path instead of opening the file, and reports success.
    void SetUp() override {
        CatalogFixture::SetUp();
        platform::Clock::setFixed(QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
        exports::setSpreadsheetDesk({folder.path(), [this](const QString &path) {
                                         shown << path;
                                         return true;
                                     }});
        // The operations window is prepared and shown directly rather than through the journal
        // menu, so each test starts with its Excel button on screen.
        f().Form4->prepareCatalog();
        f().Form4->show();
    }
    void TearDown() override {
        f().Form4->hide();
        // The list is closed and the desk and clock are reset, so later tests start from the
        // defaults.
        dm().Oper.close();
        exports::setSpreadsheetDesk({});
        platform::Clock::setFixed({});
        CatalogFixture::TearDown();
    }
    void pressExcel() {
        // The button is found by object name and its caption is checked, so the test fails plainly
        // if either changes.
        auto *button = f().Form4->findChild<QPushButton *>(QStringLiteral("Button5"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Excel"));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QTemporaryDir folder;
    QStringList shown;
};

QStringList rowTexts(const testsupport::XlsxSheet &s, int row) {
    QStringList out;
    // Sheet rows and columns count from 1; the export writes four columns.
    for (int c = 1; c <= 4; ++c) out << s.text(row, c);
    return out;
}

} // namespace

TEST_F(OperationsExportTest, EveryOperationWithItsOlderPriceWhateverTheSearch) {
    // Gives operations 1 and 2 older prices, clears all the others, and removes every norm of
    // operation 5.
    db.admin(QStringLiteral("update accounts_dep.oper set cena = 12.5 where id = 1; "
                            "update accounts_dep.oper set cena = 5 where id = 2; "
                            "update accounts_dep.oper set cena = null where id > 2; "
                            "delete from accounts_dep.norm where o_id = 5;"));
    // The search narrows the window to ПЛ-200, yet the workbook must still hold all five
    // operations.
    type(f().Form4->findChild<QLineEdit *>(QStringLiteral("Edit1")), QStringLiteral("ПЛ"));
    pressExcel();

    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    // The export's own query is closed once the workbook is written.
    EXPECT_FALSE(f().Form4->XLS_Rep.isOpen());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(QFileInfo(shown[0]).fileName(), QStringLiteral("Операции 06.03.2024.xlsx"));
    const auto sheets = testsupport::readXlsx(shown[0]);
    ASSERT_EQ(sheets.size(), 1u);
    const auto &s = sheets[0];
    const QString finished = QStringLiteral("Готовая продукция"), blanks = QStringLiteral("Заготовки");
    EXPECT_EQ(rowTexts(s, 1), (QStringList{QStringLiteral("Марка"), QStringLiteral("Операция"), QStringLiteral("Цена"),
                                           QStringLiteral("Вид")}));
    // By mark, type and stage; the operation without norms too; a missing older price is
    // left empty rather than shown as 0.
    EXPECT_EQ(rowTexts(s, 2), (QStringList{QStringLiteral("КР-100"), QStringLiteral("Покраска"), QStringLiteral("12.5"), finished}));
    EXPECT_EQ(rowTexts(s, 3), (QStringList{QStringLiteral("КР-100"), QStringLiteral("Сборка"), QStringLiteral("5"), finished}));
    EXPECT_EQ(rowTexts(s, 4), (QStringList{QStringLiteral("КР-100"), QStringLiteral("Сварка"), QString(), blanks}));
    EXPECT_EQ(rowTexts(s, 5), (QStringList{QStringLiteral("ПЛ-200"), QStringLiteral("Покраска"), QString(), finished}));
    // Operation 5 lost all its norms above, so it is missing from the window's list, yet the
    // export still writes it.
    EXPECT_EQ(rowTexts(s, 6), (QStringList{QStringLiteral("ШК-300"), QStringLiteral("Сборка"), QString(), blanks}));
    // One header row plus five operations.
    EXPECT_EQ(s.maxRow, 6);
    // The price cell is stored as a number, not as text.
    EXPECT_TRUE(s.cell(2, 3).number) << "prices are numbers the user can add up";
    EXPECT_FALSE(s.cell(2, 1).bold);
}

TEST_F(OperationsExportTest, NoPlaceForTheWorkbookIsReportedAndTheQueryClosed) {
    // A folder that cannot be written to, so creating the workbook fails.
    exports::setSpreadsheetDesk({QStringLiteral("/proc/kolvan-no-such-place"), [this](const QString &path) {
                                     shown << path;
                                     return true;
                                 }});
    pressExcel();
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(messages.boxes()[0].text.startsWith(QStringLiteral("Ошибка открытия файла Microsoft Excel.")));
    // The open callback never runs when writing failed.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(f().Form4->XLS_Rep.isOpen());
    // The window stays open after the error.
    EXPECT_TRUE(f().Form4->isVisible());
}
