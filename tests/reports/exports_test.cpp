// The three spreadsheet exports over datasets opened on a test database, each written to a
// file and read back with an independent reader.
#include "db/data_module.h"
#include "platform/data/dataset.h"
#include "platform/widgets/messages.h"
#include "reports/exports.h"
#include "exports/spreadsheet.h"
#include "support/builders.h"
#include "support/test_db.h"
#include "support/xlsx_reader.h"
#include "timesheet/statements.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <tuple>

using reports::ProductKind;
using testsupport::add;
using testsupport::hours;
using testsupport::Entry;
using testsupport::TimesheetRow;
using testsupport::XlsxSheet;

namespace {

// Opens the two datasets the windows export from on a seeded test database. It routes each
// workbook to a temporary folder, records the paths in shown, and collects every progress caption
// in captions.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::seedCatalog(db);
        // As in the button tests, the callback records the path instead of opening the file and
        // returns true.
        exports::setSpreadsheetDesk({folder.path(), [this](const QString &path) {
                                         shown << path;
                                         return true;
                                     }});
        // Only the SQL is set here; the month, year, period and kind are given per export, before
        // the dataset is opened.
        hTabel.setSql(timesheet::hTabelQuery());
        production.setSql(reports::reportQuery(reports::Report::ProductionExport));
    }
    void TearDown() override {
        exports::setSpreadsheetDesk({});
    }

    // A progress callback that appends each caption in the order the export reports it.
    reports::ExportProgress recordCaptions() {
        return [this](const QString &c) { captions << c; };
    }
    // The exports as the windows run them: the dataset prepared and opened, the export,
    // the dataset closed.
    void exportTimesheet(int month, int year, const QString &monthText, const reports::ExportProgress &progress) {
        hTabel.setParam(QStringLiteral("mnth"), month);
        hTabel.setParam(QStringLiteral("yea"), year);
        hTabel.open();
        // The title, such as "Март 2024", is the text of the first cell, and the file name carries
        // it as "Табель Март 2024.xlsx".
        reports::exportTimesheet(hTabel, monthText + u' ' + QString::number(year), progress);
        hTabel.close();
    }
    void exportProduction(const QDate &from, const QDate &to, ProductKind kind, const reports::ExportProgress &progress) {
        // Sets the period and the product kind on the query; it runs before open() so the query
        // opens on them.
        reports::prepareReportQuery(production, from, to, kind);
        production.open();
        reports::exportProduction(production, reports::productionExportTitle(from, to, kind), progress);
        production.close();
    }

    // The one workbook the export showed, read back.
    XlsxSheet shownSheet() {
        // Like the button fixture's helper, but it also expects the workbook to hold a single
        // sheet.
        EXPECT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
        if (shown.isEmpty()) return {};
        auto sheets = testsupport::readXlsx(shown.last());
        EXPECT_EQ(sheets.size(), 1u);
        return sheets.empty() ? XlsxSheet{} : sheets[0];
    }
    static QStringList rowTexts(const XlsxSheet &s, int row, int columns) {
        QStringList out;
        for (int c = 1; c <= columns; ++c) out << s.text(row, c);
        return out;
    }

    // Members are initialised in declaration order. The database comes before the data module
    // built on its defaults, and the module comes before the datasets that take its connection.
    testsupport::TestDatabase db;
    db::DataModule dm{db.defaults()};
    platform::Dataset hTabel{dm.ADO_DB, QStringLiteral("H_Tabel")};
    platform::Dataset production{dm.ADO_DB, QStringLiteral("XLS_Rep")};
    // Collects the message boxes the exports raise; the tests read them through boxes() and
    // summary().
    platform::MessageRecorder messages;
    QTemporaryDir folder;
    QStringList shown;
    QStringList captions;
};

} // namespace

