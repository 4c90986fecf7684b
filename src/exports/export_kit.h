#pragma once

#include "platform/data/dataset.h"
#include "platform/data/field_value.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

// What every spreadsheet export uses: the caption its button shows while it runs, reading
// the exported dataset's fields, numbers in general form. The exports themselves live with
// what they export (reports/exports.h, exports/operations_export.h) and write through
// Spreadsheet (exports/spreadsheet.h).
namespace exports {

// The sheet every export writes into.
inline constexpr int kSheet = 1;

// The caption of an export button while it runs: "Excel (3 из 12)".
QString exportProgressCaption(int done, int total);

// Receives the export button's caption as the export goes on.
using ExportProgress = std::function<void(const QString &caption)>;

// Tells progress, when there is one, that done of total rows are written.
void reportProgress(const ExportProgress &progress, int done, int total);

// A field of the exported dataset, found once by name and read on every row.
class Column {
public:
    Column(const platform::Dataset &d, const QString &name);
    platform::FieldValue value() const;

private:
    const platform::Dataset &d_;
    QString name_;
    int index_;
};

// A number in general form ("2,5", "1E-05"); empty when the database holds none, so that
// a missing price or mass is not shown as 0.
QString generalForm(const platform::FieldValue &v);

// Lets the window repaint an export's progress while it runs: after the first row, then
// some twenty times a second. Repainting after every row took most of a long export's time.
class Repaints {
public:
    void afterRow();

private:
    static constexpr int kIntervalMs = 50;
    QElapsedTimer shown_;
};

} // namespace exports
