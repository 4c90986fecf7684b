/*
 * Tests the operation-type catalog in two ways: by calling its actions directly, and by driving
 * its window and editor with keys and clicks. Direct calls check the SaveOutcome of each add or
 * rename, then the name-ordered list left in accounts_dep.vid_oper. Window tests open the catalog
 * from the journal menu, or as a picker through pick(). Each registers a whenShown callback before
 * the click that brings a window up, and reads what the callback recorded once that click returns.
 * Answers to questions are queued up front with messages.answerNext, and the boxes shown are
 * checked afterwards in the order they appeared.
 */
#include "catalog_fixture.h"

#include "catalogs/catalog_actions.h"
#include "platform/data/db_error.h"

#include <QAction>

namespace {

using namespace catalogs_test;
using catalogs::SaveOutcome;

// Seeded types: 1 Покраска, 2 Сборка, 3 Сварка; operations use all three.
class OperationTypesTest : public CatalogFixture {
protected:
    catalogs::OperationTypesWindow &window() { return *f().Form8; }
    catalogs::OperationTypeEditor &editor() { return *f().Form9; }
    // Joins every type name with '|' in name order, so one string compares the whole table.
    // string_agg over no rows yields SQL null, which the empty-catalog test expects to read back
    // as QString().
    QString types() { return value(QStringLiteral("select string_agg(vid, '|' order by vid) from accounts_dep.vid_oper")); }
    // Reads the grid, not the table, so the result follows the window's search filter as well as
    // the data.
    QStringList shown() { return columnAt(window().grid, 0); }
    // Opens the catalog from the journal's menu and runs act in it.
    void inCatalog(std::function<void(catalogs::OperationTypesWindow &)> act) {
        // The journal comes up first because the catalog is reached only through its menu action.
        auto &j = showJournal();
        // The callback is registered before trigger() shows the window. Every act passed in below
        // ends by closing the catalog (exit button or Escape), so control comes back to the test.
        whenShown(&window(), [this, act] { act(window()); });
        j.operationTypesAction->trigger();
    }
    // Opens the editor with button, types name and saves; what the editor showed.
    struct EditorSeen {
        // caption, name and tag are read as soon as the editor appears, before anything is typed.
        // They show which mode the button opened it in, and which name it started with.
        QString caption, name;
        int tag = 0;
        // True when Return left the editor visible, that is, when saving was refused.
        bool stayedOpen = false;
    };
    EditorSeen edit(QPushButton *button, const QString &name) {
        EditorSeen seen;
        // seen is captured by reference and filled while the editor is up; button->click() below
        // only returns after that.
        whenShown(&editor(), [&] {
            auto &e = editor();
            seen.caption = e.windowTitle();
            seen.name = e.nameEdit->text();
            seen.tag = e.Tag;
            // Focus must start in the name box, so the typed text goes there.
            EXPECT_EQ(e.focusWidget(), e.nameEdit);
            // Selecting all first makes the typed name replace the shown one. Without it, a rename
            // would append to the old name.
            e.nameEdit->selectAll();
            type(e.nameEdit, name);
            QTest::keyClick(e.nameEdit, Qt::Key_Return); // "Записать" is the default button
            seen.stayedOpen = e.isVisible();
            // A refused save leaves the editor open, so it is cancelled here to get back to the
            // catalog underneath.
            if (seen.stayedOpen) e.cancelButton->click();
        });
        button->click();
        return seen;
    }
};

TEST_F(OperationTypesTest, ActionsStoreNamesTrimmedAndRefuseDuplicatesWithoutRegardToCase) {
    struct Case {
        const char *name;
        SaveOutcome (*act)(db::DataModule &);
        SaveOutcome outcome;
        const char *typesAfter;
    };
    // Each case is an action with the outcome and name list expected after it. For example, "
    // Шлифовка \t" is saved trimmed, so exactly "Шлифовка" joins the list. Renaming type 1 to
    // "ПОКРАСКА " is Saved, not Duplicate: the duplicate test skips the type being renamed, and
    // the trailing blank is trimmed. Id 99 does not exist, so that rename is Gone and writes
    // nothing.
    const Case cases[] = {
        {"new name, blanks around", [](db::DataModule &d) { return catalogs::addOperationType(d, QStringLiteral("  Шлифовка \t")); },
         SaveOutcome::Saved, "Покраска|Сборка|Сварка|Шлифовка"},
        {"same name in capitals", [](db::DataModule &d) { return catalogs::addOperationType(d, QStringLiteral("ПОКРАСКА")); },
         SaveOutcome::Duplicate, "Покраска|Сборка|Сварка"},
        {"same name in small letters, blanks around",
         [](db::DataModule &d) { return catalogs::addOperationType(d, QStringLiteral(" сборка ")); }, SaveOutcome::Duplicate,
         "Покраска|Сборка|Сварка"},
        {"blank name", [](db::DataModule &d) { return catalogs::addOperationType(d, QStringLiteral("   ")); },
         SaveOutcome::EmptyName, "Покраска|Сборка|Сварка"},
        {"rename to its own name in another case",
         [](db::DataModule &d) { return catalogs::renameOperationType(d, 1, QStringLiteral("ПОКРАСКА ")); }, SaveOutcome::Saved,
         "ПОКРАСКА|Сборка|Сварка"},
        {"rename to another type's name",
         [](db::DataModule &d) { return catalogs::renameOperationType(d, 1, QStringLiteral("сварка")); },
         SaveOutcome::Duplicate, "Покраска|Сборка|Сварка"},
        {"rename to a blank name", [](db::DataModule &d) { return catalogs::renameOperationType(d, 1, QString()); },
         SaveOutcome::EmptyName, "Покраска|Сборка|Сварка"},
        {"rename a type that is gone",
         [](db::DataModule &d) { return catalogs::renameOperationType(d, 99, QStringLiteral("Шлифовка")); },
         SaveOutcome::Gone, "Покраска|Сборка|Сварка"},
        {"a quote in a new name", [](db::DataModule &d) { return catalogs::addOperationType(d, QStringLiteral("Д'Арт")); },
         SaveOutcome::Saved, "Д'Арт|Покраска|Сборка|Сварка"},
        {"a quote in a rename", [](db::DataModule &d) { return catalogs::renameOperationType(d, 2, QStringLiteral("it's")); },
         SaveOutcome::Saved, "Покраска|Сварка|it's"},
    };
    for (const Case &c : cases) {
        // Removes any rows above id 3 and restores the three seeded names, so each case starts
        // from the same table whatever the case before it wrote.
        db.admin(QStringLiteral("delete from accounts_dep.vid_oper where id > 3; update accounts_dep.vid_oper set vid = "
                                "case id when 1 then 'Покраска' when 2 then 'Сборка' else 'Сварка' end"));
        EXPECT_EQ(c.act(dm()), c.outcome) << c.name;
        EXPECT_EQ(types(), QString::fromUtf8(c.typesAfter)) << c.name;
    }
    // Outcomes are only returned: none of these calls may put up a message box.
    EXPECT_TRUE(messages.boxes().empty()) << "actions show nothing: " << messages.summary().toStdString();
}

TEST_F(OperationTypesTest, TheDuplicateTestOfANameWithAQuoteWorks) {
    ASSERT_EQ(catalogs::addOperationType(dm(), QStringLiteral("Д'Арт")), SaveOutcome::Saved);
    // Differs from the saved name only in case, so the quote does not stop the case-insensitive
    // comparison.
    EXPECT_EQ(catalogs::addOperationType(dm(), QStringLiteral("д'арт")), SaveOutcome::Duplicate);
    // A doubled quote is stored as written, as a name distinct from the single-quote one.
    EXPECT_EQ(catalogs::addOperationType(dm(), QStringLiteral("Д''Арт")), SaveOutcome::Saved) << "two quotes are another name";
    // A name made of quotes and an equals sign is stored as written, as one more row.
    EXPECT_EQ(catalogs::addOperationType(dm(), QStringLiteral("x' or '1'='1")), SaveOutcome::Saved);
    EXPECT_EQ(catalogs::renameOperationType(dm(), 1, QStringLiteral("Д'АРТ")), SaveOutcome::Duplicate);
    // 3 seeded rows plus the three Saved adds make 6. The refused add and the refused rename write
    // nothing.
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.vid_oper")), QStringLiteral("6"));
}

TEST_F(OperationTypesTest, ATypeThatOperationsUseIsNotDeleted) {
    // Operations use type 1, so the database refuses the delete, and that refusal reaches the
    // caller as platform::DbError.
    EXPECT_THROW(catalogs::deleteOperationType(dm(), 1), platform::DbError);
    ASSERT_EQ(catalogs::addOperationType(dm(), QStringLiteral("Упаковка")), SaveOutcome::Saved);
    // The new type's id is assigned by the database, so it is looked up by name before deleting.
    catalogs::deleteOperationType(dm(), value(QStringLiteral("select id from accounts_dep.vid_oper where vid='Упаковка'")).toLongLong());
    // Only Упаковка is gone; the refused delete left Покраска in place.
    EXPECT_EQ(types(), QStringLiteral("Покраска|Сборка|Сварка"));
}

TEST_F(OperationTypesTest, TheMenuOpensTheCatalogWithItsButtonsAndClosesTheListAfterwards) {
    bool listOpen = false;
    inCatalog([&](catalogs::OperationTypesWindow &w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TForm8"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Виды операций"));
        // Tag 0 marks catalog mode; the picker test expects 1 and the editor 1 for adding and 2
        // for changing.
        EXPECT_EQ(w.Tag, 0);
        EXPECT_EQ(w.changeButton->text(), QStringLiteral("Изменить"));
        EXPECT_TRUE(w.addButton->isVisible());
        EXPECT_TRUE(w.deleteButton->isVisible());
        EXPECT_TRUE(w.addButton->isDefault());
        EXPECT_FALSE(w.searchEdit->isVisible());
        EXPECT_EQ(w.grid->columnWidth(0), 309);
        EXPECT_EQ(w.grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Операции"));
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("Покраска"), QStringLiteral("Сборка"), QStringLiteral("Сварка")}));
        // Read while the window is up: the list is open only while the catalog shows, as the check
        // after closing confirms.
        listOpen = dm().Vid_oper.isOpen();
        QTest::keyClick(w.grid, Qt::Key_Escape);
    });
    EXPECT_TRUE(listOpen);
    EXPECT_FALSE(dm().Vid_oper.isOpen());
}

