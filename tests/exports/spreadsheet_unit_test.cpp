// The spreadsheet operations of the exports: results, boxes, the file and its name.
#include "exports/spreadsheet.h"
#include "platform/widgets/messages.h"
#include "support/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using exports::Spreadsheet;

namespace {

// The start of every box about a file that cannot be made or written; tests match it followed by a
// newline, so what comes after the newline (the file's path) is checked on its own.
const QString kCannotOpenFile = QStringLiteral("Ошибка открытия файла Microsoft Excel.");

// Workbooks go into a folder of the test's own; what would be shown is recorded.
class SpreadsheetTest : public ::testing::Test {
protected:
    void SetUp() override { useFolder(dir.path()); }
    // Resetting the desk to empty means no later code calls an opener that captures this fixture
    // after it is destroyed.
    void TearDown() override { exports::setSpreadsheetDesk({}); }
    void useFolder(const QString &folder) {
        // The opener records each path it is asked to show and returns `opens` as read at call
        // time, so a test that sets `opens` to false plays a desktop where no application opens
        // the file.
        exports::setSpreadsheetDesk({folder, [this](const QString &path) {
                                         shown << path;
                                         return opens;
                                     }});
    }
    // Regular files only, sorted by name; a directory put in a file's place is not listed.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    platform::MessageRecorder messages;
    QStringList shown;
    bool opens = true;
};

} // namespace

TEST_F(SpreadsheetTest, AWorkbookIsWrittenUnderItsTitleAndShown) {
    Spreadsheet x(QStringLiteral("Табель Март 2021"));
    // An empty file name makes the workbook's name come from the title.
    ASSERT_EQ(x.ExcelOpen({}), 1);
    // Showing with false still returns 1 but opens nothing, as checked once the cells are written.
    EXPECT_EQ(x.ExcelShow(false), 1);
    // Writes take sheet, column, row in that order, while the reader's cell() and text() take row
    // before column: "5" goes to column 2 of row 1 and is read back as cell(1, 2).
    EXPECT_EQ(x.ExcelWriteCell(1, 1, 1, QStringLiteral("Март 2021"), true, true, true), 1);
    EXPECT_EQ(x.ExcelWriteCell(1, 2, 1, QStringLiteral("5"), true, false, false), 1);
    // Column 1 of row 2: stored as a number, unlike "5", which the text format "@" keeps as text.
    EXPECT_EQ(x.ExcelWriteValue(1, 1, 2, QStringLiteral("8")), 1);
    EXPECT_TRUE(shown.isEmpty()) << "nothing is shown while the sheet is filled";
    EXPECT_EQ(x.ExcelShow(true), 1);

    // The title has no character that needs replacing, so the name is the title plus ".xlsx" in
    // the desk's folder.
    const QString path = dir.filePath(QStringLiteral("Табель Март 2021.xlsx"));
    EXPECT_EQ(x.filePath(), path);
    EXPECT_EQ(shown, QStringList{path});
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    auto sheets = testsupport::readXlsx(path);
    ASSERT_EQ(sheets.size(), 1u);
    const auto &s = sheets[0];
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Март 2021"));
    EXPECT_TRUE(s.cell(1, 1).bold);
    EXPECT_GT(s.width(1), 0) << "fitted";
    EXPECT_FALSE(s.cell(1, 2).number) << "text format keeps a number text as text";
    EXPECT_EQ(s.cell(1, 2).format, QStringLiteral("@"));
    EXPECT_TRUE(s.cell(2, 1).number);
}

// An earlier file of the same name must survive; each new export takes the next free number,
// starting at 2.
TEST_F(SpreadsheetTest, AnEarlierFileIsNeverOverwritten) {
    {
        QFile earlier(dir.filePath(QStringLiteral("Операции.xlsx")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the user's own file");
    }
    // Each workbook is shown and destroyed before the next is made, so the second export finds
    // "(2)" taken and takes "(3)".
    for (const char *text : {"второй", "третий"}) {
        Spreadsheet x(QStringLiteral("Операции"));
        ASSERT_EQ(x.ExcelOpen({}), 1);
        x.ExcelWriteValue(1, 1, 1, QString::fromUtf8(text));
        x.ExcelShow(true);
    }
    // "Операции (2)" sorts before "Операции.xlsx" because a space precedes a dot.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("Операции (2).xlsx"), QStringLiteral("Операции (3).xlsx"),
                                    QStringLiteral("Операции.xlsx")}));
    QFile earlier(dir.filePath(QStringLiteral("Операции.xlsx")));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("the user's own file"));
    EXPECT_EQ(testsupport::onlySheet(dir.filePath(QStringLiteral("Операции (3).xlsx"))).text(1, 1),
              QStringLiteral("третий"));
}

