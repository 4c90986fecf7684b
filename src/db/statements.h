#pragma once

#include <QString>

// The statements of the data module's shared datasets (the journal of each shift, the
// workers, products, operations and operation types) and the expressions and texts that
// several folders put into statements or show, exactly as they run. A window's own
// statements sit at the top of its file; the timesheet's in timesheet/, the reports' in
// their registry rows.
namespace db {

// Product stage as text: 0 finished product, any other value blanks.
inline const QString kStageExpr =
    QStringLiteral("(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END))");
// The operation as the journal shows it: a correction names, in its place, the entry it
// puts right, "корр. к № 12 от 05.11.2026" (the original's operation is its own).
inline const QString kOperationCaptionExpr = QStringLiteral(
    "case when smena.corr_of is null then vid_oper.vid else 'корр. к № ' || smena.corr_of || ' от ' || "
    "(select to_char(orig.data, 'DD.MM.YYYY') from accounts_dep.smena orig where orig.id = smena.corr_of) end");
// Earnings of one entry: good pieces times price, rounded to kopecks.
inline const QString kJournalSummaExpr =
    QStringLiteral("round((kol_vo::numeric-brak::numeric)*smena.cena::numeric, 2)");

inline const QString kStageFinished = QStringLiteral("Готовая продукция");
inline const QString kStageBlanks = QStringLiteral("Заготовки");
inline QString stageText(int naimen) { return naimen == 0 ? kStageFinished : kStageBlanks; }

// The journal of one shift for one day (parameters data, ok). Shift 1 orders a worker's
// rows by mark, operation type, stage and colour; shifts 2 to 4 by worker name only.
QString journalQuery(int shift);

QString workersQuery();
QString izdelQuery();
QString operQuery();
QString vidOperQuery();

} // namespace db