TEST_F(OperationTypesTest, AddingAndRenamingThroughTheEditor) {
    EditorSeen added, renamed, again, blank;
    QStringList afterAdd;
    int rowAfterRename = -1;
    inCatalog([&](catalogs::OperationTypesWindow &w) {
        // The blanks around the name are trimmed on save, so the re-sorted list shows Полировка
        // second.
        added = edit(w.addButton, QStringLiteral("  Полировка  "));
        afterAdd = shown();
        // Saving returns the list to its first row. From there, two Down presses land on row 2 of
        // Покраска, Полировка, Сборка, Сварка.
        QTest::keyClick(w.grid, Qt::Key_Down);
        QTest::keyClick(w.grid, Qt::Key_Down); // Сборка
        renamed = edit(w.changeButton, QStringLiteral("СБОРКА узлов"));
        rowAfterRename = currentRow(w.grid);
        // Matches Полировка ignoring case, so the editor stays open and shows the duplicate error.
        again = edit(w.addButton, QStringLiteral("полировка"));
        // A name of blanks only is empty once trimmed, so it is refused with the fill-all-fields
        // box.
        blank = edit(w.addButton, QStringLiteral("  "));
        w.exitButton->click();
    });
    EXPECT_EQ(added.caption, QStringLiteral("Заведение нового вида операций"));
    EXPECT_EQ(added.tag, 1);
    EXPECT_TRUE(added.name.isEmpty());
    EXPECT_FALSE(added.stayedOpen);
    EXPECT_EQ(afterAdd, (QStringList{QStringLiteral("Покраска"), QStringLiteral("Полировка"), QStringLiteral("Сборка"),
                                     QStringLiteral("Сварка")}));
    EXPECT_EQ(renamed.caption, QStringLiteral("Изменение данных вида операции"));
    EXPECT_EQ(renamed.tag, 2);
    EXPECT_EQ(renamed.name, QStringLiteral("Сборка"));
    EXPECT_EQ(rowAfterRename, 0) << "after saving the list is on its first row";
    EXPECT_TRUE(again.stayedOpen);
    EXPECT_TRUE(blank.stayedOpen);
    EXPECT_EQ(types(), QStringLiteral("Покраска|Полировка|СБОРКА узлов|Сварка"));
    // Two boxes, one per refused save, in order: the duplicate error first, then the blank name.
    ASSERT_EQ(messages.boxes().size(), 2u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::Error);
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Такая операция уже заведена!"));
    EXPECT_EQ(messages.boxes()[1].text, QStringLiteral("Все поля должны быть заполнены!"));
}

