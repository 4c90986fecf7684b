#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

namespace platform {

class Dataset;

// One column of a data-aware grid.
struct GridColumn {
    QString field;
    QString title;
    int width = 64; // the grid's default width
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
};

// The column titles every grid of the program shows: bold, centred, columns resizable.
void gridTitles(QTableView *grid);

// Whether the text of a cell is wider than the cell shows it (the grid then ends it with
// "…").
bool cellTextIsCut(const QAbstractItemView *view, const QModelIndex &index);

// The cells of every grid of the program: a text too wide for its cell ends with "…",
// and its tooltip shows the whole text.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// A dataset as a table model (a data source). Reads the dataset's snapshot directly;
// resets when the dataset is re-read or re-filtered.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DatasetModel(Dataset *ds, std::vector<GridColumn> columns, QObject *parent = nullptr);
    Dataset *dataset() const { return ds_; }
    const std::vector<GridColumn> &columns() const { return columns_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // The stored value of a cell, before it is written as text.
    QVariant rawValue(const QModelIndex &index) const;

private:
    void resolveFields();
    Dataset *ds_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldCols_;
};

// Data-aware grid: whole-row selection, selection always shown, no editing, titles bold
// and centred. Its current row and its dataset's current row are kept the same. A
// drawing hook may paint a cell itself (returning true), as the journal does for marks.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    using DrawCell = std::function<bool(QPainter *, const QStyleOptionViewItem &, const QModelIndex &,
                                        const GridColumn &)>;

    explicit DataGrid(QWidget *parent = nullptr);
    void setDataSource(DatasetModel *source);
    DatasetModel *dataSource() const { return source_; }
    void setDrawCell(DrawCell hook) { drawCell_ = std::move(hook); }
    const DrawCell &drawCell() const { return drawCell_; }

signals:
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void syncFromDataset(int recNo);
    DatasetModel *source_ = nullptr;
    DrawCell drawCell_;
    QMetaObject::Connection dsConn_;
    QMetaObject::Connection resetConn_;
    QMetaObject::Connection selConn_;
    bool syncing_ = false;
};

} // namespace platform
