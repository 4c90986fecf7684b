// The in-memory workbook and its .xlsx file, read back with an independent reader.
#include "platform/sheet/workbook.h"
#include "support/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

using platform::Workbook;
using testsupport::readXlsx;

namespace {
// The width the file holds for a width set in characters: the cell's padding of 5 pixels
// is added, counted in 7-pixel digits.
double widthInFile(double width) { return (int(width * 7 + 0.5) + 5) / 7.0; }
} // namespace

TEST(WorkbookNumbers, RussianNumberTextsAreNumbersAndNothingElse) {
    struct Case {
        const char *text;
        bool number;
        double value;
    } cases[] = {
        {"8", true, 8},
        {"0", true, 0},
        {"2,5", true, 2.5},
        {"-0,75", true, -0.75},
        {"123456789012345", true, 123456789012345.0},
        {"1234567890123456", false, 0}, // 16 digits would be rounded by the application
        {"2.5", false, 0},              // a full stop is not the decimal separator here
        {"007", false, 0},              // a code with leading zeros stays as typed
        {"", false, 0},
        {"-", false, 0},
        {"2,", false, 0},
        {",5", false, 0},
        {"8 ", false, 0},
        {"1 000", false, 0},
        {"КР-100", false, 0},
        {"1e5", false, 0},
        {"2E3", false, 0},   // a product code, not two thousand
        {"1E-05", true, 0.00001},
        {"1,5E+20", true, 1.5e20},
        {"1,5E+", false, 0},
    };
    for (const Case &c : cases) {
        double v = -1;
        EXPECT_EQ(Workbook::numberText(QString::fromUtf8(c.text), &v), c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(WorkbookColumns, FittingTakesTheWidestTextAtTheTimeOfTheFit) {
    Workbook b;
    EXPECT_DOUBLE_EQ(b.columnWidth(1, 1), Workbook::kDefaultColumnWidth);
    b.setText(1, 1, 1, QStringLiteral("8"));
    b.fitColumn(1, 1);
    const double narrow = b.columnWidth(1, 1);
    EXPECT_LT(narrow, Workbook::kDefaultColumnWidth); // a column of single digits shrinks

    b.setText(1, 2, 1, QStringLiteral("Антонов Алексей Иванович"));
    EXPECT_DOUBLE_EQ(b.columnWidth(1, 1), narrow) << "a write alone does not widen the column";
    b.fitColumn(1, 1);
    const double wide = b.columnWidth(1, 1);
    EXPECT_GT(wide, 20);
    EXPECT_LT(wide, 32);

    // Bold text is wider; unbolding it again lets the column shrink back on the next fit.
    b.setBold(1, 2, 1, true);
    b.fitColumn(1, 1);
    EXPECT_GT(b.columnWidth(1, 1), wide);
    b.setBold(1, 2, 1, false);
    b.fitColumn(1, 1);
    EXPECT_DOUBLE_EQ(b.columnWidth(1, 1), wide);

    // Overwriting the widest text with a short one: the next fit measures what is there now.
    b.setText(1, 2, 1, QStringLiteral("Ли"));
    b.fitColumn(1, 1);
    EXPECT_LT(b.columnWidth(1, 1), 5);
    EXPECT_GE(b.columnWidth(1, 1), narrow);

    // Another column is untouched.
    EXPECT_DOUBLE_EQ(b.columnWidth(1, 2), Workbook::kDefaultColumnWidth);
}

TEST(WorkbookColumns, WiderTextsNeedWiderColumns) {
    EXPECT_LT(Workbook::fittedWidth(QStringLiteral("31"), false), Workbook::fittedWidth(QStringLiteral("Итого"), false));
    EXPECT_LT(Workbook::fittedWidth(QStringLiteral("Итого"), false), Workbook::fittedWidth(QStringLiteral("Итого"), true));
    EXPECT_LT(Workbook::fittedWidth(QStringLiteral("iiii"), false), Workbook::fittedWidth(QStringLiteral("ШШШШ"), false));
    // Ten digits need about ten digit widths and the margins.
    const double tenDigits = Workbook::fittedWidth(QStringLiteral("1234567890"), false);
    EXPECT_GT(tenDigits, 10);
    EXPECT_LT(tenDigits, 10.5);
}

class WorkbookFile : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(WorkbookFile, CellsKeepTheirTextsNumbersFormatsAndFonts) {
    Workbook b;
    b.setText(1, 1, 1, QStringLiteral("Март 2021"));
    b.setTextFormat(1, 1, 1);
    b.setBold(1, 1, 1, true);
    b.setText(1, 2, 2, QStringLiteral("8"));          // a number
    b.setText(1, 2, 3, QStringLiteral("2,5"));        // a number in the Russian locale
    b.setText(1, 2, 4, QStringLiteral("17"));
    b.setTextFormat(1, 2, 4);                          // text format: stays text
    b.setText(1, 2, 5, QStringLiteral("007"));
    b.setText(1, 3, 1, QStringLiteral("Кронштейн \"КР-100\" <белый> & серый"));
    b.setText(1, 3, 2, QStringLiteral("-0,125"));
    b.setBold(1, 3, 2, true);
    b.fitColumn(1, 1);
    ASSERT_EQ(b.save(path(QStringLiteral("книга.xlsx"))), QString());

    auto sheets = readXlsx(path(QStringLiteral("книга.xlsx")));
    ASSERT_EQ(sheets.size(), 1u);
    const auto &s = sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("Лист1"));
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Март 2021"));
    EXPECT_EQ(s.cell(1, 1).format, QStringLiteral("@"));
    EXPECT_TRUE(s.cell(1, 1).bold);
    EXPECT_TRUE(s.cell(2, 2).number);
    EXPECT_DOUBLE_EQ(s.cell(2, 2).value.toDouble(), 8);
    EXPECT_TRUE(s.cell(2, 3).number);
    EXPECT_DOUBLE_EQ(s.cell(2, 3).value.toDouble(), 2.5);
    EXPECT_FALSE(s.cell(2, 4).number);
    EXPECT_EQ(s.cell(2, 4).value.toString(), QStringLiteral("17"));
    EXPECT_EQ(s.cell(2, 4).format, QStringLiteral("@"));
    EXPECT_FALSE(s.cell(2, 5).number);
    EXPECT_EQ(s.text(2, 5), QStringLiteral("007"));
    EXPECT_EQ(s.text(3, 1), QStringLiteral("Кронштейн \"КР-100\" <белый> & серый"));
    EXPECT_DOUBLE_EQ(s.cell(3, 2).value.toDouble(), -0.125);
    EXPECT_TRUE(s.cell(3, 2).bold);
    EXPECT_FALSE(s.cell(2, 2).bold);
    EXPECT_NEAR(s.width(1), widthInFile(b.columnWidth(1, 1)), 0.01);
    EXPECT_EQ(s.width(2), 0) << "a column nobody fitted keeps the default width";
}

TEST_F(WorkbookFile, AnEmptyWorkbookIsAValidFile) {
    Workbook b;
    ASSERT_EQ(b.save(path(QStringLiteral("empty.xlsx"))), QString());
    auto sheets = readXlsx(path(QStringLiteral("empty.xlsx")));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_TRUE(sheets[0].cells.isEmpty());
}

TEST_F(WorkbookFile, AFileThatCannotBeWrittenIsReported) {
    Workbook b;
    b.setText(1, 1, 1, QStringLiteral("x"));
    // A folder stands where the file should go.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx")));
    EXPECT_FALSE(b.save(path(QStringLiteral("taken.xlsx"))).isEmpty());
    EXPECT_FALSE(b.save(path(QStringLiteral("no/such/folder/book.xlsx"))).isEmpty());
    // A disk that fills up while the file is written.
    const QString full = b.save(QStringLiteral("/dev/full"));
    EXPECT_TRUE(full.startsWith(QStringLiteral("файл нельзя записать"))) << full.toStdString();
}

// Qt takes the user's locale at start; in Russian the C library prints 8.43 as "8,43".
// The writer must still produce a file that opens, and leave the locale as it found it.
TEST_F(WorkbookFile, WrittenUnderTheRussianNumericLocaleTheFileOpens) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"), nullptr) << "the Russian locale is missing: run scripts/install-deps";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%G", 8.43);
    ASSERT_STREQ(printed, "8,43") << "the trap is not armed";

    Workbook b;
    b.setText(1, 1, 1, QStringLiteral("Борисова Вера Павловна"));
    b.fitColumn(1, 1);
    b.setText(1, 1, 2, QStringLiteral("10,5"));
    b.setText(1, 1, 3, QStringLiteral("0,0001"));
    const QString failure = b.save(path(QStringLiteral("ru.xlsx")));
    const std::string after = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, before.c_str());
    ASSERT_EQ(failure, QString());
    EXPECT_EQ(after, "ru_RU.UTF-8") << "the numeric locale is given back";

    auto sheets = readXlsx(path(QStringLiteral("ru.xlsx")));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_DOUBLE_EQ(sheets[0].cell(1, 2).value.toDouble(), 10.5);
    EXPECT_DOUBLE_EQ(sheets[0].cell(1, 3).value.toDouble(), 0.0001);
    EXPECT_NEAR(sheets[0].width(1), widthInFile(b.columnWidth(1, 1)), 0.01);
    EXPECT_GT(sheets[0].width(1), Workbook::kDefaultColumnWidth);
}

