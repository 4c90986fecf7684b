#pragma once

#include "platform/sheet/workbook.h"

#include <QString>

#include <functional>
#include <memory>

namespace exports {

// Where exported workbooks are written and how they are shown. The program writes into the
// user's documents folder and shows a workbook with the desktop's default application for
// .xlsx files; tests give a folder of their own and an opener that records the path.
struct SpreadsheetDesk {
    QString folder;                                   // empty: the user's documents folder
    std::function<bool(const QString &path)> open;    // empty: the desktop's default application
};
void setSpreadsheetDesk(SpreadsheetDesk desk);
// Whether the desktop names an application for .xlsx files. On a Unix desktop the opener
// reports success as soon as xdg-open has started, whether or not anything takes the file,
// so the desktop's MIME database (xdg-mime) is asked before a workbook is shown. When it
// cannot be asked, true: the opener's own answer stands.
bool desktopHasSpreadsheetApplication();
// The folder exported workbooks go into now.
QString spreadsheetFolder();

// The spreadsheet operations of the exports, over a workbook held in memory. A handle
// stands for the spreadsheet application of one export: ExcelOpen starts a new workbook
// and takes a file for it, the writes fill its cells, ExcelShow(true) writes the file and
// opens it with the desktop's default application.
//
// The file is named after the title given here ("Табель Март 2021" gives
// "Табель Март 2021.xlsx") in the documents folder; an earlier file of that name is never
// overwritten: the next free name "Табель Март 2021 (2).xlsx" and so on is taken.
class Spreadsheet {
public:
    explicit Spreadsheet(QString title);
    ~Spreadsheet();
    Spreadsheet(const Spreadsheet &) = delete;
    Spreadsheet &operator=(const Spreadsheet &) = delete;

    // Starts a new, empty workbook. An empty name takes a new file named after the title
    // in the documents folder; a name takes that file, which must not exist yet (a
    // workbook of ours is never written over another file). 1 on success; -1 after the
    // box "Ошибка открытия файла Microsoft Excel." when no file can be had there.
    int ExcelOpen(const QString &fileName);
    // Shown: the workbook is written to its file and opened. A failed write shows
    // "Ошибка открытия файла Microsoft Excel." with the reason and stops there; a file
    // written that no application opened shows "Невозможно открыть Microsoft Excel." with
    // the path of the file. Hidden: nothing to do, the workbook is not shown until it is
    // complete. Does nothing before a successful ExcelOpen. Always 1.
    int ExcelShow(bool visible);
    // Writes text into the cell (sheet, column, row numbered from 1). An empty text is not
    // written. 1, or -1 after an error box naming the cell.
    int ExcelWriteValue(int sheet, int column, int row, const QString &text);
    // As ExcelWriteValue, and then: text format sets the cell's number format to text
    // before the write, fit column fits the column's width to its widest text after it,
    // and the cell is made bold or not bold as asked.
    int ExcelWriteCell(int sheet, int column, int row, const QString &text, bool textFormat, bool fitColumn,
                       bool bold);

    // The workbook being filled; nullptr before a successful ExcelOpen.
    const platform::Workbook *workbook() const { return book_.get(); }
    // The file the workbook goes to; empty before a successful ExcelOpen.
    const QString &filePath() const { return path_; }
    // True once the file holds the workbook as last shown.
    bool written() const { return written_; }

private:
    // The sheet and the cell of a write, or -1 after the failure box; 0 when they are valid.
    int checkCell(int sheet, int column, int row, const QString &text);
    void dropUnwrittenFile();

    QString title_;
    QString path_;
    std::unique_ptr<platform::Workbook> book_;
    bool written_ = false;
};

// The name of a new file for a workbook titled title in folder: title + ".xlsx", or with
// " (2)", " (3)" … before the extension when that name is taken. Characters that cannot
// stand in a file name become "_".
QString freeWorkbookPath(const QString &folder, const QString &title);

} // namespace exports
