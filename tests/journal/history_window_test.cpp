// The journal on a closed month, the history window, taking back an acceptance and
// corrections, driven through the windows' controls.
#include "journal/entry_dialog.h"
#include "journal/history_window.h"
#include "journal/entry_row_actions.h"
#include "journal_fixture.h"
#include "platform/widgets/text_prompt.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTimer>

namespace {

using testsupport::Entry;
using testsupport::MaterialRow;
using testsupport::whenShown;

class HistoryWindowTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        testsupport::seedEnamelBatch(db, 100);
    }
    // The journal as the login leaves it for a role, re-read on the clock's day.
    journal::JournalWindow &openAs(login::Role role, const QString &name) {
        auto &j = openJournal();
        j.applyLogin({.login = name, .role = role, .server = {}, .database = {}});
        j.activate();
        return j;
    }
    qint64 accepted(const Entry &e) { return testsupport::addAccepted(db, e); }
    void closeMarch() { db.admin(QStringLiteral("select accounts_dep.close_month(2024, 3, 'расчёт')")); }
    QString lastMessage() const { return messages.boxes().empty() ? QString() : messages.boxes().back().text; }
    static QString enabledButtons(const journal::JournalWindow &j) {
        QStringList on;
        for (QPushButton *b : {j.addButton, j.editButton, j.deleteButton, j.acceptButton, j.historyButton})
            if (b->isEnabled()) on << b->text();
        return on.join(u',');
    }
};

// On a day of a closed month the journal says so and offers no change, whatever the role;
// on a day of an open month each role gets its buttons back.
TEST_F(HistoryWindowTest, ClosedDayDisablesEveryChange) {
    accepted(Entry{.day = kWednesday});
    closeMarch();
    struct Case {
        login::Role role;
        const char *login;
        const char *openDay;
    };
    const Case cases[] = {
        {login::Role::ServiceAccount, "sys", "Добавить,Изменить,Удалить,Принять,История"},
        {login::Role::Foreman, "master", "Добавить,Изменить,Удалить,История"},
        {login::Role::AcceptingUser, "ulvemina", "Принять,История"},
        {login::Role::Economist, "econom", "История"},
    };
    for (const Case &c : cases) {
        auto &j = openAs(c.role, QString::fromUtf8(c.login));
        EXPECT_TRUE(j.MonthClosed) << c.login;
        EXPECT_FALSE(j.closedMonthLabel->isHidden()) << c.login;
        EXPECT_EQ(j.closedMonthLabel->text(), QStringLiteral("Месяц закрыт"));
        EXPECT_EQ(enabledButtons(j), QStringLiteral("История")) << c.login;
        if (c.role != login::Role::Economist) { // the economist's date box is locked
            j.dateEdit->setDate(QDate(2024, 4, 1));
            j.dateChosen();
            EXPECT_TRUE(j.closedMonthLabel->isHidden()) << c.login;
            EXPECT_EQ(enabledButtons(j), QString::fromUtf8(c.openDay)) << c.login;
            j.dateEdit->setDate(QDate(2024, 3, 29));
            j.dateChosen();
            EXPECT_EQ(enabledButtons(j), QStringLiteral("История")) << c.login;
        }
        app::destroyForms();
    }
}

// A window opened before the month was closed learns it from the server's refusal: the
// change is not made, and the message names the closed month.
TEST_F(HistoryWindowTest, MonthClosedMeanwhileIsRefusedByTheServer) {
    const qint64 id = accepted(Entry{.day = kWednesday});
    auto &j = openAs(login::Role::AcceptingUser, QStringLiteral("ulvemina"));
    ASSERT_FALSE(j.MonthClosed);
    closeMarch();
    QTimer::singleShot(0, [] {
        auto *p = qobject_cast<platform::TextPrompt *>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        testsupport::type(p->textEdit, QStringLiteral("ошибка"));
        p->okButton->click();
    });
    j.takeBackAction->trigger();
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_NE(messages.boxes()[0].text.indexOf(QStringLiteral("Месяц закрыт: 03.2024")), -1)
        << messages.boxes()[0].text.toStdString();
    EXPECT_EQ(db.adminValue(QStringLiteral("select ok from accounts_dep.smena where id = %1").arg(id)), "ok");
}

