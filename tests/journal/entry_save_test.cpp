// Saving an entry without the dialog: the row written, the price factors applied once, the
// timesheet days kept, the journal re-read, and all of it or nothing.
#include "entry_fixture.h"

#include "platform/data/db_error.h"

namespace {

// Each test gets a data module built on the test database's defaults. The four shift journal
// queries are opened on the journal's Wednesday with ok set to "ta", so that saveEntry has open
// journals to re-read.
class EntrySaveTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        // This runs after EntryFixture::SetUp, so the module connects with the defaults of a
        // database the base fixture has already prepared.
        dm = std::make_unique<db::DataModule>(db.defaults());
        for (int shift = 1; shift <= 4; ++shift) {
            dm->journalQuery(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
            dm->journalQuery(shift).setParam(QStringLiteral("data"), kWednesday);
            dm->journalQuery(shift).open();
        }
    }
    void TearDown() override {
        // The module is destroyed first, while everything the base fixture set up still exists.
        dm.reset();
        EntryFixture::TearDown();
    }
    // A new entry of worker 101: operation 1 of product 1 at its price 12.345, requisition 1
    // line 950001, on the journal's Wednesday in shift 1.
    static journal::EntryFields newEntry() {
        journal::EntryFields f;
        f.workerId = 101;
        f.productId = 1;
        f.operId = 1;
        // The second member false marks a price taken from the operation, which saveEntry
        // multiplies by the factors in force. The tests pass true for a stored price, which is
        // written unchanged.
        f.price = {12.345, false};
        f.quantity = 10;
        f.hours = 8;
        f.date = kWednesday;
        f.shift = 1;
        f.requisitionId = 1;
        f.lineId = 950001;
        return f;
    }
    std::unique_ptr<db::DataModule> dm;
};

TEST_F(EntrySaveTest, WritesTheDescribedInsertRow) {
    // Worker 1234, product 56, operation 789, price 12.5, quantity 10,5, no defects, 8
    // hours, shift 1, 5 March 2024 saved on 6 March 2024, requisition 1001, line 2002.
    db.admin(QStringLiteral("insert into accounts_dep.izdel(id, marka) values (56, 'ЗГ-56'); "
                            "insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) values (789, 1, 0, 56, 12.5); "
                            "insert into mnf_doc.doc(id, id_doc_kind, s_number, d_date) values (1001, 1, '1001', "
                            "date '2024-03-01'); insert into mnf_doc.doc_item(id, id_doc, n_pos, id_gds, f_qty) values "
                            "(2002, 1001, 1, 1, 100);"));
    journal::EntryFields f;
    f.workerId = 1234;
    f.productId = 56;
    f.operId = 789;
    f.price = {12.5, false};
    // The quantity is parsed from a decimal comma, and it must reach the row as 10.5.
    f.quantity = platform::toDouble(QStringLiteral("10,5"));
    f.defects = 0;
    f.hours = 8;
    f.date = QDate(2024, 3, 5);
    f.shift = 1;
    f.requisitionId = 1001;
    f.lineId = 2002;
    const journal::SaveResult r = journal::saveEntry(*dm, 0, f);
    ASSERT_EQ(r.outcome, journal::SaveOutcome::Saved);
    EXPECT_GT(r.entryId, 0);
    EXPECT_EQ(entryRow(r.entryId), QStringLiteral("1234|56|789|12.5|10.5|0|2024-03-05|1|0|8|2024-03-06 00:00:00|no|0|"
                                                  "1001|2002|0|0|0"));
    // The fifth of the ten days is 5 March, which holds the entry's 8 hours.
    EXPECT_EQ(timesheet(1234, 1), QStringLiteral("0,0,0,0,8,0,0,0,0,0"));
}

TEST_F(EntrySaveTest, AppliesTheFactorsOnceAndEditsKeepTheStoredPrice) {
    journal::EntryFields f = newEntry();
    f.shift = 4;
    f.weekend = true;
    const journal::SaveResult r = journal::saveEntry(*dm, 0, f);
    // The expected prices show the factors: weekend 2 and shift 4 1.5, so 2 × 1.5 × 12.345 =
    // 37.035.
    EXPECT_EQ(entryRow(r.entryId, QStringLiteral("cena")), QStringLiteral("37.035")) << "weekend overtime: 3 x 12.345";

    // Opened for editing: the stored price, saved twice.
    f.price = {r.price, true};
    f.quantity = 12;
    // With the stored price flagged true, repeated saves must not multiply it again. Without the
    // flag, each press would raise 37.035 further.
    for (int press = 1; press <= 2; ++press) {
        journal::saveEntry(*dm, r.entryId, f);
        EXPECT_EQ(entryRow(r.entryId, QStringLiteral("cena, kol_vo")), QStringLiteral("37.035|12")) << "press " << press;
    }
    // The operation chosen anew on a weekday: its price times the overtime factor.
    f.weekend = false;
    f.operId = 2;
    f.price = {5, false};
    journal::saveEntry(*dm, r.entryId, f);
    journal::saveEntry(*dm, r.entryId, f);
    // With price 5 flagged false on a weekday in shift 4, only the overtime factor applies: 5 ×
    // 1.5 = 7.5. The second save starts from 5 again, so the result is not 11.25. The entry stays
    // unaccepted.
    EXPECT_EQ(entryRow(r.entryId, QStringLiteral("o_id, cena, ok")), QStringLiteral("2|7.5|no"));
}

