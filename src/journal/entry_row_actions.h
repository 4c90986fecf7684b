#pragma once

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

// Accepts the entry through the server's acceptance function once it has a material row.
AcceptOutcome acceptEntry(db::DataModule &dm, qint64 entryId);

} // namespace journal
