#pragma once

#include "platform/widgets/data_grid.h"

#include <QString>

#include <functional>

namespace platform {
class Dataset;
}

namespace journal {

// Labour participation (КТУ) of a brigade member: from 0,1 to 3 with two decimals, 1
// unless somebody says otherwise. The window refuses anything else with kParticipationRange;
// the database refuses it too (constraints smena_ktu_check, person_temp_ktu_check).
inline constexpr double kLowestParticipation = 0.1;
inline constexpr double kHighestParticipation = 3.0;
inline const QString kParticipationRange =
    QStringLiteral("КТУ — число от 0,1 до 3 с двумя знаками после запятой.");

// The brigade as the entry dialog lists it (fields id, s_caption, ktu): the entry's own
// worker first (id 0), then the brigade rows in the order they were added. Only the
// "ktu" column is edited, in place, while the grid is enabled; a typed value goes to store
// with the row's id and is shown once the brigade is re-read.
class BrigadeModel : public platform::DatasetModel {
    Q_OBJECT
public:
    // Stores the participation typed for a member (row id 0: the entry's own worker);
    // false when it was refused (the editor then opens again with what was typed).
    using Store = std::function<bool(qint64 rowId, const QString &typed)>;

    BrigadeModel(platform::Dataset *brigade, QObject *parent = nullptr);
    void setStore(Store store) { store_ = std::move(store); }
    int participationColumn() const { return 1; }

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A typed value was stored for the row.
    void stored(qint64 rowId);
    // A typed value was refused: the editor should open again on index with typed.
    void refused(const QModelIndex &index, const QString &typed);

private:
    Store store_;
};

// Sets grid up for the brigade: the participation column is edited in a box that takes
// only the keys of a number (a point becomes a comma), started by typing, F2 or a
// double-click; a refused value comes back in the box as typed. Once the box of a stored
// value has closed, afterStore runs with the row's id (to re-read the brigade: not while
// the grid still holds the box).
void useParticipationEditor(platform::DataGrid *grid, BrigadeModel *model, std::function<void(qint64 rowId)> afterStore);

} // namespace journal
