/*
 * Reads an xlsx workbook by running tests/support/read-xlsx and parsing the JSON it prints. The
 * JSON is an array of sheets, each with a name, max_row, cells keyed by A1-style address and
 * column widths keyed by letters. Lookups convert a 1-based row and column into such an address. A
 * failure to read adds a non-fatal failure and yields no sheets.
 */
#include "support/xlsx_reader.h"

#include "support/test_db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

// Bijective base 26: 1→A, 26→Z, 27→AA. For 28, (27 % 26) gives B, then c becomes 27 / 26 = 1,
// which gives A, producing "AB". Zero or a negative number gives an empty string.
QString columnLetters(int column) {
    QString s;
    for (int c = column; c > 0; c = (c - 1) / 26) s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

// Row 3, column 2 gives "B3".
QString cellAddress(int row, int column) { return columnLetters(column) + QString::number(row); }

const XlsxCell *XlsxSheet::at(int row, int column) const {
    auto it = cells.constFind(cellAddress(row, column));
    return it == cells.constEnd() ? nullptr : &it.value();
}

// A missing cell yields a shared, default-built cell after the failure is recorded, so the test
// can keep reading.
const XlsxCell &XlsxSheet::cell(int row, int column) const {
    if (const XlsxCell *c = at(row, column)) return *c;
    ADD_FAILURE() << "no cell " << cellAddress(row, column).toStdString() << " in sheet " << name.toStdString();
    static const XlsxCell missing;
    return missing;
}

// Missing and null cells read as empty. Numbers print with 15 significant digits, so 8.5 gives
// "8.5" and 3 gives "3".
QString XlsxSheet::text(int row, int column) const {
    const XlsxCell *c = at(row, column);
    if (!c || !c->value.isValid() || c->value.isNull()) return {};
    if (c->number) return QString::number(c->value.toDouble(), 'g', 15);
    return c->value.toString();
}

// A column with no recorded width gives 0.
double XlsxSheet::width(int column) const { return widths.value(columnLetters(column), 0); }

std::vector<XlsxSheet> readXlsx(const QString &path) {
    QProcess p;
    p.start(sourcePath(QStringLiteral("tests/support/read-xlsx")), {path});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "the reader cannot read " << path.toStdString() << ":\n"
                      << p.readAllStandardError().toStdString();
        return {};
    }
    std::vector<XlsxSheet> out;
    const QJsonArray sheets = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue &sv : sheets) {
        const QJsonObject so = sv.toObject();
        XlsxSheet s;
        s.name = so.value(QStringLiteral("name")).toString();
        s.maxRow = so.value(QStringLiteral("max_row")).toInt();
        const QJsonObject cells = so.value(QStringLiteral("cells")).toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QJsonObject co = it.value().toObject();
            XlsxCell c;
            // A cell is numeric only when its "t" field is "n"; its value is then converted to
            // double, so whole numbers compare as doubles.
            c.number = co.value(QStringLiteral("t")).toString() == QStringLiteral("n");
            c.value = co.value(QStringLiteral("v")).toVariant();
            if (c.number && c.value.isValid() && !c.value.isNull()) c.value = c.value.toDouble();
            c.format = co.value(QStringLiteral("fmt")).toString();
            c.bold = co.value(QStringLiteral("bold")).toBool();
            s.cells.insert(it.key(), c);
        }
        const QJsonObject widths = so.value(QStringLiteral("widths")).toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it) s.widths.insert(it.key(), it.value().toDouble());
        out.push_back(s);
    }
    return out;
}

// Any count other than one, zero included, fails and returns an empty default sheet.
XlsxSheet onlySheet(const QString &path) {
    std::vector<XlsxSheet> sheets = readXlsx(path);
    if (sheets.size() == 1) return sheets[0];
    ADD_FAILURE() << path.toStdString() << " holds " << sheets.size() << " sheets, not one";
    return {};
}

} // namespace testsupport
