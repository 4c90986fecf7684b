/*
 * Tests the operations catalog window, its editor and the operation actions, against five seeded
 * operations that each have one norm. Editor tests choose the product and the type through the
 * product picker (Form3) and the types picker (Form8). These pickers are opened from inside the
 * editor's callback, so up to three windows are stacked at once. Expected table states are read
 * back from accounts_dep.oper as one joined string, and message boxes are checked in the order
 * they appeared.
 */
#include "catalog_fixture.h"

#include "catalogs/catalog_actions.h"
#include "platform/data/db_error.h"
#include "support/builders.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>

namespace {

using namespace catalogs_test;
using catalogs::OperationKey;
using catalogs::SaveOutcome;

// The seeded operations by mark, type and stage: КР-100 Покраска (1), КР-100 Сборка (2),
// КР-100 Сварка (3, blanks), ПЛ-200 Покраска (4), ШК-300 Сборка (5, blanks); one norm each.
class OperationsWindowTest : public CatalogFixture {
protected:
    catalogs::OperationsWindow &window() { return *f().Form4; }
    catalogs::OperationEditor &editor() { return *f().Form10; }
    // Each row reads as i_id:vid:naimen, sorted by those keys and joined by spaces. Operation 3,
    // КР-100 Сварка for blanks, reads 1:3:1: product 1, type 3, stage 1.
    QString operations() {
        return value(QStringLiteral("select string_agg(concat_ws(':', i_id, vid, naimen), ' ' order by i_id, vid, naimen) "
                                    "from accounts_dep.oper"));
    }
    // Opens the catalog from the journal's menu and runs act in it.
    void inCatalog(std::function<void(catalogs::OperationsWindow &)> act) {
        auto &j = showJournal();
        whenShown(&window(), [this, act] { act(window()); });
        j.pricesAction->trigger();
    }
    // In the editor shown by button: act, then "Записать"; whether the editor stayed open.
    bool inEditor(QPushButton *button, std::function<void(catalogs::OperationEditor &)> act) {
        // Runs act, then presses Записать. If the editor is still visible the save was refused,
        // and it is cancelled so the catalog underneath can go on.
        bool stayed = false;
        whenShown(&editor(), [&] {
            act(editor());
            editor().saveButton->click();
            stayed = editor().isVisible();
            if (stayed) editor().cancelButton->click();
        });
        button->click();
        return stayed;
    }
public:
    // Picks a product in the product picker by typing its mark and double-clicking it.
    void pickProduct(const QString &mark) {
        // Called from inside an editor callback, so the product picker opens on top of the editor.
        // After the mark is typed, row 0 is the product chosen.
        whenShown(f().Form3, [this, mark] {
            type(f().Form3->searchEdit, mark);
            doubleClickRow(f().Form3->grid, 0);
        });
        editor().productButton->click();
    }
    // Picks an operation type in the types picker by typing its name and pressing Enter.
    void pickType(const QString &name) {
        // Enter in the types picker's search chooses its current row. With no rows it hands back
        // an empty type, which one test below relies on.
        whenShown(f().Form8, [this, name] {
            type(f().Form8->searchEdit, name);
            QTest::keyClick(f().Form8->searchEdit, Qt::Key_Return);
        });
        editor().typeButton->click();
    }
};

TEST_F(OperationsWindowTest, TheMenuOpensTheCatalogListingOperationsWithNormCountAndLowestPrice) {
    // A second norm for operation 4 makes the fourth row show a count of 2 and a price of 18,5.
    db.admin(QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize) values (4, 50, 18.5, 0)"));
    QStringList titles, counts, prices, stages;
    QList<int> widths;
    bool listOpen = false;
    inCatalog([&](catalogs::OperationsWindow &w) {
        EXPECT_EQ(w.objectName(), QStringLiteral("TForm4"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Операции"));
        EXPECT_EQ(w.Tag, 0);
        EXPECT_EQ(w.changeButton->text(), QStringLiteral("Изменить"));
        EXPECT_TRUE(w.addButton->isVisible());
        EXPECT_TRUE(w.deleteButton->isVisible());
        EXPECT_TRUE(w.addButton->isDefault());
        EXPECT_EQ(w.excelButton->text(), QStringLiteral("Excel"));
        EXPECT_EQ(w.pricesBox->text(), QStringLiteral("Цены"));
        EXPECT_TRUE(w.pricesBox->font().bold());
        EXPECT_EQ(w.focusWidget(), w.searchEdit);
        // Hidden columns are skipped, so titles and widths follow what the user sees.
        for (int i = 0; i < w.grid->model()->columnCount(); ++i) {
            if (w.grid->isColumnHidden(i)) continue;
            titles << w.grid->model()->headerData(i, Qt::Horizontal).toString();
            widths << w.grid->columnWidth(i);
        }
        counts = column(w.grid, QStringLiteral("norma"));
        prices = column(w.grid, QStringLiteral("cena"));
        stages = column(w.grid, QStringLiteral("nmn"));
        listOpen = dm().Oper.isOpen();
        w.exitButton->click();
    });
    EXPECT_EQ(titles.join(u'|'), QStringLiteral("Марка|Опреция|Цена (min)|Вид|Нормы (шт.)"));
    ASSERT_EQ(widths.size(), 5);
    EXPECT_EQ(widths.mid(1, 3), (QList<int>{243, 74, 139}));
    EXPECT_GE(widths[4], 76) << "at least as described, and wide enough for its title";
    EXPECT_EQ(counts, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"),
                                   QStringLiteral("1")}));
    // Prices are shown with a decimal comma.
    EXPECT_EQ(prices, (QStringList{QStringLiteral("12,345"), QStringLiteral("5"), QStringLiteral("7,5"),
                                   QStringLiteral("18,5"), QStringLiteral("30")}));
    EXPECT_EQ(stages[2], QStringLiteral("Заготовки"));
    EXPECT_EQ(stages[3], QStringLiteral("Готовая продукция"));
    EXPECT_TRUE(listOpen);
    EXPECT_FALSE(dm().Oper.isOpen());
}

TEST_F(OperationsWindowTest, AnOperationIsListedOnlyWhileItHasANorm) {
    // Written without a first price, the database gives it no norm.
    db.admin(QStringLiteral("insert into accounts_dep.oper(id, vid, naimen, i_id) values (20, 3, 0, 3)"));
    // The list is closed and reopened so it is read afresh, and locate reports whether operation
    // 20 is among the listed rows.
    auto listed = [this] {
        dm().Oper.close();
        dm().Oper.open();
        return dm().Oper.locate(QStringLiteral("id"), 20);
    };
    EXPECT_FALSE(listed());
    db.admin(QStringLiteral("insert into accounts_dep.norm(o_id, price) values (20, 4.5)"));
    // A norm alone is enough to list the operation, and deleting it unlists the operation again.
    EXPECT_TRUE(listed());
    db.admin(QStringLiteral("delete from accounts_dep.norm where o_id = 20"));
    EXPECT_FALSE(listed());
}

TEST_F(OperationsWindowTest, AddingWritesTheOperationWithItsFirstPriceChosenThroughThePickers) {
    bool stayed = true;
    QString caption, typed;
    int tag = 0;
    QStringList afterSave;
    int rowAfterSave = -1;
    inCatalog([&](catalogs::OperationsWindow &w) {
        // Moving off the first row before adding lets the row check after saving show that saving
        // returns the list to row 0.
        QTest::keyClick(w.searchEdit, Qt::Key_Down);
        stayed = inEditor(w.addButton, [&](catalogs::OperationEditor &e) {
            caption = e.windowTitle();
            tag = e.Tag;
            EXPECT_TRUE(e.productEdit->text().isEmpty());
            EXPECT_TRUE(e.typeEdit->text().isEmpty());
            EXPECT_EQ(e.stageBox->currentIndex(), 0);
            EXPECT_EQ(e.stageBox->count(), 2);
            EXPECT_EQ(e.stageBox->itemText(1), QStringLiteral("Заготовки"));
            EXPECT_TRUE(e.priceEdit->isEnabled());
            EXPECT_TRUE(e.productEdit->isReadOnly());
            EXPECT_EQ(e.focusWidget(), e.productButton);
            // Typing ШК leaves ШК-300 (product id 3) on row 0; Свар leaves Сварка (type id 3).
            pickProduct(QStringLiteral("ШК"));
            pickType(QStringLiteral("Свар"));
            e.stageBox->setCurrentIndex(1);
            // The price box turns "." into "," and drops "x" and "-", leaving 12,5.
            type(e.priceEdit, QStringLiteral("12.5x-"));
            typed = e.priceEdit->text();
        });
        afterSave = column(w.grid, QStringLiteral("MARKA"));
        rowAfterSave = currentRow(w.grid);
        w.exitButton->click();
    });
    EXPECT_EQ(caption, QStringLiteral("Заведение новой цены за операцию"));
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(typed, QStringLiteral("12,5")) << "a full stop is entered as a comma, other characters are dropped";
    EXPECT_FALSE(stayed) << messages.summary().toStdString();
    // Read after the editor has closed: its boxes and ids keep what was chosen.
    EXPECT_EQ(editor().productEdit->text(), QStringLiteral("ШК-300"));
    EXPECT_EQ(editor().IzdelId, 3);
    EXPECT_EQ(editor().typeEdit->text(), QStringLiteral("Сварка"));
    EXPECT_EQ(editor().VidId, 3);
    // The first price goes to both the operation's newer price and its first norm, with norma and
    // prize written as 0.
    EXPECT_EQ(value(QStringLiteral("select concat_ws(':', o.cena_new, n.norma, n.price, n.prize) from accounts_dep.oper o "
                                   "join accounts_dep.norm n on n.o_id = o.id where o.i_id = 3 and o.vid = 3 and o.naimen = 1")),
              QStringLiteral("12.5:0:12.5:0"));
    EXPECT_EQ(afterSave.size(), 6) << "listed at once: it has its first norm";
    EXPECT_EQ(rowAfterSave, 0) << "after saving the list shows its first row";
}

TEST_F(OperationsWindowTest, TheEditorRefusesMissingFieldsDuplicatesAndAPriceThatIsNotANumber) {
    const QString before = operations();
    struct Case {
        const char *name;
        // fill receives the test object so it can call the public pickProduct and pickType.
        std::function<void(OperationsWindowTest &, catalogs::OperationEditor &)> fill;
        platform::BoxKind kind;
        const char *message; // empty: the conversion error
    };
    const Case cases[] = {
        {"nothing chosen", [](OperationsWindowTest &, catalogs::OperationEditor &e) { type(e.priceEdit, QStringLiteral("5")); },
         platform::BoxKind::Error, "Все поля должны быть заполнены!"},
        {"no type",
         [](OperationsWindowTest &t, catalogs::OperationEditor &e) {
             t.pickProduct(QStringLiteral("КР"));
             type(e.priceEdit, QStringLiteral("5"));
         },
         platform::BoxKind::Error, "Все поля должны быть заполнены!"},
        {"an existing operation",
         [](OperationsWindowTest &t, catalogs::OperationEditor &e) {
             // КР-100, Сборка and the default stage 0 are operation 2's parameters.
             t.pickProduct(QStringLiteral("КР"));
             t.pickType(QStringLiteral("Сб"));
             type(e.priceEdit, QStringLiteral("5"));
         },
         platform::BoxKind::Error, "Операция с такими параметрами уже заведена!"},
        // the duplicate test comes before the price is read
        {"an existing operation without a price",
         [](OperationsWindowTest &t, catalogs::OperationEditor &e) {
             // The price is left empty, yet the duplicate error wins, so no conversion error
             // appears.
             t.pickProduct(QStringLiteral("КР"));
             t.pickType(QStringLiteral("Сб"));
             e.priceEdit->clear();
         },
         platform::BoxKind::Error, "Операция с такими параметрами уже заведена!"},
        {"an existing operation with only a comma",
         [](OperationsWindowTest &t, catalogs::OperationEditor &e) {
             // ПЛ-200, Покраска and stage 0 are operation 4's parameters.
             t.pickProduct(QStringLiteral("ПЛ"));
             t.pickType(QStringLiteral("Пок"));
             e.priceEdit->clear();
             type(e.priceEdit, QStringLiteral(","));
         },
         platform::BoxKind::Error, "Операция с такими параметрами уже заведена!"},
        {"no price",
         [](OperationsWindowTest &t, catalogs::OperationEditor &) {
             // ШК-300 Покраска at stage 0 is new, so the missing price is reached and fails to
             // convert, raising a StandardError box.
             t.pickProduct(QStringLiteral("ШК"));
             t.pickType(QStringLiteral("Пок"));
         },
         platform::BoxKind::StandardError, ""},
        {"only a comma",
         [](OperationsWindowTest &t, catalogs::OperationEditor &e) {
             t.pickProduct(QStringLiteral("ШК"));
             t.pickType(QStringLiteral("Пок"));
             type(e.priceEdit, QStringLiteral(","));
         },
         platform::BoxKind::StandardError, ""},
        {"a price above the bound",
         [](OperationsWindowTest &t, catalogs::OperationEditor &e) {
             t.pickProduct(QStringLiteral("ШК"));
             t.pickType(QStringLiteral("Пок"));
             type(e.priceEdit, QStringLiteral("1000001"));
         },
         platform::BoxKind::Error, "Цена не может быть больше 1 000 000!"},
    };
    // All cases run in one catalog session; the messages are cleared per case so each expects
    // exactly one box.
    inCatalog([&](catalogs::OperationsWindow &w) {
        for (const Case &c : cases) {
            messages.clear();
            const bool stayed = inEditor(w.addButton, [&](catalogs::OperationEditor &e) { c.fill(*this, e); });
            EXPECT_TRUE(stayed) << c.name;
            ASSERT_EQ(messages.boxes().size(), 1u) << c.name << ": " << messages.summary().toStdString();
            EXPECT_EQ(messages.boxes()[0].kind, c.kind) << c.name;
            // An empty text checks only the box kind, because the conversion error's wording is
            // not fixed here.
            if (*c.message) {
                EXPECT_EQ(messages.boxes()[0].text, QString::fromUtf8(c.message)) << c.name;
            }
        }
        w.exitButton->click();
    });
    // No refused save changed the table.
    EXPECT_EQ(operations(), before);
}

TEST_F(OperationsWindowTest, EditingPassesItsOwnRowAndRefusesAnotherOperationsParameters) {
    QString caption, product, typeName;
    int stage = -1;
    bool priceEnabled = true, sameStayed = true, otherStayed = false, changedStayed = true;
    inCatalog([&](catalogs::OperationsWindow &w) {
        // Row 3 is КР-100 Сварка for blanks, so the editor opens on operation 3.
        dm().Oper.setRecNo(3); // КР-100 Сварка, blanks
        sameStayed = inEditor(w.changeButton, [&](catalogs::OperationEditor &e) {
            caption = e.windowTitle();
            product = e.productEdit->text();
            typeName = e.typeEdit->text();
            stage = e.stageBox->currentIndex();
            priceEnabled = e.priceEdit->isEnabled();
            // The price box is disabled when changing, so this typing reaches nothing, and the
            // stored price stays 7.5.
            type(e.priceEdit, QStringLiteral("99")); // ignored
        });
        // Saving returns the list to its first row, so row 3 is chosen again before each change.
        dm().Oper.setRecNo(3);
        otherStayed = inEditor(w.changeButton, [&](catalogs::OperationEditor &e) {
            pickType(QStringLiteral("Сбор"));
            e.stageBox->setCurrentIndex(0); // КР-100 Сборка, finished: operation 2
        });
        dm().Oper.setRecNo(3);
        // КР-100 becomes ПЛ-200. The key 2:3:1 belongs to no other operation, so the save
        // succeeds.
        changedStayed = inEditor(w.changeButton, [&](catalogs::OperationEditor &e) { pickProduct(QStringLiteral("ПЛ")); });
        w.exitButton->click();
    });
    EXPECT_EQ(caption, QStringLiteral("Изменение данных о цене за операцию"));
    EXPECT_EQ(product, QStringLiteral("КР-100"));
    EXPECT_EQ(typeName, QStringLiteral("Сварка"));
    EXPECT_EQ(stage, 1);
    EXPECT_FALSE(priceEnabled);
    EXPECT_FALSE(sameStayed) << messages.summary().toStdString();
    EXPECT_TRUE(otherStayed);
    EXPECT_FALSE(changedStayed);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Операция с такими параметрами уже заведена!"));
    // Only the product changed; cena_new and the single norm keep 7.5.
    EXPECT_EQ(value(QStringLiteral("select concat_ws(':', i_id, vid, naimen, cena_new) from accounts_dep.oper where id = 3")),
              QStringLiteral("2:3:1:7.5"))
        << "product changed, price kept";
    EXPECT_EQ(value(QStringLiteral("select string_agg(price::text, ',') from accounts_dep.norm where o_id = 3")),
              QStringLiteral("7.5"));
}

TEST_F(OperationsWindowTest, ChangeOnAnEmptyListOpensAnEmptyEditorThatRefusesToSave) {
    bool stayed = false;
    inCatalog([&](catalogs::OperationsWindow &w) {
        // No mark starts with Ъ, so Изменить opens an editor with empty boxes, which the
        // fill-all-fields check refuses.
        type(w.searchEdit, QStringLiteral("Ъ"));
        ASSERT_EQ(w.grid->model()->rowCount(), 0);
        stayed = inEditor(w.changeButton, [](catalogs::OperationEditor &e) {
            EXPECT_TRUE(e.productEdit->text().isEmpty());
            EXPECT_TRUE(e.typeEdit->text().isEmpty());
        });
        w.searchEdit->clear();
        w.exitButton->click();
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Все поля должны быть заполнены!"));
}

// "Записать" in edit mode on an operation that is not there any more: another client
// deleted it, or the list was empty when "Изменить" was pressed.
TEST_F(OperationsWindowTest, ChangingAnOperationThatIsGoneIsRefusedAndKeepsWhatWasTyped) {
    struct Case {
        const char *name;
        std::function<void(catalogs::OperationsWindow &)> before; // in the catalog
        std::function<void()> meanwhile;                          // in the editor
    };
    const Case cases[] = {
        {"deleted by another client",
         [this](catalogs::OperationsWindow &) { dm().Oper.setRecNo(5); }, // ШК-300 Сборка
         [this] { db.admin(QStringLiteral("delete from accounts_dep.oper where id = 5")); }},
        {"the list was empty",
         [](catalogs::OperationsWindow &w) { type(w.searchEdit, QStringLiteral("Ъ")); },
         [this] { pickProduct(QStringLiteral("ШК")); }},
    };
    for (const Case &c : cases) {
        messages.clear();
        bool stayed = false;
        QString product, typeName;
        int stage = -1;
        inCatalog([&](catalogs::OperationsWindow &w) {
            c.before(w);
            whenShown(&editor(), [&] {
                auto &e = editor();
                c.meanwhile();
                pickType(QStringLiteral("Пок"));
                e.stageBox->setCurrentIndex(1);
                e.saveButton->click();
                stayed = e.isVisible();
                // A refused save keeps what was chosen: product, type and stage are read while the
                // editor is still up.
                product = e.productEdit->text();
                typeName = e.typeEdit->text();
                stage = e.stageBox->currentIndex();
                e.cancelButton->click();
            });
            w.changeButton->click();
            w.searchEdit->clear();
            w.exitButton->click();
        });
        EXPECT_TRUE(stayed) << c.name;
        EXPECT_EQ(product, QStringLiteral("ШК-300")) << c.name;
        EXPECT_EQ(typeName, QStringLiteral("Покраска")) << c.name;
        EXPECT_EQ(stage, 1) << c.name;
        ASSERT_EQ(messages.boxes().size(), 1u) << c.name << ": " << messages.summary().toStdString();
        EXPECT_EQ(messages.boxes()[0].kind, platform::BoxKind::Error) << c.name;
        EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Позиция уже удалена")) << c.name;
    }
    // Only operation 5 (3:2:1) is gone; the empty-list case wrote nothing.
    EXPECT_EQ(operations(), QStringLiteral("1:1:0 1:2:0 1:3:1 2:1:0")) << "only the other client's deletion";
}

// The picker leaves the list open; the catalog opened after it reads the list afresh.
TEST_F(OperationsWindowTest, TheCatalogAfterThePickerShowsWhatOthersWroteMeanwhileFromItsFirstRow) {
    whenShown(&window(), [this] { QTest::keyClick(window().searchEdit, Qt::Key_Escape); });
    // The window opens as a picker with these arguments, and Escape leaves it without a choice.
    window().pick(1, 3);
    // Another client adds an operation, with its first price.
    db.admin(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (3, 0, 3, 4.5)"));
    QStringList marks;
    int row = -1;
    inCatalog([&](catalogs::OperationsWindow &w) {
        marks = column(w.grid, QStringLiteral("MARKA"));
        row = currentRow(w.grid);
        w.exitButton->click();
    });
    // 5 seeded operations plus the new one make 6. The new one's ШК-300 sorts last, so its row was
    // read after the picker.
    EXPECT_EQ(marks.size(), 6) << marks.join(u',').toStdString();
    EXPECT_EQ(marks.value(5), QStringLiteral("ШК-300"));
    // The catalog opens on its first row, not where the picker left the list.
    EXPECT_EQ(row, 0);
}

// A picker whose list cannot be read leaves no product filter behind for the catalog.
TEST_F(OperationsWindowTest, APickerThatCannotReadTheListLeavesTheCatalogUnfiltered) {
    // With norm renamed, the list's query fails, so pick throws DbError. The table is restored
    // before the catalog opens.
    db.admin(QStringLiteral("alter table accounts_dep.norm rename to norm_away"));
    EXPECT_THROW(window().pick(2, std::nullopt), platform::DbError);
    db.admin(QStringLiteral("alter table accounts_dep.norm_away rename to norm"));
    EXPECT_FALSE(dm().Oper.filtered());
    QStringList marks;
    inCatalog([&](catalogs::OperationsWindow &w) {
        marks = column(w.grid, QStringLiteral("MARKA"));
        w.exitButton->click();
    });
    // All five operations are listed, so no filter from the picker remains.
    EXPECT_EQ(marks.size(), 5) << marks.join(u',').toStdString();
}

TEST_F(OperationsWindowTest, PickersLeftWithoutAChoiceLeaveTheEditorsBoxesAsTheyWere) {
    inCatalog([&](catalogs::OperationsWindow &w) {
        dm().Oper.setRecNo(4); // ПЛ-200 Покраска
        inEditor(w.changeButton, [&](catalogs::OperationEditor &e) {
            // Leaving the product picker with Escape, and the types picker with its exit button,
            // hands nothing back.
            whenShown(f().Form3, [this] { QTest::keyClick(f().Form3->searchEdit, Qt::Key_Escape); });
            e.productButton->click();
            whenShown(f().Form8, [this] { f().Form8->exitButton->click(); });
            e.typeButton->click();
            // The boxes and ids still hold operation 4's values: ПЛ-200 is product 2 and Покраска
            // type 1.
            EXPECT_EQ(e.productEdit->text(), QStringLiteral("ПЛ-200"));
            EXPECT_EQ(e.IzdelId, 2);
            EXPECT_EQ(e.typeEdit->text(), QStringLiteral("Покраска"));
            EXPECT_EQ(e.VidId, 1);
            e.cancelButton->click();
        });
        w.exitButton->click();
    });
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

// A search in the types picker that matches nothing, then Enter: the type box is emptied,
// and the operation keeps its type because saving is refused.
TEST_F(OperationsWindowTest, ATypeChosenFromAnEmptyListEmptiesTheTypeAndSavingIsRefused) {
    const QString before = operations();
    bool stayed = false;
    QString typeName = QStringLiteral("?");
    qint64 typeId = -1;
    inCatalog([&](catalogs::OperationsWindow &w) {
        dm().Oper.setRecNo(4); // ПЛ-200 Покраска
        stayed = inEditor(w.changeButton, [&](catalogs::OperationEditor &e) {
            // No type starts with Ж, so Enter hands back an empty type, and the editor clears its
            // type box and sets VidId to 0.
            pickType(QStringLiteral("Ж"));
            typeName = e.typeEdit->text();
            typeId = e.VidId;
        });
        w.exitButton->click();
    });
    EXPECT_TRUE(typeName.isEmpty());
    EXPECT_EQ(typeId, 0);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Все поля должны быть заполнены!"));
    EXPECT_EQ(operations(), before);
}

TEST_F(OperationsWindowTest, DeletingAsksAndTakesTheNormsAlongUnlessEntriesNameTheOperation) {
    // An entry now names operation 1, so the database refuses to delete it.
    testsupport::add(db, testsupport::Entry{.oper = 1});
    // Answers are used in order: no to the first delete, yes to the second and third.
    messages.answerNext(false);
    messages.answerNext(true);
    messages.answerNext(true);
    inCatalog([&](catalogs::OperationsWindow &w) {
        dm().Oper.setRecNo(5); // ШК-300 Сборка
        w.deleteButton->click();
        EXPECT_EQ(w.grid->model()->rowCount(), 5);
        // The yes removes ШК-300 Сборка, leaving 4 rows.
        w.deleteButton->click();
        EXPECT_EQ(w.grid->model()->rowCount(), 4);
        w.deleteButton->click(); // first row: operation 1, named by an entry
        w.exitButton->click();
    });
    ASSERT_EQ(messages.boxes().size(), 4u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Удаление"));
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Удалить операцию?"));
    EXPECT_EQ(messages.boxes()[3].kind, platform::BoxKind::StandardError);
    // Of operations 1 and 5, only 1 is left.
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.oper where id in (1, 5)")), QStringLiteral("1"));
    // The norms of operation 5 went with it.
    EXPECT_EQ(value(QStringLiteral("select count(*) from accounts_dep.norm where o_id = 5")), QStringLiteral("0"));
}

TEST_F(OperationsWindowTest, DeletingOnAListTheSearchEmptiedAsksAndDeletesNothing) {
    const QString before = operations();
    messages.answerNext(true);
    inCatalog([&](catalogs::OperationsWindow &w) {
        // Nothing matches, so the delete asks but has no row to remove.
        type(w.searchEdit, QStringLiteral("нет такой"));
        ASSERT_EQ(w.grid->model()->rowCount(), 0);
        w.deleteButton->click();
        EXPECT_EQ(w.grid->model()->rowCount(), 0);
        w.exitButton->click();
    });
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("Удалить операцию?"));
    EXPECT_EQ(operations(), before);
}

TEST_F(OperationsWindowTest, TheCatalogSearchNarrowsByMarkAndTheArrowsMoveTheList) {
    QStringList shown;
    inCatalog([&](catalogs::OperationsWindow &w) {
        // Matches КР-100 ignoring case, which lists its three operations.
        type(w.searchEdit, QStringLiteral("кр"));
        shown = column(w.grid, QStringLiteral("VID"));
        QTest::keyClick(w.searchEdit, Qt::Key_Down);
        QTest::keyClick(w.searchEdit, Qt::Key_Down);
        // recNo counts from 1. Starting on the first row, two Down presses reach 3.
        EXPECT_EQ(dm().Oper.recNo(), 3);
        QTest::keyClick(w.searchEdit, Qt::Key_Up);
        EXPECT_EQ(dm().Oper.recNo(), 2);
        QTest::keyClick(w.searchEdit, Qt::Key_Left);
        // Left then Delete leave the search text as "кр", so these keys do not edit the box here.
        QTest::keyClick(w.searchEdit, Qt::Key_Delete);
        EXPECT_EQ(w.searchEdit->text(), QStringLiteral("кр"));
        w.searchEdit->clear();
        // Clearing the search lists all five operations again.
        EXPECT_EQ(w.grid->model()->rowCount(), 5);
        w.exitButton->click();
    });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Покраска"), QStringLiteral("Сборка"), QStringLiteral("Сварка")}));
}

TEST_F(OperationsWindowTest, OperationActionsRefuseDuplicatesAndExcludeTheEditedOperation) {
    // Read against i_id:vid:naimen, the key lines up as type, stage, product: {1,0,1} is operation
    // 1 (1:1:0).
    EXPECT_EQ(catalogs::addOperation(dm(), OperationKey{1, 0, 1}, QStringLiteral("3")), SaveOutcome::Duplicate);
    EXPECT_EQ(catalogs::addOperation(dm(), OperationKey{1, 0, 1}, QString()), SaveOutcome::Duplicate)
        << "a duplicate whatever the price";
    // "x" is not a number and the key is new, so ConversionError is thrown and no 3:3:0 row
    // appears.
    EXPECT_THROW(catalogs::addOperation(dm(), OperationKey{3, 0, 3}, QStringLiteral("x")), platform::ConversionError);
    EXPECT_EQ(catalogs::addOperation(dm(), OperationKey{1, 1, 1}, QStringLiteral("3")), SaveOutcome::Saved)
        << "another stage";
    // Operation 2 (1:2:0) keeps its own key, which its own row does not count as a duplicate.
    EXPECT_EQ(catalogs::changeOperation(dm(), 2, OperationKey{2, 0, 1}), SaveOutcome::Saved) << "its own parameters";
    EXPECT_EQ(catalogs::changeOperation(dm(), 2, OperationKey{1, 0, 1}), SaveOutcome::Duplicate);
    // Operation 2 becomes 2:2:1.
    EXPECT_EQ(catalogs::changeOperation(dm(), 2, OperationKey{2, 1, 2}), SaveOutcome::Saved);
    // No operation 99 exists.
    EXPECT_EQ(catalogs::changeOperation(dm(), 99, OperationKey{2, 0, 3}), SaveOutcome::Gone);
    // Operation 1:1:1 came from the stage-1 add, and operation 2 now reads 2:2:1.
    EXPECT_EQ(operations(), QStringLiteral("1:1:0 1:1:1 1:3:1 2:1:0 2:2:1 3:2:1"));
}

} // namespace