TEST_F(ExportTest, TimesheetHasTheMonthHeadersAndARowPerPersonOfAllShifts) {
    // A person with code 106 and an empty display name, to show how a nameless row is written.
    db.admin(QStringLiteral("insert into cmn_contractor.person(id, s_code, s_caption, b_employee) "
                            "values (1006, '106', '', true)"));
    // hours takes the worker code, the shift, the month, the year and day-hours pairs; the entry
    // with shift 4 is the overtime noted on the next line.
    add(db, hours(101, 1, 3, 2024, {{1, 8}, {5, 6}}));
    add(db, hours(101, 4, 3, 2024, {{5, 2}}));     // overtime counts too
    add(db, hours(102, 2, 3, 2024, {{31, 9}}));
    add(db, hours(106, 3, 3, 2024, {{4, 7}}));     // a person without a display name
    add(db, hours(103, 1, 4, 2024, {{1, 8}}));     // another month
    add(db, hours(999, 1, 3, 2024, {{1, 8}}));     // nobody's code: left out

    exportTimesheet(3, 2024, QStringLiteral("Март"), recordCaptions());

    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    // One caption before the first row, then one after each of the three persons 101, 102 and 106.
    // The April hours and code 999 give no rows.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Excel (0 из 3)"), QStringLiteral("Excel (1 из 3)"),
                                     QStringLiteral("Excel (2 из 3)"), QStringLiteral("Excel (3 из 3)")}));
    ASSERT_EQ(shown, QStringList{QDir(folder.path()).filePath(QStringLiteral("Табель Март 2024.xlsx"))});
    const XlsxSheet s = shownSheet();

    // Row 1: the period, text format, bold. Row 2: the headings, all bold; the day numbers
    // without text format, so they are numbers.
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Март 2024"));
    EXPECT_EQ(s.cell(1, 1).format, QStringLiteral("@"));
    EXPECT_TRUE(s.cell(1, 1).bold);
    EXPECT_EQ(s.text(2, 1), QStringLiteral("Фамилия И.О."));
    EXPECT_EQ(s.cell(2, 1).format, QStringLiteral("@"));
    for (int d = 1; d <= 31; ++d) {
        // at returns null for a cell that was never written, so every day heading must exist.
        ASSERT_NE(s.at(2, d + 1), nullptr) << d;
        EXPECT_EQ(s.text(2, d + 1), QString::number(d));
        EXPECT_TRUE(s.cell(2, d + 1).number) << d;
        EXPECT_TRUE(s.cell(2, d + 1).bold) << d;
    }
    EXPECT_EQ(s.text(2, 33), QStringLiteral("Итого"));
    EXPECT_EQ(s.cell(2, 33).format, QStringLiteral("@"));
    EXPECT_TRUE(s.cell(2, 33).bold);

    // Persons by name, the one without a name first: its first cell is left empty.
    EXPECT_EQ(s.at(3, 1), nullptr) << "an empty name is not written";
    EXPECT_EQ(s.text(3, 5), QStringLiteral("7"));
    EXPECT_EQ(s.text(3, 33), QStringLiteral("7"));
    for (int c = 2; c <= 33; ++c) EXPECT_TRUE(s.at(3, c) && s.cell(3, c).number) << c;
    EXPECT_EQ(s.text(4, 1), QStringLiteral("Антонов Алексей Иванович"));
    EXPECT_EQ(s.cell(4, 1).format, QStringLiteral("@"));
    EXPECT_FALSE(s.cell(4, 1).bold);
    EXPECT_EQ(s.text(4, 2), QStringLiteral("8"));
    // Day d sits in column d + 1, so column 6 is day 5.
    EXPECT_EQ(s.text(4, 6), QStringLiteral("8")) << "day 5: 6 in shift 1 and 2 of overtime";
    EXPECT_EQ(s.text(4, 3), QStringLiteral("0"));
    // 8 on day 1, plus 6 + 2 on day 5.
    EXPECT_EQ(s.text(4, 33), QStringLiteral("16"));
    EXPECT_TRUE(s.cell(4, 33).number);
    EXPECT_FALSE(s.cell(4, 33).bold);
    EXPECT_EQ(s.text(5, 1), QStringLiteral("Борисова Вера Павловна"));
    // Column 32 is day 31.
    EXPECT_EQ(s.text(5, 32), QStringLiteral("9"));
    EXPECT_EQ(s.text(5, 33), QStringLiteral("9"));
    // The title row, the heading row and three persons.
    EXPECT_EQ(s.maxRow, 5);

    // Every column was fitted: the names' column is wide, the days' narrow.
    for (int c = 1; c <= 33; ++c) EXPECT_GT(s.width(c), 0) << c;
    EXPECT_GT(s.width(1), 20);
    EXPECT_LT(s.width(2), 4);
}