// Texts the file format must escape or keep as they are, each read back by the independent
// reader as it was written.
TEST_F(WorkbookFile, TextsReadBackAsWritten) {
    const QString longest(Workbook::kMaxTextLength, u'ж');
    const struct {
        QString written;
        QString read; // empty: as written
    } cases[] = {
        {QStringLiteral("  пробелы по краям  ")},
        {QStringLiteral("две\nстроки")},
        {QStringLiteral("табуляция\tвнутри")},
        {QStringLiteral("_x0041_ не буква A")},             // looks like an escape of the format
        {QStringLiteral("смайлик 🙂 и ударе́ние")},
        {QStringLiteral("<b>&amp;</b> \"кавычки\" 'апостроф'")},
        {QStringLiteral("управляющий\x01символ"), QStringLiteral("управляющий_x0001_символ")}, // as the reader shows it
        {longest},
        {QStringLiteral("1 000")}, // a number only to the eye: stays text
    };
    Workbook b;
    int row = 1;
    for (const auto &c : cases) b.setText(1, row++, 1, c.written);
    b.setText(1, row, 1, longest + QStringLiteral("и ещё")); // cut to the longest a cell holds
    ASSERT_EQ(b.save(path(QStringLiteral("texts.xlsx"))), QString());

    const auto sheets = readXlsx(path(QStringLiteral("texts.xlsx")));
    ASSERT_EQ(sheets.size(), 1u);
    row = 1;
    for (const auto &c : cases) {
        EXPECT_FALSE(sheets[0].cell(row, 1).number) << row;
        EXPECT_EQ(sheets[0].text(row, 1), c.read.isEmpty() ? c.written : c.read) << row;
        ++row;
    }
    EXPECT_EQ(sheets[0].text(row, 1), longest);
}

