#include "reports/exports.h"

#include "db/statements.h"
#include "platform/data/dataset.h"
#include "platform/data/field_value.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/guard.h"
#include "reports/spreadsheet.h"

#include <QCoreApplication>

namespace reports {

namespace {

// A number in general form ("2,5", "1E-05"); empty when the database holds none, so that
// a missing price or mass is not shown as 0.
QString generalForm(const platform::FieldValue &v) { return v.isNull() ? QString() : platform::formatNumber(v.asDouble()); }

void report(const ExportProgress &progress, int done, int total) {
    if (progress) progress(exportProgressCaption(done, total));
}

// Operation type with the colour of the work: primer, or a paint colour by number.
QString operationWithColour(const QString &vid, int color) {
    if (color == 1) return vid + QStringLiteral(" (грунт)");
    if (color > 1) return vid + QStringLiteral(" (цвет: ") + QString::number(color) + u')';
    return vid;
}

QString productKindText(ProductKind kind) {
    switch (kind) {
    case ProductKind::Finished: return db::kStageFinished;
    case ProductKind::Blanks: return db::kStageBlanks;
    case ProductKind::All: break;
    }
    return {};
}

constexpr int kSheet = 1;

} // namespace

QString exportProgressCaption(int done, int total) {
    return QStringLiteral("Excel (") + QString::number(done) + QStringLiteral(" из ") + QString::number(total) + u')';
}

void exportTimesheet(platform::Dataset &H_Tabel, const QString &period, const ExportProgress &progress) {
    platform::Hourglass hourglass;
    Spreadsheet excel(QStringLiteral("Табель ") + period);
    if (excel.ExcelOpen(QString()) == -1) return;
    excel.ExcelShow(false);

    const int total = H_Tabel.recordCount();
    report(progress, 0, total);

    // Flags in the order text format, fit column, bold.
    excel.ExcelWriteCell(kSheet, 1, 1, period, true, true, true);
    excel.ExcelWriteCell(kSheet, 1, 2, QStringLiteral("Фамилия И.О."), true, true, true);
    for (int d = 1; d <= 31; ++d) excel.ExcelWriteCell(kSheet, d + 1, 2, QString::number(d), false, true, true);
    excel.ExcelWriteCell(kSheet, 33, 2, QStringLiteral("Итого"), true, true, true);

    QStringList dayFields;
    for (int d = 1; d <= 31; ++d) dayFields << QStringLiteral("sd") + QString::number(d);
    int row = 3;
    int done = 0;
    for (H_Tabel.first(); !H_Tabel.eof(); H_Tabel.next()) {
        excel.ExcelWriteCell(kSheet, 1, row, H_Tabel.field(QStringLiteral("fio")).asString(), true, true, false);
        qint64 sum = 0;
        for (int d = 1; d <= 31; ++d) {
            const qint64 hours = H_Tabel.field(dayFields[d - 1]).asInt64();
            excel.ExcelWriteCell(kSheet, d + 1, row, QString::number(hours), false, true, false);
            sum += hours;
        }
        excel.ExcelWriteCell(kSheet, 33, row, QString::number(sum), false, true, false);
        ++row;
        report(progress, ++done, total);
        QCoreApplication::processEvents();
    }
    excel.ExcelShow(true);
}

QString productionExportTitle(const QDate &from, const QDate &to, ProductKind productKind) {
    const QString kind = productKindText(productKind);
    return QStringLiteral("Отчет по продукции") + (kind.isEmpty() ? QString() : QStringLiteral(" (") + kind + u')') +
           QStringLiteral(" с ") + platform::formatDate(from) + QStringLiteral(" по ") + platform::formatDate(to);
}

void exportProduction(platform::Dataset &XLS_Rep, const QString &title, const ExportProgress &progress) {
    platform::Hourglass hourglass;
    Spreadsheet excel(title);
    if (excel.ExcelOpen(QString()) == -1) return;

    const int total = XLS_Rep.recordCount();
    report(progress, 0, total);

    excel.ExcelWriteValue(kSheet, 1, 1, QStringLiteral("Наименование"));
    excel.ExcelWriteValue(kSheet, 2, 1, QStringLiteral("Операция"));
    excel.ExcelWriteValue(kSheet, 3, 1, QStringLiteral("Вид продукции"));
    excel.ExcelWriteValue(kSheet, 4, 1, QStringLiteral("Коробки"));
    excel.ExcelWriteValue(kSheet, 5, 1, QStringLiteral("Кол-во"));

    int row = 2;
    int done = 0;
    for (XLS_Rep.first(); !XLS_Rep.eof(); XLS_Rep.next()) {
        excel.ExcelWriteValue(kSheet, 1, row, XLS_Rep.field(QStringLiteral("nom")).asString());
        excel.ExcelWriteValue(kSheet, 2, row,
                              operationWithColour(XLS_Rep.field(QStringLiteral("vid")).asString(),
                                                  XLS_Rep.field(QStringLiteral("color")).asInt()));
        excel.ExcelWriteValue(kSheet, 3, row, db::stageText(XLS_Rep.field(QStringLiteral("naimen")).asInt()));
        excel.ExcelWriteValue(kSheet, 4, row, generalForm(XLS_Rep.field(QStringLiteral("mass"))));
        // Pieces in general form like the mass: brigade shares and halves are not cut off.
        excel.ExcelWriteValue(kSheet, 5, row, generalForm(XLS_Rep.field(QStringLiteral("kolvo"))));
        ++row;
        report(progress, ++done, total);
    }
    excel.ExcelShow(true);
}

void exportOperations(platform::Dataset &XLS_Rep) {
    platform::Hourglass hourglass;
    Spreadsheet excel(QStringLiteral("Операции ") + platform::formatDate(platform::Clock::today()));
    if (excel.ExcelOpen(QString()) == -1) return;

    excel.ExcelWriteValue(kSheet, 1, 1, QStringLiteral("Марка"));
    excel.ExcelWriteValue(kSheet, 2, 1, QStringLiteral("Операция"));
    excel.ExcelWriteValue(kSheet, 3, 1, QStringLiteral("Цена"));
    excel.ExcelWriteValue(kSheet, 4, 1, QStringLiteral("Вид"));

    int row = 2;
    for (XLS_Rep.first(); !XLS_Rep.eof(); XLS_Rep.next()) {
        excel.ExcelWriteValue(kSheet, 1, row, XLS_Rep.field(QStringLiteral("MARKA")).asString());
        excel.ExcelWriteValue(kSheet, 2, row, XLS_Rep.field(QStringLiteral("VID")).asString());
        excel.ExcelWriteValue(kSheet, 3, row, generalForm(XLS_Rep.field(QStringLiteral("cena"))));
        excel.ExcelWriteValue(kSheet, 4, row, db::stageText(XLS_Rep.field(QStringLiteral("naimen")).asInt()));
        ++row;
    }
    excel.ExcelShow(true);
}

} // namespace reports