TEST_F(OperationTypesTest, ADoubleClickInTheCatalogEditsTheType) {
    EditorSeen seen;
    inCatalog([&](catalogs::OperationTypesWindow &w) {
        whenShown(&editor(), [&] {
            seen.caption = editor().windowTitle();
            seen.name = editor().nameEdit->text();
            editor().cancelButton->click();
        });
        // Row 2 of the name-ordered list is Сварка, so a double click opens the editor in change
        // mode on it.
        doubleClickRow(w.grid, 2);
        w.exitButton->click();
    });
    EXPECT_EQ(seen.caption, QStringLiteral("Изменение данных вида операции"));
    EXPECT_EQ(seen.name, QStringLiteral("Сварка"));
}

TEST_F(OperationTypesTest, DeletingAsksFirst) {
    ASSERT_EQ(catalogs::addOperationType(dm(), QStringLiteral("Упаковка")), SaveOutcome::Saved);
    // Answers are used in order: no to the first delete, yes to the second, and yes to the third,
    // which the database then refuses.
    messages.answerNext(false);
    messages.answerNext(true);
    messages.answerNext(true);
    QStringList afterNo, afterYes;
    inCatalog([&](catalogs::OperationTypesWindow &w) {
        // Moving the list itself to its last row puts the grid on Упаковка, the last name in
        // order.
        dm().Vid_oper.last(); // Упаковка
        w.deleteButton->click();
        // The "no" answer keeps all four rows.
        afterNo = shown();
        w.deleteButton->click();
        afterYes = shown();
        w.deleteButton->click(); // Покраска: operations use it
        w.exitButton->click();
    });
    EXPECT_EQ(afterNo.size(), 4);
    EXPECT_EQ(afterYes, (QStringList{QStringLiteral("Покраска"), QStringLiteral("Сборка"), QStringLiteral("Сварка")}));
    EXPECT_EQ(types(), QStringLiteral("Покраска|Сборка|Сварка"));
    // Three questions, then the database's refusal of the third delete as a StandardError box.
    ASSERT_EQ(messages.boxes().size(), 4u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::Question);
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Удаление"));
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Удалить вид операции?"));
    EXPECT_EQ(messages.boxes()[3].kind, platform::BoxKind::StandardError) << "the database refuses";
}