// A sheet far larger than the pieces the archive deflates at a time, with texts repeated
// and distinct, numbers, bold and text format throughout; and a second sheet after it.
TEST_F(WorkbookFile, ALargeWorkbookReadsBackWhole) {
    Workbook b(2);
    const int rows = 12000;
    for (int r = 1; r <= rows; ++r) {
        b.setText(1, r, 1, QStringLiteral("Рабочий %1").arg(r));
        b.setText(1, r, 2, r % 3 == 0 ? QStringLiteral("Покраска") : QStringLiteral("Сборка"));
        b.setText(1, r, 3, QString::number(r));
        b.setText(1, r, 4, QStringLiteral("%1,25").arg(r % 100));
        b.setTextFormat(1, r, 5);
        b.setText(1, r, 5, QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')));
        if (r % 1000 == 0) b.setBold(1, r, 1, true);
    }
    b.fitColumn(1, 1);
    b.setText(2, 1, 1, QStringLiteral("второй лист"));
    ASSERT_EQ(b.save(path(QStringLiteral("large.xlsx"))), QString());

    const auto sheets = readXlsx(path(QStringLiteral("large.xlsx")));
    ASSERT_EQ(sheets.size(), 2u);
    const auto &s = sheets[0];
    EXPECT_EQ(s.maxRow, rows);
    EXPECT_EQ(s.cells.size(), rows * 5);
    for (int r : {1, 2, 3, 999, 1000, 6001, rows}) {
        EXPECT_EQ(s.text(r, 1), QStringLiteral("Рабочий %1").arg(r));
        EXPECT_EQ(s.cell(r, 1).bold, r % 1000 == 0) << r;
        EXPECT_EQ(s.text(r, 2), r % 3 == 0 ? QStringLiteral("Покраска") : QStringLiteral("Сборка"));
        EXPECT_TRUE(s.cell(r, 3).number);
        EXPECT_DOUBLE_EQ(s.cell(r, 3).value.toDouble(), r);
        EXPECT_DOUBLE_EQ(s.cell(r, 4).value.toDouble(), r % 100 + 0.25);
        EXPECT_EQ(s.cell(r, 5).format, QStringLiteral("@"));
        EXPECT_EQ(s.text(r, 5), QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')));
    }
    EXPECT_NEAR(s.width(1), widthInFile(b.columnWidth(1, 1)), 0.01);
    EXPECT_EQ(sheets[1].name, QStringLiteral("Лист2"));
    EXPECT_EQ(sheets[1].text(1, 1), QStringLiteral("второй лист"));
}
