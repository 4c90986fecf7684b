/*
 * Exercises the worker picker window: what it lists, how typing narrows the list, and which choice
 * it hands back. Setup gives one employee a current position and another one that has ended. Every
 * test goes through pickWith, which queues actions to run while the window is shown and returns
 * the WorkerChoice from pick(). The picker is one shared window from the forms, so a test that
 * picks more than once reuses it and closes the Workers dataset between picks, as a caller does.
 * Message boxes are recorded, so tests can check that searching or leaving shows none.
 */
#include "catalog_fixture.h"

namespace {

using namespace catalogs_test;
using catalogs::WorkerChoice;

class WorkerPickerTest : public CatalogFixture {
protected:
    // The base setup runs first so these inserts land in the fixture's database. The person rows
    // 1001 and 1002 are expected to come from it.
    void SetUp() override {
        CatalogFixture::SetUp();
        // Positions: Antonov holds one today, Borisova held one that has ended, the
        // others never had one.
        db.admin(QStringLiteral(
            "insert into hrms_staffpos.staffpos(id, s_caption) values (1, 'Маляр 4 разряда'), (2, 'Сборщик');"
            "insert into hrms_movement.movement(id_employee, id_staffpos, d_begin, d_end) values "
            "  (1001, 1, current_date - 30, null), (1002, 2, date '2020-01-01', date '2021-01-01');"));
    }
    catalogs::WorkerPicker &picker() { return *f().Form5; }
    // The action is registered before pick() because it can only run while the window is up, and
    // pick() returns once the window has closed. The action is captured by value so the queued
    // call keeps its own copy.
    WorkerChoice pickWith(std::function<void(catalogs::WorkerPicker &)> act) {
        whenShown(&picker(), [this, act] { act(picker()); });
        return picker().pick();
    }
    // The names currently listed, after any narrowing by the search box.
    QStringList names() { return column(picker().grid, QStringLiteral("fio")); }
};

TEST_F(WorkerPickerTest, ListsEmployeesWithTheirCurrentPositionAndTheDescribedLayout) {
    QStringList positions;
    pickWith([&](catalogs::WorkerPicker &w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TForm5"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Список рабочих"));
        EXPECT_EQ(w.chooseButton->text(), QStringLiteral("Выбрать"));
        EXPECT_TRUE(w.chooseButton->isDefault());
        EXPECT_FALSE(w.addButton->isVisible());
        EXPECT_FALSE(w.deleteButton->isVisible());
        EXPECT_EQ(w.focusWidget(), w.searchEdit);
        EXPECT_EQ(w.grid->columnWidth(0), 373);
        EXPECT_EQ(w.grid->columnWidth(1), 277);
        EXPECT_EQ(w.grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ФИО"));
        EXPECT_EQ(w.grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Должность"));
        EXPECT_EQ(w.Chosen, 0);
        // The column is read inside the action because the window is still open there.
        positions = column(w.grid, QStringLiteral("s_staffpos_hl"));
        w.exitButton->click();
    });
    // Row 0 has a position that runs today. Row 1 belongs to person 1002 (see the next test),
    // whose position ended, and it shows empty just like the rows that never had one. Only a
    // position in force today is listed.
    EXPECT_EQ(positions, (QStringList{QStringLiteral("Маляр 4 разряда"), QString(), QString(), QString(), QString()}));
}

TEST_F(WorkerPickerTest, NarrowsAsTheUserTypesAndEnterChoosesTheRowMovedToWithTheArrows) {
    QStringList narrowed, all;
    WorkerChoice c = pickWith([&](catalogs::WorkerPicker &w) {
        // A single lowercase letter lists one name. Another name with that letter only in the
        // middle is not listed, so matching is by the start of the name, ignoring case.
        type(w.searchEdit, QStringLiteral("в"));
        narrowed = names();
        type(w.searchEdit, QStringLiteral("а"));
        EXPECT_EQ(names(), QStringList{QStringLiteral("Васильев Глеб Олегович")});
        QTest::keyClick(w.searchEdit, Qt::Key_Backspace);
        QTest::keyClick(w.searchEdit, Qt::Key_Backspace);
        all = names();
        // Arrows typed in the search box move the grid's row. Here: Down, Down, Up, starting from
        // row 0, gives 0→1→2→1.
        QTest::keyClick(w.searchEdit, Qt::Key_Down);
        QTest::keyClick(w.searchEdit, Qt::Key_Down);
        QTest::keyClick(w.searchEdit, Qt::Key_Up);
        EXPECT_EQ(currentRow(w.grid), 1);
        EXPECT_EQ(w.focusWidget(), w.searchEdit);
        QTest::keyClick(w.searchEdit, Qt::Key_Return);
    });
    EXPECT_EQ(narrowed, QStringList{QStringLiteral("Васильев Глеб Олегович")}) << "the beginning, in any letter case";
    EXPECT_EQ(all.size(), 5);
    ASSERT_TRUE(c.chosen);
    ASSERT_TRUE(c.worker);
    EXPECT_EQ(c.worker->fio, QStringLiteral("Борисова Вера Павловна"));
    // workerId is the personnel code read as a number, and personId is the person's key. Compare
    // the inserts below, where code '106' goes with id 1006.
    EXPECT_EQ(c.worker->workerId, 102);
    EXPECT_EQ(c.worker->personId, 1002);
    EXPECT_EQ(picker().Chosen, 1);
    // The picker leaves Workers open after a choice, and closing it is the caller's job.
    EXPECT_TRUE(dm().Workers.isOpen()) << "the caller closes Workers";
}

TEST_F(WorkerPickerTest, KeysThatOnlyActWhenPressedDoNothingInTheSearchBox) {
    pickWith([&](catalogs::WorkerPicker &w) {
        type(w.searchEdit, QStringLiteral("Ан"));
        for (Qt::Key k : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Delete, Qt::Key_End, Qt::Key_Right}) {
            QTest::keyClick(w.searchEdit, k);
            // Each of these keys is swallowed, so the cursor stays after the two typed letters.
            EXPECT_EQ(w.searchEdit->cursorPosition(), 2) << k;
        }
        QTest::keyClick(w.searchEdit, Qt::Key_Left);
        QTest::keyClick(w.searchEdit, Qt::Key_Delete);
        EXPECT_EQ(w.searchEdit->text(), QStringLiteral("Ан"));
        QTest::keyClick(w.searchEdit, Qt::Key_Escape);
    });
}