TEST_F(SpreadsheetTest, TitlesBecomeFileNames) {
    // Each of '/', ':' and '"' becomes '_' while spaces stay: "01.04.2021: \"все\"" turns into
    // "01.04.2021_ _все_".
    EXPECT_EQ(exports::freeWorkbookPath(dir.path(), QStringLiteral("Отчет 01.03.2021/01.04.2021: \"все\"")),
              dir.filePath(QStringLiteral("Отчет 01.03.2021_01.04.2021_ _все_.xlsx")));
    // A title of spaces alone gives the fallback name "Книга".
    EXPECT_EQ(exports::freeWorkbookPath(dir.path(), QStringLiteral("  ")), dir.filePath(QStringLiteral("Книга.xlsx")));
}

TEST_F(SpreadsheetTest, NoFolderForTheFileStopsTheExportAtTheStart) {
    // A plain file named "plain" means no folder can be made beneath it, so the workbook has
    // nowhere to go.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    useFolder(dir.filePath(QStringLiteral("plain/Документы")));

    Spreadsheet x(QStringLiteral("Табель Март 2021"));
    // The failure comes at ExcelOpen, before any cell is written, and leaves no workbook.
    EXPECT_EQ(x.ExcelOpen({}), -1);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(messages.boxes()[0].text.startsWith(kCannotOpenFile + u'\n')) << messages.summary().toStdString();
    EXPECT_EQ(x.workbook(), nullptr);

    // Without a workbook every write fails at its sheet; showing does nothing.
    messages.clear();
    // A write with no workbook fails with the bad-sheet box, while showing still returns 1 and
    // opens nothing.
    EXPECT_EQ(x.ExcelWriteValue(1, 1, 1, QStringLiteral("a")), -1);
    EXPECT_EQ(x.ExcelShow(true), 1);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Ошибочный номер листа Microsoft Excel"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SpreadsheetTest, AFailedWriteIsReportedAndNothingIsShown) {
    Spreadsheet x(QStringLiteral("Табель"));
    ASSERT_EQ(x.ExcelOpen({}), 1);
    x.ExcelWriteValue(1, 1, 1, QStringLiteral("a"));
    // Something takes the file's place before the workbook is written.
    ASSERT_TRUE(QFile::remove(x.filePath()));
    ASSERT_TRUE(QDir().mkdir(x.filePath()));
    // Showing returns 1 even though writing failed; the failure is reported by the box, by nothing
    // being opened and by written() being false.
    EXPECT_EQ(x.ExcelShow(true), 1);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_TRUE(messages.boxes()[0].text.startsWith(kCannotOpenFile + u'\n'));
    EXPECT_TRUE(messages.boxes()[0].text.contains(QDir::toNativeSeparators(x.filePath())));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(x.written());
}

TEST_F(SpreadsheetTest, AWorkbookNoApplicationOpensIsLeftWhereTheUserFindsIt) {
    // The opener now reports that it could not open the file, while the file itself is still
    // written.
    opens = false;
    Spreadsheet x(QStringLiteral("Табель"));
    ASSERT_EQ(x.ExcelOpen({}), 1);
    x.ExcelWriteValue(1, 1, 1, QStringLiteral("a"));
    x.ExcelShow(true);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Ошибка"));
    // This box carries the path in native separators, so the user can find the file by hand.
    EXPECT_EQ(messages.boxes()[0].text,
              QStringLiteral("Невозможно открыть Microsoft Excel.\n") + QDir::toNativeSeparators(x.filePath()));
    EXPECT_EQ(testsupport::onlySheet(x.filePath()).text(1, 1), QStringLiteral("a"));
}