TEST_F(ExportTest, TimesheetOfFebruaryHoldsZeroOnDaysTheMonthLacks) {
    // February 2023 has 28 days; the columns for days 29 to 31 are still written, as numeric
    // zeros.
    add(db, hours(101, 1, 2, 2023, {{1, 8}, {28, 8}}));
    add(db, hours(102, 1, 2, 2023, {{27, 4}}));
    exportTimesheet(2, 2023, QStringLiteral("Февраль"), recordCaptions());
    const XlsxSheet s = shownSheet();
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Февраль 2023"));
    for (int row : {3, 4}) {
        for (int day : {29, 30, 31}) {
            ASSERT_NE(s.at(row, day + 1), nullptr);
            EXPECT_TRUE(s.cell(row, day + 1).number);
            EXPECT_EQ(s.text(row, day + 1), QStringLiteral("0")) << row << "/" << day;
        }
    }
    // Row 3 is worker 101, whose name sorts first. Column 29 is day 28, and the total is 8 + 8 =
    // 16.
    EXPECT_EQ(s.text(3, 29), QStringLiteral("8"));
    EXPECT_EQ(s.text(3, 33), QStringLiteral("16"));
}

TEST_F(ExportTest, TimesheetOfAnEmptyMonthHasOnlyTheHeaders) {
    // Only March has hours, so May gives no rows: the sole caption is 0 of 0, and the sheet stops
    // at the heading row.
    add(db, hours(101, 1, 3, 2024, {{1, 8}}));
    exportTimesheet(5, 2024, QStringLiteral("Май"), recordCaptions());
    EXPECT_EQ(captions, QStringList{QStringLiteral("Excel (0 из 0)")});
    const XlsxSheet s = shownSheet();
    EXPECT_EQ(s.maxRow, 2);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Май 2024"));
    EXPECT_EQ(s.text(2, 33), QStringLiteral("Итого"));
}

TEST_F(ExportTest, TimesheetMonthsOfOneNameGoToFilesOfTheirOwn) {
    // A second export of the same month, with no progress callback, must not overwrite the first
    // file; it gets the suffix (2).
    add(db, hours(101, 1, 3, 2024, {{1, 8}}));
    exportTimesheet(3, 2024, QStringLiteral("Март"), {});
    add(db, hours(102, 1, 3, 2024, {{2, 8}}));
    exportTimesheet(3, 2024, QStringLiteral("Март"), {});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(QFileInfo(shown[1]).fileName(), QStringLiteral("Табель Март 2024 (2).xlsx"));
    EXPECT_EQ(testsupport::onlySheet(shown[0]).maxRow, 3) << "the first export is kept as it was";
    EXPECT_EQ(testsupport::onlySheet(shown[1]).maxRow, 4);
}

namespace {
// A row of the production sheet: product, operation, stage, mass, pieces.
using ProductionRow = std::tuple<QString, QString, QString, QString, QString>;
// Rows from 2 onward, collected as a set so their order is not checked. Duplicates would collapse,
// which the separate maxRow checks catch.
std::set<ProductionRow> productionRows(const XlsxSheet &s) {
    std::set<ProductionRow> out;
    for (int r = 2; r <= s.maxRow; ++r) out.insert({s.text(r, 1), s.text(r, 2), s.text(r, 3), s.text(r, 4), s.text(r, 5)});
    return out;
}
} // namespace

