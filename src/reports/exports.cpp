#include "reports/exports.h"

#include "db/statements.h"
#include "platform/data/dataset.h"
#include "platform/data/field_value.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/guard.h"
#include "reports/spreadsheet.h"

#include <QCoreApplication>

#include <vector>

namespace reports {

namespace {

// A field of the exported dataset, found once by name and read on every row.
class Column {
public:
    Column(const platform::Dataset &d, const QString &name) : d_(d), name_(name), index_(d.fieldIndex(name)) {
        if (index_ < 0) d.field(name); // the dataset's own error for a field it lacks
    }
    platform::FieldValue value() const { return platform::FieldValue(name_, d_.valueAt(d_.recNo() - 1, index_)); }

private:
    const platform::Dataset &d_;
    QString name_;
    int index_;
};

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

    const Column fio(H_Tabel, QStringLiteral("fio"));
    std::vector<Column> days;
    for (int d = 1; d <= 31; ++d) days.emplace_back(H_Tabel, QStringLiteral("sd") + QString::number(d));
    int row = 3;
    int done = 0;
    for (H_Tabel.first(); !H_Tabel.eof(); H_Tabel.next()) {
        excel.ExcelWriteCell(kSheet, 1, row, fio.value().asString(), true, true, false);
        qint64 sum = 0;
        for (int d = 1; d <= 31; ++d) {
            const qint64 hours = days[size_t(d - 1)].value().asInt64();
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
    return reportName(Report::ProductionExport) + (kind.isEmpty() ? QString() : QStringLiteral(" (") + kind + u')') +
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

    const Column nom(XLS_Rep, QStringLiteral("nom")), vid(XLS_Rep, QStringLiteral("vid")),
        color(XLS_Rep, QStringLiteral("color")), naimen(XLS_Rep, QStringLiteral("naimen")),
        mass(XLS_Rep, QStringLiteral("mass")), kolvo(XLS_Rep, QStringLiteral("kolvo"));
    int row = 2;
    int done = 0;
    for (XLS_Rep.first(); !XLS_Rep.eof(); XLS_Rep.next()) {
        excel.ExcelWriteValue(kSheet, 1, row, nom.value().asString());
        excel.ExcelWriteValue(kSheet, 2, row, operationWithColour(vid.value().asString(), color.value().asInt()));
        excel.ExcelWriteValue(kSheet, 3, row, db::stageText(naimen.value().asInt()));
        excel.ExcelWriteValue(kSheet, 4, row, generalForm(mass.value()));
        // Pieces in general form like the mass: brigade shares and halves are not cut off.
        excel.ExcelWriteValue(kSheet, 5, row, generalForm(kolvo.value()));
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

    const Column marka(XLS_Rep, QStringLiteral("MARKA")), vid(XLS_Rep, QStringLiteral("VID")),
        cena(XLS_Rep, QStringLiteral("cena")), naimen(XLS_Rep, QStringLiteral("naimen"));
    int row = 2;
    for (XLS_Rep.first(); !XLS_Rep.eof(); XLS_Rep.next()) {
        excel.ExcelWriteValue(kSheet, 1, row, marka.value().asString());
        excel.ExcelWriteValue(kSheet, 2, row, vid.value().asString());
        excel.ExcelWriteValue(kSheet, 3, row, generalForm(cena.value()));
        excel.ExcelWriteValue(kSheet, 4, row, db::stageText(naimen.value().asInt()));
        ++row;
    }
    excel.ExcelShow(true);
}

} // namespace reports
