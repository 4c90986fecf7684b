#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace db {
class DataModule;
}

// What the entry dialog and its material window write, without a window: saving an entry
// with its timesheet upkeep, its material rows, its brigade and the division among the
// brigade. Each runs its statements in one transaction on the data module's connection.
namespace journal {

// The surcharge factors of the collective agreement in force on one day
// (accounts_dep.surcharge): a day off, the third shift, overtime.
struct Surcharges {
    double weekend = 1;
    double thirdShift = 1;
    double overtime = 1;
};
// The factors in force on the day, as the database keeps them.
Surcharges surchargesOn(db::DataModule &dm, const QDate &day);

// Price factor of an entry: a day off multiplies the operation's price by the weekend
// factor; the third shift or overtime by its own. A day off and a shift apply together:
// with the factors 2 and 1.5 a weekend overtime entry is paid three times the price.
double priceFactor(bool weekend, int shift, const Surcharges &factors);

// The price as it is written: rounded to 4 decimals, in its shortest form, with a decimal
// point and no grouping ("1.2346", "12.5", "3").
QString priceText(double price);

// The price an entry is stored at. An operation's price gets the factors of the entry's
// shift and weekend; a price read back from a stored entry already carries them and is
// written as it is, so saving an entry again never multiplies its price again, and a
// later change of the factors never reprices it.
struct EntryPrice {
    double value = 0;
    bool stored = false; // value is the entry's stored price, factors included
};
double storedPrice(const EntryPrice &price, bool weekend, int shift, const Surcharges &factors);

// One entry as the dialog saves it.
struct EntryFields {
    qint64 workerId = 0;   // w_id
    qint64 productId = 0;  // i_id
    qint64 operId = 0;     // o_id
    EntryPrice price;
    double quantity = 0;   // kol_vo
    int defects = 0;       // brak
    int hours = 0;         // time
    QDate date;            // data
    int shift = 1;         // the journal's shift, 1 to 4
    bool weekend = false;  // the journal's "Выходной"; the factors are those in force on date
    qint64 requisitionId = 0; // id_doc, 0: none
    qint64 lineId = 0;        // id_doc_item, 0: none
};

enum class SaveOutcome {
    Saved,
    Gone, // the entry being edited no longer exists (another client deleted it)
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    qint64 entryId = 0;  // the entry's id (the new one after an insert)
    double price = 0;    // the price written
};

// Saves an entry: inserts it (entryId 0, marked "no", saved today) or updates the entry
// entryId (its mark stays); brings the timesheet day of the entry up to date and, when an
// edit moved the entry to another worker, shift or date, the day it left as well;
// re-reads the journal query of the shift and puts it on the entry (after an insert) or
// back on the row it was on (after an update). All of it is one transaction: when any
// part fails, nothing of the save stays and the error is thrown.
SaveResult saveEntry(db::DataModule &dm, qint64 entryId, const EntryFields &fields);

// A consumption larger than what is left of the batch: the material window's words for
// its own check, and for the database's refusal at the moment of the insert (SQLSTATE
// KB001, raised by the trigger smena_gds_use_within_batch).
inline const QString kBatchExceeded = QStringLiteral("Расход ТМЦ не может быть больше партии!");
inline const QString kBatchExceededState = QStringLiteral("KB001");

enum class MaterialOutcome {
    Added,
    ExceedsBatch, // refused: more than the batch has left; nothing was written
};

// Records that the entry consumed quantity of the goods from the batch.
MaterialOutcome addMaterial(db::DataModule &dm, qint64 entryId, qint64 goodsId, qint64 batchId, double quantity);
// Removes one material row.
void deleteMaterial(db::DataModule &dm, qint64 rowId);

// Adds a person to the entry's brigade; removes one brigade row.
void addBrigadeMember(db::DataModule &dm, qint64 entryId, qint64 personId);
void removeBrigadeMember(db::DataModule &dm, qint64 rowId);
// Sets the labour participation of a member of the entry's brigade: of the entry's own
// worker (memberRow 0) or of a brigade row. False when the row no longer exists.
bool setParticipation(db::DataModule &dm, qint64 entryId, qint64 memberRow, double participation);
// Divides the entry among its brigade through the database (see divide_between_person):
// a second division finds the brigade consumed and changes nothing.
void divideEntry(db::DataModule &dm, qint64 entryId);

} // namespace journal
