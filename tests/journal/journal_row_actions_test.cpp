/*
 * Drives the journal window's delete, accept and double-click actions against a real database and
 * checks their effects on the entries table accounts_dep.smena and on the per-worker timesheet.
 * Each test seeds entries with add, often rebuilds the timesheet so it starts consistent, opens
 * the journal and clicks its buttons. Meanwhile the messages double records every box and supplies
 * the Yes or No answers. Deletion must correct the timesheet in the same transaction, so server
 * failures and changes by other clients leave both tables as they were. Several tests end with
 * expectTimesheetMatchesEntries to confirm the two tables still agree.
 */
#include "journal_fixture.h"

#include "journal/entry_dialog.h"

namespace {

// Goods 50001 (batch 700001) for the material rows that acceptance needs.
class RowActionsTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        testsupport::seedEnamelBatch(db, 100);
    }
    void rebuildTimesheet() { testsupport::rebuildTimesheet(db); }
    // Counts entries matching the given SQL condition and returns the count as text; passing
    // "true" counts every entry.
    QString count(const QString &where) {
        return db.adminValue(QStringLiteral("select count(*) from accounts_dep.smena where ") + where);
    }
};

// Worker 101's two Wednesday entries (5 and 3 hours) make that day 8 and the Tuesday entry makes
// 7. The timesheet string holds one value per day, so its fifth value is Tuesday and its sixth
// Wednesday.
TEST_F(RowActionsTest, DeleteAsksThenDeletesAndKeepsTheOtherEntriesHours) {
    add({.hours = 5});
    add({.oper = 2, .hours = 3});
    add({.day = kWednesday.addDays(-1), .hours = 7});
    rebuildTimesheet();
    auto &j = openJournal();
    j.dm().Smena1.setRecNo(2);

    // Answering No must leave all three entries and the timesheet untouched, yet the list is read
    // again, so the cursor is back on the first row.
    messages.answerNext(false);
    j.deleteButton->click();
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::Question);
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Удаление"));
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Удалить позицию из списка?"));
    EXPECT_EQ(count(QStringLiteral("true")), QStringLiteral("3"));
    EXPECT_EQ(j.dm().Smena1.recNo(), 1) << "No reloads the list";
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,7,8,0,0,0,0"));

    j.dm().Smena1.setRecNo(2);
    // The expected remainder is taken from the row being deleted: deleting the 3-hour entry leaves
    // 5, deleting the 5-hour one leaves 3.
    const int hoursLeft = 8 - j.dm().Smena1.field(QStringLiteral("time")).asInt();
    messages.answerNext(true);
    j.deleteButton->click();
    EXPECT_EQ(count(QStringLiteral("true")), QStringLiteral("2"));
    // Only the other Wednesday entry remains in the grid, since the Tuesday entry belongs to
    // another day's list.
    EXPECT_EQ(j.dm().Smena1.recordCount(), 1);
    EXPECT_EQ(j.dm().Smena1.recNo(), 1);
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,7,%1,0,0,0,0").arg(hoursLeft));
    expectTimesheetMatchesEntries();
}

// Entries added without hours count 8, as the sixth value shows. Deleting worker 101's only
// Wednesday entry zeroes that day but keeps Tuesday's 7. Deleting worker 102's only entry of the
// month leaves no timesheet row, reported as "none".
TEST_F(RowActionsTest, DeletingTheLastEntryOfADayZeroesItAndOfTheMonthRemovesTheRow) {
    add({});
    add({.day = kWednesday.addDays(-1), .hours = 7});
    add({.worker = 102, .hours = 6});
    rebuildTimesheet();
    auto &j = openJournal();
    ASSERT_TRUE(j.dm().Smena1.locate(QStringLiteral("w_id"), 101));
    j.deleteButton->click();
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,7,0,0,0,0,0")) << "the day is 0, the other days stay";
    ASSERT_TRUE(j.dm().Smena1.locate(QStringLiteral("w_id"), 102));
    j.deleteButton->click();
    EXPECT_EQ(timesheet(102, 1), QStringLiteral("none")) << "no entry left in the month: the row goes";
    expectTimesheetMatchesEntries();
}