class ProductionExportTest : public ExportTest {
protected:
    // The period runs from March 1, included, to April 1, excluded, as the last two entries show.
    void SetUp() override {
        ExportTest::SetUp();
        const QDate from(2024, 3, 1);
        add(db, Entry{.day = from, .oper = 1, .pieces = 10, .defects = 1});                 // 9 good
        add(db, Entry{.worker = 102, .day = {2024, 3, 20}, .oper = 1, .pieces = 3});        // same group: 12
        add(db, Entry{.day = {2024, 3, 7}, .oper = 1, .pieces = 4, .color = 1});            // primer
        add(db, Entry{.day = {2024, 3, 7}, .oper = 1, .pieces = 10.5, .color = 3});         // paint colour 3
        add(db, Entry{.day = {2024, 3, 8}, .oper = 3, .pieces = 2});                        // blanks
        add(db, Entry{.day = {2024, 3, 31}, .oper = 4, .pieces = 6});
        add(db, Entry{.day = {2024, 4, 1}, .oper = 5, .pieces = 100});                      // the "по" day: out
        add(db, Entry{.day = {2024, 2, 29}, .oper = 5, .pieces = 100});                     // before "с": out
    }
    // The local from in SetUp shadows this member and holds the same date.
    const QDate from{2024, 3, 1};
    const QDate to{2024, 4, 1};
};

TEST_F(ProductionExportTest, ProductionSummaryOfThePeriod) {
    exportProduction(from, to, ProductKind::All, recordCaptions());

    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    // Five rows give six captions: one before the first row and one after each row.
    EXPECT_EQ(captions.first(), QStringLiteral("Excel (0 из 5)"));
    EXPECT_EQ(captions.last(), QStringLiteral("Excel (5 из 5)"));
    EXPECT_EQ(captions.size(), 6);
    ASSERT_EQ(QFileInfo(shown.value(0)).fileName(), QStringLiteral("Отчет по продукции с 01.03.2024 по 01.04.2024.xlsx"));
    const XlsxSheet s = shownSheet();
    EXPECT_EQ(rowTexts(s, 1, 5), (QStringList{QStringLiteral("Наименование"), QStringLiteral("Операция"),
                                              QStringLiteral("Вид продукции"), QStringLiteral("Коробки"),
                                              QStringLiteral("Кол-во")}));
    // Unlike the timesheet's title, the header row is not bold.
    EXPECT_FALSE(s.cell(1, 1).bold);
    EXPECT_EQ(s.maxRow, 6);
    const QString bracket = QStringLiteral("Кронштейн КР-100");
    // Column 4 is 0.25 per piece for the bracket and 1.5 for the plate: 12 pieces give 3, 10.5
    // give 2.625, and 6 give 9. The first group adds the 9 good pieces of March 1 to the 3 of
    // worker 102.
    EXPECT_EQ(productionRows(s),
              (std::set<ProductionRow>{
                  {bracket, QStringLiteral("Покраска"), QStringLiteral("Готовая продукция"), QStringLiteral("3"), QStringLiteral("12")},
                  {bracket, QStringLiteral("Покраска (грунт)"), QStringLiteral("Готовая продукция"), QStringLiteral("1"), QStringLiteral("4")},
                  {bracket, QStringLiteral("Покраска (цвет: 3)"), QStringLiteral("Готовая продукция"), QStringLiteral("2.625"), QStringLiteral("10.5")},
                  {bracket, QStringLiteral("Сварка"), QStringLiteral("Заготовки"), QStringLiteral("0.5"), QStringLiteral("2")},
                  {QStringLiteral("Плита ПЛ-200"), QStringLiteral("Покраска"), QStringLiteral("Готовая продукция"), QStringLiteral("9"), QStringLiteral("6")},
              }));
    // Mass and pieces are numbers the user can add up; the names stay text.
    for (int r = 2; r <= 6; ++r) {
        // Columns 4 and 5 are numeric cells, and the reader shows them with a full stop, as in
        // 2.625.
        EXPECT_TRUE(s.cell(r, 4).number) << r;
        EXPECT_TRUE(s.cell(r, 5).number) << r;
        EXPECT_FALSE(s.cell(r, 1).number) << r;
        // General format, not the text format "@" the timesheet gives its names.
        EXPECT_EQ(s.cell(r, 1).format, QStringLiteral("General"));
    }
}