TEST_F(OperationTypesTest, AsPickerTheSearchNarrowsAndEnterChoosesThenTheCatalogIsUnfilteredAgain) {
    ASSERT_EQ(catalogs::addOperationType(dm(), QStringLiteral("Д'Арт")), SaveOutcome::Saved);
    std::optional<catalogs::PickedOperationType> picked;
    QStringList narrowed, quoted;
    whenShown(&window(), [&] {
        auto &w = window();
        // Tag 1 marks the picker: Выбрать replaces Изменить, add and delete are hidden, and the
        // search box shows and takes focus.
        EXPECT_EQ(w.Tag, 1);
        EXPECT_EQ(w.changeButton->text(), QStringLiteral("Выбрать"));
        EXPECT_TRUE(w.changeButton->isDefault());
        EXPECT_FALSE(w.addButton->isVisible());
        EXPECT_FALSE(w.deleteButton->isVisible());
        EXPECT_TRUE(w.searchEdit->isVisible());
        EXPECT_EQ(w.focusWidget(), w.searchEdit);
        // "д'" finds Д'Арт ignoring case; the quote in the search text is matched like any other
        // character.
        type(w.searchEdit, QStringLiteral("д'"));
        quoted = shown();
        w.searchEdit->clear();
        // The search matches the start of a name. Покраска contains "с" but is not listed; only
        // Сборка and Сварка are.
        type(w.searchEdit, QStringLiteral("С"));
        narrowed = shown();
        QTest::keyClick(w.searchEdit, Qt::Key_Down);
        // Down in the search box moves the list from Сборка to Сварка, and Return chooses it.
        QTest::keyClick(w.searchEdit, Qt::Key_Return);
    });
    // pick() shows the window as a picker, which runs the callback above, and returns the chosen
    // type, or nothing when the picker is left without a choice.
    picked = window().pick();
    EXPECT_EQ(quoted, QStringList{QStringLiteral("Д'Арт")});
    EXPECT_EQ(narrowed, (QStringList{QStringLiteral("Сборка"), QStringLiteral("Сварка")}));
    ASSERT_TRUE(picked);
    // Сварка is seeded as type 3.
    EXPECT_EQ(picked->typeId, 3);
    EXPECT_EQ(picked->name, QStringLiteral("Сварка"));
    EXPECT_FALSE(dm().Vid_oper.isOpen());

    QStringList catalog;
    bool searchShown = true;
    // Opened again as the catalog, the window hides the search and shows all four rows, so the
    // picker's filter does not carry over.
    inCatalog([&](catalogs::OperationTypesWindow &w) {
        catalog = shown();
        searchShown = w.searchEdit->isVisible();
        EXPECT_TRUE(w.addButton->isDefault());
        w.exitButton->click();
    });
    EXPECT_EQ(catalog.size(), 4) << "the catalog is never filtered";
    EXPECT_FALSE(searchShown);
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

TEST_F(OperationTypesTest, LeavingThePickerChoosesNothingAndAnEmptyListHandsBackAnEmptyType) {
    // Escape in the search box leaves the picker without a choice, so pick() returns an empty
    // optional.
    whenShown(&window(), [&] { QTest::keyClick(window().searchEdit, Qt::Key_Escape); });
    EXPECT_FALSE(window().pick());
    // Two ways of choosing while the search shows no rows: a double click on row 0, where nothing
    // is, and Return in the search box.
    const std::function<void()> chooseOnEmpty[] = {
        [this] { doubleClickRow(window().grid, 0); }, // nothing under the mouse
        [this] { QTest::keyClick(window().searchEdit, Qt::Key_Return); },
    };
    for (const auto &choose : chooseOnEmpty) {
        whenShown(&window(), [&] {
            // The window is reused from the run before, so the search is cleared to make "Ж" its
            // whole text. No seeded name starts with Ж.
            window().searchEdit->clear();
            type(window().searchEdit, QStringLiteral("Ж"));
            ASSERT_TRUE(shown().isEmpty());
            choose();
        });
        const auto picked = window().pick();
        // Unlike Escape, choosing on an empty list returns a value: a type with id 0 and an empty
        // name.
        ASSERT_TRUE(picked) << "an empty list hands back an empty type";
        EXPECT_EQ(picked->typeId, 0);
        EXPECT_TRUE(picked->name.isEmpty());
    }
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

// With no types at all, "Изменить" opens the editor with an empty name, and a name typed
// there renames nothing; "Удалить" asks and deletes nothing.
TEST_F(OperationTypesTest, ChangeAndDeleteOnAnEmptyCatalogWriteNothing) {
    // Operations are deleted first, because operations that use a type block its delete, as the
    // delete test shows.
    db.admin(QStringLiteral("delete from accounts_dep.oper; delete from accounts_dep.vid_oper"));
    // One answer is queued, because only the delete asks a question.
    messages.answerNext(true);
    EditorSeen empty, named;
    QStringList afterDelete = {QStringLiteral("?")};
    inCatalog([&](catalogs::OperationTypesWindow &w) {
        ASSERT_TRUE(shown().isEmpty());
        // An empty name is refused before anything else is checked.
        empty = edit(w.changeButton, QString());
        // A non-empty name has no row to rename, so it is refused as already deleted.
        named = edit(w.changeButton, QStringLiteral("Шлифовка"));
        w.deleteButton->click();
        afterDelete = shown();
        w.exitButton->click();
    });
    EXPECT_EQ(empty.caption, QStringLiteral("Изменение данных вида операции"));
    EXPECT_EQ(empty.tag, 2);
    EXPECT_TRUE(empty.name.isEmpty());
    EXPECT_TRUE(empty.stayedOpen);
    EXPECT_TRUE(named.stayedOpen);
    EXPECT_TRUE(afterDelete.isEmpty());
    EXPECT_EQ(types(), QString());
    // The boxes come in order: the fill-all-fields refusal, the gone refusal, then the delete's
    // question.
    ASSERT_EQ(messages.boxes().size(), 3u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Все поля должны быть заполнены!"));
    EXPECT_EQ(messages.boxes()[1].text, QStringLiteral("Позиция уже удалена"));
    EXPECT_EQ(messages.boxes()[2].kind, platform::BoxKind::Question);
    EXPECT_EQ(messages.boxes()[2].text, QStringLiteral("Удалить вид операции?"));
}

} // namespace

namespace {

// Any text a name can hold is searchable, characters outside the basic plane included.
TEST_F(OperationTypesTest, TheSearchFindsANameWithAnEmoji) {
    // Two names share a prefix; one ends in a character outside the basic plane, which QString
    // holds as a surrogate pair.
    db.admin(QStringLiteral("insert into accounts_dep.vid_oper(vid) values ('Сушка🎨'), ('Сушка')"));
    QStringList typedWhole, typedSmall, typedPast;
    inCatalog([&](catalogs::OperationTypesWindow &w) {
        type(w.searchEdit, QStringLiteral("Сушка🎨"));
        typedWhole = shown();
        w.searchEdit->clear();
        // The lower-case search still finds only the name with the emoji, not plain Сушка.
        type(w.searchEdit, QStringLiteral("сушка🎨"));
        typedSmall = shown();
        // Typed without clearing, the emoji is added to the existing text, so the search holds one
        // emoji more than any name and matches nothing.
        type(w.searchEdit, QStringLiteral("🎨"));
        typedPast = shown();
        w.exitButton->click();
    });
    EXPECT_EQ(typedWhole, QStringList{QStringLiteral("Сушка🎨")});
    EXPECT_EQ(typedSmall, QStringList{QStringLiteral("Сушка🎨")});
    EXPECT_TRUE(typedPast.isEmpty()) << typedPast.join(u'|').toStdString();
}

} // namespace
