#pragma once

#include "platform/data/dataset.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class DataGrid;
class DatasetModel;
} // namespace platform

namespace db {
class DataModule;
}

namespace journal {

// The history window (THistoryForm): read from the change log, newest first, every change of
// one entry (its own, its materials' and its brigade's), or of every entry that was on
// one day and shift, deleted ones included. Who (the name typed in the program and the
// server's login), when, what, and the fields that changed. Read-only. From an accepted
// entry of a closed month an accepting user asks here for a correction: the window
// closes with Accepted and CorrectionOf names the entry.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit HistoryWindow(db::DataModule &dm, QWidget *parent = nullptr);

    // Reads the history of entry entryId; correction says whether "Корректировка" is offered.
    void prepareForEntry(qint64 entryId, bool correction);
    // Reads the history of the day and shift.
    void prepareForDay(const QDate &day, int shift);

    // The entry a correction was asked for (0: none).
    qint64 CorrectionOf = 0;

    QLabel *titleLabel;
    platform::DataGrid *grid;
    QPushButton *correctionButton; // "Корректировка"
    QPushButton *closeButton;      // "Закрыть"

    platform::Dataset history;

public slots:
    void askForCorrection();

private:
    void reopen();

    qint64 entryId_ = 0;
    platform::DatasetModel *source_;
};

} // namespace journal
