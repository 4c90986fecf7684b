/*
 * A dialog that closes a payroll month or opens a closed one again, depending on the mode that
 * prepare sets. prepare has to run before each showing: it clears the reason, selects the month of
 * the given day and fills the state label once. showState reads whether the month is closed and
 * the last close or reopening from the database, and runs again on every change of month or year.
 * confirm checks the reason, asks for confirmation and runs the close or reopen; only a call that
 * returns without throwing closes the window.
 */
#include "reports/month_close_dialog.h"

#include "db/closed_months.h"
#include "db/data_module.h"
#include "platform/data/dataset.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

namespace reports {

namespace form = platform::form;

namespace {

// The last close or reopening of the month.
const QString kLastChange = QStringLiteral(
    R"(select l.action, to_char(l.changed_at, 'DD.MM.YYYY HH24:MI') as changed, coalesce(l.app_name, l.db_user) as who,
l.reason from accounts_dep.month_close_log l
where l.year = cast(:year as integer) and l.month = cast(:month as integer) order by l.id desc limit 1)");

// The order matters: a combo index plus one is the month number in showState and confirm, and
// prepare selects month minus one.
const char *const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

} // namespace

MonthCloseDialog::MonthCloseDialog(db::DataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm) {
    form::window(this, QStringLiteral("TMonthCloseForm"), {}, form::Frame::FixedDialog);

    QLabel *monthLabel = nullptr, *yearLabel = nullptr;
    monthBox = form::labelled<QComboBox>(this, QStringLiteral("Label1"), QStringLiteral("Месяц"),
                                         QStringLiteral("ComboBox1"), &monthLabel);
    // Items are added in calendar order, so index 0 is January and index 11 is December.
    for (const char *m : kMonths) monthBox->addItem(QString::fromUtf8(m));
    yearBox = form::labelled<QSpinBox>(this, QStringLiteral("Label2"), QStringLiteral("Год"), QStringLiteral("SpinEdit1"),
                                       &yearLabel);
    // QSpinBox clamps values outside this range, so a day before 2000 or after 2100 passed to
    // prepare proposes the nearest bound instead.
    yearBox->setRange(2000, 2100);
    reasonEdit = form::labelled<QLineEdit>(this, QStringLiteral("Label3"), QStringLiteral("Причина"),
                                           QStringLiteral("Edit1"), &reasonLabel);
    reasonEdit->setMaxLength(500);
    reasonEdit->setMinimumWidth(340);
    stateLabel = form::named<QLabel>(this, QStringLiteral("Label4"));
    stateLabel->setWordWrap(true);
    stateLabel->setMinimumHeight(36);
    // Each change of the month or the year queries the database again for that month's state.
    connect(monthBox, &QComboBox::currentIndexChanged, this, &MonthCloseDialog::showState);
    connect(yearBox, &QSpinBox::valueChanged, this, &MonthCloseDialog::showState);

    okButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("ОК"), 90);
    cancelButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Отмена"), 90);
    connect(okButton, &QPushButton::clicked, this, &MonthCloseDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    form::makeDefault(okButton);
    form::cancelsWith(this, cancelButton);

    auto *root = form::rootColumn(this, 10, 8);
    auto *g = new QGridLayout;
    g->addWidget(monthLabel, 0, 0);
    g->addWidget(monthBox, 0, 1);
    g->addWidget(yearLabel, 1, 0);
    g->addWidget(yearBox, 1, 1);
    g->addWidget(reasonLabel, 2, 0);
    g->addWidget(reasonEdit, 2, 1);
    root->addLayout(g);
    root->addWidget(stateLabel);
    root->addLayout(form::buttonRow({}, {okButton, cancelButton}));
    form::tabOrder({monthBox, yearBox, reasonEdit, okButton, cancelButton});
}

// The reason from an earlier use is cleared, so a reopening never reuses a reason typed for
// another month.
void MonthCloseDialog::prepare(Mode mode, const QDate &day) {
    mode_ = mode;
    setWindowTitle(mode == Mode::Close ? QStringLiteral("Закрыть месяц") : QStringLiteral("Открыть месяц"));
    reasonLabel->setText(mode == Mode::Close ? QStringLiteral("Причина (можно не указывать)")
                                             : QStringLiteral("Причина"));
    reasonEdit->clear();
    {
        // Signals are blocked so that the two settings don't each run showState, the first of them
        // for the new month with the old year; showState runs once below with both in place.
        const QSignalBlocker b1(monthBox), b2(yearBox);
        monthBox->setCurrentIndex(day.month() - 1);
        yearBox->setValue(day.year());
    }
    showState();
    monthBox->setFocus();
}

void MonthCloseDialog::showState() {
    // If either query throws, the setText at the end is skipped and the label keeps its previous
    // text.
    platform::guarded([this] {
        const int month = monthBox->currentIndex() + 1;
        const int year = yearBox->value();
        // The closed or open flag is read for the first day of the selected month.
        QString text = db::monthClosed(dm_, QDate(year, month, 1)) ? QStringLiteral("Сейчас месяц закрыт")
                                                                  : QStringLiteral("Сейчас месяц открыт");
        dm_.runControl(
            kLastChange,
            [&text](platform::Dataset &q) {
                // Without a log row, the plain open or closed text from above stays.
                if (q.isEmpty()) return;
                // The last close or reopening says the state itself: "Месяц закрыт 13.12.2026 07:56, Петрова".
                text = QStringLiteral("Месяц %1 %2, %3").arg(q.field(QStringLiteral("action")).asString(),
                                                             q.field(QStringLiteral("changed")).asString(),
                                                             q.field(QStringLiteral("who")).asString());
                const QString reason = q.field(QStringLiteral("reason")).asString();
                // A reason shows in guillemets only when one was given.
                if (!reason.isEmpty()) text += QStringLiteral(" («%1»)").arg(reason);
            },
            {{QStringLiteral("year"), year}, {QStringLiteral("month"), month}});
        // The full stop is added to whichever text was chosen.
        stateLabel->setText(text + u'.');
    });
}

void MonthCloseDialog::confirm() {
    const int month = monthBox->currentIndex() + 1;
    const int year = yearBox->value();
    const QString reason = reasonEdit->text().trimmed();
    // The lowercased combo text and the year, as "март 2021", used in the question and in the
    // message.
    const QString name = QStringLiteral("%1 %2").arg(monthBox->currentText().toLower()).arg(year);
    // Only a reopening needs a reason; the text is trimmed first, so a reason of spaces alone
    // counts as empty.
    if (mode_ == Mode::Reopen && reason.isEmpty()) {
        platform::errorBox(QStringLiteral("Укажите причину, по которой месяц открывается"));
        reasonEdit->setFocus();
        return;
    }
    const QString question = mode_ == Mode::Close
                                 ? QStringLiteral("Закрыть месяц %1? Изменения за него станут невозможны.").arg(name)
                                 : QStringLiteral("Открыть месяц %1? Его позиции снова можно будет изменять.").arg(name);
    // Declining the question leaves the dialog and its fields as they are.
    if (!platform::questionBox(question, windowTitle())) return;
    // done stays false when the close or reopen throws inside guarded; the window then stays open
    // with the reason kept, and the state is read again.
    bool done = false;
    platform::guarded([&] {
        if (mode_ == Mode::Close)
            db::closeMonth(dm_, month, year, reason);
        else
            db::reopenMonth(dm_, month, year, reason);
        done = true;
    });
    if (!done) {
        showState();
        return;
    }
    platform::infoBox(mode_ == Mode::Close ? QStringLiteral("Месяц %1 закрыт.").arg(name)
                                           : QStringLiteral("Месяц %1 открыт.").arg(name),
                      windowTitle());
    // accept runs only after a call that returned normally and after the message.
    accept();
}

} // namespace reports
