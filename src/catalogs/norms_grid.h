#pragma once

#include "catalogs/catalog_actions.h"
#include "platform/widgets/data_grid.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Dataset;
}

namespace catalogs {

// The norms of one operation as the norms grid edits them: the stored rows in the order
// they were read, and at most one new row at the end that is stored once a cell of it is
// left. A typed value is stored as soon as its cell is left; a value that could not be
// stored stays in its cell as typed.
class NormsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 3; // Норматив, Цена, Премия

    struct Row {
        qint64 id = 0; // 0: a new row, not stored yet
        std::array<QVariant, kColumns> values;
        std::array<std::optional<QString>, kColumns> unsaved; // typed, not stored
        bool isNew() const { return id == 0; }
        bool hasUnsaved() const;
    };
    // What a store wrote: the row's id and the value as stored.
    struct Stored {
        qint64 id = 0;
        QVariant value;
    };
    // Stores the typed text of one cell of row; nothing when storing failed (the store
    // reports the failure itself).
    using Store = std::function<std::optional<Stored>(const Row &row, NormColumn column, const QString &text)>;

    explicit NormsModel(QObject *parent = nullptr);
    void setStore(Store store) { store_ = std::move(store); }

    // Takes the rows of norms (id, norma, price, prize); with keepUnsaved, texts that
    // could not be stored stay with their rows. An empty list gets a new row to type into.
    void load(const platform::Dataset &norms, bool keepUnsaved = true);

    const Row &row(int r) const { return rows_[size_t(r)]; }
    int storedRows() const;
    int rowOf(qint64 id) const;
    // Appends a new row unless there is one; the index of the new row.
    int appendNewRow();
    // Removes row r when it is a new row without anything typed into it (an empty list
    // keeps its row to type into); true when it went.
    bool dropNewRow(int r, bool evenWithText = false);
    // Stores again every value that could not be stored; false when one still fails.
    bool storeUnsaved();
    // The row the grid's indicator marks.
    void setCurrentRow(int r);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // A cell's value as the grid shows it and as its editor starts.
    static QString displayText(NormColumn column, const QVariant &value);
    static QString editText(const QVariant &value);
    // The typed text of a cell as the value to store (an empty text: null); a text that
    // is not a number throws ConversionError.
    static QVariant parse(NormColumn column, const QString &text);

signals:
    // A value was stored; the window re-reads the list once the edit has ended.
    void stored(qint64 id);

private:
    bool storeCell(int r, int c, const QString &text);
    std::vector<Row> rows_;
    Store store_;
    int currentRow_ = -1;
};

// Editors of the norms grid: whole numbers for quota and bonus, a decimal number (comma
// or point) for the price.
class NormsDelegate : public platform::GridCellDelegate {
    Q_OBJECT
public:
    using platform::GridCellDelegate::GridCellDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // The editor open now, if any.
    QWidget *openEditor() const { return editor_; }

private:
    mutable QPointer<QWidget> editor_;
};

// The editable grid of the norms: cells are edited in place; Down on the last row starts
// a new row, and leaving an untouched new row drops it again.
class NormsGrid : public QTableView {
    Q_OBJECT
public:
    explicit NormsGrid(QWidget *parent = nullptr);
    void setNormsModel(NormsModel *model);
    NormsModel *normsModel() const { return model_; }
    // Ends an edit in progress, storing what was typed.
    void commitEdit();
    // Whether a cell is being edited.
    bool editing() const { return state() == QAbstractItemView::EditingState; }

signals:
    void currentRowMoved(int row);
    // An edit of a cell has ended (stored, refused or abandoned).
    void editEnded();

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    NormsModel *model_ = nullptr;
    NormsDelegate *delegate_;
};

} // namespace catalogs
