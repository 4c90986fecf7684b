/*
 * Writes each record of the given dataset into a new workbook, one row per record under a header
 * row in row 1, then saves the workbook and opens it. Each record fills four columns in a fixed
 * order.
 */
#include "exports/operations_export.h"

#include "db/statements.h"
#include "exports/export_kit.h"
#include "exports/spreadsheet.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/guard.h"

namespace exports {

void exportOperations(platform::Dataset &XLS_Rep) {
    platform::Hourglass hourglass;
    Spreadsheet excel(QStringLiteral("Операции ") + platform::formatDate(platform::Clock::today()));
    // ExcelOpen has already shown its own error box, so a failed open just ends the export.
    if (excel.ExcelOpen(QString()) == -1) return;

    excel.ExcelWriteValue(kSheet, 1, 1, QStringLiteral("Марка"));
    excel.ExcelWriteValue(kSheet, 2, 1, QStringLiteral("Операция"));
    excel.ExcelWriteValue(kSheet, 3, 1, QStringLiteral("Цена"));
    excel.ExcelWriteValue(kSheet, 4, 1, QStringLiteral("Вид"));

    // The four Column objects are built once before the loop and read through value() as the
    // dataset's cursor moves.
    const Column marka(XLS_Rep, QStringLiteral("MARKA")), vid(XLS_Rep, QStringLiteral("VID")),
        cena(XLS_Rep, QStringLiteral("cena")), naimen(XLS_Rep, QStringLiteral("naimen"));
    int row = 2;
    // The loop leaves XLS_Rep at eof. If anything throws before ExcelShow, the Spreadsheet
    // destructor removes the empty file that was reserved.
    for (XLS_Rep.first(); !XLS_Rep.eof(); XLS_Rep.next()) {
        excel.ExcelWriteValue(kSheet, 1, row, marka.value().asString());
        excel.ExcelWriteValue(kSheet, 2, row, vid.value().asString());
        excel.ExcelWriteValue(kSheet, 3, row, generalForm(cena.value()));
        excel.ExcelWriteValue(kSheet, 4, row, db::stageText(naimen.value().asInt()));
        ++row;
    }
    excel.ExcelShow(true);
}

} // namespace exports