// "Отменить приём" asks for the reason, refuses an empty one with nothing lost, and makes the
// entry "no" again, logged with the reason.
TEST_F(HistoryWindowTest, TakingBackAnAcceptanceAsksForTheReason) {
    const qint64 id = accepted(Entry{.day = kWednesday});
    auto &j = openAs(login::Role::AcceptingUser, QStringLiteral("ulvemina"));
    QTimer::singleShot(0, [this] {
        auto *p = qobject_cast<platform::TextPrompt *>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Отменить приём"));
        p->okButton->click();
        EXPECT_TRUE(p->isVisible()) << "an empty reason keeps the question open";
        EXPECT_EQ(lastMessage(), QStringLiteral("Укажите причину отмены приёма"));
        testsupport::type(p->textEdit, QStringLiteral("не та операция"));
        QTest::keyClick(p->textEdit, Qt::Key_Return);
    });
    j.takeBackAction->trigger();
    EXPECT_EQ(db.adminValue(QStringLiteral("select ok from accounts_dep.smena where id = %1").arg(id)), "no");
    EXPECT_EQ(column(j.grid, QStringLiteral("ok")), QStringList{QStringLiteral("no")});
    EXPECT_EQ(db.adminValue(QStringLiteral("select reason from accounts_dep.acceptance_log where action = 'приём отменён'")),
              "не та операция");
    EXPECT_TRUE(j.acceptButton->isEnabled());
}

// The life of an entry, made through the program's actions, read back in the history
// window opened by "История"; the day's history keeps a deleted entry.
TEST_F(HistoryWindowTest, HistoryWindowListsTheEntrysLifeAndTheDaysDeletedEntries) {
    auto &j = openAs(login::Role::ServiceAccount, QStringLiteral("sys"));
    j.dm().ADO_DB.setSessionSetting(QStringLiteral("kolvan.login"), QStringLiteral("Мастер Иванов"));
    const qint64 id = testsupport::add(j.dm().ADO_DB, Entry{.day = kWednesday, .pieces = 10.5});
    const qint64 gone = testsupport::add(j.dm().ADO_DB, Entry{.worker = 102, .day = kWednesday});
    j.dm().runCommand(QStringLiteral("update accounts_dep.smena set kol_vo = 12 where id = %1").arg(id));
    testsupport::add(j.dm().ADO_DB, MaterialRow{.entry = id, .qty = 2.5});
    ASSERT_EQ(journal::acceptEntry(j.dm(), id), journal::AcceptOutcome::Accepted);
    journal::takeBackAcceptance(j.dm(), id, QStringLiteral("не та операция"));
    ASSERT_EQ(journal::deleteEntry(j.dm(), gone), journal::DeleteOutcome::Deleted);
    j.reloadDay();
    ASSERT_TRUE(j.dm().Smena1.locate(QStringLiteral("id"), id));

    auto *h = j.historyWindow;
    QStringList what, details, who;
    whenShown(h, [&] {
        what = column(h->grid, QStringLiteral("what"));
        details = column(h->grid, QStringLiteral("details"));
        who = column(h->grid, QStringLiteral("app_name"));
        EXPECT_EQ(h->windowTitle(), QStringLiteral("История позиции № %1").arg(id));
        EXPECT_FALSE(h->correctionButton->isEnabled()) << "an entry of an open month is corrected itself";
        QTest::keyClick(h->grid, Qt::Key_Escape);
    });
    j.historyButton->click();
    EXPECT_EQ(what, (QStringList{QStringLiteral("приём отменён"), QStringLiteral("принята"), QStringLiteral("изменена"),
                                 QStringLiteral("изменена"), QStringLiteral("заведена")}));
    EXPECT_EQ(details.mid(0, 4), (QStringList{QStringLiteral("Причина: не та операция"), QString(),
                                              QStringLiteral("Расход ТМЦ: добавлен Эмаль ПФ-115 серая — 2,5"),
                                              QStringLiteral("Кол-во: 10,5 → 12")}));
    EXPECT_EQ(QSet<QString>(who.begin(), who.end()), QSet<QString>{QStringLiteral("Мастер Иванов")});

    QStringList entries;
    whenShown(h, [&] {
        entries = column(h->grid, QStringLiteral("entry_id"));
        what = column(h->grid, QStringLiteral("what"));
        EXPECT_TRUE(h->correctionButton->isHidden());
        h->closeButton->click();
    });
    j.dayHistoryAction->trigger();
    EXPECT_EQ(entries.first(), QString::number(gone));
    EXPECT_EQ(what.first(), QStringLiteral("удалена"));
    EXPECT_EQ(entries.count(QString::number(gone)), 2);
}

