#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace db {
class DataModule;
}

// What the catalog windows write, without a window: each action runs its statements in
// one transaction on the data module's connection and says how it ended. Names and ids
// are bound as parameters, so a quote in a name is an ordinary character.
namespace catalogs {

enum class SaveOutcome {
    Saved,
    EmptyName, // the name is blank: nothing written
    Duplicate, // the same thing exists already: nothing written
    Gone,      // the row being changed no longer exists (another client deleted it): nothing written
};

// Operation types. Names are stored trimmed and are unique without regard to letter
// case (Cyrillic included); renaming a type excludes the type itself from the test.
// Renaming a type that no longer exists is Gone.
SaveOutcome addOperationType(db::DataModule &dm, const QString &typedName);
SaveOutcome renameOperationType(db::DataModule &dm, qint64 typeId, const QString &typedName);
void deleteOperationType(db::DataModule &dm, qint64 typeId);

// An operation: one type applied to one product at one stage (0 finished product,
// 1 blanks). No two operations share type, stage and product.
struct OperationKey {
    qint64 typeId = 0;
    int stage = 0;
    qint64 productId = 0;
};
// Adds the operation with its first price, typed with a decimal comma; the database
// gives it its first norm. The duplicate test comes first: a duplicate is reported
// whatever the price text, and a price that is not a number fails the conversion after it.
SaveOutcome addOperation(db::DataModule &dm, const OperationKey &key, const QString &firstPrice);
// Changes type, stage and product; the prices stay in the norms. An operation that no
// longer exists is Gone.
SaveOutcome changeOperation(db::DataModule &dm, qint64 operId, const OperationKey &key);
// Deletes the operation; its norms go with it (the database refuses while entries name it).
void deleteOperation(db::DataModule &dm, qint64 operId);

// The columns of a norm that the norms grid edits.
enum class NormColumn { Quota, Price, Bonus };
QString normField(NormColumn column); // "norma", "price", "prize"
// A new norm of the operation with one value typed (null: the cell left empty); the
// other columns take the table's defaults. Returns the new norm's id.
qint64 addNorm(db::DataModule &dm, qint64 operId, NormColumn column, const QVariant &value);
// One value of a norm (null: the cell left empty).
void changeNorm(db::DataModule &dm, qint64 normId, NormColumn column, const QVariant &value);
// Deletes the norm unless it is its operation's last one; false when refused.
bool deleteNorm(db::DataModule &dm, qint64 normId);

} // namespace catalogs
