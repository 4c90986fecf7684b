/*
 * DatasetModel shows a Dataset's records as rows and its GridColumns as columns, mapping each
 * column to a field index at construction and on every dataset reset. DataGrid shows such a model
 * as a read-only table with one selected row, and keeps its current row and the dataset's current
 * record in step in both directions, with syncing_ stopping the echo. Its delegate lets an
 * optional drawCell hook paint cells, and GridCellDelegate shows a cell's whole text as a tooltip
 * when the cell cuts it.
 */
#include "platform/widgets/data_grid.h"

#include "platform/data/dataset.h"
#include "platform/data/field_value.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace platform {

namespace {

// Painting falls back to the default when there is no hook or model, when the column lies beyond
// the model's columns, or when the hook returns false.
class HookDelegate : public GridCellDelegate {
public:
    explicit HookDelegate(DataGrid *grid) : GridCellDelegate(grid), grid_(grid) {}
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        DatasetModel *m = grid_->dataSource();
        if (grid_->drawCell() && m && idx.column() < int(m->columns().size())) {
            QStyleOptionViewItem o = opt;
            // Filled from the model so the hook sees the text, font and alignment the default
            // painting would use.
            initStyleOption(&o, idx);
            if (grid_->drawCell()(p, o, idx, m->columns()[size_t(idx.column())])) return;
        }
        QStyledItemDelegate::paint(p, opt, idx);
    }

private:
    DataGrid *grid_;
};

} // namespace

// Builds the option painting would use and compares the text's width with the style's text room;
// false for a null view, an invalid index or empty text.
bool cellTextIsCut(const QAbstractItemView *view, const QModelIndex &index) {
    if (!view || !index.isValid()) return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return false;
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.index = index;
    option.widget = view;
    // The text's room as the style lays a cell out, less the margins it keeps on both sides.
    const QStyle *style = view->style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    // With a focus margin of 2 the margin is 3, so the text must fit in the room's width less 6.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return option.fontMetrics.horizontalAdvance(text) > room.width() - 2 * margin;
}

bool GridCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) {
    // The cell's rect bounds the tooltip, so it hides once the pointer leaves that cell.
    if (event && event->type() == QEvent::ToolTip && cellTextIsCut(view, index)) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                           view->visualRect(index));
        return true;
    }
    // An uncut cell without a tooltip of its own hides any tooltip left from another cell and
    // consumes the event.
    if (event && event->type() == QEvent::ToolTip && index.data(Qt::ToolTipRole).isNull()) {
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

DatasetModel::DatasetModel(Dataset *ds, std::vector<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), ds_(ds), columns_(std::move(columns)) {
    resolveFields();
    // Resolved again inside the reset, because after a reset the dataset's fields may differ.
    connect(ds_, &Dataset::reset, this, [this] {
        beginResetModel();
        resolveFields();
        endResetModel();
    });
}

void DatasetModel::resolveFields() {
    fieldCols_.clear();
    // A negative index leaves the column empty, as rawValue reads it.
    for (const auto &c : columns_) fieldCols_.push_back(ds_->fieldIndex(c.field));
}

int DatasetModel::rowCount(const QModelIndex &parent) const {
    // A closed dataset shows no rows; a valid parent gets none, as the table is flat.
    return parent.isValid() || !ds_->isOpen() ? 0 : ds_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DatasetModel::rawValue(const QModelIndex &index) const {
    if (!index.isValid() || !ds_->isOpen() || index.row() >= ds_->recordCount()) return {};
    int col = fieldCols_[size_t(index.column())];
    if (col < 0) return {};
    return ds_->valueAt(index.row(), col);
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const {
    // Other roles, apart from alignment, return an empty value.
    if (role == Qt::DisplayRole) return displayText(rawValue(index));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columns_[size_t(index.column())].alignment);
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < int(columns_.size()))
        return columns_[size_t(section)].title;
    return QAbstractTableModel::headerData(section, o, role);
}

void gridTitles(QTableView *grid) {
    QHeaderView *titles = grid->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setHighlightSections(false);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the window's next control, as from any other; the arrows move
    // within it. Stepping cell by cell, Tab would not leave a grid of many rows.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setAlternatingRowColors(false);
    verticalHeader()->setVisible(false);
    // Fixed rows of 18 pixels, which the user cannot resize.
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridTitles(this);
    // Parented to the grid, so it is deleted with it.
    setItemDelegate(new HookDelegate(this));
}

void DataGrid::setDataSource(DatasetModel *source) {
    // Dropping the old connections stops the previous dataset from moving this grid's selection.
    if (source == source_) return;
    disconnect(dsConn_);
    disconnect(resetConn_);
    disconnect(selConn_);
    source_ = source;
    // setModel comes before the connections, since it replaces the selection model that
    // selectionModel() returns below.
    setModel(source);
    if (!source) return;
    const auto &cols = source->columns();
    for (int i = 0; i < int(cols.size()); ++i) {
        setColumnWidth(i, cols[size_t(i)].width);
        setColumnHidden(i, !cols[size_t(i)].visible);
    }
    Dataset *ds = source->dataset();
    dsConn_ = connect(ds, &Dataset::currentChanged, this, &DataGrid::syncFromDataset);
    // After a reset the selection is rebuilt from the dataset's record number.
    resetConn_ = connect(source, &QAbstractItemModel::modelReset, this, [this] { syncFromDataset(source_->dataset()->recNo()); });
    selConn_ = connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                       [this](const QModelIndex &cur) {
                           // setRecNo emits currentChanged, which calls syncFromDataset; syncing_
                           // makes that call return at once.
                           if (syncing_ || !cur.isValid()) return;
                           syncing_ = true;
                           // Records are numbered from 1: row 0 is record 1.
                           source_->dataset()->setRecNo(cur.row() + 1);
                           syncing_ = false;
                       });
    syncFromDataset(ds->recNo());
}

void DataGrid::syncFromDataset(int recNo) {
    if (syncing_ || !source_) return;
    syncing_ = true;
    // A record number of 0 or less means no current record, so the current index is cleared.
    if (recNo <= 0) {
        selectionModel()->clearCurrentIndex();
    } else {
        int col = currentIndex().isValid() ? currentIndex().column() : 0;
        while (col < model()->columnCount() && isColumnHidden(col)) ++col;
        // The current column is kept, moving right past hidden ones; with 4 columns, current
        // column 2, and columns 2 and 3 hidden, col reaches 4 and column 0 is used.
        QModelIndex idx = model()->index(recNo - 1, col < model()->columnCount() ? col : 0);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    syncing_ = false;
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *e) {
    QTableView::mouseDoubleClickEvent(e);
    // Emitted after the base handling, so the selection has already moved to the clicked row.
    emit dblClick();
}

} // namespace platform