// A correction of an accepted entry of a closed month: asked for from the history window by
// an accepting user; shown in the journal of its own day in a colour of its own, naming the
// entry it corrects.
TEST_F(HistoryWindowTest, CorrectionIsShownWithTheEntryItCorrects) {
    const qint64 original = accepted(Entry{.day = kWednesday, .pieces = 10});
    testsupport::rebuildTimesheet(db);
    closeMarch();
    auto &j = openAs(login::Role::AcceptingUser, QStringLiteral("ulvemina"));
    ASSERT_TRUE(j.dm().Smena1.locate(QStringLiteral("id"), original));
    whenShown(j.historyWindow, [&] {
        EXPECT_TRUE(j.historyWindow->correctionButton->isEnabled());
        j.historyWindow->correctionButton->click();
    });
    // The correction opens in the entry dialog on the original (written in the next test).
    QString dialogTitle;
    whenShown(j.entryDialog, [&] {
        dialogTitle = j.entryDialog->windowTitle();
        j.entryDialog->exitButton->click();
    });
    j.historyButton->click();
    EXPECT_EQ(j.historyWindow->CorrectionOf, original);
    EXPECT_EQ(dialogTitle, QStringLiteral("Корректировка позиции № %1 от 06.03.2024").arg(original));

    const qint64 correction = journal::addCorrection(
        j.dm(), {.original = original, .day = QDate(2024, 4, 2), .shift = 1, .pieces = -3, .defects = 0});
    j.dateEdit->setDate(QDate(2024, 4, 2));
    j.dateChosen();
    EXPECT_EQ(column(j.grid, QStringLiteral("vid_caption")),
              QStringList{QStringLiteral("корр. к № %1 от 06.03.2024").arg(original)});
    EXPECT_EQ(column(j.grid, QStringLiteral("kol_vo")), QStringList{QStringLiteral("-3")});
    EXPECT_EQ(column(j.grid, QStringLiteral("time")), QStringList{QStringLiteral("0")});
    j.acceptButton->click();
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(db.adminValue(QStringLiteral("select ok from accounts_dep.smena where id = %1").arg(correction)), "ok");
    // The correction's worker keeps a timesheet row for the month, with no hours.
    EXPECT_EQ(timesheet(101, 1, 4, 2024), QStringLiteral("0,0,0,0,0,0,0,0,0,0"));
    expectTimesheetMatchesEntries();
}

// "Корректировка" opens the entry dialog on the original: its worker, operation, price and
// hours locked, the date today's, the differences signed as typed; a date in the closed
// month is refused with nothing lost.
TEST_F(HistoryWindowTest, CorrectionIsWrittenInTheEntryDialog) {
    const qint64 original = accepted(Entry{.day = kWednesday, .pieces = 10, .defects = 1});
    testsupport::rebuildTimesheet(db);
    closeMarch();
    platform::Clock::setFixed(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    auto &j = openAs(login::Role::AcceptingUser, QStringLiteral("ulvemina"));
    j.dateEdit->setDate(kWednesday);
    j.dateChosen();
    ASSERT_TRUE(j.dm().Smena1.locate(QStringLiteral("id"), original));
    auto *d = j.entryDialog;
    whenShown(d, [&] {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Корректировка позиции № %1 от 06.03.2024").arg(original));
        for (QWidget *w : std::initializer_list<QWidget *>{d->workerButton, d->operationButton, d->hoursEdit,
                                                           d->priceEdit, d->addMaterialButton, d->divideButton})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(d->workerEdit->text(), QStringLiteral("Антонов Алексей Иванович"));
        EXPECT_EQ(d->dateEdit->date(), QDate(2024, 4, 2));
        testsupport::type(d->quantityEdit, QStringLiteral("-3"));
        EXPECT_EQ(d->quantityEdit->text(), QStringLiteral("-3"));
        d->defectsEdit->selectAll();
        testsupport::type(d->defectsEdit, QStringLiteral("-1-"));
        EXPECT_EQ(d->defectsEdit->text(), QStringLiteral("-1")) << "one minus, at the start";
        d->dateEdit->setDate(QDate(2024, 3, 30));
        d->saveButton->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("Месяц 03.2024 закрыт: позиции в нём не заводятся и не изменяются"));
        EXPECT_EQ(d->quantityEdit->text(), QStringLiteral("-3"));
        messages.clear();
        d->dateEdit->setDate(QDate(2024, 4, 2));
        d->saveButton->click();
        EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
        EXPECT_FALSE(d->saveButton->isEnabled());
        EXPECT_FALSE(d->quantityEdit->isEnabled()) << "saved: the correction is locked";
        d->exitButton->click();
    });
    j.correctionAction->trigger();
    EXPECT_EQ(db.adminValue(QStringLiteral("select concat_ws('|', kol_vo, brak, time, data, w_id, cena, ok) from "
                                           "accounts_dep.smena where corr_of = %1")
                                .arg(original)),
              "-3|-1|0|2024-04-02|101|12.345|no");
    EXPECT_EQ(column(j.grid, QStringLiteral("vid_caption")),
              QStringList{QStringLiteral("корр. к № %1 от 06.03.2024").arg(original)});
    expectTimesheetMatchesEntries();
}

} // namespace
