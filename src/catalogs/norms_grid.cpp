/*
 * Edits an operation's norms in a grid: quota, price and bonus, one row per norm. The model holds
 * stored values plus any text the user typed that could not be stored. That text is shown in place
 * of the value and kept across reloads. A trailing "new" row takes the first value of a norm not
 * yet in the database. Each cell edit is stored at once through the `store_` callback, and the
 * view drops an empty new row when the cursor leaves it upward. The view also marks the current
 * row in the vertical header.
 */
#include "catalogs/norms_grid.h"

#include "platform/data/dataset.h"
#include "platform/data/field_value.h"
#include "platform/widgets/data_grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>

namespace catalogs {

namespace {

// Index order is the column order, and `columnAt` maps it to `NormColumn`.
const char *const kFields[NormsModel::kColumns] = {"norma", "price", "prize"};
const char *const kTitles[NormsModel::kColumns] = {"Норматив", "Цена", "Премия, %"};

// Any column from 2 up is treated as Bonus.
NormColumn columnAt(int c) { return c == 0 ? NormColumn::Quota : c == 1 ? NormColumn::Price : NormColumn::Bonus; }

// The price as "#0.00#": at least one integer digit, two or three decimals.
QString priceText(double v) {
    // Three decimals, then one trailing zero dropped: 12.5 gives "12,500" and then "12,50", while
    // 12.345 stays "12,345".
    QString s = platform::russianLocale().toString(v, 'f', 3);
    if (s.endsWith(u'0')) s.chop(1);
    return s;
}

} // namespace

// True when any column holds typed text that was not stored.
bool NormsModel::Row::hasUnsaved() const {
    for (const auto &u : unsaved)
        if (u) return true;
    return false;
}

NormsModel::NormsModel(QObject *parent) : QAbstractTableModel(parent) {}

// Rebuilds the rows from the dataset. With `keepUnsaved`, pending text survives the reload: a new
// row carrying text is appended after the stored rows, and a stored row gets its text back by
// matching id. A row no longer in the dataset loses its text. Without `keepUnsaved`, all pending
// text is discarded.
void NormsModel::load(const platform::Dataset &norms, bool keepUnsaved) {
    std::vector<Row> rows;
    const int idCol = norms.fieldIndex(QStringLiteral("id"));
    int cols[kColumns];
    for (int c = 0; c < kColumns; ++c) cols[c] = norms.fieldIndex(QLatin1String(kFields[c]));
    for (int r = 0; r < norms.recordCount(); ++r) {
        Row row;
        row.id = norms.valueAt(r, idCol).toLongLong();
        for (int c = 0; c < kColumns; ++c) row.values[size_t(c)] = norms.valueAt(r, cols[c]);
        rows.push_back(row);
    }
    // What could not be stored stays with its row.
    for (const Row &old : rows_) {
        if (!keepUnsaved || !old.hasUnsaved()) continue;
        if (old.isNew()) {
            rows.push_back(old);
            continue;
        }
        for (Row &row : rows)
            if (row.id == old.id) row.unsaved = old.unsaved;
    }
    // Even with no norms there is always one row to type into.
    if (rows.empty()) rows.emplace_back();
    beginResetModel();
    rows_ = std::move(rows);
    // The header marker is cleared until the view reports a current row again.
    currentRow_ = -1;
    endResetModel();
}

int NormsModel::storedRows() const {
    int n = 0;
    for (const Row &r : rows_)
        if (!r.isNew()) ++n;
    return n;
}

int NormsModel::rowOf(qint64 id) const {
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rows_[size_t(r)].id == id) return r;
    return -1;
}

// Reuses a trailing new row, so repeated calls never stack several empty new rows.
int NormsModel::appendNewRow() {
    if (!rows_.empty() && rows_.back().isNew()) return int(rows_.size()) - 1;
    const int r = int(rows_.size());
    beginInsertRows({}, r, r);
    rows_.emplace_back();
    endInsertRows();
    return r;
}

// Only new rows are removed; a row with pending text is removed only when `evenWithText` is set.
// Returns true only if a row was actually removed.
bool NormsModel::dropNewRow(int r, bool evenWithText) {
    if (r < 0 || r >= int(rows_.size())) return false;
    Row &row = rows_[size_t(r)];
    if (!row.isNew() || (row.hasUnsaved() && !evenWithText)) return false;
    // The only row is kept but its pending text is cleared, so the result is false.
    if (rows_.size() == 1) {
        // The empty list keeps its row to type into.
        row.unsaved = {};
        emit dataChanged(index(r, 0), index(r, kColumns - 1));
        return false;
    }
    beginRemoveRows({}, r, r);
    rows_.erase(rows_.begin() + r);
    // A current row past the new end no longer exists, so the marker is cleared.
    if (currentRow_ >= int(rows_.size())) currentRow_ = -1;
    endRemoveRows();
    return true;
}

// Retries pending text row by row, left to right, and stops at the first cell that still cannot be
// stored.
bool NormsModel::storeUnsaved() {
    for (int r = 0; r < int(rows_.size()); ++r)
        for (int c = 0; c < kColumns; ++c) {
            const auto &text = rows_[size_t(r)].unsaved[size_t(c)];
            if (text && !storeCell(r, c, *text)) return false;
        }
    return true;
}

// Repaints the header over the span between the old and new rows so both markers update. For
// example, old 3 and new 1 repaint rows 1 to 3, and old −1 and new 2 repaint rows 0 to 2. Nothing
// is repainted if that span runs past the rows.
void NormsModel::setCurrentRow(int r) {
    const int old = currentRow_;
    currentRow_ = r;
    const int first = std::max(0, std::min(old, r));
    const int last = std::max(old, r);
    if (last >= 0 && last < int(rows_.size())) emit headerDataChanged(Qt::Vertical, first, last);
}

int NormsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int NormsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

// Pending text takes the place of the stored value in both the display and the edit roles.
QVariant NormsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row &row = rows_[size_t(index.row())];
    const auto &unsaved = row.unsaved[size_t(index.column())];
    const QVariant &value = row.values[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return unsaved ? *unsaved : displayText(columnAt(index.column()), value);
    case Qt::EditRole:
        return unsaved ? *unsaved : editText(value);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

// Text that equals the stored value's edit form, with nothing pending, counts as success without
// calling the store. For example, a stored 5 retyped as "5".
bool NormsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(rows_.size())) return false;
    const Row &row = rows_[size_t(index.row())];
    const QString text = value.toString();
    const auto &unsaved = row.unsaved[size_t(index.column())];
    // Nothing changed: nothing to store.
    if (!unsaved && text == editText(row.values[size_t(index.column())])) return true;
    return storeCell(index.row(), index.column(), text);
}

// Without a callback, or when it returns nothing, the text stays pending on that cell and false is
// returned. On success the row takes the returned id, so a new row becomes stored. The whole row
// and its header marker then repaint, turning "*" into "▶", and `stored` is emitted with the id.
bool NormsModel::storeCell(int r, int c, const QString &text) {
    const std::optional<Stored> stored = store_ ? store_(rows_[size_t(r)], columnAt(c), text) : std::nullopt;
    Row &row = rows_[size_t(r)];
    if (!stored) {
        row.unsaved[size_t(c)] = text;
        emit dataChanged(index(r, c), index(r, c));
        return false;
    }
    row.id = stored->id;
    row.values[size_t(c)] = stored->value;
    row.unsaved[size_t(c)].reset();
    emit dataChanged(index(r, 0), index(r, kColumns - 1));
    emit headerDataChanged(Qt::Vertical, r, r);
    emit this->stored(row.id);
    return true;
}

Qt::ItemFlags NormsModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant NormsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal) return section >= 0 && section < kColumns ? QString::fromUtf8(kTitles[section]) : QVariant();
    // Only the current row shows a marker: "*" for a new row, "▶" for a stored one.
    if (section != currentRow_ || section < 0 || section >= int(rows_.size())) return QString();
    return rows_[size_t(section)].isNew() ? QStringLiteral("*") : QStringLiteral("▶");
}

// Prices use the two-or-three-decimal form; quota and bonus are shown as integers.
QString NormsModel::displayText(NormColumn column, const QVariant &value) {
    if (value.isNull() || !value.isValid()) return {};
    if (column == NormColumn::Price) return priceText(value.toDouble());
    return QString::number(value.toLongLong());
}

// Every column is edited through the same number format, whatever its type.
QString NormsModel::editText(const QVariant &value) {
    if (value.isNull() || !value.isValid()) return {};
    return platform::formatNumber(value.toDouble());
}

// Blank text becomes a typed null, double for price and int otherwise, so the cell is cleared
// rather than set to zero.
QVariant NormsModel::parse(NormColumn column, const QString &text) {
    const QString t = text.trimmed();
    if (column == NormColumn::Price)
        return t.isEmpty() ? QVariant(QMetaType::fromType<double>()) : QVariant(platform::toDouble(t));
    return t.isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(platform::toInt(t));
}

QWidget *NormsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("InplaceEdit"));
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The price column accepts a decimal point or a comma; the others accept whole numbers only,
    // each with an optional leading minus.
    const QString pattern = index.column() == 1 ? QStringLiteral("-?\\d*([.,]\\d*)?") : QStringLiteral("-?\\d*");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    // The last editor created is remembered so `commitEdit` can reach it from outside the view.
    editor_ = edit;
    return edit;
}

void NormsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

NormsGrid::NormsGrid(QWidget *parent) : QTableView(parent), delegate_(new NormsDelegate(this)) {
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setShowGrid(true);
    // The row indicator.
    verticalHeader()->setVisible(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed 18-pixel rows and a 14-pixel header leave room for just the one-character marker.
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    platform::gridTitles(this);
}

void NormsGrid::setNormsModel(NormsModel *model) {
    model_ = model;
    setModel(model);
    setColumnWidth(0, 133);
    setColumnWidth(1, 105);
    setColumnWidth(2, 82);
}

// Pushes an open editor's text into the model and closes it; this does nothing when no editor is
// open.
void NormsGrid::commitEdit() {
    QWidget *editor = delegate_->openEditor();
    if (!editing() || !editor) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// `editEnded` follows every close, whether the edit was committed or cancelled.
void NormsGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    emit editEnded();
}

// Down on the last row, when that row is stored, appends a new row and moves into it in the same
// column. Down on a new last row falls through to the default move.
QModelIndex NormsGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    if (action == MoveDown && model_ && current.isValid() && current.row() == model_->rowCount() - 1 &&
        !model_->row(current.row()).isNew())
        return model_->index(model_->appendNewRow(), current.column());
    return QTableView::moveCursor(action, modifiers);
}

// Only a change of row reaches the model and emits `currentRowMoved`; moving across columns does
// neither.
void NormsGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (!model_) return;
    if (current.row() != previous.row()) {
        // Leaving a new row into which nothing was typed drops it.
        if (previous.isValid() && current.isValid() && previous.row() < model_->rowCount() &&
            previous.row() > current.row())
            model_->dropNewRow(previous.row());
        model_->setCurrentRow(current.row());
        emit currentRowMoved(current.row());
    }
}

} // namespace catalogs
