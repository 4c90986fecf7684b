/*
 * Writes two reports to a spreadsheet through Spreadsheet, reading a Dataset's rows from first to
 * eof. Each export opens a new workbook and returns silently when opening gives −1. It then writes
 * a header and one line per row, reporting progress as rows done out of recordCount, and finally
 * shows the workbook. Column objects are created once per field before the loop.
 */
#include "reports/exports.h"

#include "db/statements.h"
#include "exports/spreadsheet.h"
#include "platform/data/dataset.h"
#include "platform/data/field_value.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/guard.h"

#include <QCoreApplication>

#include <vector>

namespace reports {

using exports::Column;
using exports::generalForm;
using exports::kSheet;
using exports::Repaints;
using exports::reportProgress;
using exports::Spreadsheet;

namespace {

// Operation type with the colour of the work: primer, or a paint colour by number.
QString operationWithColour(const QString &vid, int color) {
    // Colour 1 adds "(грунт)", colour 3 gives "vid (цвет: 3)", and 0 or a negative number leaves
    // the type alone.
    if (color == 1) return vid + QStringLiteral(" (грунт)");
    if (color > 1) return vid + QStringLiteral(" (цвет: ") + QString::number(color) + u')';
    return vid;
}

QString productKindText(ProductKind kind) {
    switch (kind) {
    case ProductKind::Finished: return db::kStageFinished;
    case ProductKind::Blanks: return db::kStageBlanks;
    // All has no text, so the title gets no parenthesised kind.
    case ProductKind::All: break;
    }
    return {};
}

} // namespace

void exportTimesheet(platform::Dataset &H_Tabel, const QString &period, const ExportProgress &progress) {
    platform::Hourglass hourglass;
    Spreadsheet excel(QStringLiteral("Табель ") + period);
    if (excel.ExcelOpen(QString()) == -1) return;
    // The workbook stays hidden while it is filled and is shown at the end.
    excel.ExcelShow(false);

    const int total = H_Tabel.recordCount();
    reportProgress(progress, 0, total);

    // Flags in the order text format, fit column, bold.
    excel.ExcelWriteCell(kSheet, 1, 1, period, true, true, true);
    excel.ExcelWriteCell(kSheet, 1, 2, QStringLiteral("Фамилия И.О."), true, true, true);
    // Column 1 holds names, columns 2–32 days 1–31 and column 33 totals; row 1 holds the period,
    // row 2 the headers, and each row from 3 on one person.
    for (int d = 1; d <= 31; ++d) excel.ExcelWriteCell(kSheet, d + 1, 2, QString::number(d), false, true, true);
    excel.ExcelWriteCell(kSheet, 33, 2, QStringLiteral("Итого"), true, true, true);

    const Column fio(H_Tabel, QStringLiteral("fio"));
    std::vector<Column> days;
    for (int d = 1; d <= 31; ++d) days.emplace_back(H_Tabel, QStringLiteral("sd") + QString::number(d));
    int row = 3;
    int done = 0;
    Repaints repaints;
    for (H_Tabel.first(); !H_Tabel.eof(); H_Tabel.next()) {
        excel.ExcelWriteCell(kSheet, 1, row, fio.value().asString(), true, true, false);
        // The hours of the 31 day fields are summed in 64 bits for the Итого column.
        qint64 sum = 0;
        for (int d = 1; d <= 31; ++d) {
            const qint64 hours = days[size_t(d - 1)].value().asInt64();
            excel.ExcelWriteCell(kSheet, d + 1, row, QString::number(hours), false, true, false);
            sum += hours;
        }
        excel.ExcelWriteCell(kSheet, 33, row, QString::number(sum), false, true, false);
        ++row;
        reportProgress(progress, ++done, total);
        repaints.afterRow();
    }
    excel.ExcelShow(true);
}

QString productionExportTitle(const QDate &from, const QDate &to, ProductKind productKind) {
    const QString kind = productKindText(productKind);
    // The title is the report name, then " (kind)" when the kind has text, then " с " and " по "
    // with both dates in formatDate form.
    return reportName(Report::ProductionExport) + (kind.isEmpty() ? QString() : QStringLiteral(" (") + kind + u')') +
           QStringLiteral(" с ") + platform::formatDate(from) + QStringLiteral(" по ") + platform::formatDate(to);
}

void exportProduction(platform::Dataset &XLS_Rep, const QString &title, const ExportProgress &progress) {
    platform::Hourglass hourglass;
    Spreadsheet excel(title);
    // Unlike the timesheet, this workbook is not hidden while it is filled.
    if (excel.ExcelOpen(QString()) == -1) return;

    const int total = XLS_Rep.recordCount();
    reportProgress(progress, 0, total);

    excel.ExcelWriteValue(kSheet, 1, 1, QStringLiteral("Наименование"));
    excel.ExcelWriteValue(kSheet, 2, 1, QStringLiteral("Операция"));
    excel.ExcelWriteValue(kSheet, 3, 1, QStringLiteral("Вид продукции"));
    excel.ExcelWriteValue(kSheet, 4, 1, QStringLiteral("Коробки"));
    excel.ExcelWriteValue(kSheet, 5, 1, QStringLiteral("Кол-во"));

    const Column nom(XLS_Rep, QStringLiteral("nom")), vid(XLS_Rep, QStringLiteral("vid")),
        color(XLS_Rep, QStringLiteral("color")), naimen(XLS_Rep, QStringLiteral("naimen")),
        mass(XLS_Rep, QStringLiteral("mass")), kolvo(XLS_Rep, QStringLiteral("kolvo"));
    // Row 1 holds the headers, so the data starts at row 2.
    int row = 2;
    int done = 0;
    for (XLS_Rep.first(); !XLS_Rep.eof(); XLS_Rep.next()) {
        excel.ExcelWriteValue(kSheet, 1, row, nom.value().asString());
        excel.ExcelWriteValue(kSheet, 2, row, operationWithColour(vid.value().asString(), color.value().asInt()));
        // The naimen field is an integer, written out as the text stageText gives for it.
        excel.ExcelWriteValue(kSheet, 3, row, db::stageText(naimen.value().asInt()));
        excel.ExcelWriteValue(kSheet, 4, row, generalForm(mass.value()));
        // Pieces in general form like the mass: brigade shares and halves are not cut off.
        excel.ExcelWriteValue(kSheet, 5, row, generalForm(kolvo.value()));
        ++row;
        reportProgress(progress, ++done, total);
    }
    excel.ExcelShow(true);
}

} // namespace reports