TEST_F(WorkerPickerTest, DoubleClickChoosesAndEveryOpeningShowsEveryoneAgain) {
    WorkerChoice c = pickWith([&](catalogs::WorkerPicker &w) {
        type(w.searchEdit, QStringLiteral("Д"));
        ASSERT_EQ(names(), QStringList{QStringLiteral("Дмитриева Елена Сергеевна")});
        doubleClickRow(w.grid, 0);
    });
    ASSERT_TRUE(c.worker);
    EXPECT_EQ(c.worker->workerId, 105);
    // Workers is closed here so the next pick() starts the same way it would after a real choice.
    dm().Workers.close(); // as the caller does after a choice
    // Set to -1 so the check fails if the second action never runs.
    int shown = -1;
    pickWith([&](catalogs::WorkerPicker &w) {
        EXPECT_TRUE(w.searchEdit->text().isEmpty());
        // A cleared search box and all five rows show that a filter from the earlier pick does not
        // carry over.
        shown = int(names().size());
        w.exitButton->click();
    });
    EXPECT_EQ(shown, 5);
}

TEST_F(WorkerPickerTest, LeavingWithoutAChoiceHandsBackNothing) {
    struct Case {
        const char *name;
        std::function<void(catalogs::WorkerPicker &)> leave;
    };
    const Case cases[] = {
        {"Escape", [](catalogs::WorkerPicker &w) { QTest::keyClick(w.searchEdit, Qt::Key_Escape); }},
        {"Выход", [](catalogs::WorkerPicker &w) { w.exitButton->click(); }},
        {"title bar", [](catalogs::WorkerPicker &w) { w.close(); }},
    };
    // Each way out leaves a typed filter behind first. The reused picker must still return no
    // choice and reset Chosen to 0 every time.
    for (const Case &k : cases) {
        WorkerChoice c = pickWith([&](catalogs::WorkerPicker &w) {
            type(w.searchEdit, QStringLiteral("Бор"));
            k.leave(w);
        });
        EXPECT_FALSE(c.chosen) << k.name;
        EXPECT_FALSE(c.worker) << k.name;
        EXPECT_EQ(picker().Chosen, 0) << k.name;
    }
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

// A choice made on an empty list counts as chosen, but it carries no worker.
TEST_F(WorkerPickerTest, ChoosingOnAnEmptyListIsAChoiceWithoutAWorker) {
    WorkerChoice c = pickWith([&](catalogs::WorkerPicker &w) {
        type(w.searchEdit, QStringLiteral("Щукин"));
        EXPECT_TRUE(names().isEmpty());
        w.chooseButton->click();
    });
    EXPECT_TRUE(c.chosen);
    EXPECT_FALSE(c.worker);
}

TEST_F(WorkerPickerTest, QuotesInTheSearchAreOrdinaryCharacters) {
    db.admin(QStringLiteral("insert into cmn_contractor.person(id, s_code, s_caption, b_employee) values "
                            "(1006, '106', 'O''Brien Patrick', true), (1007, '107', 'Обрезков Иван', true)"));
    struct Case {
        QString typed;
        QStringList shown;
    };
    // A quote is matched as a plain character. "O''" finds nothing because a doubled quote is not
    // folded into one. The last entry matches nothing rather than every row. A bare quote finds
    // nothing because no name starts with one.
    const Case cases[] = {
        {QStringLiteral("O'"), {QStringLiteral("O'Brien Patrick")}},
        {QStringLiteral("o'b"), {QStringLiteral("O'Brien Patrick")}},
        {QStringLiteral("'"), {}},
        {QStringLiteral("O''"), {}},
        {QStringLiteral("Об'"), {}},
        {QStringLiteral("' or '1'='1"), {}},
    };
    for (const Case &k : cases) {
        QStringList shown;
        WorkerChoice c = pickWith([&](catalogs::WorkerPicker &w) {
            type(w.searchEdit, k.typed);
            shown = names();
            w.chooseButton->click();
        });
        EXPECT_EQ(shown, k.shown) << k.typed.toStdString();
        // A worker comes back exactly when the action saw at least one row, since the choose
        // button takes the current row.
        EXPECT_EQ(bool(c.worker), !k.shown.isEmpty()) << k.typed.toStdString();
        dm().Workers.close();
    }
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

// A personnel code that is not a whole number cannot be the worker number of an entry:
// the choice stops with the conversion error, hands back nothing and the window stays.
TEST_F(WorkerPickerTest, APersonnelCodeThatIsNotANumberStopsTheChoice) {
    // Every check constraint on person is dropped so that a row with a non-numeric personnel code
    // can be inserted.
    db.admin(QStringLiteral(
        "do $$ declare c record; begin for c in select conname from pg_constraint where conrelid = "
        "'cmn_contractor.person'::regclass and contype = 'c' loop execute format('alter table cmn_contractor.person "
        "drop constraint %I', c.conname); end loop; end $$;"
        "insert into cmn_contractor.person(id, s_code, s_caption, b_employee) values (1008, 'Т-17', 'Яковлев Ян', true)"));
    bool stayedOpen = false;
    int chosenAfterError = -1;
    WorkerChoice c = pickWith([&](catalogs::WorkerPicker &w) {
        type(w.searchEdit, QStringLiteral("Як"));
        QTest::keyClick(w.searchEdit, Qt::Key_Return);
        // Read inside the action, right after Return, while the error has stopped the choice and
        // before the exit button closes the window.
        stayedOpen = w.isVisible();
        chosenAfterError = w.Chosen;
        w.exitButton->click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(chosenAfterError, 0);
    EXPECT_FALSE(c.chosen);
    EXPECT_FALSE(c.worker);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::StandardError);
    EXPECT_TRUE(messages.boxes()[0].text.contains(QStringLiteral("Т-17"))) << messages.summary().toStdString();
}

} // namespace
