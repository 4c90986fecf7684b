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

} // namespace

static DeleteOutcome deleteEntryOnce(db::DataModule &dm, qint64 entryId) {
    platform::Transaction t(dm.ADO_DB);
    platform::Command &del = dm.DelSmena;
    del.params().clear();
    del.setSql(kDeleteEntry);
    del.setParam(QStringLiteral("id"), entryId);
    del.execute();
    if (!del.hasReturned()) return DeleteOutcome::AlreadyGone;
    timesheet::syncTimesheetDay(dm, del.returned(QStringLiteral("w_id")).asInt64(), del.returned(QStringLiteral("smena")).asInt(),
                     del.returned(QStringLiteral("data")).asDate());
    t.commit();
    return DeleteOutcome::Deleted;
}

DeleteOutcome deleteEntry(db::DataModule &dm, qint64 entryId) {
    return platform::retryingSerializationFailure(dm.ADO_DB, [&] { return deleteEntryOnce(dm, entryId); });
}

AcceptOutcome acceptEntry(db::DataModule &dm, qint64 entryId) {
    const int materials =
        dm.controlValue(kCountMaterialRows, QStringLiteral("id_cnt"), {{QStringLiteral("id_smena"), entryId}}).asInt();
    if (materials <= 0) return AcceptOutcome::NoMaterials;
    dm.runControl(kAcceptEntry, {}, {{QStringLiteral("id"), entryId}});
    return AcceptOutcome::Accepted;
}

} // namespace journal
