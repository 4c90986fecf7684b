/*
 * Writes journal entries and their dependent rows on the data module's connection. saveEntry reads
 * the day's surcharge factors unless the price is already stored, then inserts or updates the
 * SMENA row. It then updates the timesheet for the day the entry is on and any day it left,
 * reopens the shift's journal query and commits. The whole save is rerun on a serialization
 * failure. Material rows, brigade rows, participation and division each run one statement in a
 * transaction of their own, and addMaterial also retries and maps the batch trigger's SQLSTATE to
 * a result.
 */
#include "journal/entry_actions.h"

#include "db/data_module.h"
#include "timesheet/upkeep.h"
#include "platform/data/db_error.h"
#include "platform/widgets/clock.h"

#include <optional>
#include <vector>

namespace journal {

namespace {

// A new entry gets color 0, ok 'no', prize 0 and zeros in the three consumption fields. Its id
// comes back through RETURNING.
const QString kInsertEntry = QStringLiteral(
    "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, prize, "
    "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(:w_id, :i_id, :o_id, :cena, :kol_vo, :brak, "
    ":data, :smena, 0, :time, :vvod, 'no', 0, :id_doc, :id_doc_item, 0, 0, 0) returning id");
// The day the entry is on before the update; the row stays locked until the save ends.
const QString kEntryDay =
    QStringLiteral("select w_id, smena, data from accounts_dep.smena where id=:id for update");
// An update leaves ok untouched. It resets color, prize and the consumption fields to 0 and sets
// vvod to the date of this save.
const QString kUpdateEntry = QStringLiteral(
    "update accounts_dep.SMENA set w_id=:w_id, i_id=:i_id, o_id=:o_id, cena=:cena, kol_vo=:kol_vo, brak=:brak, "
    "data=:data, smena=:smena, color=0, time=:time, vvod=:vvod, prize=0, id_doc=:id_doc, id_doc_item=:id_doc_item, "
    "f_gds_qty_use=0, id_gds_use=0, id_cons_use=0 where id=:id");
const QString kInsertMaterial = QStringLiteral(
    "insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) "
    "values(:id_smena, :id_gds_use, :f_qty_use, :id_cons_use)");
const QString kDeleteMaterial = QStringLiteral("delete from accounts_dep.smena_gds_use where id=:id");
const QString kInsertPerson =
    QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values(:s_id,:p_id)");
const QString kDeletePerson = QStringLiteral("delete from accounts_dep.person_temp where id=:id");
const QString kEntryParticipation = QStringLiteral("update accounts_dep.smena set ktu=:ktu where id=:id");
// The id_smena condition keeps a brigade row of another entry from being changed. Such a call
// changes 0 rows.
const QString kMemberParticipation =
    QStringLiteral("update accounts_dep.person_temp set ktu=:ktu where id=:id and id_smena=:s_id");
const QString kDivide = QStringLiteral("select accounts_dep.divide_between_person(:s_id)");
const QString kSurcharges =
    QStringLiteral("select weekend, shift3, overtime from accounts_dep.surcharges(:day)");

} // namespace

Surcharges surchargesOn(db::DataModule &dm, const QDate &day) {
    Surcharges s;
    dm.runControl(
        kSurcharges,
        [&](platform::Dataset &q) {
            // The factors come from the row returned by accounts_dep.surcharges(:day).
            s.weekend = q.field(QStringLiteral("weekend")).asDouble();
            s.thirdShift = q.field(QStringLiteral("shift3")).asDouble();
            s.overtime = q.field(QStringLiteral("overtime")).asDouble();
        },
        {{QStringLiteral("day"), day}});
    return s;
}

double priceFactor(bool weekend, int shift, const Surcharges &factors) {
    // For example, a weekday shift 3 with thirdShift 1.2 gives 1.2. Shifts 1 and 2 on a weekday
    // give 1. Shifts 3 and 4 never apply together.
    double factor = weekend ? factors.weekend : 1.0;
    if (shift == 3) factor *= factors.thirdShift;
    if (shift == 4) factor *= factors.overtime;
    return factor;
}

QString priceText(double price) {
    // QString::number is not localised, so the point is always '.'. For example, 3 gives "3.0000",
    // then "3.", then "3". 12.5 gives "12.5".
    QString s = QString::number(price, 'f', 4);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    // A tiny negative such as -0.00001 rounds to "-0.0000" and trims to "-0". It is shown as "0".
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

double storedPrice(const EntryPrice &price, bool weekend, int shift, const Surcharges &factors) {
    const double value = price.stored ? price.value : price.value * priceFactor(weekend, shift, factors);
    // Going through the text makes the saved price equal the 4-decimal form. For example, 10 ×
    // 1.15 is 11.499999999999998 in double arithmetic, which becomes "11.5" and then 11.5.
    return priceText(value).toDouble();
}

static SaveResult saveEntryOnce(db::DataModule &dm, qint64 entryId, const EntryFields &f) {
    SaveResult result;
    // The factors are read inside the same transaction as the write and the timesheet upkeep.
    platform::Transaction t(dm.ADO_DB);
    // A stored price keeps the factors it was saved with.
    const Surcharges factors = f.price.stored ? Surcharges{} : surchargesOn(dm, f.date);
    result.price = storedPrice(f.price, f.weekend, f.shift, factors);
    const QVariantMap values{
        {QStringLiteral("w_id"), f.workerId},
        {QStringLiteral("i_id"), f.productId},
        {QStringLiteral("o_id"), f.operId},
        {QStringLiteral("cena"), result.price},
        {QStringLiteral("kol_vo"), f.quantity},
        {QStringLiteral("brak"), f.defects},
        {QStringLiteral("data"), f.date},
        {QStringLiteral("smena"), f.shift},
        {QStringLiteral("time"), f.hours},
        {QStringLiteral("vvod"), platform::Clock::today()},
        {QStringLiteral("id_doc"), f.requisitionId},
        {QStringLiteral("id_doc_item"), f.lineId},
    };

    // days starts with the day the entry is now on. An update adds the day it was on, which may be
    // the same day.
    std::vector<timesheet::TimesheetDay> days{{f.workerId, f.shift, f.date}};
    if (entryId == 0) {
        platform::Command insert(dm.ADO_DB);
        insert.setSql(kInsertEntry);
        insert.setParams(values);
        insert.execute();
        result.entryId = insert.returned(QStringLiteral("id")).asInt64();
    } else {
        std::optional<timesheet::TimesheetDay> left;
        dm.runControl(
            kEntryDay,
            [&](platform::Dataset &q) {
                // The query returns no row when another client has deleted the entry. left then
                // stays empty.
                if (!q.isEmpty())
                    left = timesheet::TimesheetDay{q.field(QStringLiteral("w_id")).asInt64(), q.field(QStringLiteral("smena")).asInt(),
                               q.field(QStringLiteral("data")).asDate()};
            },
            {{QStringLiteral("id"), entryId}});
        // This returns before any write and without commit. The result still carries the id and
        // the computed price.
        if (!left) return {SaveOutcome::Gone, entryId, result.price};
        QVariantMap update = values;
        update.insert(QStringLiteral("id"), entryId);
        dm.runCommand(kUpdateEntry, update);
        result.entryId = entryId;
        days.push_back(*left);
    }

    timesheet::upkeepAfterSave(dm, std::move(days));

    platform::Dataset &journal = dm.journalQuery(f.shift);
    // The record number is taken before close, because reopening loses the cursor position.
    const int recNo = journal.recNo();
    journal.close();
    journal.open();
    // After an update the cursor returns to the same record number, not to the entry. If the edit
    // moved the entry within the list, the cursor stays on whatever row now holds that number.
    if (entryId == 0)
        journal.locate(QStringLiteral("id"), result.entryId);
    else if (!journal.isEmpty() && recNo >= 1)
        journal.setRecNo(recNo);

    // Commit comes last, so a throw from the upkeep or the re-read leaves nothing of the save.
    t.commit();
    return result;
}

SaveResult saveEntry(db::DataModule &dm, qint64 entryId, const EntryFields &f) {
    // Each retry reruns saveEntryOnce whole, with a new transaction, a fresh read of the factors
    // and a newly computed price.
    return platform::retryingSerializationFailure(dm.ADO_DB, [&] { return saveEntryOnce(dm, entryId, f); });
}

// The batch's rule decides on what is committed when it runs: a consumption that waited
// for another's from the same batch is run once more after a serialization failure.
MaterialOutcome addMaterial(db::DataModule &dm, qint64 entryId, qint64 goodsId, qint64 batchId, double quantity) {
    return platform::retryingSerializationFailure(dm.ADO_DB, [&] {
        platform::Transaction t(dm.ADO_DB);
        try {
            dm.runCommand(kInsertMaterial,
                {{QStringLiteral("id_smena"), entryId},
                 {QStringLiteral("id_gds_use"), goodsId},
                 {QStringLiteral("f_qty_use"), quantity},
                 {QStringLiteral("id_cons_use"), batchId}});
        } catch (const platform::SerializationFailure &) {
            throw;
        } catch (const platform::DbError &e) {
            // Only the batch trigger's SQLSTATE becomes ExceedsBatch, returned without commit. Any
            // other database error propagates.
            if (e.sqlState() == kBatchExceededState) return MaterialOutcome::ExceedsBatch;
            throw;
        }
        t.commit();
        return MaterialOutcome::Added;
    });
}

void deleteMaterial(db::DataModule &dm, qint64 rowId) {
    platform::Transaction t(dm.ADO_DB);
    // The row is deleted by its id alone, and whether a row was actually removed is not reported.
    dm.runCommand(kDeleteMaterial, {{QStringLiteral("id"), rowId}});
    t.commit();
}

void addBrigadeMember(db::DataModule &dm, qint64 entryId, qint64 personId) {
    platform::Transaction t(dm.ADO_DB);
    dm.runCommand(kInsertPerson, {{QStringLiteral("s_id"), entryId}, {QStringLiteral("p_id"), personId}});
    t.commit();
}

void removeBrigadeMember(db::DataModule &dm, qint64 rowId) {
    platform::Transaction t(dm.ADO_DB);
    // Just as with material rows, nothing reports whether the row was there.
    dm.runCommand(kDeletePerson, {{QStringLiteral("id"), rowId}});
    t.commit();
}

bool setParticipation(db::DataModule &dm, qint64 entryId, qint64 memberRow, double participation) {
    platform::Transaction t(dm.ADO_DB);
    // memberRow 0 writes the ktu of the SMENA row itself. Any other value writes that person_temp
    // row, limited to this entry.
    const int changed =
        memberRow == 0
            ? dm.runCommand(kEntryParticipation, {{QStringLiteral("ktu"), participation}, {QStringLiteral("id"), entryId}})
            : dm.runCommand(kMemberParticipation, {{QStringLiteral("ktu"), participation},
                                                   {QStringLiteral("id"), memberRow},
                                                   {QStringLiteral("s_id"), entryId}});
    t.commit();
    // The commit happens even when no row changed. The affected-row count alone decides the
    // answer.
    return changed > 0;
}

void divideEntry(db::DataModule &dm, qint64 entryId) {
    platform::Transaction t(dm.ADO_DB);
    // The division runs in the database function in a transaction of its own, committed here.
    dm.runCommand(kDivide, {{QStringLiteral("s_id"), entryId}});
    t.commit();
}

} // namespace journal
