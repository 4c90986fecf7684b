// The journal's history and what follows from it: an entry's and a day's history, taking
// back an acceptance, and corrections of entries of a closed month.
#include "journal/journal_window.h"

#include "db/data_module.h"
#include "journal/entry_dialog.h"
#include "journal/entry_row_actions.h"
#include "journal/history_window.h"
#include "platform/data/dataset.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/text_prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace journal {

namespace {

// The background of a correction's row: pale violet, apart from the marks' green and red.
const QColor kCorrectionBackground(0xE8, 0xDC, 0xF5);

// An empty dataset is never a correction, and it is checked before field access. A row counts as a
// correction when its corr_of field is not null.
bool isCorrection(platform::Dataset &q) { return !q.isEmpty() && !q.field(QStringLiteral("corr_of")).isNull(); }

} // namespace

// Skips selected cells so the selection highlight stays visible. The row being painted is read
// with valueAt rather than the current record, because every visible row is painted, not just the
// one under the cursor.
void JournalWindow::paintCorrectionRow(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) {
    if (opt.state & QStyle::State_Selected) return;
    auto *model = static_cast<platform::DatasetModel *>(grid->model());
    platform::Dataset *ds = model->dataset();
    const int col = ds->fieldIndex(QStringLiteral("corr_of"));
    // Returns early if the dataset has no corr_of column or the row is past the loaded records.
    if (col < 0 || idx.row() >= ds->recordCount() || ds->valueAt(idx.row(), col).isNull()) return;
    p->fillRect(opt.rect, kCorrectionBackground);
}

// Only the exact text "ok" counts here, while drawMark also shows "да" as accepted.
bool JournalWindow::correctionAllowed(platform::Dataset &q) const {
    return roleAccepts_ && MonthClosed && !q.isEmpty() && q.field(QStringLiteral("ok")).asString() == QLatin1String("ok") &&
           !isCorrection(q);
}

// Enables the menu's actions for the current record each time. Taking back an acceptance needs an
// open month, while a correction (correctionAllowed) needs a closed one, so the two are never
// enabled together.
void JournalWindow::showRowMenu(const QPoint &at) {
    platform::Dataset &q = chooseCurrentQuery();
    historyAction->setEnabled(!q.isEmpty());
    takeBackAction->setEnabled(roleAccepts_ && !MonthClosed && !q.isEmpty() &&
                               q.field(QStringLiteral("ok")).asString() == QLatin1String("ok"));
    correctionAction->setEnabled(correctionAllowed(q));
    rowMenu->popup(grid->viewport()->mapToGlobal(at));
}

// The history window may ask for a correction. It does so by closing with Accepted and setting
// CorrectionOf to a nonzero entry id, which is then handed to openCorrection.
void JournalWindow::openHistory() {
    platform::guarded([this] {
        platform::Dataset &q = chooseCurrentQuery();
        if (q.isEmpty() || !historyWindow) return;
        const qint64 id = q.field(QStringLiteral("id")).asInt64();
        historyWindow->prepareForEntry(id, correctionAllowed(q));
        if (showChild(historyWindow) == QDialog::Accepted && historyWindow->CorrectionOf != 0)
            openCorrection(historyWindow->CorrectionOf);
    });
}

void JournalWindow::openDayHistory() {
    platform::guarded([this] {
        if (!historyWindow) return;
        historyWindow->prepareForDay(dateEdit->date(), CurrentShift);
        showChild(historyWindow);
    });
}

// Checks in this order: an empty journal or a role that cannot accept returns silently, a
// not-accepted entry or a closed month shows an error, and cancelling the reason prompt leaves the
// entry unchanged.
void JournalWindow::takeBackAcceptance() {
    platform::guarded([this] {
        platform::Dataset &q = chooseCurrentQuery();
        if (q.isEmpty() || !roleAccepts_) return;
        if (q.field(QStringLiteral("ok")).asString() != QLatin1String("ok")) {
            platform::errorBox(QStringLiteral("Позиция не принята"));
            return;
        }
        if (MonthClosed) {
            platform::errorBox(QStringLiteral("Месяц закрыт: приём отменить нельзя. Ошибку исправьте корректировкой."));
            return;
        }
        const qint64 id = q.field(QStringLiteral("id")).asInt64();
        QString reason;
        if (!platform::TextPrompt::ask(this, QStringLiteral("Отменить приём"),
                                       QStringLiteral("Причина отмены приёма позиции № %1").arg(id),
                                       QStringLiteral("Укажите причину отмены приёма"), reason))
            return;
        journal::takeBackAcceptance(dm_, id, reason);
        // The query is reopened to show the change, then put back on the same record number so the
        // cursor does not jump.
        const int recNo = q.recNo();
        q.close();
        q.open();
        q.setRecNo(recNo);
    });
}

// The correction is dated today: the journal shows today's day afterwards, the new
// correction among its entries.
void JournalWindow::openCorrection(qint64 original) {
    platform::Dataset &q = chooseCurrentQuery();
    // If the entry is no longer in the current query, nothing opens.
    if (!q.locate(QStringLiteral("id"), original)) return;
    if (!entryDialog->prepareToCorrect({CurrentShift, dateEdit->date(), weekendBox->isChecked()})) return;
    showChild(entryDialog);
}

void JournalWindow::correctEntry() {
    platform::guarded([this] {
        platform::Dataset &q = chooseCurrentQuery();
        // Checked again here because the action can be triggered while its enabled state reflects
        // an earlier record.
        if (!correctionAllowed(q)) return;
        openCorrection(q.field(QStringLiteral("id")).asInt64());
    });
}

} // namespace journal
