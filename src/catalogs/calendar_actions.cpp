/*
 * Writes to the production calendar and the surcharge factor tables, each write in its own
 * transaction on the data module's connection. Days and factors are upserts keyed on the day, or
 * on kind plus start date, so saving the same key twice changes the existing row. Deleting a
 * factor locks the whole surcharge table first, then deletes only when an earlier factor of the
 * same kind exists.
 */
#include "catalogs/calendar_actions.h"

#include "db/data_module.h"

namespace catalogs {

namespace {

// The conflict on `day` turns a second save of the same day into an update of its kind and note.
const QString kSaveDay = QStringLiteral(
    "insert into accounts_dep.prod_calendar(day, day_off, note) values (:day, :day_off, :note) "
    "on conflict (day) do update set day_off = excluded.day_off, note = excluded.note");
const QString kDeleteDay = QStringLiteral("delete from accounts_dep.prod_calendar where id = :id");
// Keyed on kind and start date: saving an existing pair only replaces the factor.
const QString kSaveSurcharge = QStringLiteral(
    "insert into accounts_dep.surcharge(kind, valid_from, factor) values (:kind, :valid_from, :factor) "
    "on conflict (kind, valid_from) do update set factor = excluded.factor");
// The factor unless an earlier one of its kind exists, locked against a concurrent delete.
const QString kDeleteLaterSurcharge = QStringLiteral(
    "delete from accounts_dep.surcharge s where s.id = :id and exists (select from accounts_dep.surcharge e "
    "where e.kind = s.kind and e.valid_from < s.valid_from)");
// SHARE ROW EXCLUSIVE conflicts with itself in PostgreSQL, so two concurrent deletes of factors
// run one after the other, each seeing the other's result.
const QString kLockSurcharges = QStringLiteral("lock table accounts_dep.surcharge in share row exclusive mode");

} // namespace

// A kind not listed here is shown as its database name.
QString surchargeCaption(const QString &kind) {
    if (kind == kWeekendSurcharge) return QStringLiteral("Выходной и праздник");
    if (kind == kThirdShiftSurcharge) return QStringLiteral("Третья смена");
    if (kind == kOvertimeSurcharge) return QStringLiteral("Переработка");
    return kind;
}

// The note is stored trimmed, so a note of only spaces is stored as an empty string.
void saveCalendarDay(db::DataModule &dm, const QDate &day, bool dayOff, const QString &note) {
    platform::Transaction t(dm.ADO_DB);
    dm.runCommand(kSaveDay, {{QStringLiteral("day"), day},
                             {QStringLiteral("day_off"), dayOff},
                             {QStringLiteral("note"), note.trimmed()}});
    t.commit();
}

void deleteCalendarDay(db::DataModule &dm, qint64 id) {
    platform::Transaction t(dm.ADO_DB);
    dm.runCommand(kDeleteDay, {{QStringLiteral("id"), id}});
    t.commit();
}

void saveSurcharge(db::DataModule &dm, const QString &kind, const QDate &from, double factor) {
    platform::Transaction t(dm.ADO_DB);
    dm.runCommand(kSaveSurcharge, {{QStringLiteral("kind"), kind},
                                   {QStringLiteral("valid_from"), from},
                                   {QStringLiteral("factor"), factor}});
    t.commit();
}

bool deleteSurcharge(db::DataModule &dm, qint64 id) {
    platform::Transaction t(dm.ADO_DB);
    // Two economists deleting the two earliest factors of a kind at once would leave none.
    dm.runCommand(kLockSurcharges);
    // The delete affects zero rows when no earlier factor of the same kind exists or the id is
    // gone. For example, with factors of one kind from dates A < B, deleting A's row removes
    // nothing and returns false, while deleting B's row succeeds.
    const bool deleted = dm.runCommand(kDeleteLaterSurcharge, {{QStringLiteral("id"), id}}) > 0;
    t.commit();
    return deleted;
}

} // namespace catalogs
