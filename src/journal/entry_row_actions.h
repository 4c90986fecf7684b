#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace db {
class DataModule;
}

// The actions on an entry as a row of the journal, deleting and accepting it, without a
// window: each runs its statements in one transaction on the data module's connection and
// says how it ended.
namespace journal {

enum class DeleteOutcome {
    Deleted,     // the entry is gone and its worker's day in the timesheet is corrected
    AlreadyGone, // another client had deleted it first; nothing was changed
};

// Deletes the entry and corrects the timesheet day of the row that was actually deleted
// (its worker, shift and date as the server returned them, whatever a snapshot showed).
DeleteOutcome deleteEntry(db::DataModule &dm, qint64 entryId);

enum class AcceptOutcome {
    Accepted,
    NoMaterials, // the entry has no material row yet and cannot be accepted
};

// Accepts the entry through the server's acceptance function once it has a material row
// (a correction that adds no pieces needs none).
AcceptOutcome acceptEntry(db::DataModule &dm, qint64 entryId);

// Takes back the acceptance of an entry of an open month, with the reason; the server
// logs it, and refuses it to anybody but the accepting users and in a closed month.
void takeBackAcceptance(db::DataModule &dm, qint64 entryId, const QString &reason);

// A correction of an accepted entry of a closed month (original), dated day in an open
// month: the signed differences of pieces and defects, no hours. Returns its id.
struct Correction {
    qint64 original = 0;
    QDate day;
    int shift = 1;
    double pieces = 0;
    int defects = 0;
};
qint64 addCorrection(db::DataModule &dm, const Correction &c);

} // namespace journal
