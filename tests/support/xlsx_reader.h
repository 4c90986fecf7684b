#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <vector>

namespace testsupport {

// A cell as an independent reader (openpyxl) sees it in a written .xlsx file.
struct XlsxCell {
    QVariant value;  // a double for numbers, a QString for texts
    bool number = false;
    QString format;  // "General", "@" …
    bool bold = false;
};

struct XlsxSheet {
    QString name;
    QMap<QString, XlsxCell> cells; // by address ("A1")
    QMap<QString, double> widths;  // set column widths by letter ("A")
    int maxRow = 0;

    // The cell at row and column (from 1); nullptr when the file holds nothing there.
    const XlsxCell *at(int row, int column) const;
    // The cell at row and column that the test expects to be there: when the file holds
    // nothing there, the test fails naming the cell and reads an empty cell instead.
    const XlsxCell &cell(int row, int column) const;
    // The cell's value as text ("" for none; numbers without a trailing ".0").
    QString text(int row, int column) const;
    // The width set for a column, 0 when none is set.
    double width(int column) const;
};

// "A1" for row 1, column 1; "AG2" for row 2, column 33.
QString cellAddress(int row, int column);
QString columnLetters(int column);

// Reads the workbook at path; fails the test (and returns nothing) when the reader cannot.
std::vector<XlsxSheet> readXlsx(const QString &path);
// The one sheet of the workbook at path; fails the test (and returns an empty sheet) when
// the workbook cannot be read or holds another number of sheets.
XlsxSheet onlySheet(const QString &path);

} // namespace testsupport
