/*
 * Tests the operations window as a picker. pick takes a requisition line's product and position,
 * shows the window, and returns the chosen operation, or nothing when the window is left or its
 * list is empty. pickWith registers the test's actions before calling pick, so they run while the
 * window is shown, and the result is checked once pick returns. The cases cover how the product
 * and the typed mark narrow the list, and the three ways of choosing: Return, a double-click and
 * the change button. They also check the caption and the lowest norm price handed back, and that a
 * quote in the mark search is matched as a plain character.
 */
#include "catalog_fixture.h"

#include <QCheckBox>

namespace {

using namespace catalogs_test;
using catalogs::PickedOperation;

// The seeded operations by mark, type and stage: КР-100 Покраска (1), КР-100 Сборка (2),
// КР-100 Сварка (3, blanks), ПЛ-200 Покраска (4), ШК-300 Сборка (5, blanks).
class OperationPickerTest : public CatalogFixture {
protected:
    catalogs::OperationsWindow &window() { return *f().Form4; }
    // act is captured by value in the callback, which runs only once pick has shown the window.
    std::optional<PickedOperation> pickWith(std::optional<qint64> lineProduct, std::optional<qint64> positionOn,
                                            std::function<void(catalogs::OperationsWindow &)> act) {
        whenShown(&window(), [this, act] { act(window()); });
        return window().pick(lineProduct, positionOn);
    }
    // The marks as the grid shows them.
    QStringList marks() { return column(window().grid, QStringLiteral("MARKA")); }
};

TEST_F(OperationPickerTest, StartsOnTheRequisitionLinesProductAndEnterChoosesTheOperationWithItsCaption) {
    QStringList shown;
    // Position 3 is operation 3, so among product 1's three operations the grid starts on row 2.
    auto op = pickWith(1, 3, [&](catalogs::OperationsWindow &w) {
        // Tag 1 is the picking mode: the change button reads "Выбрать" and is the default, add and
        // delete are hidden, and focus is in the search box.
        EXPECT_EQ(w.Tag, 1);
        EXPECT_EQ(w.changeButton->text(), QStringLiteral("Выбрать"));
        EXPECT_TRUE(w.changeButton->isDefault());
        EXPECT_FALSE(w.addButton->isVisible());
        EXPECT_FALSE(w.deleteButton->isVisible());
        EXPECT_EQ(w.focusWidget(), w.searchEdit);
        shown = column(w.grid, QStringLiteral("VID"));
        EXPECT_EQ(currentRow(w.grid), 2) << "on the entry's operation";
        // Return in the search box chooses the current row.
        QTest::keyClick(w.searchEdit, Qt::Key_Return);
    });
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Покраска"), QStringLiteral("Сборка"), QStringLiteral("Сварка")}));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->operId, 3);
    EXPECT_EQ(op->productId, 1);
    EXPECT_EQ(op->stage, 1);
    EXPECT_DOUBLE_EQ(op->price, 7.5);
    // The caption joins mark, operation type and stage with "; "; stage 1 shows as "Заготовки".
    EXPECT_EQ(op->caption, QStringLiteral("КР-100; Сварка; Заготовки"));
    // After choosing, the window drops its default button and the filter on Oper is removed.
    EXPECT_FALSE(window().changeButton->isDefault());
    EXPECT_FALSE(dm().Oper.filtered());
}

TEST_F(OperationPickerTest, WithoutARequisitionTheListFillsAsAMarkIsTypedAndDoubleClickChooses) {
    QStringList before;
    // Without a product the list stays empty until a mark is typed; lower-case "пл" still finds
    // "ПЛ-200".
    auto op = pickWith(std::nullopt, std::nullopt, [&](catalogs::OperationsWindow &w) {
        before = marks();
        type(w.searchEdit, QStringLiteral("пл"));
        ASSERT_EQ(marks(), QStringList{QStringLiteral("ПЛ-200")});
        doubleClickRow(w.grid, 0);
    });
    EXPECT_TRUE(before.isEmpty());
    ASSERT_TRUE(op);
    EXPECT_EQ(op->operId, 4);
    EXPECT_DOUBLE_EQ(op->price, 20);
    EXPECT_EQ(op->caption, QStringLiteral("ПЛ-200; Покраска; Готовая продукция"));
}

TEST_F(OperationPickerTest, TheSearchCombinesTheRequisitionLinesProductWithTheTypedMark) {
    struct Case {
        std::optional<qint64> lineProduct;
        QString typed;
        QStringList shown;
    };
    const QString kr = QStringLiteral("КР-100");
    // The product and the typed mark must both match, so "ПЛ" under product 1 shows nothing;
    // spaces alone do not narrow by mark, and without a product they list all five operations.
    const Case cases[] = {
        {1, QString(), {kr, kr, kr}},
        {1, QStringLiteral("кр"), {kr, kr, kr}},
        {1, QStringLiteral("ПЛ"), {}},
        {2, QStringLiteral(" "), {QStringLiteral("ПЛ-200")}},
        {std::nullopt, QStringLiteral("Ш"), {QStringLiteral("ШК-300")}},
        {std::nullopt, QStringLiteral("  "), {kr, kr, kr, QStringLiteral("ПЛ-200"), QStringLiteral("ШК-300")}},
    };
    for (const Case &c : cases) {
        QStringList shown;
        pickWith(c.lineProduct, std::nullopt, [&](catalogs::OperationsWindow &w) {
            // Cleared first because text left in the box carries into the next opening, as the
            // next test shows.
            w.searchEdit->clear();
            type(w.searchEdit, c.typed);
            shown = marks();
            // Escape leaves without choosing, ready for the next case.
            QTest::keyClick(w.searchEdit, Qt::Key_Escape);
        });
        EXPECT_EQ(shown, c.shown) << (c.lineProduct ? *c.lineProduct : 0) << " '" << c.typed.toStdString() << "'";
    }
}

TEST_F(OperationPickerTest, TextLeftInTheSearchBoxNarrowsTheNextOpeningAtOnce) {
    pickWith(std::nullopt, std::nullopt, [&](catalogs::OperationsWindow &w) {
        // "ш" is left in the box on exit, so the next opening starts narrowed to ШК-300 with
        // nothing typed.
        type(w.searchEdit, QStringLiteral("ш"));
        w.exitButton->click();
    });
    QStringList shown;
    auto op = pickWith(std::nullopt, std::nullopt, [&](catalogs::OperationsWindow &w) {
        shown = marks();
        w.changeButton->click();
    });
    EXPECT_EQ(shown, QStringList{QStringLiteral("ШК-300")});
    ASSERT_TRUE(op);
    EXPECT_EQ(op->operId, 5);
}

TEST_F(OperationPickerTest, LeavingOrChoosingFromAnEmptyListHandsBackNothing) {
    // Each way must end the picking with no operation: Escape, exit, and Return or the change
    // button on an empty list.
    const std::function<void(catalogs::OperationsWindow &)> ways[] = {
        [](catalogs::OperationsWindow &w) { QTest::keyClick(w.searchEdit, Qt::Key_Escape); },
        [](catalogs::OperationsWindow &w) { w.exitButton->click(); },
        [](catalogs::OperationsWindow &w) { QTest::keyClick(w.searchEdit, Qt::Key_Return); }, // empty list
        [](catalogs::OperationsWindow &w) { w.changeButton->click(); },                       // empty list
    };
    for (const auto &way : ways) {
        auto op = pickWith(std::nullopt, std::nullopt, [&](catalogs::OperationsWindow &w) {
            EXPECT_TRUE(marks().isEmpty());
            way(w);
        });
        EXPECT_FALSE(op);
    }
    // Product 1 and position 2 give a full, positioned list, and Escape still chooses nothing.
    auto op = pickWith(1, 2, [&](catalogs::OperationsWindow &w) { QTest::keyClick(w.searchEdit, Qt::Key_Escape); });
    EXPECT_FALSE(op) << "Escape on a full list chooses nothing either";
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

TEST_F(OperationPickerTest, HandsOverTheLowestNormPriceRoundedToFourDecimals) {
    // Operation 1 now has norms priced 12.345, 3.123456 and 4, so the list shows 3 norms and the
    // lowest price rounded to four places, 3,1235, which is also what pick hands over.
    db.admin(QStringLiteral("insert into accounts_dep.norm(o_id, norma, price, prize) values (1, 100, 3.123456, 5), "
                            "(1, 200, 4, 10)"));
    auto op = pickWith(1, 1, [&](catalogs::OperationsWindow &w) {
        EXPECT_EQ(column(w.grid, QStringLiteral("norma")).first(), QStringLiteral("3"));
        EXPECT_EQ(column(w.grid, QStringLiteral("cena")).first(), QStringLiteral("3,1235"));
        QTest::keyClick(w.searchEdit, Qt::Key_Return);
    });
    ASSERT_TRUE(op);
    EXPECT_DOUBLE_EQ(op->price, 3.1235);
}

TEST_F(OperationPickerTest, AQuoteInTheMarkSearchIsAnOrdinaryCharacter) {
    // A mark with an apostrophe, doubled inside the SQL literal, and operation 10 of type 2 on it.
    db.admin(QStringLiteral("insert into accounts_dep.izdel(id, marka) values (10, 'Д''Арт-1');"
                            "insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) values (10, 2, 0, 10, 9)"));
    struct Case {
        QString typed;
        QStringList shown;
    };
    // The mark matches from its start, so "д'" finds the new mark while a lone or doubled quote
    // finds none.
    const Case cases[] = {
        {QStringLiteral("д'"), {QStringLiteral("Д'Арт-1")}},
        {QStringLiteral("'"), {}},
        {QStringLiteral("Д''"), {}},
        {QStringLiteral("x' or marka like '"), {}},
        // read as one value, not as a second condition that would let every mark through
        {QStringLiteral("%' and i_id=10 and marka like '"), {}},
    };
    for (const Case &c : cases) {
        QStringList shown;
        pickWith(std::nullopt, std::nullopt, [&](catalogs::OperationsWindow &w) {
            w.searchEdit->clear();
            type(w.searchEdit, c.typed);
            shown = marks();
            w.exitButton->click();
        });
        EXPECT_EQ(shown, c.shown) << c.typed.toStdString();
    }
    // With product 10 and "Д'А" typed, Return chooses operation 10, and the quote passes into the
    // caption unchanged.
    auto op = pickWith(10, std::nullopt, [&](catalogs::OperationsWindow &w) {
        w.searchEdit->clear();
        type(w.searchEdit, QStringLiteral("Д'А"));
        QTest::keyClick(w.searchEdit, Qt::Key_Return);
    });
    ASSERT_TRUE(op);
    EXPECT_EQ(op->caption, QStringLiteral("Д'Арт-1; Сборка; Готовая продукция"));
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
}

TEST_F(OperationPickerTest, ADoubleClickChoosesEvenWithPricesChecked) {
    // Checked before pick; in picking mode a double-click still chooses and does not open the
    // norms window.
    window().pricesBox->setChecked(true);
    // Product 2 has only operation 4.
    auto op = pickWith(2, std::nullopt, [&](catalogs::OperationsWindow &w) { doubleClickRow(w.grid, 0); });
    ASSERT_TRUE(op);
    EXPECT_EQ(op->operId, 4);
    EXPECT_FALSE(f().Form22->isVisible());
}

} // namespace
