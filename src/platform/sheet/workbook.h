#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace platform {

// One cell of a sheet as the spreadsheet operations leave it: where the text written into
// it is kept (Workbook::textOf), whether it was set to text format ("@": the text stays
// text) and whether it is bold. The texts of a sheet are kept one after another in one
// block, so that a sheet of a hundred thousand cells is not a hundred thousand allocations.
struct SheetCell {
    size_t textAt = 0;
    uint32_t textLength = 0;
    bool textFormat = false;
    bool bold = false;
};

// A workbook held in memory and written as an .xlsx file. Sheets, rows and columns are
// numbered from 1, as the spreadsheet application numbers them. A cell that is not set to
// text format and holds a number in the Russian locale ("8", "2,5", "-0,75") is written as
// a number, as the spreadsheet application reads such a text; everything else as text.
class Workbook {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxTextLength = 32767;
    // The width of a column nobody fitted, in characters of the default font.
    static constexpr double kDefaultColumnWidth = 8.43;

    // A new workbook has one sheet.
    explicit Workbook(int sheets = 1);

    int sheetCount() const { return int(sheets_.size()); }
    bool hasSheet(int sheet) const { return sheet >= 1 && sheet <= sheetCount(); }
    static bool validCell(int row, int column) {
        return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns;
    }

    // The cell, created empty when it does not exist yet. The sheet and the place must be
    // valid (hasSheet, validCell).
    SheetCell &cell(int sheet, int row, int column);
    // The cell if anything was written into it or set on it, else nullptr.
    const SheetCell *findCell(int sheet, int row, int column) const;
    // The text of a cell of the sheet; empty when none was written.
    QStringView textOf(int sheet, const SheetCell &c) const { return sheets_[size_t(sheet - 1)].textOf(c); }
    // The text at the place; empty when none was written.
    QString text(int sheet, int row, int column) const;

    // Sets the cell's text (at most kMaxTextLength characters; the rest is cut off); the
    // column's widest text is kept up to date for fitting.
    void setText(int sheet, int row, int column, QStringView text);
    void setTextFormat(int sheet, int row, int column) { cell(sheet, row, column).textFormat = true; }
    void setBold(int sheet, int row, int column, bool bold);

    // Fits the column's width to the widest text it holds now. Later writes do not widen it
    // until it is fitted again.
    void fitColumn(int sheet, int column);
    // The column's width in characters; kDefaultColumnWidth when it was never fitted.
    double columnWidth(int sheet, int column) const;

    // Number of rows that hold at least one cell.
    int usedRows(int sheet) const;

    // Writes the workbook as an .xlsx file at path (an existing file is replaced). Returns
    // an empty text on success, else the reason it could not be written.
    QString save(const QString &path) const;

    // The value of a text that the spreadsheet application reads as a number in the Russian
    // locale: an optional minus, digits without a leading zero (or a lone 0), an optional
    // comma with digits, an optional exponent as general form writes it ("E-05"); at
    // most 15 digits, so that nothing is rounded away.
    static bool numberText(QStringView text, double *value = nullptr);
    // The width in characters of the default font (Calibri 11) that a text needs in a
    // column (the cell's padding, which the file adds to every width, not included).
    static double fittedWidth(QStringView text, bool bold);

private:
    struct Column {
        double widest = 0;      // widest text now in the column
        bool widestStale = false; // the widest cell was overwritten by a narrower text
        double fitted = 0;      // width set by the last fit, 0 when never fitted
    };
    // A row's cells by column, in column order. Exports write a row from left to right, so
    // a new cell is nearly always appended.
    using Row = std::vector<std::pair<int, SheetCell>>;
    struct Sheet {
        QString name;
        std::map<int, Row> rows;
        std::vector<char16_t> texts; // the cells' texts, one after another
        std::vector<Column> columns;
        QStringView textOf(const SheetCell &c) const {
            return QStringView(texts.data() + c.textAt, qsizetype(c.textLength));
        } // by column; [0] unused, grown as columns are written
        Column &column(int c) {
            if (size_t(c) >= columns.size()) columns.resize(size_t(c) + 1);
            return columns[size_t(c)];
        }
    };
    double widestIn(const Sheet &s, int column) const;

    std::vector<Sheet> sheets_;
};

} // namespace platform
