/*
 * Deletes an entry, accepts it, takes back its acceptance or adds a correction to it, each through
 * the data module and each reporting how it ended. Deletion runs in a transaction and then resyncs
 * the timesheet day of the worker, shift and date that the server returned for the deleted row.
 * Before accepting, the entry must have a material row or be a correction that adds no pieces. The
 * other actions pass their parameters to server functions and return what those give back.
 */
#include "journal/entry_row_actions.h"

#include "db/data_module.h"
#include "timesheet/upkeep.h"

namespace journal {

namespace {

const QString kDeleteEntry =
    QStringLiteral("delete from accounts_dep.smena where id=:id returning w_id, smena, data");
const QString kCountMaterialRows =
    QStringLiteral("select count(id) as id_cnt from accounts_dep.smena_gds_use sgu where sgu.id_smena = :id_smena");
const QString kAcceptEntry = QStringLiteral("select accounts_dep.smena__accept_row(:id)\n");
// A correction that adds no pieces consumes nothing and is accepted without materials.
const QString kNeedsNoMaterials = QStringLiteral(
    "select count(*) as cnt from accounts_dep.smena where id = :id and corr_of is not null and kol_vo <= 0");
const QString kTakeBackAcceptance = QStringLiteral("select accounts_dep.smena__take_back_acceptance(:id, cast(:reason as text))");
const QString kAddCorrection = QStringLiteral(
    R"(select accounts_dep.smena__add_correction(cast(:original as integer), cast(:day as date), cast(:shift as integer),
cast(:pieces as double precision), cast(:defects as integer)) as id)");

} // namespace

static DeleteOutcome deleteEntryOnce(db::DataModule &dm, qint64 entryId) {
    platform::Transaction t(dm.ADO_DB);
    platform::Command &del = dm.DelSmena;
    // DelSmena is the data module's shared command, which the journal window also loads with other
    // SQL, so its parameters and text are reset on every attempt.
    del.params().clear();
    del.setSql(kDeleteEntry);
    del.setParam(QStringLiteral("id"), entryId);
    del.execute();
    // No returned row means the id no longer exists, so this returns before the timesheet is
    // touched and before the commit.
    if (!del.hasReturned()) return DeleteOutcome::AlreadyGone;
    timesheet::syncTimesheetDay(dm, del.returned(QStringLiteral("w_id")).asInt64(), del.returned(QStringLiteral("smena")).asInt(),
                     del.returned(QStringLiteral("data")).asDate());
    t.commit();
    return DeleteOutcome::Deleted;
}

DeleteOutcome deleteEntry(db::DataModule &dm, qint64 entryId) {
    // The transaction is created inside deleteEntryOnce, so each run of the lambda starts a fresh
    // one.
    return platform::retryingSerializationFailure(dm.ADO_DB, [&] { return deleteEntryOnce(dm, entryId); });
}

AcceptOutcome acceptEntry(db::DataModule &dm, qint64 entryId) {
    const int materials =
        dm.controlValue(kCountMaterialRows, QStringLiteral("id_cnt"), {{QStringLiteral("id_smena"), entryId}}).asInt();
    // Example: a correction with kol_vo -2 and no materials gives counts 0 and 1, so it is
    // accepted; an ordinary entry with no materials gives 0 and 0 and is refused.
    if (materials <= 0 &&
        dm.controlValue(kNeedsNoMaterials, QStringLiteral("cnt"), {{QStringLiteral("id"), entryId}}).asInt() == 0)
        return AcceptOutcome::NoMaterials;
    dm.runControl(kAcceptEntry, {}, {{QStringLiteral("id"), entryId}});
    return AcceptOutcome::Accepted;
}

void takeBackAcceptance(db::DataModule &dm, qint64 entryId, const QString &reason) {
    dm.runControl(kTakeBackAcceptance, {}, {{QStringLiteral("id"), entryId}, {QStringLiteral("reason"), reason}});
}

qint64 addCorrection(db::DataModule &dm, const Correction &c) {
    return dm
        .controlValue(kAddCorrection, QStringLiteral("id"),
                      {{QStringLiteral("original"), c.original},
                       {QStringLiteral("day"), c.day},
                       {QStringLiteral("shift"), c.shift},
                       {QStringLiteral("pieces"), c.pieces},
                       {QStringLiteral("defects"), c.defects}})
        .asInt64();
}

} // namespace journal