// The economist raises the weekend factor to 2.5 from 1 January 2027. Entries take the
// factors in force on their own date; one saved before the change keeps its price.
TEST_F(EntrySaveTest, TakesTheFactorsInForceOnTheEntrysDate) {
    journal::EntryFields f = newEntry();
    f.weekend = true;
    f.date = QDate(2026, 12, 31);
    const qint64 before = journal::saveEntry(*dm, 0, f).entryId;
    // The new factor is written through a session of its own, with its own login, and not through
    // the data module.
    testsupport::Session econom(db, QStringLiteral("econom"), QStringLiteral("econom1"));
    econom.exec(QStringLiteral("insert into accounts_dep.surcharge(kind, valid_from, factor) values "
                               "('weekend', date '2027-01-01', 2.5)"));

    struct Case {
        QDate day;
        int shift;
        const char *price;
    };
    // The expected prices imply a weekend factor of 2 up to 2026 and 2.5 from 2027, times 1.2 in
    // shift 3. For 2027 in shift 3: 2.5 × 1.2 × 12.345 = 37.035. For 2026 in shift 3: 2 × 1.2 ×
    // 12.345 = 29.628.
    for (const Case &c : {Case{QDate(2026, 12, 31), 1, "24.69"}, Case{QDate(2027, 1, 1), 1, "30.8625"},
                          Case{QDate(2027, 1, 1), 3, "37.035"}, Case{QDate(2026, 12, 31), 3, "29.628"}}) {
        f.date = c.day;
        f.shift = c.shift;
        const qint64 id = journal::saveEntry(*dm, 0, f).entryId;
        EXPECT_EQ(entryRow(id, QStringLiteral("cena")), QString::fromUtf8(c.price))
            << c.day.toString(Qt::ISODate).toStdString() << " shift " << c.shift;
    }
    EXPECT_EQ(entryRow(before, QStringLiteral("cena")), QStringLiteral("24.69")) << "a saved entry is not repriced";
    // Nor is it when edited: its stored price is written as it is.
    f.date = QDate(2026, 12, 31);
    f.shift = 1;
    f.price = {24.69, true};
    f.quantity = 7;
    journal::saveEntry(*dm, before, f);
    EXPECT_EQ(entryRow(before, QStringLiteral("cena, kol_vo")), QStringLiteral("24.69|7"));
}

TEST_F(EntrySaveTest, KeepsEveryKeyBeyond32Bits) {
    journal::EntryFields f = newEntry();
    // These keys exceed 32 bits, so any narrowing on the way to the row would change the expected
    // digits.
    f.requisitionId = kBigRequisition;
    f.lineId = kBigLine;
    // On a weekday in shift 1 no factor applies, so all four decimals of the price must come back
    // as given.
    f.price = {1234.5678, false};
    const journal::SaveResult r = journal::saveEntry(*dm, 0, f);
    EXPECT_EQ(entryRow(r.entryId, QStringLiteral("id_doc, id_doc_item, cena")),
              QStringLiteral("900000000000777|900000000000888|1234.5678"));
}

TEST_F(EntrySaveTest, AnEditThatMovesTheEntryCorrectsTheDayItLeftAndTheDayItLandsOn) {
    const qint64 moved = add({.docItem = kLine});
    add({.oper = 2, .hours = 3, .docItem = kLine});
    add({.worker = 102, .day = kWednesday.addDays(1), .hours = 5, .docItem = kLine});
    // The rebuild sets the timesheet from the entries, so the moves below start from a correct
    // state. Day 6 holds 8 + 3 = 11.
    testsupport::rebuildTimesheet(db);
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,0,11,0,0,0,0"));

    journal::EntryFields f = newEntry();
    f.workerId = 102;
    f.date = kWednesday.addDays(1);
    f.price = {12.345, true};
    // The entry moves from worker 101's Wednesday to worker 102's Thursday. Day 6 of 101 drops to
    // 3, and day 7 of 102 rises from 5 to 5 + 8 = 13.
    journal::saveEntry(*dm, moved, f);
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,0,3,0,0,0,0")) << "the day it left keeps the other entry";
    EXPECT_EQ(timesheet(102, 1), QStringLiteral("0,0,0,0,0,0,13,0,0,0"));
    expectTimesheetMatchesEntries();

    // Moved on to another worker's month without other entries: the row it left goes.
    f.workerId = 103;
    f.date = QDate(2024, 4, 2);
    journal::saveEntry(*dm, moved, f);
    // After the move to April, 102's Thursday returns to the 5 hours of its own entry, and worker
    // 103's April row gets 8 on day 2.
    EXPECT_EQ(timesheet(102, 1), QStringLiteral("0,0,0,0,0,0,5,0,0,0"));
    EXPECT_EQ(timesheet(103, 1, 4), QStringLiteral("0,8,0,0,0,0,0,0,0,0"));
    expectTimesheetMatchesEntries();
}

