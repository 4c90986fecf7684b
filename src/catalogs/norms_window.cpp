/*
 * Shows and edits the norms of one operation in a modal dialog. The window reads the operation's
 * norms into a NormsModel, and the model calls back storeCell whenever a cell's typed text must be
 * stored. storeCell parses the text, refuses negative or over-bound values with a message, and
 * adds or changes the norm in the database. After each store a re-read is marked pending and
 * rereadWhenIdle is queued; it re-reads only once no cell is being edited, keeping the grid on the
 * current or last stored norm. Saving commits the edit, retries unsaved values, re-reads the
 * operations dataset at the same record number and accepts.
 */
#include "catalogs/norms_window.h"

#include "db/data_module.h"
#include "db/value_bounds.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

#include <QKeyEvent>

namespace catalogs {

namespace form = platform::form;

namespace {

// Ordered by quota with id breaking ties, so rows with equal quotas keep the same order on every
// re-read, which reread relies on when it looks a norm up again.
const QString kOperationNorms =
    QStringLiteral("select id, o_id, norma, price, prize from accounts_dep.norm where o_id=:o_id order by norma, id");

// A quota, a price or a bonus below zero is never right; the window says so before the
// database would.
QString negativeRefusal(NormColumn column) {
    // Bonus, and any value outside the enum, falls through to the bonus message after the switch.
    switch (column) {
    case NormColumn::Quota:
        return QStringLiteral("Норматив не может быть отрицательным!");
    case NormColumn::Price:
        return QStringLiteral("Цена не может быть отрицательной!");
    case NormColumn::Bonus:
        break;
    }
    return QStringLiteral("Премия не может быть отрицательной!");
}

// A value above what the database keeps in a cell; empty when it fits.
QString aboveBound(NormColumn column, double v) {
    switch (column) {
    case NormColumn::Quota:
        // The comparisons are strict, so a value exactly equal to its bound is accepted.
        return v > db::kMaxQuota ? QStringLiteral("Норматив не может быть больше 1 000 000!") : QString();
    case NormColumn::Price:
        return v > db::kMaxPrice ? QStringLiteral("Цена не может быть больше 1 000 000!") : QString();
    case NormColumn::Bonus:
        break;
    }
    return v > db::kMaxBonus ? QStringLiteral("Премия не может быть больше 1000 %!") : QString();
}

// What the window refuses in a cell before the database would; empty when it fits.
QString cellRefusal(NormColumn column, const QVariant &value) {
    // A null value, which parse gives for an empty text, is never refused; negatives are tested
    // before bounds, so -5 gets the negative message and never a bound message.
    if (value.isNull()) return {};
    const double v = value.toDouble();
    return v < 0 ? negativeRefusal(column) : aboveBound(column, v);
}

} // namespace

NormsWindow::NormsWindow(db::DataModule &dm, QWidget *parent)
    : ActivatedDialog(parent), norm(dm.ADO_DB, QStringLiteral("norm")), dm_(dm) {
    form::window(this, QStringLiteral("TForm22"), QStringLiteral("Норматив"));
    norm.setSql(kOperationNorms);

    // The norms.
    model_ = new NormsModel(this);
    // The model keeps this callback; it captures this, and the model is a child of the window, so
    // both go together.
    model_->setStore([this](const NormsModel::Row &row, NormColumn column, const QString &text) {
        return storeCell(row, column, text);
    });
    grid = form::named<NormsGrid>(this, QStringLiteral("DBGrid1"));
    form::accessibleName(grid, QStringLiteral("Нормативы операции"));
    grid->setNormsModel(model_);
    // The store may have turned the current new row into a stored one, so the flag is recomputed.
    // The re-read is queued rather than done here; rereadWhenIdle does nothing while a cell is
    // still edited, and the editEnded connection below queues it again once the edit ends.
    connect(model_, &NormsModel::stored, this, [this](qint64 id) {
        updateNewRowFlag();
        rereadPending_ = true;
        lastStored_ = id;
        QMetaObject::invokeMethod(this, &NormsWindow::rereadWhenIdle, Qt::QueuedConnection);
    });
    // An edit that ended without a store leaves rereadPending_ false, so this queued call re-reads
    // nothing.
    connect(grid, &NormsGrid::editEnded, this,
            [this] { QMetaObject::invokeMethod(this, &NormsWindow::rereadWhenIdle, Qt::QueuedConnection); });
    connect(grid, &NormsGrid::currentRowMoved, this, &NormsWindow::updateNewRowFlag);

    // Buttons: "Сохранить" is both the default and the cancel button.
    deleteButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Удалить"), 75);
    saveButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Сохранить"), 75);
    form::makeDefault(saveButton);
    connect(deleteButton, &QPushButton::clicked, this, &NormsWindow::deleteNorm);
    connect(saveButton, &QPushButton::clicked, this, &NormsWindow::saveNorms);

    auto *root = form::rootColumn(this);
    form::addItems(root, {grid, form::buttonRow({deleteButton}, {saveButton})});
    root->setStretch(0, 1);
    form::tabOrder({grid, deleteButton, saveButton});
    resize(400, 260);
}

void NormsWindow::showFor(qint64 operId) {
    operId_ = operId;
    rereadPending_ = false;
    norm.close();
    norm.setParam(QStringLiteral("o_id"), operId);
    norm.open();
    // keepUnsaved is false so texts left unstored for the previous operation are dropped instead
    // of carried over.
    model_->load(norm, false); // nothing left over from an earlier operation
    grid->setCurrentIndex(model_->index(0, 0));
    updateNewRowFlag();
    grid->setFocus();
    exec();
}

// Escape presses "Сохранить"; while a cell is edited it only abandons the cell's edit.
void NormsWindow::keyPressEvent(QKeyEvent *e) {
    // Only a bare Escape is taken; closing through saveNorms stores or retries what was typed
    // instead of dropping it.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        saveButton->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

std::optional<NormsModel::Stored> NormsWindow::storeCell(const NormsModel::Row &row, NormColumn column,
                                                         const QString &text) {
    std::optional<NormsModel::Stored> stored;
    // On a refusal or any failure stored stays empty, which the model takes as a failed store and
    // leaves the typed text in its cell.
    platform::guarded([&] {
        const QVariant value = NormsModel::parse(column, text);
        if (const QString refusal = cellRefusal(column, value); !refusal.isEmpty()) {
            platform::errorBox(refusal);
            return;
        }
        qint64 id = row.id;
        // A new row has id 0; addNorm gives the id the database assigned, and that id goes back to
        // the model with the value, so the row's next cell changes the same norm.
        if (row.isNew())
            id = addNorm(dm_, operId_, column, value);
        else
            changeNorm(dm_, id, column, value);
        stored = NormsModel::Stored{id, value};
    });
    return stored;
}

void NormsWindow::updateNewRowFlag() {
    const int row = grid->currentIndex().row();
    // The bounds check covers no current index (row -1) and a current row past the end after a
    // reload.
    IsNewRow = row >= 0 && row < model_->rowCount() && model_->row(row).isNew();
}

qint64 NormsWindow::currentNormId() const {
    const QModelIndex current = grid->currentIndex();
    // 0 stands for "no norm" both for an invalid index and for a new row, whose id is 0.
    return current.isValid() && current.row() < model_->rowCount() ? model_->row(current.row()).id : 0;
}

void NormsWindow::reread(qint64 keep) {
    rereadPending_ = false;
    // The grid's column is kept across the re-read so the cursor stays in the column being worked
    // on.
    const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
    norm.close();
    norm.open();
    model_->load(norm);
    // keep 0, or a norm no longer listed, falls back to the first row; e.g. after deleting norm
    // 42, rowOf finds nothing and row becomes 0.
    int row = keep ? model_->rowOf(keep) : -1;
    if (row < 0) row = 0;
    grid->setCurrentIndex(model_->index(row, column));
    updateNewRowFlag();
}

void NormsWindow::rereadWhenIdle() {
    // Both queued calls land here; the first that finds a pending re-read and no edit does it, and
    // reread clears the flag so the others return at once.
    if (!rereadPending_ || grid->editing()) return;
    platform::guarded([this] {
        const qint64 current = currentNormId();
        // When the current row is a new one its id is 0, so the cursor follows lastStored_, e.g.
        // the id addNorm just gave that row.
        reread(current ? current : lastStored_);
    });
}

// The operation's last norm is never deleted; nothing is said when it is refused.
void NormsWindow::deleteNorm() {
    platform::guarded([this] {
        // The edit is committed first so a half-typed value is stored or refused before the
        // current row is judged.
        grid->commitEdit();
        const QModelIndex current = grid->currentIndex();
        if (current.isValid() && model_->row(current.row()).isNew()) {
            // evenWithText drops the unstored row even with text typed in it; the re-read then
            // rebuilds the list from the database.
            model_->dropNewRow(current.row(), true);
            reread(0);
            return;
        }
        const qint64 id = currentNormId();
        // With a single stored norm left nothing is deleted, and the list is only re-read.
        if (id && model_->storedRows() > 1) catalogs::deleteNorm(dm_, id);
        reread(0);
    });
}

// Stores what is still being typed, re-reads the operations list (its norm count and
// lowest price) on the same record number, and closes.
void NormsWindow::saveNorms() {
    platform::guarded([this] {
        grid->commitEdit();
        // While any typed value still fails to store, the window stays open so it can be
        // corrected.
        if (!model_->storeUnsaved()) return;
        // A store done by commitEdit or storeUnsaved has only queued rereadWhenIdle, so the
        // pending re-read is done here before closing.
        if (rereadPending_) reread(currentNormId());
        platform::Dataset &oper = dm_.Oper;
        // The record number is kept across close and open so the operations list returns to the
        // same record with its norm count and lowest price re-read.
        const int recNo = oper.recNo();
        oper.close();
        oper.open();
        oper.setRecNo(recNo);
        accept();
    });
}

} // namespace catalogs