// Setting the date without Enter does not reload, so the grid still shows Wednesday's shift-2
// entry while the picker shows Thursday. The correction must use the entry's own date, zeroing
// Wednesday and keeping Thursday's 4 in the seventh value.
TEST_F(RowActionsTest, DeleteCorrectsTheDeletedRowsOwnDayNotThePickersDate) {
    add({.shift = 2});
    add({.shift = 2, .day = kWednesday.addDays(1), .hours = 4});
    rebuildTimesheet();
    auto &j = openJournal();
    j.shift2Button->click();
    j.dateEdit->setDate(kWednesday.addDays(1)); // typed, not reloaded
    j.deleteButton->click();
    EXPECT_EQ(timesheet(101, 2), QStringLiteral("0,0,0,0,0,0,4,0,0,0"));
    expectTimesheetMatchesEntries();
}

// With an entry marked "ok", and then on a shift with no entries, delete and accept do nothing and
// show no box, not even the delete question.
TEST_F(RowActionsTest, AcceptedRowsAndEmptyJournalsAreIgnoredSilently) {
    add({.mark = QStringLiteral("ok")});
    auto &j = openJournal();
    j.deleteButton->click();
    j.acceptButton->click();
    j.shift3Button->click(); // empty shift
    j.deleteButton->click();
    j.acceptButton->click();
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(count(QStringLiteral("true")), QStringLiteral("1"));
}

// A "да" mark does not block deletion: the entry is removed just like an unaccepted one.
TEST_F(RowActionsTest, DaRowLooksAcceptedButCanBeDeletedOrAccepted) {
    add({.mark = QStringLiteral("да")});
    auto &j = openJournal();
    j.deleteButton->click();
    EXPECT_EQ(count(QStringLiteral("true")), QStringLiteral("0"));

    // Not final either way: acceptance makes it "ok" once its materials are recorded.
    messages.clear();
    // A second "да" entry gets a material row; after a refresh, accept turns its mark into "ok"
    // without showing any box.
    const qint64 id = add({.mark = QStringLiteral("да")});
    testsupport::add(db, testsupport::MaterialRow{.entry = id, .goods = 50001, .qty = 1, .batch = 0});
    j.refreshButton->click();
    j.acceptButton->click();
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(db.adminValue(QStringLiteral("select ok from accounts_dep.smena where id=%1").arg(id)), QStringLiteral("ok"));
}

// Accepting the second row without materials shows the error and marks nothing. Once a material
// row with a fractional quantity exists for that entry, acceptance succeeds, the cursor stays on
// row 2 and the grid shows the new mark. After that, delete leaves the accepted entry alone.
TEST_F(RowActionsTest, AcceptNeedsMaterialsAndKeepsTheRowSelected) {
    add({});
    add({.worker = 102});
    add({.worker = 103});
    auto &j = openJournal();
    j.dm().Smena1.setRecNo(2);
    const int id = j.dm().Smena1.field(QStringLiteral("id")).asInt();
    j.acceptButton->click();
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::Error);
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Не заведен расход ТМЦ!"));
    EXPECT_EQ(count(QStringLiteral("ok='ok'")), QStringLiteral("0"));

    testsupport::add(db, testsupport::MaterialRow{.entry = id, .goods = 50001, .qty = 2.5, .batch = 0});
    messages.clear();
    j.acceptButton->click();
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(db.adminValue(QStringLiteral("select ok from accounts_dep.smena where id=%1").arg(id)), QStringLiteral("ok"));
    EXPECT_EQ(j.dm().Smena1.recNo(), 2);
    EXPECT_EQ(j.dm().Smena1.field(QStringLiteral("ok")).asString(), QStringLiteral("ok"));
    j.deleteButton->click();
    EXPECT_EQ(count(QStringLiteral("true")), QStringLiteral("3")) << "an accepted entry is not deleted";
}

TEST_F(RowActionsTest, AcceptingUsersAcceptByDoubleClick) {
    add({});
    // Gives every entry a material row so acceptance is not refused for missing materials.
    db.admin(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) "
                            "select id, 50001, 1, 0 from accounts_dep.smena"));
    auto &j = openJournal();
    // With the first login a double-click opens the entry dialog, which the hook rejects at once,
    // and nothing is accepted. With the second login the same double-click accepts the entry.
    j.UserLogin = QStringLiteral("petrov");
    bool shown = false;
    QWidget *entryDialog = app::forms().Form11;
    testsupport::whenShown(entryDialog, [&] {
        shown = true;
        app::forms().Form11->reject();
    });
    emit j.grid->dblClick();
    EXPECT_TRUE(shown) << "others see the entry";
    EXPECT_EQ(count(QStringLiteral("ok='ok'")), QStringLiteral("0"));
    j.UserLogin = QStringLiteral("kestrova");
    emit j.grid->dblClick();
    EXPECT_EQ(count(QStringLiteral("ok='ok'")), QStringLiteral("1"));
}