TEST_F(EntrySaveTest, RereadsTheJournalAndStandsOnTheNewEntryOrTheRowItWasOn) {
    add({.docItem = kLine});
    add({.worker = 103, .docItem = kLine});
    platform::Dataset &j = dm->journalQuery(1);
    // The entries were written by add() outside the query, so it is reopened to list them before
    // the save.
    j.close();
    j.open();
    journal::EntryFields f = newEntry();
    f.workerId = 102; // listed between the two by name
    const journal::SaveResult r = journal::saveEntry(*dm, 0, f);
    // The entries are listed by worker name, which puts worker 102 second of three. After the
    // save, the journal stands on that new row.
    EXPECT_EQ(j.recordCount(), 3);
    EXPECT_EQ(j.field(QStringLiteral("id")).asInt64(), r.entryId);
    EXPECT_EQ(j.recNo(), 2);

    // On an edit the journal returns to the record number it had, not to the edited entry.
    j.setRecNo(3);
    f.workerId = 105; // now last by name
    f.price = {12.345, true};
    journal::saveEntry(*dm, r.entryId, f);
    EXPECT_EQ(j.recNo(), 3) << "back on the record number it had";
}

TEST_F(EntrySaveTest, AFailureAfterTheInsertLeavesNoRowAndNoTimesheetChange) {
    add({.hours = 5, .docItem = kLine});
    testsupport::rebuildTimesheet(db);
    // The trigger refuses every insert or update of a timesheet row, so the save fails after its
    // entry insert, at the timesheet step.
    db.admin(QStringLiteral("create function public.refuse() returns trigger language plpgsql as $$ begin "
                            "raise exception 'Табель недоступен'; end $$; create trigger refuse before insert or "
                            "update on accounts_dep.h_tabel for each row execute function public.refuse();"));
    const QString entriesBefore = count(QStringLiteral("accounts_dep.smena"));
    try {
        journal::saveEntry(*dm, 0, newEntry());
        ADD_FAILURE() << "the save should have failed";
    } catch (const platform::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Табель недоступен"))) << e.message().toStdString();
    }
    // The failed save must leave the connection outside any transaction, with the entry insert
    // undone.
    EXPECT_FALSE(dm->ADO_DB.inTransaction());
    EXPECT_EQ(count(QStringLiteral("accounts_dep.smena")), entriesBefore);
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,0,5,0,0,0,0"));

    // The same save once the timesheet takes it again: one entry, one day.
    db.admin(QStringLiteral("drop trigger refuse on accounts_dep.h_tabel"));
    journal::saveEntry(*dm, 0, newEntry());
    EXPECT_EQ(count(QStringLiteral("accounts_dep.smena")).toInt(), entriesBefore.toInt() + 1);
    // With the trigger gone, the same entry adds its 8 hours to the existing 5 on day 6, giving
    // 13.
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,0,13,0,0,0,0"));
    expectTimesheetMatchesEntries();
}

TEST_F(EntrySaveTest, AnEntryDeletedMeanwhileIsNotWrittenAgain) {
    const qint64 id = add({.docItem = kLine});
    testsupport::rebuildTimesheet(db);
    // The row is removed directly, so the timesheet still counts its 8 hours.
    db.admin(QStringLiteral("delete from accounts_dep.smena where id = %1").arg(id));
    journal::EntryFields f = newEntry();
    f.price = {12.345, true};
    // Saving under a vanished id reports Gone and must not insert the entry again. The timesheet
    // is left as it was.
    EXPECT_EQ(journal::saveEntry(*dm, id, f).outcome, journal::SaveOutcome::Gone);
    EXPECT_EQ(count(QStringLiteral("accounts_dep.smena")), QStringLiteral("0"));
    EXPECT_EQ(timesheet(101, 1), QStringLiteral("0,0,0,0,0,8,0,0,0,0")) << "nothing touched";
}

} // namespace