// The desktop's own opener. A desktop's MIME database is played by a script named xdg-mime
// put first on the PATH.
class DesktopOpenerTest : public SpreadsheetTest {
protected:
    // The base SetUp's opener is replaced by an empty one, so the library's own desktop opener is
    // used, with the test's bin folder searched first for xdg-mime.
    void SetUp() override {
        SpreadsheetTest::SetUp();
        exports::setSpreadsheetDesk({dir.path(), {}});
        // `path` was taken from the environment when the fixture was built, before this line
        // changes it; TearDown puts it back. The ':' is the Unix PATH separator.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    }
    void TearDown() override {
        qputenv("PATH", path);
        SpreadsheetTest::TearDown();
    }
    // Each call overwrites the previous script; the owner-execute bit lets the opener run it.
    void xdgMime(const QByteArray &body) {
        QFile f(bin.filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
};

TEST_F(DesktopOpenerTest, AskTheDesktopWhetherAnApplicationTakesSpreadsheets) {
    struct Case {
        const char *xdgMime;
        bool expected;
    };
    for (const Case &c : {
             // The script names an application only when its third argument is the xlsx MIME type,
             // so this case passes only if that type is asked about in that place.
             Case{"[ \"$3\" = application/vnd.openxmlformats-officedocument.spreadsheetml.sheet ] && "
                  "echo calc.desktop\n",
                  true},
             Case{"exit 0\n", false},                         // knows no application
             Case{"echo '  '\n", false},                      // nor does a blank answer
             Case{"echo xdg-mime: failed >&2; exit 4\n", true}, // cannot tell: the opener decides
         }) {
        xdgMime(c.xdgMime);
        EXPECT_EQ(exports::desktopHasSpreadsheetApplication(), c.expected) << c.xdgMime;
    }
}

TEST_F(DesktopOpenerTest, ADesktopWithoutASpreadsheetApplicationGetsTheBoxAndThePath) {
    // The desktop knows no application, so the library opener gives the same box and keeps the
    // file, as when an opener returns false.
    xdgMime("exit 0\n");
    Spreadsheet x(QStringLiteral("Табель"));
    ASSERT_EQ(x.ExcelOpen({}), 1);
    x.ExcelWriteValue(1, 1, 1, QStringLiteral("a"));
    x.ExcelShow(true);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text,
              QStringLiteral("Невозможно открыть Microsoft Excel.\n") + QDir::toNativeSeparators(x.filePath()));
    EXPECT_EQ(testsupport::onlySheet(x.filePath()).text(1, 1), QStringLiteral("a"));
}

TEST_F(SpreadsheetTest, AnExportLeftUnfinishedLeavesNoFileBehind) {
    {
        Spreadsheet x(QStringLiteral("Табель"));
        ASSERT_EQ(x.ExcelOpen({}), 1);
        // The name is held by a file on disk from ExcelOpen on; destroying the object without
        // showing removes it again.
        EXPECT_TRUE(QFile::exists(x.filePath())) << "the name is held while the sheet is filled";
        x.ExcelWriteValue(1, 1, 1, QStringLiteral("a"));
    }
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SpreadsheetTest, ANamedFileIsTakenOnlyWhenItIsNew) {
    Spreadsheet x(QStringLiteral("ignored"));
    // A given name is taken within the desk's folder, and the title is not used.
    ASSERT_EQ(x.ExcelOpen(QStringLiteral("свой.xlsx")), 1);
    x.ExcelWriteValue(1, 1, 1, QStringLiteral("a"));
    x.ExcelShow(true);
    EXPECT_EQ(shown, QStringList{dir.filePath(QStringLiteral("свой.xlsx"))});

    Spreadsheet again(QStringLiteral("ignored"));
    // The name now exists, so opening it again fails rather than overwriting, and the first
    // workbook's text is kept.
    EXPECT_EQ(again.ExcelOpen(QStringLiteral("свой.xlsx")), -1);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_TRUE(messages.boxes()[0].text.startsWith(kCannotOpenFile));
    EXPECT_EQ(testsupport::onlySheet(dir.filePath(QStringLiteral("свой.xlsx"))).text(1, 1), QStringLiteral("a"));
}

// Each case goes through both write forms; a failed write returns -1 with one box giving sheet,
// column and row, and later writes still succeed.
TEST_F(SpreadsheetTest, WritesThatCannotBeDoneAreReportedByCellAndTheRestGoesOn) {
    Spreadsheet x(QStringLiteral("Книга"));
    ASSERT_EQ(x.ExcelOpen({}), 1);
    struct Case {
        int sheet, column, row;
        QString text;
        int result;
        QString caption; // empty: no box
    } cases[] = {
        {1, 1, 1, QStringLiteral("a"), 1, {}},
        {1, 2, 1, QString(), 1, {}}, // an empty text is not written
        {2, 3, 4, QStringLiteral("a"), -1, QStringLiteral("Ошибочный номер листа Microsoft Excel")},
        {0, 1, 1, QStringLiteral("a"), -1, QStringLiteral("Ошибочный номер листа Microsoft Excel")},
        {1, 0, 5, QStringLiteral("a"), -1, QStringLiteral("Ошибка Microsoft Excel")},
        {1, 1, 1048577, QStringLiteral("a"), -1, QStringLiteral("Ошибка Microsoft Excel")},
        {1, 16385, 1, QStringLiteral("a"), -1, QStringLiteral("Ошибка Microsoft Excel")},
        {1, 3, 1, QString(32768, u'я'), -1, QStringLiteral("Ошибка Microsoft Excel")},
        {1, 16384, 1048576, QStringLiteral("край"), 1, {}},
    };
    for (const Case &c : cases) {
        for (bool cellWrite : {false, true}) {
            // Clearing before each write makes every check see only that write's box.
            messages.clear();
            const int r = cellWrite ? x.ExcelWriteCell(c.sheet, c.column, c.row, c.text, true, true, true)
                                    : x.ExcelWriteValue(c.sheet, c.column, c.row, c.text);
            EXPECT_EQ(r, c.result) << c.sheet << "/" << c.column << "/" << c.row;
            if (c.caption.isEmpty()) {
                EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
            } else {
                ASSERT_EQ(messages.boxes().size(), 1u);
                EXPECT_EQ(messages.boxes()[0].caption, c.caption);
                EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3")
                                                        .arg(c.sheet)
                                                        .arg(c.column)
                                                        .arg(c.row));
            }
        }
    }
    // The empty write set neither format nor font; the last cell of the sheet holds its text.
    EXPECT_EQ(x.workbook()->findCell(1, 1, 2), nullptr);
    // The workbook's lookups take sheet, row, column: row 1048576, column 16384 is the last case's
    // cell.
    ASSERT_NE(x.workbook()->findCell(1, 1048576, 16384), nullptr);
    EXPECT_EQ(x.workbook()->text(1, 1048576, 16384), QStringLiteral("край"));
}
