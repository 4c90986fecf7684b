/*
 * Shows the server's change log in a read-only grid, either for one entry or for one day and
 * shift, and for an entry can let the user ask for a correction. Each prepare call resets
 * CorrectionOf, swaps the history dataset's SQL and parameters, and sets the titles and the
 * correction button before reopening the dataset. askForCorrection records the entry and closes
 * the dialog with Accepted, so a caller should read CorrectionOf only after an accepted close.
 */
#include "journal/history_window.h"

#include "db/data_module.h"
#include "platform/data/field_value.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace journal {

namespace form = platform::form;

namespace {

// Both queries share this select list and finish it with a set-returning server function aliased
// h, so the same grid columns fit either query.
const QString kColumns = QStringLiteral(
    R"(select to_char(h.changed_at, 'DD.MM.YYYY HH24:MI:SS') as changed, h.app_name, h.db_user, h.entry_id, h.what,
h.details from )");
const QString kEntryHistory = kColumns + QStringLiteral("accounts_dep.entry_history(cast(:entry as integer)) h");
const QString kDayHistory = kColumns + QStringLiteral("accounts_dep.day_history(cast(:day as date), cast(:shift as integer)) h");

std::vector<platform::GridColumn> historyColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {QStringLiteral("changed"), QStringLiteral("Когда"), 125, left, true},
        {QStringLiteral("app_name"), QStringLiteral("Кто"), 110, left, true},
        {QStringLiteral("db_user"), QStringLiteral("Пользователь БД"), 110, left, true},
        {QStringLiteral("entry_id"), QStringLiteral("Позиция №"), 70, right, true},
        {QStringLiteral("what"), QStringLiteral("Что"), 140, left, true},
        {QStringLiteral("details"), QStringLiteral("Подробности"), 520, left, true},
    };
}

} // namespace

HistoryWindow::HistoryWindow(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), history(dm.ADO_DB, QStringLiteral("history")) {
    form::window(this, QStringLiteral("THistoryForm"), QStringLiteral("История"), form::Frame::Dialog);
    resize(1110, 480);

    auto *root = form::rootColumn(this, 6, 6);
    titleLabel = form::named<QLabel>(this, QStringLiteral("Label1"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    root->addWidget(titleLabel);

    grid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid1"));
    form::accessibleName(grid, QStringLiteral("История изменений"));
    source_ = new platform::DatasetModel(&history, historyColumns(), this);
    grid->setDataSource(source_);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    root->addWidget(grid, 1);

    correctionButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Корректировка"), 110);
    closeButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Закрыть"), 90);
    connect(correctionButton, &QPushButton::clicked, this, &HistoryWindow::askForCorrection);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    form::cancelsWith(this, closeButton);
    root->addLayout(form::buttonRow({correctionButton}, {closeButton}));
    form::tabOrder({grid, correctionButton, closeButton});
}

void HistoryWindow::prepareForEntry(qint64 entryId, bool correction) {
    entryId_ = entryId;
    // Cleared so that a correction asked for in an earlier use does not carry over into this one.
    CorrectionOf = 0;
    setWindowTitle(QStringLiteral("История позиции № %1").arg(entryId));
    titleLabel->setText(QStringLiteral("История позиции № %1: её изменения, расход ТМЦ и бригада").arg(entryId));
    history.close();
    history.setSql(kEntryHistory);
    // The day query leaves its day and shift parameters behind, so the list is cleared before the
    // entry's own parameter is set.
    history.params().clear();
    history.setParam(QStringLiteral("entry"), entryId);
    correctionButton->setVisible(true);
    correctionButton->setEnabled(correction);
    reopen();
}

void HistoryWindow::prepareForDay(const QDate &day, int shift) {
    entryId_ = 0;
    CorrectionOf = 0;
    // Shift 4 is titled as overtime, and any other shift by its number.
    const QString shiftName = shift == 4 ? QStringLiteral("переработка") : QStringLiteral("смена №%1").arg(shift);
    setWindowTitle(QStringLiteral("История дня"));
    titleLabel->setText(QStringLiteral("История дня %1, %2: все позиции, и удалённые тоже")
                            .arg(platform::formatDate(day), shiftName));
    history.close();
    history.setSql(kDayHistory);
    history.params().clear();
    history.setParam(QStringLiteral("day"), day);
    history.setParam(QStringLiteral("shift"), shift);
    // Day mode never offers a correction, and entryId_ is 0 here, which askForCorrection also
    // refuses.
    correctionButton->setVisible(false);
    reopen();
}

void HistoryWindow::reopen() {
    platform::Hourglass hourglass;
    history.open();
    grid->setFocus();
}

void HistoryWindow::askForCorrection() {
    // When the window shows a day or the button is disabled, this returns without closing and
    // leaves CorrectionOf at 0.
    if (entryId_ == 0 || !correctionButton->isEnabled()) return;
    CorrectionOf = entryId_;
    accept();
}

} // namespace journal
