/*
 * Holds the datasets and the connection shared by the windows. The constructor installs the
 * refusal rules, gives each dataset its SQL and opens the connection last, with the default
 * connection text. Control is one reused query: runControl runs a statement on it, and
 * controlValue and IsDuplicate build on runControl. Since Control is closed again when runControl
 * returns, results must be read inside the callback. runCommand executes on a separate command
 * over ADO_DB.
 */
#include "db/data_module.h"

#include "db/refusals.h"
#include "db/statements.h"
#include "platform/data/afterwards.h"

namespace db {

DataModule::DataModule(const ConnectionDefaults &defaults, QObject *parent) : QObject(parent), defaults_(defaults) {
    setObjectName(QStringLiteral("DataModule6"));
    platform::setRefusalRules(refusals());

    Smena1.setSql(db::journalQuery(1));
    Smena2.setSql(db::journalQuery(2));
    Smena3.setSql(db::journalQuery(3));
    Smena4.setSql(db::journalQuery(4));
    Workers.setSql(db::workersQuery());
    Izdel.setSql(db::izdelQuery());
    Oper.setSql(db::operQuery());
    Vid_oper.setSql(db::vidOperQuery());
    Oper_ins.setSql(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) \r\n"
                                   "values (:oper_vid, :naimen, :i_id, :cena_new)\r\n"));
    Oper_ed.setSql(QStringLiteral("update accounts_dep.oper set vid=:oper_vid, naimen=:naimen,  i_id=:i_id where id=:id"));
    Oper_del.setSql(QStringLiteral("delete from accounts_dep.oper where id=:id"));

    // The connection text comes from the defaults copied in at construction, so later changes to
    // the caller's defaults do not reach this connection.
    ADO_DB.setConnectionString(defaultConnectionText(defaults_));
    ADO_DB.open();
}

platform::Dataset &DataModule::journalQuery(int shift) {
    // Any shift other than 2, 3 or 4, such as 0 or 5, gets Smena1.
    switch (shift) {
    case 2:
        return Smena2;
    case 3:
        return Smena3;
    case 4:
        return Smena4;
    default:
        return Smena1;
    }
}

bool DataModule::IsDuplicate(const QString &statement, const QVariantMap &params) {
    // The statement must return a column named cnt, and any count above zero means a duplicate.
    return controlValue(statement, QStringLiteral("cnt"), params).asInt64() > 0;
}

void DataModule::runControl(const QString &statement, const std::function<void(platform::Dataset &)> &read,
                            const QVariantMap &params) {
    // Afterwards closes Control when runControl leaves, also when open or read throws, so the
    // shared query does not stay open between calls.
    platform::Afterwards closer([this] { Control.close(); });
    // The previous statement and parameters are cleared because the same Control serves every
    // call.
    Control.close();
    Control.clearSql();
    Control.params().clear();
    Control.addSql(statement);
    Control.setParams(params);
    Control.open();
    if (read) read(Control);
}

int DataModule::runCommand(const QString &statement, const QVariantMap &params) {
    platform::Command c(ADO_DB);
    c.setSql(statement);
    c.setParams(params);
    // Returns whatever execute reports, and Control is left untouched.
    return c.execute();
}

platform::FieldValue DataModule::controlValue(const QString &statement, const QString &field, const QVariantMap &params) {
    platform::FieldValue value;
    runControl(
        statement, [&](platform::Dataset &q) { if (!q.isEmpty()) value = q.field(field); }, params);
    return value;
}

} // namespace db