TEST_F(RowActionsTest, AFailingTimesheetCorrectionLeavesTheEntryInPlace) {
    add({});
    rebuildTimesheet();
    // A trigger that raises on every update or delete of h_tabel makes the timesheet correction
    // fail inside the deletion.
    db.admin(QStringLiteral("create function accounts_dep.t_fail() returns trigger language plpgsql as "
                            "$$ begin raise exception 'timesheet unavailable'; end $$; "
                            "create trigger t_fail before update or delete on accounts_dep.h_tabel "
                            "for each row execute function accounts_dep.t_fail();"));
    auto &j = openJournal();
    j.deleteButton->click();
    // The first box is the delete question; the second reports the server's refusal and carries
    // the trigger's text in its details.
    ASSERT_EQ(messages.boxes().size(), 2u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[1].kind, platform::BoxKind::StandardError);
    EXPECT_EQ(messages.boxes()[1].text,
              QStringLiteral("Сервер базы данных отказал в выполнении действия. Данные не изменены."));
    EXPECT_TRUE(messages.boxes()[1].details.contains(QStringLiteral("timesheet unavailable")));
    // The entry survives, no transaction is left open and Wednesday still shows 8, so the deletion
    // and its correction were undone together.
    EXPECT_EQ(count(QStringLiteral("true")), QStringLiteral("1")) << "the deletion was rolled back with its upkeep";
    EXPECT_FALSE(j.dm().ADO_DB.inTransaction());
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,0,8,0,0,0,0"));
    // The connection is usable afterwards.
    j.refreshButton->click();
    EXPECT_EQ(j.dm().Smena1.recordCount(), 1);
}

// The journal still holds the entry's old worker and day, so the correction must follow the
// entry's current row in the database. After the rebuild, worker 102's Tuesday held 3 plus the
// moved 8, and deleting the entry brings it back to 3.
TEST_F(RowActionsTest, DeletionCorrectsTheDayWhereAnotherClientHadMovedTheEntry) {
    const qint64 id = add({.hours = 8});
    add({.worker = 102, .day = kWednesday.addDays(-1), .hours = 3});
    rebuildTimesheet();
    auto &j = openJournal();
    // After the journal was read, another client moves the entry to worker 102 on Tuesday.
    db.admin(QStringLiteral("update accounts_dep.smena set w_id=102, data=data-1 where id=%1").arg(id));
    rebuildTimesheet();
    ASSERT_TRUE(j.dm().Smena1.locate(QStringLiteral("id"), id));
    j.deleteButton->click();
    EXPECT_EQ(count(QStringLiteral("true")), QStringLiteral("1"));
    EXPECT_EQ(timesheet(102, 1), QStringLiteral("0,0,0,0,3,0,0,0,0,0")) << "Tuesday of worker 102 lost the moved hours";
    expectTimesheetMatchesEntries();
}

// Deleting a row another client already removed shows "Позиция уже удалена" after the question.
// Wednesday's 8 stays in the timesheet, and the journal is reloaded and shows no rows.
TEST_F(RowActionsTest, DeletingAnEntryAnotherClientDeletedSaysSoAndCorrectsNothing) {
    const qint64 id = add({});
    rebuildTimesheet();
    auto &j = openJournal();
    db.admin(QStringLiteral("delete from accounts_dep.smena where id=%1").arg(id));
    // A timesheet left as it was: a correction would remove the row.
    j.deleteButton->click();
    ASSERT_EQ(messages.boxes().size(), 2u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[1].kind, platform::BoxKind::Error);
    EXPECT_EQ(messages.boxes()[1].text, QStringLiteral("Позиция уже удалена"));
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,0,8,0,0,0,0"));
    EXPECT_EQ(j.dm().Smena1.recordCount(), 0) << "the journal shows what is left";
}

} // namespace
