/*
 * Writes the catalogs behind the operation type, operation and norm windows. Each action first
 * checks for a clash with a count query, then writes through `runCommand` or one of the data
 * module's prepared commands. When the action returns a non-Saved outcome or false, it returns
 * without committing its transaction. Norm edits pick the column's update statement from
 * `NormColumn`, and deleting a norm locks its operation so the last norm cannot be removed by two
 * users at once.
 */
#include "catalogs/catalog_actions.h"

#include "db/data_module.h"
#include "platform/data/field_value.h"

namespace catalogs {

namespace {

// `upper()` on both sides makes the name test ignore letter case.
const QString kTypeNameTaken =
    QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where upper(vid)=upper(:name)");
// The same test without the type's own row, so renaming a type to its own name in another case is
// not a duplicate.
const QString kTypeNameTakenByOther = QStringLiteral(
    "select count(*) as cnt from accounts_dep.vid_oper where upper(vid)=upper(:name) and id<>:id");
const QString kInsertType = QStringLiteral("insert into accounts_dep.vid_oper(vid) values (:vid)");
const QString kUpdateType = QStringLiteral("update accounts_dep.vid_oper set vid=:vid where id=:id");
const QString kDeleteType = QStringLiteral("delete from accounts_dep.vid_oper where id=:id");

const QString kOperationTaken = QStringLiteral(
    "select count(ID) as cnt from accounts_dep.OPER where vid=:vid and naimen=:naimen and i_id=:i_id");
const QString kOperationTakenByOther = QStringLiteral("select count(*) as cnt from accounts_dep.OPER where vid=:vid "
                                                      "and naimen=:naimen and i_id=:i_id and id<>:id");

// The row is inserted with defaults only; `returning id` hands back its key for the column update
// that follows.
const QString kInsertNorm = QStringLiteral("insert into accounts_dep.norm(o_id) values (:o_id) returning id");
const QString kUpdateQuota = QStringLiteral("update accounts_dep.norm set norma=:value where id=:id");
const QString kUpdatePrice = QStringLiteral("update accounts_dep.norm set price=:value where id=:id");
const QString kUpdateBonus = QStringLiteral("update accounts_dep.norm set prize=:value where id=:id");
// The operation is locked first, so that two users deleting its last two norms at once
// cannot leave it without any.
const QString kLockNormsOperation = QStringLiteral(
    "select id from accounts_dep.oper where id=(select o_id from accounts_dep.norm where id=:id) for update");
// Counts every norm of the same operation, the one being deleted included.
const QString kSiblingNorms = QStringLiteral("select count(*) as cnt from accounts_dep.norm "
                                             "where o_id=(select o_id from accounts_dep.norm where id=:id)");
const QString kDeleteNorm = QStringLiteral("delete from accounts_dep.norm where id=:id");

const QString kCnt = QStringLiteral("cnt");

// Maps the key onto the column names of `accounts_dep.OPER`.
QVariantMap operationParams(const OperationKey &key) {
    return {{QStringLiteral("vid"), key.typeId}, {QStringLiteral("naimen"), key.stage}, {QStringLiteral("i_id"), key.productId}};
}

// Bonus and any unlisted value share the last branch, so a statement is always returned.
const QString &normUpdate(NormColumn column) {
    switch (column) {
    case NormColumn::Quota:
        return kUpdateQuota;
    case NormColumn::Price:
        return kUpdatePrice;
    case NormColumn::Bonus:
        break;
    }
    return kUpdateBonus;
}

} // namespace

// A blank name is refused before any transaction or query.
SaveOutcome addOperationType(db::DataModule &dm, const QString &typedName) {
    const QString name = typedName.trimmed();
    if (name.isEmpty()) return SaveOutcome::EmptyName;
    platform::Transaction t(dm.ADO_DB);
    // On a duplicate the transaction is left uncommitted and nothing is inserted.
    if (dm.IsDuplicate(kTypeNameTaken, {{QStringLiteral("name"), name}})) return SaveOutcome::Duplicate;
    dm.runCommand(kInsertType, {{QStringLiteral("vid"), name}});
    t.commit();
    return SaveOutcome::Saved;
}

SaveOutcome renameOperationType(db::DataModule &dm, qint64 typeId, const QString &typedName) {
    const QString name = typedName.trimmed();
    if (name.isEmpty()) return SaveOutcome::EmptyName;
    platform::Transaction t(dm.ADO_DB);
    if (dm.IsDuplicate(kTypeNameTakenByOther, {{QStringLiteral("name"), name}, {QStringLiteral("id"), typeId}}))
        return SaveOutcome::Duplicate;
    // Zero rows updated means the type was deleted by someone else after the window read it.
    if (dm.runCommand(kUpdateType, {{QStringLiteral("vid"), name}, {QStringLiteral("id"), typeId}}) == 0)
        return SaveOutcome::Gone;
    t.commit();
    return SaveOutcome::Saved;
}

// A single statement, run without a transaction of its own.
void deleteOperationType(db::DataModule &dm, qint64 typeId) { dm.runCommand(kDeleteType, {{QStringLiteral("id"), typeId}}); }

// The duplicate test runs before the price text is converted, so a duplicate is reported even when
// the price is not a number.
SaveOutcome addOperation(db::DataModule &dm, const OperationKey &key, const QString &firstPrice) {
    platform::Transaction t(dm.ADO_DB);
    if (dm.IsDuplicate(kOperationTaken, operationParams(key))) return SaveOutcome::Duplicate;
    const double price = platform::toDouble(firstPrice);
    // The prepared insert names its type parameter `oper_vid`, unlike the `vid` of the duplicate
    // query.
    platform::Command &ins = dm.Oper_ins;
    ins.setParam(QStringLiteral("oper_vid"), key.typeId);
    ins.setParam(QStringLiteral("naimen"), key.stage);
    ins.setParam(QStringLiteral("i_id"), key.productId);
    ins.setParam(QStringLiteral("cena_new"), price);
    ins.execute();
    t.commit();
    return SaveOutcome::Saved;
}

SaveOutcome changeOperation(db::DataModule &dm, qint64 operId, const OperationKey &key) {
    platform::Transaction t(dm.ADO_DB);
    QVariantMap params = operationParams(key);
    params.insert(QStringLiteral("id"), operId);
    if (dm.IsDuplicate(kOperationTakenByOther, params)) return SaveOutcome::Duplicate;
    platform::Command &ed = dm.Oper_ed;
    ed.setParam(QStringLiteral("oper_vid"), key.typeId);
    ed.setParam(QStringLiteral("naimen"), key.stage);
    ed.setParam(QStringLiteral("i_id"), key.productId);
    ed.setParam(QStringLiteral("id"), operId);
    // Zero rows changed means the operation no longer exists; the transaction is left uncommitted.
    if (ed.execute() == 0) return SaveOutcome::Gone;
    t.commit();
    return SaveOutcome::Saved;
}

void deleteOperation(db::DataModule &dm, qint64 operId) {
    platform::Command &del = dm.Oper_del;
    del.setParam(QStringLiteral("id"), operId);
    del.execute();
}

QString normField(NormColumn column) {
    switch (column) {
    case NormColumn::Quota:
        return QStringLiteral("norma");
    case NormColumn::Price:
        return QStringLiteral("price");
    case NormColumn::Bonus:
        break;
    }
    return QStringLiteral("prize");
}

// Two statements in one transaction: the insert gives the id, then one update sets the typed
// column. The other columns keep the table's defaults, and if the update fails the new row is not
// committed.
qint64 addNorm(db::DataModule &dm, qint64 operId, NormColumn column, const QVariant &value) {
    platform::Transaction t(dm.ADO_DB);
    platform::Command ins(dm.ADO_DB);
    ins.setSql(kInsertNorm);
    ins.setParam(QStringLiteral("o_id"), operId);
    ins.execute();
    const qint64 id = ins.returned(QStringLiteral("id")).asInt64();
    dm.runCommand(normUpdate(column), {{QStringLiteral("value"), value}, {QStringLiteral("id"), id}});
    t.commit();
    return id;
}

// One update without its own transaction; an id that no longer exists changes nothing and is not
// reported.
void changeNorm(db::DataModule &dm, qint64 normId, NormColumn column, const QVariant &value) {
    dm.runCommand(normUpdate(column), {{QStringLiteral("value"), value}, {QStringLiteral("id"), normId}});
}

// For example, an operation with two norms deleted by two users at once: the first caller locks
// the operation and counts 2, so it deletes. The second waits on the lock, then counts 1 and is
// refused.
bool deleteNorm(db::DataModule &dm, qint64 normId) {
    platform::Transaction t(dm.ADO_DB);
    const QVariantMap id{{QStringLiteral("id"), normId}};
    dm.runControl(kLockNormsOperation, {}, id);
    // A count of 1 or less means this is the operation's last norm, or the norm is already gone;
    // the function returns false without deleting.
    if (dm.controlValue(kSiblingNorms, kCnt, id).asInt64() <= 1) return false;
    dm.runCommand(kDeleteNorm, id);
    t.commit();
    return true;
}

} // namespace catalogs
