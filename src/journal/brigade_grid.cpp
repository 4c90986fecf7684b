/*
 * Presents a brigade dataset as a two-column grid model in which only the participation column can
 * be edited, and wires a grid so that edits reach a store callback. A typed value goes from the
 * line-edit delegate through setModelData to BrigadeModel::setData, which calls the store. setData
 * then emits stored or refused. useParticipationEditor records those signals in a shared Pending
 * and acts on them only once the editor has closed: it runs afterStore for a stored row, or
 * reopens the box with the refused text.
 */
#include "journal/brigade_grid.h"

#include "platform/data/dataset.h"
#include "platform/widgets/numeric_key_filter.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>
#include <utility>

namespace journal {

namespace {

// This object name is how the closeEditor handler finds the reopened box among the grid's
// children.
const QString kEditorName = QStringLiteral("InplaceEdit");

class ParticipationDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
        auto *e = new QLineEdit(parent);
        e->setObjectName(kEditorName);
        e->setAccessibleName(QStringLiteral("КТУ"));
        // Six characters hold any value of the range with two decimals, such as "0,15" or "3,00".
        e->setMaxLength(6);
        platform::allowNumericKeys(e);
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        auto *e = static_cast<QLineEdit *>(editor);
        // BrigadeModel serves EditRole as the displayed text, so the box starts with what the cell
        // shows. That text is selected, so typing replaces it.
        e->setText(index.data(Qt::EditRole).toString());
        e->selectAll();
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        // The model's return value is not looked at here. A refusal comes back through the refused
        // signal instead.
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }
};

} // namespace

// Column 0 is the name and column 1 is ktu, which matches participationColumn() returning 1.
BrigadeModel::BrigadeModel(platform::Dataset *brigade, QObject *parent)
    : DatasetModel(brigade,
                   {{QStringLiteral("s_caption"), QStringLiteral("Фамилия Имя Отчество"), 190},
                    {QStringLiteral("ktu"), QStringLiteral("КТУ"), 40, Qt::AlignRight | Qt::AlignVCenter}},
                   parent) {}

Qt::ItemFlags BrigadeModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = DatasetModel::flags(index);
    if (index.column() == participationColumn()) f |= Qt::ItemIsEditable;
    return f;
}

QVariant BrigadeModel::data(const QModelIndex &index, int role) const {
    // Mapping EditRole to the display text makes the editor and the unchanged-value test in
    // setData compare against exactly what the cell shows.
    if (role == Qt::EditRole) return DatasetModel::data(index, Qt::DisplayRole);
    return DatasetModel::data(index, role);
}

bool BrigadeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Without a store nothing is written and no signal is sent.
    if (role != Qt::EditRole || index.column() != participationColumn() || !store_) return false;
    const QString typed = value.toString();
    // For example, if the cell shows "1" and "1" is typed back, true is returned without calling
    // the store or emitting a signal, so closing the box re-reads nothing.
    if (typed == data(index, Qt::EditRole).toString()) return true; // left as it was
    // The id is taken from the dataset at the same row number as the model index.
    const QVariant id = dataset()->valueAt(index.row(), dataset()->fieldIndex(QStringLiteral("id")));
    if (store_(id.toLongLong(), typed)) {
        emit stored(id.toLongLong());
        return true;
    }
    emit refused(index, typed);
    // The model itself is never changed here. The cell shows a new value only after afterStore
    // re-reads the brigade.
    return false;
}

void useParticipationEditor(platform::DataGrid *grid, BrigadeModel *model, std::function<void(qint64 rowId)> afterStore) {
    // The delegate is parented to the grid, which therefore owns and deletes it.
    auto *delegate = new ParticipationDelegate(grid);
    grid->setItemDelegateForColumn(model->participationColumn(), delegate);
    // AnyKeyPressed lets typing a digit on the cell open the box directly.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // What to do once the box has closed: re-read after a stored value, or open the box
    // again with a refused one.
    struct Pending {
        std::optional<qint64> stored;
        std::optional<std::pair<QPersistentModelIndex, QString>> refused;
    };
    // One Pending is shared by all three handlers and lives as long as the last of these
    // connections.
    auto pending = std::make_shared<Pending>();
    // The signals arrive while the box is still open (through setModelData), so they only record
    // what happened.
    QObject::connect(model, &BrigadeModel::stored, grid, [pending](qint64 rowId) { pending->stored = rowId; });
    QObject::connect(model, &BrigadeModel::refused, grid, [pending](const QModelIndex &index, const QString &typed) {
        pending->refused = std::pair{QPersistentModelIndex(index), typed};
    });
    QObject::connect(
        delegate, &QAbstractItemDelegate::closeEditor, grid,
        [grid, pending, afterStore = std::move(afterStore)] {
            // exchange clears the slot before it is used, so each stored value runs afterStore
            // exactly once.
            if (const auto rowId = std::exchange(pending->stored, std::nullopt)) afterStore(*rowId);
            if (const auto again = std::exchange(pending->refused, std::nullopt)) {
                const auto &[at, typed] = *again;
                // The persistent index turns invalid if the row went away meanwhile, for example
                // on a re-read. A disabled grid is not edited again.
                if (!at.isValid() || !grid->isEnabled()) return;
                grid->setCurrentIndex(at);
                grid->edit(at);
                // The loop skips boxes that are no longer visible, such as the closed one still
                // awaiting deletion. It overwrites the model's text that setEditorData put into
                // the new box with what was typed.
                for (auto *e : grid->findChildren<QLineEdit *>(kEditorName)) {
                    if (!e->isVisible()) continue;
                    e->setText(typed);
                    e->selectAll();
                }
            }
        },
        Qt::QueuedConnection);
}

} // namespace journal