TEST_F(ProductionExportTest, TheProductKindNarrowsTheRowsAndTheirCount) {
    struct Case {
        ProductKind kind;
        int rows;
        QString stage; // the one stage of every row; empty for both
        QString file;
    } cases[] = {
        {ProductKind::All, 5, {}, QStringLiteral("Отчет по продукции с 01.03.2024 по 01.04.2024 (2).xlsx")},
        {ProductKind::Finished, 4, QStringLiteral("Готовая продукция"), QStringLiteral("Отчет по продукции (Готовая продукция) с 01.03.2024 по 01.04.2024.xlsx")},
        {ProductKind::Blanks, 1, QStringLiteral("Заготовки"), QStringLiteral("Отчет по продукции (Заготовки) с 01.03.2024 по 01.04.2024.xlsx")},
    };
    // This export takes the plain name, so the All case gets the suffix (2); the other kinds carry
    // their kind in the file name and need no suffix.
    exportProduction(from, to, ProductKind::All, {}); // takes the plain name first
    for (const Case &c : cases) {
        shown.clear();
        captions.clear();
        exportProduction(from, to, c.kind, recordCaptions());
        // exportProgressCaption builds the same texts as the literals elsewhere, such as Excel (0
        // из 5).
        EXPECT_EQ(captions.first(), reports::exportProgressCaption(0, c.rows)) << int(c.kind);
        EXPECT_EQ(captions.last(), reports::exportProgressCaption(c.rows, c.rows)) << int(c.kind);
        EXPECT_EQ(QFileInfo(shown.value(0)).fileName(), c.file);
        const XlsxSheet s = shownSheet();
        // One header row above the counted rows.
        EXPECT_EQ(s.maxRow, c.rows + 1) << int(c.kind);
        // Skipped for All, whose rows mix both stages.
        for (int r = 2; r <= s.maxRow && !c.stage.isEmpty(); ++r) EXPECT_EQ(s.text(r, 3), c.stage) << int(c.kind);
    }
}

TEST_F(ProductionExportTest, AnEmptyPeriodGivesTheHeaderRowAlone) {
    // January 2023 holds no entries.
    exportProduction(QDate(2023, 1, 1), QDate(2023, 2, 1), ProductKind::All, recordCaptions());
    EXPECT_EQ(captions, QStringList{QStringLiteral("Excel (0 из 0)")});
    const XlsxSheet s = shownSheet();
    EXPECT_EQ(s.maxRow, 1);
    EXPECT_EQ(s.text(1, 5), QStringLiteral("Кол-во"));
}

// The C library may run in the user's numeric locale (a plugin or a library that sets it);
// the workbook must still open.
TEST_F(ProductionExportTest, WrittenUnderTheRussianNumericLocaleTheWorkbookOpens) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"), nullptr) << "the Russian locale is missing: run scripts/install-deps";
    // Restored right after the export, before any assertion can return early and before the file
    // is read.
    exportProduction(from, to, ProductKind::All, {});
    std::setlocale(LC_NUMERIC, before.c_str());
    const XlsxSheet s = shownSheet();
    EXPECT_EQ(s.maxRow, 6);
    // The mass 2.625 and the pieces 10.5 survive the comma locale.
    EXPECT_TRUE(productionRows(s).count({QStringLiteral("Кронштейн КР-100"), QStringLiteral("Покраска (цвет: 3)"),
                                         QStringLiteral("Готовая продукция"), QStringLiteral("2.625"),
                                         QStringLiteral("10.5")}));
}

TEST_F(ProductionExportTest, NoPlaceForTheFileStopsBeforeTheProgress) {
    // A folder under /proc, where the file cannot be written.
    exports::setSpreadsheetDesk({QStringLiteral("/proc/kolvan-no-such-place"), [this](const QString &p) {
                                     shown << p;
                                     return true;
                                 }});
    exportProduction(from, to, ProductKind::All, recordCaptions());
    // The failure gives exactly one message box. No caption was reported and no file was shown, so
    // the export stops before its progress starts.
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_TRUE(messages.boxes()[0].text.startsWith(QStringLiteral("Ошибка открытия файла Microsoft Excel.")));
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}
